// Write transactions and the one wait for a busy file: a write transaction's begin and commit, a
// statement's short retry and execWait all wait through waitFor.
#include "platform/db/database.h"
#include "platform/db/internal.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>

namespace db {

using detail::makeError;

namespace detail {

Error waitFor(const LockWait& wait, const std::function<Error()>& attempt) {
    QElapsedTimer timer;
    timer.start();
    bool shown = false;
    int pause = 1;
    Error e;
    for (;;) {
        e = attempt();
        if (e.kind != ErrorKind::Busy) break;
        if (wait.cancelled && wait.cancelled()) {
            e = makeError(ErrorKind::Cancelled,
                          QStringLiteral("Se canceló la espera: la base de datos está ocupada por otro usuario."));
            break;
        }
        if (wait.timeoutMs >= 0 && timer.elapsed() >= wait.timeoutMs) {
            e.message = QStringLiteral("La base de datos está ocupada por otro usuario; intente de nuevo.");
            break;
        }
        if (!shown && wait.status) {
            wait.status(wait.statusText);
            shown = true;
        }
        if (wait.serveEvents && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // a little jitter keeps several waiting terminals from retrying in step
        QThread::usleep(static_cast<unsigned long>(pause * 1000 / 2 +
                                                   QRandomGenerator::global()->bounded(pause * 1000)));
        pause = std::min(pause * 2, 4);
    }
    if (shown && wait.status) wait.status(QString());
    return e;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// write transactions

bool Database::beginWrite(const LockWait& wait, Error* error, WriteScope scope) {
    if (!checkOpen(error)) return false;
    if (inTransaction_)
        return fail(error, makeError(ErrorKind::Other, QStringLiteral("Ya hay una transacción abierta.")));
    // BEGIN IMMEDIATE reserves every attached file. A deferred BEGIN followed by a write that
    // changes nothing reserves this file alone; a refused reservation is rolled back at once, so
    // the wait below never holds a lock.
    if (scope == WriteScope::MainFile && hasLinksTable_ < 0)
        hasLinksTable_ = localTable(QStringLiteral("_links")) ? 1 : 0;
    const bool soloEste = scope == WriteScope::MainFile && !attached_.empty() && hasLinksTable_ == 1;
    const Error e = detail::waitFor(wait, [&]() {
        if (!soloEste) return runControl(QStringLiteral("BEGIN IMMEDIATE"));
        Error r = runControl(QStringLiteral("BEGIN"));
        if (!r.ok()) return r;
        r = runControl(QStringLiteral("UPDATE main._links SET Name = Name WHERE 0"));
        if (!r.ok()) runControl(QStringLiteral("ROLLBACK"));
        return r;
    });
    if (!e.ok()) return fail(error, e);
    inTransaction_ = true;
    return succeed(error);
}

bool Database::commit(Error* error) {
    // COMMIT answers busy while another connection is still reading: the readers finish soon, and
    // the transaction stays open meanwhile.
    LockWait wait;
    wait.serveEvents = false;
    return commit(wait, error);
}

bool Database::commit(const LockWait& wait, Error* error) {
    if (!checkOpen(error)) return false;
    if (!inTransaction_)
        return fail(error, makeError(ErrorKind::Other, QStringLiteral("No hay una transacción abierta.")));
    const Error e = detail::waitFor(wait, [&]() { return runControl(QStringLiteral("COMMIT")); });
    if (!e.ok()) return fail(error, e);
    inTransaction_ = false;
    return succeed(error);
}

void Database::rollback() {
    if (!inTransaction_ || !raw_.load()) {
        inTransaction_ = false;
        return;
    }
    runControl(QStringLiteral("ROLLBACK"));
    inTransaction_ = false;
}

WriteTransaction::~WriteTransaction() { rollback(); }

bool WriteTransaction::begin(const LockWait& wait, Error* error, WriteScope scope) {
    if (active_) return true;
    active_ = db_.beginWrite(wait, error, scope);
    if (active_ && (wait.status || wait.cancelled)) wait_ = wait;
    return active_;
}

bool WriteTransaction::commit(Error* error) {
    if (!active_) {
        if (error) *error = makeError(ErrorKind::Other, QStringLiteral("No hay una transacción abierta."));
        return false;
    }
    if (!(wait_ ? db_.commit(*wait_, error) : db_.commit(error))) return false;
    active_ = false;
    return true;
}

void WriteTransaction::rollback() {
    if (active_) db_.rollback();
    active_ = false;
}

}  // namespace db
