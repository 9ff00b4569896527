// The guard on a person's SQL, tested against what the engine offers: every function and pragma
// the engine lists and every action its authorizer can ask about is either admitted on purpose
// or refused, and an engine that brings a name this file does not know fails here before it can
// open a door.

#include "platform/db/database.h"
#include "platform/db/script.h"
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

using namespace db;

namespace {

QSet<QString> conjunto(std::initializer_list<const char*> nombres) {
    QSet<QString> s;
    for (const char* n : nombres) s.insert(QString::fromLatin1(n));
    return s;
}

// What a person's statement is meant to call.
const QSet<QString> kFuncionesAdmitidas = conjunto({
    "abs", "changes", "char", "coalesce", "format", "glob", "hex", "ifnull", "iif", "instr", "last_insert_rowid",
    "length", "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif", "printf", "quote", "random",
    "randomblob", "replace", "round", "rtrim", "sign", "soundex", "substr", "substring", "total_changes", "trim",
    "typeof", "unicode", "unlikely", "upper", "zeroblob", "avg", "count", "group_concat", "sum", "total",
    "row_number", "rank", "dense_rank", "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value",
    "last_value", "nth_value", "date", "time", "datetime", "julianday", "unixepoch", "strftime", "current_date",
    "current_time", "current_timestamp", "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil",
    "ceiling", "cos", "cosh", "degrees", "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power",
    "radians", "sin", "sinh", "sqrt", "tan", "tanh", "trunc", "json", "json_array", "json_array_length",
    "json_extract", "json_insert", "json_object", "json_patch", "json_quote", "json_remove", "json_replace",
    "json_set", "json_type", "json_valid", "json_group_array", "json_group_object", "->", "->>",
});
// What the engine or the program registers and a person's statement never calls.
const QSet<QString> kFuncionesRehusadas = conjunto({
    "load_extension", "fts3_tokenizer", "match", "snippet", "offsets", "matchinfo", "optimize", "fts5",
    "fts5_source_id", "bm25", "highlight", "rtreecheck", "rtreedepth", "rtreenode", "sqlite_version",
    "sqlite_source_id", "sqlite_compileoption_get", "sqlite_compileoption_used", "sqlite_log", "subtype",
    "mayusculas", "letras",
});

const QSet<QString> kPragmasAdmitidos = conjunto({
    "table_info", "table_xinfo", "index_list", "index_info", "index_xinfo", "foreign_key_list",
    "foreign_key_check", "integrity_check", "quick_check",
});
const QSet<QString> kPragmasRehusados = conjunto({
    "analysis_limit", "application_id", "auto_vacuum", "automatic_index", "busy_timeout", "cache_size",
    "cache_spill", "case_sensitive_like", "cell_size_check", "checkpoint_fullfsync", "collation_list",
    "compile_options", "count_changes", "data_version", "database_list", "default_cache_size",
    "defer_foreign_keys", "empty_result_callbacks", "encoding", "foreign_keys", "freelist_count",
    "full_column_names", "fullfsync", "function_list", "hard_heap_limit", "ignore_check_constraints",
    "incremental_vacuum", "journal_mode", "journal_size_limit", "legacy_alter_table", "locking_mode",
    "max_page_count", "mmap_size", "module_list", "optimize", "page_count", "page_size", "pragma_list",
    "query_only", "read_uncommitted", "recursive_triggers", "reverse_unordered_selects", "schema_version",
    "secure_delete", "short_column_names", "shrink_memory", "soft_heap_limit", "synchronous", "table_list",
    "temp_store", "temp_store_directory", "threads", "trusted_schema", "user_version", "wal_autocheckpoint",
    "wal_checkpoint", "writable_schema",
});

class UserGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        bd = Database::create(dir.filePath("g.db"), "clave");
        ASSERT_TRUE(bd);
        ASSERT_TRUE(bd->exec("CREATE TABLE t (a INTEGER, b TEXT)"));
        ASSERT_TRUE(bd->exec("INSERT INTO t VALUES (1, '{}')"));
    }
    // Runs `sql` under the guard: "" when it was admitted (whatever the engine then said), else
    // what the guard refused.
    QString Rehusa(const QString& sql, UserSql clase = UserSql::Script) {
        UserSqlGuard g(*bd, clase);
        Error e;
        bd->exec(sql, {}, &e);
        return g.refused();
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> bd;
};

}  // namespace

TEST_F(UserGuardTest, EveryFunctionTheEngineListsIsAdmittedOnlyWhenListed) {
    auto filas = bd->select("PRAGMA function_list");
    ASSERT_TRUE(filas);
    ASSERT_GT(filas->size(), 100u);
    QSet<QString> vistas;
    for (const Row& f : *filas) {
        const QString nombre = f.text("name").toLower();
        vistas.insert(nombre);
        EXPECT_TRUE(kFuncionesAdmitidas.contains(nombre) || kFuncionesRehusadas.contains(nombre))
            << "the engine offers a function this list does not know: " << nombre.toStdString();
        int n = int(f.integer("narg"));
        if (n < 0) n = 1;
        QStringList valores;
        for (int i = 0; i < n; ++i) valores << "a";
        QString sql = nombre.startsWith(u'-')
                          ? QStringLiteral("UPDATE t SET b = (b %1 '$')").arg(nombre)
                          : QStringLiteral("UPDATE t SET b = (SELECT %1(%2)%3 FROM t)")
                                .arg(nombre, valores.join(", "),
                                     f.text("type") == "w" ? QStringLiteral(" OVER ()") : QString());
        const QString rehusa = Rehusa(sql);
        EXPECT_EQ(rehusa.isEmpty(), kFuncionesAdmitidas.contains(nombre)) << sql.toStdString() << " -> " << rehusa.toStdString();
        if (!rehusa.isEmpty()) { EXPECT_EQ(rehusa, QStringLiteral("no se permite la función ") + f.text("name")); }
    }
    QSet<QString> lista;
    for (const QString& f : UserSqlGuard::admittedFunctions())
        if (!f.startsWith("sqlite_")) lista.insert(f);
    EXPECT_EQ(lista, kFuncionesAdmitidas);
    EXPECT_TRUE(vistas.contains("fts3_tokenizer"));
    EXPECT_TRUE(vistas.contains("mayusculas"));  // the program's own, refused too
    // The engine's ALTER TABLE helpers the guard lets the engine call are refused to a statement.
    for (const char* interna : {"sqlite_rename_table", "sqlite_rename_column", "sqlite_drop_column"})
        EXPECT_FALSE(bd->exec(QStringLiteral("UPDATE t SET b = %1(1, 2, 3, 4, 5, 6, 7)").arg(interna))) << interna;
}

TEST_F(UserGuardTest, EveryPragmaIsRefusedButTheListedOnesInAScriptAndNoneInTheConsole) {
    auto filas = bd->select("PRAGMA pragma_list");
    ASSERT_TRUE(filas);
    for (const Row& f : *filas) {
        const QString nombre = f.text("name").toLower();
        EXPECT_TRUE(kPragmasAdmitidos.contains(nombre) || kPragmasRehusados.contains(nombre))
            << "the engine offers a pragma this list does not know: " << nombre.toStdString();
        const QString sql = QStringLiteral("PRAGMA %1(t)").arg(nombre);
        EXPECT_EQ(Rehusa(sql).isEmpty(), kPragmasAdmitidos.contains(nombre)) << sql.toStdString();
        EXPECT_EQ(Rehusa(sql, UserSql::Console), QStringLiteral("no se permite PRAGMA ") + nombre);
        if (kPragmasAdmitidos.contains(nombre)) {
            EXPECT_EQ(Rehusa(QStringLiteral("PRAGMA %1('_dbpassword')").arg(nombre)),
                      QStringLiteral("no se permite PRAGMA %1 sobre la tabla interna del archivo _dbpassword").arg(nombre));
        }
    }
    const QStringList admitidos = UserSqlGuard::admittedPragmas();
    EXPECT_EQ(QSet<QString>(admitidos.begin(), admitidos.end()), kPragmasAdmitidos);
}

TEST_F(UserGuardTest, EveryActionTheAuthorizerCanAskAboutIsRefusedButTheListedOnes) {
    // Ordinary tables, indexes, views and triggers; reads and writes; maintenance; WITH RECURSIVE;
    // the listed functions; in a script, the listed pragmas and transaction control.
    const QSet<int> ambos = {SQLITE_CREATE_INDEX,      SQLITE_CREATE_TABLE,      SQLITE_CREATE_TEMP_INDEX,
                             SQLITE_CREATE_TEMP_TABLE, SQLITE_CREATE_TEMP_TRIGGER, SQLITE_CREATE_TEMP_VIEW,
                             SQLITE_CREATE_TRIGGER,    SQLITE_CREATE_VIEW,       SQLITE_DELETE,
                             SQLITE_DROP_INDEX,        SQLITE_DROP_TABLE,        SQLITE_DROP_TEMP_INDEX,
                             SQLITE_DROP_TEMP_TABLE,   SQLITE_DROP_TEMP_TRIGGER, SQLITE_DROP_TEMP_VIEW,
                             SQLITE_DROP_TRIGGER,      SQLITE_DROP_VIEW,         SQLITE_INSERT,
                             SQLITE_READ,              SQLITE_SELECT,            SQLITE_UPDATE,
                             SQLITE_ALTER_TABLE,       SQLITE_REINDEX,           SQLITE_ANALYZE,
                             SQLITE_FUNCTION,          SQLITE_RECURSIVE};
    QSet<int> script = ambos;
    script += {SQLITE_PRAGMA, SQLITE_TRANSACTION, SQLITE_SAVEPOINT};
    // SQLITE_COPY (0) up to well past the last code this engine knows: a later one stays out.
    for (int accion = 0; accion <= 64; ++accion) {
        EXPECT_EQ(UserSqlGuard::admitsAction(accion, UserSql::Script), script.contains(accion)) << accion;
        EXPECT_EQ(UserSqlGuard::admitsAction(accion, UserSql::Console), ambos.contains(accion)) << accion;
    }
}

TEST_F(UserGuardTest, EveryConnectionCarriesTheEnginesDefencesAndNoModule) {
    EXPECT_EQ(bd->scalar("PRAGMA trusted_schema")->toInt(), 0);
    auto modulos = bd->select("PRAGMA module_list");
    ASSERT_TRUE(modulos);
    for (const Row& m : *modulos)
        EXPECT_TRUE(m.text("name").startsWith("pragma_") || m.text("name") == "json_each" || m.text("name") == "json_tree")
            << m.text("name").toStdString();
    EXPECT_EQ(Rehusa("UPDATE t SET b = (SELECT value FROM json_each('[1]'))"),
              "no se permite leer la tabla virtual json_each: el programa no usa tablas virtuales");
    // Not even the layer's own connection makes a virtual table or writes the schema table.
    Error e;
    EXPECT_FALSE(bd->exec("CREATE VIRTUAL TABLE f USING fts4(x)", {}, &e));
    EXPECT_FALSE(bd->exec("PRAGMA writable_schema = 1; UPDATE sqlite_master SET sql = '' WHERE name = 't'"));
    ASSERT_TRUE(bd->exec("PRAGMA writable_schema = 1"));
    EXPECT_FALSE(bd->exec("UPDATE sqlite_master SET sql = '' WHERE name = 't'"));
    // Nor calls what could load code or reach memory, not even in a saved query a file brought.
    EXPECT_FALSE(bd->scalar("SELECT fts3_tokenizer('simple')", {}, &e));
    EXPECT_EQ(e.message, "no se permite la función fts3_tokenizer");
    ASSERT_TRUE(bd->exec("CREATE TEMP VIEW v AS SELECT load_extension('x') AS x"));
    EXPECT_FALSE(bd->select("SELECT * FROM v", {}, &e));
    EXPECT_EQ(e.message, "la vista v: no se permite la función load_extension");
    // Nor reads the layer's tables but through its own statements.
    EXPECT_FALSE(bd->select("SELECT Password FROM _dbpassword", {}, &e));
    EXPECT_EQ(e.message, "no se permite leer la tabla interna del archivo _dbpassword");
    EXPECT_EQ(testutil::Crudo(bd->path(), "SELECT Password FROM _dbpassword"), QStringList{"clave"});
}

// A person's statement ends: the engine's steps are counted while a guard lives and the statement
// stops past the bound, or past the file's growth bound, or when the person cancels; the program's
// own statements are not counted at all.
TEST_F(UserGuardTest, APersonsStatementStopsAtTheBoundOfStepsOrGrowthOrWhenCancelled) {
    const UserSqlBounds antes = UserSqlGuard::bounds();
    UserSqlGuard::setBounds({2'000'000, 256 * 1024});
    const QString sinFin = "INSERT INTO t (a) SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                           "FROM c WHERE x < 2000000000) SELECT x FROM c)";
    {
        UserSqlGuard g(*bd, UserSql::Script);
        Error e;
        EXPECT_FALSE(bd->exec(sinFin, {}, &e));
        EXPECT_TRUE(g.explain(&e));
        EXPECT_GT(g.steps(), 2'000'000);
        EXPECT_LE(g.steps(), 2'001'000);
        EXPECT_EQ(e.message, "la instrucción se detuvo: pasó de 2,000,000 pasos del motor de datos sin terminar");
    }
    {
        // A statement well inside the bound runs and is not explained away.
        UserSqlGuard g(*bd, UserSql::Script);
        EXPECT_TRUE(bd->exec("INSERT INTO t (a) SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                             "SELECT x + 1 FROM c WHERE x < 1000) SELECT x FROM c)"));
        EXPECT_LT(g.steps(), 100'000);
        Error e;
        EXPECT_FALSE(g.explain(&e));
    }
    const qint64 tamano = QFileInfo(bd->path()).size();
    {
        UserSqlGuard g(*bd, UserSql::Script);
        Error e;
        EXPECT_FALSE(bd->exec("INSERT INTO t (b) SELECT hex(randomblob(100)) FROM (WITH RECURSIVE c(x) AS (SELECT 1 "
                              "UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)",
                              {}, &e));
        EXPECT_TRUE(g.explain(&e));
        EXPECT_EQ(e.message, "la instrucción se detuvo: el archivo crecería más de lo que se permite en un día (0 MB, o "
                             "el tamaño del archivo si es mayor)");
    }
    EXPECT_LE(QFileInfo(bd->path()).size(), tamano + std::max<qint64>(256 * 1024, tamano) + 8192);
    EXPECT_EQ(bd->scalar("SELECT count(*) FROM t")->toInt(), 2);
    {
        // Cancelled as a busy wait is, and read at every call of the progress handler: the third
        // call stops it.
        LockWait w;
        w.serveEvents = false;
        int preguntas = 0;
        w.cancelled = [&] { return ++preguntas == 3; };
        UserSqlGuard g(*bd, UserSql::Console, w);
        Error e;
        EXPECT_FALSE(bd->exec(sinFin, {}, &e));
        EXPECT_TRUE(g.explain(&e));
        EXPECT_EQ(e.kind, ErrorKind::Cancelled);
        EXPECT_EQ(e.message, "la instrucción se detuvo porque usted la canceló");
        EXPECT_EQ(g.steps(), 30);
    }
    // The program's own statements carry no bound: the handler went with the guard.
    EXPECT_TRUE(bd->exec("INSERT INTO t (a) SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + "
                         "1 FROM c WHERE x < 300000) SELECT x FROM c)"));
    EXPECT_EQ(bd->scalar("SELECT a FROM t WHERE rowid = 3")->toLongLong(), 300000);
    {
        // Growth is counted over a whole session: the second statement of one finds the bound
        // the first one used up.
        UserSqlSession sesion;
        const QString crece = "INSERT INTO t (b) SELECT hex(randomblob(1000)) FROM (WITH RECURSIVE c(x) AS (SELECT 1 "
                              "UNION ALL SELECT x + 1 FROM c WHERE x < 100) SELECT x FROM c)";
        int hechas = 0;
        for (int i = 0; i < 20; ++i) {
            UserSqlGuard g(*bd, UserSql::Script, {}, &sesion);
            hechas += bd->exec(crece) ? 1 : 0;
        }
        EXPECT_LT(hechas, 20);
        EXPECT_GT(hechas, 0);
    }
    UserSqlGuard::setBounds(antes);
}

// What a statement leaves is checked from the outside: a program table or column gone, a trigger
// that no longer compiles, a default that calls a refused function; the engine's own tables keep
// the layer's tables and the saved queries' text out of reach.
TEST_F(UserGuardTest, TheCheckAfterAStatementNamesWhatItWouldBreak) {
    ASSERT_TRUE(bd->exec("CREATE TABLE Vendedores (IdVendedor INTEGER PRIMARY KEY, NombreVendedor TEXT)"));
    ASSERT_TRUE(bd->exec("CREATE TABLE f9 (Password)"));
    ASSERT_TRUE(bd->exec("CREATE TABLE robo9 (x)"));
    ASSERT_TRUE(bd->exec("CREATE TRIGGER t9 AFTER INSERT ON t BEGIN INSERT INTO robo9 SELECT Password FROM f9; END"));
    auto corre = [&](const QString& sql) {
        UserSqlGuard g(*bd, UserSql::Console);
        EXPECT_TRUE(bd->beginWrite());
        Error e;
        const bool ok = bd->exec(sql, {}, &e) && g.check(&e);
        if (ok)
            bd->commit();
        else
            bd->rollback();
        return ok ? QString() : e.message;
    };
    EXPECT_EQ(corre("DROP TABLE f9"), "el disparador t9 dejaría de funcionar (se dispara al cambiar la tabla t): usa una "
                                      "tabla o un campo que no existe; no se hizo el cambio");
    EXPECT_EQ(bd->scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('f9', 't9')")->toInt(), 2);
    EXPECT_EQ(corre("DROP TABLE Vendedores"),
              "el programa dejaría de funcionar: necesita la tabla Vendedores del archivo g.db; no se hizo el cambio");
    EXPECT_EQ(corre("ALTER TABLE Vendedores DROP COLUMN NombreVendedor"),
              "el programa dejaría de funcionar: necesita el campo NombreVendedor de la tabla Vendedores del archivo g.db; "
              "no se hizo el cambio");
    EXPECT_EQ(corre("CREATE TABLE d (a TEXT DEFAULT (sqlite_source_id()))"),
              "la tabla d no se permite porque su definición (un valor por omisión, un campo calculado o una regla) "
              "intenta la función sqlite_source_id; no se hizo el cambio");
    EXPECT_EQ(corre("INSERT INTO robo9 SELECT sql FROM sqlite_master"),
              "no se permite leer el texto de las definiciones (sqlite_master.sql): trae el de las tablas internas del "
              "archivo y el de las consultas guardadas");
    ASSERT_TRUE(bd->exec("CREATE TABLE q (a)"));
    ASSERT_TRUE(bd->exec("CREATE TEMP VIEW consulta AS SELECT a FROM q"));
    EXPECT_TRUE(corre("INSERT INTO robo9 SELECT sql FROM sqlite_temp_master").contains("el texto de las definiciones"));
    EXPECT_EQ(corre("DROP TABLE q"),
              "la vista consulta dejaría de funcionar: lee una tabla o un campo que no existe; no se hizo el cambio");
    // Only what names the changed table is compiled, found by its name as the engine reads names:
    // capitals or not for A to Z alone, so a view over "AÑO" is found and one over "Año" is not.
    ASSERT_TRUE(bd->exec("CREATE TABLE \"AÑO\" (a)"));
    ASSERT_TRUE(bd->exec("CREATE TABLE \"Año\" (a)"));
    ASSERT_TRUE(bd->exec("CREATE VIEW porAnio AS SELECT a FROM \"aÑo\""));
    ASSERT_TRUE(bd->exec("CREATE VIEW otroAnio AS SELECT a FROM \"Año\""));
    EXPECT_EQ(corre("DROP TABLE \"AÑO\""),
              "la vista porAnio dejaría de funcionar: lee una tabla o un campo que no existe; no se hizo el cambio");
    EXPECT_EQ(corre("ALTER TABLE \"Año\" RENAME TO Anio"), "");
    EXPECT_EQ(bd->scalar("SELECT count(*) FROM otroAnio")->toInt(), 0);
    // What a person may: a rename the engine completes by reading the definitions itself, the
    // trigger dropped, then its table.
    EXPECT_EQ(corre("ALTER TABLE robo9 RENAME TO robo10"), "");
    EXPECT_EQ(corre("ALTER TABLE robo10 RENAME TO robo9"), "");
    EXPECT_EQ(corre("DROP TRIGGER t9"), "");
    EXPECT_EQ(corre("DROP TABLE f9"), "");
    // Statistics: ANALYZE passes over the layer's tables; no statement reads or plants them.
    ASSERT_TRUE(bd->exec("CREATE INDEX it ON t(a)"));
    EXPECT_EQ(Rehusa("ANALYZE"), "");
    EXPECT_EQ(Rehusa("INSERT INTO robo9 SELECT tbl FROM sqlite_stat1"),
              "no se permite leer ni cambiar las estadísticas del motor (sqlite_stat1): ANALYZE las calcula");
    EXPECT_EQ(Rehusa("INSERT INTO sqlite_stat1 VALUES ('_links', NULL, '9')"),
              "no se permite leer ni cambiar las estadísticas del motor (sqlite_stat1): ANALYZE las calcula");
    EXPECT_EQ(testutil::Crudo(bd->path(), "SELECT count(*) FROM sqlite_stat1 WHERE tbl LIKE '\\_%' ESCAPE '\\'"),
              QStringList{"0"});
}

namespace {
// A clock that moves one millisecond each time a bound reads it: what a statement and its check
// cost shows as the reads they make, the same on every run and on any machine.
qint64 lecturas = 0;
qint64 relojPorLecturas() { return ++lecturas; }
}  // namespace

// The line's time bound covers the check after the statement. A statement that changes rows alone
// reads no definition, however many views a person keeps; one that changes a table all of them
// name has each of them compiled, and past the line's deadline that check stops and the statement
// is undone as a statement past it is.
TEST_F(UserGuardTest, TheLinesDeadlineCoversTheCheckAfterItWhateverViewsThePersonKeeps) {
    ASSERT_TRUE(bd->exec("CREATE TABLE precios (clave INTEGER PRIMARY KEY, precio REAL)"));
    ASSERT_TRUE(bd->exec("CREATE TABLE otra (x)"));
    ASSERT_TRUE(bd->exec("INSERT INTO precios SELECT value, value * 1.5 FROM json_each('[1,2,3,4,5,6,7,8,9]')"));
    constexpr int kVistas = 2'000;
    ASSERT_TRUE(bd->beginWrite());
    for (int i = 0; i < kVistas; ++i)
        ASSERT_TRUE(bd->exec(QStringLiteral("CREATE VIEW v%1 AS SELECT clave, precio * %1 AS p FROM precios WHERE clave > %1")
                                 .arg(i)));
    ASSERT_TRUE(bd->commit());
    const UserSqlBounds antes = UserSqlGuard::bounds();
    UserSqlGuard::setClock(&relojPorLecturas);
    // Runs `sql` as a line does: the statement and its check in one transaction, undone on failure;
    // the clock's reads it took come back in `costo`.
    auto corre = [&](const QString& sql, qint64* costo = nullptr) {
        lecturas = 0;
        EXPECT_TRUE(bd->beginWrite());
        UserSqlGuard g(*bd, UserSql::Console);
        Error e;
        bool ok = bd->exec(sql, {}, &e) && g.check(&e);
        if (!ok) g.explain(&e);
        if (ok)
            ok = bd->commit(&e);
        else
            bd->rollback();
        if (costo) *costo = lecturas;
        return ok ? QString() : e.message;
    };
    UserSqlBounds b = antes;
    b.deadlineMs = 1'000'000;
    UserSqlGuard::setBounds(b);
    qint64 fila = 0, ajena = 0, nombrada = 0;
    EXPECT_EQ(corre("UPDATE precios SET precio = 2.5 WHERE clave = 4", &fila), "");
    EXPECT_EQ(corre("CREATE INDEX otra_x ON otra(x)", &ajena), "");
    EXPECT_EQ(corre("ALTER TABLE precios ADD COLUMN nota TEXT", &nombrada), "");
    // A row's change reads nothing of the views; a change no view names reads their names alone;
    // a change every view names compiles them all.
    EXPECT_LT(fila, 40);
    EXPECT_GE(nombrada, kVistas);
    EXPECT_LT(ajena, nombrada / 2);
    // With the deadline between what the row's change and the named change cost, the first runs
    // and the second is stopped by its check and undone.
    b.deadlineMs = (ajena + nombrada) / 2;
    UserSqlGuard::setBounds(b);
    EXPECT_EQ(corre("UPDATE precios SET precio = 3.5 WHERE clave = 4"), "");
    EXPECT_EQ(corre("CREATE INDEX otra_x2 ON otra(x)"), "");
    const QString detenida = corre("ALTER TABLE precios ADD COLUMN otra_nota TEXT");
    EXPECT_TRUE(detenida.startsWith(QStringLiteral("la instrucción se detuvo: pasó de %L1 segundos sin terminar")
                                        .arg(double(b.deadlineMs) / 1000.0, 0, 'g', 3)))
        << detenida.toStdString();
    EXPECT_EQ(bd->scalar("SELECT count(*) FROM pragma_table_info('precios') WHERE name = 'otra_nota'")->toInt(), 0);
    EXPECT_EQ(bd->scalar("SELECT precio FROM precios WHERE clave = 4")->toDouble(), 3.5);
    UserSqlGuard::setClock(nullptr);
    UserSqlGuard::setBounds(antes);
}

// Growth over a day is the file's own figure: every start of the program (a new session, the file
// opened again) and every other terminal counts from the size the day's first statement found, and
// a new day starts again. A figure a file brings that is larger than the file cannot widen it.
TEST_F(UserGuardTest, TheDaysGrowthIsCountedInTheFileAcrossStartsAndTerminals) {
    const UserSqlBounds antes = UserSqlGuard::bounds();
    UserSqlBounds b = antes;
    b.growthBytes = 256 * 1024;
    UserSqlGuard::setBounds(b);
    const QString ruta = bd->path();
    const QString crece = "INSERT INTO t (b) SELECT hex(randomblob(1000)) FROM (WITH RECURSIVE c(x) AS (SELECT 1 "
                          "UNION ALL SELECT x + 1 FROM c WHERE x < 50) SELECT x FROM c)";
    // One start of the program: its own session, the file opened anew, as much growth as it gets.
    auto arranque = [&](Database& d) {
        UserSqlSession sesion;
        int hechas = 0;
        for (int i = 0; i < 30; ++i) {
            UserSqlGuard g(d, UserSql::Script, {}, &sesion);
            hechas += d.exec(crece) ? 1 : 0;
        }
        return hechas;
    };
    // Looking a file over (a file brought in) writes nothing to it.
    EXPECT_EQ(UserSqlGuard::faultsOf(*bd, ProgramFile::Branch, false), "");
    EXPECT_EQ(testutil::Crudo(ruta, "SELECT count(*) FROM sqlite_master WHERE name = '_growth'"), QStringList{"0"});
    const qint64 inicio = QFileInfo(ruta).size();
    EXPECT_GT(arranque(*bd), 0);
    EXPECT_EQ(testutil::Crudo(ruta, "SELECT Day, Bytes FROM _growth"),
              QStringList({QDate::currentDate().toString(Qt::ISODate) + "|" + QString::number(inicio)}));
    for (int vez = 0; vez < 3; ++vez) {
        bd.reset();
        bd = Database::open(ruta, "clave");
        ASSERT_TRUE(bd);
        EXPECT_EQ(arranque(*bd), 0) << "arranque " << vez + 2;
    }
    // Another terminal on the same file finds the same figure.
    auto otra = Database::open(ruta, "clave");
    ASSERT_TRUE(otra);
    EXPECT_EQ(arranque(*otra), 0);
    otra.reset();
    EXPECT_LE(QFileInfo(ruta).size(), inicio + b.growthBytes + 8192);
    // A figure larger than the file (one a file brought in) counts as the file's size now.
    const qint64 ahora = QFileInfo(ruta).size();
    ASSERT_EQ(testutil::Crudo(ruta, "UPDATE _growth SET Bytes = 1000000000"), QStringList());
    bd.reset();
    bd = Database::open(ruta, "clave");
    EXPECT_GT(arranque(*bd), 0);
    EXPECT_LE(QFileInfo(ruta).size(), 2 * ahora + 8192);
    // A new day: the day's first statement takes the file's size then.
    ASSERT_EQ(testutil::Crudo(ruta, "UPDATE _growth SET Day = '2000-01-01'"), QStringList());
    bd.reset();
    bd = Database::open(ruta, "clave");
    const qint64 nuevoDia = QFileInfo(ruta).size();
    EXPECT_GT(arranque(*bd), 0);
    EXPECT_EQ(testutil::Crudo(ruta, "SELECT Day, Bytes FROM _growth"),
              QStringList({QDate::currentDate().toString(Qt::ISODate) + "|" + QString::number(nuevoDia)}));
    // The figure is the layer's: a person's statement neither reads nor changes it.
    EXPECT_NE(Rehusa("UPDATE _growth SET Bytes = 0"), "");
    EXPECT_NE(Rehusa("INSERT INTO t (b) SELECT Day FROM _growth"), "");
    const std::vector<TableInfo> tablas = bd->tables();
    EXPECT_FALSE(std::any_of(tablas.begin(), tablas.end(), [](const TableInfo& t) { return t.name.startsWith('_'); }));
    UserSqlGuard::setBounds(antes);
}
