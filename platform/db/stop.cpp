// A handle's stop flag: a stop read by the engine's progress handler, before each statement and
// every few steps of one, so that no stop is lost between two statements.
#include "platform/db/database.h"
#include "platform/db/internal.h"

#include <sqlite3.h>

namespace db {

namespace {

// Engine steps between two reads of the flag: a relaxed load is cheap, and a stop ends a scan of
// a year's rows within a few microseconds.
constexpr int kStopEvery = 64;

int readsStop(void* self) {
    const auto* flag = static_cast<const std::atomic<bool>*>(self);
    return flag->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

void Database::stopWhen(const std::atomic<bool>* flag) {
    stopFlag_ = flag;
    if (sqlite3* h = raw_.load())
        sqlite3_progress_handler(h, flag ? kStopEvery : 0, flag ? &readsStop : nullptr,
                                 const_cast<std::atomic<bool>*>(flag));
}

Error Database::stoppedError() {
    return detail::makeError(ErrorKind::Cancelled, QStringLiteral("Se detuvo la lectura."));
}

}  // namespace db
