// The program's objects held by identity: every table, index, trigger and view of a file read from
// its definition text (sqlite_master.sql) with the data layer's one SQL reader, and every saved query
// of the program, compared whole with what a fresh file of its kind holds, the one made from the
// program's own schema script. Only what the list of what earlier versions lacked names may be
// missing. Every route that lets something from outside reach a file (a person's statement, a script
// line, a synchronisation step, a file brought in) asks here what differs.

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

// One object as the comparison sees it. Its definition text, normalised, decides; its parts only
// word a difference.
struct Item {
    Item() = default;
    Item(SchemaDifference::Object o, QString w, QString r, QString t, std::vector<std::pair<QString, QString>> p)
        : object(o), what(std::move(w)), raw(std::move(r)), text(std::move(t)), parts(std::move(p)) {}
    SchemaDifference::Object object{};
    QString what;   // the person's words for it
    QString raw;    // its sqlite_master.sql as stored
    QString text;   // that text normalised: what decides
    std::vector<std::pair<QString, QString>> parts;  // label, value
    bool unique = false;
    QString table;  // the table it belongs to, lower case
    QString name;   // its own name (a column's, an index's...)
    QStringList columns;  // a table's columns in order, lower case
};
using Snapshot = std::map<QString, Item>;  // key in lower case

QString valueOfPart(const Item& i, const QString& label) {
    for (const auto& [l, v] : i.parts)
        if (l == label) return v;
    return {};
}

SchemaDifference difference(SchemaDifference::Object object, SchemaDifference::How how, bool unique, const QString& words,
                            const QString& table, const QString& name) {
    SchemaDifference d;
    d.object = object;
    d.how = how;
    d.unique = unique;
    d.words = words;
    d.table = table;
    d.name = name;
    return d;
}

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

// A statement's normal words; `written` gets each as written, a quoted name unquoted.
QStringList readTokens(const QString& sql, QStringList* written) {
    QStringList out;
    for (const detail::SqlToken& t : detail::scanSql(sql)) {
        if (t.kind == detail::SqlToken::Comment) continue;
        QString w = sql.mid(t.start, t.end - t.start);
        if (t.kind == detail::SqlToken::Quoted) {
            // A quoted name reads as the same name unquoted.
            const QChar close = w.front() == u'[' ? QChar(u']') : w.front();
            w = w.mid(1, w.endsWith(close) && w.size() > 1 ? w.size() - 2 : w.size() - 1);
            if (close != u']') w.replace(QString(close) + close, QString(close));
        }
        if (written) *written << w;
        out << (t.kind == detail::SqlToken::String ? w : w.toUpper());
    }
    return out;
}

// Normal words as one text to compare: a separator no word holds, so no two readings meet.
QString decisive(const QStringList& tokens) { return tokens.join(QChar(0x1f)); }

// A CREATE TABLE read in normal words: its columns' definitions, its table rules and what follows
// its parentheses (WITHOUT ROWID, STRICT).
struct TableText {
    std::vector<QStringList> columns;  // each column's words, its name first
    QStringList names;                 // each column's name as written, unquoted
    QStringList rules;
    QString options;
};

bool ruleStart(const QString& word) {
    static const QSet<QString> starts = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                         QStringLiteral("CHECK"), QStringLiteral("FOREIGN")};
    return starts.contains(word);
}

TableText readTable(const QStringList& t, const QStringList& written) {
    TableText out;
    const qsizetype open = t.indexOf(QStringLiteral("("));
    if (open < 0) return out;
    QStringList current;
    QString name;
    auto flush = [&] {
        if (current.isEmpty()) return;
        if (ruleStart(current.first())) {
            out.rules << joined(current);
        } else {
            out.columns.push_back(current);
            out.names << name;
        }
        current.clear();
    };
    int depth = 0;
    qsizetype k = open;
    for (; k < t.size(); ++k) {
        const QString& w = t[k];
        if (w == QLatin1String("(") && depth++ == 0) continue;
        if (w == QLatin1String(")") && --depth == 0) break;
        if (w == QLatin1String(",") && depth == 1) {
            flush();
            continue;
        }
        if (current.isEmpty()) name = written.value(k);
        current << w;
    }
    flush();
    out.options = joined(t.mid(k + 1));
    return out;
}

// A person's index that only orders rows: not UNIQUE, no condition, each of its keys a column
// (with its collation and order at most).
bool plainIndex(const QStringList& t) {
    if (t.value(1) == QLatin1String("UNIQUE")) return false;
    const qsizetype open = t.indexOf(QStringLiteral("("));
    if (open < 0 || t.last() != QLatin1String(")")) return false;  // a WHERE after the keys
    QStringList key;
    for (qsizetype k = open + 1; k < t.size(); ++k) {
        const QString& w = t[k];
        if (w == QLatin1String(",") || k == t.size() - 1) {
            // name [COLLATE x] [ASC|DESC]
            qsizetype i = 1;
            if (key.value(i) == QLatin1String("COLLATE")) i += 2;
            if (key.value(i) == QLatin1String("ASC") || key.value(i) == QLatin1String("DESC")) ++i;
            if (key.isEmpty() || i != key.size() || (!key.first().at(0).isLetter() && key.first().at(0) != u'_')) return false;
            key.clear();
            continue;
        }
        if (w == QLatin1String("(")) return false;  // an expression
        key << w;
    }
    return true;
}

// Each column's type, NOT NULL, default, key, computed and collation as the engine reads them: the
// words for a column whose text differs, never the verdict.
using ColumnWords = std::map<QString, std::vector<std::pair<QString, QString>>>;  // lower-case column
ColumnWords columnWords(const Preparer& prepare, const QString& schema, const QString& table) {
    ColumnWords out;
    prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1, ?2)"),
            [&](sqlite3_stmt* st) {
                bindText(st, 1, table);
                bindText(st, 2, schema);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const QString c = column(st, 0);
                    const char* coll = nullptr;
                    sqlite3_table_column_metadata(sqlite3_db_handle(st), schema.toUtf8().constData(),
                                                  table.toUtf8().constData(), c.toUtf8().constData(), nullptr, &coll,
                                                  nullptr, nullptr, nullptr);
                    const QString d = sqlite3_column_type(st, 3) == SQLITE_NULL ? QStringLiteral("ninguno")
                                                                               : joined(normalTokens(column(st, 3)));
                    out[lower(c)] = {
                        {QStringLiteral("tipo"), joined(normalTokens(column(st, 1)))},
                        {QStringLiteral("requerido (NOT NULL)"), sqlite3_column_int(st, 2) ? QStringLiteral("sí") : QStringLiteral("no")},
                        {QStringLiteral("valor por omisión"), d},
                        {QStringLiteral("lugar en la clave"), QString::number(sqlite3_column_int(st, 4))},
                        {QStringLiteral("calculado"), sqlite3_column_int(st, 5) >= 2 ? QStringLiteral("sí") : QStringLiteral("no")},
                        {QStringLiteral("orden (COLLATE)"), coll ? QString::fromUtf8(coll).toUpper() : QStringLiteral("BINARY")}};
                }
            });
    return out;
}

// Reads every program object of schema `schema` through `prepare` from its definition text:
// `program` tells the program's tables of that kind (lower case; empty for a schema the program
// keeps none in). An object whose stored text is the one `like` holds is taken from it unread.
Snapshot read(const Preparer& prepare, const QString& schema, const QSet<QString>& program,
              const QSet<QString>& programIndexes, const Reserved& reserved, bool temp, const Snapshot* like) {
    Snapshot out;
    struct Master {
        QString type, name, table, sql;
    };
    std::vector<Master> master;
    // The engine's own objects (its tables, the indexes a table's text makes) are left out; an
    // index, trigger or view a person named sqlite_ is read as any other.
    prepare(QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master WHERE NOT (name LIKE 'sqlite\\_%' "
                           "ESCAPE '\\' AND (type = 'table' OR sql IS NULL))")
                .arg(quoteIdent(schema)),
            [&](sqlite3_stmt* st) {
                while (sqlite3_step(st) == SQLITE_ROW)
                    master.push_back({column(st, 0), column(st, 1), column(st, 2), column(st, 3)});
            });
    auto reservedFor = [&](const QString& name) {
        const auto it = reserved.names.find(lower(name));
        return it == reserved.names.end() ? QString() : it->second;
    };
    // The same stored text as the fresh file's: the same object, with its columns.
    auto copied = [&](const QString& key) {
        if (!like) return false;
        const auto it = like->find(key);
        if (it == like->end() || it->second.raw.isEmpty()) return false;
        return true;
    };
    for (const Master& m : master) {
        const bool onProgram = program.contains(lower(m.table));
        const bool onLayer = detail::isLayerTable(m.table);
        if (detail::isLayerTable(m.name)) {
            // A layer table is the layer's by its exact name as a table; the day's growth record,
            // which the layer reads as its own, also by its one text.
            const QString growth = QString::fromLatin1(detail::kGrowthTable);
            if (m.type == QLatin1String("table") &&
                (lower(m.name) != growth || normalTokens(m.sql) == normalTokens(detail::layerTableSql(growth))))
                continue;
            const QStringList tokens = normalTokens(m.sql);
            Item t{SchemaDifference::Object::Table, QStringLiteral("la tabla %1").arg(m.name), m.sql, decisive(tokens),
                   {{QStringLiteral("nombre"), QStringLiteral("es el de una tabla de uso interno del programa, que no es como él la hace")},
                    {QStringLiteral("definición"), joined(tokens)}}};
            t.table = lower(m.name);
            t.name = m.name;
            out[QStringLiteral("capa\t") + lower(m.name)] = t;
            continue;
        }
        if (m.type == QLatin1String("table")) {
            if (onLayer) continue;  // the data layer's own tables, by their exact names
            if (!onProgram) {
                const QString taken = reservedFor(m.name);
                if (!taken.isEmpty()) {
                    Item t{SchemaDifference::Object::Table, QStringLiteral("la tabla %1").arg(m.name), m.sql,
                           decisive(normalTokens(m.sql)), {{QStringLiteral("nombre"), taken}}};
                    t.table = lower(m.name);
                    t.name = m.name;
                    out[QStringLiteral("nombre\t") + lower(m.name)] = t;
                }
                continue;
            }
            const QString key = QStringLiteral("tabla\t") + lower(m.name);
            if (copied(key) && like->at(key).raw == m.sql) {
                const Item& t = like->at(key);
                out[key] = t;
                for (const QString& c : t.columns) {
                    const QString ck = QStringLiteral("campo\t%1\t%2").arg(t.table, c);
                    out[ck] = like->at(ck);
                }
                continue;
            }
            QStringList written;
            const QStringList tokens = readTokens(m.sql, &written);
            const TableText parts = readTable(tokens, written);
            Item t{SchemaDifference::Object::Table, QStringLiteral("la tabla %1").arg(m.name), m.sql, decisive(tokens),
                   {{QStringLiteral("reglas de la tabla"), parts.rules.join(QStringLiteral("; "))},
                    {QStringLiteral("opciones"), parts.options}}};
            t.table = lower(m.name);
            t.name = m.name;
            for (size_t i = 0; i < parts.columns.size(); ++i) {
                const QStringList& c = parts.columns[i];
                const QString name = parts.names.value(qsizetype(i));
                t.columns << lower(name);
                Item f{SchemaDifference::Object::Column, QStringLiteral("el campo %1 de la tabla %2").arg(name, m.name),
                       QString(), decisive(c), {{QStringLiteral("definición"), joined(c)}}};
                f.table = t.table;
                f.name = name;
                out[QStringLiteral("campo\t%1\t%2").arg(t.table, lower(name))] = f;
            }
            out[key] = t;
            continue;
        }
        if (m.type == QLatin1String("index")) {
            if (m.sql.isEmpty()) continue;  // a key or UNIQUE rule of its table's text
            const QString key = QStringLiteral("indice\t") + lower(m.name);
            const QString taken = reservedFor(m.name);
            const bool own = programIndexes.contains(lower(m.name));
            if (copied(key) && like->at(key).raw == m.sql && own) {
                out[key] = like->at(key);
                continue;
            }
            if (!(onProgram || onLayer) && taken.isEmpty()) continue;  // on a person's own table
            const QStringList tokens = normalTokens(m.sql);
            if ((onProgram || onLayer) && !own && taken.isEmpty() && plainIndex(tokens)) continue;
            Item ix{SchemaDifference::Object::Index, QStringLiteral("el índice %1 sobre la tabla %2").arg(m.name, m.table),
                    m.sql, decisive(tokens), {{QStringLiteral("definición"), joined(tokens)}}};
            if (!taken.isEmpty() && !own) ix.parts.push_back({QStringLiteral("nombre"), taken});
            ix.unique = tokens.value(1) == QLatin1String("UNIQUE");
            ix.table = lower(m.table);
            ix.name = m.name;
            out[key] = ix;
            continue;
        }
        // Any trigger on a program or layer table, whatever its name; views and triggers bearing a
        // name the program keeps.
        const QString taken = reservedFor(m.name);
        const bool trigger = m.type == QLatin1String("trigger");
        if (trigger ? !(onProgram || onLayer || !taken.isEmpty() || !reservedFor(m.table).isEmpty()) : taken.isEmpty())
            continue;
        const QStringList tokens = normalTokens(m.sql);
        if (temp && !trigger) {
            // The program's own temporary view of a saved select query, made from its own text.
            const auto own = ownQuery(m.name);
            const qsizetype as = tokens.indexOf(QStringLiteral("AS"));
            if (own && own->kind == QLatin1String("select") && as >= 0 &&
                tokens.mid(as + 1) == normalTokens(detail::trimStatement(own->sql)))
                continue;
        }
        Item o{trigger ? SchemaDifference::Object::Trigger : SchemaDifference::Object::View,
               trigger ? QStringLiteral("el disparador %1 sobre la tabla %2").arg(m.name, m.table)
                       : QStringLiteral("la vista %1").arg(m.name),
               m.sql,
               decisive(tokens),
               {{QStringLiteral("definición"), joined(tokens)}}};
        if (!taken.isEmpty()) o.parts.push_back({QStringLiteral("nombre"), taken});
        o.table = lower(m.table);
        o.name = m.name;
        out[(trigger ? QStringLiteral("disparador\t") : QStringLiteral("vista\t")) + lower(m.name)] = o;
    }
    return out;
}

void addQueries(Snapshot& out, const std::vector<SavedQuery>& queries, ProgramFile kind, const Snapshot* like) {
    QSet<QString> own;
    for (const SavedQuery& q : scriptFor(kind).queries) own << lower(q.name);
    for (const SavedQuery& q : queries) {
        if (!own.contains(lower(q.name))) continue;
        const QString key = QStringLiteral("consulta\t") + lower(q.name);
        // The program's own text as it wrote it: the same query, unread.
        if (like) {
            const auto it = like->find(key);
            if (it != like->end() && it->second.raw == q.sql && valueOfPart(it->second, QStringLiteral("clase")) == q.kind.toLower()) {
                out[key] = it->second;
                continue;
            }
        }
        const QStringList tokens = normalTokens(q.sql);
        Item i{SchemaDifference::Object::Query,
               QStringLiteral("la consulta guardada %1").arg(q.name),
               q.sql,
               q.kind.toLower() + u' ' + decisive(tokens),
               {{QStringLiteral("clase"), q.kind.toLower()}, {QStringLiteral("texto"), tokens.join(u' ')}}};
        i.name = q.name;
        out[key] = i;
    }
}

const QSet<QString>& tablesOf(ProgramFile kind) {
    auto make = [](ProgramFile k) {
        QSet<QString> s;
        for (const ProgramTable& t : programTables(k)) s << lower(t.name);
        return s;
    };
    static const QSet<QString> central = make(ProgramFile::Central), branch = make(ProgramFile::Branch);
    return kind == ProgramFile::Central ? central : branch;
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

const QSet<QString>& indexNames(ProgramFile kind) {
    auto make = [](ProgramFile k) {
        QSet<QString> s;
        for (const auto& [name, sql] : programIndexes(k)) s << lower(name);
        return s;
    };
    static const QSet<QString> central = make(ProgramFile::Central), branch = make(ProgramFile::Branch);
    return kind == ProgramFile::Central ? central : branch;
}

// What a fresh file of the kind holds, made once from the program's own script, with the engine's
// words for each column.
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
            out = read(plain, QStringLiteral("main"), tablesOf(k), indexNames(k), reserved(), false, nullptr);
            for (auto& [key, t] : out) {
                if (t.object != SchemaDifference::Object::Table) continue;
                for (auto& [c, words] : columnWords(plain, QStringLiteral("main"), t.name)) {
                    const auto it = out.find(QStringLiteral("campo\t%1\t%2").arg(t.table, c));
                    if (it != out.end()) it->second.parts.insert(it->second.parts.end(), words.begin(), words.end());
                }
            }
            addQueries(out, scriptFor(k).queries, k, nullptr);
        }
        sqlite3_close(h);
        return out;
    };
    static const Snapshot central = make(ProgramFile::Central);
    static const Snapshot branch = make(ProgramFile::Branch);
    return kind == ProgramFile::Central ? central : branch;
}

QString addedBy(ProgramFile kind, const Item& e) {
    for (const AddedObject& a : addedByLaterVersions())
        if (a.kind == kind && a.object == e.object && a.table == e.table && a.name == lower(e.name)) return a.version;
    return {};
}

// A version for the person: 2026-12-13 reads 13/12/2026.
QString versionWords(const QString& v) {
    const QStringList d = v.split(u'-');
    return d.size() == 3 ? QStringLiteral("%1/%2/%3").arg(d[2], d[1], d[0]) : v;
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

// Every difference between a fresh file's objects and a file's, decided by their texts; `describe`
// gives the file's own words for a table's columns, read only for a column whose text differs.
std::vector<SchemaDifference> compare(const Snapshot& expected, const Snapshot& actual, const QString& file,
                                      std::optional<ProgramFile> kind,
                                      const std::function<ColumnWords(const QString&)>& describe) {
    std::vector<SchemaDifference> out;
    const QString in = file.isEmpty() ? QString() : QStringLiteral(" del archivo %1").arg(file);
    // A table that is not there is told once, not with each of its columns and indexes; a table
    // whose whole text reads as the fresh one's has nothing more to tell.
    QSet<QString> gone, same;
    std::map<QString, ColumnWords> words;
    for (const auto& [key, e] : expected) {
        if (e.object != SchemaDifference::Object::Table) continue;
        const auto it = actual.find(key);
        if (it == actual.end())
            gone << e.table;
        else if (it->second.text == e.text)
            same << e.table;
    }
    auto isColumn = [](const Item& i) { return i.object == SchemaDifference::Object::Column; };
    auto change = [&](const Item& e, const Item& now, const QStringList& changes) {
        out.push_back(difference(e.object, SchemaDifference::How::Changed, e.unique,
                                 QStringLiteral("%1%2 no es como la hace el programa: %3")
                                     .arg(now.what, in, changes.join(QStringLiteral("; "))),
                                 e.table, now.name));
    };
    auto valueOf = [](const std::vector<std::pair<QString, QString>>& parts, const QString& label) {
        for (const auto& [l, v] : parts)
            if (l == label) return v;
        return QString();
    };
    auto inWords = [](const QString& v) { return v.isEmpty() ? QStringLiteral("(nada)") : v; };
    for (const auto& [key, e] : expected) {
        if (e.object != SchemaDifference::Object::Table && gone.contains(e.table)) continue;
        if (isColumn(e) && same.contains(e.table)) continue;
        const auto it = actual.find(key);
        if (it == actual.end()) {
            SchemaDifference d = difference(e.object, SchemaDifference::How::Missing, e.unique,
                                            QStringLiteral("falta %1%2").arg(e.what, in), e.table, e.name);
            if (kind) d.version = addedBy(*kind, e);
            if (!d.version.isEmpty())
                d.words += QStringLiteral(" (es de la versión del %1; se hace con el texto del programa)")
                               .arg(versionWords(d.version));
            out.push_back(d);
            continue;
        }
        const Item& now = it->second;
        if (now.text == e.text) continue;
        QStringList changes;
        if (isColumn(e)) {
            // The engine's words where they show the difference; else the two definitions.
            if (!words.count(e.table)) words[e.table] = describe(actual.at(QStringLiteral("tabla\t") + e.table).name);
            const auto& mine = words[e.table][lower(e.name)];
            for (const auto& [label, value] : e.parts) {
                if (label == QStringLiteral("definición")) continue;
                const QString v = valueOf(mine, label);
                if (v != value) changes << QStringLiteral("%1 %2 en lugar de %3").arg(label, inWords(v), inWords(value));
            }
            if (changes.isEmpty())
                changes << QStringLiteral("definición «%1» en lugar de «%2»")
                               .arg(valueOf(now.parts, QStringLiteral("definición")), valueOf(e.parts, QStringLiteral("definición")));
            change(e, now, changes);
            continue;
        }
        for (const auto& [label, value] : e.parts) {
            const QString v = valueOf(now.parts, label);
            if (v != value) changes << QStringLiteral("%1 %2 en lugar de %3").arg(label, inWords(v), inWords(value));
        }
        if (e.object == SchemaDifference::Object::Table) {
            // The columns both have, in the order each holds them.
            QStringList mine, theirs;
            for (const QString& c : now.columns)
                if (e.columns.contains(c)) mine << c;
            for (const QString& c : e.columns)
                if (now.columns.contains(c)) theirs << c;
            if (mine != theirs)
                changes << QStringLiteral("orden de los campos %1 en lugar de %2")
                               .arg(mine.join(QStringLiteral(", ")), theirs.join(QStringLiteral(", ")));
            // What its columns do not tell: told whole, so no difference of its text goes unsaid.
            bool columns = false;
            for (const QString& c : e.columns) {
                const auto a = actual.find(QStringLiteral("campo\t%1\t%2").arg(e.table, c));
                columns = columns || a == actual.end() ||
                          a->second.text != expected.at(QStringLiteral("campo\t%1\t%2").arg(e.table, c)).text;
            }
            for (const QString& c : now.columns) columns = columns || !e.columns.contains(c);
            if (changes.isEmpty() && !columns)
                changes << QStringLiteral("definición «%1» en lugar de «%2»")
                               .arg(joined(normalTokens(now.raw)), joined(normalTokens(e.raw)));
            if (changes.isEmpty()) continue;
        }
        if (changes.isEmpty())
            changes << QStringLiteral("definición «%1» en lugar de «%2»")
                           .arg(joined(normalTokens(now.raw)), joined(normalTokens(e.raw)));
        change(e, now, changes);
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
        out.push_back(difference(a.object, SchemaDifference::How::Extra, a.unique, a.what + in + why, a.table, a.name));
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

QStringList normalTokens(const QString& sql) { return readTokens(sql, nullptr); }

std::vector<std::pair<QString, QString>> programIndexes(ProgramFile kind) {
    std::vector<std::pair<QString, QString>> out;
    for (const QString& s : scriptFor(kind).statements) {
        const QStringList t = normalTokens(s);
        const int at = t.value(1) == QLatin1String("UNIQUE") ? 3 : 2;
        QStringList written;
        readTokens(s, &written);
        if (t.value(0) == QLatin1String("CREATE") && t.value(at - 1) == QLatin1String("INDEX"))
            out.push_back({written.value(at), s.trimmed()});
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
    static const Snapshot none;
    const Snapshot& expected = kind ? fresh(*kind) : none;
    Snapshot actual = read(prepare, schema, kind ? tablesOf(*kind) : QSet<QString>(),
                           kind ? indexNames(*kind) : QSet<QString>(), reserved(), temp, &expected);
    if (kind && schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) addQueries(actual, db.savedQueries(), *kind, &expected);
    return compare(expected, actual, fileName(db, schema), kind,
                   [&](const QString& table) { return columnWords(prepare, schema, table); });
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
    *open = *close = -1;
    const std::vector<detail::SqlToken> tokens = detail::scanSql(sql);
    auto symbol = [&](const detail::SqlToken& t, char16_t c) {
        return t.kind == detail::SqlToken::Symbol && sql.at(t.start) == c;
    };
    int level = 0;
    size_t from = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const detail::SqlToken& t = tokens[k];
        if (symbol(t, u'(')) {
            if (++level == 1) {
                *open = t.start;
                from = k + 1;
            }
        } else if (symbol(t, u')')) {
            if (--level == 0) {
                *close = t.start;
                parts << detail::plainText(sql, tokens, from, k);
                break;
            }
        } else if (symbol(t, u',') && level == 1) {
            parts << detail::plainText(sql, tokens, from, k);
            from = k + 1;
        }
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
    case SchemaDifference::Object::Column: {
        // ALTER TABLE puts a column after the others: where every column a later version added
        // stands (the list of what earlier versions lacked holds only such). A column the program
        // puts before others is mended by a rebuild of its table, which keeps a person's columns.
        QString name = d.table;
        for (const ProgramTable& t : programTables(kind))
            if (same(t.name, d.table)) name = t.name;
        statements << QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2")
                          .arg(quoteIdent(name), programColumnSql(kind, d.table, d.name));
        break;
    }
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
        if (d.object != SchemaDifference::Object::Query && olderVersion(d) &&
            (table.isEmpty() || d.table.compare(table, Qt::CaseInsensitive) == 0))
            statements << programObjectSql(kind, d);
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
    if (d.object == SchemaDifference::Object::Query) return d.how != SchemaDifference::How::Extra;
    return d.how == SchemaDifference::How::Missing && !d.version.isEmpty();
}

const std::vector<AddedObject>& addedByLaterVersions() {
    static const std::vector<AddedObject> list = [] {
        std::vector<AddedObject> out;
        QFile f(QStringLiteral(":/quorvel/schema/anteriores.txt"));
        if (!f.open(QIODevice::ReadOnly)) return out;
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QStringList w = line.trimmed().split(blanks, Qt::SkipEmptyParts);
            if (w.size() < 4 || w[0].startsWith(u'#')) continue;
            AddedObject a{w[0] == QLatin1String("bdcodigos") ? ProgramFile::Central : ProgramFile::Branch,
                          SchemaDifference::Object::Table, lower(w[2]), lower(w[2]), w[3]};
            if (w[1] == QLatin1String("campo")) {
                a.object = SchemaDifference::Object::Column;
                a.table = lower(w[2].section(u'.', 0, 0));
                a.name = lower(w[2].section(u'.', 1));
            } else if (w[1] == QLatin1String("indice")) {
                a.object = SchemaDifference::Object::Index;
                for (const auto& [name, sql] : programIndexes(a.kind))
                    if (lower(name) == a.name) {
                        const QStringList t = normalTokens(sql);
                        a.table = lower(t.value(t.indexOf(QStringLiteral("ON")) + 1));
                    }
            }
            out.push_back(a);
        }
        return out;
    }();
    return list;
}

QString schemaAdvice() {
    return QStringLiteral("para usarlo, sincronícelo (Sincronizar) con un archivo de referencia de esta versión del "
                          "programa o restaure una copia de seguridad");
}

QString differencesMessage(const std::vector<SchemaDifference>& differences) {
    QStringList words;
    for (const SchemaDifference& d : differences)
        if (!olderVersion(d)) words << d.words;
    return words.isEmpty() ? QString() : words.join(QStringLiteral("; ")) + QStringLiteral("; ") + schemaAdvice();
}

}  // namespace db
