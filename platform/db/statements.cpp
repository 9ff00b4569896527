// The one way a statement runs: prepared once per handle on the engine's own handle and kept by
// its text, values bound (positional or named), rows read straight from the engine. Values come
// back as whole numbers (qlonglong), reals (double), texts (QString), blobs (QByteArray) and Null
// as a null QString, whatever the statement.
#include "platform/db/database.h"
#include "platform/db/access.h"
#include "platform/db/internal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

namespace db {

namespace {

constexpr int kShortBusyMs = 10000;  // how long a plain statement keeps trying on a busy file

// Bound as Null: Null, an invalid QVariant, a null text, and a date or time that is not valid.
bool nullValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    default: return false;
    }
}

// Texts go in and come out as UTF-8, the files' own encoding: Qt converts faster than the engine.
int bindUtf8(sqlite3_stmt* st, int i, const QString& s) {
    const QByteArray u = s.toUtf8();
    return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

int bindValue(sqlite3_stmt* st, int i, const QVariant& v) {
    if (nullValue(v)) return sqlite3_bind_null(st, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::QDateTime: return bindUtf8(st, i, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime: return bindUtf8(st, i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default: return bindUtf8(st, i, v.toString());
    }
}

QVariant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    }
}

QStringList columnNames(sqlite3_stmt* st) {
    QStringList names;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
        names << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(st, i))).remove(u'"');
    return names;
}

// Marks a kept statement running while it steps, so a nested call does not reset it.
struct Running {
    explicit Running(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~Running() { flag_ = before_; }
    bool& flag_;
    bool before_;
};

}  // namespace

Error detail::engineError(sqlite3* h, int code) {
    Error e = engineError(code, h ? QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(h))) : QString());
    // "unable to open" or "readonly": the engine does not say which file; the rights of each one say why.
    const int primary = code & 0xff;
    if (h && (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY)) {
        const Account yo = currentAccount();
        for (int i = 0; const char* nombre = sqlite3_db_name(h, i); ++i) {
            const char* archivo = sqlite3_db_filename(h, nombre);
            if (!archivo || !*archivo) continue;
            const QString razon = accessProblem(QString::fromUtf8(archivo), Read | Write, yo);
            if (!razon.isEmpty()) return Error{ErrorKind::Denied, code, razon};
        }
    }
    return e;
}

Database::Kept::~Kept() { sqlite3_finalize(st); }

const LockWait& Database::shortWait() {
    static const LockWait w = [] {
        LockWait s;
        s.serveEvents = false;
        s.timeoutMs = kShortBusyMs;
        return s;
    }();
    return w;
}

sqlite3_stmt* Database::compile(const QString& sql, Error& e, bool persistent) {
    sqlite3* h = raw_.load();
    if (!h) {
        e = detail::makeError(ErrorKind::Closed, QStringLiteral("La base de datos está cerrada."));
        return nullptr;
    }
    refused_.clear();
    refusedBy_.clear();
    rewriting_ = false;
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    // The text goes as UTF-8, the engine's own: its bound on a statement's length counts those
    // bytes, and a text in UTF-16 would first become a value, under the bound on a value's length.
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(h, text.constData(), int(text.size()) + 1,
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &st, &tail);
    if (rc != SQLITE_OK) {
        e = detail::engineError(h, rc);
        if (!refused_.isEmpty()) e.message = refusal();  // the authorizer's reason, not "not authorized"
        if (const qint64 most = sqlite3_limit(h, SQLITE_LIMIT_SQL_LENGTH, -1); rc == SQLITE_TOOBIG && text.size() > most)
            e = detail::makeError(ErrorKind::Other,
                                  QStringLiteral("la instrucción mide %L1 bytes y el máximo es de %L2: divídala en varias")
                                      .arg(text.size())
                                      .arg(most));
        sqlite3_finalize(st);
        return nullptr;
    }
    const QString rest = tail ? QString::fromUtf8(tail, text.constData() + text.size() - tail) : QString();
    if (!st || !rest.trimmed().isEmpty()) {
        sqlite3_finalize(st);
        e = detail::makeError(ErrorKind::Other, st ? QStringLiteral("se dieron varias instrucciones; se ejecuta una a la vez")
                                                   : QStringLiteral("no se dio ninguna instrucción"));
        return nullptr;
    }
    // A person's statement that will change a definition: the guard reads the definitions as they
    // are, before it runs (UserSqlGuard::check compares with them).
    if (guard_ && trusted_ == 0 && guard_->definitionsAhead_ && !guard_->definitionsRead_) {
        const bool rewriting = rewriting_;
        guard_->beforeDefinitions();
        rewriting_ = rewriting;
        refused_.clear();
        refusedBy_.clear();
    }
    return st;
}

std::shared_ptr<Database::Kept> Database::statement(const QString& sql, Error& e) {
    auto it = keptStatements_.constFind(sql);
    if (it != keptStatements_.constEnd() && !(*it)->running) return *it;
    sqlite3_stmt* st = compile(sql, e, true);
    if (!st) return nullptr;
    auto k = std::make_shared<Kept>();
    k->st = st;
    if (it == keptStatements_.constEnd()) {
        if (keptStatements_.size() >= 256) keptStatements_.clear();  // texts built per call must not pile up
        keptStatements_.insert(sql, k);
    }
    return k;
}

bool Database::bind(sqlite3_stmt* st, const Values& values, Error& e) {
    const int n = sqlite3_bind_parameter_count(st);
    int rc = SQLITE_OK;
    if (values.named) {
        // A name the statement uses with no value binds Null; values it does not use are ignored.
        for (int i = 1; i <= n && rc == SQLITE_OK; ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            QVariant v;
            if (name && *name) {
                const QString key = QString::fromUtf8(name + 1);
                auto found = values.named->constFind(key);
                if (found == values.named->constEnd()) found = values.named->constFind(QString::fromUtf8(name));
                if (found != values.named->constEnd()) v = found.value();
            }
            rc = bindValue(st, i, v);
        }
    } else {
        const qsizetype given = values.positional ? values.positional->size() : 0;
        if (n != given) {
            e = detail::makeError(ErrorKind::Other, QStringLiteral("la instrucción pide otro número de valores que los que se dieron"));
            return false;
        }
        for (int i = 0; i < n && rc == SQLITE_OK; ++i) rc = bindValue(st, i + 1, values.positional->at(i));
    }
    if (rc == SQLITE_OK) return true;
    e = detail::engineError(raw_.load(), rc);
    sqlite3_clear_bindings(st);
    return false;
}

Error Database::runOnce(const QString& sql, const Values& values, Rows* rows, int* rowsAffected) {
    if (stopped()) return stoppedError();
    Error e;
    // Preparing reads the schema, so it can find the file busy too.
    const std::shared_ptr<Kept> k = statement(sql, e);
    if (!k) return e;
    sqlite3_stmt* st = k->st;
    sqlite3* h = raw_.load();
    sqlite3_reset(st);
    if (!bind(st, values, e)) return e;
    refused_.clear();
    refusedBy_.clear();
    Rows out;
    QStringList names;
    const int n = sqlite3_column_count(st);
    if (rows) names = columnNames(st);
    int rc;
    {
        Running running(k->running);
        Running stepping(stepping_);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!rows) continue;
            QVariantList values;
            values.reserve(n);
            for (int i = 0; i < n; ++i) values << columnValue(st, i);
            out.emplace_back(names, std::move(values));
        }
    }
    if (rc == SQLITE_DONE) {
        if (rowsAffected) *rowsAffected = sqlite3_changes(h);
        if (rows) *rows = std::move(out);
    } else if (stopped()) {
        e = stoppedError();
    } else {
        e = detail::engineError(h, rc);
        if (!refused_.isEmpty()) e.message = refusal();
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return e;
}

bool Database::run(const QString& sql, const Values& values, Rows* rows, int* rowsAffected, Error* error,
                   const LockWait* wait) {
    if (rowsAffected) *rowsAffected = 0;
    if (!checkOpen(error)) return false;
    Error e = runOnce(sql, values, rows, rowsAffected);
    // Inside a write transaction we hold the file: a busy answer will not clear by waiting.
    if (e.kind == ErrorKind::Busy && wait && !inTransaction_)
        e = detail::waitFor(*wait, [&] { return runOnce(sql, values, rows, rowsAffected); });
    if (e.ok()) return succeed(error);
    // Broken off because closeAll asked for the handle: it closes here, on its own thread.
    if (closeAsked_) checkOpen(nullptr);
    return fail(error, e);
}

Error Database::runControl(const QString& sql) {
    Trusted own(*this);  // transaction control and the reservation of this file alone
    if (!raw_.load()) return detail::makeError(ErrorKind::Closed, QStringLiteral("La base de datos está cerrada."));
    // What the last statement left (the guard's refusal, the engine's rewriting) stays its own: a
    // rollback after a refused statement must not wipe the reason.
    const QString refused = refused_, refusedBy = refusedBy_;
    const bool rewriting = rewriting_;
    const Error e = runOnce(sql, Values{}, nullptr, nullptr);
    if (refused_.isEmpty()) {
        refused_ = refused;
        refusedBy_ = refusedBy;
        rewriting_ = rewriting;
    }
    return e;
}

bool Database::exec(const QString& sql, const QVariantList& params, Error* error, int* rowsAffected) {
    return run(sql, Values{&params, nullptr}, nullptr, rowsAffected, error, &shortWait());
}

bool Database::exec(const QString& sql, const QVariantMap& params, Error* error, int* rowsAffected) {
    return run(sql, Values{nullptr, &params}, nullptr, rowsAffected, error, &shortWait());
}

bool Database::execWait(const QString& sql, const QVariantList& params, const LockWait& wait, Error* error,
                        int* rowsAffected) {
    return run(sql, Values{&params, nullptr}, nullptr, rowsAffected, error, &wait);
}

bool Database::execScript(const QString& script, Error* error) {
    for (const QString& s : detail::splitStatements(script))
        if (!exec(s, QVariantList{}, error)) return false;
    return succeed(error);
}

std::optional<Rows> Database::select(const QString& sql, const QVariantList& params, Error* error) {
    Rows rows;
    if (!run(sql, Values{&params, nullptr}, &rows, nullptr, error, &shortWait())) return std::nullopt;
    return rows;
}

std::optional<Rows> Database::select(const QString& sql, const QVariantMap& params, Error* error) {
    Rows rows;
    if (!run(sql, Values{nullptr, &params}, &rows, nullptr, error, &shortWait())) return std::nullopt;
    return rows;
}

std::optional<Row> Database::selectOne(const QString& sql, const QVariantList& params, Error* error) {
    auto rows = select(sql, params, error);
    if (!rows) return std::nullopt;
    if (rows->empty()) return Row();
    return rows->front();
}

std::optional<QVariant> Database::scalar(const QString& sql, const QVariantList& params, Error* error) {
    auto row = selectOne(sql, params, error);
    if (!row) return std::nullopt;
    if (row->empty()) return QVariant();
    return row->value(0);
}

// ---------------------------------------------------------------------------------------------
// rows one at a time

std::optional<Database::Reading> Database::read(const QString& sql, const QVariantList& params, Error* error) {
    if (!checkOpen(error)) return std::nullopt;
    std::shared_ptr<Kept> k;
    int rc = SQLITE_OK;
    auto first = [&]() -> Error {
        if (stopped()) return stoppedError();
        Error e;
        k = statement(sql, e);
        if (!k) return e;
        sqlite3_reset(k->st);
        if (!bind(k->st, Values{&params, nullptr}, e)) return e;
        refused_.clear();
        refusedBy_.clear();
        Running stepping(stepping_);
        rc = sqlite3_step(k->st);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return e;
        e = detail::engineError(raw_.load(), rc);
        if (!refused_.isEmpty()) e.message = refusal();
        sqlite3_reset(k->st);
        sqlite3_clear_bindings(k->st);
        return e;
    };
    Error e = first();
    if (e.kind == ErrorKind::Busy && !inTransaction_) e = detail::waitFor(shortWait(), first);
    if (!e.ok()) return fail(error, e), std::nullopt;
    succeed(error);
    Reading r(*this, k);
    k->running = true;
    r.names_ = columnNames(k->st);
    r.pending_ = rc == SQLITE_ROW;
    if (rc == SQLITE_DONE) r.finish();
    return r;
}

Database::Reading::Reading(Reading&& other) noexcept
    : db_(other.db_), kept_(std::move(other.kept_)), names_(std::move(other.names_)), pending_(other.pending_),
      error_(std::move(other.error_)) {
    other.kept_.reset();
}

Database::Reading::~Reading() { finish(); }

bool Database::Reading::next() {
    if (!kept_) return false;
    if (pending_) {
        pending_ = false;
        return true;
    }
    if (!db_->raw_.load()) {
        error_ = detail::makeError(ErrorKind::Closed, QStringLiteral("La base de datos está cerrada."));
        finish();
        return false;
    }
    if (db_->stopped()) {
        error_ = stoppedError();
        finish();
        return false;
    }
    int rc;
    {
        Running stepping(db_->stepping_);
        rc = sqlite3_step(kept_->st);
    }
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) error_ = detail::engineError(db_->raw_.load(), rc);
    finish();
    return false;
}

int Database::Reading::indexOf(const QString& name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Database::Reading::value(int i) const {
    if (!kept_ || i < 0 || i >= names_.size()) return QVariant();
    return columnValue(kept_->st, i);
}

void Database::Reading::finish() {
    if (!kept_) return;
    if (db_->raw_.load()) {
        sqlite3_reset(kept_->st);
        sqlite3_clear_bindings(kept_->st);
    }
    kept_->running = false;
    kept_.reset();
}

// ---------------------------------------------------------------------------------------------
// statements prepared and never kept (the guard's checks, a text's shape)

Database::TextShape Database::shapeOf(const QString& sql) {
    TextShape out;
    sqlite3* h = raw_.load();
    if (!h) return out;
    const QByteArray text = sql.toUtf8();
    const char* rest = text.constData();
    const char* end = rest + text.size();
    while (rest < end) {
        refused_.clear();
        refusedBy_.clear();
        rewriting_ = false;
        sqlite3_stmt* st = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(h, rest, int(end - rest), &st, &next) != SQLITE_OK) {
            sqlite3_finalize(st);
            out.failed = true;
            break;
        }
        if (st) {
            ++out.statements;
            out.returnsRows = out.returnsRows || sqlite3_column_count(st) > 0;
            sqlite3_finalize(st);
        }
        if (!next || next <= rest) break;
        rest = next;
    }
    return out;
}

bool detail::prepare(Database& db, const QString& sql, const std::function<void(sqlite3_stmt*)>& use) {
    Error e;
    sqlite3_stmt* st = db.compile(sql, e, false);
    if (st && use) {
        Running stepping(db.stepping_);
        use(st);
    }
    sqlite3_finalize(st);
    return st != nullptr;
}

void detail::bindText(sqlite3_stmt* st, int i, const QString& v) { bindUtf8(st, i, v); }

QString detail::column(sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
}

}  // namespace db
