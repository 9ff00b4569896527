// The program's objects held by identity: every table, column, index, trigger, view and saved query
// of a file read from the engine, normalised, and compared whole with what a fresh file of its kind
// holds, the one made from the program's own schema script. Every route that lets something from
// outside reach a file (a person's statement, a script line, a synchronisation step, a file brought
// in) asks here what differs.

#include "platform/db/database.h"
#include "platform/db/internal.h"
#include "platform/db/script.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <map>

namespace db {

namespace {

using detail::bindText;
using detail::column;
using detail::quoteIdent;

// Prepares a statement and hands it to `use`: the layer's own prepare on a program file, a plain
// one on the scratch file made from a schema script.
using Preparer = std::function<void(const QString&, const std::function<void(sqlite3_stmt*)>&)>;

const char* scriptOf(ProgramFile kind) {
    return kind == ProgramFile::Central ? ":/quorvel/schema/bdcodigos.sql" : ":/quorvel/schema/sucursal.sql";
}

const Script& scriptFor(ProgramFile kind) {
    auto load = [](ProgramFile k) {
        QFile f(QString::fromLatin1(scriptOf(k)));
        return f.open(QIODevice::ReadOnly) ? parseScript(QString::fromUtf8(f.readAll())) : Script{};
    };
    static const Script central = load(ProgramFile::Central);
    static const Script branch = load(ProgramFile::Branch);
    return kind == ProgramFile::Central ? central : branch;
}

// One object as the comparison sees it: the person's words for it and its parts, in order.
struct Item {
    SchemaDifference::Object object;
    QString what;
    std::vector<std::pair<QString, QString>> parts;  // label, normalised value
    bool unique = false;
    QString table;  // the table it belongs to, lower case
    QString name;   // its own name (a column's, an index's...)
};
using Snapshot = std::map<QString, Item>;  // key in lower case

// Names a person's object may not take: every name of the program's tables, indexes, triggers and
// saved queries, in either kind of file.
struct Reserved {
    std::map<QString, QString> names;  // lower case -> what the program calls by it
};

QString lower(const QString& s) { return s.toLower(); }

// Normal words joined as a person writes them: no blank inside parentheses nor before a comma.
QString joined(const QStringList& tokens) {
    QString out;
    for (const QString& t : tokens) {
        if (!out.isEmpty() && t != QLatin1String(")") && t != QLatin1String(",") && !out.endsWith(u'(') &&
            !(t == QLatin1String("(") && !out.endsWith(u' ') && out.back().isLetterOrNumber()))
            out += u' ';
        out += t;
    }
    return out;
}

// Reads every program object of schema `schema` through `prepare`: `program` tells the program's
// tables of that kind (lower case; empty for a schema the program keeps none in).
Snapshot read(const Preparer& prepare, const QString& schema, const QSet<QString>& program,
              const QSet<QString>& programIndexes, const Reserved& reserved, bool temp) {
    Snapshot out;
    const QString q = quoteIdent(schema);
    struct Master {
        QString type, name, table, sql;
    };
    std::vector<Master> master;
    prepare(QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                           "ESCAPE '\\' AND substr(name, 1, 1) <> '_'")
                .arg(q),
            [&](sqlite3_stmt* st) {
                while (sqlite3_step(st) == SQLITE_ROW)
                    master.push_back({column(st, 0), column(st, 1), column(st, 2), column(st, 3)});
            });
    auto reservedFor = [&](const QString& name) {
        const auto it = reserved.names.find(lower(name));
        return it == reserved.names.end() ? QString() : it->second;
    };
    for (const Master& m : master) {
        const bool onProgram = program.contains(lower(m.table));
        if (m.type == QLatin1String("table")) {
            if (!onProgram) {
                const QString taken = reservedFor(m.name);
                if (!taken.isEmpty())
                    out[QStringLiteral("nombre\t") + lower(m.name)] = {SchemaDifference::Object::Table,
                                                                        QStringLiteral("la tabla %1").arg(m.name),
                                                                        {{QStringLiteral("nombre"), taken}},
                                                                        false,
                                                                        lower(m.name),
                                                                        m.name};
                continue;
            }
            Item t{SchemaDifference::Object::Table, QStringLiteral("la tabla %1").arg(m.name), {}};
            // What a table holds beside its columns: its CHECK rules, its options.
            const QStringList tokens = normalTokens(m.sql);
            QStringList checks;
            for (int i = 0; i + 1 < tokens.size(); ++i) {
                if (tokens[i] != QLatin1String("CHECK") || tokens[i + 1] != QLatin1String("(")) continue;
                int depth = 0;
                QStringList rule;
                for (int j = i + 1; j < tokens.size(); ++j) {
                    depth += tokens[j] == QLatin1String("(") ? 1 : tokens[j] == QLatin1String(")") ? -1 : 0;
                    rule << tokens[j];
                    if (depth == 0) break;
                }
                checks << rule.join(u' ');
            }
            checks.sort();
            t.parts.push_back({QStringLiteral("reglas CHECK"), checks.join(QStringLiteral("; "))});
            QString options;
            prepare(QStringLiteral("SELECT wr, strict FROM pragma_table_list(?1, ?2)"), [&](sqlite3_stmt* st) {
                bindText(st, 1, m.name);
                bindText(st, 2, schema);
                if (sqlite3_step(st) == SQLITE_ROW)
                    options = QStringLiteral("%1%2").arg(sqlite3_column_int(st, 0) ? QStringLiteral("WITHOUT ROWID ") : QString(),
                                                         sqlite3_column_int(st, 1) ? QStringLiteral("STRICT") : QString());
            });
            t.parts.push_back({QStringLiteral("opciones"), options.trimmed()});
            QStringList keys;
            prepare(QStringLiteral("SELECT \"from\", \"table\", \"to\", on_update, on_delete FROM "
                                   "pragma_foreign_key_list(?1, ?2) ORDER BY id, seq"),
                    [&](sqlite3_stmt* st) {
                        bindText(st, 1, m.name);
                        bindText(st, 2, schema);
                        while (sqlite3_step(st) == SQLITE_ROW)
                            keys << QStringLiteral("%1 -> %2(%3) %4/%5")
                                        .arg(column(st, 0), column(st, 1), column(st, 2), column(st, 3), column(st, 4));
                    });
            t.parts.push_back({QStringLiteral("referencias"), keys.join(QStringLiteral("; "))});
            t.table = lower(m.name);
            t.name = m.name;
            out[QStringLiteral("tabla\t") + lower(m.name)] = t;
            prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1, ?2)"),
                    [&](sqlite3_stmt* st) {
                        bindText(st, 1, m.name);
                        bindText(st, 2, schema);
                        while (sqlite3_step(st) == SQLITE_ROW) {
                            const QString c = column(st, 0);
                            const char* coll = nullptr;
                            sqlite3_table_column_metadata(sqlite3_db_handle(st), schema.toUtf8().constData(),
                                                          m.name.toUtf8().constData(), c.toUtf8().constData(), nullptr,
                                                          &coll, nullptr, nullptr, nullptr);
                            const QString d = sqlite3_column_type(st, 3) == SQLITE_NULL
                                                  ? QStringLiteral("ninguno")
                                                  : joined(normalTokens(column(st, 3)));
                            Item f{SchemaDifference::Object::Column,
                                   QStringLiteral("el campo %1 de la tabla %2").arg(c, m.name),
                                   {{QStringLiteral("tipo"), joined(normalTokens(column(st, 1)))},
                                    {QStringLiteral("requerido (NOT NULL)"), sqlite3_column_int(st, 2) ? QStringLiteral("sí") : QStringLiteral("no")},
                                    {QStringLiteral("valor por omisión"), d},
                                    {QStringLiteral("lugar en la clave"), QString::number(sqlite3_column_int(st, 4))},
                                    {QStringLiteral("calculado"), sqlite3_column_int(st, 5) >= 2 ? QStringLiteral("sí") : QStringLiteral("no")},
                                    {QStringLiteral("orden (COLLATE)"), coll ? QString::fromUtf8(coll).toUpper() : QStringLiteral("BINARY")}}};
                            f.table = lower(m.name);
                            f.name = c;
                            out[QStringLiteral("campo\t%1\t%2").arg(lower(m.name), lower(c))] = f;
                        }
                    });
            // Indexes: the program's, any that refuses or skips rows, any a UNIQUE rule makes.
            prepare(QStringLiteral("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1, ?2)"),
                    [&](sqlite3_stmt* st) {
                        bindText(st, 1, m.name);
                        bindText(st, 2, schema);
                        while (sqlite3_step(st) == SQLITE_ROW) {
                            const QString name = column(st, 0), origin = column(st, 2);
                            const bool unique = sqlite3_column_int(st, 1), partial = sqlite3_column_int(st, 3);
                            if (origin == QLatin1String("pk")) continue;  // the key, told by each column
                            QStringList cols;
                            bool expression = false;
                            prepare(QStringLiteral("SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(?1, ?2) "
                                                   "WHERE key ORDER BY seqno"),
                                    [&](sqlite3_stmt* x) {
                                        bindText(x, 1, name);
                                        bindText(x, 2, schema);
                                        while (sqlite3_step(x) == SQLITE_ROW) {
                                            expression = expression || sqlite3_column_int(x, 0) == -2;
                                            cols << QStringLiteral("%1%2 %3")
                                                        .arg(column(x, 1), sqlite3_column_int(x, 2) ? QStringLiteral(" DESC") : QString(),
                                                             column(x, 3).toUpper());
                                        }
                                    });
                            const bool own = programIndexes.contains(lower(name));
                            if (!own && !unique && !partial && !expression && reservedFor(name).isEmpty()) continue;
                            QString sql;
                            for (const Master& i : master)
                                if (i.type == QLatin1String("index") && i.name.compare(name, Qt::CaseInsensitive) == 0)
                                    sql = i.sql;
                            const QString key = origin == QLatin1String("u")
                                                    ? QStringLiteral("unico\t%1\t%2").arg(lower(m.name), lower(cols.join(u',')))
                                                    : QStringLiteral("indice\t") + lower(name);
                            Item ix{SchemaDifference::Object::Index,
                                    origin == QLatin1String("u")
                                        ? QStringLiteral("la regla UNIQUE de la tabla %1").arg(m.name)
                                        : QStringLiteral("el índice %1 sobre la tabla %2").arg(name, m.name),
                                    {{QStringLiteral("tabla"), m.name.toUpper()},
                                     {QStringLiteral("único"), unique ? QStringLiteral("sí") : QStringLiteral("no")},
                                     {QStringLiteral("campos"), cols.join(QStringLiteral(", "))},
                                     {QStringLiteral("condición o expresión"),
                                      partial || expression ? normalTokens(sql).join(u' ') : QString()}},
                                    unique};
                            ix.table = lower(m.name);
                            ix.name = name;
                            out[key] = ix;
                        }
                    });
            continue;
        }
        if (m.type == QLatin1String("index")) continue;  // read with its table
        // Triggers on a program table, and views and triggers bearing a name the program keeps.
        const QString taken = reservedFor(m.name);
        const bool trigger = m.type == QLatin1String("trigger");
        if (trigger ? !(onProgram || !taken.isEmpty() || reservedFor(m.table).size()) : taken.isEmpty()) continue;
        if (temp && !trigger) {
            // The program's own temporary view of a saved select query, made from its own text.
            const auto own = ownQuery(m.name);
            const QStringList body = normalTokens(m.sql);
            const int as = int(body.indexOf(QStringLiteral("AS")));
            if (own && own->kind == QLatin1String("select") && as >= 0 &&
                body.mid(as + 1) == normalTokens(detail::trimStatement(own->sql)))
                continue;
        }
        Item o{trigger ? SchemaDifference::Object::Trigger : SchemaDifference::Object::View,
               trigger ? QStringLiteral("el disparador %1 sobre la tabla %2").arg(m.name, m.table)
                       : QStringLiteral("la vista %1").arg(m.name),
               {{QStringLiteral("definición"), normalTokens(m.sql).join(u' ')}}};
        if (!taken.isEmpty()) o.parts.push_back({QStringLiteral("nombre"), taken});
        o.table = lower(m.table);
        o.name = m.name;
        out[(trigger ? QStringLiteral("disparador\t") : QStringLiteral("vista\t")) + lower(m.name)] = o;
    }
    return out;
}

void addQueries(Snapshot& out, const std::vector<SavedQuery>& queries, ProgramFile kind) {
    QSet<QString> own;
    for (const SavedQuery& q : scriptFor(kind).queries) own << lower(q.name);
    for (const SavedQuery& q : queries) {
        if (!own.contains(lower(q.name))) continue;
        out[QStringLiteral("consulta\t") + lower(q.name)] = {
            SchemaDifference::Object::Query,
            QStringLiteral("la consulta guardada %1").arg(q.name),
            {{QStringLiteral("clase"), q.kind.toLower()}, {QStringLiteral("texto"), normalTokens(q.sql).join(u' ')}},
            false,
            QString(),
            q.name};
    }
}

QSet<QString> tablesOf(ProgramFile kind) {
    QSet<QString> s;
    for (const ProgramTable& t : programTables(kind)) s << lower(t.name);
    return s;
}

const Reserved& reserved() {
    static const Reserved r = [] {
        Reserved out;
        for (ProgramFile kind : {ProgramFile::Central, ProgramFile::Branch}) {
            const QString where = kind == ProgramFile::Central ? QStringLiteral("del archivo central")
                                                               : QStringLiteral("del archivo de cada sucursal");
            for (const ProgramTable& t : programTables(kind))
                out.names.emplace(lower(t.name), QStringLiteral("es el de una tabla del programa %1").arg(where));
            for (const auto& [name, sql] : programIndexes(kind))
                out.names.emplace(lower(name), QStringLiteral("es el de un índice del programa %1").arg(where));
            for (const SavedQuery& q : scriptFor(kind).queries)
                out.names.emplace(lower(q.name), QStringLiteral("es el de una consulta guardada del programa"));
        }
        return out;
    }();
    return r;
}

QSet<QString> indexNames(ProgramFile kind) {
    QSet<QString> s;
    for (const auto& [name, sql] : programIndexes(kind)) s << lower(name);
    return s;
}

// What a fresh file of the kind holds, made once from the program's own script.
const Snapshot& fresh(ProgramFile kind) {
    auto make = [](ProgramFile k) {
        Snapshot out;
        sqlite3* h = nullptr;
        if (sqlite3_open(":memory:", &h) == SQLITE_OK) {
            for (const QString& st : scriptFor(k).statements) sqlite3_exec(h, st.toUtf8().constData(), nullptr, nullptr, nullptr);
            auto plain = [h](const QString& sql, const std::function<void(sqlite3_stmt*)>& use) {
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && st) use(st);
                sqlite3_finalize(st);
            };
            out = read(plain, QStringLiteral("main"), tablesOf(k), indexNames(k), reserved(), false);
            addQueries(out, scriptFor(k).queries, k);
        }
        sqlite3_close(h);
        return out;
    };
    static const Snapshot central = make(ProgramFile::Central);
    static const Snapshot branch = make(ProgramFile::Branch);
    return kind == ProgramFile::Central ? central : branch;
}

// A file's name for the person: the file's own, or the attached one's.
QString fileName(Database& db, const QString& schema) {
    QString path;
    detail::prepare(db, QStringLiteral("PRAGMA database_list"), [&](sqlite3_stmt* st) {
        while (sqlite3_step(st) == SQLITE_ROW)
            if (column(st, 1).compare(schema, Qt::CaseInsensitive) == 0) path = column(st, 2);
    });
    return path.isEmpty() ? schema : QFileInfo(path).fileName();
}

std::vector<SchemaDifference> compare(const Snapshot& expected, const Snapshot& actual, const QString& file) {
    std::vector<SchemaDifference> out;
    const QString in = file.isEmpty() ? QString() : QStringLiteral(" del archivo %1").arg(file);
    // A table that is not there is told once, not with each of its columns and indexes.
    QSet<QString> gone;
    for (const auto& [key, e] : expected)
        if (e.object == SchemaDifference::Object::Table && !actual.count(key)) gone << e.table;
    for (const auto& [key, e] : expected) {
        if (e.object != SchemaDifference::Object::Table && gone.contains(e.table)) continue;
        const auto it = actual.find(key);
        if (it == actual.end()) {
            out.push_back({e.object, SchemaDifference::How::Missing, e.unique,
                           QStringLiteral("falta %1%2").arg(e.what, in), e.table, e.name});
            continue;
        }
        QStringList changes;
        for (const auto& [label, value] : e.parts) {
            QString now;
            for (const auto& [l, v] : it->second.parts)
                if (l == label) now = v;
            if (now != value)
                changes << QStringLiteral("%1 %2 en lugar de %3")
                               .arg(label, now.isEmpty() ? QStringLiteral("(nada)") : now,
                                    value.isEmpty() ? QStringLiteral("(nada)") : value);
        }
        if (!changes.isEmpty())
            out.push_back({e.object, SchemaDifference::How::Changed, e.unique,
                           QStringLiteral("%1%2 no es como la hace el programa: %3")
                               .arg(it->second.what, in, changes.join(QStringLiteral("; "))),
                           e.table, e.name});
    }
    for (const auto& [key, a] : actual) {
        if (expected.count(key)) continue;
        QString why;
        for (const auto& [l, v] : a.parts)
            if (l == QLatin1String("nombre")) why = QStringLiteral(": su nombre %1").arg(v);
        if (why.isEmpty())
            why = a.object == SchemaDifference::Object::Index
                      ? QStringLiteral(": en una tabla del programa solo se permite agregar un índice simple (no único, "
                                       "sin condición ni expresión)")
                      : QStringLiteral(" no es del programa: en una tabla del programa solo se permite agregar un índice "
                                       "simple");
        out.push_back({a.object, SchemaDifference::How::Extra, a.unique, a.what + in + why, a.table, a.name});
    }
    return out;
}

}  // namespace

// The layer's own reading of a file's definitions: it passes the guard as the layer's statements do.
struct SchemaReader {
    explicit SchemaReader(Database& db) : own(db) {}
    Database::Trusted own;
};

const std::vector<SavedQuery>& programQueries(ProgramFile kind) { return scriptFor(kind).queries; }

QStringList normalTokens(const QString& sql) {
    QStringList out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString t;
            ++i;
            while (i < n) {
                if (sql.at(i) == close) {
                    if (close != u']' && i + 1 < n && sql.at(i + 1) == close) {
                        t += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += sql.at(i++);
            }
            // A string keeps its letters; a quoted name reads as the same name unquoted.
            out << (c == u'\'' ? u'\'' + t + u'\'' : t.toUpper());
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            // A name, or a number with its decimals and exponent.
            const bool number = c.isDigit() || c == u'.';
            const int start = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'_' || sql.at(i) == u'$' ||
                             (number && sql.at(i) == u'.')))
                ++i;
            out << sql.mid(start, i - start).toUpper();
        } else {
            static const QStringList pairs = {QStringLiteral("||"), QStringLiteral("<="), QStringLiteral(">="),
                                              QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("=="),
                                              QStringLiteral("<<"), QStringLiteral(">>"), QStringLiteral("->")};
            const QString two = sql.mid(i, 2);
            if (pairs.contains(two)) {
                out << two;
                i += 2;
            } else {
                out << QString(c);
                ++i;
            }
        }
    }
    return out;
}

std::vector<std::pair<QString, QString>> programIndexes(ProgramFile kind) {
    std::vector<std::pair<QString, QString>> out;
    for (const QString& s : scriptFor(kind).statements) {
        const QStringList t = normalTokens(s);
        const int at = t.value(1) == QLatin1String("UNIQUE") ? 3 : 2;
        if (t.value(0) == QLatin1String("CREATE") && t.value(at - 1) == QLatin1String("INDEX"))
            out.push_back({s.trimmed().split(QRegularExpression(QStringLiteral("\\s+"))).value(at), s.trimmed()});
    }
    return out;
}

QString programTableSql(ProgramFile kind, const QString& table) {
    for (const QString& s : scriptFor(kind).statements) {
        const QStringList t = normalTokens(s);
        if (t.value(0) == QLatin1String("CREATE") && t.value(1) == QLatin1String("TABLE") &&
            t.value(2).compare(table, Qt::CaseInsensitive) == 0)
            return s.trimmed();
    }
    return {};
}

std::optional<ProgramFile> programFileOf(Database& db, const QString& schema) {
    if (schema.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0) return std::nullopt;
    if (schema.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0) return ProgramFile::Central;  // a link's file
    int central = 0, branch = 0;
    const QSet<QString> c = tablesOf(ProgramFile::Central), b = tablesOf(ProgramFile::Branch);
    detail::prepare(db, QStringLiteral("SELECT lower(name) FROM main.sqlite_master WHERE type = 'table'"),
                    [&](sqlite3_stmt* st) {
                        while (sqlite3_step(st) == SQLITE_ROW) {
                            const QString n = column(st, 0);
                            central += c.contains(n) && !b.contains(n);
                            branch += b.contains(n) && !c.contains(n);
                        }
                    });
    if (central == 0 && branch == 0) return std::nullopt;
    return branch > central ? ProgramFile::Branch : ProgramFile::Central;
}

namespace {
std::vector<SchemaDifference> differencesOf(Database& db, const QString& schema, std::optional<ProgramFile> kind);
}

std::vector<SchemaDifference> schemaDifferences(Database& db, const QString& schema, std::optional<ProgramFile> kind) {
    if (!db.engineHandle()) return {};
    if (!kind) kind = programFileOf(db, schema);
    return differencesOf(db, schema, kind);
}

namespace {
std::vector<SchemaDifference> differencesOf(Database& db, const QString& schema, std::optional<ProgramFile> kind) {
    if (!db.engineHandle()) return {};
    SchemaReader own(db);
    const bool temp = schema.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0;
    auto prepare = [&db](const QString& sql, const std::function<void(sqlite3_stmt*)>& use) {
        detail::prepare(db, sql, use);
    };
    Snapshot actual = read(prepare, schema, kind ? tablesOf(*kind) : QSet<QString>(),
                           kind ? indexNames(*kind) : QSet<QString>(), reserved(), temp);
    static const Snapshot none;
    if (kind && schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) addQueries(actual, db.savedQueries(), *kind);
    return compare(kind ? fresh(*kind) : none, actual, fileName(db, schema));
}
}  // namespace

std::map<QString, std::optional<ProgramFile>> programFiles(Database& db) {
    std::map<QString, std::optional<ProgramFile>> out;
    if (!db.engineHandle()) return out;
    QStringList schemas;
    {
        SchemaReader own(db);
        detail::prepare(db, QStringLiteral("PRAGMA database_list"), [&](sqlite3_stmt* st) {
            while (sqlite3_step(st) == SQLITE_ROW) schemas << column(st, 1);
        });
    }
    if (!schemas.contains(QLatin1String("temp"))) schemas << QStringLiteral("temp");
    for (const QString& s : schemas)
        if (s != QLatin1String("vacuum_db")) out[s] = programFileOf(db, s);
    return out;
}

std::vector<SchemaDifference> schemaDifferences(Database& db, const std::map<QString, std::optional<ProgramFile>>& kinds) {
    std::vector<SchemaDifference> out;
    for (const auto& [s, kind] : kinds) {
        // A file attached meanwhile is not the one the kinds were read for.
        bool there = false;
        {
            SchemaReader own(db);
            detail::prepare(db, QStringLiteral("PRAGMA database_list"), [&](sqlite3_stmt* st) {
                while (sqlite3_step(st) == SQLITE_ROW) there = there || column(st, 1) == s;
            });
        }
        if (!there && s != QLatin1String("temp")) continue;
        for (SchemaDifference& d : differencesOf(db, s, kind)) out.push_back(std::move(d));
    }
    return out;
}

std::vector<SchemaDifference> schemaDifferences(Database& db) { return schemaDifferences(db, programFiles(db)); }

bool putProgramQueries(Database& db, ProgramFile kind, Error* error) {
    std::vector<SavedQuery> wrong;
    for (const SavedQuery& own : programQueries(kind)) {
        const auto there = db.savedQuery(own.name);
        if (!there || there->kind != own.kind || normalTokens(there->sql) != normalTokens(own.sql)) wrong.push_back(own);
    }
    if (wrong.empty()) return true;
    Error e;
    WriteTransaction t(db);
    if (!t.begin({}, &e)) {
        if (error) *error = e;
        return false;
    }
    {
        SchemaReader own(db);
        for (const SavedQuery& q : wrong)
            if (!db.exec(QStringLiteral("DELETE FROM main._queries WHERE Name = ? COLLATE NOCASE"), {q.name}, &e) ||
                !db.exec(QStringLiteral("INSERT INTO main._queries(Name, Kind, Sql) VALUES(?, ?, ?)"), {q.name, q.kind, q.sql}, &e)) {
                if (error) *error = e;
                return false;
            }
    }
    if (t.commit(&e)) return true;
    if (error) *error = e;
    return false;
}

QStringList tableDefinitionParts(const QString& sql, int* open, int* close) {
    QStringList parts;
    int level = 0;
    QChar quote;
    QString current;
    *open = *close = -1;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            if (level >= 1) current += c;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            quote = c == u'[' ? QChar(u']') : c;
            if (level >= 1) current += c;
            continue;
        }
        if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {  // a comment runs to the line's end
            while (i < sql.size() && sql[i] != u'\n') ++i;
            if (level >= 1) current += u' ';
            continue;
        }
        if (c == u'(') {
            if (++level == 1) {
                *open = i;
                continue;
            }
        } else if (c == u')') {
            if (--level == 0) {
                *close = i;
                parts << current.trimmed();
                break;
            }
        } else if (c == u',' && level == 1) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        if (level >= 1) current += c;
    }
    return parts;
}

bool isTableConstraint(const QString& part) {
    static const QRegularExpression re(QStringLiteral("^(CONSTRAINT|PRIMARY\\s+KEY|UNIQUE|CHECK|FOREIGN\\s+KEY)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(part).hasMatch();
}

QString definitionPartName(const QString& part) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\"[^\"]+\"|`[^`]+`|\\[[^\\]]+\\]|\\S+)"));
    const auto m = re.match(part);
    QString n = m.hasMatch() ? m.captured(1) : QString();
    if (n.size() >= 2 && (n.startsWith(u'"') || n.startsWith(u'`') || n.startsWith(u'['))) n = n.mid(1, n.size() - 2);
    return n;
}

QString programColumnSql(ProgramFile kind, const QString& table, const QString& column) {
    int open = 0, close = 0;
    for (const QString& part : tableDefinitionParts(programTableSql(kind, table), &open, &close))
        if (!isTableConstraint(part) && definitionPartName(part).compare(column, Qt::CaseInsensitive) == 0)
            return part.simplified();
    return {};
}

QStringList programObjectSql(ProgramFile kind, const SchemaDifference& d) {
    auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // The table an index of the program's script is on.
    auto tableOf = [](const QString& createIndex) {
        const QStringList t = normalTokens(createIndex);
        const int on = int(t.indexOf(QStringLiteral("ON")));
        return on >= 0 ? t.value(on + 1) : QString();
    };
    QStringList statements;
    if (d.how != SchemaDifference::How::Missing) return statements;
    switch (d.object) {
    case SchemaDifference::Object::Table: {
        QString name = d.table;
        for (const ProgramTable& t : programTables(kind))
            if (same(t.name, d.table)) name = t.name;
        statements << programTableSql(kind, name);
        for (const auto& [index, sql] : programIndexes(kind))
            if (same(tableOf(sql), name)) statements << sql;
        break;
    }
    case SchemaDifference::Object::Column:
        statements << QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2")
                          .arg(quoteIdent(d.table), programColumnSql(kind, d.table, d.name));
        break;
    case SchemaDifference::Object::Index:
        for (const auto& [index, sql] : programIndexes(kind))
            if (same(index, d.name)) statements << sql;
        break;
    default:
        break;
    }
    return statements;
}

bool addProgramObjects(Database& db, ProgramFile kind, const QString& table, Error* error) {
    QStringList statements;
    for (const SchemaDifference& d : schemaDifferences(db, QStringLiteral("main"), kind))
        if (table.isEmpty() || d.table.compare(table, Qt::CaseInsensitive) == 0) statements << programObjectSql(kind, d);
    if (statements.isEmpty()) return true;
    // Inside a caller's transaction (a save) the objects are part of it; else one of their own.
    Error e;
    WriteTransaction t(db);
    bool ok = !db.autocommit() || t.begin({}, &e);
    for (const QString& sql : statements) ok = ok && db.exec(sql, QVariantList{}, &e);
    ok = ok && (!t.active() || t.commit(&e));
    if (!ok && error) *error = e;
    return ok;
}

bool olderVersion(const SchemaDifference& d) {
    using O = SchemaDifference::Object;
    if (d.object == O::Query) return d.how != SchemaDifference::How::Extra;
    return d.how == SchemaDifference::How::Missing &&
           (d.object == O::Table || d.object == O::Column || (d.object == O::Index && !d.unique));
}

}  // namespace db
