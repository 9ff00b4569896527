// What the start-up pays to compare the files it opens for use with fresh files of their kind, on a
// shop's year: 100,000 products in the central file, 200,000 sale lines on 40,000 tickets in the
// branch file. Each round closes the handles and opens both files for use as the start-up does, with
// the comparison and without it; the counters give the medians and their difference. The same on a
// fresh folder shows the comparison does not grow with the rows.

#include "apps/setup/datasetup.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/revision_archivo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kProductos = 100000;
constexpr int kTickets = 40000;
constexpr int kLineas = 200000;

struct Datos {
    QTemporaryDir dir;
    bool ok = false;
    QString error;
    explicit Datos(bool anio) {
        datasetup::Options o;
        o.dataFolder = dir.path();
        if (!datasetup::createDataFolder(o, &error)) return;
        db::Error e;
        auto central = db::Database::open(datasetup::rutaBDCodigos(dir.path()), datasetup::claveArchivos());
        const QString corto =
            central->scalar(QStringLiteral("SELECT DescripcionC FROM Sucursales WHERE IdSucursal = 1"))->toString();
        // A fresh folder keeps what the setup tool put in it.
        const bool productos = !anio || (central->exec(QStringLiteral("DELETE FROM Producto"), {}, &e) && central->exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre, Descripcion, PrecioUnit, IVA) "
                           "SELECT i, printf('780%09d', i), printf('PRODUCTO %d', i), printf('DESCRIPCION %d', i), "
                           "(i % 997) + 0.5, 16 FROM n")
                .arg(kProductos), {}, &e));
        central.reset();
        EstadoGlobal& g = G();
        g.CarpetaDatos = dir.path();
        g.SucursalActual = 1;
        g.DescripcionC[1] = corto;
        db::Database* bd = shell::BDSucursal();
        ok = productos && bd && (!anio || (
             bd->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO Venta (Numero, Tipo, Fecha, Total, Cliente, Status, IdCorte) "
                                     "SELECT i, 'T', printf('2026-%02d-%02d 10:00:00', 1 + i % 12, 1 + i % 28), "
                                     "(i % 500) + 0.25, 'XAXX010101000', 1, i / 150 FROM n")
                          .arg(kTickets), {}, &e) &&
             bd->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, PrecioUnit, Iva) "
                                     "SELECT 1 + i % %2, 'T', 1 + (i * 7919) % %3, 1 + i % 3, (i % 997) + 0.5, 16 FROM n")
                          .arg(kLineas)
                          .arg(kTickets)
                          .arg(kProductos), {}, &e)));
        if (!ok) error = e.message;
        shell::CierraArchivosDeDatos();
    }
};

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Both files opened for use as the start-up opens them (central first, then the branch with its
// links), from closed handles.
bool AbreAmbos(db::Error* e) {
    shell::CierraArchivosDeDatos();
    return shell::AbreParaUso(shell::ArchivoEnUso::Central, e) && shell::AbreParaUso(shell::ArchivoEnUso::Sucursal, e);
}

void AbrirParaUso(benchmark::State& state, Datos& d) {
    if (!d.ok) {
        state.SkipWithError(qPrintable(QStringLiteral("no se pudo preparar la carpeta de datos: ") + d.error));
        return;
    }
    std::vector<double> con, sin;
    for (auto _ : state) {
        db::Error e;
        shell::ComparaArchivosEnUso(false);
        auto t0 = std::chrono::steady_clock::now();
        const bool a = AbreAmbos(&e);
        const std::chrono::duration<double> plano = std::chrono::steady_clock::now() - t0;
        shell::ComparaArchivosEnUso(true);
        t0 = std::chrono::steady_clock::now();
        const bool b = AbreAmbos(&e);
        const std::chrono::duration<double> comparado = std::chrono::steady_clock::now() - t0;
        if (!a || !b) {
            state.SkipWithError(qPrintable(QStringLiteral("no se abrieron los archivos: ") + e.message));
            return;
        }
        state.SetIterationTime(comparado.count());
        sin.push_back(plano.count() * 1e3);
        con.push_back(comparado.count() * 1e3);
    }
    shell::CierraArchivosDeDatos();
    state.counters["con_comparacion_ms"] = Mediana(con);
    state.counters["sin_comparacion_ms"] = Mediana(sin);
    state.counters["comparacion_ms"] = Mediana(con) - Mediana(sin);
}
void BM_AbrirParaUsoUnAnioDeTienda(benchmark::State& state) {
    static Datos d(true);
    AbrirParaUso(state, d);
}
void BM_AbrirParaUsoCarpetaNueva(benchmark::State& state) {
    static Datos d(false);
    AbrirParaUso(state, d);
}
BENCHMARK(BM_AbrirParaUsoUnAnioDeTienda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_AbrirParaUsoCarpetaNueva)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
