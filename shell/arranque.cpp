/*
 * Reads what a terminal needs at start-up into G(): LeeDireccion takes the data folder, terminal
 * and branch from Direccion.db; LeerParametros checks the account's access, reads branches and
 * sellers (LeerSucursales), the company row, opens the branch and reads currencies;
 * LecturasArranque adds the payment forms and records the file paths. A fatal failure goes through
 * detiene, which shows a critical message and ends the program. When the central file cannot be
 * read, RecuperaRutaDatos asks whether to pick a new data folder, Establecerutaerr checks it with
 * RevisaCarpetaDatos and writes it, and the program always ends so the next start reads it.
 */
#include "shell/arranque.h"

#include "platform/db/access.h"
#include "platform/db/database.h"
#include "platform/ui/filechooser.h"
#include "platform/ui/prompts.h"
#include "shell/acceso_datos.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/ligas.h"
#include "shell/rutas.h"
#include "shell/servidor_impresion.h"
#include "shell/rutinas_bd.h"
#include "shell/sucursal.h"
#include "shell/texto.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

ui::Prompts& P() { return ui::defaultPrompts(); }

// Returns false so that callers can end with `return detiene(...)`.
bool detiene(const QString& texto) {
    P().message(texto, ui::Icon::Critical, QStringLiteral("Quorvel"));
    TerminaPrograma();
    return false;
}

QString nativa(const QString& ruta) { return QDir::toNativeSeparators(ruta); }

// Stops the start-up, naming what this terminal's account lacks in the data folder and whom to ask.
bool puedeUsar(const QStringList& faltas) {
    if (faltas.isEmpty()) return true;
    return detiene(TextoSinAcceso(G().CarpetaDatos, CuentaTerminal(), faltas) + QStringLiteral("\n") +
                   QString::fromUtf8(kTerminaSinPermiso));
}

// A whole number stored in a field: integer or real without fraction, or text of digits.
bool entero(const QVariant& v, qint64* n) {
    if (v.isNull()) return false;
    bool ok = false;
    // Text is trimmed and parsed as a number, so "12", "12.0" and 12.0 all give 12, while 12.5
    // fails because 12.5 differs from 12.
    double x = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok || x != double(qint64(x))) return false;
    *n = qint64(x);
    return true;
}

// Set while the recovery re-reads the company under the new root: a second failure there must not
// ask again.
bool g_recuperando = false;

}  // namespace

QString TextoRecuperacion(const QString& carpetaDatos) {
    return QStringLiteral("No se logró leer la base de datos con la dirección: ") + carpetaDatos +
           QStringLiteral(" ¿Desea elegir la carpeta de datos? Apunte la direccion anterior como respaldo.");
}

QString RevisaCarpetaDatos(const QString& carpeta) {
    // An empty folder is refused even if the joined path happens to exist.
    const QString ruta = BuscaRuta(UnirRuta(carpeta, QStringLiteral("Base de datos/BDcodigos.db")));
    if (carpeta.trimmed().isEmpty() || !QFileInfo(ruta).isFile())
        return QStringLiteral("La carpeta %1 no es una carpeta de datos: no tiene el archivo %2.")
            .arg(nativa(carpeta), nativa(QStringLiteral("Base de datos/BDcodigos.db")));
    db::Error e;
    db::OpenOptions op;
    op.password = ClaveArchivos();
    op.attachLinks = false;
    op.createViews = false;
    QString motivo;
    {
        auto bd = db::Database::open(ruta, op, &e);
        std::optional<db::Row> empresa;
        // Sucursales is read first; Empresa only when that worked, so `e` holds the first failure.
        if (bd && bd->select(QStringLiteral("Select * from sucursales"), {}, &e))
            empresa = bd->selectOne(QStringLiteral("Select * from Empresa"), {}, &e);
        // nullopt when opening or either read failed; an empty row means the Empresa table has no
        // row. An empty reason means the folder is usable.
        if (!empresa)
            motivo = QStringLiteral("No se pudo leer el archivo %1: %2").arg(nativa(ruta), e.message);
        else if (empresa->empty())
            motivo = QStringLiteral("El archivo %1 no tiene los datos de la empresa.").arg(nativa(ruta));
    }
    db::Database::closeAll(ruta);
    return motivo;
}

bool LeeDireccion(const QString& rutaApp) {
    auto& g = G();
    const QString ruta = BuscaRuta(UnirRuta(rutaApp, QStringLiteral("Direccion.db")));
    if (!QFileInfo(ruta).isFile())
        return detiene(QStringLiteral("No se encontró el archivo %1, que indica la carpeta de datos, la terminal "
                                      "y la sucursal de este equipo. El programa termina.").arg(nativa(ruta)));
    db::Error e;
    db::OpenOptions op;
    op.attachLinks = false;
    op.createViews = false;
    auto bd = db::Database::open(ruta, op, &e);
    std::optional<db::Row> fila;
    if (bd) fila = bd->selectOne(QStringLiteral("SELECT * FROM Dir"), {}, &e);
    if (!fila)
        return detiene(QStringLiteral("No se pudo leer el archivo %1: %2. El programa termina.")
                           .arg(nativa(ruta), e.message));
    if (fila->empty() || !fila->has(QStringLiteral("Direccion")) || !fila->has(QStringLiteral("Terminal")) ||
        !fila->has(QStringLiteral("Sucursal")))
        return detiene(QStringLiteral("El archivo %1 no tiene los datos del equipo (tabla Dir). El programa termina.")
                           .arg(nativa(ruta)));
    qint64 terminal = -1, sucursal = -1;
    // Terminal must be 0..255 and Sucursal 0..10; text "3" passes, 3.5 or "abc" stops.
    if (!entero(fila->value(QStringLiteral("Terminal")), &terminal) || terminal < 0 || terminal > 255)
        return detiene(QStringLiteral("El número de terminal en %1 no es válido (debe ser de 0 a 255). El programa "
                                      "termina.").arg(nativa(ruta)));
    if (!entero(fila->value(QStringLiteral("Sucursal")), &sucursal) || sucursal < 0 || sucursal > 10)
        return detiene(QStringLiteral("El número de sucursal en %1 no es válido (debe ser de 0 a 10). El programa "
                                      "termina.").arg(nativa(ruta)));
    // G() is written only after every check has passed.
    g.CarpetaDatos = SinSeparadorFinal(fila->text(QStringLiteral("Direccion")));
    g.TerminalActual = int(terminal);
    g.SucursalActual = int(sucursal);
    return true;
}

bool LeerSucursales() {
    auto& g = G();
    db::Error e;
    CierraConexiones();  // the data folder may have changed since the last read
    // The central file is opened for use: compared with a fresh one, brought up to date when an
    // earlier version made it; one that differs otherwise ends the program saying why and how to
    // mend it (nobody can log in safely on it: its users, grants and catalogue are in question).
    bool rechazado = false;
    // With no central file `bd` stays null and the read below takes the recovery path.
    db::Database* bd = QFileInfo(RutaBDCodigos()).isFile() ? AbreParaUso(ArchivoEnUso::Central, &e, &rechazado) : nullptr;
    if (rechazado) return detiene(e.message + QStringLiteral("\nEl programa termina."));
    std::optional<db::Rows> filas;
    if (bd) filas = bd->select(QStringLiteral("Select * from sucursales"), {}, &e);
    // No file, a failed open or an unreadable Sucursales table: recovery asks for another folder,
    // unless one is already being tried.
    if (!filas) {
        RecuperaRutaDatos();
        return false;
    }
    const QString archivo = nativa(RutaBDCodigos());
    for (const db::Row& f : *filas) {
        qint64 id = -1;
        if (!entero(f.value(QStringLiteral("IdSucursal")), &id))
            return detiene(QStringLiteral("Una sucursal de %1 tiene un número (IdSucursal) que no es válido. El "
                                          "programa termina.").arg(archivo));
        // An id outside 0..10 is skipped silently, while a non-whole id ends the program.
        if (id < 0 || id > 10) continue;
        if (f.isNull(QStringLiteral("DescripcionC")) || !f.has(QStringLiteral("DescripcionC")))
            return detiene(QStringLiteral("La sucursal %1 de %2 no tiene nombre corto (DescripcionC). El programa "
                                          "termina.").arg(id).arg(archivo));
        g.DescripcionC[id] = f.text(QStringLiteral("DescripcionC"));
        g.DireccionSuc[id] = f.text(QStringLiteral("Direccion"));
        g.DescripcionSuc[id] = f.text(QStringLiteral("DescripcionSuc"));
        g.TelefonoSuc[id] = f.text(QStringLiteral("Telefono"));
    }

    // Only MaxVendedor is reset; names stored by an earlier read stay in NombresVendedor.
    g.MaxVendedor = 0;
    auto vendedores = bd->select(QStringLiteral("Select * from Vendedores"), {}, &e);
    bool bien = vendedores.has_value();
    if (vendedores) {
        for (const db::Row& f : *vendedores) {
            qint64 id = -1;
            // The first bad seller id stops the loop; sellers read before it are kept. Sellers are
            // not fatal: a failure only shows a message and the read still returns true.
            if (!entero(f.value(QStringLiteral("IdVendedor")), &id) || id < 0 || id > 200) {
                bien = false;
                break;
            }
            g.NombresVendedor[id] = Ajusta(f.text(QStringLiteral("NombreVendedor")), 20);
            if (id > g.MaxVendedor) g.MaxVendedor = int(id);
        }
    }
    if (!bien) P().message(QStringLiteral("No se encontro datos vendedores"), ui::Icon::None, {});
    return true;
}

void LeerMonedas() {
    auto& g = G();
    db::Error e;
    db::Database* bd = BDCodigos(&e);
    std::optional<db::Rows> filas;
    if (bd) filas = bd->select(QStringLiteral("Select * From Monedas "), {}, &e);
    // An empty Monedas table also counts as a failure.
    bool bien = filas && !filas->empty();
    if (filas) {
        for (const db::Row& f : *filas) {
            qint64 m = -1;
            const QVariant tc = f.value(QStringLiteral("TipoCambio"));
            bool ok = false;
            const double t = tc.isNull() ? 0.0 : tc.toDouble(&ok);
            // A null TipoCambio leaves `ok` false, so it stops the loop like a currency outside
            // 0..3; rates read before it are kept.
            if (!entero(f.value(QStringLiteral("Moneda")), &m) || m < 0 || m > 3 || !ok) {
                bien = false;
                break;
            }
            g.TiposCambio[m] = t;
        }
    }
    if (!bien) P().message(QStringLiteral("Error al leer el catálogo de monedas."), ui::Icon::None, {});
}

bool LeerParametros() {
    auto& g = G();
    PonEstado(2, QStringLiteral("Leyendo parámetros empresa..."));
    // An account that may not read or write the shared files is told which and what to ask for,
    // before any read fails with a reason that points elsewhere (a wrong data folder).
    if (QFileInfo(RutaBDCodigos()).isFile() && !puedeUsar(AccesoCentral(g.CarpetaDatos, CuentaTerminal())))
        return false;
    if (!LeerSucursales()) return false;
    const QString archivo = nativa(RutaBDCodigos());
    db::Error e;
    db::Database* bd = BDCodigos(&e);
    std::optional<db::Row> f;
    if (bd) f = bd->selectOne(QStringLiteral("Select * from Empresa"), {}, &e);
    if (!f) return detiene(QStringLiteral("No se pudieron leer los datos de la empresa en %1: %2. El programa termina.")
                               .arg(archivo, e.message));
    if (f->empty())
        return detiene(QStringLiteral("No hay datos de la empresa (tabla Empresa) en %1. El programa termina.").arg(archivo));
    g.Ajuste = 0;
    const QStringList requeridos = {QStringLiteral("NumSucursales"), QStringLiteral("Direccion"),
                                    QStringLiteral("RFC"), QStringLiteral("NombreEmp")};
    for (const QString& c : requeridos)
        if (!f->has(c) || f->isNull(c))
            return detiene(QStringLiteral("Falta el dato %1 de la empresa en %2. El programa termina.").arg(c, archivo));
    g.NumSucursales = f->text(QStringLiteral("NumSucursales"));
    g.DireccionEmp = f->text(QStringLiteral("Direccion"));
    g.RFCEmpresa = f->text(QStringLiteral("RFC"));
    g.NombreEmp = f->text(QStringLiteral("NombreEmp"));
    g.RazonSocial = f->text(QStringLiteral("RazonSocial"));
    // A null RegxFactura is read as empty text.
    const qint64 reg = ValEntero(f->isNull(QStringLiteral("RegxFactura")) ? QString()
                                                                          : LeerCampo(*f, QStringLiteral("RegxFactura")));
    // Anything outside 0..255 becomes 0, one invoice for all the lines of a sale.
    g.RegxFactura = reg < 0 || reg > 255 ? 0 : int(reg);
    g.CreditoEmpresa = true;
    // Once a user is in, his grants govern these items: a later read of the parameters leaves them.
    if (g.UsuarioActual.isEmpty())
        for (const char* m : {"Vcredito", "PreciosCredito", "Cuentas"}) HabilitaMenu(QString::fromLatin1(m), true);
    if (avisos().nombreEmpresa) avisos().nombreEmpresa(g.NombreEmp);
    g.TFuente = 9;
    PonEstado(2, QString());
    // The branch is opened only when its file exists and Sucursales gave it a short name.
    if (QFileInfo(RutaBDSucursal(g.SucursalActual)).isFile() && !g.DescripcionC[g.SucursalActual].isEmpty()) {
        // A branch file refused for use does not end the start-up: the person was told once, may log
        // in and mend it (Sucursales, Sincronizar); nothing is sold or written on it meanwhile.
        if (!EstableceSucursal() && !ArchivoRechazado(RutaBDSucursal(g.SucursalActual))) {
            TerminaPrograma();
            return false;
        }
    }
    LeerMonedas();
    return true;
}

void RecuperaRutaDatos() {
    // LeerParametros inside Establecerutaerr can come back here through LeerSucursales; the flag
    // makes that return at once instead of asking again.
    if (g_recuperando) return;
    const ui::Answer r = P().question(TextoRecuperacion(nativa(G().CarpetaDatos)));
    if (r != ui::Answer::Yes) {
        TerminaPrograma();
        return;
    }
    const QString palabra = P().input(
        QStringLiteral("Teclee la clave de seguridad 'pirx' sin comillas para autorizar el cambio de ruta si no esta "
                       "seguro pregunte a su supervisor ?"),
        QStringLiteral("Clave."));
    // Any other answer, including a cancelled input, ends the program with the folder unchanged.
    if (palabra != QLatin1String(kPalabraRuta)) {
        TerminaPrograma();
        return;
    }
    Establecerutaerr();
}

void Establecerutaerr() {
    // Only a folder that holds a readable central file is written: a wrong choice would leave this
    // terminal unable to start again.
    QString inicio = QFileInfo(G().CarpetaDatos).isDir() ? G().CarpetaDatos : RutaAplicacion();
    QString carpeta;
    // Asks until a folder passes RevisaCarpetaDatos or the chooser is cancelled; after a refusal
    // the chooser reopens at the refused folder.
    for (;;) {
        carpeta = ui::defaultFileChooser().folder(QStringLiteral("Elija la carpeta de datos"), inicio);
        if (carpeta.isEmpty()) {
            P().message(QStringLiteral("La carpeta de datos no se cambió. El programa termina."), ui::Icon::None, {});
            TerminaPrograma();
            return;
        }
        carpeta = SinSeparadorFinal(QDir::cleanPath(carpeta));
        const QString motivo = RevisaCarpetaDatos(carpeta);
        if (motivo.isEmpty()) break;
        P().message(motivo + QStringLiteral(" Elija otra carpeta."), ui::Icon::Warning, {});
        inicio = carpeta;
    }
    // The print server of this application folder follows the terminal to the new folder.
    QString error;
    // The choice is written before G() changes, so a failed write ends the program with the old
    // folder still in place.
    if (!EscribeCarpetaDatos(RutaAplicacion(), carpeta, &error)) {
        P().message(error + QStringLiteral(". El programa termina."), ui::Icon::Critical, {});
        TerminaPrograma();
        return;
    }
    G().CarpetaDatos = carpeta;
    // The program ends below in any case; a failure of these reads only adds its message.
    g_recuperando = true;
    // The termination hook is set aside for these reads and put back before the final
    // TerminaPrograma below.
    auto terminaAntes = avisos().termina;
    avisos().termina = nullptr;
    if (LeerParametros()) CreaLigasaBDCodigos();
    avisos().termina = terminaAntes;
    g_recuperando = false;
    P().message(QStringLiteral("La carpeta de datos es ahora: ") + nativa(carpeta), ui::Icon::None, {});
    P().message(QStringLiteral("Cambio hecho. Ejecute de nuevo el programa."), ui::Icon::None, {});
    TerminaPrograma();
}

void CreaLigasaBDCodigos() {
    const QString ruta = RutaBDSucursal(G().SucursalActual);
    // No links without a branch short name or a branch file.
    if (G().DescripcionC[G().SucursalActual].isEmpty() || !QFileInfo(ruta).isFile()) return;
    // Open connections are closed before the central tables are linked into the branch file.
    CierraConexiones();
    // Each link that failed gets its own message; none stops the program.
    for (const FallaLiga& f : LigaTablasCentrales(ruta, RutaBDCodigos(), ClaveArchivos()))
        P().message(QStringLiteral("Error ") + f.razon + QStringLiteral(" en crealiga."), ui::Icon::None, {});
}

bool LecturasArranque() {
    auto& g = G();
    if (!LeerParametros()) return false;
    InitFormasdePago();
    // The upper-cased folder is shown both as the tooltip and in status panel 3.
    const QString datos = g.CarpetaDatos.toUpper();
    if (avisos().tooltipDatos) avisos().tooltipDatos(datos);
    PonEstado(3, datos);
    // The paths are recorded only after the parameters read succeeded, using the branch
    // LeeDireccion set.
    g.ArchivoBDCodigos = RutaBDCodigos();
    g.ArchivoBDSucursal = RutaBDSucursal(g.SucursalActual);
    return true;
}

}  // namespace shell
