// A handle's stop flag: whenever it is set (before a statement, between two, during the busy
// retries of one, while one steps, between the rows of a reading) no row is read after it, where
// the engine's own interrupt is lost in all but the last case.
#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <functional>

using namespace db;

namespace {

// Counts the rows a statement computes through cuenta(), and runs `alContar` at each.
struct Contador {
    std::atomic<int> filas{0};
    std::function<void(int)> alContar;
    static void cuenta(sqlite3_context* c, int, sqlite3_value**) {
        auto* self = static_cast<Contador*>(sqlite3_user_data(c));
        const int n = ++self->filas;
        if (self->alContar) self->alContar(n);
        sqlite3_result_int(c, n);
    }
    void en(Database& d) {
        ASSERT_EQ(sqlite3_create_function(d.engineHandle(), "cuenta", 0, SQLITE_UTF8, this, &cuenta, nullptr, nullptr),
                  SQLITE_OK);
    }
};

struct StopTest : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Database> d;
    std::atomic<bool> parar{false};
    Contador contador;
    const QString todas = QStringLiteral("SELECT cuenta() AS n FROM T");
    void SetUp() override {
        path = dir.filePath(QStringLiteral("p.db"));
        d = Database::create(path);
        ASSERT_TRUE(d);
        ASSERT_TRUE(d->exec("CREATE TABLE T(Id INTEGER PRIMARY KEY)"));
        ASSERT_TRUE(d->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO T SELECT i FROM n"));
        contador.en(*d);
    }
    // The file held whole by another connection: no reader may start until it is let go.
    sqlite3* exclusivo() {
        sqlite3* h = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        return h;
    }
};

TEST_F(StopTest, AStopSetAtAnyMomentReadsNoRowAfterIt) {
    d->stopWhen(&parar);
    ASSERT_TRUE(d->select(todas));  // runs whole while the flag is down
    ASSERT_EQ(contador.filas, 20000);
    struct Caso {
        const char* momento;
        std::function<void()> antes;  // sets the flag, or arranges for it to be set
        int filasDespues;             // rows computed after the flag, at most
    };
    std::atomic<int> alParar{-1};
    const Caso casos[] = {
        // Between two statements: nothing runs, so an interrupt would be dropped here.
        {"entre dos instrucciones", [&] { parar = true; }, 0},
        // While one steps: within the engine steps between two reads of the flag.
        {"mientras lee",
         [&] {
             contador.alContar = [&](int n) {
                 if (n == 500) {
                     parar = true;
                     alParar = n;
                 }
             };
         },
         20},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.momento);
        parar = false;
        alParar = -1;
        contador.filas = 0;
        c.antes();
        Error e;
        EXPECT_FALSE(d->select(todas, {}, &e));
        EXPECT_EQ(e.kind, ErrorKind::Cancelled) << e.message.toStdString();
        const int despues = contador.filas - std::max(0, alParar.load());
        EXPECT_LE(despues, c.filasDespues);
        contador.alContar = nullptr;
        // The handle stays stopped while the flag is up, and reads again once it is removed.
        EXPECT_FALSE(d->select(QStringLiteral("SELECT 1")));
        d->stopWhen(nullptr);
        EXPECT_TRUE(d->select(QStringLiteral("SELECT 1")));
        d->stopWhen(&parar);
    }
    // A reading stopped between two of its rows gives no more.
    parar = false;
    contador.filas = 0;
    auto r = d->read(todas);
    ASSERT_TRUE(r);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(r->next());
    parar = true;
    EXPECT_FALSE(r->next());
    EXPECT_LE(contador.filas.load(), 10 + 20);
}

// The engine's interrupt reaches only a statement running as it is called: one that waits for a
// busy file between its tries is not running, and reads every row once the file is let go. The
// flag stops it at its next try.
TEST_F(StopTest, AStopDuringABusyFilesRetriesIsNotLost) {
    for (const bool conBandera : {false, true}) {
        SCOPED_TRACE(conBandera ? "bandera" : "solo interrupt");
        parar = false;
        contador.filas = 0;
        std::unique_ptr<Database> lector;
        std::atomic<bool> listo{false}, ve{false}, leyo{false};
        std::atomic<int> filasAlParar{-1};
        std::unique_ptr<QThread> hilo(QThread::create([&] {
            lector = Database::open(path);
            if (!lector) return;
            contador.en(*lector);
            if (conBandera) lector->stopWhen(&parar);
            listo = true;
            while (!ve) QThread::msleep(1);
            leyo = lector->select(todas).has_value();
            lector->stopWhen(nullptr);
            lector.reset();
        }));
        hilo->start();
        QElapsedTimer t;
        t.start();
        while (!listo && t.elapsed() < 10000) QThread::msleep(2);
        ASSERT_TRUE(listo);
        sqlite3* otro = exclusivo();
        ve = true;
        t.start();
        QThread::msleep(100);  // the select is in its retries now
        parar = true;
        lector->interrupt();
        filasAlParar = contador.filas.load();
        ASSERT_EQ(sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(otro);
        ASSERT_TRUE(hilo->wait(QDeadlineTimer(15000)));
        EXPECT_EQ(filasAlParar, 0);
        if (conBandera) {
            EXPECT_FALSE(leyo);
            EXPECT_EQ(contador.filas, 0);
            EXPECT_LT(t.elapsed(), 3000);  // not the busy wait's whole length
        } else {
            // What the flag is for: the interrupt alone was lost.
            EXPECT_TRUE(leyo);
            EXPECT_EQ(contador.filas, 20000);
        }
    }
}

}  // namespace

// The stop flag and a guard on a person's statement share the handle's one progress handler: the
// flag stops the person's statement as a cancel, and once the guard is gone the flag still stops a
// statement while it steps.
TEST_F(StopTest, TheStopFlagAndAGuardShareTheOneProgressHandler) {
    d->stopWhen(&parar);
    {
        LockWait w;
        w.serveEvents = false;
        int llamadas = 0;
        w.cancelled = [&] {
            if (++llamadas == 5) parar = true;  // a log-out while the statement runs, not the wait's own cancel
            return false;
        };
        UserSqlGuard g(*d, UserSql::Console, w);
        Error e;
        EXPECT_FALSE(d->exec("INSERT INTO T SELECT 1000000 + count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                             "SELECT x + 1 FROM c) SELECT x FROM c)",
                             {}, &e));
        EXPECT_TRUE(g.explain(&e));
        EXPECT_EQ(e.kind, ErrorKind::Cancelled);
        EXPECT_EQ(e.message, "la instrucción se detuvo porque usted la canceló");
        EXPECT_EQ(g.steps(), 60);  // read at the call after the one that set it
    }
    parar = false;
    contador.filas = 0;
    contador.alContar = [&](int n) {
        if (n == 100) parar = true;
    };
    Error e;
    EXPECT_FALSE(d->select(todas, {}, &e));
    EXPECT_EQ(e.message, "Se detuvo la lectura.");
    EXPECT_LT(contador.filas.load(), 200);
    d->stopWhen(nullptr);
    parar = false;
    EXPECT_EQ(d->select(todas)->size(), 20000u);
}
