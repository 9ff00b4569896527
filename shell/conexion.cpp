#include "shell/conexion.h"

#include "platform/ui/prompts.h"
#include "shell/estado.h"
#include "shell/revision_archivo.h"
#include "shell/rutas.h"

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

// Files refused for use, by absolute path, with what the person was told.
QHash<QString, QString>& rechazados() {
    static QHash<QString, QString> r;
    return r;
}
QString clave(const QString& ruta) { return QFileInfo(ruta).absoluteFilePath(); }

bool rechazado(const QString& ruta, db::Error* error) {
    const auto it = rechazados().constFind(clave(ruta));
    if (it == rechazados().constEnd()) return false;
    if (error) *error = {db::ErrorKind::Other, 0, *it};
    return true;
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
    db::OpenOptions op;
    op.password = ClaveArchivos();
    op.attachLinks = false;
    return abre(codigos(), RutaBDCodigos(), op, error);
}

db::Database* BDSucursal(db::Error* error) {
    db::OpenOptions op;
    op.password = ClaveArchivos();
    op.centralPath = RutaBDCodigos();
    return abre(sucursal(), RutaBDSucursal(G().SucursalActual), op, error);
}

std::function<std::unique_ptr<db::Database>(db::Error*)> LectorBDSucursal() {
    db::OpenOptions op;
    op.password = ClaveArchivos();
    op.centralPath = RutaBDCodigos();
    op.readOnly = true;
    const QString ruta = RutaBDSucursal(G().SucursalActual);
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
    // The shared handle lets go of it, and what asks for it later is refused.
    Abierta& a = central ? codigos() : sucursal();
    a.bd.reset();
    a.ruta.clear();
    rechazados().insert(clave(ruta), texto);
    if (error) *error = {db::ErrorKind::Other, 0, texto};
    if (rechazo) *rechazo = true;
    return nullptr;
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
