#include "shell/conexion.h"

#include "platform/ui/prompts.h"
#include "shell/estado.h"
#include "shell/revision_archivo.h"
#include "shell/rutas.h"
#include "shell/sucursal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace shell {

namespace {

struct Abierta {
    std::unique_ptr<db::Database> bd;
    QString ruta;
};

Abierta& codigos() {
    static Abierta a;
    return a;
}
Abierta& sucursal() {
    static Abierta a;
    return a;
}

// What tells one state of a file from another: its size, its time of change and the header's
// change counter (every commit moves it), read without opening the file as a database.
QByteArray Firma(const QString& ruta) {
    const QFileInfo i(ruta);
    QByteArray f = QByteArray::number(i.size()) + ' ' +
                   QByteArray::number(i.lastModified().toMSecsSinceEpoch()) + ' ';
    QFile h(ruta);
    if (h.open(QIODevice::ReadOnly)) f += h.read(100).mid(24, 4).toHex();
    return f;
}

// Files refused for use, by absolute path: what the person was told and the file's state then.
struct Rechazo {
    QString texto;
    QByteArray firma;
};
QHash<QString, Rechazo>& rechazados() {
    static QHash<QString, Rechazo> r;
    return r;
}
QString clave(const QString& ruta) { return QFileInfo(ruta).absoluteFilePath(); }

bool rechazado(const QString& ruta, db::Error* error) {
    const auto it = rechazados().constFind(clave(ruta));
    if (it == rechazados().constEnd()) return false;
    if (error) *error = {db::ErrorKind::Other, 0, it->texto};
    return true;
}

// A refused file that changed since (a synchronisation repaired it, a backup was copied over it)
// is opened for use again as the start-up opens it: compared, and for the branch in use its
// parameters read, so that a mended file is sold on without restarting the program. `siempre`
// compares it again even when it looks unchanged.
void RevisaRechazado(const QString& ruta, bool siempre) {
    static bool revisando = false;
    if (rechazados().isEmpty() || revisando || ruta.isEmpty()) return;
    const auto it = rechazados().constFind(clave(ruta));
    if (it == rechazados().constEnd() || (!siempre && it->firma == Firma(ruta))) return;
    revisando = true;
    rechazados().remove(clave(ruta));
    if (clave(ruta) == clave(RutaBDSucursal(G().SucursalActual))) {
        db::Database::closeAll(ruta);
        EstableceSucursal();  // refused again: it says why, once, and the file stays refused
    } else if (clave(ruta) == clave(RutaBDCodigos())) {
        db::Error e;
        if (!AbreParaUso(ArchivoEnUso::Central, &e)) ui::defaultPrompts().message(e.message, ui::Icon::Critical);
    }
    // Another branch's file is compared at its next opening for use (a change of branch).
    revisando = false;
}

db::Database* abre(Abierta& a, const QString& ruta, const db::OpenOptions& op, db::Error* error) {
    if (a.bd && a.ruta == ruta && a.bd->isOpen()) return a.bd.get();
    a.bd.reset();
    a.ruta.clear();
    if (ruta.isEmpty()) {
        if (error) *error = {db::ErrorKind::NotFound, 0, QStringLiteral("No hay carpeta de datos.")};
        return nullptr;
    }
    if (rechazado(ruta, error)) return nullptr;
    db::Error e;
    auto bd = db::Database::open(ruta, op, &e);
    if (!bd) {
        if (error) *error = e;
        return nullptr;
    }
    a.bd = std::move(bd);
    a.ruta = ruta;
    if (error) *error = {};
    return a.bd.get();
}

}  // namespace

QString ClaveArchivos() { return QStringLiteral("pastizal"); }

QString RutaBDCodigos() {
    return BuscaRuta(UnirRuta(G().CarpetaDatos, QStringLiteral("Base de datos/BDcodigos.db")));
}

QString RutaDatos() {
    return BuscaRuta(UnirRuta(G().CarpetaDatos, QStringLiteral("Base de datos/Datos.db")));
}

QString RutaBDSucursal(int sucursal) {
    const QString corto = sucursal >= 0 && sucursal <= 10 ? G().DescripcionC[sucursal] : QString();
    return BuscaRuta(UnirRuta(G().CarpetaDatos,
                              QStringLiteral("Base de datos/Sucursales/%1/BDSucursal.db").arg(corto)));
}

QString RutaReportes() { return BuscaRuta(UnirRuta(G().CarpetaDatos, QStringLiteral("Reports"))); }

db::Database* BDCodigos(db::Error* error) {
    const QString ruta = RutaBDCodigos();
    RevisaRechazado(ruta, false);
    db::OpenOptions op;
    op.password = ClaveArchivos();
    op.attachLinks = false;
    return abre(codigos(), ruta, op, error);
}

db::Database* BDSucursal(db::Error* error) {
    const QString ruta = RutaBDSucursal(G().SucursalActual);
    RevisaRechazado(ruta, false);
    db::OpenOptions op;
    op.password = ClaveArchivos();
    op.centralPath = RutaBDCodigos();
    return abre(sucursal(), ruta, op, error);
}

std::function<std::unique_ptr<db::Database>(db::Error*)> LectorBDSucursal() {
    db::OpenOptions op;
    op.password = ClaveArchivos();
    op.centralPath = RutaBDCodigos();
    op.readOnly = true;
    const QString ruta = RutaBDSucursal(G().SucursalActual);
    RevisaRechazado(ruta, false);
    db::Error negado;
    const bool refusado = !ruta.isEmpty() && rechazado(ruta, &negado);
    return [ruta, op, refusado, negado](db::Error* error) -> std::unique_ptr<db::Database> {
        if (ruta.isEmpty()) {
            if (error) *error = {db::ErrorKind::NotFound, 0, QStringLiteral("No hay carpeta de datos.")};
            return nullptr;
        }
        if (refusado) {
            if (error) *error = negado;
            return nullptr;
        }
        return db::Database::open(ruta, op, error);
    };
}

db::Database* AbreParaUso(ArchivoEnUso cual, db::Error* error, bool* rechazo) {
    if (rechazo) *rechazo = false;
    const bool central = cual == ArchivoEnUso::Central;
    const QString ruta = central ? RutaBDCodigos() : RutaBDSucursal(G().SucursalActual);
    // Each opening for use reads the file as it is now: one mended since is used again.
    if (!ruta.isEmpty()) rechazados().remove(clave(ruta));
    db::Database* bd = central ? BDCodigos(error) : BDSucursal(error);
    if (!bd) return bd;
    const QString texto = ApruebaParaUso(*bd, central ? db::ProgramFile::Central : db::ProgramFile::Branch, ruta,
                                         ui::defaultPrompts());
    if (texto.isEmpty()) return bd;
    // The shared handle lets go of it, and what asks for it later is refused (until the file
    // changes: then it is compared again).
    Abierta& a = central ? codigos() : sucursal();
    a.bd.reset();
    a.ruta.clear();
    db::Database::closeAll(ruta);
    rechazados().insert(clave(ruta), {texto, Firma(ruta)});
    if (error) *error = {db::ErrorKind::Other, 0, texto};
    if (rechazo) *rechazo = true;
    return nullptr;
}

bool ArchivoRechazado(const QString& ruta, QString* texto) {
    if (ruta.isEmpty()) return false;
    // A file changed since it was refused (a backup put back, another terminal's repair) is
    // compared again before it is refused again.
    RevisaRechazado(ruta, false);
    const auto it = rechazados().constFind(clave(ruta));
    if (it == rechazados().constEnd()) return false;
    if (texto) *texto = it->texto;
    return true;
}

bool RevisaDeNuevo(const QString& ruta, ui::Prompts& p) {
    if (ruta.isEmpty() || !rechazados().contains(clave(ruta))) return false;
    RevisaRechazado(ruta, true);
    if (rechazados().contains(clave(ruta))) return false;
    p.message(QStringLiteral("El archivo %1 se revisó de nuevo y ya es como lo hace esta versión del programa: esta "
                             "terminal vuelve a usarlo para vender.")
                  .arg(QDir::toNativeSeparators(ruta)),
              ui::Icon::Information);
    return true;
}

void CierraConexiones() {
    sucursal().bd.reset();
    sucursal().ruta.clear();
    codigos().bd.reset();
    codigos().ruta.clear();
}

bool CierraArchivosDeDatos() {
    const QStringList rutas = {RutaBDSucursal(G().SucursalActual), RutaBDCodigos()};
    CierraConexiones();
    bool cerrados = true;
    for (const QString& r : rutas)
        if (!r.isEmpty()) cerrados = db::Database::closeAll(r) && cerrados;
    return cerrados;
}

}  // namespace shell
