// Cancelling and deleting tickets and invoices, with the goods back into stock once.
#include "devol_fixture.h"

#include "cash/cancelacion.h"
#include "cash/corte.h"
#include "cash/devolucion_guardado.h"
#include "cash/facturadia.h"
#include "printing/ticketventa.h"
#include "shell/conexion.h"
#include "shell/estado.h"

namespace {

class CancelacionTest : public PosventaTest {
protected:
    // The base SetUp runs first so that bd() is open before its address is handed to op; op.estado
    // collects every status text in estados, where the tests look for "Actualizando...".
    void SetUp() override {
        PosventaTest::SetUp();
        op.bd = &bd();
        op.prompts = &prompts;
        op.espera = espera;
        op.estado = [this](const QString& t) { estados << t; };
    }
    // Clearing the prompts first makes asked()[0] and lastMessage() refer to this call alone; the
    // single queued Yes answers the confirmation question, so a second question would find no
    // answer.
    bool cancela(const QString& item, const QString& numero, const QString& titulo = {}) {
        prompts.clear();
        prompts.pushAnswer(ui::Answer::Yes);
        return op.Cancela(item, numero, titulo);
    }
    // Same preparation as cancela, with an empty screen title, so no open screen blocks the
    // deletion.
    bool borra(const QString& item, const QString& numero) {
        prompts.clear();
        prompts.pushAnswer(ui::Answer::Yes);
        return op.Borra(item, numero, {});
    }
    // Counts the detail lines of one document by number and type letter, so a ticket and an
    // invoice under the same number are counted apart.
    qint64 lineas(qint64 n, const QString& t) {
        return cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = ? AND TipoDocto = ?", {n, t});
    }
    caja::Cancelacion op;
    QStringList estados;
};

// VerInfo joins type, number, amount and customer with CRLF; an empty or zero number returns an
// empty text without a message, while a number with no invoice returns empty and says so.
TEST_F(CancelacionTest, ShowsTheDocumentAndSaysWhenItIsCancelled) {
    vende(15, "T", {{0, 1, 12.5}}, 0, 1, "XAXX010101000");
    EXPECT_EQ(op.VerInfo("Ticket", "15"), "Ticket: 15\r\nImporte: 12.5\r\nCliente: XAXX010101000");
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(op.VerInfo("Ticket", ""), "");
    EXPECT_EQ(op.VerInfo("Ticket", "0"), "");
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(op.VerInfo("Factura", "15"), "");
    EXPECT_EQ(prompts.lastMessage(), "No se encontro la factura.");
    // A cancelled ticket still shows its data, but VerInfo also warns that it is already
    // cancelled.
    ASSERT_TRUE(bd().exec("UPDATE Venta SET Status = 0"));
    EXPECT_NE(op.VerInfo("Ticket", "15"), "");
    EXPECT_EQ(prompts.lastMessage(), "Este ticket ya se encuentra cancelado.");
}

// The sale takes 3 + 1 = 4 pieces of product 0 (100 to 96) and 2 of product 1; the amount handed
// back is 3x10 + 2x5 + 1x10 = 50.00.
TEST_F(CancelacionTest, CancelGivesTheStockBackOnceAndDeleteAfterItNone) {
    vende(20, "T", {{0, 3, 10}, {1, 2, 5}, {0, 1, 10}});
    ASSERT_DOUBLE_EQ(existencia(0), 96);
    ASSERT_TRUE(cancela("Ticket", "20"));
    EXPECT_EQ(prompts.asked()[0].text, "Desea dar de baja el Folio: 20 ?");
    EXPECT_EQ(prompts.asked()[0].title, "Confirmar.");
    EXPECT_EQ(prompts.lastMessage(), "El ticket 20 fue dado de baja.\nEntregue al cliente $ 50.00");
    EXPECT_TRUE(estados.contains("Actualizando..."));
    // Cancelling puts the 4 and 2 pieces back and sets Status to 0 but keeps all 3 detail lines.
    EXPECT_DOUBLE_EQ(existencia(0), 100);
    EXPECT_DOUBLE_EQ(existencia(1), 100);
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = 20"), 0);
    EXPECT_EQ(lineas(20, "T"), 3);

    // A second cancellation is refused and adds no stock.
    EXPECT_FALSE(cancela("Ticket", "20"));
    EXPECT_EQ(prompts.lastMessage(), "Este ticket ya se encuentra cancelado.");
    EXPECT_DOUBLE_EQ(existencia(0), 100);

    // Deleting an already cancelled ticket removes its header and lines, gives back no stock and
    // hands back 0.00, since the cancellation already did both.
    ASSERT_TRUE(borra("Ticket", "20"));
    EXPECT_EQ(prompts.lastMessage(), "Los datos del ticket 20 se han borrado.\nEntregue al cliente $ 0.00");
    EXPECT_DOUBLE_EQ(existencia(0), 100);
    EXPECT_EQ(cuenta("SELECT count(*) FROM Venta WHERE Numero = 20"), 0);
    EXPECT_EQ(lineas(20, "T"), 0);
}

// What goes back goes back as it was paid: a card payment is named, never handed over as cash,
// and the pending cut still takes it out as the cut counted it in.
TEST_F(CancelacionTest, TheHandBackNamesEachFormOfPayment) {
    // 2 x 23 = 46, paid whole with form 2, which the message names as debit card; the cut id 3 on
    // the sale does not stop the hand-back movement from going to the pending cut (IdCorte 0).
    vende(46, "T", {{0, 2, 23}});
    ASSERT_TRUE(bd().exec("UPDATE Venta SET FormaPago = 2, Pagacon = 46, PagaObs1 = '1234', IdCorte = 3 WHERE Numero = 46"));
    ASSERT_TRUE(cancela("Ticket", "46"));
    EXPECT_EQ(prompts.lastMessage(), "El ticket 46 fue dado de baja.\nDevuelva $ 46.00 por TARJETA DE DEBITO");
    EXPECT_EQ(cuenta("SELECT count(*) FROM MovimientosCaja WHERE TipoMov = 2 AND ImporteMov = 46 AND IdCorte = 0"), 1);

    // Paid 30.00 by transfer and the rest in cash, 10.00 returned before: the cash goes back first
    // of what returns took, so the transfer is handed back whole.
    vende(47, "T", {{0, 4, 10}});
    // 4 x 10 = 40 less the 10.00 of the earlier one-piece return leaves 30.00, which the message
    // assigns entirely to the transfer in slot 1.
    ASSERT_TRUE(bd().exec("UPDATE Venta SET FormaPago = 5, Pagacon = 30, FormaPago2 = 1, Pagacon2 = 50 WHERE Numero = 47"));
    devolucionAnterior("T 47", 0, 1);
    ASSERT_TRUE(cancela("Ticket", "47"));
    EXPECT_EQ(prompts.lastMessage(), "El ticket 47 fue dado de baja.\nDevuelva $ 30.00 por TRANSFERENCIA");

    // Slot 1 of a header written without a form (older files) was paid in cash: the reprint names
    // it so and the cancellation hands it back as cash, before the card.
    vende(48, "T", {{0, 2, 25}});
    // Slot 1 has form 0 and 20.00, slot 2 is form 2 with 30.00; 2 x 25 = 50 covers both.
    ASSERT_TRUE(bd().exec("UPDATE Venta SET FormaPago = 0, Pagacon = 20, FormaPago2 = 2, Pagacon2 = 30, PagaObs2 = '1234' "
                          "WHERE Numero = 48"));
    // The reprint reader turns the form-0 slot into caja::FormaEfectivo with its 20.00 and keeps
    // form 2 in the second slot.
    const auto reimpreso = LeeTicketVenta(bd(), 48, nullptr);
    ASSERT_TRUE(reimpreso.has_value());
    EXPECT_EQ(reimpreso->pagos[0].codigo, caja::FormaEfectivo);
    EXPECT_DOUBLE_EQ(reimpreso->pagos[0].importe, 20);
    EXPECT_EQ(reimpreso->pagos[1].codigo, 2);
    // The cash part comes first in the message as "Entregue al cliente", the card part after it as
    // "Devuelva".
    ASSERT_TRUE(cancela("Ticket", "48"));
    EXPECT_EQ(prompts.lastMessage(),
              "El ticket 48 fue dado de baja.\nEntregue al cliente $ 20.00\nDevuelva $ 30.00 por TARJETA DE DEBITO");
}

// The ticket sells 1 of product 0 and the invoice 4 of product 1; deleting the invoice removes
// only the F header and lines and returns only its 4 pieces, so product 0 stays at 99.
TEST_F(CancelacionTest, DeletingAnInvoiceLeavesTheTicketOfTheSameNumber) {
    vende(123, "T", {{0, 1, 10}});
    vende(123, "F", {{1, 4, 10}});
    ASSERT_TRUE(borra("Factura", "123"));
    EXPECT_EQ(prompts.asked()[0].text, "Desea borrar la factura 123 ?");
    EXPECT_EQ(cuenta("SELECT count(*) FROM Venta WHERE Numero = 123 AND Tipo = 'T'"), 1);
    EXPECT_EQ(cuenta("SELECT count(*) FROM Venta WHERE Numero = 123 AND Tipo = 'F'"), 0);
    EXPECT_EQ(lineas(123, "T"), 1);
    EXPECT_EQ(lineas(123, "F"), 0);
    EXPECT_DOUBLE_EQ(existencia(1), 100);
    EXPECT_DOUBLE_EQ(existencia(0), 99);
}

// Product 0 sold 5 and had 2 returned, product 1 sold 0.3 and had 0.1 + 0.2 returned; the stock of
// product 0 is set by hand to 97, as 100 - 5 + 2.
TEST_F(CancelacionTest, WhatReturnsGaveBackIsNotGivenTwice) {
    vende(30, "T", {{0, 5, 10}, {1, 0.3, 10}});
    devolucionAnterior("T 30", 0, 2);
    devolucionAnterior("T 30", 1, 0.1);
    devolucionAnterior("T 30", 1, 0.2);
    ASSERT_TRUE(bd().exec("UPDATE Existencia SET Existencia = 97 WHERE ClaveProducto = ?", {clave(0)}));
    // Cancelling adds only what is still out: 5 - 2 = 3 pieces bring product 0 to 100, and product
    // 1, wholly returned already, stays at 99.7.
    ASSERT_TRUE(cancela("Ticket", "30"));
    EXPECT_DOUBLE_EQ(existencia(0), 100);
    EXPECT_DOUBLE_EQ(existencia(1), 99.7);
}

TEST_F(CancelacionTest, DayInvoicesTakeNoStockAndAnOldOneCancelledFreesItsDaysTickets) {
    vende(40, "T", {{0, 2, 10}});
    // FE = 2 marks ticket 40 as taken by a day invoice, which blocks both its cancellation and its
    // deletion.
    ASSERT_TRUE(bd().exec("UPDATE Venta SET FE = 2 WHERE Numero = 40"));
    // A day invoice stored before the tickets were linked to it: its day is in its observation.
    ASSERT_TRUE(bd().exec("INSERT INTO Venta (Numero, Tipo, Total, IdCorte, Cliente, ObsVenta) VALUES (9, 'F', 20, -1, "
                          "'XAXX010101000', 'Corresponde a tickets del dia 2026-12-09')"));
    ASSERT_TRUE(bd().exec("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, PrecioUnit) VALUES (9, 'F', ?, 2, 10)",
                          {clave(0)}));
    // The refusal names the day invoice, and neither refused call changes Status or stock (2
    // pieces out, 98 left).
    EXPECT_FALSE(cancela("Ticket", "40"));
    EXPECT_TRUE(prompts.lastMessage().contains(QString::fromUtf8("factura del día"))) << prompts.lastMessage().toStdString();
    EXPECT_FALSE(borra("Ticket", "40"));
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = 40 AND Tipo = 'T'"), 1);
    EXPECT_DOUBLE_EQ(existencia(0), 98);

    // Cancelling the day invoice returns no stock because the ticket already took it, clears the
    // ticket's FE so it becomes free again, and writes no cash movement.
    ASSERT_TRUE(cancela("Factura", "9"));
    EXPECT_DOUBLE_EQ(existencia(0), 98);
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = 9 AND Tipo = 'F'"), 0);
    EXPECT_EQ(cuenta("SELECT FE FROM Venta WHERE Numero = 40 AND Tipo = 'T'"), 0);
    EXPECT_EQ(cuenta("SELECT count(*) FROM MovimientosCaja"), 0);  // no money changes hands
}

TEST_F(CancelacionTest, CancellingOrDeletingADayInvoiceFreesItsTicketsForAnotherOne) {
    const QDate dia(2026, 12, 9);
    // Three one-piece tickets; junta marks the given tickets as selected, builds one day invoice
    // from them and returns its number as text.
    for (qint64 n : {2, 3, 4}) vende(n, "T", {{0, 1, 10}});
    auto junta = [&](std::vector<qint64> tickets) {
        for (qint64 t : tickets) EXPECT_TRUE(caja::SeleccionaTicket(bd(), t));
        const caja::FacturaDiaEnviada f = caja::GeneraFacturaDia(bd(), dia, tickets, espera);
        EXPECT_TRUE(f.ok) << f.error.message.toStdString();
        return QString::number(f.Numero);
    };
    const QString primera = junta({2, 4});
    const QString otra = junta({3});
    // Ticket 2 is held by the first day invoice, so it cannot be cancelled.
    EXPECT_FALSE(cancela("Ticket", "2"));
    // Cancelling the first invoice frees tickets 2 and 4 only; ticket 3 keeps FE 2 under the
    // second invoice, so the day lists 2 free tickets.
    ASSERT_TRUE(cancela("Factura", primera));
    EXPECT_EQ(valor("SELECT group_concat(Numero || ':' || FE) FROM (SELECT * FROM Venta WHERE Tipo = 'T' ORDER BY Numero)")
                  .toString(),
              "2:0,3:2,4:0");  // the other day invoice keeps its ticket
    EXPECT_EQ(caja::CargaTicketsLibres(bd(), dia)->size(), 2u);
    const QString segunda = junta({2, 4});
    // Deleting the new invoice also frees its tickets and removes its rows from FacturaDiaTicket.
    ASSERT_TRUE(borra("Factura", segunda));
    EXPECT_EQ(valor("SELECT group_concat(FE) FROM Venta WHERE Numero IN (2, 4) AND Tipo = 'T'").toString(), "0,0");
    EXPECT_EQ(cuenta("SELECT count(*) FROM FacturaDiaTicket WHERE Numero = ?", {segunda}), 0);
    EXPECT_TRUE(cancela("Ticket", "2"));  // free again, so it can be taken back
    EXPECT_FALSE(cancela("Ticket", "3"));
}

// The trigger makes every UPDATE on Venta fail, so the cancellation aborts after the stock step;
// the stock stays at 96, which the test expects from one shared rollback.
TEST_F(CancelacionTest, AFailureAfterTheStockStepLeavesTheStock) {
    vende(50, "T", {{0, 4, 10}});
    ASSERT_TRUE(bd().exec("CREATE TRIGGER falla_venta BEFORE UPDATE ON Venta BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    EXPECT_FALSE(cancela("Ticket", "50"));
    EXPECT_TRUE(prompts.lastMessage().contains("disco lleno"));
    EXPECT_DOUBLE_EQ(existencia(0), 96);
    // A failing DELETE on the detail lines likewise leaves both the stock and the header of the
    // ticket.
    ASSERT_TRUE(bd().exec("CREATE TRIGGER falla_detalle BEFORE DELETE ON DetalleVenta BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    EXPECT_FALSE(borra("Ticket", "50"));
    EXPECT_DOUBLE_EQ(existencia(0), 96);
    EXPECT_EQ(cuenta("SELECT count(*) FROM Venta WHERE Numero = 50"), 1);
}

TEST_F(CancelacionTest, ElectronicInvoiceWithElectronicInvoicing) {
    vende(60, "E", {{2, 1, 10}});
    vende(60, "F", {{3, 1, 10}});
    vende(61, "F", {{3, 1, 10}});
    // With electronic invoicing on, an invoice number that exists as both E and F needs a choice
    // first: the first answer picks the letter (Yes: E), the second confirms the cancellation.
    G().FacturaE = true;
    // Both letters exist: the person is asked, as the returns form asks (Yes: E, No: F).
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    prompts.pushAnswer(ui::Answer::Yes);
    ASSERT_TRUE(op.Cancela("Factura", "60", {}));
    EXPECT_TRUE(prompts.asked()[0].text.startsWith(QString::fromUtf8("Existen la factura electrónica E 60 y la factura impresa F 60.")));
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = 60 AND Tipo = 'E'"), 0);
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = 60 AND Tipo = 'F'"), 1);
    EXPECT_DOUBLE_EQ(existencia(2), 100);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::No);
    prompts.pushAnswer(ui::Answer::Yes);
    ASSERT_TRUE(op.Cancela("Factura", "60", {}));
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = 60 AND Tipo = 'F'"), 0);
    // Product 3 was sold once in F 60 and once in F 61, so giving back one piece leaves 99.
    EXPECT_DOUBLE_EQ(existencia(3), 99);
    // A paper invoice made before the switch, alone under its number, is found without a question.
    ASSERT_TRUE(cancela("Factura", "61"));
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = 61 AND Tipo = 'F'"), 0);
}

// Each malformed number is rejected with the same message by both Cancela and Borra before
// anything is read.
TEST_F(CancelacionTest, GuardsAndBadNumbersChangeNothing) {
    vende(70, "T", {{0, 1, 10}});
    for (const char* malo : {"12a", "1.5", "  ", "-70"}) {
        EXPECT_FALSE(cancela("Ticket", malo));
        EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("Numero de documento no válido.")) << malo;
        EXPECT_FALSE(borra("Ticket", malo));
        EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("Numero de documento no válido.")) << malo;
    }
    // The title of an open screen is put into the refusal text as given; a screen titled
    // "Facturación." does not block.
    EXPECT_FALSE(cancela("Ticket", "70", "Cotizaciones."));
    EXPECT_EQ(prompts.lastMessage(), "Cierre la pantalla de Cotizaciones. antes de entrar a este proceso.");
    EXPECT_TRUE(cancela("Ticket", "70", QString::fromUtf8("Facturación.")));
    vende(71, "T", {{0, 1, 10}});
    // "0" passes the format check but finds no folio, and a missing ticket on deletion gets its
    // own message.
    EXPECT_FALSE(cancela("Ticket", "0"));
    EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("No se encontró información del Folio."));
    EXPECT_FALSE(borra("Ticket", "999"));
    EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("No se encontro información del ticket."));
    // No on the question stops.
    prompts.clear();
    prompts.pushAnswer(ui::Answer::No);
    EXPECT_FALSE(op.Cancela("Ticket", "71", {}));
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = 71"), 1);
    // The branch file gone from the branch table: refused before anything is read.
    G().DescripcionC[1].clear();
    EXPECT_FALSE(cancela("Ticket", "71"));
    EXPECT_EQ(prompts.lastMessage(), "No se encontraron los archivos de datos para la sucursal.");
    EXPECT_EQ(prompts.asked().back().icon, ui::Icon::Critical);
}

TEST_F(CancelacionTest, EscDuringTheWaitChangesNothing) {
    vende(80, "T", {{0, 2, 10}});
    db::Error e;
    // A second connection holds the write lock, and the wait reports cancellation at once, so
    // Cancela gives up without changing Status or stock.
    auto otra = db::Database::open(shell::RutaBDSucursal(1), shell::ClaveArchivos(), &e);
    ASSERT_TRUE(otra) << e.message.toStdString();
    ASSERT_TRUE(otra->beginWrite());
    op.espera.cancelled = [] { return true; };
    EXPECT_FALSE(cancela("Ticket", "80"));
    otra->rollback();
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = 80"), 1);
    EXPECT_DOUBLE_EQ(existencia(0), 98);
}

}  // namespace
