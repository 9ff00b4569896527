// Opening and closing files, and the registry of every open handle (statements: statements.cpp;
// write transactions: transactions.cpp; linked tables: links.cpp; saved queries: queries.cpp).
#include "platform/db/database.h"
#include "platform/db/access.h"
#include "platform/db/internal.h"
#include "platform/db/script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace db {

using detail::makeError;
using detail::quoteIdent;

namespace detail {

QString canonicalPath(const QString& path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

QString trimStatement(QString sql) {
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';'))) sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

}  // namespace detail

using detail::canonicalPath;


// ---------------------------------------------------------------------------------------------
// opening and closing

std::unique_ptr<Database> Database::open(const QString& path, const QString& password, Error* error) {
    OpenOptions o;
    o.password = password;
    return open(path, o, error);
}

std::unique_ptr<Database> Database::open(const QString& path, const OpenOptions& options,
                                         Error* error) {
    auto failOpen = [&](const Error& e) -> std::unique_ptr<Database> {
        if (error) *error = e;
        return nullptr;
    };
    const QFileInfo fi(path);
    // A file behind a folder this account cannot enter is not missing: the folder is said.
    if (!path.isEmpty() && !fi.exists())
        if (const QString razon = accessProblem(path, Read, currentAccount()); !razon.isEmpty())
            return failOpen(makeError(ErrorKind::Denied, razon));
    if (path.isEmpty() || !fi.exists() || !fi.isFile())
        return failOpen(makeError(ErrorKind::NotFound,
                                  QStringLiteral("No se encontró la base de datos %1.").arg(path)));

    std::unique_ptr<Database> d(new Database);
    d->path_ = fi.absoluteFilePath();
    d->password_ = options.password;
    d->centralHint_ = options.centralPath;
    d->owner_ = QThread::currentThread();
    // Known before the file is: a closeAll meanwhile waits for this handle too.
    DatabaseRegistry::add(d->path_, d.get());
    {
        sqlite3* h = nullptr;
        const int rc = sqlite3_open_v2(d->path_.toUtf8().constData(), &h,
                                       options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            // A file this account may not read: say which and why, in the program's words.
            const QString razon = (rc & 0xff) == SQLITE_CANTOPEN
                                      ? accessProblem(d->path_, options.readOnly ? Read : Read | Write, currentAccount())
                                      : QString();
            Error e = razon.isEmpty() ? detail::engineError(rc, h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString())
                                      : makeError(ErrorKind::Denied, razon);
            sqlite3_close(h);
            if (e.message.isEmpty()) e = makeError(ErrorKind::Other, QStringLiteral("No se pudo abrir %1.").arg(path));
            return failOpen(e);
        }
        d->raw_ = h;
    }
    detail::harden(d->raw_);
    d->watchChanges(true);
    detail::addFunctions(d->raw_);

    Error e;
    // A damaged file or one that is not a database shows up on the first read.
    if (!d->scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master"), {}, &e)) {
        if (e.kind == ErrorKind::Other) e.kind = ErrorKind::Corrupt;
        return failOpen(e);
    }
    if (!d->exec(QStringLiteral("PRAGMA foreign_keys=OFF"), {}, &e) ||
        !d->exec(QStringLiteral("PRAGMA main.synchronous=FULL"), {}, &e))
        return failOpen(e);
    auto mode = d->scalar(QStringLiteral("PRAGMA main.journal_mode"), {}, &e);
    if (!mode) return failOpen(e);
    if (mode->toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0 &&
        !d->select(QStringLiteral("PRAGMA main.journal_mode=DELETE"), {}, &e))
        return failOpen(e);

    if (d->localTable(QStringLiteral("_dbpassword"))) {
        Trusted own(*d);
        auto pw = d->scalar(QStringLiteral("SELECT Password FROM main._dbpassword LIMIT 1"), {}, &e);
        if (!pw) return failOpen(e);
        if (!pw->isNull() && pw->toString() != options.password)
            return failOpen(makeError(ErrorKind::WrongPassword,
                                      QStringLiteral("La contraseña de la base de datos no es válida.")));
    }

    if (options.attachLinks) {
        QStringList sources;
        for (const Link& l : d->links()) {
            bool seen = false;
            for (const QString& s : sources) seen = seen || s.compare(l.source, Qt::CaseInsensitive) == 0;
            if (!seen) sources << l.source;
        }
        for (const QString& s : sources) {
            QString alias;
            Error ae;
            if (!d->attachSource(s, options.password, &alias, ae)) {
                // A missing central file leaves the linked tables unreachable (no such table on
                // use); a wrong password there is the same refusal as on this file.
                if (ae.kind == ErrorKind::WrongPassword || ae.kind == ErrorKind::Corrupt || ae.kind == ErrorKind::Denied)
                    return failOpen(ae);
                d->lastError_ = ae;
            }
        }
    }
    if (options.createViews) d->createViews();
    return d;
}

std::unique_ptr<Database> Database::create(const QString& path, const QString& password, Error* error) {
    if (path.isEmpty() || QFileInfo::exists(path)) {
        if (error)
            *error = makeError(ErrorKind::NotFound,
                               QStringLiteral("La base de datos %1 ya existe.").arg(path));
        return nullptr;
    }
    // Made as a folder is made: the umask decides the mode, a setgid folder the group.
    if (!detail::createEmptyFile(path, error)) return nullptr;
    {
        // The engine fills the file; the layer's tables go in through the one way statements run.
        sqlite3* h = nullptr;
        const int rc = sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &h,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const Error e = rc == SQLITE_OK ? Error() : detail::engineError(h, rc);
        sqlite3_close(h);
        if (!e.ok()) {
            if (error) *error = e;
            QFile::remove(path);
            return nullptr;
        }
    }
    Error e;
    auto d = open(path, QString(), &e);
    bool ok = d != nullptr;
    if (ok) {
        Trusted own(*d);
        ok = d->beginWrite({}, &e) &&
             d->exec(detail::layerTableSql(QStringLiteral("_dbpassword")), QVariantList{}, &e) &&
             d->exec(detail::layerTableSql(QStringLiteral("_links")), QVariantList{}, &e) &&
             d->exec(detail::layerTableSql(QStringLiteral("_queries")), QVariantList{}, &e) &&
             (password.isEmpty() ||
              d->exec(QStringLiteral("INSERT INTO _dbpassword(Password) VALUES(?)"), {password}, &e)) &&
             d->commit(&e);
        if (!ok) d->rollback();
    }
    d.reset();
    if (!ok) {
        if (error) *error = e;
        QFile::remove(path);
        return nullptr;
    }
    return open(path, password, error);
}

void DatabaseRegistry::interruptLocked(sqlite3* h) { sqlite3_interrupt(h); }

bool detail::createEmptyFile(const QString& path, Error* error) {
    const int fd = openFile(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) {
        const int err = errno;
        const QString razon = err == EACCES ? accessProblem(QFileInfo(path).absolutePath(), Write, currentAccount())
                                            : QString();
        Error e;
        if (err == EEXIST)
            e = makeError(ErrorKind::NotFound, QStringLiteral("La base de datos %1 ya existe.").arg(path));
        else if (!razon.isEmpty())
            e = makeError(ErrorKind::Denied, razon);
        else
            e = makeError(err == ENOENT ? ErrorKind::NotFound : ErrorKind::Other,
                          QStringLiteral("No se pudo crear %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
        if (error) *error = e;
        return false;
    }
    ::close(fd);
    return true;
}

bool Database::closeAll(const QString& path, int waitMs) { return DatabaseRegistry::closeAll(path, waitMs); }

Database::~Database() { closeHandle(); }

void Database::interrupt() {
    // Under the registry's lock the owner cannot be closing the handle meanwhile.
    QMutexLocker lock(&DatabaseRegistry::mutex());
    if (sqlite3* h = raw_.load()) sqlite3_interrupt(h);
}

bool Database::autocommit() const {
    sqlite3* h = raw_.load();
    return !h || sqlite3_get_autocommit(h) != 0;
}

void Database::closeHandle() {
    sqlite3* h = raw_.load();
    if (h) {
        if (inTransaction_) rollback();
        keptStatements_.clear();
        watchChanges(false);
    }
    inTransaction_ = false;
    {
        // Nobody breaks off a statement of a handle being closed.
        QMutexLocker lock(&DatabaseRegistry::mutex());
        raw_ = nullptr;
    }
    // A Reading still open keeps its statement: the engine closes the file as that one goes.
    if (h) sqlite3_close_v2(h);
    // Only now is the handle gone from the registry: a closeAll waiting for it returns once the
    // file is closed, not while the engine still holds its descriptor.
    QMutexLocker lock(&DatabaseRegistry::mutex());
    DatabaseRegistry::removeLocked(this);
}

bool Database::isOpen() const { return !closed_ && raw_.load() != nullptr; }

bool Database::fail(Error* error, const Error& e) {
    lastError_ = e;
    if (error) *error = e;
    return false;
}

bool Database::succeed(Error* error) {
    lastError_ = Error();
    if (error) *error = Error();
    return true;
}

bool Database::checkOpen(Error* error) {
    // closeAll asked for this handle from another thread: it closes here, on its own.
    if (closeAsked_ && raw_.load() && owner_ == QThread::currentThread()) {
        closeHandle();
        closed_ = true;
    }
    if (closed_ || !raw_.load())
        return fail(error, makeError(ErrorKind::Closed, QStringLiteral("La base de datos está cerrada.")));
    return true;
}


}  // namespace db
