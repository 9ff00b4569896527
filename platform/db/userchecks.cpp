// What a person's statement leaves behind, checked from the outside once it ran: what it made
// compiles under the guard, no table took a layer name, the program's objects in every file the
// handle reaches read as they read before (db::schemaDifferences), and every table's definition,
// trigger and view there still compiles. A file brought in is checked the same before it is used.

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
using detail::prepare;
using detail::quoteIdent;

// The program's tables of both kinds of file by their name in lower case.
const std::map<QString, ProgramTable>& programTablesByName() {
    static const std::map<QString, ProgramTable> all = [] {
        std::map<QString, ProgramTable> m;
        for (ProgramFile kind : {ProgramFile::Central, ProgramFile::Branch})
            for (const ProgramTable& t : programTables(kind)) {
                ProgramTable& into = m[t.name.toLower()];
                if (into.name.isEmpty()) into.name = t.name;
                for (const QString& c : t.columns)
                    if (!into.columns.contains(c, Qt::CaseInsensitive)) into.columns << c;
            }
        return m;
    }();
    return all;
}

}  // namespace

bool UserSqlGuard::programTable(const QString& name) { return programTablesByName().count(name.toLower()) > 0; }

QString UserSqlGuard::triggerOnProgram(const QString& trigger, const QString& table) {
    return QStringLiteral("el disparador %1 sobre la tabla %2 del programa: cambiaría lo que el programa graba")
        .arg(trigger, table);
}

QStringList UserSqlGuard::differences(Database& db) {
    QStringList out;
    for (const SchemaDifference& d : schemaDifferences(db)) out << d.words;
    return out;
}

namespace {

struct Object {
    QString type, name, table;
};

// The objects of a person's the check compiles: all but the layer's own tables and the engine's.
// One condition for every reading of sqlite_master here.
QString personsObjects() {
    QStringList layer;
    for (const auto& [name, columns] : detail::layerTables()) layer << u'\'' + name + u'\'';
    return QStringLiteral("lower(name) NOT IN (%1) AND NOT (name LIKE 'sqlite\\_%' ESCAPE '\\' AND (type = 'table' OR "
                          "sql IS NULL))")
        .arg(layer.join(u','));
}

}  // namespace

QString detail::reachesOf(const QString& refused) {
    QString r = refused;
    r.remove(QRegularExpression(QStringLiteral("^no se permite ")));
    return r;
}

QString UserSqlGuard::compileTable(const QString& schema, const QString& name, const QStringList& its) {
    Database& db = db_;
    QString& refused = db_.refused_;
    QString& refusedBy = db_.refusedBy_;
    sqlite3* h = db.engineHandle();
    const QString target = quoteIdent(schema) + u'.' + quoteIdent(name);
    QStringList trials = {QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target),
                          QStringLiteral("DELETE FROM %1").arg(target)};
    // A column's default is compiled only as a row is written: it is tried as a SELECT.
    {
        Database::Trusted own(db_);
        prepare(db, QStringLiteral("SELECT name, dflt_value FROM pragma_table_xinfo(?1, ?2) WHERE hidden = 0"),
                [&](sqlite3_stmt* st) {
                    bindText(st, 1, name);
                    bindText(st, 2, schema);
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        trials << QStringLiteral("UPDATE %1 SET %2 = %2").arg(target, quoteIdent(column(st, 0)));
                        if (sqlite3_column_type(st, 1) != SQLITE_NULL)
                            trials.prepend(QStringLiteral("SELECT (%1)").arg(column(st, 1)));
                    }
                });
    }
    int triggers = 1;
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
    QString why;
    for (int pass = 0; pass < (its.isEmpty() ? 1 : 2) && why.isEmpty(); ++pass) {
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, pass, nullptr);
        for (const QString& sql : trials) {
            refused.clear();
            refusedBy.clear();
            const bool ok = prepare(db, sql);
            if (!refused.isEmpty()) {
                if (pass == 0)
                    why = QStringLiteral("la tabla %1 no se permite porque su definición (un valor por omisión, "
                                         "un campo calculado o una regla) intenta %2")
                              .arg(name, detail::reachesOf(refused));
                else
                    why = QStringLiteral("el disparador %1 no se permite porque intenta %2")
                              .arg(refusedBy.isEmpty() ? its.join(QStringLiteral(", ")) : refusedBy, detail::reachesOf(refused));
                break;
            }
            if (ok) continue;
            if (pass == 0)
                why = QStringLiteral("la tabla %1 dejaría de funcionar: su definición usa un campo o una función "
                                     "que no existe")
                          .arg(name);
            else
                why = QStringLiteral("%1 %2 dejaría de funcionar (se dispara al cambiar la tabla %3): usa una "
                                     "tabla o un campo que no existe")
                          .arg(its.size() == 1 ? QStringLiteral("el disparador") : QStringLiteral("uno de los disparadores"),
                               its.join(QStringLiteral(", ")), name);
            break;
        }
    }
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr);
    return why;
}

QString UserSqlGuard::compileView(const QString& schema, const QString& name) {
    db_.refused_.clear();
    if (prepare(db_, QStringLiteral("SELECT * FROM %1.%2").arg(quoteIdent(schema), quoteIdent(name)))) return {};
    return db_.refused_.isEmpty()
               ? QStringLiteral("la vista %1 dejaría de funcionar: lee una tabla o un campo que no existe").arg(name)
               : QStringLiteral("la vista %1 no se permite porque intenta %2").arg(name, detail::reachesOf(db_.refused_));
}

QString UserSqlGuard::compileAll() {
    sqlite3* h = db_.engineHandle();
    if (!h) return {};
    std::map<QString, std::vector<Object>> bySchema;
    std::map<QString, QStringList> triggersOn;  // table in lower case -> its triggers, any file
    {
        Database::Trusted own(db_);
        // Every object but the layer's own tables (by their exact names) and the engine's.
        for (const auto& [s, path] : detail::filesOf(db_))
            prepare(db_,
                    QStringLiteral("SELECT type, name, tbl_name FROM %1.sqlite_master WHERE type IN ('table', 'view', "
                                   "'trigger') AND %2")
                        .arg(quoteIdent(s), personsObjects()),
                    [&](sqlite3_stmt* st) {
                        while (sqlite3_step(st) == SQLITE_ROW) {
                            Object o{column(st, 0), column(st, 1), column(st, 2)};
                            if (o.type == QLatin1String("trigger")) triggersOn[o.table.toLower()] << o.name;
                            bySchema[s].push_back(o);
                        }
                    });
    }
    QString why;
    for (const auto& [s, objects] : bySchema) {
        for (const Object& o : objects) {
            if (o.type == QLatin1String("view")) {
                why = compileView(s, o.name);
            } else if (o.type == QLatin1String("trigger")) {
                // A trigger on a view fires only through the view's own writes: tried on its own.
                bool onView = false;
                for (const Object& v : objects)
                    onView = onView || (v.type == QLatin1String("view") && v.name.compare(o.table, Qt::CaseInsensitive) == 0);
                if (onView) tryObject(s, o.name, false, &why);
            } else {
                why = compileTable(s, o.name, triggersOn.count(o.name.toLower()) ? triggersOn[o.name.toLower()] : QStringList());
            }
            if (!why.isEmpty() || pastDeadline()) break;
        }
        if (!why.isEmpty() || stop_ != Stop::None) break;
    }
    db_.refused_.clear();
    db_.refusedBy_.clear();
    return why;
}

QString UserSqlGuard::compileAround(const QSet<QString>& names) {
    // Every table, view and trigger that is one of `names` or whose text names one: the engine
    // finds them by a plain search of the definitions' text, and only those are compiled. Names
    // compare as the engine compares them, in capitals or not for the letters A to Z alone
    // (`names` come that way: detail::asciiLower).
    struct Found {
        QString schema;
        Object o;
    };
    std::vector<Found> found;
    {
        Database::Trusted own(db_);
        for (const auto& [s, path] : detail::filesOf(db_)) {
            QSet<QString> seen;
            for (const QString& n : names) {
                QStringList forms = {n};
                if (n.contains(u'"')) forms << QString(n).replace(QStringLiteral("\""), QStringLiteral("\"\""));
                for (const QString& form : forms)
                    prepare(db_,
                            QStringLiteral("SELECT type, name, tbl_name FROM %1.sqlite_master WHERE type IN ('table', "
                                           "'view', 'trigger') AND %2 AND (lower(name) = ?1 OR lower(tbl_name) = ?1 OR "
                                           "(type <> 'table' AND instr(lower(sql), ?1) > 0))")
                                .arg(quoteIdent(s), personsObjects()),
                            [&](sqlite3_stmt* st) {
                                bindText(st, 1, form);
                                while (sqlite3_step(st) == SQLITE_ROW) {
                                    Object o{column(st, 0), column(st, 1), column(st, 2)};
                                    if (seen.contains(o.type + u'\t' + o.name)) continue;
                                    seen.insert(o.type + u'\t' + o.name);
                                    found.push_back({s, o});
                                }
                            });
            }
        }
    }
    if (pastDeadline()) return {};
    // A trigger is compiled through the table it sits on, with every trigger there.
    std::map<std::pair<QString, QString>, QStringList> toCompile;  // (schema, table lower) -> triggers
    std::map<std::pair<QString, QString>, QString> tableName;
    QString why;
    for (const Found& f : found) {
        if (f.o.type == QLatin1String("table")) {
            toCompile[{f.schema, f.o.name.toLower()}];
            tableName[{f.schema, f.o.name.toLower()}] = f.o.name;
        } else if (f.o.type == QLatin1String("trigger")) {
            bool onTable = false;
            {
                Database::Trusted own(db_);
                prepare(db_,
                        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
                            .arg(quoteIdent(f.schema)),
                        [&](sqlite3_stmt* st) {
                            bindText(st, 1, f.o.table);
                            if (sqlite3_step(st) == SQLITE_ROW) {
                                onTable = true;
                                tableName[{f.schema, f.o.table.toLower()}] = column(st, 0);
                            }
                        });
            }
            if (onTable)
                toCompile[{f.schema, f.o.table.toLower()}];
            else if (!tryObject(f.schema, f.o.name, false, &why))
                break;
        }
    }
    for (const Found& f : found) {
        if (!why.isEmpty() || pastDeadline()) break;
        if (f.o.type == QLatin1String("view")) why = compileView(f.schema, f.o.name);
    }
    for (auto& [key, its] : toCompile) {
        if (!why.isEmpty() || pastDeadline()) break;
        {
            Database::Trusted own(db_);
            prepare(db_,
                    QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE")
                        .arg(quoteIdent(key.first)),
                    [&](sqlite3_stmt* st) {
                        bindText(st, 1, key.second);
                        while (sqlite3_step(st) == SQLITE_ROW) its << column(st, 0);
                    });
        }
        why = compileTable(key.first, tableName[key], its);
    }
    db_.refused_.clear();
    db_.refusedBy_.clear();
    return why;
}

QString UserSqlGuard::faultsOf(Database& db, ProgramFile kind, bool identity) {
    // The file's own objects: a file with links reaches the central file's, which are not its.
    if (identity)
        if (const QString list = differencesMessage(schemaDifferences(db, QStringLiteral("main"), kind)); !list.isEmpty())
            return list;
    // The program's own look at the file, not a person's line: no time bound, every object read,
    // nothing written to it.
    UserSqlGuard g(db, Inspecting{});
    return g.compileAll();
}

void UserSqlGuard::beforeDefinitions() {
    definitionsRead_ = true;
    before_ = layerTables();
    {
        Database::Trusted own(db_);
        kinds_ = programFiles(db_);
    }
    differences_.clear();
    for (const SchemaDifference& d : schemaDifferences(db_, kinds_)) differences_ << d.words;
    objectsBefore_ = objectNames();
}

QSet<QString> UserSqlGuard::objectNames() {
    QSet<QString> out;
    Database::Trusted own(db_);
    for (const auto& [s, path] : detail::filesOf(db_))
        prepare(db_,
                QStringLiteral("SELECT type, name FROM %1.sqlite_master WHERE type IN ('table', 'view', 'trigger')")
                    .arg(quoteIdent(s)),
                [&](sqlite3_stmt* st) {
                    while (sqlite3_step(st) == SQLITE_ROW)
                        out.insert(s.toLower() + u'\t' + column(st, 0) + u'\t' + detail::asciiLower(column(st, 1)));
                });
    return out;
}

bool UserSqlGuard::check(Error* error) {
    sqlite3* h = db_.engineHandle();
    const std::vector<Made> made = std::move(made_);
    const std::vector<Made> altered = std::move(altered_);
    made_.clear();
    altered_.clear();
    db_.rewriting_ = false;
    if (!h) return true;
    auto fails = [&](const QString& why) {
        db_.refused_ = why;
        db_.refusedBy_.clear();
        if (error) *error = detail::makeError(ErrorKind::Other, why, SQLITE_AUTH);
        return false;
    };
    // The check is part of what the line holds the files for: past the line's time it stops, and
    // the line is undone as a statement past it would be (explain() says so).
    auto late = [&] {
        pastDeadline();
        return fails(QStringLiteral("la instrucción se detuvo: pasó del tiempo máximo"));
    };
    if (pastDeadline()) return late();
    for (const Made& m : made) {
        QString why;
        if (tryObject(m.schema, m.name, m.view, &why)) continue;
        Database::Trusted own(db_);
        const QByteArray drop = QStringLiteral("DROP %1 %2.%3")
                                    .arg(m.view ? QStringLiteral("VIEW") : QStringLiteral("TRIGGER"),
                                         quoteIdent(m.schema), quoteIdent(m.name))
                                    .toUtf8();
        db_.exec(QString::fromUtf8(drop), QVariantList{});
        return fails(why + QStringLiteral("; se quitó"));
    }
    if (!altered.empty() && definitionsRead_) {
        // A table renamed into a layer name would be out of the person's reach and in the layer's
        // way: it gets its old name back.
        const QStringList now = layerTables();
        for (const QString& t : now) {
            if (before_.contains(t)) continue;
            const QString schema = t.section(u'.', 0, 0);
            const QString nuevo = t.section(u'.', 1);
            for (const Made& a : altered) {
                if (a.schema.compare(schema, Qt::CaseInsensitive) != 0) continue;
                Database::Trusted own(db_);
                const QByteArray back =
                    QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3")
                        .arg(quoteIdent(schema), quoteIdent(nuevo), quoteIdent(a.name))
                        .toUtf8();
                db_.exec(QString::fromUtf8(back), QVariantList{});
                return fails(QStringLiteral("no se permite dar a la tabla %1 un nombre que empiece con _ (%2); "
                                            "conserva su nombre")
                                 .arg(a.name, nuevo));
            }
        }
    }
    if (pastDeadline()) return late();
    // A statement that changed no definition leaves them as they were: its rows are its own
    // business, and nothing else is read.
    std::vector<std::pair<QString, qint64>> after;
    {
        Database::Trusted own(db_);
        after = cookies();
    }
    if (after == cookies_) return pastDeadline() ? late() : true;
    // The definitions changed. Without the reading before (a change the guard did not see coming)
    // every difference counts and every object is compiled.
    if (!definitionsRead_) {
        Database::Trusted own(db_);
        kinds_ = programFiles(db_);
    }
    // The program's objects read as they read before: nothing of theirs missing, changed or added.
    QString missing, other;
    for (const SchemaDifference& d : schemaDifferences(db_, kinds_)) {
        if (differences_.contains(d.words)) continue;
        QString& into = d.how == SchemaDifference::How::Missing ? missing : other;
        if (!into.isEmpty()) continue;
        into = d.words;
        if (d.how == SchemaDifference::How::Missing && into.startsWith(QLatin1String("falta ")))
            into = QStringLiteral("necesita ") + into.mid(6);
    }
    if (pastDeadline()) return late();
    if (!missing.isEmpty())
        return fails(QStringLiteral("el programa dejaría de funcionar: %1; no se hizo el cambio").arg(missing));
    if (!other.isEmpty()) return fails(QStringLiteral("no se permite: %1; no se hizo el cambio").arg(other));
    QString why;
    if (!definitionsRead_) {
        why = compileAll();
    } else {
        // What the statement named, and whatever appeared or went (a rename's new name among them).
        QSet<QString> names = touched_;
        const QSet<QString> now = objectNames();
        for (const QString& o : now)
            if (!objectsBefore_.contains(o)) names.insert(o.section(u'\t', 2));
        for (const QString& o : objectsBefore_)
            if (!now.contains(o)) names.insert(o.section(u'\t', 2));
        why = compileAround(names);
    }
    if (pastDeadline()) return late();
    if (!why.isEmpty()) return fails(why + QStringLiteral("; no se hizo el cambio"));
    return true;
}

}  // namespace db
