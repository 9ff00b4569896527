/*
 * Reads and writes the print server's configuration, a file with one meaningful row, and moves a
 * terminal's data folder into both its own configuration and the server's. Each file is opened
 * without links or views through abre, which turns a missing file or a failed open into a Spanish
 * message. Every failure goes back through the optional error text and nothing is shown. Writes
 * target the row with the lowest rowid, and an update that changes no row counts as a failure.
 * EscribeCarpetaDatos writes the server's file before the terminal's, and puts the server's
 * earlier values back when the terminal's write fails.
 */
#include "shell/servidor_impresion.h"

#include "platform/db/database.h"
#include "shell/rutas.h"
#include "shell/rutinas_bd.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace shell {

namespace {

// Returns false so a caller can return it directly; a null `error` drops the text.
bool falla(QString* error, const QString& texto) {
    if (error) *error = texto;
    return false;
}

QString nativa(const QString& ruta) { return QDir::toNativeSeparators(ruta); }

// A configuration file without a password, its links and its views (it has none).
std::unique_ptr<db::Database> abre(const QString& ruta, const QString& noEsta, QString* error) {
    // The existence check uses the resolved path, but the message names the path as the caller
    // gave it.
    const QString real = BuscaRuta(ruta);
    if (!QFileInfo(real).isFile()) {
        falla(error, noEsta + nativa(ruta));
        return nullptr;
    }
    db::OpenOptions o;
    o.attachLinks = false;
    o.createViews = false;
    db::Error e;
    auto bd = db::Database::open(real, o, &e);
    if (!bd)
        falla(error, QStringLiteral("No se pudo abrir el archivo de configuración %1: %2").arg(nativa(ruta), TextoErrorBD(e)));
    return bd;
}

// Sets the first row's columns of `tabla`; the file's own rowid picks the row.
bool escribePrimerRenglon(db::Database& bd, const QString& ruta, const QString& tabla, const QString& columnas,
                          const QVariantList& valores, QString* error) {
    db::Error e;
    int n = 0;
    // The table name and the column list are pasted into the statement and only the values are
    // bound; `n` receives the number of rows changed.
    if (!bd.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT MIN(rowid) FROM %1)").arg(tabla, columnas),
                 valores, &e, &n))
        return falla(error, QStringLiteral("No se pudo escribir en %1: %2").arg(nativa(ruta), TextoErrorBD(e)));
    // An empty table still lets the UPDATE succeed with n == 0, so that case is told here as a
    // missing row.
    if (n == 0)
        return falla(error, QStringLiteral("La tabla %1 de %2 no tiene renglón.").arg(tabla, nativa(ruta)));
    return true;
}

}  // namespace

QString RutaDireccionServidor(const QString& carpetaPrograma) {
    return UnirRuta(carpetaPrograma, QStringLiteral("Direccion.db"));
}

QString CarpetaServidorImpresion(const QString& rutaApp) { return UnirRuta(rutaApp, QStringLiteral("Plovix")); }

bool LeeDireccionServidor(const QString& ruta, DireccionServidor* d, QString* error) {
    auto bd = abre(ruta, QStringLiteral("No se encontro el archivo de configuración: "), error);
    if (!bd) return false;
    db::Error e;
    // Ordering by rowid reads the same row that escribePrimerRenglon writes.
    const auto fila = bd->selectOne(
        QStringLiteral("SELECT Direccion, Sucursal FROM Direccion ORDER BY rowid LIMIT 1"), {}, &e);
    if (!fila)
        return falla(error, QStringLiteral("No se pudo leer la tabla Direccion de %1: %2").arg(nativa(ruta), TextoErrorBD(e)));
    // selectOne succeeding with an empty row means the table has no rows.
    if (fila->empty())
        return falla(error, QStringLiteral("La tabla Direccion de %1 no tiene renglón.").arg(nativa(ruta)));
    d->CarpetaBase = SinSeparadorFinal(fila->text(QStringLiteral("Direccion")));
    d->NumSucursal = static_cast<int>(fila->integer(QStringLiteral("Sucursal")));
    return true;
}

bool EscribeDireccionServidor(const QString& ruta, const DireccionServidor& d, QString* error) {
    auto bd = abre(ruta, QStringLiteral("No se encontro el archivo de configuración: "), error);
    return bd && escribePrimerRenglon(*bd, ruta, QStringLiteral("Direccion"),
                                      QStringLiteral("Direccion = ?, Sucursal = ?"),
                                      {SinSeparadorFinal(d.CarpetaBase), d.NumSucursal}, error);
}

bool EscribeCarpetaDatos(const QString& rutaApp, const QString& carpeta, QString* error) {
    const QString nueva = SinSeparadorFinal(carpeta);
    const QString rutaTerminal = UnirRuta(rutaApp, QStringLiteral("Direccion.db"));
    const QString rutaServidor = RutaDireccionServidor(CarpetaServidorImpresion(rutaApp));
    QString porque;
    // The terminal's file is opened first, so a missing terminal file fails before the server's
    // file is touched.
    auto terminal = abre(rutaTerminal, QStringLiteral("No se encontró el archivo "), &porque);
    if (!terminal)
        return falla(error, QStringLiteral("No se pudo escribir la nueva dirección en %1: %2")
                                .arg(nativa(rutaTerminal), porque));

    // The server's folder changes first; it is put back when the terminal's cannot follow.
    DireccionServidor antes;
    // The server's configuration is optional; without it, only the terminal's file changes.
    const bool hayServidor = QFileInfo(BuscaRuta(rutaServidor)).isFile();
    if (hayServidor) {
        // Reading first keeps the server's branch number for the write and the old folder for
        // restoring.
        if (!LeeDireccionServidor(rutaServidor, &antes, &porque) ||
            !EscribeDireccionServidor(rutaServidor, {nueva, antes.NumSucursal}, &porque))
            return falla(error, QStringLiteral("No se pudo escribir la nueva dirección en la configuración del "
                                               "servidor de impresión: %1")
                                    .arg(porque));
    }
    if (!escribePrimerRenglon(*terminal, rutaTerminal, QStringLiteral("Dir"), QStringLiteral("Direccion = ?"),
                              {nueva}, &porque)) {
        // The restoring write's own failure is not reported; the message below is about the
        // terminal's file.
        if (hayServidor) EscribeDireccionServidor(rutaServidor, antes, nullptr);
        return falla(error, QStringLiteral("No se pudo escribir la nueva dirección en %1: %2")
                                .arg(nativa(rutaTerminal), porque));
    }
    return true;
}

bool MismaCarpeta(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath resolves links and "..", but only for paths that exist.
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    // Otherwise the paths are compared cleaned and absolute, without resolving links; for example
    // "/datos/" and "/datos/x/.." both become "/datos".
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

}  // namespace shell
