/*
 * Builds the files a terminal installation needs: a data folder of database files made from SQL
 * scripts, and an application folder whose two address files point the terminal program and its
 * print server at that data. `run` is the entry point. It first checks that the data folder can be
 * read. When an application folder is given and the data folder already holds its central file, it
 * hands over to `addTerminal`; otherwise it refuses if any planned file exists, then calls
 * `createDataFolder` and after it `createAppFolder`. Each database comes from `createFromScript`,
 * and every path made is appended to a `created` list. When root works for another account, what
 * it made is handed to that account, and links not owned by root along the path are refused.
 */
#include "apps/setup/datasetup.h"

#include "branches/archivo_sucursal.h"
#include "platform/db/access.h"
#include "shell/acceso_datos.h"
#include "shell/password.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace datasetup {

namespace {

// File name of the central catalogue inside "Base de datos". Both `run` and `addMissingTemplates`
// take its presence as the sign that a data folder already exists.
const QString kCentral = QStringLiteral("BDcodigos.db");

// Writes the text only when a pointer is given and always returns false, so any failure path can
// end with `return setError(...)`.
bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Every database file lives under this folder. For example, "/srv/d" gives "/srv/d/Base de datos",
// which each rutaX helper below then extends.
QString baseDatos(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("Base de datos"));
}

// Empty when no QCoreApplication exists, so the default* lookups below skip the folder beside the
// program instead of asking Qt for it.
QString appDir() {
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// Opens an existing file with the given password and passes `views` on as the createViews option.
// On failure it returns null and sets the error text, naming the path and the database's message.
std::unique_ptr<db::Database> openFile(const QString& path, const QString& password, QString* error,
                                       bool views = true) {
    db::OpenOptions o;
    o.password = password;
    o.createViews = views;
    db::Error e;
    auto d = db::Database::open(path, o, &e);
    if (!d) setError(error, QStringLiteral("No se pudo abrir %1: %2").arg(path, e.message));
    return d;
}

// Creates a file from a script; the file must not exist.
bool createFromScript(const QString& path, const QString& password, const QString& schemaDir,
                      const QString& scriptName, QString* error, QStringList* created,
                      const std::function<bool(db::Database&, QString*)>& after = {}) {
    // The script is loaded before anything is touched, so a missing script leaves no folder or
    // file behind.
    const auto script = loadScript(schemaDir, scriptName, error);
    if (!script) return false;
    // An existing file is never reused or overwritten; it is an error.
    if (QFileInfo::exists(path))
        return setError(error, QStringLiteral("El archivo ya existe, no se sobrescribe: %1").arg(path));
    // Parent folders are made as needed. They stay in place even if a later step below fails.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return setError(error, QStringLiteral("No se pudo crear la carpeta de %1").arg(path));
    db::Error e;
    auto d = db::Database::create(path, password, &e);
    if (!d) return setError(error, QStringLiteral("No se pudo crear %1: %2").arg(path, e.message));
    // `after` runs only once the whole script has applied. Callers use it to write the first rows,
    // such as the address row or the first staff password.
    bool ok = applyScript(*d, *script, error) && (!after || after(*d, error));
    // The handle is dropped and every connection to the path closed, so nothing keeps the file
    // open when it is removed below or opened again by the next step.
    d.reset();
    db::Database::closeAll(path);
    if (!ok) {
        // A half-built file is deleted, so the next run does not stop on the "already exists"
        // refusal.
        QFile::remove(path);
        return false;
    }
    // The path is recorded only after success; a removed file never appears in *created.
    if (created) *created << path;
    return true;
}

// Reads the short name of branch `number` from the central Sucursales table. The name is trimmed,
// because it becomes a folder name, so "Matriz " and "Matriz" give the same folder. A missing row,
// a null, or a blank name all return empty with an error.
QString shortNameOfBranch(const QString& dataFolder, int number, QString* error) {
    auto central = openFile(rutaBDCodigos(dataFolder), claveArchivos(), error, false);
    if (!central) return {};
    db::Error e;
    const auto v = central->scalar(QStringLiteral("SELECT DescripcionC FROM Sucursales WHERE IdSucursal = ?"),
                                   {number}, &e);
    if (!v || v->isNull() || v->toString().trimmed().isEmpty()) {
        setError(error, QStringLiteral("No existe la sucursal %1 en el catálogo.").arg(number));
        return {};
    }
    return v->toString().trimmed();
}

// Copies into <data>/Reports every template it lacks. A copy is a new file of the data folder: it
// gets the mode and group every new file there gets, never the mode of the template it came from.
// The paths made go to *created, the names to *added.
bool copiaPlantillas(const QString& dataFolder, const QString& templatesDir, QStringList* created,
                     QStringList* added, QString* error);

// Lists only plain files, sorted by name. An empty or missing templates folder gives an empty
// list, so nothing is copied and nothing is planned.
QStringList templateFiles(const QString& templatesDir) {
    QStringList out;
    if (templatesDir.isEmpty()) return out;
    const QDir dir(templatesDir);
    if (!dir.exists()) return out;
    for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) out << f;
    return out;
}

// Templates already present are skipped, so this can be rerun to fill gaps. The first failed copy
// stops the loop, and earlier copies stay in place.
bool copiaPlantillas(const QString& dataFolder, const QString& templatesDir, QStringList* created,
                     QStringList* added, QString* error) {
    const QString reportes = rutaReportes(dataFolder);
    if (!QDir().mkpath(reportes))
        return setError(error, QStringLiteral("No se pudo crear la carpeta %1").arg(reportes));
    for (const QString& f : templateFiles(templatesDir)) {
        const QString destino = QDir(reportes).filePath(f);
        if (QFileInfo::exists(destino)) continue;
        if (!QFile::copy(QDir(templatesDir).filePath(f), destino))
            return setError(error, QStringLiteral("No se pudo copiar la plantilla de reporte %1").arg(f));
        if (!db::giveNewFileMode(destino, error)) return false;
        if (created) *created << destino;
        if (added) *added << f;
    }
    return true;
}

}  // namespace

// The password every encrypted database here is created and opened with. Datos.db and the two
// address files are created with an empty one.
QString claveArchivos() { return QStringLiteral("pastizal"); }

QString rutaBDCodigos(const QString& d) { return QDir(baseDatos(d)).filePath(kCentral); }
QString rutaDatos(const QString& d) { return QDir(baseDatos(d)).filePath(QStringLiteral("Datos.db")); }
// The two "BDLimpias" files are blank templates. `createBranch` passes this one as the source of
// each branch file.
QString rutaPlantillaSucursal(const QString& d) {
    return QDir(baseDatos(d)).filePath(QStringLiteral("BDLimpias/SucursalL.db"));
}
QString rutaPlantillaLimpia(const QString& d) {
    return QDir(baseDatos(d)).filePath(QStringLiteral("BDLimpias/Limpia.db"));
}
// The short name becomes a folder. For example, "Matriz" gives ".../Base de
// datos/Sucursales/Matriz/BDSucursal.db". `createBranch` validates the name before using this
// path.
QString rutaSucursal(const QString& d, const QString& shortName) {
    return QDir(baseDatos(d)).filePath(QStringLiteral("Sucursales/%1/BDSucursal.db").arg(shortName));
}
// Reports sits directly in the data folder, not under "Base de datos".
QString rutaReportes(const QString& d) { return QDir(d).filePath(QStringLiteral("Reports")); }

// The file is read whole as UTF-8 and given to parseScript. A file that cannot be opened is the
// only error reported here.
std::optional<Script> loadScript(const QString& schemaDir, const QString& name, QString* error) {
    QFile f(QDir(schemaDir).filePath(name));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        setError(error, QStringLiteral("No se encontró el script %1 en %2").arg(name, schemaDir));
        return std::nullopt;
    }
    return parseScript(QString::fromUtf8(f.readAll()));
}

// All statements run in one write transaction, so a failing one leaves none of them applied. Links
// and stored queries are created afterwards, outside that transaction, one at a time. A failing
// one stops the rest, and the earlier ones are kept. An empty statement list skips the transaction
// entirely.
bool applyScript(db::Database& database, const Script& script, QString* error) {
    db::Error e;
    if (!script.statements.isEmpty()) {
        if (!database.beginWrite({}, &e))
            return setError(error, QStringLiteral("No se pudo iniciar la escritura: %1").arg(e.message));
        for (const QString& sql : script.statements) {
            if (!database.exec(sql, QVariantList{}, &e)) {
                // Rolled back before returning, so the file is not left inside an open write.
                database.rollback();
                return setError(error, QStringLiteral("Falló la instrucción:\n%1\n%2").arg(sql, e.message));
            }
        }
        if (!database.commit(&e)) {
            // A failed commit is also rolled back before the error is returned.
            database.rollback();
            return setError(error, QStringLiteral("No se pudo guardar: %1").arg(e.message));
        }
    }
    for (const auto& link : script.links)
        if (!database.createLink(link.name, link.source, &e))
            return setError(error, QStringLiteral("No se pudo ligar la tabla %1 a %2: %3")
                                       .arg(link.name, link.source, e.message));
    for (const auto& q : script.queries)
        if (!database.createQuery(q.name, q.kind, q.sql, &e))
            return setError(error, QStringLiteral("No se pudo guardar la consulta %1: %2").arg(q.name, e.message));
    return true;
}

// Prefers a "schema" folder beside the program, but only if bdcodigos.sql is in it. Otherwise it
// uses the build-time folder when one is defined, or else the path beside the program anyway, so
// the missing-script error names that path.
QString defaultSchemaDir() {
    const QString beside = QDir(appDir()).filePath(QStringLiteral("schema"));
    if (!appDir().isEmpty() && QFileInfo::exists(QDir(beside).filePath(QStringLiteral("bdcodigos.sql"))))
        return beside;
#ifdef QUORVEL_SCHEMA_SOURCE
    return QStringLiteral(QUORVEL_SCHEMA_SOURCE);
#else
    return beside;
#endif
}

// Same order as the schema lookup, except that any existing "templates" folder beside the program
// is accepted.
QString defaultTemplatesDir() {
    const QString beside = QDir(appDir()).filePath(QStringLiteral("templates"));
    if (!appDir().isEmpty() && QDir(beside).exists()) return beside;
#ifdef QUORVEL_TEMPLATES_SOURCE
    return QStringLiteral(QUORVEL_TEMPLATES_SOURCE);
#else
    return beside;
#endif
}

// Offers the print server beside the program only when it is executable. Otherwise it returns
// empty, which `placePrintServer` turns into a warning rather than a failure.
QString defaultPrintServer() {
    if (appDir().isEmpty()) return {};
    const QString beside = QDir(appDir()).filePath(QStringLiteral("Plovix/tarvex"));
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

namespace {

// The server where Quorvel looks for it (<application>/Plovix/tarvex), as scripts/run places it.
QString placePrintServer(const Options& o, QStringList* created) {
    // A file already at the destination is left alone and counts as placed.
    const QString destino = QDir(o.appFolder).filePath(QStringLiteral("Plovix/tarvex"));
    if (QFileInfo::exists(destino)) return {};
    const QFileInfo programa(o.printServer);
    // A missing or non-executable source is not a failure. The returned text becomes
    // `createAppFolder`'s warning, and the folder is still made.
    if (o.printServer.isEmpty() || !programa.isFile() || !programa.isExecutable())
        return QStringLiteral("No se encontró el servidor de impresión (tarvex) junto a quorvel-setup: "
                              "cópielo a %1 antes de activar \"Usar Servidor de Impresión\".")
            .arg(destino);
    // Tries a symbolic link to the program first and falls back to a copy only when linking fails.
    if (!QFile::link(programa.absoluteFilePath(), destino) && !QFile::copy(programa.absoluteFilePath(), destino))
        return QStringLiteral("No se pudo poner el servidor de impresión en %1: cópielo ahí antes de activar "
                              "\"Usar Servidor de Impresión\".")
            .arg(destino);
    if (created) *created << destino;
    return {};
}

}  // namespace

// Every file a full run would make, used to refuse before anything is written. That is two address
// files in the application folder, the five databases (with the branch file listed under
// "Matriz"), and one copy per report template.
QStringList plannedFiles(const Options& o) {
    QStringList out;
    if (!o.appFolder.isEmpty()) {
        out << QDir(o.appFolder).filePath(QStringLiteral("Direccion.db"))
            << QDir(o.appFolder).filePath(QStringLiteral("Plovix/Direccion.db"));
    }
    if (!o.dataFolder.isEmpty()) {
        out << rutaBDCodigos(o.dataFolder) << rutaDatos(o.dataFolder)
            << rutaPlantillaSucursal(o.dataFolder) << rutaPlantillaLimpia(o.dataFolder)
            << rutaSucursal(o.dataFolder, QStringLiteral("Matriz"));
        for (const QString& f : templateFiles(o.templatesDir))
            out << QDir(rutaReportes(o.dataFolder)).filePath(f);
    }
    return out;
}

namespace {

// The folder and those above it that do not exist yet, from the top down.
QStringList carpetasPorCrear(const QString& carpeta) {
    // Climbs from the cleaned absolute path until it reaches an existing ancestor or the root,
    // whose absolutePath is itself. Each missing level is prepended, so "/a/b/c" with only "/a"
    // existing gives ["/a/b", "/a/b/c"].
    QStringList faltan;
    QString f = QDir::cleanPath(QDir(carpeta).absolutePath());
    while (!QFileInfo::exists(f) && QFileInfo(f).absolutePath() != f) {
        faltan.prepend(f);
        f = QFileInfo(f).absolutePath();
    }
    return faltan;
}

// Root making an application folder for another account hands it what it made: the folders and
// files become the account's, and its group's unless their folder passes its own group on (as every
// file made there gets), so the terminal can write them (its folder change).
bool entregaACuenta(const QStringList& rutas, const std::optional<db::Account>& cuenta, QString* error) {
    // Nothing is handed over unless root is working for a non-root account. An unresolved account
    // also leaves everything as made.
    if (!cuenta || ::geteuid() != 0 || cuenta->uid == 0) return true;
    // The target group is the account's first group. When it has none, -1 asks lchown to keep the
    // current group.
    const gid_t suyo = cuenta->groups.isEmpty() ? gid_t(-1) : gid_t(cuenta->groups.front());
    for (const QString& r : rutas) {
        struct stat arriba {};
        // If the parent folder has the set-group-ID bit, the group it already passed down is kept
        // and only the owner changes.
        const bool heredado = ::stat(QFile::encodeName(QFileInfo(r).absolutePath()).constData(), &arriba) == 0 &&
                              (arriba.st_mode & S_ISGID);
        const gid_t grupo = heredado ? gid_t(-1) : suyo;
        // lchown changes a link itself, not what it points to. So the print-server link becomes
        // the account's without touching the program behind it. The first failure stops the loop
        // and reports strerror.
        if (::lchown(QFile::encodeName(r).constData(), uid_t(cuenta->uid), grupo) != 0)
            return setError(error, QStringLiteral("No se pudo dar %1 a la cuenta %2: %3")
                                       .arg(QDir::toNativeSeparators(r), cuenta->name,
                                            QString::fromLocal8Bit(std::strerror(errno))));
    }
    return true;
}

// Root making a folder for another account never follows a link that account could have placed: a
// link along the way, not root's, would hand it files in a place it cannot write. The first such
// link, or "".
QString enlaceAjeno(const QString& carpeta) {
    // Uses lstat on the folder and each ancestor, from the bottom up, so a link is seen as a link
    // rather than followed. A level that does not exist yet simply fails lstat, and the climb
    // continues.
    QString f = QDir::cleanPath(QDir(carpeta).absolutePath());
    for (;;) {
        struct stat st {};
        if (::lstat(QFile::encodeName(f).constData(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid != 0) return f;
        const QString arriba = QFileInfo(f).absolutePath();
        if (arriba == f) return {};
        f = arriba;
    }
}

}  // namespace

bool createAppFolder(const Options& o, QString* error, QStringList* created, QString* warning) {
    // Both ranges are inclusive (terminal 0–255, branch 0–10) and are checked before anything is
    // written.
    if (o.terminal < 0 || o.terminal > 255)
        return setError(error, QStringLiteral("El número de terminal debe estar entre 0 y 255."));
    if (o.sucursal < 0 || o.sucursal > 10)
        return setError(error, QStringLiteral("El número de sucursal debe estar entre 0 y 10."));
    // The data folder is kept without a trailing separator: paths are built by adding to it.
    QString datos = o.dataFolder.isEmpty() ? QString() : QDir::cleanPath(QDir(o.dataFolder).absolutePath());
    // Both address files are checked before either is made, so a refusal leaves nothing half done.
    const QString quorvel = QDir(o.appFolder).filePath(QStringLiteral("Direccion.db"));
    const QString tarvex = QDir(o.appFolder).filePath(QStringLiteral("Plovix/Direccion.db"));
    for (const QString& p : {quorvel, tarvex})
        if (QFileInfo::exists(p))
            return setError(error, QStringLiteral("El archivo ya existe, no se sobrescribe: %1").arg(p));
    // The account that will run the terminal owns what is made here (root makes it for another).
    const auto cuenta = cuentaDeTerminal(o, error);
    if (!cuenta) return false;
    // True only when the effective user is root and the terminal account is not root. Only then
    // are links checked and ownership handed over.
    const bool paraOtra = ::geteuid() == 0 && cuenta->uid != 0;
    if (paraOtra) {
        if (const QString enlace = enlaceAjeno(o.appFolder); !enlace.isEmpty())
            return setError(error, QStringLiteral("La carpeta %1 pasa por el enlace %2, que no es de root: indique la carpeta "
                                                  "real; no se entrega a la cuenta %3 lo que hay detrás de un enlace.")
                                       .arg(QDir::toNativeSeparators(o.appFolder), QDir::toNativeSeparators(enlace), cuenta->name));
    }
    // Worked out before anything is created, because once made these folders would no longer show
    // as missing and would not be handed over.
    QStringList propios = carpetasPorCrear(o.appFolder);
    // An empty folder made beforehand for the terminal is its account's too, as one made here.
    if (paraOtra && propios.isEmpty() && QDir(o.appFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        propios << QDir::cleanPath(QDir(o.appFolder).absolutePath());
    // The print server's subfolder is added without duplicates. When the application folder itself
    // is missing, it is already in the list from the first call.
    for (const QString& c : carpetasPorCrear(QFileInfo(tarvex).absolutePath()))
        if (!propios.contains(c)) propios << c;
    // Collects only files made in this call, so ownership moves only to new things, never to files
    // that were already there.
    QStringList hechos;
    // The terminal's address row holds the data folder, the terminal number and the starting
    // branch.
    if (!createFromScript(quorvel, {}, o.schemaDir, QStringLiteral("direccion.sql"), error, &hechos,
                          [&](db::Database& d, QString* err) {
                              db::Error e;
                              if (d.exec(QStringLiteral("INSERT INTO Dir (Direccion, Terminal, Sucursal) VALUES (?, ?, ?)"),
                                         {datos, o.terminal, o.sucursal}, &e))
                                  return true;
                              return setError(err, e.message);
                          }))
        return false;
    // The print server's address row holds only the data folder and the branch.
    if (!createFromScript(tarvex, {}, o.schemaDir, QStringLiteral("direccion_tarvex.sql"), error, &hechos,
                          [&](db::Database& d, QString* err) {
                              db::Error e;
                              if (d.exec(QStringLiteral("INSERT INTO Direccion (Direccion, Sucursal) VALUES (?, ?)"),
                                         {datos, o.sucursal}, &e))
                                  return true;
                              return setError(err, e.message);
                          }))
        return false;
    // Placing the print server never fails this function; its message is kept as a warning. If a
    // later step fails, the address files already made remain.
    const QString aviso = placePrintServer(o, &hechos);
    // Filled before the handover, so a failed handover still reports what was made.
    if (created) *created << hechos;
    // Folders come first, from the top down, then the files made here.
    if (!entregaACuenta(propios + hechos, cuenta, error)) return false;
    if (warning) *warning = aviso;
    return true;
}

// The short name is validated before use because it becomes a folder in the path. Making the file
// is left to CreaArchivoSucursal, which gets the template, the target, the central file, the
// branch number and the key.
bool createBranch(const QString& dataFolder, const QString& shortName, int number, QString* error) {
    if (const QString mal = sucursales::ValidaNombreCorto(shortName); !mal.isEmpty())
        return setError(error, QStringLiteral("Nombre corto de sucursal no válido: \"%1\". %2").arg(shortName, mal));
    return sucursales::CreaArchivoSucursal(rutaPlantillaSucursal(dataFolder), rutaSucursal(dataFolder, shortName),
                                           rutaBDCodigos(dataFolder), number, claveArchivos(), error);
}

bool createDataFolder(const Options& o, QString* error, QStringList* created) {
    const QString d = o.dataFolder;
    // The application folder is cleared so only data-folder files are checked against existing
    // ones.
    Options soloDatos = o;
    soloDatos.appFolder.clear();
    for (const QString& p : plannedFiles(soloDatos))
        if (QFileInfo::exists(p))
            return setError(error, QStringLiteral("El archivo ya existe, no se sobrescribe: %1").arg(p));

    const QString clave = claveArchivos();
    // The central file comes first. Its follow-up stores a hash of a fixed starting password for
    // staff row 1; an empty hash fails, and the file is then removed.
    if (!createFromScript(rutaBDCodigos(d), clave, o.schemaDir, QStringLiteral("bdcodigos.sql"), error,
                          created, [](db::Database& db, QString* err) {
                              const QString hash = shell::HashClave(QStringLiteral("KORVADIM"));
                              if (hash.isEmpty()) return setError(err, QStringLiteral("No se pudo cifrar la clave."));
                              db::Error e;
                              if (db.exec(QStringLiteral("UPDATE Personal SET ClaveAcceso = ? WHERE ClavePersonal = 1"),
                                          {hash}, &e))
                                  return true;
                              return setError(err, e.message);
                          }))
        return false;
    // The only database here created without the shared password.
    if (!createFromScript(rutaDatos(d), {}, o.schemaDir, QStringLiteral("datos.sql"), error, created))
        return false;
    // Both blank templates are made before the branch, whose file is built from the branch
    // template.
    if (!createFromScript(rutaPlantillaSucursal(d), clave, o.schemaDir, QStringLiteral("sucursal.sql"),
                          error, created))
        return false;
    if (!createFromScript(rutaPlantillaLimpia(d), clave, o.schemaDir, QStringLiteral("limpia.sql"), error,
                          created))
        return false;

    // Branch 1's short name is read from the row the central script must have inserted. Without
    // that row, the data folder stops here with four files already made.
    const QString corto = shortNameOfBranch(d, 1, error);
    if (corto.isEmpty()) return false;
    if (!createBranch(d, corto, 1, error)) return false;
    // Recorded here because `createBranch` does not add to the *created list itself.
    if (created) *created << rutaSucursal(d, corto);

    // Templates are copied before the demo, so a failed demo still leaves the report folder
    // complete.
    if (!copiaPlantillas(d, o.templatesDir, created, nullptr, error)) return false;
    // The demo catalogue comes last because it writes through the branch file just made.
    if (o.demo && !addDemoCatalogue(d, corto, error)) return false;
    return true;
}

// Three printer files in "Impresiones" inside the data folder. The absolute path makes the stored
// values independent of the working directory.
QStringList impresorasDemo(const QString& dataFolder) {
    const QDir carpeta(QDir(QFileInfo(dataFolder).absoluteFilePath()).filePath(QStringLiteral("Impresiones")));
    return {carpeta.filePath(QStringLiteral("facturas.pdf")), carpeta.filePath(QStringLiteral("reportes.pdf")),
            carpeta.filePath(QStringLiteral("tickets.txt"))};
}

bool addDemoCatalogue(const QString& dataFolder, const QString& branchShortName, QString* error) {
    struct P {
        const char* codigo;
        const char* nombre;
        const char* descripcion;
        double precio;
        double costo;
        int iva;
        double existencia;
    };
    // Each entry has barcode, short name, description, price, cost, tax rate (16 or 0) and
    // starting stock.
    static const P productos[] = {
        {"7501000000011", "CUADERNO PROF", "CUADERNO PROFESIONAL 100 HOJAS RAYA", 38.50, 22.00, 16, 40},
        {"7501000000028", "PLUMA AZUL", "BOLIGRAFO PUNTO MEDIANO AZUL", 8.00, 3.50, 16, 120},
        {"7501000000035", "PLUMA NEGRA", "BOLIGRAFO PUNTO MEDIANO NEGRO", 8.00, 3.50, 16, 110},
        {"7501000000042", "LAPIZ HB", "LAPIZ DE GRAFITO HB NO. 2", 5.50, 2.10, 16, 200},
        {"7501000000059", "GOMA BLANCA", "GOMA DE BORRAR BLANCA MEDIANA", 6.00, 2.40, 16, 80},
        {"7501000000066", "SACAPUNTAS", "SACAPUNTAS METALICO SENCILLO", 7.00, 2.80, 16, 60},
        {"7501000000073", "REGLA 30", "REGLA DE PLASTICO 30 CM", 12.00, 5.00, 16, 35},
        {"7501000000080", "TIJERAS ESC", "TIJERAS ESCOLARES PUNTA ROMA", 24.00, 11.00, 16, 25},
        {"7501000000097", "PEGAMENTO", "LAPIZ ADHESIVO 20 G", 18.00, 8.50, 16, 45},
        {"7501000000103", "COLORES 12", "CAJA DE 12 LAPICES DE COLORES", 45.00, 24.00, 16, 30},
        {"7501000000110", "HOJAS CARTA", "PAQUETE 500 HOJAS BLANCAS CARTA", 129.00, 88.00, 16, 18},
        {"7501000000127", "FOLDER CARTA", "FOLDER MANILA TAMAÑO CARTA", 3.00, 1.20, 16, 300},
        {"7501000000134", "MARCATEXTOS", "MARCATEXTOS AMARILLO", 14.00, 6.00, 16, 70},
        {"7501000000141", "CALCULADORA", "CALCULADORA BASICA 8 DIGITOS", 95.00, 52.00, 16, 12},
        {"7501000000158", "MOCHILA", "MOCHILA ESCOLAR MEDIANA", 349.00, 210.00, 16, 6},
        {"7501000000165", "LIBRO LECTURA", "LIBRO DE LECTURA INFANTIL", 120.00, 80.00, 0, 10},
        {"7501000000172", "AGUA 600", "AGUA NATURAL 600 ML", 12.00, 6.50, 0, 48},
        {"7501000000189", "GALLETAS", "GALLETAS SURTIDAS 200 G", 22.00, 13.00, 0, 36},
        {"7501000000196", "CINTA ADH", "CINTA ADHESIVA TRANSPARENTE 18 MM", 15.00, 7.00, 16, 50},
        {"7501000000202", "CORRECTOR", "CORRECTOR LIQUIDO TIPO PLUMA", 26.00, 12.00, 16, 28},
    };
    const QString rutaSuc = rutaSucursal(dataFolder, branchShortName);
    auto sucursal = openFile(rutaSuc, claveArchivos(), error, false);
    if (!sucursal) return false;

    // The branch reaches the central catalogue through its links, so one transaction on the branch
    // file writes both.
    db::Error e;
    // One transaction covers products, stock, seller, clients and printer settings, so a failure
    // leaves the branch with none of them.
    if (!sucursal->beginWrite({}, &e)) return setError(error, e.message);
    // Every later failure rolls back and reports which item stopped it, using the message from
    // `e`.
    auto fail = [&](const QString& what) {
        sucursal->rollback();
        return setError(error, QStringLiteral("No se pudo agregar el catálogo de prueba (%1): %2").arg(what, e.message));
    };
    // New keys continue after the highest one present. In a new folder that is 0, so the first
    // product gets key 1.
    const auto max = sucursal->scalar(QStringLiteral("SELECT COALESCE(MAX(ClaveProducto), 0) FROM Producto"), {}, &e);
    if (!max) return fail(QStringLiteral("productos"));
    qint64 clave = max->toLongLong();
    for (const P& p : productos) {
        ++clave;
        // Price list 1 equals the unit price, list 2 is 95% of it and list 3 is 90%. For example,
        // 38.50 gives 36.575 and 34.65.
        if (!sucursal->exec(QStringLiteral(
                "INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre, Descripcion, Unidad, Marca, IVA, "
                "PrecioUnit, Precio1, Precio2, Precio3, PrecioCosto, Moneda, Categoria, TipoProducto, Reorden, "
                "TipoSustituto) VALUES (?, ?, ?, ?, 'Pza', 'GEN', ?, ?, ?, ?, ?, ?, 1, 0, 0, 5, ' ')"),
                {clave, QString::fromUtf8(p.codigo), QString::fromUtf8(p.nombre), QString::fromUtf8(p.descripcion),
                 p.iva, p.precio, p.precio, p.precio * 0.95, p.precio * 0.90, p.costo},
                &e))
            return fail(QString::fromUtf8(p.codigo));
        // One stock row per product, under the same key just assigned.
        if (!sucursal->exec(QStringLiteral("INSERT INTO Existencia (ClaveProducto, Existencia) VALUES (?, ?)"),
                            {clave, p.existencia}, &e))
            return fail(QString::fromUtf8(p.codigo));
    }
    if (!sucursal->exec(QStringLiteral("INSERT INTO Vendedores (IdVendedor, NombreVendedor) VALUES (1, 'MOSTRADOR')"),
                        {}, &e))
        return fail(QStringLiteral("vendedor"));
    const QString altaCliente = QStringLiteral(
        "INSERT INTO Cliente (RFC, CURP, Nombre, Direccion, NumExterior, Colonia, Municipio, Ciudad, Estado, "
        "Pais, CP, Telefono, TipoCompra, LimiteCredito) VALUES (?, ' ', ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
    // The two clients differ in purchase type and credit limit: 0 with 0.0 for the first, 1 with
    // 5000.0 for the second.
    if (!sucursal->exec(altaCliente,
                        {QStringLiteral("GOMA800101AB1"), QStringLiteral("MARIA GONZALEZ MARTINEZ"),
                         QStringLiteral("AV. JUAREZ"), QStringLiteral("120"), QStringLiteral("CENTRO"),
                         QStringLiteral("GUADALAJARA"), QStringLiteral("GUADALAJARA"), QStringLiteral("JALISCO"),
                         QStringLiteral("44100"), QStringLiteral("3312345678"), 0, 0.0},
                        &e) ||
        !sucursal->exec(altaCliente,
                        {QStringLiteral("PAPE9105127X3"), QStringLiteral("PAPELERIA EL ESTUDIANTE"),
                         QStringLiteral("CALLE HIDALGO"), QStringLiteral("45"), QStringLiteral("SAN JUAN"),
                         QStringLiteral("PUEBLA"), QStringLiteral("PUEBLA"), QStringLiteral("PUEBLA"),
                         QStringLiteral("72000"), QStringLiteral("2221234567"), 1, 5000.0},
                        &e))
        return fail(QStringLiteral("clientes"));
    // A first sale prints nowhere real: the demo's printers are files of its own.
    const QStringList impresoras = impresorasDemo(dataFolder);
    // Only the folder is made here, not the printer files. A failure rolls back because `e` holds
    // no message for it.
    if (!QDir().mkpath(QFileInfo(impresoras.front()).absolutePath())) {
        sucursal->rollback();
        return setError(error, QStringLiteral("No se pudo crear la carpeta %1").arg(QFileInfo(impresoras.front()).absolutePath()));
    }
    if (!sucursal->exec(QStringLiteral("UPDATE Parametros SET Printer1 = ?, Printer2 = ?, Printer3 = ?"),
                        {impresoras[0], impresoras[1], impresoras[2]}, &e))
        return fail(QStringLiteral("impresoras"));
    // Committing makes the products visible in the central file before the credit plans look them
    // up by barcode.
    if (!sucursal->commit(&e)) return fail(QStringLiteral("guardar"));
    // The branch file is closed before the central file is opened on its own.
    sucursal.reset();

    // Credit plans of the dearer articles, so a credit sale can be tried (plans live in the central
    // file only; the branch does not link them).
    struct Plan {
        const char* codigo;
        double precioCredito, anticipo, importePago;
        int periodo;
    };
    static const Plan planes[] = {
        {"7501000000158", 399.00, 99.00, 75.00, 15},
        {"7501000000141", 110.00, 30.00, 20.00, 15},
        {"7501000000110", 150.00, 50.00, 25.00, 7},
    };
    // Opened without views, like every read or write on an existing file here.
    auto central = openFile(rutaBDCodigos(dataFolder), claveArchivos(), error, false);
    if (!central) return false;
    if (!central->beginWrite({}, &e)) return setError(error, e.message);
    for (const Plan& p : planes) {
        // INSERT … SELECT finds the product by barcode. A code with no product inserts no row and
        // is not an error.
        if (!central->exec(QStringLiteral(
                "INSERT INTO PreciosCredito (Producto, PrecioCredito, Anticipo, ImportePago, Periododepago) "
                "SELECT ClaveProducto, ?, ?, ?, ? FROM Producto WHERE CodigodeBarras = ?"),
                {p.precioCredito, p.anticipo, p.importePago, p.periodo, QString::fromUtf8(p.codigo)}, &e)) {
            central->rollback();
            return setError(error, QStringLiteral("No se pudo agregar el catálogo de prueba (planes de crédito): ")
                                       + e.message);
        }
    }
    if (!central->commit(&e)) {
        central->rollback();
        return setError(error, QStringLiteral("No se pudo agregar el catálogo de prueba (planes de crédito): ")
                                   + e.message);
    }
    return true;
}

// A folder without the central file is refused. Only templates it lacks are copied, and their
// names go to *added.
bool addMissingTemplates(const QString& dataFolder, const QString& templatesDir, QStringList* added,
                         QString* error) {
    if (!QFileInfo::exists(rutaBDCodigos(dataFolder)))
        return setError(error, QStringLiteral("La carpeta %1 no es una carpeta de datos.").arg(dataFolder));
    return copiaPlantillas(dataFolder, templatesDir, nullptr, added, error);
}

// An explicitly named account wins, and an unknown name fails. Otherwise the current account is
// used, unless it is root and an application folder is given.
std::optional<db::Account> cuentaDeTerminal(const Options& o, QString* error) {
    if (!o.cuenta.isEmpty()) {
        auto a = db::accountNamed(o.cuenta);
        if (!a) setError(error, QStringLiteral("No existe la cuenta %1 en este equipo.").arg(o.cuenta));
        return a;
    }
    const db::Account yo = db::currentAccount();
    if (yo.uid != 0 || o.appFolder.isEmpty()) return yo;
    // Root making a terminal for someone: the owner of the folder the application folder goes in.
    QString f = QDir::cleanPath(QDir(o.appFolder).absolutePath());
    while (!QFileInfo::exists(f) && QFileInfo(f).absolutePath() != f) f = QFileInfo(f).absolutePath();
    struct stat st {};
    // A non-root owner of that folder is looked up by its uid as text. If no account is found,
    // root's own account is used.
    if (::stat(QFile::encodeName(f).constData(), &st) == 0 && st.st_uid != 0)
        if (auto a = db::accountNamed(QString::number(st.st_uid))) return a;
    return yo;
}

Result addTerminal(const Options& o) {
    Result r;
    // The demo writes into new files only, so it is refused when the data folder already exists.
    if (o.demo) {
        r.message = QStringLiteral("El catálogo de prueba necesita una carpeta de datos nueva; %1 ya tiene datos.")
                        .arg(QDir::toNativeSeparators(o.dataFolder));
        return r;
    }
    // The data folder is only read: the branch this terminal starts in must be there.
    QString error;
    // The data folder is only read here: the branch's short name must come from the central file.
    const QString corto = shortNameOfBranch(o.dataFolder, o.sucursal, &error);
    // Every connection to the central file is closed as soon as the name is read.
    db::Database::closeAll(rutaBDCodigos(o.dataFolder));
    if (corto.isEmpty()) {
        r.message = error;
        return r;
    }
    // The starting branch must already have its file, since a new terminal never creates it.
    if (!QFileInfo::exists(rutaSucursal(o.dataFolder, corto))) {
        r.message = QStringLiteral("La sucursal %1 (%2) no tiene su archivo en la carpeta de datos: %3")
                        .arg(o.sucursal)
                        .arg(corto, QDir::toNativeSeparators(rutaSucursal(o.dataFolder, corto)));
        return r;
    }
    // Resolved here for the permission report below; `createAppFolder` resolves the same account
    // again for ownership.
    const auto cuenta = cuentaDeTerminal(o, &r.message);
    if (!cuenta) return r;
    if (!createAppFolder(o, &r.message, &r.created, &r.warning)) return r;
    r.ok = true;
    // What the terminal's account cannot use is said first, then that the terminal was added.
    QString acceso =
        shell::TextoSinAcceso(o.dataFolder, *cuenta, shell::AccesoCarpetaDatos(o.dataFolder, *cuenta)).trimmed();
    // Root can open anything, so its check reports nothing useful and is replaced by a hint to
    // name the account.
    if (cuenta->uid == 0)
        acceso = QStringLiteral("Los permisos se revisaron para la cuenta root, que puede abrir todo: indique con "
                                "--cuenta la cuenta con la que se usará esta terminal.");
    r.message = QStringLiteral("Terminal %1 agregada a la carpeta de datos %2 (sucursal %3). Archivos creados:\n  %4")
                    .arg(o.terminal)
                    .arg(QDir::toNativeSeparators(o.dataFolder), corto, r.created.join(QStringLiteral("\n  ")));
    if (!r.warning.isEmpty()) r.message += QStringLiteral("\n") + r.warning;
    // Access problems go first in the message and in the warning, ahead of the success text and
    // any print-server warning.
    if (!acceso.isEmpty()) {
        r.message.prepend(acceso + QStringLiteral("\n"));
        r.warning = r.warning.isEmpty() ? acceso : acceso + QStringLiteral("\n") + r.warning;
    }
    return r;
}

Result run(const Options& o) {
    Result r;
    // At least one folder is needed; either may be given alone.
    if (o.appFolder.isEmpty() && o.dataFolder.isEmpty()) {
        r.message = QStringLiteral("Indique la carpeta de la aplicación, la carpeta de datos o ambas.");
        return r;
    }
    // A data folder this account cannot look into (itself, its "Base de datos" or a folder above it
    // it cannot enter) would pass for a missing or empty one, and making a new one there fails on its
    // first file: the folder that stops it is named instead.
    if (!o.dataFolder.isEmpty()) {
        // The nearest existing ancestor is checked. Read access is required when it is the data
        // folder itself, and no extra mode when it is an ancestor still to be created under.
        const QString datos = QDir::cleanPath(QDir(o.dataFolder).absolutePath());
        QString f = datos;
        while (!QFileInfo::exists(f) && QFileInfo(f).absolutePath() != f) f = QFileInfo(f).absolutePath();
        QString falta = db::accessProblem(f, f == datos ? db::Read : 0, db::currentAccount());
        // "Base de datos" is checked too, only when the data folder exists and itself passed.
        if (falta.isEmpty() && f == datos && QFileInfo::exists(baseDatos(datos)))
            falta = db::accessProblem(baseDatos(datos), db::Read, db::currentAccount());
        if (!falta.isEmpty()) {
            r.message = QStringLiteral("No se puede usar la carpeta de datos %1: %2.")
                            .arg(QDir::toNativeSeparators(o.dataFolder), falta);
            return r;
        }
    }
    // An existing central file plus an application folder means adding a terminal. A data folder
    // alone that already exists falls through and is refused by the overwrite check.
    if (!o.appFolder.isEmpty() && !o.dataFolder.isEmpty() && QFileInfo::exists(rutaBDCodigos(o.dataFolder)))
        return addTerminal(o);
    QStringList existing;
    // Every planned file is checked, and all existing ones are listed together rather than only
    // the first.
    for (const QString& p : plannedFiles(o))
        if (QFileInfo::exists(p)) existing << p;
    if (!existing.isEmpty()) {
        r.message = QStringLiteral("No se sobrescribe ningún archivo existente:\n  %1").arg(existing.join(QStringLiteral("\n  ")));
        return r;
    }
    QString error;
    // The account a new data folder is made for, when root makes it for another: told afterwards
    // what of it that account cannot use.
    std::optional<db::Account> cuenta;
    // An account is resolved only when a data folder is made, and only with a named account or an
    // application folder given. Its report below is shown only if it differs from the current
    // account.
    if (!o.dataFolder.isEmpty() && (!o.cuenta.isEmpty() || !o.appFolder.isEmpty())) {
        cuenta = cuentaDeTerminal(o, &r.message);
        if (!cuenta) return r;
    }
    // The data folder is made first, so the address rows point at files that exist. If the
    // application folder then fails, the data files stay.
    if (!o.dataFolder.isEmpty() && !createDataFolder(o, &error, &r.created)) {
        r.message = error;
        return r;
    }
    if (!o.appFolder.isEmpty() && !createAppFolder(o, &error, &r.created, &r.warning)) {
        r.message = error;
        return r;
    }
    r.ok = true;
    r.message = QStringLiteral("Listo. Archivos creados:\n  %1").arg(r.created.join(QStringLiteral("\n  ")));
    if (!r.warning.isEmpty()) r.message += QStringLiteral("\n") + r.warning;
    // The permission report runs only for another account, since the current one just made and
    // could open every file.
    if (cuenta && cuenta->uid != db::currentAccount().uid) {
        const QString acceso =
            shell::TextoSinAcceso(o.dataFolder, *cuenta, shell::AccesoCarpetaDatos(o.dataFolder, *cuenta)).trimmed();
        if (!acceso.isEmpty()) {
            r.message.prepend(acceso + QStringLiteral("\n"));
            r.warning = r.warning.isEmpty() ? acceso : acceso + QStringLiteral("\n") + r.warning;
        }
    }
    return r;
}

}  // namespace datasetup
