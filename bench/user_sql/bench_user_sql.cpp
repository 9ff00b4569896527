// A shop's largest ordinary statements of a person against the bounds on a person's SQL
// (db::UserSqlBounds): an update of every product of a catalogue of 100,000 through the console's
// runner, and a pasted price list of 2,000 update lines run as a synchronisation script, on its
// own and inside one BEGIN ... COMMIT, beside the same lines through the engine's plain C API (what
// the sqlite3 tool does with them). Each reports its engine steps and its share of the step and time
// bounds; the price lists report the time per line.
#include "platform/db/database.h"
#include "platform/db/script.h"
#include "shell/rutinas_bd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

constexpr int kProductos = 100'000;
constexpr int kLineas = 2'000;

// A central file as the program makes it (every table, index and saved query of its own), with a
// catalogue of 100,000 products.
struct Catalogo {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> bd;
    Catalogo() {
        bd = db::Database::create(dir.filePath(QStringLiteral("BDcodigos.db")), QStringLiteral("clave"));
        db::addProgramObjects(*bd, db::ProgramFile::Central, QString());
        db::putProgramQueries(*bd, db::ProgramFile::Central);
        bd->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre, Descripcion, PrecioUnit, "
                                "Precio1, PrecioCosto) SELECT x, printf('75010%08d', x), 'PRODUCTO ' || x, 'DESCRIPCION DEL "
                                "PRODUCTO ' || x, 10 + x % 500, 9 + x % 500, 6 + x % 300 FROM (WITH RECURSIVE c(x) AS "
                                "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT x FROM c)")
                     .arg(kProductos));
    }
};

// The price list: one UPDATE a line, each on a product's barcode; each `vuelta` gives other prices,
// so every run changes every row it names.
QStringList ListaDePrecios(int vuelta) {
    QStringList lineas;
    for (int i = 0; i < kLineas; ++i)
        lineas << QStringLiteral("UPDATE Producto SET PrecioUnit = %1 WHERE CodigodeBarras = '75010%2'")
                      .arg(12.5 + (i + vuelta) % 97)
                      .arg(i * 37 % kProductos + 1, 8, 10, QLatin1Char('0'));
    return lineas;
}

void Informa(benchmark::State& state, qint64 pasos, double ms) {
    const db::UserSqlBounds b = db::UserSqlGuard::bounds();
    state.counters["pasos"] = double(pasos);
    state.counters["de_la_cota_de_pasos_%"] = 100.0 * double(pasos) / double(b.steps);
    state.counters["del_tiempo_maximo_%"] = 100.0 * ms / double(b.deadlineMs);
}

// UPDATE of every product, as the console runs it: its own transaction, the guard, the check
// after it. The steps are counted by a guard of their own around the same statement.
void BM_ActualizaCienMilProductos(benchmark::State& state) {
    Catalogo c;
    qint64 pasos = 0;
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        db::Error e;
        if (!shell::ProcesaSQLPersona(*c.bd, QStringLiteral("UPDATE Producto SET PrecioUnit = round(PrecioUnit * 1.05, 2)"),
                                      db::UserSql::Console, &e))
            state.SkipWithError(e.message.toUtf8().constData());
        ms = double(t.nsecsElapsed()) / 1e6;
    }
    {
        db::UserSqlGuard g(*c.bd, db::UserSql::Console);
        c.bd->exec(QStringLiteral("UPDATE Producto SET PrecioUnit = round(PrecioUnit * 1.05, 2)"));
        pasos = g.steps();
    }
    Informa(state, pasos, ms);
}
BENCHMARK(BM_ActualizaCienMilProductos)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file where a person keeps 7,000 views of their own (each a few KB of text, over their own
// table): a one-row update of a product and a change of a definition no view names, each as the
// console runs it. The check after the update reads no definition; the change reads the views'
// names and text once and compiles none of them.
struct ConVistas : Catalogo {
    static constexpr int kVistas = 7'000;
    ConVistas() {
        bd->exec(QStringLiteral("CREATE TABLE Notas (Clave INTEGER PRIMARY KEY, Texto TEXT)"));
        bd->exec(QStringLiteral("CREATE TABLE Otra (x)"));
        const QString relleno = QStringLiteral(" OR Texto = '%1'").arg(QString(60, u'x')).repeated(40);
        bd->beginWrite();
        for (int i = 0; i < kVistas; ++i)
            bd->exec(QStringLiteral("CREATE VIEW Vista%1 AS SELECT Clave, Texto FROM Notas WHERE Clave > %1%2").arg(i).arg(relleno));
        bd->commit();
    }
};

void BM_UnaFilaConSieteMilVistas(benchmark::State& state) {
    ConVistas c;
    int i = 0;
    for (auto _ : state) {
        db::Error e;
        if (!shell::ProcesaSQLPersona(*c.bd, QStringLiteral("UPDATE Producto SET PrecioUnit = %1 WHERE ClaveProducto = 17")
                                                 .arg(10 + (++i % 50)),
                                      db::UserSql::Console, &e))
            state.SkipWithError(e.message.toUtf8().constData());
    }
    state.counters["vistas"] = ConVistas::kVistas;
    state.counters["MB"] = double(QFileInfo(c.bd->path()).size()) / (1 << 20);
}
BENCHMARK(BM_UnaFilaConSieteMilVistas)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UnIndiceConSieteMilVistas(benchmark::State& state) {
    ConVistas c;
    bool hay = false;
    for (auto _ : state) {
        db::Error e;
        const QString sql = hay ? QStringLiteral("DROP INDEX OtraX") : QStringLiteral("CREATE INDEX OtraX ON Otra(x)");
        hay = !hay;
        if (!shell::ProcesaSQLPersona(*c.bd, sql, db::UserSql::Console, &e))
            state.SkipWithError(e.message.toUtf8().constData());
    }
    state.counters["vistas"] = ConVistas::kVistas;
}
BENCHMARK(BM_UnIndiceConSieteMilVistas)->Unit(benchmark::kMillisecond)->Iterations(4);

// A price list of 2,000 lines pasted as a script, each line its own statement: its own guard, check
// and, outside a transaction, its own commit; inside BEGIN ... COMMIT, a savepoint of its own.
void ListaComoGuion(benchmark::State& state, bool enTransaccion) {
    Catalogo c;
    double ms = 0;
    int vuelta = 0;
    for (auto _ : state) {
        const QStringList lineas = ListaDePrecios(++vuelta);
        const QString guion = (enTransaccion ? QStringLiteral("BEGIN\n") : QString()) + lineas.join(u'\n') +
                              (enTransaccion ? QStringLiteral("\nCOMMIT") : QString());
        QElapsedTimer t;
        t.start();
        const shell::ResultadoGuion r = shell::EjecutaGuion(*c.bd, guion);
        ms += double(t.nsecsElapsed()) / 1e6;
        if (!r.fallas.isEmpty()) state.SkipWithError(r.fallas.first().toUtf8().constData());
    }
    // One line alone, for its share of the bounds.
    db::UserSqlGuard g(*c.bd, db::UserSql::Script);
    QElapsedTimer t;
    t.start();
    c.bd->exec(ListaDePrecios(0).first());
    Informa(state, g.steps(), double(t.nsecsElapsed()) / 1e6);
    state.counters["lineas"] = kLineas;
    state.counters["ms_por_linea"] = benchmark::Counter(ms / kLineas, benchmark::Counter::kAvgIterations);
}

void BM_ListaDePreciosDeDosMilLineas(benchmark::State& state) { ListaComoGuion(state, false); }
BENCHMARK(BM_ListaDePreciosDeDosMilLineas)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ListaDePreciosDeDosMilLineasEnUnaTransaccion(benchmark::State& state) { ListaComoGuion(state, true); }
BENCHMARK(BM_ListaDePreciosDeDosMilLineasEnUnaTransaccion)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same lines on the same file through the engine's plain C API, as the sqlite3 tool runs a
// pasted list: each line its own transaction, or all inside one. The reference for the two above.
void ListaConElMotorSolo(benchmark::State& state, bool enTransaccion) {
    Catalogo c;
    const QString ruta = c.bd->path();
    c.bd.reset();
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(ruta).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    double ms = 0;
    int vuelta = 0;
    for (auto _ : state) {
        const QStringList lineas = ListaDePrecios(++vuelta);
        QElapsedTimer t;
        t.start();
        if (enTransaccion) sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (const QString& l : lineas) {
            char* error = nullptr;
            if (sqlite3_exec(h, l.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
                state.SkipWithError(error ? error : "error");
                sqlite3_free(error);
            }
        }
        if (enTransaccion) sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        ms += double(t.nsecsElapsed()) / 1e6;
    }
    sqlite3_close(h);
    state.counters["lineas"] = kLineas;
    state.counters["ms_por_linea"] = benchmark::Counter(ms / kLineas, benchmark::Counter::kAvgIterations);
}

void BM_ListaDePreciosConElMotorSolo(benchmark::State& state) { ListaConElMotorSolo(state, false); }
BENCHMARK(BM_ListaDePreciosConElMotorSolo)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ListaDePreciosConElMotorSoloEnUnaTransaccion(benchmark::State& state) { ListaConElMotorSolo(state, true); }
BENCHMARK(BM_ListaDePreciosConElMotorSoloEnUnaTransaccion)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
