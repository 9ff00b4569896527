// The printer set-up of the parameters form with a cupsd of the test's own (choose printer 3 from
// the list, cancel, test ticket), and the invoice on the mini-printer rendered to PDF beside a
// ticket of the same number.

#include "fixture.h"

#include "admin/forms/frmparamsuc.h"
#include "capture_control/ccaptura.h"
#include "cupsd.h"
#include "platform/print/codepage850.h"
#include "printing/textoticket.h"
#include "printing/ticketventa.h"
#include "raster_prueba.h"
#include "sale/impresion_factura.h"
#include "shell/sucursal.h"
#include "printing/forms/frmSelectPrinter.h"
#include "printing/impresoraticket.h"
#include "printing/reporte.h"
#include "sale/impresion_factura_mp.h"
#include "shell/estado.h"
#include "testutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

class ImpresionTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        printing::GuardaFilasLeidas(true);  // the rows are read back
        auto& g = G();
        g.NombreEmp = "ABARROTES LA ESPAÑOLA";
        g.RFCEmpresa = "CPE010203AB4";
        g.PorcentajeIVA = 16;
        g.Printer3 = "";
        auto claves = suc->select("SELECT ClaveProducto FROM Producto WHERE Nombre <> 'VARIOS' ORDER BY ClaveProducto LIMIT 3");
        ASSERT_TRUE(claves && claves->size() == 3);
        for (const db::Row& r : *claves)
            productos.push_back(r.integer("ClaveProducto"));
        ASSERT_TRUE(central->exec("INSERT INTO Cliente (RFC, Nombre, Direccion, Colonia, Ciudad, Estado) "
                                  "VALUES ('OBRI800101AB1', 'JUAN O''BRIEN', 'ROBLE 4', 'CENTRO', 'LEON', 'GUANAJUATO')"));
        ASSERT_TRUE(suc->exec("INSERT INTO Venta (Numero, Tipo, Cliente, Fecha, Total, IVAP) VALUES "
                              "(5, 'F', 'OBRI800101AB1', '2026-12-09 10:00:00', 232, 16), "
                              "(5, 'T', 'XAXX010101000', '2026-12-09 10:05:00', 50, 16)"));
        ASSERT_TRUE(suc->exec("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, PrecioUnit, Iva) "
                              "VALUES (5, 'F', ?, 2, 58, 1), (5, 'F', ?, 1, 116, 1), (5, 'T', ?, 1, 50, 1)",
                              {productos[0], productos[1], productos[2]}));
    }
    std::vector<qint64> productos;
};

}  // namespace

// Prints invoice 5 through ImprimeTicket2 to a PDF, with the drawer port pointed at a file. It
// then checks the request the printing layer kept, the PDF on disk and the bytes the drawer
// received. Afterwards it checks that number 6, which has no invoice, fails with its message.
TEST_F(ImpresionTest, InvoiceOnTheMiniPrinterReadsOnlyTheInvoiceLinesAndPulsesTheDrawer)
{
    const QString pdf = dir.filePath("mp.pdf");
    const QString cajon = dir.filePath("cajon.prn");
    // The drawer pulse is written to the port named in PuertoImpresora. A plain file there lets
    // the test read back exactly what was sent.
    G().PuertoImpresora = cajon;
    venta::DestinoImpresion d;
    d.destino = report::Destination::Pdf;
    d.archivoPdf = pdf;
    // When the print fails, the last prompt message says why, so it goes out with the assertion.
    ASSERT_TRUE(venta::ImprimeTicket2(5, 5, d, prompts)) << prompts.lastMessage().toStdString();
    const report::Request& r = printing::UltimaSolicitud();
    EXPECT_TRUE(r.templatePath.endsWith("FacturaMP.html"));
    EXPECT_EQ(r.title, "Factura.");
    ASSERT_EQ(r.rows.size(), 2u);  // ticket 5 is not mixed in
    // Every row kept must be of the invoice's type. This shows the rows are chosen by TipoDocto as
    // well as by number, since both documents are numbered 5.
    for (const db::Row& f : r.rows)
        EXPECT_EQ(f.text("TipoDocto"), "F");
    EXPECT_EQ(r.formulas.value("NombreCliente").toString(), "JUAN O'BRIEN");
    EXPECT_EQ(r.formulas.value("DesglosaIVA").toInt(), 1);
    // The postcode formula is not set at all here. Checking has() rather than an empty value tells
    // "absent" from "blank".
    EXPECT_FALSE(r.formulas.has("CodPCliente"));
    EXPECT_DOUBLE_EQ(r.data.value("Total").toDouble(), 232.0);
    // Prices include the tax: 232 / 1.16 = 200 before tax, so the tax is 232 − 200 = 32.
    EXPECT_DOUBLE_EQ(r.data.value("IVA").toDouble(), 32.0);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    QFile f(cajon);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The drawer's file holds these three bytes and nothing of the invoice itself.
    EXPECT_EQ(f.readAll(), QByteArray("\x1bP1"));

    // Clears the recorded messages, so lastMessage below can only come from the second call.
    prompts.clear();
    // Number 6 has no invoice rows in the fixture, so the print is refused.
    EXPECT_FALSE(venta::ImprimeTicket2(6, 6, d, prompts));
    EXPECT_EQ(prompts.lastMessage(), "No se encontro datos de la factura.");
}

// ImprimeTicket chooses its template from FacturaaTicket: 0 gives Factura.html and 1 gives
// FacturaMP.html, for the same invoice and destination.
TEST_F(ImpresionTest, TheInvoicePrintTakesTheMiniPrinterOnlyWhenTheBranchAsks)
{
    venta::DestinoImpresion d;
    d.destino = report::Destination::Pdf;
    d.archivoPdf = dir.filePath("f.pdf");
    G().FacturaaTicket = 0.0;
    ASSERT_TRUE(venta::ImprimeTicket(5, 5, d, prompts));
    EXPECT_TRUE(printing::UltimaSolicitud().templatePath.endsWith("Factura.html"));
    G().FacturaaTicket = 1.0;
    ASSERT_TRUE(venta::ImprimeTicket(5, 5, d, prompts));
    EXPECT_TRUE(printing::UltimaSolicitud().templatePath.endsWith("FacturaMP.html"));
}

namespace {

// Adds a cupsd of the suite's own, created once in SetUpTestSuite and deleted in
// TearDownTestSuite. Caja1 sends to the suite's listener, Caja2 discards its output, and Laser, a
// queue with a driver, sends to the same listener. Jobs from raw and driver queues can therefore
// both be read back.
class ImpresoraFormaTest : public ImpresionTest {
protected:
    static void SetUpTestSuite()
    {
        suite = new CupsdSuite({{"Caja1", "socket://127.0.0.1:{oyente}"}, {"Caja2", "file:/dev/null"}});
        // Laser is added only when the suite started. Its result replaces listo, so a failure here
        // makes every test fail in SetUp with the error text.
        if (suite->listo)
            suite->listo = suite->cupsd.agregaColaConDriver(
                "Laser", QStringLiteral("socket://127.0.0.1:%1").arg(suite->oyente.puerto()), &suite->error);
    }
    static void TearDownTestSuite() { delete suite; }
    // A skip reason from the suite turns the tests into skips rather than failures. Only without
    // one is a start-up failure reported as an error.
    void SetUp() override
    {
        if (!suite->omision.isEmpty())
            GTEST_SKIP() << suite->omision.toStdString();
        ASSERT_TRUE(suite->listo) << suite->error.toStdString();
        ImpresionTest::SetUp();
        G().NombreEmp = "ABARROTES LA ESPAÑOLA";
        // Clears the current printer, so a choice made in an earlier test of the suite does not
        // carry over.
        EstableceImpresoraActual(QString());
    }
    // Clicks an "Establecer Impresora." button and, in the dialog, goes down to the first queue
    // (Caja1) and takes it.
    static void EligeLaPrimeraCola(QPushButton* boton)
    {
        // The handler is installed before the click because the dialog is modal. The click returns
        // only after the dialog has closed, so the actions inside it must already be waiting.
        testutil::EnVentanaModal<frmSelectPrinter>([](frmSelectPrinter* d) {
            d->CboImpresoras->setFocus();
            // One step down from the start of the list lands on the first queue, and the name
            // label follows the combo's selection.
            QTest::keyClick(d->CboImpresoras, Qt::Key_Down);
            EXPECT_EQ(d->capNombre->text(), "Caja1");
            QTest::mouseClick(d->cmdSelect, Qt::LeftButton);
        });
        QTest::mouseClick(boton, Qt::LeftButton);
    }
    // Null until SetUpTestSuite runs, and shared by every test of the suite.
    static inline CupsdSuite* suite = nullptr;
};

}  // namespace

// Chooses Caja1 for printer 3, reopens the dialog and cancels it, and checks the box still holds
// Caja1. It then sends a test ticket using the form's unsaved code set, sending way and drawer
// box.
TEST_F(ImpresoraFormaTest, ChoosePrinter3FromTheListCancelKeepsItAndATestTicketGoesOut)
{
    // The stored value is read first, to show that the dialog's choice stays in the form until the
    // form is saved.
    const QString guardada = Sucursal()->scalar("SELECT Printer3 FROM Parametros")->toString();
    admin::frmParamSuc forma(nullptr, &prompts);
    forma.show();
    // Tab 1 holds the printer boxes and their "Establecer Impresora." buttons.
    forma.SSTab1->setCurrentIndex(1);
    EligeLaPrimeraCola(forma.Command4);
    EXPECT_EQ(forma.capImp3->Text(), "Caja1");
    // Nothing is stored before the form's save.
    EXPECT_EQ(Sucursal()->scalar("SELECT Printer3 FROM Parametros")->toString(), guardada);

    // Second opening: the selection moves, but Command1 cancels, so the box must keep its earlier
    // value.
    testutil::EnVentanaModal<frmSelectPrinter>([](frmSelectPrinter* d) {
        QTest::keyClick(d->CboImpresoras, Qt::Key_Down);
        QTest::mouseClick(d->Command1, Qt::LeftButton);
    });
    QTest::mouseClick(forma.Command4, Qt::LeftButton);
    EXPECT_EQ(forma.capImp3->Text(), "Caja1");

    // The test ticket with the form's code set and sending way (spooler), before any save.
    forma.cmbCodigos->setCurrentIndex(3);
    // The globals are zeroed just after these settings, so the jobs below can only match the
    // form's choices if the test button reads them from the form.
    forma.lstMetodoPrint->setCurrentIndex(1);
    forma.chkpulsoCajon->setChecked(true);
    G().CodigosPTicket = 0;
    G().OpenCDrawer = 0;
    QTest::mouseClick(forma.cmdprueba, Qt::LeftButton);
    // Waits for two jobs on the shared listener: the pulse sent on its own, then the ticket text.
    const auto trabajos = suite->oyente.espera(2);
    ASSERT_EQ(trabajos.size(), 2u) << prompts.messages().join("|").toStdString();
    EXPECT_EQ(trabajos[0], "\x1b@\x1bp0\x19\xfa");  // ESC/POS initialise and the drawer, on their own
    EXPECT_TRUE(trabajos[1].startsWith("\x1b@\x1b" "a1"));
    EXPECT_TRUE(trabajos[1].contains("PARAMETROS ESTA ES UNA PRUEBA PARA VER SI LO ALINEA\n"));
    // The test ticket leaves the globals untouched; only the form's save changes them.
    EXPECT_EQ(G().CodigosPTicket, 0);
    EXPECT_EQ(G().OpenCDrawer, 0);
}

namespace {

// The drawer pulse as it arrives when sent as a job of its own; the drawer checks below compare
// against it.
const QByteArray kPulso("\x1bp0\x19\xfa");

// The invoice's total as the mini-printer template draws it.
QFont FuenteTotal()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(7.5);
    f.setBold(true);
    return f;
}

}  // namespace

// Types a queue name that does not exist, a queue that does and a device path into the three
// printer boxes, then saves. It checks that each is stored as typed, and that the warning after
// the success names only the ticket printer, which is neither a queue nor a port.
TEST_F(ImpresoraFormaTest, TheBoxesKeepAPrinterNameAsTypedAndTheSaveNamesOneThatIsNoQueueNorPort)
{
    admin::frmParamSuc forma(nullptr, &prompts);
    forma.show();
    forma.SSTab1->setCurrentIndex(1);
    // Clicks into the capture control's inner line edit and selects everything, so the typed text
    // replaces the old value instead of being appended.
    auto teclea = [](CCaptura* campo, const char* texto) {
        auto* caja = campo->findChild<QLineEdit*>();
        QTest::mouseClick(caja, Qt::LeftButton);
        caja->selectAll();
        QTest::keyClicks(caja, QString::fromUtf8(texto));
    };
    teclea(forma.capImp3, "qc_ticket");
    teclea(forma.capImp2, "Caja1");
    teclea(forma.capImp1, "/dev/usb/lp0");
    EXPECT_EQ(forma.capImp3->Text(), "qc_ticket");
    QTest::mouseClick(forma.Command2, Qt::LeftButton);
    // Stored exactly as typed, with no lookup and no change of case.
    EXPECT_EQ(Sucursal()->scalar("SELECT Printer3 FROM Parametros")->toString(), "qc_ticket");
    EXPECT_EQ(Sucursal()->scalar("SELECT Printer2 FROM Parametros")->toString(), "Caja1");
    EXPECT_EQ(G().Printer3, "qc_ticket");
    const QStringList m = prompts.messages();
    // Exactly two messages: the success, then one warning about printer names.
    ASSERT_EQ(m.size(), 2) << m.join("|").toStdString();
    EXPECT_EQ(m[0], "Se Actualizaron los registros.");
    EXPECT_TRUE(m[1].contains("Impresora de tickets: \"qc_ticket\"")) << m[1].toStdString();
    // Caja1 is a queue of the suite's cupsd and /dev/usb/lp0 is a port, so the warning names
    // neither.
    EXPECT_FALSE(m[1].contains("Caja1"));
    EXPECT_FALSE(m[1].contains("lp0"));
}

// As a shop sets it up: a fresh demo folder's defaults, the ticket printer chosen in the dialog,
// the invoice on the mini-printer ticked, then a ticket and an invoice printed.
TEST_F(ImpresoraFormaTest, AFreshFolderPointedAtARawQueuePrintsTheTicketTheMiniPrinterInvoiceAndOpensTheDrawer)
{
    {
        // Scoped so the form is closed and destroyed before the branch parameters are loaded again
        // below.
        admin::frmParamSuc forma(nullptr, &prompts);
        forma.show();
        forma.SSTab1->setCurrentIndex(1);
        EligeLaPrimeraCola(forma.Command4);
        ASSERT_EQ(forma.capImp3->Text(), "Caja1");
        forma.SSTab1->setCurrentIndex(2);
        // The click lands 5 pixels from the left at mid-height, on the box itself, so it toggles
        // the check.
        QTest::mouseClick(forma.chkFacturaaTicket, Qt::LeftButton, {}, QPoint(5, forma.chkFacturaaTicket->height() / 2));
        ASSERT_TRUE(forma.chkFacturaaTicket->isChecked());
        // Command2 is the form's save.
        QTest::mouseClick(forma.Command2, Qt::LeftButton);
    }
    // Reloads the branch parameters into the globals. The checks that follow show a fresh folder's
    // defaults (code set 0, method 0, drawer on) together with the chosen printer.
    ASSERT_TRUE(shell::EstableceSucursal());
    ASSERT_EQ(G().Printer3, "Caja1");
    ASSERT_EQ(G().CodigosPTicket, 0);
    ASSERT_EQ(G().MetodoImpresion, 0);
    ASSERT_EQ(G().OpenCDrawer, 1);
    prompts.clear();

    // Reads what the shared listener already holds without waiting. The job indexes below are
    // offset by antes, since earlier tests of the suite may have left jobs there.
    const size_t antes = suite->oyente.espera(0, 0).size();
    ASSERT_TRUE(ImprimeTicketMan(5, prompts)) << prompts.messages().join("|").toStdString();
    auto trabajos = suite->oyente.espera(antes + 2);
    ASSERT_EQ(trabajos.size(), antes + 2) << suite->cupsd.bitacora().toStdString();
    EXPECT_EQ(trabajos[antes], kPulso);  // the drawer opens before the ticket
    const QByteArray ticket = trabajos[antes + 1];
    // The ticket arrives as plain text in code page 850, byte for byte equal to TextoTicket
    // converted. No driver rendered it.
    EXPECT_EQ(ticket, print::aCp850(TextoTicket()));
    EXPECT_TRUE(ticket.contains("\nF5\n"));
    EXPECT_FALSE(ticket.contains("%PDF"));

    // An empty destination sends the print to the current printer 3. With FacturaaTicket ticked,
    // it takes the mini-printer template.
    ASSERT_TRUE(venta::ImprimeTicket(5, 5, {}, prompts)) << prompts.messages().join("|").toStdString();
    trabajos = suite->oyente.espera(antes + 4);
    ASSERT_EQ(trabajos.size(), antes + 4) << suite->cupsd.bitacora().toStdString();
    // The invoice arrives as a raster job. LeeRaster splits it into the bytes before the picture,
    // the picture, and the bytes after it.
    const RasterLeido r = LeeRaster(trabajos[antes + 2]);
    EXPECT_EQ(r.antes, "\x1b@");
    EXPECT_EQ(r.anchoPuntos, 512);  // a 76 mm roll at 203 dpi
    EXPECT_GT(r.imagen.height(), 400);
    // The total reads 232.00, not a figure a dot or two away.
    const double total = DistanciaATexto(r.imagen, "$ 232.00", FuenteTotal());
    // DistanciaATexto compares the picture with the text drawn in FuenteTotal; under 0.15 counts
    // as the same figure.
    EXPECT_LT(total, 0.15);
    // Each nearby amount must be at least 0.03 farther away than the true one. This keeps a match
    // from being a loose resemblance to any amount.
    for (const char* otro : {"$ 233.00", "$ 282.00", "$ 232.80", "$ 202.00"})
        EXPECT_LT(total, DistanciaATexto(r.imagen, otro, FuenteTotal()) - 0.03) << otro;
    EXPECT_EQ(r.despues, "\n\n\n\n");  // no cut: the demo branch does not cut
    EXPECT_EQ(trabajos[antes + 3], kPulso);  // the drawer's own job after the picture
    // No prompt message at all: both prints went through without warnings.
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("|").toStdString();
}

// First on Caja1, a raw queue: with EspT 1 and code set 1, the invoice ends in the feed followed
// by the cut, and the drawer job starts with the initialise sequence. Then on Laser, a driver
// queue: the same print arrives as a PDF page, and the drawer job is unchanged.
TEST_F(ImpresoraFormaTest, TheMiniPrinterInvoiceCutsWhenTheBranchCutsAndIsAPageOnADriverQueue)
{
    auto& g = G();
    g.Printer3 = "Caja1";
    g.EspT = 1;
    g.CodigosPTicket = 1;
    g.OpenCDrawer = 1;
    const size_t antes = suite->oyente.espera(0, 0).size();
    ASSERT_TRUE(venta::ImprimeTicket2(5, 5, {}, prompts)) << prompts.messages().join("|").toStdString();
    auto trabajos = suite->oyente.espera(antes + 2);
    ASSERT_EQ(trabajos.size(), antes + 2);
    // Against the fresh folder's four line feeds alone, the cut sequence now follows them.
    EXPECT_EQ(LeeRaster(trabajos[antes]).despues, "\n\n\n\n\x1bm");
    EXPECT_EQ(trabajos[antes + 1], "\x1b@" + kPulso);

    // Laser has a driver, so the same invoice is rendered to a PDF page instead of a raster job.
    g.Printer3 = "Laser";
    ASSERT_TRUE(venta::ImprimeTicket2(5, 5, {}, prompts)) << prompts.messages().join("|").toStdString();
    trabajos = suite->oyente.espera(antes + 4);
    ASSERT_EQ(trabajos.size(), antes + 4) << suite->cupsd.bitacora().toStdString();
    EXPECT_TRUE(trabajos[antes + 2].startsWith("%PDF"));
    EXPECT_EQ(trabajos[antes + 3], "\x1b@" + kPulso);
}
