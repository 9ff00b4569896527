// Copying a table between two files and compacting a file in place.
#include "shell/rutinas_bd.h"

#include "shell/conexion.h"
#include "shell/avisos.h"
#include "shell/estado.h"
#include "shell/rutas.h"
#include "shell/rutinas_bd_internas.h"

#include <QFileInfo>

namespace shell {

using detalle::abreRuta;
using detalle::claveDe;
using detalle::mismoArchivo;
using detalle::muestra;

// Copies every row of `tabla` from origen to destino with copyRows, taking the column list from
// the source. Any failure (a file that will not open, a missing table, a copy error) shows one
// message naming the table, the destination and the error, and returns false.
bool CopiaTablaABase(const QString& origen, const QString& destino, const QString& tabla) {
    PonEstado(2, QStringLiteral("Procesando copia de ") + tabla + QStringLiteral(".."));
    db::Error e;
    std::unique_ptr<db::Database> propioO, propioD;
    db::Database* o = abreRuta(origen, propioO, &e);
    // The destination is opened only when the source opened, so `e` keeps the first failure.
    db::Database* d = o ? abreRuta(destino, propioD, &e) : nullptr;
    if (o && d) {
        QStringList columnas;
        for (const db::FieldInfo& f : o->fields(tabla)) columnas << f.name;
        // A source table with no fields is taken as one that does not exist.
        if (columnas.isEmpty())
            e = {db::ErrorKind::NoSuchTable, 0, QStringLiteral("No existe la tabla ") + tabla};
        else if (db::Database::copyRows(*o, *d, tabla, columnas, &e)) {
            PonEstado(2, QStringLiteral("Ok "));
            return true;
        }
    }
    muestra(QStringLiteral("No se pudo copiar la tabla ") + tabla + QStringLiteral(" a ") + destino +
            u' ' + TextoErrorBD(e));
    return false;
}

bool CompactaBaseDatos(const QString& carpeta, const QString& archivo) {
    const QString ruta = BuscaRuta(UnirRuta(carpeta, archivo));
    if (!QFileInfo(ruta).isFile()) {
        muestra(QStringLiteral("No se encontró el archivo: ") + ruta);
        return false;
    }
    // Our own handles go first; a lock still held after that is another program's.
    if (mismoArchivo(ruta, RutaBDSucursal(G().SucursalActual)) || mismoArchivo(ruta, RutaBDCodigos()))
        CierraConexiones();
    // This closes the program's other handles on the same path, so any lock still held afterwards
    // is another program's.
    db::Database::closeAll(ruta);
    db::Error e;
    db::OpenOptions op;
    op.password = claveDe(ruta);
    op.attachLinks = false;
    op.createViews = false;
    auto bd = db::Database::open(ruta, op, &e);
    if (bd) {
        // An exclusive lock proves nobody else is reading or writing the file right now.
        if (bd->exec(QStringLiteral("BEGIN EXCLUSIVE"), {}, &e)) {
            // The exclusive lock only probes for other users and is committed at once, because
            // vacuum cannot run inside an open transaction.
            bd->exec(QStringLiteral("COMMIT"));
            if (bd->vacuum(&e)) return true;
        }
    }
    // A busy file, whether found by the lock probe or by the vacuum, gives the "in use" message;
    // any other error, an open failure included, gives the generic one.
    if (e.kind == db::ErrorKind::Busy)
        muestra(QStringLiteral("El archivo ") + ruta +
                QStringLiteral(" está en uso en otra terminal; no se compactó. Intente cuando nadie lo use."));
    else
        muestra(QStringLiteral("No se pudo compactar ") + ruta + u' ' + TextoErrorBD(e));
    return false;
}

}  // namespace shell
