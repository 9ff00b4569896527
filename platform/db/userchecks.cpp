// What a person's statement leaves behind, checked from the outside once it ran: what it made
// compiles under the guard, no table took a layer name, the program's own tables and columns are
// still there in every file the handle reaches, and every table's definition, trigger and view
// there still compiles. A file brought in is checked the same before it is used.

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

QStringList schemasOf(Database& db) {
    QStringList out;
    prepare(db, QStringLiteral("PRAGMA database_list"), [&](sqlite3_stmt* st) {
        while (sqlite3_step(st) == SQLITE_ROW) out << column(st, 1);
    });
    if (!out.contains(QLatin1String("temp"))) out << QStringLiteral("temp");
    return out;
}

// The CHECK rules of a definition: the word outside quotes and names.
int checks(QString sql) {
    static const QRegularExpression quoted(QStringLiteral(R"('[^']*'|"[^"]*"|`[^`]*`|\[[^\]]*\])"));
    static const QRegularExpression check(QStringLiteral("\\bCHECK\\b"), QRegularExpression::CaseInsensitiveOption);
    return int(sql.remove(quoted).count(check));
}

// Prepares a statement and hands it to `use`: the layer's own prepare on a program file, a plain
// one on the scratch copy of a fresh schema.
using Preparer = std::function<void(const QString&, const std::function<void(sqlite3_stmt*)>&)>;

Preparer layerPreparer(Database& db) {
    return [&db](const QString& sql, const std::function<void(sqlite3_stmt*)>& use) { prepare(db, sql, use); };
}

// What programObjects() holds, read through `prepare` on the files `schemas` (the guard's own
// statements: the caller lets them pass).
UserSqlGuard::Objects objectsOf(const Preparer& prepare, const QStringList& schemas) {
    UserSqlGuard::Objects out;
    const QString reject = QStringLiteral(": rechazaría lo que el programa graba");
    auto add = [&out](const QStringList& key, const QString& words) { out[key.join(u'\t').toLower()] = words; };
    for (const QString& s : schemas) {
        const QString q = quoteIdent(s);
        QStringList tables;
        prepare(QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master").arg(q), [&](sqlite3_stmt* st) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString type = column(st, 0), name = column(st, 1), table = column(st, 2);
                if (!UserSqlGuard::programTable(table)) continue;
                if (type == QLatin1String("trigger"))
                    add({QStringLiteral("trigger"), s, table, name}, UserSqlGuard::triggerOnProgram(name, table));
                else if ((type == QLatin1String("table") || type == QLatin1String("view")) && name == table) {
                    add({QStringLiteral("name"), s, name},
                        QStringLiteral("la tabla o vista %1 en el archivo %2: lleva el nombre de una tabla del programa "
                                       "que este archivo no guarda (en el archivo de una sucursal es una tabla ligada "
                                       "del archivo central)")
                            .arg(name, s));
                    if (type == QLatin1String("table")) {
                        tables << name;
                        for (int k = checks(column(st, 3)); k > 0; --k)
                            add({QStringLiteral("check"), s, name, QString::number(k)},
                                QStringLiteral("una regla CHECK en la tabla %1 del programa").arg(name) + reject);
                    }
                }
            }
        });
        for (const QString& t : tables) {
            prepare(QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?1, ?2)"), [&](sqlite3_stmt* st) {
                bindText(st, 1, t);
                bindText(st, 2, s);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const QString index = column(st, 0);
                    bool expression = false;
                    prepare(QStringLiteral("SELECT 1 FROM pragma_index_xinfo(?1, ?2) WHERE cid = -2"), [&](sqlite3_stmt* x) {
                        bindText(x, 1, index);
                        bindText(x, 2, s);
                        expression = sqlite3_step(x) == SQLITE_ROW;
                    });
                    if (sqlite3_column_int(st, 1) || sqlite3_column_int(st, 2) || expression)
                        add({QStringLiteral("index"), s, t, index},
                            QStringLiteral("el índice %1 sobre la tabla %2 del programa: es único, parcial o sobre una "
                                           "expresión")
                                    .arg(index, t) + reject);
                }
            });
            auto rule = [&](const QString& c, const char* what) {
                add({QStringLiteral("rule"), s, t, c, QString::fromLatin1(what)},
                    QStringLiteral("el campo %1 de la tabla %2 del programa con una regla (%3)").arg(c, t, QLatin1String(what)) +
                        reject);
            };
            prepare(QStringLiteral("SELECT name, \"notnull\", hidden FROM pragma_table_xinfo(?1, ?2)"), [&](sqlite3_stmt* st) {
                bindText(st, 1, t);
                bindText(st, 2, s);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    if (sqlite3_column_int(st, 1)) rule(column(st, 0), "NOT NULL");
                    if (sqlite3_column_int(st, 2) >= 2) rule(column(st, 0), "calculado");
                }
            });
            prepare(QStringLiteral("SELECT \"from\" FROM pragma_foreign_key_list(?1, ?2)"), [&](sqlite3_stmt* st) {
                bindText(st, 1, t);
                bindText(st, 2, s);
                while (sqlite3_step(st) == SQLITE_ROW) rule(column(st, 0), "REFERENCES");
            });
        }
    }
    return out;
}

// programObjects() of a fresh file of each kind, as the program's own schema script makes it.
const UserSqlGuard::Objects& ownObjects(ProgramFile kind) {
    auto load = [](const char* file) {
        UserSqlGuard::Objects out;
        QFile f(QString::fromLatin1(file));
        sqlite3* h = nullptr;
        if (f.open(QIODevice::ReadOnly) && sqlite3_open(":memory:", &h) == SQLITE_OK) {
            for (const QString& st : parseScript(QString::fromUtf8(f.readAll())).statements)
                sqlite3_exec(h, st.toUtf8().constData(), nullptr, nullptr, nullptr);
            auto plain = [h](const QString& sql, const std::function<void(sqlite3_stmt*)>& use) {
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && st) use(st);
                sqlite3_finalize(st);
            };
            out = objectsOf(plain, {QStringLiteral("main")});
        }
        sqlite3_close(h);
        return out;
    };
    static const UserSqlGuard::Objects central = load(":/quorvel/schema/bdcodigos.sql");
    static const UserSqlGuard::Objects branch = load(":/quorvel/schema/sucursal.sql");
    return kind == ProgramFile::Central ? central : branch;
}

}  // namespace

bool UserSqlGuard::programTable(const QString& name) { return programTablesByName().count(name.toLower()) > 0; }

QString UserSqlGuard::triggerOnProgram(const QString& trigger, const QString& table) {
    return QStringLiteral("el disparador %1 sobre la tabla %2 del programa: cambiaría lo que el programa graba")
        .arg(trigger, table);
}

UserSqlGuard::Objects UserSqlGuard::programObjects(Database& db) {
    if (!db.engineHandle()) return {};
    Database::Trusted own(db);
    return objectsOf(layerPreparer(db), schemasOf(db));
}

QStringList UserSqlGuard::programSchema(Database& db) {
    QStringList out;
    sqlite3* h = db.engineHandle();
    if (!h) return out;
    Database::Trusted own(db);
    const auto& program = programTablesByName();
    for (const QString& s : schemasOf(db)) {
        if (s == QLatin1String("temp")) continue;
        QStringList tables;
        prepare(db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(quoteIdent(s)),
                [&](sqlite3_stmt* st) {
                    while (sqlite3_step(st) == SQLITE_ROW) tables << column(st, 0);
                });
        for (const QString& t : tables) {
            const auto it = program.find(t.toLower());
            if (it == program.end()) continue;
            out << s + u'\t' + it->second.name + u'\t';
            prepare(db, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1, ?2)"), [&](sqlite3_stmt* st) {
                bindText(st, 1, t);
                bindText(st, 2, s);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const QString c = column(st, 0);
                    for (const QString& p : it->second.columns)
                        if (p.compare(c, Qt::CaseInsensitive) == 0) out << s + u'\t' + it->second.name + u'\t' + p;
                }
            });
        }
    }
    return out;
}

QString UserSqlGuard::compileAll() {
    sqlite3* h = db_.engineHandle();
    if (!h) return {};
    auto reaches = [this] {
        QString r = db_.refused_;
        r.remove(QRegularExpression(QStringLiteral("^no se permite ")));
        return r;
    };
    struct Object {
        QString type, name, table;
    };
    std::map<QString, std::vector<Object>> bySchema;
    std::map<QString, QStringList> triggersOn;  // table in lower case -> its triggers, any file
    {
        Database::Trusted own(db_);
        for (const QString& s : schemasOf(db_))
            prepare(db_,
                    QStringLiteral("SELECT type, name, tbl_name FROM %1.sqlite_master WHERE type IN ('table', 'view', "
                                   "'trigger') AND substr(name, 1, 1) <> '_' AND name NOT LIKE 'sqlite%'")
                        .arg(quoteIdent(s)),
                    [&](sqlite3_stmt* st) {
                        while (sqlite3_step(st) == SQLITE_ROW) {
                            Object o{column(st, 0), column(st, 1), column(st, 2)};
                            if (o.type == QLatin1String("trigger")) triggersOn[o.table.toLower()] << o.name;
                            bySchema[s].push_back(o);
                        }
                    });
    }
    int triggers = 1;
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
    auto enableTriggers = [h](int on) { sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, on, nullptr); };
    QString why;
    for (const auto& [s, objects] : bySchema) {
        for (const Object& o : objects) {
            const QString target = quoteIdent(s) + u'.' + quoteIdent(o.name);
            if (o.type == QLatin1String("view")) {
                db_.refused_.clear();
                if (prepare(db_, QStringLiteral("SELECT * FROM %1").arg(target))) continue;
                why = db_.refused_.isEmpty()
                          ? QStringLiteral("la vista %1 dejaría de funcionar: lee una tabla o un campo que no existe").arg(o.name)
                          : QStringLiteral("la vista %1 no se permite porque intenta %2").arg(o.name, reaches());
                break;
            }
            if (o.type == QLatin1String("trigger")) {
                // A trigger on a view fires only through the view's own writes: tried on its own.
                bool onView = false;
                for (const Object& v : objects)
                    onView = onView || (v.type == QLatin1String("view") && v.name.compare(o.table, Qt::CaseInsensitive) == 0);
                if (onView && !tryObject(s, o.name, false, &why)) break;
                continue;
            }
            QStringList trials = {QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target),
                                  QStringLiteral("DELETE FROM %1").arg(target)};
            {
                Database::Trusted own(db_);
                // A column's default is compiled only as a row is written: it is tried as a SELECT.
                prepare(db_, QStringLiteral("SELECT name, dflt_value FROM pragma_table_xinfo(?1, ?2) WHERE hidden = 0"),
                        [&](sqlite3_stmt* st) {
                            bindText(st, 1, o.name);
                            bindText(st, 2, s);
                            while (sqlite3_step(st) == SQLITE_ROW) {
                                trials << QStringLiteral("UPDATE %1 SET %2 = %2").arg(target, quoteIdent(column(st, 0)));
                                if (sqlite3_column_type(st, 1) != SQLITE_NULL)
                                    trials.prepend(QStringLiteral("SELECT (%1)").arg(column(st, 1)));
                            }
                        });
            }
            // First the table alone (defaults, generated columns, CHECK rules), then with the
            // triggers that fire on it.
            const QStringList its = triggersOn.count(o.name.toLower()) ? triggersOn[o.name.toLower()] : QStringList();
            for (int pass = 0; pass < (its.isEmpty() ? 1 : 2) && why.isEmpty(); ++pass) {
                enableTriggers(pass);
                for (const QString& sql : trials) {
                    db_.refused_.clear();
                    db_.refusedBy_.clear();
                    const bool ok = prepare(db_, sql);
                    if (!db_.refused_.isEmpty()) {
                        if (pass == 0)
                            why = QStringLiteral("la tabla %1 no se permite porque su definición (un valor por omisión, "
                                                 "un campo calculado o una regla) intenta %2")
                                      .arg(o.name, reaches());
                        else
                            why = QStringLiteral("el disparador %1 no se permite porque intenta %2")
                                      .arg(db_.refusedBy_.isEmpty() ? its.join(QStringLiteral(", ")) : db_.refusedBy_,
                                           reaches());
                        break;
                    }
                    if (ok) continue;
                    if (pass == 0)
                        why = QStringLiteral("la tabla %1 dejaría de funcionar: su definición usa un campo o una función "
                                             "que no existe")
                                  .arg(o.name);
                    else
                        why = QStringLiteral("%1 %2 dejaría de funcionar (se dispara al cambiar la tabla %3): usa una "
                                             "tabla o un campo que no existe")
                                  .arg(its.size() == 1 ? QStringLiteral("el disparador") : QStringLiteral("uno de los disparadores"),
                                       its.join(QStringLiteral(", ")), o.name);
                    break;
                }
            }
            if (!why.isEmpty()) break;
        }
        if (!why.isEmpty()) break;
    }
    enableTriggers(triggers);
    db_.refused_.clear();
    db_.refusedBy_.clear();
    return why;
}

QString UserSqlGuard::faultsOf(Database& db, ProgramFile kind) {
    // The file's own objects: a file with links reaches the central file's, which are not its.
    const Objects& own = ownObjects(kind);
    if (db.engineHandle()) {
        Database::Trusted trusted(db);
        for (const auto& [key, words] : objectsOf(layerPreparer(db), {QStringLiteral("main")}))
            if (!own.count(key)) return words;
    }
    UserSqlGuard g(db, UserSql::Script);
    return g.compileAll();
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
    if (!altered.empty()) {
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
    // Nothing added to the program's objects.
    for (const auto& [key, words] : programObjects(db_))
        if (!objects_.count(key)) return fails(QStringLiteral("no se permite ") + words + QStringLiteral("; no se hizo el cambio"));
    // The program's own tables and columns, in every file.
    const QStringList now = programSchema(db_);
    for (const QString& k : required_) {
        if (now.contains(k)) continue;
        const QStringList p = k.split(u'\t');
        QString file = QFileInfo(db_.path()).fileName();
        for (const Database::Attached& a : db_.attached_)
            if (a.alias == p.value(0)) file = QFileInfo(a.path).fileName();
        const QString what = p.value(2).isEmpty()
                                 ? QStringLiteral("la tabla %1 del archivo %2").arg(p.value(1), file)
                                 : QStringLiteral("el campo %1 de la tabla %2 del archivo %3").arg(p.value(2), p.value(1), file);
        return fails(QStringLiteral("el programa dejaría de funcionar: necesita %1; no se hizo el cambio").arg(what));
    }
    const QString why = compileAll();
    if (!why.isEmpty()) return fails(why + QStringLiteral("; no se hizo el cambio"));
    return true;
}

}  // namespace db
