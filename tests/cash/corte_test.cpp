// The cash cut: what a cut holds and its totals, its creation under two terminals, sales stored
// meanwhile, and the form driven offscreen in the main window.

#include "movimientos_datos.h"

#include "capture_control/ccaptura.h"
#include "cash/corte.h"
#include "cash/forms/frmcortescaja.h"
#include "cash/forms/frmmovcaja.h"
#include "cash/forms/menus.h"
#include "cash/movimientos.h"
#include "catalogs/productos.h"
#include "shell/forms/formas.h"
#include "shell/forms/menuprincipal.h"
#include "shell/forms/midi.h"
#include "shell/login.h"
#include "shell/texto.h"
#include "printing/envio.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace caja;

namespace {

// Exercises the cash cut end to end over a test database provided by the DatosCaja base.
// CargaCorte reads what is pending (cut id 0) or a stored cut, and CreaCorte writes one, tagging
// the counted sales and movements with its new id. The later tests drive frmCortesCaja directly or
// through the main window's menu. They use scripted prompts for every question and message, and a
// replaceable printer output so nothing is really printed. kHoy and kAyer are date-only ISO
// strings; tests append a time to place rows within the day.
const QString kHoy = QDate::currentDate().toString(Qt::ISODate);
const QString kAyer = QDate::currentDate().addDays(-1).toString(Qt::ISODate);

class Corte : public DatosCaja {
protected:
    // Loads the pending cut (id 0), or with soloAnteriores only sales from days before today. On a
    // failed load the test is marked failed but goes on with an empty cut, so later checks report
    // rather than crash.
    CortePantalla Pendiente(bool soloAnteriores = false)
    {
        auto c = CargaCorte(*bd(), 0, soloAnteriores);
        EXPECT_TRUE(c);
        return c ? *c : CortePantalla{};
    }
    // Counts rows not yet tagged with a cut. The table name is pasted into the SQL, so only fixed
    // table names are passed.
    qint64 Pendientes(const QString& tabla) { return Valor("SELECT COUNT(*) FROM " + tabla + " WHERE IdCorte = 0").toLongLong(); }
    // The usual shift: 500.00 of sales, 100.00 in, 30.00 out.
    void Turno()
    {
        // The 11:30 sale is stored second but is the newest, which the first test relies on for
        // the order and for fechaHasta.
        GuardaVenta(*bd(), 1, "T", kHoy + " 09:00:00", 200);
        GuardaVenta(*bd(), 2, "T", kHoy + " 11:30:00", 120.5);
        GuardaVenta(*bd(), 1, "F", kHoy + " 10:00:00", 179.5);
        // Sales 200 + 120.5 + 179.5 = 500.00; movements +100 in and −30 out give 70.00; the cut's
        // final balance is 570.00.
        Movimiento(1, MovEntrada, 100);
        Movimiento(2, MovSalida, 30);
    }
};

// CCaptura wraps a line edit; typing goes to that inner editor.
QLineEdit* Caja(CCaptura* c) { return c->findChild<QLineEdit*>(); }

}  // namespace

// A full shift: the pending totals, then the stored cut row and the tagging of every counted row
// with its id.
TEST_F(Corte, ShiftTotalsAndTheStoredCut)
{
    Turno();
    const CortePantalla c = Pendiente();
    ASSERT_EQ(c.ventas.size(), 3u);
    EXPECT_EQ(c.ventas.front().text("Fecha"), kHoy + " 11:30:00");  // newest first
    // fechaHasta is the newest sale's time, not the time the cut is read.
    EXPECT_EQ(c.fechaHasta, QDateTime(QDate::currentDate(), QTime(11, 30)));
    EXPECT_EQ(FormatoVentasCorte(c.ventasCentavos), "$ 500.00");
    EXPECT_EQ(FormatoMovimientosCorte(c.movimientosCentavos), "$ 70.00");
    EXPECT_EQ(FormatoVentasCorte(c.finalCentavos()), "$ 570.00");
    ASSERT_EQ(c.movimientos.size(), 2u);

    // With no cut yet stored, this one takes id 1.
    const ResultadoCorte r = CreaCorte(*bd(), c, "TURNO MATUTINO", 1, {});
    ASSERT_EQ(r.estado, ResultadoCorte::Creado) << r.mensaje.toStdString();
    EXPECT_EQ(r.idCorte, 1);
    const db::Row f = *bd()->selectOne("SELECT * FROM CortesCaja");
    // Totals are kept in centavos in memory (57000) but stored as a real amount of 570.0.
    EXPECT_EQ(f.real("ImporteCorte"), 570.0);
    EXPECT_EQ(f.text("ObsCorte"), "TURNO MATUTINO");
    EXPECT_EQ(f.integer("IdUsuario"), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Venta WHERE IdCorte = 1").toInt(), 3);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM MovimientosCaja WHERE IdCorte = 1").toInt(), 2);
    // Once tagged, nothing is left pending.
    EXPECT_TRUE(Pendiente().ventas.empty());

    // The cut read back holds the same figures; a second cut numbers after it.
    const auto pasado = CargaCorte(*bd(), 1, false);
    ASSERT_TRUE(pasado);
    EXPECT_EQ(pasado->finalCentavos(), 57000);
    GuardaVenta(*bd(), 3, "T", kHoy + " 12:00:00", 10);
    // A new sale makes a new pending cut, numbered after the first.
    EXPECT_EQ(CreaCorte(*bd(), Pendiente(), "TARDE", 1, {}).idCorte, 2);
}

// With earlier days only, movements are listed and summed but left out of the final balance and
// out of the cut.
TEST_F(Corte, EarlierDaysOnlyLeaveEveryMovementPendingAndOutOfTheTotal)
{
    GuardaVenta(*bd(), 7, "T", kAyer + " 18:00:00", 80);
    // kHoy without a time is midnight today, which still counts as today, so sale 8 stays pending.
    GuardaVenta(*bd(), 8, "F", kHoy, 300);  // today at midnight is not an earlier day
    Movimiento(1, MovEntrada, 100);
    Movimiento(2, MovSalida, 30);
    const CortePantalla c = Pendiente(true);
    ASSERT_EQ(c.ventas.size(), 1u);
    EXPECT_EQ(c.ventas[0].integer("IdNumero"), 7);
    EXPECT_EQ(c.movimientos.size(), 2u);  // shown
    // The movements sum 100 − 30 = 70.00, yet finalCentavos holds only yesterday's 80.00 sale.
    EXPECT_EQ(c.movimientosCentavos, 7000);
    EXPECT_EQ(c.finalCentavos(), 8000);

    const ResultadoCorte r = CreaCorte(*bd(), c, "AYER", 1, {});
    ASSERT_EQ(r.estado, ResultadoCorte::Creado) << r.mensaje.toStdString();
    EXPECT_EQ(Valor("SELECT ImporteCorte FROM CortesCaja").toDouble(), 80.0);
    // Both movements keep IdCorte 0 and wait for a later cut.
    EXPECT_EQ(Pendientes("MovimientosCaja"), 2);
    EXPECT_EQ(Valor("SELECT Numero FROM Venta WHERE IdCorte = 0").toInt(), 8);
    // The cut read back holds no movement.
    EXPECT_TRUE(CargaCorte(*bd(), r.idCorte, false)->movimientos.empty());
}

// Type C, a status of 0 and an IdCorte of −1 keep a sale out of the cut; type E counts. A
// cancelled movement is dropped, but a movement whose user is missing is kept.
TEST_F(Corte, QuotationsCancelledRowsAndTheDayInvoiceAreNeverCounted)
{
    GuardaVenta(*bd(), 1, "T", kHoy + " 09:00:00", 50);
    GuardaVenta(*bd(), 2, "C", kHoy + " 09:10:00", 1000);       // quotation
    GuardaVenta(*bd(), 3, "T", kHoy + " 09:20:00", 1000, 0);    // cancelled
    GuardaVenta(*bd(), 4, "F", kHoy + " 09:30:00", 1000, 1, -1);  // day invoice
    GuardaVenta(*bd(), 5, "E", kHoy + " 09:40:00", 25);
    Movimiento(1, MovEntrada, 1000, 0);  // cancelled
    Movimiento(2, MovEntrada, 10, 1, 0, 999);  // its user is not in Personal: it still counts
    const CortePantalla c = Pendiente();
    ASSERT_EQ(c.ventas.size(), 2u);
    // Only sales 1 (50.00) and 5 (25.00) count: 7500 centavos.
    EXPECT_EQ(c.ventasCentavos, 7500);
    ASSERT_EQ(c.movimientos.size(), 1u);
    // The user's name comes back empty rather than dropping the row.
    EXPECT_EQ(c.movimientos[0].text("NombreUsuario"), "");
    // 7500 in sales + 1000 from the one live movement = 8500.
    EXPECT_EQ(c.finalCentavos(), 8500);
    ASSERT_EQ(CreaCorte(*bd(), c, "X", 1, {}).estado, ResultadoCorte::Creado);
    EXPECT_EQ(Valor("SELECT group_concat(Numero || Tipo) FROM (SELECT * FROM Venta WHERE IdCorte = 1 ORDER BY Numero)").toString(),
              "1T,5E");
    // The −1 sale is never retagged by a cut.
    EXPECT_EQ(Valor("SELECT IdCorte FROM Venta WHERE Numero = 4").toInt(), -1);
    // The quotation stays pending, with IdCorte 0, after the cut.
    EXPECT_EQ(Valor("SELECT IdCorte FROM Venta WHERE Numero = 2").toInt(), 0);
}

// Each refusal is checked before anything is written: first with nothing pending, then with a sale
// but a blank observation.
TEST_F(Corte, NothingIsWrittenWithoutSalesOrObservation)
{
    EXPECT_EQ(CreaCorte(*bd(), Pendiente(), "NADA", 1, {}).estado, ResultadoCorte::SinVentas);
    GuardaVenta(*bd(), 1, "T", kHoy, 10);
    // An observation made only of spaces counts as blank.
    const ResultadoCorte r = CreaCorte(*bd(), Pendiente(), "   ", 1, {});
    EXPECT_EQ(r.estado, ResultadoCorte::SinObservacion);
    EXPECT_EQ(r.mensaje, "La observación esta en blanco.");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CortesCaja").toInt(), 0);
    EXPECT_EQ(Pendientes("Venta"), 1);
}

TEST_F(Corte, MovementsAloneMakeACut)
{
    Movimiento(1, MovEntrada, 100);
    Movimiento(2, MovSalida, 30);
    const ResultadoCorte r = CreaCorte(*bd(), Pendiente(), "SOLO MOVS", 1, {});
    ASSERT_EQ(r.estado, ResultadoCorte::Creado);
    EXPECT_EQ(r.importeCentavos, 7000);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM MovimientosCaja WHERE IdCorte = 0").toInt(), 0);
}

// Cancelling applies only to movements still pending. The list of past cuts is newest first with
// the user's name, and the cut form checks the movements grant before opening anything.
TEST_F(Corte, PendingMovementCancellationAndPastCutsNeedTheirRight)
{
    Movimiento(1, MovSalida, 1500, 1, 0, 1, "PAGO AGUA");
    Movimiento(2, MovEntrada, 10, 1, 4);
    // The amount is written with a thousands separator and two decimals.
    EXPECT_EQ(PreguntaCancelaMovimiento("PAGO AGUA", 1500), "Desea cancelar PAGO AGUA con Importe:$ 1,500.00");
    QString m;
    EXPECT_TRUE(CancelaMovimiento(*bd(), 1, {}, &m)) << m.toStdString();
    // Cancelling sets EstatusMov to 0 rather than deleting the row.
    EXPECT_EQ(Valor("SELECT EstatusMov FROM MovimientosCaja WHERE IdMovimiento = 1").toInt(), 0);
    EXPECT_FALSE(CancelaMovimiento(*bd(), 2, {}, &m));  // already in a cut
    EXPECT_FALSE(m.isEmpty());

    ASSERT_TRUE(bd()->exec("INSERT INTO CortesCaja VALUES (4, 'VIEJO', '2026-01-05 20:00:00', 1, 10)"));
    ASSERT_TRUE(bd()->exec("INSERT INTO CortesCaja VALUES (5, 'NUEVO', '2026-02-05 20:00:00', 1, 10)"));
    // Two stored cuts inserted directly; the list comes back with the higher id first.
    const auto con = CargaCortes(*bd(), true);
    ASSERT_EQ(con->size(), 2u);
    EXPECT_EQ(con->front().integer("IdCorte"), 5);
    EXPECT_EQ(con->front().text("NombreUsuario"), "ADMIN");
    EXPECT_TRUE(CargaCortes(*bd(), false)->empty());

    // The cut's "Agregar movimiento" without the movements grant says why and opens nothing.
    G().PermisosUsuario[19] = false;
    // The form is built after the grant is withdrawn, so the click meets the refusal.
    frmCortesCaja forma(nullptr, &prompts);
    forma.show();
    prompts.clear();
    QTest::mouseClick(forma.cmdAgregaMov, Qt::LeftButton);
    EXPECT_EQ(prompts.messages(), QStringList{"Usted no tiene acceso a esta parte del sistema."});
    // No movements form was loaded.
    EXPECT_EQ(shell::FormaCargada("frmMovCaja"), nullptr);
}

namespace {

// Answers Yes, after pressing the create button once more while the question is open.
class PromptsInsistente : public ui::ScriptedPrompts {
public:
    // When set, this button is clicked from inside the create question, as a second press arriving
    // while the first is still asking.
    QPushButton* boton = nullptr;
    bool imprime = false;  // the answer to "Desea IMPRIMIR el corte de caja ?"
    // Every question is still recorded by the base class. Only the print question can get No, and
    // only while imprime is false; every other question gets Yes.
    ui::Answer question(const QString& text, const QString& title, bool withCancel, bool defaultNo) override
    {
        ui::ScriptedPrompts::question(text, title, withCancel, defaultNo);
        if (boton && text.startsWith("Desea agregar")) QTest::mouseClick(boton, Qt::LeftButton);
        return text.startsWith("Desea IMPRIMIR") && !imprime ? ui::Answer::No : ui::Answer::Yes;
    }
};

}  // namespace

// Drives the form from the menu: its totals, cancelling a movement, refusals, a doubly pressed
// create, a failed print, the list of past cuts, and reprinting a stored cut.
TEST_F(Corte, FormCreatesTheCutOpensTheDrawerAndShowsItFirstAmongThePast)
{
    GuardaVenta(*bd(), 1, "T", kHoy + " 09:00:00", 200);
    // The trailing arguments leave this sale without detail lines, so selecting it reports that.
    GuardaVenta(*bd(), 2, "T", kHoy + " 09:30:00", 300, 1, 0, 0);  // no lines
    Movimiento(1, MovEntrada, 100);
    Movimiento(2, MovSalida, 30, 1, 0, 1, "PAGO GAS");
    // An existing cut 1 makes the new cut number 2.
    ASSERT_TRUE(bd()->exec("INSERT INTO CortesCaja VALUES (1, 'ANTERIOR', '2026-01-05 20:00:00', 1, 10)"));
    // With the drawer option off, the drawer routine only reports that its pulse is disabled,
    // which is checked below.
    G().OpenCDrawer = 0;

    shell::MIDI midi;
    ConectaMenusCaja(&midi);
    shell::ConectaMenu(&midi);
    midi.show();
    // All rights are cleared before login, so the menu item is enabled only by what the login
    // grants.
    G().PermisosUsuario.fill(false);
    ASSERT_EQ(shell::Acepta("ADMIN", "KORVADIM"), shell::ResultadoLogin::Aceptado);
    QAction* item = midi.accion("mCortesCaja");
    ASSERT_TRUE(item && item->isEnabled());
    PromptsInsistente p;
    ui::setDefaultPrompts(&p);
    item->trigger();
    auto* forma = qobject_cast<frmCortesCaja*>(shell::FormaCargada("frmCortesCaja"));
    ASSERT_TRUE(forma);
    EXPECT_EQ(forma->Label1->text(), "Ventas del corte: 2");
    EXPECT_EQ(forma->lblSumaVentas->text(), "$ 500.00");
    EXPECT_EQ(forma->lblMovimientos->text(), "$ 70.00");
    EXPECT_EQ(forma->lblimporteCORTE->text(), "$ 570.00");
    // The newest sale (number 2, at 09:30) heads the grid.
    EXPECT_EQ(forma->gridClientes->model()->index(0, 1).data().toString(), "2");
    // The newest sale is selected first, and it has no lines.
    EXPECT_EQ(p.messages(), QStringList{"No se encontraron detalles para esta venta."});

    // Cancelling the outflow: the question names it, and the balance follows.
    forma->gridMovimientos->setCurrentIndex(forma->gridMovimientos->model()->index(0, 0));
    p.clear();
    QTest::mouseClick(forma->cmdCancelaMov, Qt::LeftButton);
    ASSERT_FALSE(p.asked().empty());
    EXPECT_EQ(p.asked().front().text, "Desea cancelar PAGO GAS con Importe:$ 30.00");
    EXPECT_EQ(forma->lblMovimientos->text(), "$ 100.00");
    // Cancelling the 30.00 outflow leaves movements at 100.00 and the balance at 500 + 100 =
    // 600.00.
    EXPECT_EQ(forma->lblimporteCORTE->text(), "$ 600.00");

    // A blank observation is refused; then the cut, pressed twice while its question is open.
    p.clear();
    // These spaces stay in the field, so the observation saved below is "   CIERRE"; it is stored
    // as typed, without trimming.
    QTest::keyClicks(Caja(forma->capObservacion), "   ");
    QTest::mouseClick(forma->cmdAgregar, Qt::LeftButton);
    EXPECT_EQ(p.lastMessage(), "La observación esta en blanco.");
    QTest::keyClicks(Caja(forma->capObservacion), "CIERRE");
    p.boton = forma->cmdAgregar;
    // Printed on a printer out of paper: the message says once where the cut prints again.
    p.imprime = true;
    EstableceSalidaImpresor([](const QString&, int) { return print::Resultado{false, "sin papel"}; });
    // The second press from inside the question must not make a second cut: the table ends with
    // two rows, the old one and cut 2.
    QTest::mouseClick(forma->cmdAgregar, Qt::LeftButton);
    EXPECT_EQ(p.messages().filter("no se imprimió"),
              QStringList{"El corte 2 quedó grabado, pero no se imprimió: sin papel. Reimprímalo desde Cortes "
                          "anteriores: doble clic en el corte 2 y luego Imprimir."});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CortesCaja").toInt(), 2);
    EXPECT_EQ(Valor("SELECT ImporteCorte FROM CortesCaja WHERE IdCorte = 2").toDouble(), 600.0);
    EXPECT_EQ(Valor("SELECT ObsCorte FROM CortesCaja WHERE IdCorte = 2").toString(), "   CIERRE");
    EXPECT_TRUE(p.messages().contains("pulso cajon desact"));  // the drawer routine ran
    // After the cut the form reloads an empty pending cut.
    EXPECT_EQ(forma->Label1->text(), "Ventas del corte: 0");
    EXPECT_EQ(forma->lblimporteCORTE->text(), "$ 0.00");
    ASSERT_EQ(forma->gridCortes->model()->rowCount(), 2);
    EXPECT_EQ(forma->gridCortes->model()->index(0, 0).data().toString(), "2");
    // The new cut heads the past list with its 600.00 amount.
    EXPECT_EQ(forma->gridCortes->model()->index(0, 2).data().toString(), "600.00");

    // Nothing is pending now: the button says so and writes nothing.
    p.clear();
    QTest::keyClicks(Caja(forma->capObservacion), "OTRO");
    QTest::mouseClick(forma->cmdAgregar, Qt::LeftButton);
    EXPECT_EQ(p.lastMessage(), "No hay ventas ni movimientos pendientes de corte.");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CortesCaja").toInt(), 2);

    // A double click on the past cut shows it read-only.
    forma->SSTab1->setCurrentIndex(1);
    // Lets the tab show and lay out the grid, so the cell's rectangle lies inside the viewport.
    QTest::qWait(20);
    QTableView* g = forma->gridCortes;
    const QPoint punto = g->visualRect(g->model()->index(0, 0)).center();
    ASSERT_TRUE(g->viewport()->rect().contains(punto));
    // A click first selects the row, then the double click opens it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, punto);
    EXPECT_EQ(forma->IdCorteActual, 2);
    EXPECT_EQ(forma->lblSumaVentas->text(), "$ 500.00");
    EXPECT_EQ(forma->lblMovimientos->text(), "$ 100.00");
    // A past cut is read-only: creating, adding and cancelling are disabled.
    EXPECT_FALSE(forma->cmdAgregar->isEnabled());
    EXPECT_FALSE(forma->cmdAgregaMov->isEnabled());
    EXPECT_FALSE(forma->cmdCancelaMov->isEnabled());
    // Following that message prints the stored cut, not the new empty one.
    QString impreso;
    EstableceSalidaImpresor([&](const QString& t, int) {
        impreso = t;
        return print::Resultado{true, {}};
    });
    QTest::mouseClick(forma->cmdImprimir, Qt::LeftButton);
    EstableceSalidaImpresor(nullptr);
    // The printed ticket carries the stored cut's id padded to five digits and its 600.00, not the
    // empty pending cut's.
    EXPECT_TRUE(impreso.contains("IdCorte: 00002")) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains("600.00")) << impreso.toStdString();
    // From the menu again: the pending cut, not the past one left on screen.
    item->trigger();
    // The menu brings back the pending cut in place of the past one left on screen.
    EXPECT_EQ(forma->IdCorteActual, 0);
    EXPECT_TRUE(forma->cmdAgregar->isEnabled());
    EXPECT_EQ(forma->lblimporteCORTE->text(), "$ 0.00");
    // Restores the fixture's prompts before p goes out of scope.
    ui::setDefaultPrompts(&prompts);
    shell::OlvidaAbridores();
}

// After a cut, neither the sales grid nor the detail grid of the sale selected earlier keeps any
// rows.
TEST_F(Corte, AfterTheCutNoSaleLinesAreLeftOnScreen)
{
    GuardaVenta(*bd(), 1, "T", kHoy + " 09:00:00", 200);
    G().OpenCDrawer = 0;
    frmCortesCaja forma(nullptr, &prompts);
    forma.show();
    ASSERT_GT(forma.gridDetVentas->model()->rowCount(), 0);
    QTest::keyClicks(Caja(forma.capObservacion), "CIERRE");
    // Answers Yes to the create question.
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(forma.cmdAgregar, Qt::LeftButton);
    ASSERT_EQ(Pendientes("Venta"), 0);
    EXPECT_EQ(forma.gridClientes->model()->rowCount(), 0);
    EXPECT_EQ(forma.gridDetVentas->model()->rowCount(), 0);
}

// The movements form is already open and adding with 75 typed. Asking for a movement from the cut
// must bring that form forward as it is, not open a new one or lose the amount.
TEST_F(Corte, AddingFromTheCutBringsAMovementBeingTypedForwardInsteadOfDroppingIt)
{
    GuardaVenta(*bd(), 1, "T", kHoy + " 09:00:00", 200);
    shell::MIDI midi;
    midi.show();
    QPointer<frmMovCaja> mov = AbreMovCaja(&midi);
    ASSERT_TRUE(mov);
    // Enters adding mode in the movements form before the amount is typed.
    QTest::mouseClick(mov->cmdAgregar, Qt::LeftButton);
    QLineEdit* importe = Caja(mov->capImporte);
    importe->selectAll();
    QTest::keyClicks(importe, "75");
    auto* corte = new frmCortesCaja(nullptr, &prompts);
    midi.MuestraEnMDI(corte);
    // Should a modal form take its place, it goes, so the test ends.
    QObject vigente;
    // After one second any modal widget is closed, so a modal opened by mistake fails the checks
    // instead of blocking the run.
    QTimer::singleShot(1000, &vigente, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    QTest::mouseClick(corte->cmdAgregaMov, Qt::LeftButton);
    ASSERT_TRUE(mov);
    EXPECT_EQ(mov->modo(), frmMovCaja::Agregando);
    EXPECT_EQ(mov->capImporte->Text(), "75");
    EXPECT_EQ(midi.areaMDI()->activeSubWindow()->widget(), mov.data());

    // Saved and closed there: the cut shows it.
    QTest::mouseClick(mov->cmdAgregar, Qt::LeftButton);
    QTest::mouseClick(mov->cmdCancelar, Qt::LeftButton);
    QTest::qWait(20);
    // Runs pending deleteLater calls, so the QPointer turns null once the form has closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mov);
    // The saved 75.00 movement reaches the still-open cut form without a manual reload.
    EXPECT_EQ(corte->lblMovimientos->text(), "$ 75.00");
    shell::OlvidaAbridores();
}

// A movement added through the modal movements form shows in the cut as soon as that form closes,
// and the earlier-days box is then ticked on the same form.
TEST_F(Corte, AMovementAddedFromTheCutShowsAtOnce)
{
    GuardaVenta(*bd(), 1, "T", kHoy + " 09:00:00", 200);
    frmCortesCaja forma(nullptr, &prompts);
    forma.show();
    EXPECT_EQ(forma.lblMovimientos->text(), "$ 0.00");
    // The movements form opens modal; the person types an inflow and closes it.
    testutil::EnVentanaModal<frmMovCaja>([](frmMovCaja* mov) {
        EXPECT_EQ(mov, shell::FormaCargada("frmMovCaja"));
        QTest::mouseClick(mov->cmdAgregar, Qt::LeftButton);
        QLineEdit* e = mov->capImporte->findChild<QLineEdit*>();
        e->selectAll();
        QTest::keyClicks(e, "250");
        QTest::mouseClick(mov->cmdAgregar, Qt::LeftButton);
        QTest::mouseClick(mov->cmdCancelar, Qt::LeftButton);
    });
    QTest::mouseClick(forma.cmdAgregaMov, Qt::LeftButton);
    EXPECT_EQ(forma.lblMovimientos->text(), "$ 250.00");
    // 200.00 of sales + 250.00 inflow = 450.00.
    EXPECT_EQ(forma.lblimporteCORTE->text(), "$ 450.00");

    // Ticking "earlier days only" keeps the movements on screen but out of the final balance.
    QTest::mouseClick(forma.chkMenores, Qt::LeftButton);
    // Today's only sale leaves the cut, so the balance drops to 0.00 while the movement stays
    // listed.
    EXPECT_EQ(forma.Label1->text(), "Ventas del corte: 0");
    EXPECT_EQ(forma.lblMovimientos->text(), "$ 250.00");
    EXPECT_EQ(forma.lblimporteCORTE->text(), "$ 0.00");
}

// Another terminal writes sales and movements while the form is open. The form reloads when
// brought forward from the menu, and refuses to cut when the figures changed since they were
// shown. A stored cut keeps its own figures after its product is deleted.
TEST_F(Corte, TheFormReadsWhatIsPendingWhenItComesForwardAndWhenTheCutIsAsked)
{
    GuardaVenta(*bd(), 1, "T", kHoy + " 09:00:00", 200);
    // A product the catalogue lets go (the first one never leaves it).
    ASSERT_TRUE(bd()->exec("UPDATE DetalleVenta SET ClaveProducto = (SELECT MAX(ClaveProducto) FROM Producto) "
                           "WHERE Numero = 1"));
    Movimiento(1, MovEntrada, 100);
    G().OpenCDrawer = 0;
    // A second connection to the same data, standing for another terminal.
    auto otra = OtraTerminal();
    ASSERT_TRUE(otra);
    shell::MIDI midi;
    ConectaMenusCaja(&midi);
    shell::ConectaMenu(&midi);
    midi.show();
    G().PermisosUsuario.fill(false);
    ASSERT_EQ(shell::Acepta("ADMIN", "KORVADIM"), shell::ResultadoLogin::Aceptado);
    QAction* item = midi.accion("mCortesCaja");
    ASSERT_TRUE(item);
    item->trigger();
    auto* forma = qobject_cast<frmCortesCaja*>(shell::FormaCargada("frmCortesCaja"));
    ASSERT_TRUE(forma);
    // 200.00 sale + 100.00 inflow = 300.00.
    EXPECT_EQ(forma->lblimporteCORTE->text(), "$ 300.00");

    // Another terminal sells; the menu brings the window forward with the sale in it.
    GuardaVenta(*otra, 2, "T", kHoy + " 10:00:00", 50);
    item->trigger();
    // The menu brings the open window forward and rereads: 300 + 50 = 350.00.
    EXPECT_EQ(forma->lblimporteCORTE->text(), "$ 350.00");
    EXPECT_EQ(forma->Label1->text(), "Ventas del corte: 2");

    // It refunds while the window stays open: "Crear corte" shows the new figures and cuts nothing.
    ASSERT_TRUE(otra->exec("INSERT INTO MovimientosCaja (FechaMov, ImporteMov, TipoMov, DescripcionMov, EstatusMov, "
                           "IdCorte, IdUsuario) VALUES ('2026-12-09 10:05:00', 6, 2, 'Dev. EFECTIVO V:2', 1, 0, 1)"));
    // The refund (an outflow of 6) is not yet on screen when the cut is asked for.
    QTest::keyClicks(Caja(forma->capObservacion), "CIERRE");
    prompts.clear();
    QTest::mouseClick(forma->cmdAgregar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), MensajeCambiado());
    // The form shows the refreshed figures, 350 − 6 = 344.00, and writes no cut.
    EXPECT_EQ(forma->lblimporteCORTE->text(), "$ 344.00");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CortesCaja").toInt(), 0);

    // A movement a refund wrote is not the person's to cancel: told so, and nothing asked first.
    forma->gridMovimientos->setCurrentIndex(forma->gridMovimientos->model()->index(0, 0));
    prompts.clear();
    QTest::mouseClick(forma->cmdCancelaMov, Qt::LeftButton);
    EXPECT_TRUE(prompts.lastMessage().startsWith(QString::fromUtf8("Este movimiento lo escribió una venta")))
        << prompts.lastMessage().toStdString();
    EXPECT_EQ(prompts.asked().size(), 1u);
    // Both live movements, the inflow and the refund, keep status 1.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM MovimientosCaja WHERE EstatusMov = 1").toInt(), 2);

    prompts.clear();
    // Yes creates the cut; No declines printing it.
    prompts.pushAnswer(ui::Answer::Yes);
    prompts.pushAnswer(ui::Answer::No);
    QTest::mouseClick(forma->cmdAgregar, Qt::LeftButton);
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM CortesCaja").toInt(), 1);
    EXPECT_EQ(Valor("SELECT ImporteCorte FROM CortesCaja").toDouble(), 344.0);

    // Only a movement pending: the button cuts it.
    Movimiento(9, MovEntrada, 10);
    // The menu reloads the empty pending cut, now holding only the new 10.00 movement.
    item->trigger();
    QTest::keyClicks(Caja(forma->capObservacion), "SOLO FONDO");
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    prompts.pushAnswer(ui::Answer::No);
    QTest::mouseClick(forma->cmdAgregar, Qt::LeftButton);
    EXPECT_EQ(Valor("SELECT ImporteCorte FROM CortesCaja WHERE IdCorte = 2").toDouble(), 10.0)
        << prompts.messages().join(u'|').toStdString();

    // The first cut, opened from the list, keeps its figures whatever is ticked, and names its
    // lines after their product is gone.
    ASSERT_TRUE(bd()->exec("UPDATE Venta SET Fecha = ? WHERE Numero = 1", {kHoy + " 09:00:00"}));
    const qint64 producto = Valor("SELECT ClaveProducto FROM DetalleVenta WHERE Numero = 1").toLongLong();
    const QString nombre = Valor("SELECT Nombre FROM Producto WHERE ClaveProducto = ?", {producto}).toString();
    ASSERT_TRUE(catalogos::BorraProducto(*bd(), producto));
    forma->CargaCortes();
    forma->AbreCortePasado(1);
    ASSERT_EQ(forma->IdCorteActual, 1);
    // Clicking twice covers both ticked and unticked.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(forma->chkMenores, Qt::LeftButton);
        EXPECT_EQ(forma->lblimporteCORTE->text(), "$ 344.00");
        EXPECT_EQ(forma->Label1->text(), "Ventas del corte: 2");
    }
    forma->MuestraDetalleVenta(1, "T");
    ASSERT_GT(forma->gridDetVentas->model()->rowCount(), 0);
    // The detail line still shows the deleted product's name. Both sides are trimmed, so padding
    // does not matter.
    EXPECT_EQ(forma->gridDetVentas->model()->index(0, 0).data().toString().trimmed(), nombre.trimmed());
    shell::OlvidaAbridores();
}
