/*
 * Fixture for the after-sale tests. SetUp builds a demo data folder in a temporary directory, sets
 * the shop, tax, terminal and user globals, opens the branch database, and gives four products 100
 * units of stock each. The helpers write sales, prior returns and failing inserts straight into
 * that database, and read single values back. TearDown clears the prompts, closes connections and
 * resets the globals, so no state reaches the next test.
 */
#include "devol_fixture.h"
#include "carpeta_demo.h"

#include "apps/setup/datasetup.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/texto.h"

void PosventaTest::SetUp() {
    ASSERT_TRUE(tmp.isValid());
    data = tmp.filePath(QStringLiteral("datos"));
    const QString error = testutil::CreaCarpetaDemo(data);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EstadoGlobal& g = G();
    g.DescripcionSuc[1] = QStringLiteral("MATRIZ");
    g.DireccionSuc[1] = QStringLiteral("AV. JUAREZ 12[ENTER]CENTRO");
    g.TelefonoSuc[1] = QStringLiteral("555-1234");
    g.NombreEmp = QStringLiteral("MI NEGOCIO");
    g.RFCEmpresa = QStringLiteral("XAXX010101000");
    g.PorcentajeIVA = 16;
    g.TerminalActual = 2;
    g.ClaveUsuario = 1;
    // The machine name is padded to 40 characters.
    g.NombreEquipo = QStringLiteral("CAJA1").leftJustified(40);
    ui::setDefaultPrompts(&prompts);
    espera.serveEvents = false;
    espera.timeoutMs = 2000;

    db::Error e;
    ASSERT_NE(shell::BDSucursal(&e), nullptr) << e.message.toStdString();
    // Four products other than VARIOS, in key order, so tests can refer to them by position.
    auto filas = bd().select(QStringLiteral(
        "SELECT ClaveProducto FROM Producto WHERE Nombre <> 'VARIOS' ORDER BY ClaveProducto LIMIT 4"));
    ASSERT_TRUE(filas && filas->size() == 4);
    for (const auto& f : *filas) claves_.push_back(f.integer(QStringLiteral("ClaveProducto")));
    for (qint64 c : claves_)
        ASSERT_TRUE(bd().exec(QStringLiteral("INSERT OR REPLACE INTO Existencia (ClaveProducto, Existencia) VALUES (?, 100)"), {c}));
}

// Undoes SetUp in reverse: the prompts are cleared before the connections close and the global
// state is reset.
void PosventaTest::TearDown() {
    ui::setDefaultPrompts(nullptr);
    shell::CierraConexiones();
    ReiniciaEstado();
}

db::Database& PosventaTest::bd() { return *shell::BDSucursal(); }

// Writes each line, lowers stock by its quantity and adds its discounted amount; the header
// discount applies to the sum, rounded to cents. Example: 2 × 10.00 at 10 % gives 18.00, and a 5 %
// header discount stores 17.10. A failed ASSERT here only leaves this helper; the calling test
// runs on.
void PosventaTest::vende(qint64 numero, const QString& tipo, const std::vector<LineaPrueba>& lineas,
                         double descuento, int status, const QString& cliente) {
    double total = 0;
    for (const LineaPrueba& l : lineas) {
        ASSERT_TRUE(bd().exec(QStringLiteral("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, "
                                             "PrecioUnit, Descuento, Iva) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                              {numero, tipo, clave(l.producto), l.cantidad, l.precio, l.descuento}));
        ASSERT_TRUE(bd().exec(QStringLiteral("UPDATE Existencia SET Existencia = Existencia - ? WHERE ClaveProducto = ?"),
                              {l.cantidad, clave(l.producto)}));
        total += l.cantidad * l.precio * (1 - l.descuento / 100.0);
    }
    ASSERT_TRUE(bd().exec(QStringLiteral("INSERT INTO Venta (Numero, Tipo, Cliente, Fecha, Total, Descuento, IVAP, Status) "
                                         "VALUES (?, ?, ?, '2026-12-09 10:30:00', ?, ?, 16, ?)"),
                          {numero, tipo, cliente, shell::Redondea(total * (1 - descuento / 100.0), 2), descuento, status}));
}

void PosventaTest::devolucionAnterior(const QString& docto, int producto, double cantidad, int linea,
                                      double punitario) {
    // Takes the next free number: 1 on an empty table, otherwise the highest plus one.
    const qint64 n = cuenta(QStringLiteral("SELECT COALESCE(MAX(Numero), 0) + 1 FROM EInventario"));
    ASSERT_TRUE(bd().exec(QStringLiteral("INSERT INTO EInventario (Numero, Fecha, Descripcion, Usuario, DescribeMovto, Docto) "
                                         "VALUES (?, '2026-12-09 11:00:00', 'Devolucion:ANTES', 1, 12, ?)"),
                          {n, docto}));
    ASSERT_TRUE(bd().exec(QStringLiteral("INSERT INTO DEInventario (Numero, ClaveProducto, Cantidad, PUnitario, OrdenCap, "
                                         "LineaVendida) VALUES (?, ?, ?, ?, 1, ?)"),
                          {n, clave(producto), cantidad, punitario, linea > 0 ? QVariant(linea) : QVariant()}));
}

double PosventaTest::existencia(int producto) {
    return valor(QStringLiteral("SELECT Existencia FROM Existencia WHERE ClaveProducto = ?"), {clave(producto)}).toDouble();
}

qint64 PosventaTest::cuenta(const QString& sql, const QVariantList& params) { return valor(sql, params).toLongLong(); }

// A failed query is reported through EXPECT, and a null QVariant comes back; cuenta turns that
// into 0.
QVariant PosventaTest::valor(const QString& sql, const QVariantList& params) {
    db::Error e;
    auto v = bd().scalar(sql, params, &e);
    EXPECT_TRUE(v.has_value()) << e.message.toStdString();
    return v ? *v : QVariant();
}

// Adds a trigger that aborts every insert into the table with the message "disco lleno", so a test
// can see a failed write. The table name appears in both the trigger's name and its target.
void PosventaTest::fallaAlInsertar(const QString& tabla) {
    db::Error e;
    ASSERT_TRUE(bd().exec(QStringLiteral("CREATE TRIGGER falla_%1 BEFORE INSERT ON %1 BEGIN "
                                         "SELECT RAISE(ABORT, 'disco lleno'); END").arg(tabla), {}, &e))
        << e.message.toStdString();
}
