// The guard around SQL a person types: SQLite's authorizer admits, at prepare time, only what the
// list below allows, so no spelling, quoting or nesting of a name gets past it, and whatever a
// later engine adds stays out until it is listed.

#include "platform/db/database.h"
#include "platform/db/internal.h"
#include "platform/db/script.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace db {

namespace {

using detail::layerTable;

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// VACUUM copies the file through a scratch file SQLite attaches under this name.
constexpr const char* kVacuumSchema = "vacuum_db";

// The engine's functions a person's statement may call: core scalar, aggregate, window, date,
// math and JSON functions. Not listed, so refused: load_extension, fts3_tokenizer, the full-text
// and R*Tree functions (match, snippet, offsets, matchinfo, optimize, fts5, bm25, highlight,
// rtree*), the engine's introspection (sqlite_version, sqlite_source_id, sqlite_compileoption_*,
// sqlite_log, subtype) and the program's own (MAYUSCULAS).
const QSet<QString>& functions() {
    static const QSet<QString> s = [] {
        QSet<QString> f;
        for (const char* n :
             {// core scalar
              "abs", "changes", "char", "coalesce", "format", "glob", "hex", "ifnull", "iif", "instr",
              "last_insert_rowid", "length", "like", "likelihood", "likely", "lower", "ltrim", "max", "min",
              "nullif", "printf", "quote", "random", "randomblob", "replace", "round", "rtrim", "sign",
              "soundex", "substr", "substring", "total_changes", "trim", "typeof", "unicode", "unlikely",
              "upper", "zeroblob",
              // aggregate
              "avg", "count", "group_concat", "sum", "total",
              // window
              "row_number", "rank", "dense_rank", "percent_rank", "cume_dist", "ntile", "lag", "lead",
              "first_value", "last_value", "nth_value",
              // date and time
              "date", "time", "datetime", "julianday", "unixepoch", "strftime", "current_date",
              "current_time", "current_timestamp",
              // math
              "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh",
              "degrees", "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power", "radians",
              "sin", "sinh", "sqrt", "tan", "tanh", "trunc",
              // JSON
              "json", "json_array", "json_array_length", "json_extract", "json_insert", "json_object",
              "json_patch", "json_quote", "json_remove", "json_replace", "json_set", "json_type",
              "json_valid", "json_group_array", "json_group_object", "->", "->>",
              // the engine's own, which it calls for ALTER TABLE and refuses to anyone else
              "sqlite_rename_column", "sqlite_rename_table", "sqlite_rename_test", "sqlite_drop_column",
              "sqlite_rename_quotefix"})
            f.insert(QString::fromLatin1(n));
        return f;
    }();
    return s;
}

// PRAGMAs a synchronisation script may run: descriptions and checks, none that changes the file
// or the connection.
const QSet<QString>& pragmas() {
    static const QSet<QString> s = {
        QStringLiteral("table_info"),       QStringLiteral("table_xinfo"),       QStringLiteral("index_list"),
        QStringLiteral("index_info"),       QStringLiteral("index_xinfo"),       QStringLiteral("foreign_key_list"),
        QStringLiteral("foreign_key_check"), QStringLiteral("integrity_check"), QStringLiteral("quick_check"),
    };
    return s;
}

// The engine's limits while a person's statement runs: generous for any shop's statement, low
// enough that none ties up the program's memory or stack. A value's length and the statement's
// text come from the bounds (UserSqlBounds); a LIKE or GLOB pattern of 100 characters against a
// value of 100 KB takes about a hundredth of a second.
constexpr int kLikePattern = 100;
constexpr std::pair<int, int> kLimits[] = {
    {SQLITE_LIMIT_EXPR_DEPTH, 100},         {SQLITE_LIMIT_COMPOUND_SELECT, 50},
    {SQLITE_LIMIT_VDBE_OP, 5'000'000},      {SQLITE_LIMIT_FUNCTION_ARG, 32},
    {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kLikePattern}, {SQLITE_LIMIT_VARIABLE_NUMBER, 100},
    {SQLITE_LIMIT_TRIGGER_DEPTH, 10},
};

// Actions that change a definition, the file's schema; `temp` counts the temporary ones too.
bool definition(int action, bool temp = false) {
    if (temp) switch (action) {
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_DROP_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_ANALYZE:  // makes the statistics' table the first time
            return true;
        default:
            break;
        }
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
        return true;
    default:
        return false;
    }
}

// A file attached to the person's (the central one), not VACUUM's scratch copy.
bool otherFile(const char* schema) {
    if (!schema || !*schema) return false;
    return qstricmp(schema, "main") != 0 && qstricmp(schema, "temp") != 0 && qstrcmp(schema, kVacuumSchema) != 0;
}

bool definitionsTable(const char* t) {
    for (const char* n : {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_temp_schema"})
        if (qstricmp(t, n) == 0) return true;
    return false;
}

UserSqlBounds& currentBounds() {
    static UserSqlBounds b;
    return b;
}

// Engine steps between two calls of the handle's progress handler while a guard lives (stop.cpp).
constexpr int kProgressEvery = 10;
// How often the window is served while a statement runs (repainted, its keys and clicks taken),
// and how long a statement runs before its status shows.
constexpr qint64 kServeEveryMs = 40;

// Prepares (never runs) `sql`; `use` sees the statement when it compiled.
using detail::bindText;
using detail::column;
using detail::prepare;

qint64 (*clockNow)() = nullptr;

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 clockMs() { return clockNow ? clockNow() : steadyMs(); }

qint64 pragmaNumber(Database& db, const QString& schema, const char* pragma) {
    qint64 v = 0;
    prepare(db, QStringLiteral("PRAGMA %1.%2").arg(detail::quoteIdent(schema), QLatin1String(pragma)),
            [&](sqlite3_stmt* st) {
                if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
            });
    return v;
}

}  // namespace

std::vector<std::pair<QString, QString>> detail::filesOf(Database& db) {
    std::vector<std::pair<QString, QString>> files;
    prepare(db, QStringLiteral("PRAGMA database_list"), [&](sqlite3_stmt* st) {
        while (sqlite3_step(st) == SQLITE_ROW) files.push_back({column(st, 1), column(st, 2)});
    });
    if (std::none_of(files.begin(), files.end(), [](const auto& f) { return f.first == QLatin1String("temp"); }))
        files.push_back({QStringLiteral("temp"), QString()});
    return files;
}

qint64 UserSqlSession::start(const QString& path, qint64 now) {
    const QDate today = QDate::currentDate();
    Start& s = start_[detail::canonicalPath(path)];
    if (s.day != today) s = {today, now};
    return s.bytes;
}

UserSqlSession& UserSqlSession::program() {
    static UserSqlSession s;
    return s;
}

UserSqlGuard::UserSqlGuard(Database& db, UserSql kind, const LockWait& wait, UserSqlSession* session)
    : db_(db), kind_(kind), wait_(wait), session_(session) {
    install(true);
}

UserSqlGuard::UserSqlGuard(Database& db, Inspecting)
    : db_(db), kind_(UserSql::Script), session_(nullptr), inspecting_(true) {
    install(true);
}

UserSqlBounds UserSqlGuard::bounds() { return currentBounds(); }

void UserSqlGuard::setBounds(const UserSqlBounds& b) { currentBounds() = b; }

void UserSqlGuard::setClock(qint64 (*now)()) { clockNow = now; }

qint64 UserSqlGuard::now() const { return clockMs(); }

qint64 UserSqlGuard::transactionAge(Database& db) {
    if (db.personTransactionSince_ < 0 || db.autocommit() || db.inTransaction()) return -1;
    return clockMs() - db.personTransactionSince_;
}

bool UserSqlGuard::transactionOver(Database& db) {
    return db.personTransactionOver_ || transactionAge(db) > currentBounds().transactionMs;
}

bool UserSqlGuard::pastDeadline() {
    if (stop_ != Stop::None) return true;
    if (inspecting_) return false;
    const qint64 t = now();
    if (t - began_ > currentBounds().deadlineMs) {
        stop_ = Stop::Time;
        return true;
    }
    if (db_.personTransactionSince_ >= 0 && t - db_.personTransactionSince_ > currentBounds().transactionMs) {
        stop_ = Stop::Transaction;
        db_.personTransactionOver_ = true;
        return true;
    }
    return false;
}

int UserSqlGuard::progress() {
    // The layer's own reading (the check's, the growth bound's) is not the person's statement: it
    // counts no steps and reads no clock, the check reads the deadline between its parts. A stop
    // still ends it, and the check then fails.
    if (db_.trusted_ > 0) {
        if (!db_.stopped()) return 0;
        stop_ = Stop::Cancelled;
        return 1;
    }
    steps_ += kProgressEvery;
    if (steps_ > currentBounds().steps) {
        stop_ = Stop::Steps;
        return 1;
    }
    // The cancel and the clock at every call: a statement of few but slow steps ends as soon. The
    // handle's stop flag (a closing window, a log-out) is a cancel too.
    if (db_.stopped() || (wait_.cancelled && wait_.cancelled())) {
        stop_ = Stop::Cancelled;
        return 1;
    }
    if (pastDeadline()) return 1;
    // The window is served as a busy wait serves it, every few hundredths of a second: it
    // repaints and takes the keys and clicks, an Esc, Cerrar or a log-out among them.
    const qint64 elapsed = now() - began_;
    if (elapsed - lastServed_ < kServeEveryMs) return 0;
    lastServed_ = elapsed;
    if (!shown_ && wait_.status) {
        shown_ = true;
        wait_.status(QStringLiteral("Ejecutando la instrucción... (Esc cancela)"));
    }
    if (wait_.serveEvents && (wait_.cancelled || wait_.status) && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (db_.stopped() || (wait_.cancelled && wait_.cancelled())) {
        stop_ = Stop::Cancelled;
        return 1;
    }
    return 0;
}

QString UserSqlGuard::textTooLong(const QString& sql) {
    // The engine counts the text's UTF-8 bytes; a character takes at most three of them.
    const qint64 bound = currentBounds().textBytes;
    if (sql.size() * 3 <= bound) return {};
    const qint64 bytes = sql.toUtf8().size();
    if (bytes <= bound) return {};
    return QStringLiteral("la instrucción mide %L1 bytes y el máximo es de %L2: divídala en varias").arg(bytes).arg(bound);
}

bool UserSqlGuard::explain(Error* error) const {
    if (!error) return stop_ != Stop::None;
    const UserSqlBounds& b = currentBounds();
    QString why;
    const QString engine = error->message;
    if (stop_ == Stop::Steps)
        why = QStringLiteral("la instrucción se detuvo: pasó de %L1 pasos del motor de datos sin terminar").arg(b.steps);
    else if (stop_ == Stop::Time)
        why = QStringLiteral("la instrucción se detuvo: pasó de %L1 segundos sin terminar, el tiempo máximo de una "
                             "instrucción (las demás terminales esperan mientras corre)")
                  .arg(double(b.deadlineMs) / 1000.0, 0, 'g', 3);
    else if (stop_ == Stop::Transaction)
        why = QStringLiteral("la instrucción se detuvo: la transacción del guion pasó de %L1 segundos con los archivos "
                             "ocupados, el máximo de una transacción (las demás terminales esperan hasta %L2)")
                  .arg(double(b.transactionMs) / 1000.0, 0, 'g', 3)
                  .arg(kOtherTerminalsWaitMs / 1000);
    else if (stop_ == Stop::Cancelled)
        why = QStringLiteral("la instrucción se detuvo porque usted la canceló");
    else if ((full_ = (error->code & 0xff) == SQLITE_FULL))
        why = QStringLiteral("la instrucción se detuvo: el archivo crecería más de lo que se permite en un día "
                             "(%L1 MB, o el tamaño del archivo si es mayor)")
                  .arg(b.growthBytes >> 20);
    if (!why.isEmpty()) {
        *error = detail::makeError(stop_ == Stop::Cancelled ? ErrorKind::Cancelled : ErrorKind::Other, why,
                                   SQLITE_INTERRUPT);
        error->code = 0;  // the program's own words
        return true;
    }
    // The bounds on what a statement handles, which refuse and never change a value.
    if (const QString f = detail::takeFunctionRefusal(); !f.isEmpty() && engine == f)
        why = f;
    else if ((error->code & 0xff) == SQLITE_TOOBIG)
        why = QStringLiteral("un valor pasaría de %L1 bytes, el tamaño máximo de un texto o dato (un registro "
                             "completo, con todos sus campos, tampoco puede pasar de ese tamaño)")
                  .arg(b.valueBytes);
    else if (engine == QLatin1String("LIKE or GLOB pattern too complex"))
        // The engine counts the pattern's bytes: so does the message.
        why = QStringLiteral("el patrón de LIKE o GLOB pasa de %L1 bytes, el máximo de un patrón (una letra sin acento "
                             "ocupa uno; una con acento o una ñ, dos)")
                  .arg(kLikePattern);
    else
        return false;
    *error = detail::makeError(ErrorKind::Other, why);
    return true;
}

UserSqlGuard::~UserSqlGuard() { install(false); }

QString UserSqlGuard::refused() const { return db_.refused_; }

QStringList UserSqlGuard::admittedFunctions() {
    QStringList l(functions().begin(), functions().end());
    l.sort();
    return l;
}

QStringList UserSqlGuard::admittedPragmas() {
    QStringList l(pragmas().begin(), pragmas().end());
    l.sort();
    return l;
}

void UserSqlGuard::limitGrowth() {
    // Each file may grow by the bound over the day and no more: the engine answers "full" past it.
    Database::Trusted own(db_);
    for (const auto& [s, path] : detail::filesOf(db_)) {
        const qint64 pages = pragmaNumber(db_, s, "page_count");
        const qint64 size = std::max<qint64>(512, pragmaNumber(db_, s, "page_size"));
        const qint64 limit = pragmaNumber(db_, s, "max_page_count");
        const qint64 bytes = pages * size;
        const qint64 began = path.isEmpty() ? bytes : dayStart(s, path, bytes);
        const qint64 bound = (began + std::max(currentBounds().growthBytes, began)) / size + 1;
        if (limit <= 0 || bound >= limit) continue;
        pageLimits_.push_back({s, limit});
        prepare(db_, QStringLiteral("PRAGMA %1.max_page_count = %2").arg(detail::quoteIdent(s)).arg(std::max(bound, pages)),
                [](sqlite3_stmt* st) { sqlite3_step(st); });
    }
}

qint64 UserSqlGuard::dayStart(const QString& schema, const QString& path, qint64 bytes) {
    // The file's own figure for today, written by whichever start or terminal came first; never
    // above the file's size now (a figure a file brought in cannot widen the bound). The session's
    // figure stands beside it for a file that cannot be written.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const qint64 session = session_->start(path, bytes);
    const QString table = detail::quoteIdent(schema) + QStringLiteral(".") + QLatin1String(detail::kGrowthTable);
    QString day;
    qint64 stored = -1;
    prepare(db_, QStringLiteral("SELECT Day, Bytes FROM %1 LIMIT 1").arg(table), [&](sqlite3_stmt* st) {
        if (sqlite3_step(st) == SQLITE_ROW) {
            day = column(st, 0);
            stored = sqlite3_column_int64(st, 1);
        }
    });
    if (day == today && stored >= 0) return std::min({stored, bytes, session});
    // The day's first statement on this file: its size now is the day's start, kept in the file. A
    // file that cannot be written now (read-only, busy) keeps the session's figure for this run.
    if (db_.exec(detail::layerTableSql(QLatin1String(detail::kGrowthTable), detail::quoteIdent(schema)), QVariantList{}) &&
        db_.exec(QStringLiteral("DELETE FROM %1").arg(table), QVariantList{}))
        db_.exec(QStringLiteral("INSERT INTO %1(Day, Bytes) VALUES(?, ?)").arg(table), {today, bytes});
    return std::min(bytes, session);
}

void UserSqlGuard::install(bool on) {
    // Statements prepared before (the layer's own, cached) must not run unchecked meanwhile; SQLite
    // expires them when the authorizer changes, and the cache is dropped as well.
    db_.keptStatements_.clear();
    sqlite3* h = db_.engineHandle();
    if (!h) return;
    if (on) {
        detail::takeFunctionRefusal();
        if (!session_) session_ = &UserSqlSession::program();
        if (db_.autocommit() || db_.inTransaction()) {  // the program's own transaction is no person's
            db_.personTransactionSince_ = -1;
            db_.personTransactionOver_ = false;
        }
        wasAutocommit_ = db_.autocommit();
        if (!inspecting_) limitGrowth();
        {
            Database::Trusted own(db_);
            cookies_ = cookies();
        }
        for (const auto& [limit, value] : kLimits) limits_.push_back({limit, sqlite3_limit(h, limit, value)});
        limits_.push_back({SQLITE_LIMIT_LENGTH, sqlite3_limit(h, SQLITE_LIMIT_LENGTH, int(currentBounds().valueBytes))});
        limits_.push_back(
            {SQLITE_LIMIT_SQL_LENGTH, sqlite3_limit(h, SQLITE_LIMIT_SQL_LENGTH, int(currentBounds().textBytes))});
        sqlite3_set_authorizer(h, &UserSqlGuard::authorize, this);
        began_ = now();
        previous_ = db_.guard_;
        db_.guard_ = this;
        db_.setProgress();
    } else {
        db_.guard_ = previous_;
        db_.setProgress();
        // A transaction the person's statement opened holds the files from now on: its bound runs
        // from the guard's start; one that ended is forgotten.
        if (db_.autocommit())
            db_.personTransactionSince_ = -1;
        else if (wasAutocommit_ && !db_.inTransaction()) {
            db_.personTransactionSince_ = began_;
            db_.personTransactionOver_ = false;
        }
        if (shown_ && wait_.status) wait_.status(QString());
        for (const auto& [limit, value] : limits_) sqlite3_limit(h, limit, value);
        db_.watchChanges(true);
        Database::Trusted own(db_);
        for (const auto& [s, limit] : pageLimits_)
            prepare(db_, QStringLiteral("PRAGMA %1.max_page_count = %2").arg(detail::quoteIdent(s)).arg(limit),
                    [](sqlite3_stmt* st) { sqlite3_step(st); });
    }
}

std::vector<std::pair<QString, qint64>> UserSqlGuard::cookies() {
    std::vector<std::pair<QString, qint64>> out;
    for (const auto& [s, path] : detail::filesOf(db_)) out.push_back({s + u'\t' + path, pragmaNumber(db_, s, "schema_version")});
    return out;
}

QStringList UserSqlGuard::layerTables() {
    QStringList out;
    sqlite3* h = db_.engineHandle();
    if (!h) return out;
    Database::Trusted own(db_);
    QStringList schemas;
    prepare(db_, QStringLiteral("PRAGMA database_list"), [&](sqlite3_stmt* st) {
        while (sqlite3_step(st) == SQLITE_ROW) schemas << column(st, 1);
    });
    for (const QString& s : schemas)
        prepare(db_,
                QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND substr(name, 1, 1) = '_'")
                    .arg(detail::quoteIdent(s)),
                [&](sqlite3_stmt* st) {
                    while (sqlite3_step(st) == SQLITE_ROW) out << s.toLower() + u'.' + column(st, 0);
                });
    return out;
}

bool UserSqlGuard::admitsAction(int action, UserSql kind) {
    // The decision does not depend on the handle for ordinary names; a guard is not needed to ask.
    const char* a1 = nullptr;
    const char* a2 = nullptr;
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        a1 = "i", a2 = "t";
        break;
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        a1 = "g", a2 = "t";
        break;
    case SQLITE_ALTER_TABLE:
        a1 = "main", a2 = "t";
        break;
    case SQLITE_PRAGMA:
        a1 = "table_info", a2 = "t";
        break;
    case SQLITE_FUNCTION:
        a2 = "abs";
        break;
    case SQLITE_ATTACH:
        a1 = "x.db";
        break;
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        a1 = "t", a2 = "fts4";
        break;
    default:
        a1 = "t", a2 = "c";
        break;
    }
    return decision(action, a1, a2, "main", kind, false, nullptr).isEmpty();
}

QString UserSqlGuard::decide(int action, const char* a1, const char* a2, const char* schema) {
    return decision(action, a1, a2, schema, kind_, db_.stepping_, this);
}

namespace {

// Where an action happens, as the rules below need it.
struct Place {
    bool scratch;     // VACUUM's scratch copy, which takes every table, the layer's too
    bool engineWork;  // the engine completing an ALTER, DROP or VACUUM with statements of its own
    bool stepping;    // the statement runs (not being prepared)
};

// A branch file reaches the central file's tables through its links: their rows may change from
// here, their definitions (and statistics) only on the central file itself.
QString centralDefinitions(int action, const char* a1, const char* a2, const char* schema) {
    const char* file = action == SQLITE_ALTER_TABLE ? a1 : schema;
    if (!otherFile(file)) return {};
    const bool stats = a1 && qstrnicmp(a1, "sqlite_stat", 11) == 0;
    if (action == SQLITE_ANALYZE || (definition(action) && stats))
        return QStringLiteral("ANALYZE sobre el archivo central desde este archivo: escriba ANALYZE main para "
                              "analizar solo este");
    if (!definition(action)) return {};
    const char* table = action == SQLITE_ALTER_TABLE ? a2 : a2 ? a2 : a1;
    return QStringLiteral("cambiar desde este archivo la definición de %1: es una tabla ligada del archivo central; "
                          "ejecute la instrucción en BD1 (el archivo central)")
        .arg(text(table));
}

// The engine's own tables show the layer's tables too: the text of every definition (the saved
// queries' views among them) and the planner's statistics of every table.
QString engineTables(int action, const char* a1, const char* a2, const Place& p) {
    const bool rows = action == SQLITE_READ || action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
    if (!rows || !a1 || p.scratch || p.engineWork) return {};
    if (action == SQLITE_READ && definitionsTable(a1) && qstricmp(a2, "sql") == 0)
        return QStringLiteral("leer el texto de las definiciones (%1.sql): trae el de las tablas internas del archivo y "
                              "el de las consultas guardadas")
            .arg(text(a1));
    if (qstrnicmp(a1, "sqlite_stat", 11) == 0 && !p.stepping)
        return QStringLiteral("leer ni cambiar las estadísticas del motor (%1): ANALYZE las calcula").arg(text(a1));
    return {};
}

// Definitions: nothing of the layer's tables, no trigger on the program's.
QString definitions(int action, const char* a1, const char* a2, const Place& p) {
    auto on = [&p](const char* table, const QString& what) {
        return layerTable(table) && !p.scratch ? what.arg(text(table)) : QString();
    };
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
        return on(a2, QStringLiteral("crear un índice sobre la tabla interna del archivo %1"));
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        return on(a2, QStringLiteral("borrar un índice de la tabla interna del archivo %1"));
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        if (a2 && UserSqlGuard::programTable(text(a2))) return UserSqlGuard::triggerOnProgram(text(a1), text(a2));
        return on(a2, QStringLiteral("crear un disparador sobre la tabla interna del archivo %1"));
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        return on(a2, QStringLiteral("borrar un disparador de la tabla interna del archivo %1"));
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
        return on(a1, QStringLiteral("crear la tabla %1: un nombre que empieza con _ es de una tabla interna del archivo"));
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        return on(a1, QStringLiteral("borrar la tabla interna del archivo %1"));
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
        return on(a1, QStringLiteral("crear la vista %1: un nombre que empieza con _ es de una tabla interna del archivo"));
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        return on(a1, QStringLiteral("borrar la vista %1"));
    case SQLITE_ALTER_TABLE:  // the file's name first, then the table's; the new name is not told
        return on(a2, QStringLiteral("cambiar la tabla interna del archivo %1"));
    default:
        return {};
    }
}

// Rows: any but the layer's tables, and no virtual table (the engine's JSON ones, kept for the
// program's own statements, are virtual too).
QString rows(int action, const char* a1, const Place& p) {
    if (p.scratch) return {};
    if (action == SQLITE_READ && (qstricmp(a1, "json_each") == 0 || qstricmp(a1, "json_tree") == 0))
        return QStringLiteral("leer la tabla virtual %1: el programa no usa tablas virtuales").arg(text(a1));
    return detail::layerAccess(action, a1);
}

}  // namespace

QString UserSqlGuard::decision(int action, const char* a1, const char* a2, const char* schema, UserSql kind,
                               bool stepping, UserSqlGuard* g) {
    const Place place{g && g->vacuum_ && qstrcmp(schema, kVacuumSchema) == 0, g && (g->db_.rewriting_ || g->vacuum_),
                      stepping};
    for (const QString& why : {centralDefinitions(action, a1, a2, schema), engineTables(action, a1, a2, place)})
        if (!why.isEmpty()) return why;
    // An ALTER that adds a column with a rule has the engine check the rows with this pragma; what
    // the column brings is judged after the statement (check()).
    if (action == SQLITE_PRAGMA && place.engineWork && qstricmp(a1, "quick_check") == 0) return {};
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_ALTER_TABLE:
        return definitions(action, a1, a2, place);
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return rows(action, a1, place);
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
    case SQLITE_ANALYZE:  // statistics of every table's indexes: no row of the table comes out
    case SQLITE_REINDEX:
        return {};
    default:
        return statement(action, a1, a2, kind, stepping, g);
    }
}

// The rest of what a statement may be: listed functions and pragmas, transaction control in a
// script, VACUUM's own attach; no virtual table.
QString UserSqlGuard::statement(int action, const char* a1, const char* a2, UserSql kind, bool stepping,
                                UserSqlGuard* g) {
    const bool console = kind == UserSql::Console;
    switch (action) {
    case SQLITE_FUNCTION:
        if (functions().contains(text(a2).toLower())) return {};
        return QStringLiteral("la función %1").arg(text(a2));
    case SQLITE_PRAGMA:
        if (console || !pragmas().contains(text(a1).toLower())) return QStringLiteral("PRAGMA %1").arg(text(a1));
        return layerTable(a2) ? QStringLiteral("PRAGMA %1 sobre la tabla interna del archivo %2").arg(text(a1), text(a2))
                              : QString();
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return console ? QStringLiteral("el control de transacciones (BEGIN, COMMIT, ROLLBACK, SAVEPOINT)") : QString();
    case SQLITE_ATTACH:
        // While a statement runs, the engine attaches for VACUUM alone: its scratch file has no
        // name; VACUUM INTO names its target, which would get a copy of the layer's tables.
        if (stepping && a1 && !*a1) {
            if (g) g->vacuum_ = true;
            return {};
        }
        if (stepping) return QStringLiteral("VACUUM INTO: la copia llevaría las tablas internas del archivo");
        return QStringLiteral("ATTACH ni DETACH");
    case SQLITE_DETACH:
        return QStringLiteral("ATTACH ni DETACH");
    case SQLITE_CREATE_VTABLE:
        return QStringLiteral("crear la tabla virtual %1 (módulo %2): el programa no usa tablas virtuales")
            .arg(text(a1), text(a2));
    case SQLITE_DROP_VTABLE:
        return QStringLiteral("borrar la tabla virtual %1").arg(text(a1));
    default:
        return QStringLiteral("esta clase de instrucción");
    }
}

int UserSqlGuard::authorize(void* self, int action, const char* a1, const char* a2, const char* schema,
                            const char* inner) {
    auto* g = static_cast<UserSqlGuard*>(self);
    Database& d = g->db_;
    if (inner) {
        const QString by = QString::fromUtf8(inner).toLower();
        if (!g->seen_.contains(by)) g->seen_ << by;
    }
    // ANALYZE and REINDEX pass over the layer's tables and over the central file's (its
    // definitions are the central file's own business): the engine skips what is ignored.
    if (!(d.trusted_ > 0 && !inner) && ((action == SQLITE_ANALYZE && layerTable(a1) && !otherFile(schema)) ||
                                        (action == SQLITE_REINDEX && otherFile(schema))))
        return SQLITE_IGNORE;
    // The layer's own statements pass as on every connection; what a stored object does for them
    // does not.
    if (!(d.trusted_ > 0 && !inner)) {
        const QString why = g->decide(action, a1, a2, schema);
        if (!why.isEmpty()) {
            d.refused_ = QStringLiteral("no se permite ") + why;
            d.refusedBy_ = inner ? QString::fromUtf8(inner) : QString();
            return SQLITE_DENY;
        }
    }
    const QString where = schema ? text(schema) : QStringLiteral("main");
    if (!inner && !d.stepping_ &&
        (action == SQLITE_ALTER_TABLE || action == SQLITE_DROP_TABLE || action == SQLITE_DROP_INDEX ||
         action == SQLITE_DROP_TEMP_TABLE || action == SQLITE_DROP_TEMP_INDEX))
        d.rewriting_ = true;  // what the engine prepares next for this statement is its own
    if (!inner && !(d.trusted_ > 0) && !d.stepping_ && definition(action, true)) {
        // The statement being prepared changes a definition: what it names is compiled after it,
        // with every view and trigger that names it, and the definitions are read before it runs.
        g->definitionsAhead_ = true;
        const char* object = action == SQLITE_ALTER_TABLE ? a2
                             : (action == SQLITE_CREATE_INDEX || action == SQLITE_DROP_INDEX ||
                                action == SQLITE_CREATE_TEMP_INDEX || action == SQLITE_DROP_TEMP_INDEX ||
                                action == SQLITE_CREATE_TRIGGER || action == SQLITE_DROP_TRIGGER ||
                                action == SQLITE_CREATE_TEMP_TRIGGER || action == SQLITE_DROP_TEMP_TRIGGER)
                                 ? a2
                                 : a1;
        if (object) g->touched_.insert(detail::asciiLower(text(object)));
    }
    if (!inner && !(d.trusted_ > 0)) {
        if (action == SQLITE_CREATE_TRIGGER || action == SQLITE_CREATE_TEMP_TRIGGER)
            g->made_.push_back({where, text(a1), false});
        if (action == SQLITE_CREATE_VIEW || action == SQLITE_CREATE_TEMP_VIEW) g->made_.push_back({where, text(a1), true});
        if (action == SQLITE_ALTER_TABLE) g->altered_.push_back({text(a1), text(a2)});
    }
    if (action == SQLITE_DELETE && a1) ++d.ownChanges_[text(a1).toLower()];  // as the change hook counts
    return SQLITE_OK;
}

bool UserSqlGuard::tryObject(const QString& schemaName, const QString& name, bool view, QString* why) {
    const QString schema = detail::quoteIdent(schemaName);
    const bool temp = schemaName.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0;
    auto refuse = [&](const QString& reason) {
        *why = reason;
        return false;
    };
    db_.refused_.clear();
    db_.refusedBy_.clear();
    if (view) {
        if (prepare(db_, QStringLiteral("SELECT * FROM %1.%2").arg(schema, detail::quoteIdent(name)))) return true;
        return refuse(db_.refused_.isEmpty() ? QStringLiteral("la vista %1 no se pudo probar: lee una tabla o un campo "
                                                              "que no existe")
                                                   .arg(name)
                                             : QStringLiteral("la vista %1 no se permite porque intenta %2").arg(name, detail::reachesOf(db_.refused_)));
    }
    QString table;
    QStringList targets;  // every table the trigger may sit on, with its file
    bool onView = false;
    {
        Database::Trusted own(db_);
        prepare(db_,
                QStringLiteral("SELECT t.tbl_name FROM %1.sqlite_master t WHERE t.type = 'trigger' AND t.name = ?1")
                    .arg(schema),
                [&](sqlite3_stmt* st) {
                    bindText(st, 1, name);
                    if (sqlite3_step(st) == SQLITE_ROW) table = column(st, 0);
                });
        if (table.isEmpty()) return true;  // not made after all
        // A temporary trigger may sit on a table of any attached file, whose name another file may
        // hold as well: it is tried on each.
        QStringList schemas;
        if (temp)
            prepare(db_, QStringLiteral("PRAGMA database_list"), [&](sqlite3_stmt* st) {
                while (sqlite3_step(st) == SQLITE_ROW) schemas << column(st, 1);
            });
        else
            schemas << schemaName;
        for (const QString& s : schemas)
            prepare(db_,
                    QStringLiteral("SELECT type FROM %1.sqlite_master WHERE name = ?1 COLLATE NOCASE AND type IN "
                                   "('table', 'view')")
                        .arg(detail::quoteIdent(s)),
                    [&](sqlite3_stmt* st) {
                        bindText(st, 1, table);
                        if (sqlite3_step(st) == SQLITE_ROW) {
                            targets << s;
                            onView = onView || column(st, 0) == QLatin1String("view");
                        }
                    });
    }
    // Prepared only, never run: preparing codes the trigger's body, and the authorizer sees it. An
    // UPDATE OF trigger fires only for its columns: each column (and the row id) is set alone.
    seen_.clear();
    bool compiles = true;
    for (const QString& s : targets) {
        const QString target = detail::quoteIdent(s) + u'.' + detail::quoteIdent(table);
        QStringList trials = {QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target),
                              QStringLiteral("DELETE FROM %1").arg(target)};
        {
            Database::Trusted own(db_);
            // Generated columns cannot be set: an UPDATE naming one would not compile.
            prepare(db_, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1, ?2) WHERE hidden = 0"),
                    [&](sqlite3_stmt* st) {
                        bindText(st, 1, table);
                        bindText(st, 2, s);
                        while (sqlite3_step(st) == SQLITE_ROW) {
                            const QString c = detail::quoteIdent(column(st, 0));
                            trials << QStringLiteral("UPDATE %1 SET %2 = %2").arg(target, c);
                        }
                    });
        }
        for (const QString& sql : trials) {
            compiles = prepare(db_, sql) && compiles;
            if (!db_.refused_.isEmpty())
                return refuse(QStringLiteral("el disparador %1 no se permite porque intenta %2").arg(name, detail::reachesOf(db_.refused_)));
        }
        // The row id, when the table has one (a table WITHOUT ROWID or a view does not).
        for (const char* rowid : {"rowid", "oid", "_rowid_"}) {
            prepare(db_, QStringLiteral("UPDATE %1 SET %2 = %2").arg(target, QLatin1String(rowid)));
            if (!db_.refused_.isEmpty())
                return refuse(QStringLiteral("el disparador %1 no se permite porque intenta %2").arg(name, detail::reachesOf(db_.refused_)));
        }
    }
    if ((!compiles && !onView) || !seen_.contains(name.toLower()))
        return refuse(QStringLiteral("el disparador %1 no se pudo probar: usa una tabla o un campo que no existe").arg(name));
    return true;
}


}  // namespace db
