// A shop's largest ordinary statements of a person against the bounds on a person's SQL
// (db::UserSqlBounds): an update of every product of a catalogue of 100,000 through the console's
// runner, and a pasted price list of 2,000 update lines run as a synchronisation script. Each
// reports its engine steps and its share of the step and time bounds.
#include "platform/db/database.h"
#include "shell/rutinas_bd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kProductos = 100'000;

struct Catalogo {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> bd;
    Catalogo() {
        bd = db::Database::create(dir.filePath(QStringLiteral("BDcodigos.db")), QStringLiteral("clave"));
        bd->exec(QStringLiteral("CREATE TABLE Producto (ClaveProducto INTEGER PRIMARY KEY, CodigodeBarras TEXT(20) NOT "
                                "NULL UNIQUE, Nombre TEXT(45) DEFAULT '', Descripcion TEXT(199) DEFAULT '', PrecioUnit "
                                "REAL NOT NULL DEFAULT 0, Precio1 REAL, Precio2 REAL, PrecioCosto REAL DEFAULT 0, IVA "
                                "INTEGER DEFAULT 16)"));
        bd->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre, Descripcion, PrecioUnit, "
                                "Precio1, PrecioCosto) SELECT x, printf('75010%08d', x), 'PRODUCTO ' || x, 'DESCRIPCION DEL "
                                "PRODUCTO ' || x, 10 + x % 500, 9 + x % 500, 6 + x % 300 FROM (WITH RECURSIVE c(x) AS "
                                "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT x FROM c)")
                     .arg(kProductos));
    }
};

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

// A price list of 2,000 lines pasted as a script, each line its own statement (its own guard,
// transaction and check); the time bound applies to each line, the figures are for the slowest.
void BM_ListaDePreciosDeDosMilLineas(benchmark::State& state) {
    Catalogo c;
    QStringList lineas;
    for (int i = 0; i < 2'000; ++i)
        lineas << QStringLiteral("UPDATE Producto SET PrecioUnit = %1 WHERE CodigodeBarras = '75010%2'")
                      .arg(12.5 + i % 97)
                      .arg(i * 37 % kProductos + 1, 8, 10, QLatin1Char('0'));
    const QString guion = lineas.join(u'\n');
    for (auto _ : state) {
        const shell::ResultadoGuion r = shell::EjecutaGuion(*c.bd, guion);
        if (!r.fallas.isEmpty()) state.SkipWithError(r.fallas.first().toUtf8().constData());
    }
    // One line alone, for its share of the bounds.
    db::UserSqlGuard g(*c.bd, db::UserSql::Script);
    QElapsedTimer t;
    t.start();
    c.bd->exec(lineas.first());
    Informa(state, g.steps(), double(t.nsecsElapsed()) / 1e6);
    state.counters["lineas"] = 2'000;
}
BENCHMARK(BM_ListaDePreciosDeDosMilLineas)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
