// The handle's one progress handler: the engine calls it every few steps of a statement, and it
// serves the two things that may end one early, composed here so that neither removes the other:
// the stop flag (stopWhen: Esc, Cerrar, log-out, a closing window) and, while a guard lives, the
// guard's bounds on a person's statement (steps, deadline, cancel, the window's serving).
#include "platform/db/database.h"
#include "platform/db/internal.h"

#include <sqlite3.h>

namespace db {

namespace {

// Engine steps between two calls: with the flag alone a relaxed load is cheap, and a stop ends a
// scan of a year's rows within a few microseconds; a guard counts steps and reads the clock, every
// few steps so that even a row of slow function calls is followed soon by a look at the clock.
constexpr int kStopEvery = 64;
constexpr int kGuardEvery = 10;

}  // namespace

int Database::progress(void* self) {
    auto* d = static_cast<Database*>(self);
    if (d->guard_) return d->guard_->progress();
    return d->stopped() ? 1 : 0;
}

void Database::setProgress() {
    sqlite3* h = raw_.load();
    if (!h) return;
    const int every = guard_ ? kGuardEvery : stopFlag_ ? kStopEvery : 0;
    sqlite3_progress_handler(h, every, every ? &Database::progress : nullptr, every ? this : nullptr);
}

void Database::stopWhen(const std::atomic<bool>* flag) {
    stopFlag_ = flag;
    setProgress();
}

Error Database::stoppedError() {
    return detail::makeError(ErrorKind::Cancelled, QStringLiteral("Se detuvo la lectura."));
}

}  // namespace db
