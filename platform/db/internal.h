#pragma once
// Helpers shared by the database layer's sources.
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// "name" with inner quotes doubled, for identifiers that cannot be bound.
QString quoteIdent(const QString& name);

// The layer's own tables: any name beginning with '_' (_dbpassword, _links, _queries, later ones).
inline bool layerTable(const char* name) { return name && name[0] == '_'; }

// What an access to a layer table does, in the person's words ("leer la tabla interna del archivo
// _links"); "" when `action` is no read or write of a layer table.
QString layerAccess(int action, const char* table);

// The engine's own defences for SQL that does not come from the program, set on every connection
// (changes.cpp): SQLITE_DBCONFIG_DEFENSIVE on, trusted_schema off (objects stored in a file call
// only functions marked innocuous), no module but the engine's json_each and json_tree, which the
// program's own statements read (the table-valued pragma functions stay too), and load_extension off.
void harden(sqlite3* h);

// The layer's own tables, by exact name, each with the one text that makes it: (name, columns).
const std::vector<std::pair<QString, QString>>& layerTables();
// The CREATE TABLE of a layer table ("" for any other name); with a schema, "IF NOT EXISTS schema.".
QString layerTableSql(const QString& name, const QString& schema = QString());
// One of the layer's own tables (any letter case); a person's table may also begin with '_'.
bool isLayerTable(const QString& name);
// Tables never shown as user tables: the engine's, and any beginning with '_' (the layer's, and
// what no person's statement may name; the comparison of program objects reads all but the layer's).
bool isMetaTable(const QString& name);
// The day's first size of the file for the growth bound on a person's statements (userguard.cpp);
// made the first time it is needed.
inline constexpr char kGrowthTable[] = "_growth";

Error makeError(ErrorKind kind, const QString& message, int code = 0);

// The layer's error for an engine result code and its text (kind, code, message in Spanish where
// the person reads it); the second form takes the text from the handle.
Error engineError(int code, const QString& message);
Error engineError(sqlite3* h, int code);

// The data layer's one reading of SQL text: words, numbers, strings ('...'), quoted names ("...",
// `...`, [...]), comments (-- to the line's end, /* ... */) and symbols, each by where it stands.
struct SqlToken {
    enum Kind { Word, Number, String, Quoted, Symbol, Comment } kind;
    int start, end;  // [start, end) in the text
};
std::vector<SqlToken> scanSql(const QString& sql);
// The text of tokens [from, to) as written, each comment read as one blank, trimmed.
QString plainText(const QString& sql, const std::vector<SqlToken>& tokens, size_t from, size_t to);

// Splits a script at ';' outside quotes, brackets and comments; comments dropped, empty statements too.
QStringList splitStatements(const QString& script);

// Named placeholders (":name") a statement uses, without the colon.
QStringList placeholders(const QString& sql);

// Adds the program's own SQL functions to the connection (see database.h).
void addFunctions(sqlite3* h);
// Puts on the connection, over the engine's own, the functions whose cost grows with the product
// of their arguments' lengths, each made linear or bounded, and printf and format failing where the
// engine's would give Null for a result past the length of a value (boundedfunctions.cpp).
void addBoundedFunctions(sqlite3* h);
// Why one of those functions last failed on this thread, in the person's words, and forgets it;
// "" when none did since the last call.
QString takeFunctionRefusal();

// Runs attempt() until it gives anything but Busy, serving the wait as `wait` says: the one wait
// for a busy file (transactions.cpp).
Error waitFor(const LockWait& wait, const std::function<Error()>& attempt);

// Makes an empty file that must not exist, with the mode the umask leaves of rw-rw-rw- (the engine
// alone would leave rw-r--r--), for the engine to fill: a new file or a VACUUM INTO copy.
bool createEmptyFile(const QString& path, Error* error);

// The file's canonical path, or its absolute one while it does not exist.
QString canonicalPath(const QString& path);
// A statement without blanks or semicolons at its end.
QString trimStatement(QString sql);

// A name in lower case as the engine folds names and as its lower() does: the letters A to Z alone
// (to the engine "AÑO" and "año" are two names).
inline QString asciiLower(QString s) {
    for (QChar& c : s)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
    return s;
}

// What the engine refused, without the "no se permite" a statement's own refusal begins with
// (userchecks.cpp).
QString reachesOf(const QString& refused);

// The files a handle reaches, by schema name with their path ("" for memory and temp); temp is
// always among them (userguard.cpp). Run as the layer's own statement.
std::vector<std::pair<QString, QString>> filesOf(Database& db);

// For the guard's checks on a statement detail::prepare (database.h) hands them: a text value
// bound, and a column read as text (statements.cpp).
void bindText(sqlite3_stmt* st, int i, const QString& v);
QString column(sqlite3_stmt* st, int i);

}  // namespace db::detail

namespace db {

// Every open handle by the canonical path of each file it reaches (its own and the attached ones).
// A reader on another thread (a report's query) opens and closes its own handle meanwhile.
struct DatabaseRegistry {
    static QHash<QString, QSet<Database*>>& map() {
        static QHash<QString, QSet<Database*>> m;
        return m;
    }
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static void add(const QString& path, Database* d) {
        // The engine will not close a handle while statements of ours are kept, so a handle still
        // open as the process ends (a file nobody closed) drops them first: as the application
        // object goes, and at exit before the connections themselves go.
        static const bool dropsAtExit = [] {
            map();
            mutex();
            qAddPostRoutine(&DatabaseRegistry::dropStatements);
            std::atexit(&DatabaseRegistry::dropStatements);
            return true;
        }();
        (void)dropsAtExit;
        const QString key = detail::canonicalPath(path);
        QMutexLocker lock(&mutex());
        map()[key].insert(d);
        // A handle another thread opens on a file being closed closes as soon as it is used.
        if (const auto it = closing().constFind(key); it != closing().constEnd() && *it != d->owner_)
            d->closeAsked_ = true;
    }
    // Files closeAll is closing now, with the thread that closes each.
    static QHash<QString, QThread*>& closing() {
        static QHash<QString, QThread*> c;
        return c;
    }
    static void dropStatements() {
        QMutexLocker lock(&mutex());
        for (const QSet<Database*>& handles : map())
            for (Database* d : handles) d->keptStatements_.clear();
    }
    // Under mutex().
    static void removeLocked(Database* d) {
        auto& m = map();
        for (auto it = m.begin(); it != m.end();) {
            it->remove(d);
            if (it->isEmpty())
                it = m.erase(it);
            else
                ++it;
        }
    }
    // This thread's handles close at once. Another thread's is asked to close, its statement
    // broken off (under the lock, so the owner cannot be closing it meanwhile), and the owner
    // closes it as its statement fails or as it next uses it; we wait for that, up to waitMs.
    static bool closeAll(const QString& path, int waitMs) {
        const QString key = detail::canonicalPath(path);
        QSet<Database*> mine;
        {
            QMutexLocker lock(&mutex());
            closing().insert(key, QThread::currentThread());
            for (Database* d : map().value(key)) {
                if (d->owner_ == QThread::currentThread()) {
                    mine.insert(d);
                    continue;
                }
                d->closeAsked_ = true;
                if (sqlite3* h = d->raw_.load()) interruptLocked(h);
            }
        }
        for (Database* d : mine) {
            d->closeHandle();
            d->closed_ = true;
        }
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            bool open = false;
            {
                // A statement begun between the ask and its step does not see the first break:
                // each round breaks off what the handle runs now.
                QMutexLocker lock(&mutex());
                for (Database* d : map().value(key)) {
                    if (!d->closeAsked_) continue;
                    open = true;
                    if (sqlite3* h = d->raw_.load()) interruptLocked(h);
                }
                if (!open || timer.elapsed() >= waitMs) {
                    closing().remove(key);
                    return !open;
                }
            }
            QThread::msleep(2);
        }
    }
    static void interruptLocked(sqlite3* h);
};

}  // namespace db