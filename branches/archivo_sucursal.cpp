/*
 * Checks a branch's short name, which becomes its folder name, and builds a branch database file
 * from a template. CreaArchivoSucursal takes fixed steps in order: it checks the template and the
 * destination, copies the template in 1 MiB blocks into a temporary file in the destination
 * folder, opens the copy to write the branch number, links the central tables, sets the file mode
 * and only then renames the copy to the destination. Once the copy has been made, every later
 * failure goes through deshaz, which closes the copy's connections and deletes it. Errors reach
 * the caller through the optional pointer, by way of falla.
 */
#include "branches/archivo_sucursal.h"

#include "platform/db/access.h"
#include "platform/db/database.h"
#include "shell/ligas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace sucursales {

namespace {

// Fills in the text only when the caller passed a pointer, and always returns false, so each
// failure path can be a single return statement.
bool falla(QString* error, const QString& texto) {
    if (error) *error = texto;
    return false;
}

}  // namespace

// Returns the first problem found, checking in this order: empty, too long, blanks at either end,
// separators or a dot name. size() counts UTF-16 units, so a name of 20 such units passes and 21
// fails.
QString ValidaNombreCorto(const QString& corto) {
    if (corto.isEmpty()) return QStringLiteral("Falta la descripción corta de la sucursal.");
    if (corto.size() > 20) return QStringLiteral("La descripción corta debe tener como máximo 20 caracteres.");
    if (corto != corto.trimmed())
        return QStringLiteral("La descripción corta no debe empezar ni terminar con espacios.");
    if (corto.contains(u'/') || corto.contains(u'\\') || corto == QStringLiteral(".") ||
        corto == QStringLiteral(".."))
        return QStringLiteral("La descripción corta no puede llevar \"/\" ni \"\\\", ni ser \".\" o \"..\": "
                              "es el nombre de la carpeta de la sucursal.");
    return {};
}

bool CreaArchivoSucursal(const QString& plantilla, const QString& destino, const QString& central,
                         int numero, const QString& clave, QString* error) {
    if (!QFileInfo(plantilla).isFile())
        return falla(error, QStringLiteral("No se encontró la plantilla de sucursal %1.")
                                .arg(QDir::toNativeSeparators(plantilla)));
    // Checking this before anything is created means a refusal leaves no folder or temporary file
    // behind.
    if (QFileInfo::exists(destino))
        return falla(error, QStringLiteral("El archivo %1 ya existe, no se sobrescribe.")
                                .arg(QDir::toNativeSeparators(destino)));
    const QString carpeta = QFileInfo(destino).absolutePath();
    // mkpath also returns true when the folder already exists, so a branch folder left from an
    // earlier branch is reused.
    if (!QDir().mkpath(carpeta))
        return falla(error, QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(carpeta)));

    // The copy is made under a name nobody opens, so a half-made file never looks like a branch.
    QString temporal;
    {
        QFile origen(plantilla);
        // QTemporaryFile fills in the XXXXXX to make a unique name. Auto-removal is turned off so
        // the file outlives this block, because the later steps open it by name.
        QTemporaryFile copia(QDir(carpeta).filePath(QStringLiteral("BDSucursal-XXXXXX.tmp")));
        copia.setAutoRemove(false);
        // If the template fails to open, copia.open() is never called, so no temporary file exists
        // yet and there is nothing to remove.
        if (!origen.open(QIODevice::ReadOnly) || !copia.open())
            return falla(error, QStringLiteral("No se pudo copiar la plantilla de sucursal %1.")
                                    .arg(QDir::toNativeSeparators(plantilla)));
        temporal = copia.fileName();
        bool bien = true;
        // An empty read before the end of the file (a read error) or a short write stops the loop,
        // and the flush must also succeed before the copy counts as done.
        while (bien && !origen.atEnd()) {
            const QByteArray bloque = origen.read(1 << 20);
            bien = !bloque.isEmpty() && copia.write(bloque) == bloque.size();
        }
        bien = bien && copia.flush();
        copia.close();
        // deshaz is not defined yet at this point, so the partial copy is removed here by hand.
        if (!bien) {
            QFile::remove(temporal);
            return falla(error, QStringLiteral("No se pudo copiar la plantilla de sucursal %1.")
                                    .arg(QDir::toNativeSeparators(plantilla)));
        }
    }
    // Closes every connection the database layer still holds on the temporary path before removing
    // the file.
    auto deshaz = [&](const QString& texto) {
        db::Database::closeAll(temporal);
        QFile::remove(temporal);
        return falla(error, texto);
    };

    {
        db::OpenOptions op;
        op.password = clave;
        op.centralPath = central;
        op.createViews = false;
        db::Error e;
        auto bd = db::Database::open(temporal, op, &e);
        if (!bd)
            return deshaz(QStringLiteral("La plantilla de sucursal %1 no es una base de datos válida: %2")
                              .arg(QDir::toNativeSeparators(plantilla), e.message));
        int filas = 0;
        // filas counts the Parametros rows changed. Every row gets the number, and zero rows is
        // treated as a broken template rather than as success.
        if (!bd->exec(QStringLiteral("UPDATE Parametros SET Sucursal = ?"), {numero}, &e, &filas))
            return deshaz(QStringLiteral("No se pudo escribir el número de sucursal en la plantilla: %1").arg(e.message));
        if (filas == 0)
            return deshaz(QStringLiteral("La plantilla de sucursal no tiene el registro de parámetros."));
    }
    db::Database::closeAll(temporal);
    const auto fallas = shell::LigaTablasCentrales(temporal, central, clave);
    if (!fallas.empty()) {
        const auto& f = fallas.front();
        return deshaz(QStringLiteral("No se pudo ligar la tabla %1 al archivo central: %2").arg(f.tabla, f.razon));
    }
    db::Database::closeAll(temporal);
    // The temporary file was made private; the branch file is shared like the central one.
    if (QString mal; !db::giveNewFileMode(temporal, &mal)) return deshaz(mal);
    // rename() never replaces: a file made meanwhile by someone else stays as it is.
    if (!QFile::rename(temporal, destino))
        return deshaz(QStringLiteral("No se pudo dar su nombre al archivo %1.").arg(QDir::toNativeSeparators(destino)));
    return true;
}

}  // namespace sucursales
