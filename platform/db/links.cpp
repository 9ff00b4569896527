// Linked tables: a branch file reaches the central file's tables through the attached file.
#include "platform/db/database.h"
#include "platform/db/access.h"
#include "platform/db/internal.h"

#include <QDir>
#include <QFileInfo>

namespace db {

using detail::canonicalPath;
using detail::makeError;
using detail::quoteIdent;

// ---------------------------------------------------------------------------------------------
// linked tables

bool Database::attachSource(const QString& sourceFile, const QString& password, QString* alias, Error& e) {
    // Answers with the alias already in use when this source is attached under any letter case, so
    // every link to one file shares one schema and no second ATTACH is run.
    for (const Attached& a : attached_) {
        if (a.source.compare(sourceFile, Qt::CaseInsensitive) == 0) {
            *alias = a.alias;
            return true;
        }
    }
    // A set centralHint_ is the only candidate: when it names no file, nothing is searched and the
    // source is not found. Otherwise the search looks in this file's folder, then up to three
    // folders above it, nearest first, matching names without case.
    QString found;
    if (!centralHint_.isEmpty()) {
        if (QFileInfo(centralHint_).isFile()) found = QFileInfo(centralHint_).absoluteFilePath();
    } else {
        QDir dir = QFileInfo(path_).absoluteDir();
        // Levels 0 to 3 cover four folders; the loop stops at the first match, or early when cdUp
        // fails at the root.
        for (int level = 0; level <= 3 && found.isEmpty(); ++level) {
            for (const QString& f : dir.entryList(QDir::Files)) {
                if (f.compare(sourceFile, Qt::CaseInsensitive) == 0) {
                    found = dir.absoluteFilePath(f);
                    break;
                }
            }
            if (!dir.cdUp()) break;
        }
    }
    if (found.isEmpty()) {
        e = makeError(ErrorKind::NotFound,
                      QStringLiteral("No se encontró la base de datos vinculada %1.").arg(sourceFile));
        return false;
    }
    // Canonical paths make the same file reached by another spelling or by a link compare equal,
    // so it cannot be attached to itself.
    if (canonicalPath(found) == canonicalPath(path_)) {
        e = makeError(ErrorKind::Other,
                      QStringLiteral("Una base de datos no puede vincularse a sí misma."));
        return false;
    }
    // Checked only after the file is found, so a missing file reports NotFound even inside a
    // transaction.
    if (inTransaction_) {
        e = makeError(ErrorKind::Other,
                      QStringLiteral("No se puede abrir otra base de datos dentro de una transacción."));
        return false;
    }
    // The first attachment is "central"; later ones are "central" plus the count plus one. For
    // example, with one attached already, the next is "central2".
    const QString name = attached_.empty() ? QStringLiteral("central")
                                           : QStringLiteral("central%1").arg(attached_.size() + 1);
    Trusted own(*this);  // the attachment and the password read below are the layer's own
    Error ae;
    // The path is bound as a parameter; the schema name cannot be bound, so it is quoted. When
    // ATTACH fails, a non-empty reason from accessProblem for reading by the current account
    // becomes a Denied error; otherwise the engine's error is kept.
    if (!exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdent(name)), {found}, &ae)) {
        const QString razon = accessProblem(found, Read, currentAccount());
        e = razon.isEmpty() ? ae : makeError(ErrorKind::Denied, razon);
        return false;
    }
    auto detach = [&]() { exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(name))); };
    auto hasPw = scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' "
                                       "AND name='_dbpassword'").arg(quoteIdent(name)),
                        {}, &ae);
    // A failure to read the attached schema's catalogue is reported as Corrupt when its kind is
    // Other, and the attachment is undone before returning.
    if (!hasPw) {
        detach();
        e = ae;
        if (e.kind == ErrorKind::Other) e.kind = ErrorKind::Corrupt;
        return false;
    }
    // Only a file holding a _dbpassword table is checked. Its first row's Password must equal the
    // given text exactly; a Null password lets the attachment stand.
    if (hasPw->toLongLong() > 0) {
        auto pw = scalar(QStringLiteral("SELECT Password FROM %1._dbpassword LIMIT 1").arg(quoteIdent(name)),
                         {}, &ae);
        if (pw && !pw->isNull() && pw->toString() != password) {
            detach();
            e = makeError(ErrorKind::WrongPassword,
                          QStringLiteral("La contraseña de la base de datos %1 no es válida.").arg(sourceFile));
            return false;
        }
    }
    // The result is not checked; FULL makes the engine sync the attached file on each commit.
    exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(quoteIdent(name)));
    attached_.push_back({name, found, sourceFile});
    // Only the first attachment found becomes centralPath_.
    if (centralPath_.isEmpty()) centralPath_ = found;
    // Registers the attached file's path, so closeAll on the central file also reaches this
    // handle.
    DatabaseRegistry::add(found, this);
    *alias = name;
    return true;
}

bool Database::ensureMetaTables(Error& e) {
    // Creates _links and then _queries in main if they are missing, as the layer's own statements;
    // the second is not tried when the first fails.
    Trusted own(*this);
    Error ee;
    if (!exec(detail::layerTableSql(QStringLiteral("_links"), QStringLiteral("main")), QVariantList{}, &ee) ||
        !exec(detail::layerTableSql(QStringLiteral("_queries"), QStringLiteral("main")), QVariantList{}, &ee)) {
        e = ee;
        return false;
    }
    return true;
}

bool Database::createLink(const QString& name, const QString& sourceFile, Error* error) {
    // A link's name must not be a local table or a saved query. The source is attached, and the
    // table must exist there under any letter case before the row is written.
    if (!checkOpen(error)) return false;
    if (name.trimmed().isEmpty() || sourceFile.trimmed().isEmpty())
        return fail(error, makeError(ErrorKind::Other, QStringLiteral("Falta el nombre de la tabla o del archivo.")));
    if (localTable(name))
        return fail(error, makeError(ErrorKind::DuplicateKey,
                                     QStringLiteral("Ya existe una tabla local con el nombre %1.").arg(name)));
    if (hasQuery(name))
        return fail(error, makeError(ErrorKind::DuplicateKey,
                                     QStringLiteral("Ya existe una consulta con el nombre %1.").arg(name)));
    QString alias;
    Error e;
    if (!attachSource(sourceFile, password_, &alias, e)) return fail(error, e);
    auto has = scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' AND name = ? "
                                     "COLLATE NOCASE").arg(quoteIdent(alias)),
                      {name}, &e);
    if (!has) return fail(error, e);
    if (has->toLongLong() == 0)
        return fail(error, makeError(ErrorKind::NoSuchTable,
                                     QStringLiteral("La tabla %1 no existe en %2.").arg(name, sourceFile)));
    // Opens a write transaction only when none is open; inside the caller's transaction, a failure
    // here is left for the caller to roll back.
    const bool own = !inTransaction_;
    if (own && !beginWrite({}, &e)) return fail(error, e);
    Trusted layer(*this);
    if (!ensureMetaTables(e) ||
        !exec(QStringLiteral("INSERT OR REPLACE INTO main._links(Name, Source) VALUES(?, ?)"), {name, sourceFile},
              &e) ||
        (own && !commit(&e))) {
        if (own) rollback();
        return fail(error, e);
    }
    return succeed(error);
}

bool Database::removeLink(const QString& name, Error* error) {
    if (!checkOpen(error)) return false;
    // Without a _links table there is no link, so any name is reported as missing.
    if (!localTable(QStringLiteral("_links")))
        return fail(error, makeError(ErrorKind::NoSuchTable, QStringLiteral("No existe el vínculo %1.").arg(name)));
    int n = 0;
    Error e;
    Trusted own(*this);
    if (!exec(QStringLiteral("DELETE FROM main._links WHERE Name = ? COLLATE NOCASE"), {name}, &e, &n))
        return fail(error, e);
    // The name matches without case; zero deleted rows means no such link.
    if (n == 0)
        return fail(error, makeError(ErrorKind::NoSuchTable, QStringLiteral("No existe el vínculo %1.").arg(name)));
    return succeed(error);
}

std::vector<Link> Database::links() {
    std::vector<Link> out;
    // Gives an empty list when _links is missing or the select fails; otherwise the links are
    // sorted by name.
    if (!localTable(QStringLiteral("_links"))) return out;
    Trusted own(*this);
    auto rows = select(QStringLiteral("SELECT Name, Source FROM main._links ORDER BY Name"));
    if (!rows) return out;
    for (const Row& r : *rows) out.push_back({r.text(QStringLiteral("Name")), r.text(QStringLiteral("Source"))});
    return out;
}

}  // namespace db
