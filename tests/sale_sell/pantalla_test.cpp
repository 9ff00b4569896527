// The sale screen end to end, offscreen: scan demo products, close the sale, and find the header,
// the lines, the stock and the printed ticket; the payment dialog driven by its own controls.

#include "campos_visibles.h"
#include "entorno.h"
#include "printing/formato.h"
#include "printing/impresoraticket.h"
#include "sale/forms/cierre_venta.h"
#include "sale/forms/frmfacturar.h"
#include "sale/forms/frmventa.h"
#include "shell/estado.h"
#include "testutil.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace venta;
using vendetest::Entorno;

namespace {

// Each test gets a freshly built frmVenta over the Entorno's database, shown so that focus and
// visibility checks work as they do on screen. The prompts object records the messages the form
// raises, and the assertions join those messages into their failure text.
class PantallaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops here, reporting the Entorno's error, if the shared environment could not be built,
        // so no test touches a broken database.
        ASSERT_TRUE(e.ok()) << e.error().toStdString();
        e.PreparaPantalla(QStringLiteral("lp-pantalla"));
        EstadoGlobal& g = G();
        // The drawer settings are on so that the ticket written in the first test carries the
        // pulse bytes it looks for.
        g.OpenCDrawer = 1;
        g.NTimesCajon = 1;
        // A received amount that matches no sale here. The first test closes without the payment
        // dialog and checks that the ticket shows the sale's total rather than this value.
        g.ImporteRecibido = QStringLiteral("777");  // left by an earlier sale
        forma = std::make_unique<frmVenta>(nullptr, &e.bd(), &prompts);
        forma->show();
    }
    void TearDown() override { forma.reset(); }

    void Escanea(const QString& codigo) { vendetest::Escanea(*forma, codigo); }
    void EligeCliente() { vendetest::EligeCliente(*forma); }
    // Stock is checked by product key, so a demo barcode is turned into its key first.
    qint64 Clave(const QString& codigo)
    {
        return e.Valor("SELECT ClaveProducto FROM Producto WHERE CodigodeBarras = ?", {codigo}).toLongLong();
    }

    // Every PantallaTest shares the one Entorno that Comun() returns.
    Entorno& e = Entorno::Comun();
    // Declared before forma, so it is destroyed after the form that holds its address.
    ui::ScriptedPrompts prompts;
    std::unique_ptr<frmVenta> forma;
};

}  // namespace

TEST_F(PantallaTest, ThreeScannedProductsCloseAsAPrintedTicket)
{
    const QStringList codigos{"7501000000127", "7501000000134", "7501000000172"};
    for (const QString& c : codigos)
        Escanea(c);
    // The scans must give one line per barcode. If they don't, the recorded messages show which
    // scan was refused.
    ASSERT_EQ(forma->lineas().count(), 3) << prompts.messages().join("|").toStdString();
    // Chosen before closing; the printed ticket is later checked for its CLIENTE: line.
    EligeCliente();
    // Read before the close, because the close clears the form for a new document.
    const double total = forma->TotalVenta;
    ASSERT_GT(total, 0);

    TicketPantalla(*forma);

    EXPECT_EQ(e.Cuenta("SELECT count(*) FROM Venta WHERE Tipo = 'T' AND Numero = 1"), 1)
        << prompts.messages().join("|").toStdString();
    EXPECT_NEAR(e.Valor("SELECT Total FROM Venta WHERE Numero = 1").toDouble(), total, 0.001);
    // With no payment dialog, the amount paid is stored equal to the total.
    EXPECT_NEAR(e.Valor("SELECT Pagacon FROM Venta WHERE Numero = 1").toDouble(), total, 0.001);
    EXPECT_EQ(e.Cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = 1 AND TipoDocto = 'T'"), 3);
    for (const QString& c : codigos)
        EXPECT_DOUBLE_EQ(e.Existencia(Clave(c)), e.ExistenciaInicial(Clave(c)) - 1) << c.toStdString();

    // The ticket goes to the file that PuertoTicket names. Reading it as Latin-1 keeps each byte
    // as one character for the contains checks.
    QFile f(G().PuertoTicket);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString impreso = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(impreso.contains(QStringLiteral("\x1bp0\x19\xfa")));
    // Either the first product's name or its barcode is accepted on the ticket.
    EXPECT_TRUE(impreso.contains(QStringLiteral("FOLDER CARTA")) || impreso.contains(QStringLiteral("7501000000127")))
        << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QStringLiteral("CLIENTE:")));
    // Paid without the dialog: the ticket shows the sale's total as received, not a stale amount.
    EXPECT_TRUE(impreso.contains(QStringLiteral("PAGO CON= ") + FormatoMonto(total, true, false) + " M.N."))
        << impreso.toStdString();

    // A new document is ready: no lines, capture on.
    EXPECT_EQ(forma->lineas().count(), 0);
    EXPECT_TRUE(forma->cmdTicket->isEnabled());
    EXPECT_FALSE(forma->Procesando);
}

TEST_F(PantallaTest, InvoiceThroughThePaymentDialog)
{
    EstadoGlobal& g = G();
    // With PagosMultiples on, closing opens frmFacturar, which is driven by its own controls
    // below.
    g.PagosMultiples = 1;
    g.UsarServidorImp = 1;  // queued: nothing opens a report window
    g.NombresVendedor[1] = QStringLiteral("MOSTRADOR");
    g.MaxVendedor = 1;  // the logged-in user (1) is the default seller
    Escanea(QStringLiteral("7501000000141"));
    Escanea(QStringLiteral("7501000000127"));
    ASSERT_EQ(forma->lineas().count(), 2);
    EligeCliente();
    forma->setObservacionDocumento(QStringLiteral("ENTREGAR EN MOSTRADOR"));

    bool visto = false;
    // Registered before VenderPantalla opens the dialog, so the handler runs while the modal loop
    // is up. Its final click on Aceptar ends that loop, which is what lets VenderPantalla return.
    testutil::EnVentanaModal<frmFacturar>([&](frmFacturar* d) {
        visto = d->isVisible();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Confirmar Venta."));
        EXPECT_EQ(d->txtcliente->text(), QStringLiteral("PUBLICO EN GENERAL"));
        EXPECT_EQ(d->Combo1->currentIndex(), 1);
        EXPECT_TRUE(testutil::CadaCampoSeVeEntero(d));
        // The amount has the focus: digits typed at once go there, and Enter confirms. Too little
        // first: the dialog stays.
        EXPECT_EQ(QApplication::focusWidget(), d->txtcantidadp);
        // Keys go to whatever holds focus, which proves that digits typed at once land in the
        // amount. 5 is below the total, so Enter leaves the dialog open and raises the
        // uncovered-amount notice that is counted below.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->txtcantidadp->text(), QStringLiteral("5"));
        d->txtcantidadp->clear();
        QTest::keyClicks(d->txtcantidadp, QStringLiteral("500"));
        EXPECT_EQ(d->txtcantidadp->text(), QStringLiteral("500"));
        // Change is paid minus total: 500 minus a total of 98.00 gives 402.00.
        EXPECT_EQ(d->txtcambio->text(), QStringLiteral("$ 402.00"));
        QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
    });
    // The 4 passed here is the value later found as FolioSolicita in Solicitafolios.
    VenderPantalla(*forma, 4);
    EXPECT_TRUE(visto);
    // Only the short first amount produced this notice; the 500 that followed covered the sale.
    EXPECT_EQ(prompts.messages().filter(QStringLiteral("No se ha cubierto")).size(), 1);
    EXPECT_EQ(e.Cuenta("SELECT count(*) FROM Venta WHERE Tipo = 'F'"), 1) << prompts.messages().join("|").toStdString();
    EXPECT_DOUBLE_EQ(e.Valor("SELECT Pagacon FROM Venta WHERE Tipo = 'F'").toDouble(), 500);
    EXPECT_EQ(e.Valor("SELECT Vendedor FROM Venta WHERE Tipo = 'F'").toInt(), 1);
    EXPECT_EQ(e.Valor("SELECT ObsVenta FROM Venta WHERE Tipo = 'F'").toString(), QStringLiteral("ENTREGAR EN MOSTRADOR"));
    EXPECT_EQ(e.Cuenta("SELECT count(*) FROM Solicitafolios WHERE FolioSolicita = 4 AND valordev = 1"), 1);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El Docto 1 se imprimira en el servidor de impresión."));
    EXPECT_EQ(forma->lineas().count(), 0);
}

// While the save waits for a file another terminal holds, a second close changes nothing: one
// ticket with all its lines.
TEST_F(PantallaTest, CommandsWaitWhileASaleIsBeingStored)
{
    Escanea(QStringLiteral("7501000000127"));
    Escanea(QStringLiteral("7501000000134"));
    EligeCliente();
    // A second connection on the same branch file takes the write lock, so the close started below
    // has to wait for it.
    auto otra = db::Database::open(e.rutaSucursal(), QStringLiteral("pastizal"));
    ASSERT_NE(otra, nullptr);
    ASSERT_TRUE(otra->beginWrite());
    // Fires 100 ms into that wait, while the close is still saving. A second ticket and an invoice
    // are tried and must leave both lines in place; the rollback then frees the lock so the
    // waiting save can finish.
    QTimer::singleShot(100, [&] {
        EXPECT_TRUE(forma->Procesando);
        TicketPantalla(*forma);
        VenderPantalla(*forma, 4);
        EXPECT_EQ(forma->lineas().count(), 2);
        otra->rollback();
    });
    TicketPantalla(*forma);
    EXPECT_EQ(e.Cuenta("SELECT count(*) FROM Venta"), 1) << prompts.messages().join("|").toStdString();
    // Both lines moved to sale 1, and none is left at Numero 0, the number pending lines carry
    // before a save.
    EXPECT_EQ(e.Cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = 1"), 2);
    EXPECT_EQ(e.Cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = 0"), 0);
}
