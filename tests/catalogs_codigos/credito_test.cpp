// Credit price plans and the customer's credit statement on the demo data: plans added by barcode
// and typed cell by cell, the sale screen's F5, the statement's search and its two printouts, and a
// customer whose RFC changes keeping his credit sales.

#include "catalogs/clientes.h"
#include "catalogs/credito.h"
#include "catalogs/estadocuenta.h"
#include "catalogs/forms/frmestadocuenta.h"
#include "catalogs/forms/frmpreciocredito.h"
#include "catalogs/preciocredito.h"
#include "capture_control/ccaptura.h"
#include "fixture.h"
#include "platform/report/report.h"
#include "printing/reporte.h"
#include "sale/forms/frmventa.h"
#include "shell/forms/formas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "campos_visibles.h"
#include "shell/forms/midi.h"

using namespace catalogos;

namespace {

// Fixture over the demo data: each test starts with no credit plans and with the product keys and
// barcodes, taken from the catalog, that the helpers below build plans, credit sales and customers
// from.
class CreditoTest : public DatosTest {
protected:
    void SetUp() override
    {
        // Set ahead of DatosTest::SetUp, so the base fixture already sees it when it prepares the
        // files.
        demo = true;
        DatosTest::SetUp();
        EstadoGlobal& g = G();
        // The company name comes back in the printouts' formulas, as the last test checks with
        // NombreEmpresa.
        g.NombreEmp = QStringLiteral("ABARROTES LUPITA");
        // The station name is padded with spaces to 40 characters.
        g.NombreEquipo = QStringLiteral("CAJA1").leftJustified(40);
        g.BDefault = 1;
        g.PorcentajeIVA = 16;
        // Ordered by key, so claves[i] and codigos[i] describe the same product, and index 0 is
        // the lowest key, which the listing test relies on when it expects plans back in product
        // order.
        auto filas = *central->select(QStringLiteral(
            "SELECT ClaveProducto, CodigodeBarras FROM Producto WHERE Nombre <> 'VARIOS' ORDER BY ClaveProducto"));
        for (const db::Row& r : filas) {
            claves << r.integer(QStringLiteral("ClaveProducto"));
            codigos << r.text(QStringLiteral("CodigodeBarras"));
        }
        // Tests use claves[0] to claves[2]; fewer than three products would index past the lists.
        ASSERT_GE(claves.size(), 3);
        // The demo ships plans of its own.
        ASSERT_TRUE(central->exec(QStringLiteral("DELETE FROM PreciosCredito")));
    }
    void TearDown() override
    {
        // Previews left open by one test would make a later test's openPreviews() check fail, so
        // all of them are closed before the base teardown.
        for (QDialog* d : report::openPreviews())
            d->close();
        DatosTest::TearDown();
    }
    qint64 Planes() { return Valor(*central, QStringLiteral("SELECT COUNT(*) FROM PreciosCredito")).toLongLong(); }
    // Values go in positionally, in the table's own column order: product, credit price, down
    // payment, instalment amount, period.
    void Plan(qint64 producto, double precio, double anticipo, double pago, int periodo)
    {
        ASSERT_TRUE(central->exec(QStringLiteral("INSERT INTO PreciosCredito VALUES (?, ?, ?, ?, ?)"),
                                  {producto, precio, anticipo, pago, periodo}));
    }
    // A credit sale with the documents of its plan, as the sale screen stores it.
    void VentaCredito(qint64 numero, const QString& cliente, const QString& aval, qint64 producto)
    {
        // The sale date and the total of 1000 are fixed; only the number, customer, guarantor and
        // product vary.
        ASSERT_TRUE(sucursal->exec(QStringLiteral("INSERT INTO VentaCredito (Numero, Fecha, Cliente, Aval, Total) "
                                                  "VALUES (?, '2026-12-09', ?, ?, 1000)"),
                                   {numero, cliente, aval}));
        // With a total of 1000, a down payment of 100 and instalments of 300 every 15 days, this
        // stores four documents: the down payment and three instalments of 300 (900 / 300), the
        // last one due 45 days after 9 Dec 2026, on 23 Jan 2027.
        ASSERT_TRUE(InsertaDoctos(*sucursal, GenerarDoctos(1000, 100, 300, 15, QDate(2026, 12, 9)), numero, producto));
    }
    void Cliente(const QString& rfc, const QString& nombre)
    {
        // Only the RFC and the name vary; the address fields are fixed.
        ASSERT_TRUE(central->exec(QStringLiteral("INSERT INTO Cliente (RFC, Nombre, NumExterior, Colonia, Municipio, "
                                                 "Estado) VALUES (?, ?, '1', 'CENTRO', 'LEON', 'GUANAJUATO')"),
                                  {rfc, nombre}));
    }
    // Parallel to codigos: the same position holds the key and the barcode of one product.
    QList<qint64> claves;
    QStringList codigos;
};

TEST_F(CreditoTest, PlansAreAddedByExactBarcodeOncePerProduct)
{
    // A plan is created from the barcode, and the result carries the product key the barcode
    // belongs to.
    const ResultadoAlta a = InsertaPlan(*central, codigos[0]);
    EXPECT_EQ(a.resultado, AltaPlan::Agregado);
    EXPECT_EQ(a.producto, claves[0]);
    // A second insert of the same barcode names the same product but adds no row.
    const ResultadoAlta otra = InsertaPlan(*central, codigos[0]);
    EXPECT_EQ(otra.resultado, AltaPlan::YaExiste);
    EXPECT_EQ(otra.producto, claves[0]);
    EXPECT_EQ(Planes(), 1);
    // The barcode without its last character shows the match is exact, not by prefix; the text
    // with quotes and the empty string both match nothing, and no row is added.
    for (const QString& malo : {codigos[1].left(codigos[1].size() - 1), QStringLiteral("x' OR '1'='1"), QString()}) {
        const ResultadoAlta r = InsertaPlan(*central, malo);
        EXPECT_EQ(r.resultado, AltaPlan::SinCodigo) << malo.toStdString();
        EXPECT_EQ(r.mensaje, QStringLiteral("No se encontro el código de producto."));
    }
    EXPECT_EQ(Planes(), 1);
}

TEST_F(CreditoTest, TypedCellsAreCheckedBeforeTheyAreStored)
{
    // Starts from an all-zero plan, so the price-versus-down-payment rule is not yet in play.
    Plan(claves[0], 0, 0, 0, 15);
    auto valor = [&](const char* campo) {
        return Valor(*central, QStringLiteral("SELECT %1 FROM PreciosCredito WHERE Producto = ?").arg(QLatin1String(campo)),
                     {claves[0]});
    };
    // The down payment takes only a plain decimal number that is not negative: letters, a comma
    // decimal, a minus sign, an empty cell and exponent notation are all refused.
    for (const char* malo : {"abc", "1,00", "-5", "", "1e3"})
        EXPECT_FALSE(CambiaPlan(*central, claves[0], QStringLiteral("Anticipo"), QString::fromLatin1(malo)).ok) << malo;
    // The period takes only a whole number that is not negative: fractions, negatives, words and
    // 40000 are refused.
    for (const char* malo : {"2.5", "-1", "quince", "40000"})
        EXPECT_FALSE(CambiaPlan(*central, claves[0], QStringLiteral("Periododepago"), QString::fromLatin1(malo)).ok) << malo;
    // The product column cannot be edited through a cell.
    EXPECT_FALSE(CambiaPlan(*central, claves[0], QStringLiteral("Producto"), QStringLiteral("5")).ok);
    // A price above the down payment needs an instalment amount first.
    const CambioPlan sinPago = CambiaPlan(*central, claves[0], QStringLiteral("PrecioCredito"), QStringLiteral("1000"));
    // A price of 1000 against a down payment of 0 with an instalment amount of 0 is refused, and
    // the message names the instalment amount.
    EXPECT_FALSE(sinPago.ok);
    EXPECT_TRUE(sinPago.mensaje.contains(QStringLiteral("importe de pago")));
    // 300.005 is kept to two decimals, rounded up to 300.01.
    EXPECT_TRUE(CambiaPlan(*central, claves[0], QStringLiteral("ImportePago"), QStringLiteral("300.005")).ok);
    EXPECT_DOUBLE_EQ(valor("ImportePago").toDouble(), 300.01);
    // Now accepted, because an instalment amount above zero exists.
    EXPECT_TRUE(CambiaPlan(*central, claves[0], QStringLiteral("PrecioCredito"), QStringLiteral("1000")).ok);
    // The instalment cannot go back to 0 while the price of 1000 still exceeds the down payment of
    // 0.
    EXPECT_FALSE(CambiaPlan(*central, claves[0], QStringLiteral("ImportePago"), QStringLiteral("0")).ok);
    // Once the down payment equals the price (1000 = 1000), an instalment amount of 0 is allowed.
    EXPECT_TRUE(CambiaPlan(*central, claves[0], QStringLiteral("Anticipo"), QStringLiteral("1000")).ok);
    EXPECT_TRUE(CambiaPlan(*central, claves[0], QStringLiteral("ImportePago"), QStringLiteral("0")).ok);
    // Surrounding spaces are trimmed, and a period of 0 is accepted.
    EXPECT_TRUE(CambiaPlan(*central, claves[0], QStringLiteral("Periododepago"), QStringLiteral(" 0 ")).ok);
    EXPECT_EQ(valor("Periododepago").toInt(), 0);
    EXPECT_DOUBLE_EQ(valor("PrecioCredito").toDouble(), 1000);
}

TEST_F(CreditoTest, FilterListsOneProductAndNoFilterListsAllByProduct)
{
    // Inserted in the order 2, 0, 1, so the listing's own order shows.
    Plan(claves[2], 10, 0, 5, 7);
    Plan(claves[0], 10, 0, 5, 7);
    Plan(claves[1], 10, 0, 5, 7);
    // Without a filter, rows come back sorted by product and carry the product's description.
    const auto todos = *ConsultaPrecios(*central, std::nullopt);
    ASSERT_EQ(todos.size(), 3u);
    EXPECT_EQ(todos[0].integer(QStringLiteral("Producto")), claves[0]);
    EXPECT_EQ(todos[2].integer(QStringLiteral("Producto")), claves[2]);
    EXPECT_FALSE(todos[0].text(QStringLiteral("Descripcion")).isEmpty());
    // With a product key, only that product's plan is listed.
    const auto uno = *ConsultaPrecios(*central, claves[1]);
    ASSERT_EQ(uno.size(), 1u);
    EXPECT_EQ(uno[0].integer(QStringLiteral("Producto")), claves[1]);
}

TEST_F(CreditoTest, PlanFormInsertsByBarcodeAndRestoresARefusedCell)
{
    frmPreciosCredito f(nullptr, central.get(), &prompts);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The typing box is the QLineEdit inside the capture control.
    auto* caja = f.capCodigo->findChild<QLineEdit*>();
    QTest::keyClicks(caja, QStringLiteral("NOEXISTE"));
    QTest::mouseClick(f.cmdInsertar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("No se encontro el código de producto."));
    // After the refusal the cursor goes back to the barcode box, ready for a new code.
    EXPECT_EQ(QApplication::focusWidget(), caja);

    // Selecting first makes the new code replace the wrong one rather than append to it.
    caja->selectAll();
    QTest::keyClicks(caja, codigos[1]);
    QTest::mouseClick(f.cmdInsertar, Qt::LeftButton);
    EXPECT_EQ(Planes(), 1);
    ASSERT_EQ(f.FilaDeProducto(claves[1]), 0);
    auto* modelo = qobject_cast<QStandardItemModel*>(f.DBGrid1->model());
    int anticipo = -1, descripcion = -1;
    // Columns are found by field name, which the header keeps under Qt::UserRole; the visible
    // title can differ, as "Periodo de Pago" does for Periododepago.
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const QString t = modelo->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        if (t == QLatin1String("Anticipo"))
            anticipo = c;
        if (t == QLatin1String("Descripcion"))
            descripcion = c;
        if (t == QLatin1String("Periododepago")) {
            EXPECT_EQ(modelo->headerData(c, Qt::Horizontal).toString(), QStringLiteral("Periodo de Pago"));
        }
        if (t == QLatin1String("Producto") || t == QLatin1String("CodigodeBarras")) {
            EXPECT_TRUE(f.DBGrid1->isColumnHidden(c));
        }
    }
    ASSERT_GE(anticipo, 0);
    // The description comes from the product and cannot be typed over.
    EXPECT_FALSE(modelo->item(0, descripcion)->isEditable());

    auto escribe = [&](const QString& texto) { EscribeCelda(f.DBGrid1, modelo->index(0, anticipo), texto); };
    escribe(QStringLiteral("150.5"));
    // An accepted amount is shown again with two decimals.
    EXPECT_EQ(modelo->item(0, anticipo)->text(), QStringLiteral("150.50"));
    prompts.clear();
    // A refused value gives exactly one message, the cell shows the last accepted value again, and
    // the stored value is unchanged.
    escribe(QStringLiteral("1,00"));
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(modelo->item(0, anticipo)->text(), QStringLiteral("150.50"));
    EXPECT_DOUBLE_EQ(Valor(*central, QStringLiteral("SELECT Anticipo FROM PreciosCredito")).toDouble(), 150.5);

    // The same product again: said, and the cursor on its plan.
    caja->selectAll();
    QTest::keyClicks(caja, codigos[1]);
    QTest::mouseClick(f.cmdInsertar, Qt::LeftButton);
    // A duplicate insert is reported, adds no row and moves the cursor to the existing plan's row.
    EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("El producto ya tiene un precio a crédito."));
    EXPECT_EQ(Planes(), 1);
    EXPECT_EQ(f.DBGrid1->currentIndex().row(), 0);
}

TEST_F(CreditoTest, APlanRowTypedLeftToRightIsCheckedWhenItIsLeft)
{
    Plan(claves[0], 0, 0, 0, 15);
    Plan(claves[1], 0, 0, 0, 15);
    frmPreciosCredito f(nullptr, central.get(), &prompts);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto* modelo = qobject_cast<QStandardItemModel*>(f.DBGrid1->model());
    // Returns -1 when no column carries that field name.
    auto columna = [&](const QString& titulo) {
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (modelo->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == titulo)
                return c;
        return -1;
    };
    const int precio = columna(QStringLiteral("PrecioCredito")), anticipo = columna(QStringLiteral("Anticipo")),
              pago = columna(QStringLiteral("ImportePago"));
    ASSERT_GE(pago, 0);
    auto guardado = [&](const char* campo) {
        return Valor(*central, QStringLiteral("SELECT %1 FROM PreciosCredito WHERE Producto = ?").arg(QLatin1String(campo)),
                     {claves[0]}).toDouble();
    };
    // Price and down payment are typed with no instalment yet: nothing is said, the cell keeps the
    // text as typed, and nothing reaches the file while the cursor stays on the row.
    EscribeCelda(f.DBGrid1, modelo->index(0, precio), QStringLiteral("300"));
    EscribeCelda(f.DBGrid1, modelo->index(0, anticipo), QStringLiteral("100"));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.lastMessage().toStdString();
    EXPECT_EQ(modelo->item(0, precio)->text(), QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(guardado("PrecioCredito"), 0);

    // Leaving the row says what is missing and goes back to it; what was typed stays.
    const QModelIndex otra = modelo->index(1, precio);
    // Moving to the other row is what triggers the check of the whole row.
    QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, f.DBGrid1->visualRect(otra).center());
    // Gives the queued handling of the row change time to run.
    QTest::qWait(20);
    EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("Falta el importe de pago: debe ser mayor que cero cuando el "
                                                       "precio a crédito es mayor que el anticipo."));
    // The cursor is put on the missing instalment cell, and the typed price and down payment stay
    // in their cells.
    EXPECT_EQ(f.DBGrid1->currentIndex(), modelo->index(0, pago));
    EXPECT_EQ(modelo->item(0, precio)->text(), QStringLiteral("300"));
    EXPECT_EQ(modelo->item(0, anticipo)->text(), QStringLiteral("100"));

    prompts.clear();
    // With the instalment filled in, the row passes its check and all three values are stored
    // together; the price is then shown with two decimals.
    EscribeCelda(f.DBGrid1, modelo->index(0, pago), QStringLiteral("50"));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(guardado("PrecioCredito"), 300);
    EXPECT_DOUBLE_EQ(guardado("Anticipo"), 100);
    EXPECT_DOUBLE_EQ(guardado("ImportePago"), 50);
    EXPECT_EQ(modelo->item(0, precio)->text(), QStringLiteral("300.00"));
    // The complete row can now be left without any message.
    QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, f.DBGrid1->visualRect(otra).center());
    QTest::qWait(20);
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(f.DBGrid1->currentIndex().row(), 1);
}

TEST_F(CreditoTest, F5OnACreditSaleShowsThePlanOfTheCurrentLine)
{
    Plan(claves[0], 1000, 100, 300, 15);
    Plan(claves[1], 500, 50, 100, 7);
    // "VC" is the credit-sale mode in which F5 opens the plans.
    G().ModoVenta = QStringLiteral("VC");
    auto forma = std::make_unique<venta::frmVenta>(nullptr, nullptr, &prompts);
    forma->show();
    QTest::keyClicks(forma->cajaCodigo, codigos[1]);
    QTest::keyClick(forma->cajaCodigo, Qt::Key_Return);
    // The joined messages show why the line was not added, if it was not.
    ASSERT_EQ(forma->lineas().count(), 1) << prompts.messages().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(forma->LineaActual(), 0);
    // F5 takes the product of the current line, here claves[1], as the plans form's filter, so
    // only that plan is listed.
    QTest::keyClick(forma->cajaCodigo, Qt::Key_F5);
    auto* planes = qobject_cast<frmPreciosCredito*>(shell::FormaCargada(QStringLiteral("frmPreciosCredito")));
    ASSERT_TRUE(planes);
    EXPECT_EQ(planes->FiltroPrecios, std::optional<qint64>(claves[1]));
    EXPECT_EQ(planes->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(planes->FilaDeProducto(claves[1]), 0);
    planes->close();
    // Runs the pending deletion so the closed plans form is no longer found as loaded in the check
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Any other mode keeps F5 to itself.
    forma.reset();
    G().ModoVenta = QStringLiteral("F");
    forma = std::make_unique<venta::frmVenta>(nullptr, nullptr, &prompts);
    forma->show();
    QTest::keyClick(forma->cajaCodigo, Qt::Key_F5);
    // In mode "F", F5 opens no plans form.
    EXPECT_FALSE(shell::FormaCargada(QStringLiteral("frmPreciosCredito")));
}

TEST_F(CreditoTest, StatementSearchListsSalesAndEachSalesDocuments)
{
    Cliente(QStringLiteral("PEJJ800101AB1"), QStringLiteral("JUAN PEREZ"));
    VentaCredito(1, QStringLiteral("PEJJ800101AB1"), QStringLiteral("AVAL800101AA1"), claves[0]);
    VentaCredito(2, QStringLiteral("PEJJ800101AB1"), QStringLiteral("AVAL800101AA1"), claves[1]);
    // Sale 2 gets one more document: a total of 200 fully covered by a down payment of 200 leaves
    // nothing to pay in instalments, so it holds 4 + 1 = 5 documents.
    ASSERT_TRUE(InsertaDoctos(*sucursal, GenerarDoctos(200, 200, 0, 0, QDate(2026, 12, 9)), 2, claves[2]));
    frmEstadocuenta f(nullptr, central.get(), sucursal.get(), &prompts);
    f.show();

    // Picking the customer in the list searches with his RFC as the default answer.
    const int i = f.DBCombo1->findText(QStringLiteral("JUAN PEREZ"));
    ASSERT_GE(i, 0);
    // The answer is queued before the click; picking from the list asks for the RFC and takes this
    // answer.
    prompts.pushInput(QStringLiteral("PEJJ800101AB1"));
    QTest::mouseClick(f.DBCombo1, Qt::LeftButton);
    QAbstractItemView* lista = f.DBCombo1->view();
    ASSERT_TRUE(lista->isVisible());
    const QModelIndex elegido = lista->model()->index(i, 0);
    // The list takes no click right after it opens (that would be the opening click's release).
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    lista->scrollTo(elegido);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(elegido).center());
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Teclee el RFC del cliente a consultar: "));
    EXPECT_EQ(prompts.asked()[0].title, QStringLiteral("Busqueda"));
    EXPECT_EQ(f.RFCBuscado, QStringLiteral("PEJJ800101AB1"));
    // Both sales are listed, and the documents shown are those of the first sale, 4 of them.
    ASSERT_EQ(f.Ventas().size(), 2u);
    EXPECT_EQ(f.Doctos().size(), 4u);
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 4);

    // Making the second sale current reloads the documents: 5 for sale 2.
    f.DBGrid2->selectionModel()->setCurrentIndex(f.DBGrid2->model()->index(1, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(f.Doctos().size(), 5u);

    // An empty answer leaves both grids as they are.
    prompts.pushInput(QString());
    QTest::mouseClick(f.cmdBuscar, Qt::LeftButton);
    EXPECT_EQ(f.Doctos().size(), 5u);
    // An empty answer clears the searched RFC but leaves the documents already loaded.
    EXPECT_EQ(f.RFCBuscado, QString());

    // A customer without credit sales: the documents of the one before are gone.
    for (const QString& rfc : {QStringLiteral("OTRO800101AB1"), QStringLiteral("PEJJ' OR '1'='1")}) {
        prompts.pushInput(rfc);
        QTest::mouseClick(f.cmdBuscar, Qt::LeftButton);
        EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("No se encontró coincidencias."));
        EXPECT_EQ(f.Doctos().size(), 0u);
        EXPECT_EQ(f.DBGrid1->model()->rowCount(), 0);
    }
    // Nothing to print then.
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    // With no documents loaded, the print button opens no preview.
    EXPECT_TRUE(report::openPreviews().isEmpty());

    // A search that fails still empties the documents first, and the search field goes back.
    prompts.pushInput(QStringLiteral("PEJJ800101AB1"));
    QTest::mouseClick(f.cmdBuscar, Qt::LeftButton);
    ASSERT_EQ(f.Doctos().size(), 4u);
    f.Combo1->setCurrentIndex(1);
    // Dropping the view makes the next search fail, after Combo1 was moved off its first entry.
    ASSERT_TRUE(sucursal->exec(QStringLiteral("DROP VIEW temp.CVentaCredito")));
    prompts.pushInput(QStringLiteral("PEJJ800101AB1"));
    QTest::mouseClick(f.cmdBuscar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("Error de búsqueda."));
    EXPECT_EQ(f.Doctos().size(), 0u);
    // A failed search leaves no documents and puts the search field back on "CLIENTE".
    EXPECT_EQ(f.Combo1->currentText(), QStringLiteral("CLIENTE"));
}

// On a shop's small screen the statement's amounts are in sight or scrolled to, and its status and
// document kinds read as names.
TEST_F(CreditoTest, StatementGridsReachTheirAmountsAndNameTheirCodes)
{
    // Very long customer and product names widen the grids, so the amount columns are pushed off
    // screen unless the grids make room or scroll.
    Cliente(QStringLiteral("PEJJ800101AB1"), QStringLiteral("JUAN PEREZ DE LA SANTISIMA TRINIDAD Y DEL MONTE"));
    ASSERT_TRUE(central->exec(QStringLiteral("UPDATE Producto SET Descripcion = 'CUADERNO PROFESIONAL DE RAYA "
                                             "CIEN HOJAS CON ESPIRAL DOBLE Y PASTAS DURAS'")));
    VentaCredito(1, QStringLiteral("PEJJ800101AB1"), QStringLiteral("AVAL800101AA1"), claves[0]);
    shell::MIDI midi;
    // A small 1024×768 main window, with the statement shown inside it.
    midi.resize(1024, 768);
    midi.show();
    auto* f = new frmEstadocuenta(nullptr, central.get(), sucursal.get(), &prompts);
    midi.MuestraEnMDI(f);
    prompts.pushInput(QStringLiteral("PEJJ800101AB1"));
    QTest::mouseClick(f->cmdBuscar, Qt::LeftButton);
    ASSERT_EQ(f->DBGrid1->model()->rowCount(), 4);
    QApplication::processEvents();
    // The sales grid must show or scroll to Total and Estatus, and the documents grid Importe and
    // Tipo.
    EXPECT_TRUE(testutil::ColumnasAlAlcance(f->DBGrid2, {QStringLiteral("Total"), QStringLiteral("Estatus")}));
    EXPECT_TRUE(testutil::ColumnasAlAlcance(f->DBGrid1, {QStringLiteral("Importe"), QStringLiteral("Tipo")}));
    auto celda = [](QTableView* g, const QString& titulo, int fila) {
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (g->model()->headerData(c, Qt::Horizontal).toString() == titulo)
                return g->model()->index(fila, c).data().toString();
        return QStringLiteral("(no column)");
    };
    // Status and document-kind codes are shown as words, not as their stored codes.
    EXPECT_EQ(celda(f->DBGrid2, QStringLiteral("Estatus"), 0), "Vigente");
    EXPECT_EQ(celda(f->DBGrid1, QStringLiteral("Tipo"), 0), "Anticipo");
    EXPECT_EQ(celda(f->DBGrid1, QStringLiteral("Tipo"), 1), "Abono");
}

TEST_F(CreditoTest, ACustomerWhoseRfcChangesKeepsHisCreditSales)
{
    Cliente(QStringLiteral("PEJJ800101AB1"), QStringLiteral("JUAN PEREZ"));
    Cliente(QStringLiteral("AVAL800101AA1"), QStringLiteral("PEDRO AVAL"));
    // The same person is the customer on sale 1 and the guarantor on sale 2, so both columns must
    // follow his new RFC.
    VentaCredito(1, QStringLiteral("PEJJ800101AB1"), QStringLiteral("AVAL800101AA1"), claves[0]);
    VentaCredito(2, QStringLiteral("AVAL800101AA1"), QStringLiteral("PEJJ800101AB1"), claves[1]);
    auto fila = *central->selectOne(QStringLiteral("SELECT * FROM Cliente WHERE RFC = 'PEJJ800101AB1'"));
    catalogos::Cliente c = ClienteDeFila(fila);
    c.RFC = QStringLiteral("PEJJ800101AB2");
    // The last argument is the RFC the customer had before; the save runs on the branch file,
    // where the credit sales are kept.
    ASSERT_TRUE(GrabaCliente(*sucursal, c, false, QStringLiteral("PEJJ800101AB1")).ok());
    // Sale 1 is now found under the new RFC with the customer's name, sale 2's guarantor carries
    // the new RFC, and nothing is left under the old one.
    const auto ventas = *VentasCreditoCliente(*sucursal, QStringLiteral("PEJJ800101AB2"));
    ASSERT_EQ(ventas.size(), 1u);
    EXPECT_EQ(ventas[0].text(QStringLiteral("Nombre")), QStringLiteral("JUAN PEREZ"));
    EXPECT_EQ(Valor(*sucursal, QStringLiteral("SELECT Aval FROM VentaCredito WHERE Numero = 2")).toString(),
              QStringLiteral("PEJJ800101AB2"));
    EXPECT_TRUE(VentasCreditoCliente(*sucursal, QStringLiteral("PEJJ800101AB1"))->empty());
}

TEST_F(CreditoTest, PrintoutsGetTheSaleTheDocumentsAndTheirTotals)
{
    // The name has an accent and an apostrophe, and both must reach the printout unchanged.
    Cliente(QStringLiteral("PEJJ800101AB1"), QStringLiteral("JUAN PÉREZ O'HARA"));
    VentaCredito(7, QStringLiteral("PEJJ800101AB1"), QStringLiteral("AVAL800101AA1"), claves[0]);
    // Only the down payment is marked paid, so 900 of the 1000 is still pending.
    ASSERT_TRUE(sucursal->exec(QStringLiteral("UPDATE doctoscredito SET FechaPago = '2026-12-09' WHERE Numerodocto = 1")));
    const db::Row venta = VentasCreditoCliente(*sucursal, QStringLiteral("PEJJ800101AB1"))->front();
    const db::Rows doctos = *DoctosVenta(*sucursal, 7);
    ASSERT_EQ(doctos.size(), 4u);

    // Dates come out as dd/MM/yyyy, the total with a thousands separator, and the pending amount
    // as 1000 − 100 paid = 900.00.
    const QVariantMap m = DatosDoctos(venta, doctos);
    EXPECT_EQ(m.value(QStringLiteral("NombreCliente")).toString(), QStringLiteral("JUAN PÉREZ O'HARA"));
    EXPECT_EQ(m.value(QStringLiteral("NumeroVenta")).toString(), QStringLiteral("7"));
    EXPECT_EQ(m.value(QStringLiteral("FechaVenta")).toString(), QStringLiteral("09/12/2026"));
    EXPECT_EQ(m.value(QStringLiteral("Total")).toString(), QStringLiteral("1,000.00"));
    EXPECT_EQ(m.value(QStringLiteral("TotalPendiente")).toString(), QStringLiteral("900.00"));
    const QVariantList lista = m.value(QStringLiteral("doctos")).toList();
    ASSERT_EQ(lista.size(), 4);
    const QVariantMap primero = lista[0].toMap(), ultimo = lista[3].toMap();
    EXPECT_EQ(primero.value(QStringLiteral("Tipo")).toString(), QStringLiteral("ANTICIPO"));
    EXPECT_EQ(primero.value(QStringLiteral("Pagado")).toString(), QStringLiteral("09/12/2026"));
    EXPECT_EQ(ultimo.value(QStringLiteral("Tipo")).toString(), QStringLiteral("ABONO"));
    // The third instalment falls 3 × 15 days after 9 Dec 2026, on 23 Jan 2027; it is unpaid, so
    // Pagado is empty.
    EXPECT_EQ(ultimo.value(QStringLiteral("Vence")).toString(), QStringLiteral("23/01/2027"));
    EXPECT_EQ(ultimo.value(QStringLiteral("Importe")).toString(), QStringLiteral("300.00"));
    EXPECT_EQ(ultimo.value(QStringLiteral("Pagado")).toString(), QString());
    // One receipt per document, numbered "n de total", with its amount written out in words.
    const QVariantMap recibo = m.value(QStringLiteral("recibos")).toList()[3].toMap();
    EXPECT_EQ(recibo.value(QStringLiteral("Parte")).toString(), QStringLiteral("4 de 4"));
    EXPECT_EQ(recibo.value(QStringLiteral("ImporteLetra")).toString(),
              QStringLiteral("TRESCIENTOS PESOS 00/100 M.N."));

    // A missing sale or an empty document list is reported as its own outcome, and neither one
    // opens a preview.
    EXPECT_EQ(ImprimeDoctos(nullptr, doctos, prompts), Impresion::SinVenta);
    EXPECT_EQ(ImprimeDoctos(&venta, {}, prompts), Impresion::SinDoctos);
    EXPECT_TRUE(report::openPreviews().isEmpty());

    // Both printouts, rendered to files (QUORVEL_PDF_DIR keeps them for a look).
    const QString carpeta = qEnvironmentVariable("QUORVEL_PDF_DIR", dir.path());
    DestinoEstado destino;
    destino.destino = report::Destination::Pdf;
    destino.pdfDoctos = carpeta + QStringLiteral("/imprimedoctos.pdf");
    destino.pdfRecibos = carpeta + QStringLiteral("/imprimerecibo.pdf");
    prompts.clear();
    // The joined messages say why printing stopped, if it did.
    ASSERT_EQ(ImprimeDoctos(&venta, doctos, prompts, destino), Impresion::Hecho)
        << prompts.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(QFileInfo(destino.pdfDoctos).size(), 0);
    EXPECT_GT(QFileInfo(destino.pdfRecibos).size(), 0);
    // The receipts are the last request made, so they are printed after the documents' printout.
    const report::Request& ultima = printing::UltimaSolicitud();
    EXPECT_EQ(ultima.title, QStringLiteral("Impresion de recibo."));
    EXPECT_EQ(ultima.formulas.value(QStringLiteral("NombreEmpresa")).toString(), QStringLiteral("ABARROTES LUPITA"));
    EXPECT_EQ(ultima.data.value(QStringLiteral("recibos")).toList().size(), 4);
}

}  // namespace
