// Schema tools: tables, fields and indexes; adding a field, rebuilding a table, copying rows
// between files, compacting.
#include "platform/db/database.h"
#include "platform/db/internal.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace db {

using detail::makeError;
using detail::quoteIdent;

// Counts tables and views in the main file only, never in an attached one, with the name matched
// ignoring letter case; a failed query gives an empty optional and counts as absent.
bool Database::localTable(const QString& name) {
    auto v = scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type IN ('table','view') "
                                   "AND name = ? COLLATE NOCASE"),
                    {name});
    return v && v->toLongLong() > 0;
}

// Tries main first, then each attached file in the order attached_ holds them, and returns the
// first schema with a table or view of that name. An empty string means none has one, and fields,
// indexes and tableSql read that as "no such table".
QString Database::schemaOf(const QString& table) {
    if (localTable(table)) return QStringLiteral("main");
    for (const Attached& a : attached_) {
        // The alias is spliced into the text, quoted, because a schema name cannot be bound as a
        // value; the table name is still bound.
        auto v = scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type IN ('table','view') "
                                       "AND name = ? COLLATE NOCASE")
                            .arg(quoteIdent(a.alias)),
                        {table});
        if (v && v->toLongLong() > 0) return a.alias;
    }
    return {};
}

// A name missing from main counts only when a link carries it and an attached file really holds
// it; the first link whose name matches decides the answer.
bool Database::tableExists(const QString& name) {
    if (localTable(name)) return true;
    for (const Link& l : links())
        if (l.name.compare(name, Qt::CaseInsensitive) == 0) return !schemaOf(name).isEmpty();
    return false;
}

qint64 Database::lastInsertId() {
    auto v = scalar(QStringLiteral("SELECT last_insert_rowid()"));
    // 0 stands both for "nothing inserted on this handle yet" and for a failed query.
    return v ? v->toLongLong() : 0;
}


// Lists main's tables minus the layer's metadata tables, then one linked entry per link with its
// source, and sorts the whole list ignoring case. Local and linked names therefore interleave:
// local "b" sorts between linked "A" and linked "C".
std::vector<TableInfo> Database::tables() {
    std::vector<TableInfo> out;
    auto rows = select(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' ORDER BY name"));
    if (rows) {
        for (const Row& r : *rows) {
            const QString name = r.text(QStringLiteral("name"));
            if (!detail::isMetaTable(name)) out.push_back({name, false, {}});
        }
    }
    for (const Link& l : links()) out.push_back({l.name, true, l.source});
    std::sort(out.begin(), out.end(), [](const TableInfo& a, const TableInfo& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

std::vector<FieldInfo> Database::fields(const QString& table) {
    std::vector<FieldInfo> out;
    const QString schema = schemaOf(table);
    if (schema.isEmpty()) return out;
    auto rows = select(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?)"),
                       {table, schema});
    if (!rows) return out;
    // The size is the first number inside the declared type's parentheses: "VARCHAR(40)" gives 40,
    // "DECIMAL(10,2)" gives 10, and "INTEGER" gives 0.
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    for (const Row& r : *rows) {
        FieldInfo f;
        f.name = r.text(QStringLiteral("name"));
        f.type = r.text(QStringLiteral("type"));
        const auto m = sizeRe.match(f.type);
        f.size = m.hasMatch() ? m.captured(1).toInt() : 0;
        f.notNull = r.flag(QStringLiteral("notnull"));
        // The default keeps the text SQLite stored, quotes included (for example "'abc'" or "0"),
        // not a typed value; no default gives an invalid QVariant.
        f.defaultValue = r.isNull(QStringLiteral("dflt_value")) ? QVariant() : QVariant(r.text(QStringLiteral("dflt_value")));
        // pk is the column's position in the primary key (1, 2, …), so any positive value marks a
        // key column.
        f.primaryKey = r.integer(QStringLiteral("pk")) > 0;
        out.push_back(f);
    }
    return out;
}

std::vector<IndexInfo> Database::indexes(const QString& table) {
    std::vector<IndexInfo> out;
    const QString schema = schemaOf(table);
    if (schema.isEmpty()) return out;
    auto list = select(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?, ?) ORDER BY name"),
                       {table, schema});
    if (!list) return out;
    for (const Row& r : *list) {
        IndexInfo ix;
        ix.name = r.text(QStringLiteral("name"));
        ix.table = table;
        ix.unique = r.flag(QStringLiteral("unique"));
        // One more query per index reads its columns in key order; when that query fails, the
        // index is still listed, with no columns.
        auto cols = select(QStringLiteral("SELECT name FROM pragma_index_info(?, ?) ORDER BY seqno"), {ix.name, schema});
        if (cols)
            for (const Row& c : *cols) ix.columns << c.text(QStringLiteral("name"));
        out.push_back(ix);
    }
    return out;
}

QString Database::tableSql(const QString& table) {
    const QString schema = schemaOf(table);
    if (schema.isEmpty()) return {};
    // A view passes schemaOf, but its row has type 'view', so the result for a view is an empty
    // string.
    auto v = scalar(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE")
                        .arg(quoteIdent(schema)),
                    {table});
    return v ? v->toString() : QString();
}

// Only a table in main can take a new column. An empty type becomes TEXT, and a size is added only
// when the type has no parentheses: "VARCHAR" with size 20 becomes "VARCHAR(20)", while
// "VARCHAR(10)" stays as it is.
bool Database::addField(const QString& table, const FieldInfo& field, Error* error) {
    if (!checkOpen(error)) return false;
    if (!localTable(table))
        return fail(error, makeError(ErrorKind::NoSuchTable, QStringLiteral("No existe la tabla %1.").arg(table)));
    // The type goes into the statement unquoted, so it must be a name made of letters, digits and
    // spaces, optionally followed by (n) or (n,m).
    static const QRegularExpression typeRe(QStringLiteral("^[A-Za-z][A-Za-z0-9 ]*(\\(\\s*\\d+(\\s*,\\s*\\d+)?\\s*\\))?$"));
    QString type = field.type.trimmed();
    if (type.isEmpty()) type = QStringLiteral("TEXT");
    if (field.size > 0 && !type.contains(QLatin1Char('('))) type += QStringLiteral("(%1)").arg(field.size);
    if (field.name.trimmed().isEmpty() || !typeRe.match(type).hasMatch())
        return fail(error, makeError(ErrorKind::Other, QStringLiteral("Definición de campo no válida.")));
    QString sql = QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2 %3").arg(quoteIdent(table), quoteIdent(field.name), type);
    if (field.notNull) sql += QStringLiteral(" NOT NULL");
    if (field.defaultValue.isValid() && !field.defaultValue.isNull()) {
        // the default goes in as a literal: numbers as written, anything else quoted
        const QString d = field.defaultValue.toString();
        static const QRegularExpression numRe(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
        // "12" and "-3.5" go in bare; "1e3" and "+4" do not match, so they become quoted text.
        if (numRe.match(d).hasMatch()) {
            sql += QStringLiteral(" DEFAULT ") + d;
        } else {
            QString lit = d;
            // A default already written as a SQL string is unwrapped first so it is not quoted
            // twice: "'it''s'" becomes it's, and is then written as 'it''s'.
            if (lit.size() >= 2 && lit.startsWith(QLatin1Char('\'')) && lit.endsWith(QLatin1Char('\'')))
                lit = lit.mid(1, lit.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            sql += QStringLiteral(" DEFAULT '") + QString(lit).replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        }
    } else if (field.notNull) {
        // SQLite cannot add a NOT NULL column whose default is Null, so this case is refused here,
        // before any statement runs.
        return fail(error, makeError(ErrorKind::Constraint,
                                     QStringLiteral("Un campo requerido nuevo necesita un valor predeterminado.")));
    }
    Error e;
    // Inside the caller's transaction the ALTER joins it; otherwise it runs inside a
    // WriteTransaction that is begun and committed here.
    if (inTransaction_) return exec(sql, QVariantList{}, &e) ? succeed(error) : fail(error, e);
    WriteTransaction t(*this);
    if (!t.begin({}, &e) || !exec(sql, QVariantList{}, &e) || !t.commit(&e)) return fail(error, e);
    return succeed(error);
}

// The old table is renamed to a copy, the caller's CREATE runs, the columns both tables share are
// copied across, the copy is dropped, and every saved index whose columns all still exist is made
// again. Every failure goes through undo.
bool Database::rebuildTable(const QString& table, const QString& createSql, Error* error) {
    if (!checkOpen(error)) return false;
    if (!localTable(table))
        return fail(error, makeError(ErrorKind::NoSuchTable, QStringLiteral("No existe la tabla local %1.").arg(table)));
    // Inside the caller's write transaction it joins it: a failure is then the caller's to roll back.
    const bool joined = inTransaction_;
    // These are read before the rename: afterwards the table's name means the new definition.
    const std::vector<FieldInfo> oldFields = fields(table);
    const std::vector<IndexInfo> oldIndexes = indexes(table);
    QStringList indexSql;
    {
        // Only explicit indexes have SQL text; indexes behind UNIQUE or PRIMARY KEY have none, and
        // they come back with the new definition itself.
        auto rows = select(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type='index' AND "
                                          "tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL"),
                           {table});
        if (rows)
            for (const Row& r : *rows) indexSql << r.text(QStringLiteral("name")) + QLatin1Char('\n') + r.text(QStringLiteral("sql"));
    }
    // For example, "clientes" becomes "_rebuild_clientes". A table already using that name makes
    // the rename fail, and the rebuild is undone.
    const QString old = QStringLiteral("_rebuild_") + table;
    Error e;
    // Views and saved queries name the table, not the renamed copy: keep the rename from
    // rewriting them.
    exec(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    WriteTransaction t(*this);
    auto undo = [&]() {
        t.rollback();
        exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        return fail(error, e);
    };
    if (!joined && !t.begin({}, &e)) return undo();
    // The copy's name is one of the layer's: the statements that move the rows through it are the
    // layer's own; the new definition (the caller's text) is not.
    auto own = [&](const QString& sql) {
        Trusted layer(*this);
        return exec(sql, QVariantList{}, &e);
    };
    if (!own(QStringLiteral("ALTER TABLE main.%1 RENAME TO %2").arg(quoteIdent(table), quoteIdent(old))))
        return undo();
    if (!exec(createSql, QVariantList{}, &e)) return undo();
    // The caller's text may create some other table or none at all; this is checked before any row
    // moves, so a rollback restores the original.
    if (!localTable(table)) {
        e = makeError(ErrorKind::Other, QStringLiteral("La nueva definición no crea la tabla %1.").arg(table));
        return undo();
    }
    const std::vector<FieldInfo> newFields = fields(table);
    QStringList common;
    // Columns are matched by name, ignoring case. A renamed column counts as new and starts
    // without the old values, a dropped one is left behind, and with no shared name no rows are
    // copied.
    for (const FieldInfo& f : newFields)
        for (const FieldInfo& o : oldFields)
            if (o.name.compare(f.name, Qt::CaseInsensitive) == 0) common << quoteIdent(f.name);
    if (!common.isEmpty() && !own(QStringLiteral("INSERT INTO main.%1(%2) SELECT %2 FROM main.%3")
                                      .arg(quoteIdent(table), common.join(QStringLiteral(", ")), quoteIdent(old))))
        return undo();
    // Dropping the copy also removes the indexes that went with it through the rename, which is
    // why they are made again from the saved text below.
    if (!own(QStringLiteral("DROP TABLE main.%1").arg(quoteIdent(old)))) return undo();
    for (const QString& entry : indexSql) {
        // The name is the first line of an entry; section(…, 1) takes everything after it, so a
        // CREATE INDEX written over several lines stays whole.
        const QString name = entry.section(QLatin1Char('\n'), 0, 0);
        const QString sql = entry.section(QLatin1Char('\n'), 1);
        bool keep = true;
        // keep becomes false only when a column of the saved index is missing from the new table;
        // an index absent from oldIndexes keeps keep true.
        for (const IndexInfo& ix : oldIndexes) {
            if (ix.name != name) continue;
            for (const QString& c : ix.columns) {
                bool present = false;
                for (const FieldInfo& f : newFields) present = present || f.name.compare(c, Qt::CaseInsensitive) == 0;
                keep = keep && present;
            }
        }
        // Also skipped when a table of that name now exists in main, since an index cannot share a
        // name with it.
        if (!keep || localTable(name)) continue;
        auto exists = scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type='index' AND name = ? COLLATE NOCASE"),
                             {name});
        if (exists && exists->toLongLong() > 0) continue;  // the new definition made it already
        if (!exec(sql, QVariantList{}, &e)) return undo();
    }
    // When the call joined the caller's transaction, committing is left to the caller.
    if (!joined && !t.commit(&e)) return undo();
    exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
    return succeed(error);
}

bool Database::vacuum(Error* error) {
    if (!checkOpen(error)) return false;
    // VACUUM cannot run inside a transaction, so an open one is refused here rather than by the
    // engine.
    if (inTransaction_)
        return fail(error, makeError(ErrorKind::Other, QStringLiteral("Ya hay una transacción abierta.")));
    Error e;
    Trusted own(*this);  // the engine copies the layer's tables too
    if (!exec(QStringLiteral("VACUUM main"), QVariantList{}, &e)) return fail(error, e);
    return succeed(error);
}

bool Database::vacuumInto(const QString& targetPath, Error* error) {
    if (!checkOpen(error)) return false;
    // The target must be a non-empty path that does not exist yet; both failures give the same
    // message.
    if (targetPath.isEmpty() || QFileInfo::exists(targetPath))
        return fail(error, makeError(ErrorKind::NotFound, QStringLiteral("La base de datos %1 ya existe.").arg(targetPath)));
    if (inTransaction_)
        return fail(error, makeError(ErrorKind::Other, QStringLiteral("Ya hay una transacción abierta.")));
    Error e;
    // An empty file is made first and then filled by VACUUM INTO through its absolute path. On
    // failure that file is removed, so no partial copy is left.
    if (!detail::createEmptyFile(targetPath, &e)) return fail(error, e);
    Trusted own(*this);
    if (!exec(QStringLiteral("VACUUM main INTO ?"), {QFileInfo(targetPath).absoluteFilePath()}, &e)) {
        QFile::remove(targetPath);
        return fail(error, e);
    }
    return succeed(error);
}

// Reads `from` one row at a time and inserts each row into `to` with one INSERT text, so both
// files must use the same table and column names. whereSql is added to the SELECT as written and
// bound with whereParams. Any failure is recorded on `to`.
bool Database::copyRows(Database& from, Database& to, const QString& table, const QStringList& columns,
                        Error* error, const QString& whereSql, const QVariantList& whereParams) {
    auto failWith = [&](const Error& e) {
        to.lastError_ = e;
        if (error) *error = e;
        return false;
    };
    if (!from.checkOpen(error) || !to.checkOpen(error)) return false;
    if (columns.isEmpty()) return failWith(makeError(ErrorKind::Other, QStringLiteral("Faltan las columnas a copiar.")));
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << quoteIdent(c);
        marks << QStringLiteral("?");
    }
    QString readSql = QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QStringLiteral(", ")), quoteIdent(table));
    if (!whereSql.trimmed().isEmpty()) readSql += QStringLiteral(" WHERE ") + whereSql;
    const QString writeSql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                 .arg(quoteIdent(table), quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    Error e;
    // Inside a transaction already open on `to`, the rows join it and a failure is left for the
    // caller to roll back. Otherwise one transaction begun here takes every row, so a failure part
    // way leaves none.
    const bool own = !to.inTransaction_;
    if (own && !to.beginWrite({}, &e)) return failWith(e);
    bool ok = true;
    {
        // The reading lives in this block so its statement is reset before the commit or rollback
        // below runs.
        auto src = from.read(readSql, whereParams, &e);
        ok = src.has_value();
        QVariantList values;
        while (ok && src->next()) {
            values.clear();
            // Values go by position: column i of the SELECT fills column i of the INSERT.
            for (int i = 0; i < columns.size(); ++i) values << src->value(i);
            ok = to.exec(writeSql, values, &e);
        }
        // next() returns false both at the end of the rows and on an engine error; error() tells
        // the two apart.
        if (ok && !src->error().ok()) {
            e = src->error();
            ok = false;
        }
    }
    if (!ok) {
        if (own) to.rollback();
        return failWith(e);
    }
    if (own && !to.commit(&e)) {
        to.rollback();
        return failWith(e);
    }
    to.lastError_ = Error();
    if (error) *error = Error();
    return true;
}

bool Database::createTableLike(Database& from, Database& to, const QString& table, Error* error) {
    if (!from.checkOpen(error) || !to.checkOpen(error)) return false;
    // The table is looked up in whichever file of `from` holds it. A name with no stored CREATE
    // TABLE text, such as a view, counts as missing.
    const QString schema = from.schemaOf(table);
    const QString sql = from.tableSql(table);
    if (schema.isEmpty() || sql.isEmpty()) {
        const Error e = makeError(ErrorKind::NoSuchTable, QStringLiteral("No existe la tabla %1.").arg(table));
        if (error) *error = e;
        return false;
    }
    if (to.localTable(table)) {
        const Error e = makeError(ErrorKind::DuplicateKey, QStringLiteral("Ya existe la tabla %1.").arg(table));
        if (error) *error = e;
        return to.fail(nullptr, e);
    }
    // The table's definition runs first so its indexes have a table to go on; only explicit
    // indexes have text to copy.
    QStringList script{sql};
    auto ix = from.select(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type='index' AND tbl_name = ? "
                                         "COLLATE NOCASE AND sql IS NOT NULL").arg(quoteIdent(schema)),
                          {table});
    if (ix)
        for (const Row& r : *ix) script << r.text(QStringLiteral("sql"));
    Error e;
    WriteTransaction t(to);
    // t is begun and committed only when `to` has no transaction open; otherwise the statements
    // join the caller's.
    const bool own = !to.inTransaction_;
    if (own && !t.begin({}, &e)) return to.fail(error, e);
    for (const QString& s : script)
        if (!to.exec(s, QVariantList{}, &e)) return to.fail(error, e);
    if (own && !t.commit(&e)) return to.fail(error, e);
    return to.succeed(error);
}

}  // namespace db
