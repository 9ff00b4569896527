/*
 * Finds the print server's own folder and opens the branch it serves. AbreSucursal goes from the
 * data folder to the central file, where it reads the company and branch rows, closes it, then
 * opens the branch file and reads its parameters. Each file must pass shell::ApruebaParaUso before
 * its tables are read. The result is a filled Sucursal, or null with the message stored through
 * `error`. The two validators check an operator's chosen folder and typed branch number before the
 * branch is changed.
 */
#include "folio_server/configuracion.h"

#include "platform/report/report.h"
#include "shell/arranque.h"
#include "shell/conexion.h"
#include "shell/revision_archivo.h"
#include "shell/rutas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarvex {
namespace {

// Stores the message only when the caller gave somewhere to put it, and returns false so a failing
// check can be returned in one line.
bool falla(QString* error, const QString& texto) {
    if (error) *error = texto;
    return false;
}

}  // namespace

QString CarpetaPrograma() {
    // The order matters: $TARVEX_HOME wins, then the folder named in argv[0], then the
    // executable's folder.
    const QString home = qEnvironmentVariable("TARVEX_HOME");
    if (!home.isEmpty()) return shell::SinSeparadorFinal(home);
    // Started by its path through a terminal's Plovix/tarvex link: that folder, not the one the link
    // leads to (the installed program's, shared by every terminal).
    const QString llamado = QCoreApplication::arguments().value(0);
    // Only when the program was started by a path, e.g. "terminal1/tarvex": its folder, resolved
    // against the current directory, is the answer.
    if (llamado.contains(u'/')) return QFileInfo(llamado).absolutePath();
    // A bare name with no slash gives no folder, so the executable's own folder is used.
    return QCoreApplication::applicationDirPath();
}

QString RutaDireccion(const QString& carpetaPrograma) { return shell::RutaDireccionServidor(carpetaPrograma); }

std::unique_ptr<Sucursal> AbreSucursal(const Direccion& d, QString* error, ui::Prompts& avisos) {
    // Each failure records its message and yields null; anything already built, such as an opened
    // branch file in `s`, is released when the function returns.
    auto mal = [error](const QString& t) {
        falla(error, t);
        return std::unique_ptr<Sucursal>();
    };
    // An empty path is refused before QFileInfo is asked about it.
    if (d.CarpetaBase.isEmpty() || !QFileInfo(d.CarpetaBase).isDir())
        return mal(QStringLiteral("No existe la carpeta de datos: ") + d.CarpetaBase);

    // An empty result from findFile means the central file is missing.
    const QString rutaCentral =
        report::findFile(d.CarpetaBase + QStringLiteral("/Base de datos/BDcodigos.db"));
    if (rutaCentral.isEmpty())
        return mal(QStringLiteral("No se encontro el archivo: ") + d.CarpetaBase +
                   QStringLiteral("/Base de datos/BDcodigos.db"));
    // The central file is opened with no attached links and no views; only the Empresa and
    // Sucursales rows are read from it.
    db::OpenOptions oc;
    oc.password = shell::ClaveArchivos();
    oc.attachLinks = false;
    oc.createViews = false;
    db::Error e;
    auto central = db::Database::open(rutaCentral, oc, &e);
    if (!central)
        return mal(QStringLiteral("No se pudo abrir %1: %2").arg(rutaCentral, e.message));
    // Compared as a terminal compares the files it uses: one that differs from this version's is
    // not served (a trigger or a key of its own would act on every invoice).
    if (const QString no = shell::ApruebaParaUso(*central, db::ProgramFile::Central, rutaCentral, avisos);
        !no.isEmpty())
        return mal(no);

    auto s = std::make_unique<Sucursal>();
    s->CarpetaBase = d.CarpetaBase;
    s->NumSucursal = d.NumSucursal;
    // A null result means the query failed; an empty row means no match, which is checked for
    // Sucursales below.
    const auto emp = central->selectOne(QStringLiteral("SELECT * FROM Empresa LIMIT 1"), {}, &e);
    if (!emp) return mal(QStringLiteral("No se pudo leer la tabla Empresa: ") + e.message);
    s->NombreEmp = emp->text(QStringLiteral("NombreEmp"));
    s->RazonSocial = emp->text(QStringLiteral("RazonSocial"));
    s->RFCEmpresa = emp->text(QStringLiteral("RFC"));
    s->DireccionEmp = emp->text(QStringLiteral("Direccion"));

    const auto suc = central->selectOne(
        QStringLiteral("SELECT * FROM Sucursales WHERE IdSucursal = ?"), {d.NumSucursal}, &e);
    if (!suc) return mal(QStringLiteral("No se pudo leer la tabla Sucursales: ") + e.message);
    if (suc->empty()) return mal(QStringLiteral("No existe la sucursal ") + QString::number(d.NumSucursal));
    // The branch's subfolder name is trimmed, so "Centro " names the folder "Centro".
    s->CarpetaSucursal = suc->text(QStringLiteral("DescripcionC")).trimmed();
    // The central file is closed before the branch file opens; the branch file reaches it through
    // centralPath instead.
    central.reset();

    const QString rutaRama = d.CarpetaBase + QStringLiteral("/Base de datos/Sucursales/") +
                             s->CarpetaSucursal + QStringLiteral("/BDSucursal.db");
    const QString real = report::findFile(rutaRama);
    // An empty subfolder name is refused too, because it would build
    // ".../Sucursales//BDSucursal.db".
    if (s->CarpetaSucursal.isEmpty() || real.isEmpty())
        return mal(QStringLiteral("No se encontro el archivo: ") + rutaRama);
    db::OpenOptions ob;
    ob.password = shell::ClaveArchivos();
    ob.centralPath = rutaCentral;
    s->bd = db::Database::open(real, ob, &e);
    if (!s->bd) return mal(QStringLiteral("No se pudo abrir %1: %2").arg(rutaRama, e.message));
    if (const QString no = shell::ApruebaParaUso(*s->bd, db::ProgramFile::Branch, real, avisos); !no.isEmpty())
        return mal(no);

    const auto par = s->bd->selectOne(QStringLiteral("SELECT * FROM Parametros LIMIT 1"), {}, &e);
    if (!par) return mal(QStringLiteral("No se pudo leer la tabla Parametros: ") + e.message);
    s->PrefijoFact = par->text(QStringLiteral("PrefijoFact"));
    s->Impresora = par->text(QStringLiteral("Printer1"));
    // A zero or missing IVA falls back to 16.
    const int iva = static_cast<int>(par->integer(QStringLiteral("IVA")));
    s->IVA = iva != 0 ? iva : 16;
    // The queue and the counters must be readable before the server claims the branch.
    if (!s->bd->select(QStringLiteral("SELECT * FROM Solicitafolios LIMIT 1"), {}, &e) ||
        !s->bd->select(QStringLiteral("SELECT * FROM Folios LIMIT 1"), {}, &e))
        return mal(QStringLiteral("No se pudo leer la cola de impresión de la sucursal: ") + e.message);
    return s;
}

QString ValidaCarpetaDatos(const QString& carpeta) { return shell::RevisaCarpetaDatos(carpeta); }

// Accepts surrounding spaces: " 7 " gives 7, while "20", "0" or "abc" are refused and `n` is left
// as it was.
bool ValidaNumeroSucursal(const QString& tecleado, int* n, QString* error) {
    bool ok = false;
    const int v = tecleado.trimmed().toInt(&ok);
    if (!ok)
        return falla(error, QStringLiteral("El numero de sucursal debe ser un numero entero."));
    if (v <= 0 || v >= 20)
        return falla(error, QStringLiteral("El valor del numero de sucursal esta fuera del rango."));
    *n = v;
    return true;
}

}  // namespace tarvex
