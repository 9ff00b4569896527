// The day invoice: choosing tickets of a day and gathering them into one invoice.
#include "devol_fixture.h"

#include "cash/facturadia.h"
#include "pdftext.h"
#include "shell/conexion.h"
#include "shell/estado.h"

#include <QFileInfo>

namespace {

// Every selection and send in this file is made for this day, so tickets dated at or after the
// next midnight, or on the day before, fall outside it.
const QDate Dia(2026, 12, 9);

// Adds helpers that build tickets, read the chosen list and send the day invoice. Each helper
// takes a handle where needed, so a second connection to the same branch database can act on the
// same rows.
class FacturaDiaTest : public PosventaTest {
protected:
    // Sells ticket n with `lineas` lines. Line i uses product i % 4, quantity i + 1 and price
    // `precio`. Only the first line carries a line discount of 5. For example, ticket(13, 4, 1.01)
    // gives four lines of quantities 1 to 4, and only the first is discounted.
    void ticket(qint64 n, int lineas, double precio = 10, const QString& fecha = "2026-12-09 10:30:00") {
        std::vector<LineaPrueba> l;
        for (int i = 0; i < lineas; ++i) l.push_back({i % 4, double(i + 1), precio, i == 0 ? 5.0 : 0.0});
        // The fourth argument, 0, means no general discount; the day-invoice discount test passes
        // 10 there for 10 %. The customer key given here is the one the invoice later reports.
        vende(n, "T", l, 0, 1, "XAXX010101000");
        // Overwrites the stored date after the sale, so the test alone decides which day the
        // ticket belongs to.
        ASSERT_TRUE(bd().exec("UPDATE Venta SET Fecha = ? WHERE Numero = ? AND Tipo = 'T'", {fecha, n}));
    }
    // Returns the ticket numbers CargaTicketsSeleccionados yields for the day, in the order it
    // gives them. A failed load is recorded as a test failure and yields an empty list.
    std::vector<qint64> elegidos(db::Database& b) {
        std::vector<qint64> r;
        const auto filas = caja::CargaTicketsSeleccionados(b, Dia);
        EXPECT_TRUE(filas.has_value());
        if (filas)
            for (const auto& f : *filas) r.push_back(f.integer("Numero"));
        return r;
    }
    // Passes exactly the list read a moment before, so the "tickets changed" check inside
    // cmdEnviarfactura passes unless the test alters rows in between.
    bool envia(db::Database& b, const venta::DestinoImpresion& destino = {}) {
        return caja::cmdEnviarfactura(b, Dia, elegidos(b), prompts, espera, destino);
    }
    // COALESCE turns a null FE into -9, so a ticket never touched can be told apart from one set
    // back to 0.
    qint64 fe(qint64 n) { return cuenta("SELECT COALESCE(FE, -9) FROM Venta WHERE Numero = ? AND Tipo = 'T'", {n}); }
};

// Of the seven tickets, only those not cancelled, dated on the day, and with FE null or 0 may be
// listed as free. Only those with FE 1 may be listed as chosen.
TEST_F(FacturaDiaTest, ListsHoldTheDaysActiveTicketsAndMovesStartFromTheExpectedState) {
    ticket(1, 1);
    ticket(2, 1);
    ticket(3, 1);
    ticket(4, 1);
    ticket(5, 1);
    // Dated exactly at the next midnight, so it must be left out.
    ticket(6, 1, 10, "2026-12-10 00:00:00");
    // The last second of the day still counts, and as the latest ticket it is expected first.
    ticket(7, 1, 10, "2026-12-09 23:59:59");
    ASSERT_TRUE(bd().exec("UPDATE Venta SET FE = NULL WHERE Numero = 1"));
    ASSERT_TRUE(bd().exec("UPDATE Venta SET FE = 1 WHERE Numero = 3"));
    ASSERT_TRUE(bd().exec("UPDATE Venta SET FE = 2 WHERE Numero = 4"));
    // Status 0 is a cancelled ticket: it is neither listed nor selectable.
    ASSERT_TRUE(bd().exec("UPDATE Venta SET Status = 0 WHERE Numero = 5"));
    // An invoice, not a ticket, so it never shows in either list.
    vende(8, "F", {{0, 1, 10}});
    auto libres = caja::CargaTicketsLibres(bd(), Dia);
    ASSERT_TRUE(libres);
    std::vector<qint64> l;
    for (const auto& f : *libres) l.push_back(f.integer("IdNumero"));
    // Ticket 3 (FE 1) is chosen, 4 (FE 2) is already gathered, and 5, 6 and 8 are excluded for the
    // reasons above. That leaves 7, 2 and 1.
    EXPECT_EQ(l, (std::vector<qint64>{7, 2, 1}));
    EXPECT_EQ(elegidos(bd()), (std::vector<qint64>{3}));
    // The same text later lands in the invoice's ObsVenta.
    EXPECT_EQ(caja::ObservacionDia(Dia), "Corresponde a tickets del dia 2026-12-09");

    // Null -> chosen -> 0; a gathered ticket never moves, a free one is not "removed".
    EXPECT_TRUE(caja::SeleccionaTicket(bd(), 1));
    // Selecting moves FE from null to 1 and reports true. A second call finds nothing to move and
    // reports false.
    EXPECT_EQ(fe(1), 1);
    EXPECT_FALSE(caja::SeleccionaTicket(bd(), 1));
    EXPECT_TRUE(caja::QuitaTicket(bd(), 1));
    EXPECT_EQ(fe(1), 0);
    EXPECT_FALSE(caja::QuitaTicket(bd(), 1));
    // FE 2 marks a ticket already gathered into an invoice: neither call may touch it, and it
    // stays at 2.
    EXPECT_FALSE(caja::SeleccionaTicket(bd(), 4));
    EXPECT_FALSE(caja::QuitaTicket(bd(), 4));
    EXPECT_EQ(fe(4), 2);
    EXPECT_FALSE(caja::SeleccionaTicket(bd(), 5));
}

// Tickets 11, 12 and 13 belong to the day; 14 is chosen but dated the day before. Only the first
// three may feed the invoice.
TEST_F(FacturaDiaTest, OneInvoiceGathersTheChosenTicketsLines) {
    ticket(11, 2);
    ticket(12, 1, 3.33);
    ticket(13, 4, 1.01);
    ticket(14, 1, 10, "2026-12-08 12:00:00");
    for (qint64 n : {11, 12, 13, 14}) ASSERT_TRUE(caja::SeleccionaTicket(bd(), n));
    // Gives ticket 12's single line a description, an observation and a currency. These are
    // checked later to be carried onto the invoice line unchanged.
    ASSERT_TRUE(bd().exec("UPDATE DetalleVenta SET Descripcion2 = 'TORNILLO GENERICO', Observacion = 'OBS', Moneda = 2 "
                          "WHERE Numero = 12 AND TipoDocto = 'T'"));
    // Leaves stale payment data in the global state. PagaObs1 empty and Pagacon equal to the total
    // later show the invoice ignores it.
    G().ImportesPago[1] = 999;
    G().ReferenciasPago[1] = "VIEJO";
    G().RegxFactura = 2;
    // The invoice takes the next value of folio counter 1, and the counter must advance to that
    // same value.
    const qint64 folio = cuenta("SELECT ValorFolio FROM Folios WHERE Numerofolio = 1");
    const double stock = existencia(0);
    const QString pdf = tmp.filePath("dia.pdf");
    // On failure, every message shown is joined into the failure output to explain why.
    ASSERT_TRUE(envia(bd(), {report::Destination::Pdf, {}, pdf, {}})) << prompts.messages().join("|").toStdString();
    const qint64 n = folio + 1;
    EXPECT_EQ(cuenta("SELECT ValorFolio FROM Folios WHERE Numerofolio = 1"), n);
    EXPECT_EQ(prompts.messages().first(), QStringLiteral("Se genero para el RFC: XAXX010101000 el folio: %1").arg(n));
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);

    auto h = bd().select("SELECT * FROM Venta WHERE Tipo = 'F'");
    ASSERT_TRUE(h && h->size() == 1);
    const db::Row& v = h->front();
    // Sums the Total of the three day tickets; the invoice's Total and Pagacon must both equal it.
    const double total = valor("SELECT SUM(Total) FROM Venta WHERE Numero IN (11, 12, 13) AND Tipo = 'T'").toDouble();
    EXPECT_EQ(v.integer("Numero"), n);
    EXPECT_EQ(v.text("Cliente"), "XAXX010101000");
    EXPECT_DOUBLE_EQ(v.real("Total"), total);
    EXPECT_EQ(v.real("Descuento"), 0);
    EXPECT_EQ(v.integer("IVAP"), 16);
    EXPECT_DOUBLE_EQ(v.real("Pagacon"), total);
    EXPECT_EQ(v.integer("FormaPago"), 8);
    EXPECT_EQ(v.text("PagaObs1"), "");
    EXPECT_EQ(v.text("ObsVenta"), "Corresponde a tickets del dia 2026-12-09");
    // IdCorte -1 keeps the invoice out of the cash cut, so the money is not counted twice.
    EXPECT_EQ(v.integer("IdCorte"), -1);
    EXPECT_EQ(v.integer("Status"), 1);
    EXPECT_EQ(v.integer("Empleado"), 1);
    EXPECT_EQ(v.integer("Terminal"), 2);

    // 2 + 1 + 4 lines from tickets 11, 12 and 13 give 7 invoice lines.
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = ? AND TipoDocto = 'F'", {n}), 7);
    // Each ticket's first line carried discount 5, so exactly 3 copied lines keep it.
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = ? AND TipoDocto = 'F' AND Descuento = 5", {n}), 3);
    EXPECT_EQ(valor("SELECT Descripcion2 || '/' || Observacion || '/' || Moneda FROM DetalleVenta WHERE Numero = ? AND "
                    "TipoDocto = 'F' AND PrecioUnit = 3.33", {n}).toString(), "TORNILLO GENERICO/OBS/2");
    // Gathered tickets move from FE 1 to FE 2, which stops them being chosen again.
    for (qint64 t : {11, 12, 13}) EXPECT_EQ(fe(t), 2);
    EXPECT_EQ(fe(14), 1);  // another day's chosen ticket stays chosen
    // The ticket lines are copied, not moved: all 7 remain under their tickets.
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE TipoDocto = 'T' AND Numero IN (11, 12, 13)"), 7);
    // Stock was already taken by the tickets; invoicing them must not take it again.
    EXPECT_DOUBLE_EQ(existencia(0), stock);
    // The cut counts the tickets once and leaves the invoice out.
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(Total) FROM Venta WHERE IdCorte = 0 AND Status = 1 AND Tipo IN ('T', 'F', 'E') "
                           "AND Numero IN (11, 12, 13, ?)", {n}).toDouble(), total);
    // After the send, no chosen ticket of the day is left.
    EXPECT_TRUE(elegidos(bd()).empty());
}

// With electronic invoicing and the print server on, the document is stored as type E. Its number
// comes from folio counter 8, and one request row is expected in Solicitafolios.
TEST_F(FacturaDiaTest, ElectronicInvoiceWithThePrintServerIsQueued) {
    ticket(21, 1);
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), 21));
    G().FacturaE = true;
    G().UsarServidorImp = 1;
    const qint64 folio = cuenta("SELECT ValorFolio FROM Folios WHERE Numerofolio = 8");
    ASSERT_TRUE(envia(bd()));
    const qint64 n = folio + 1;
    EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("El Docto %1 se imprimira en el servidor de impresión.").arg(n));
    auto q = bd().select("SELECT FolioSolicita, valordev, Terminal FROM Solicitafolios");
    ASSERT_TRUE(q && q->size() == 1);
    // The expected FolioSolicita value is 7, with valordev holding the new document number.
    EXPECT_EQ(q->front().integer("FolioSolicita"), 7);
    EXPECT_EQ(q->front().integer("valordev"), n);
    EXPECT_EQ(cuenta("SELECT count(*) FROM Venta WHERE Tipo = 'E' AND Numero = ?", {n}), 1);
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE TipoDocto = 'E' AND Numero = ?", {n}), 1);
}

// A second handle reads the chosen list before the first handle sends. Its later send with that
// stale list must be refused, leaving one invoice.
TEST_F(FacturaDiaTest, TwoHandlesSendingTheSameTicketsGiveOneInvoice) {
    ticket(31, 1);
    ticket(32, 2);
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), 31));
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), 32));
    // With the print server on, each successful send writes a Solicitafolios row, so a count of 1
    // shows the second send wrote none.
    G().UsarServidorImp = 1;
    db::Error e;
    auto otra = db::Database::open(shell::RutaBDSucursal(1), shell::ClaveArchivos(), &e);
    ASSERT_TRUE(otra) << e.message.toStdString();
    const std::vector<qint64> listados = elegidos(*otra);
    ASSERT_TRUE(envia(bd()));
    // Cleared so that lastMessage belongs to the second send alone.
    prompts.clear();
    EXPECT_FALSE(caja::cmdEnviarfactura(*otra, Dia, listados, prompts, espera));
    EXPECT_TRUE(prompts.lastMessage().startsWith("Los tickets elegidos cambiaron"));
    EXPECT_EQ(cuenta("SELECT count(*) FROM Venta WHERE Tipo = 'F'"), 1);
    // One line from ticket 31 plus two from ticket 32.
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE TipoDocto = 'F'"), 3);
    EXPECT_EQ(cuenta("SELECT count(*) FROM Solicitafolios"), 1);
}

TEST_F(FacturaDiaTest, AFailedSendWritesNothingAndTheTicketsStayChosen) {
    ticket(41, 1);
    ticket(42, 1);
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), 41));
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), 42));
    // A chosen ticket cancelled on another terminal after the list was read.
    const std::vector<qint64> listados = elegidos(bd());
    // Cancelling 42 after the list was read makes that list differ from what the database now
    // holds.
    ASSERT_TRUE(bd().exec("UPDATE Venta SET Status = 0 WHERE Numero = 42"));
    EXPECT_FALSE(caja::cmdEnviarfactura(bd(), Dia, listados, prompts, espera));
    EXPECT_TRUE(prompts.lastMessage().startsWith("Los tickets elegidos cambiaron"));
    // The refused send leaves 41 chosen and writes no invoice.
    EXPECT_EQ(fe(41), 1);
    EXPECT_EQ(cuenta("SELECT count(*) FROM Venta WHERE Tipo = 'F'"), 0);

    // The counter cannot be taken.
    const qint64 folio = cuenta("SELECT ValorFolio FROM Folios WHERE Numerofolio = 1");
    ASSERT_TRUE(bd().exec("DELETE FROM Folios WHERE Numerofolio = 1"));
    EXPECT_FALSE(envia(bd()));
    EXPECT_EQ(prompts.lastMessage(),
              QString::fromUtf8("Ocurrió un problema al obtener el numero de factura, reintentelo de nuevo."));
    ASSERT_TRUE(bd().exec("INSERT INTO Folios (Numerofolio, ValorFolio) VALUES (1, ?)", {folio}));

    // Esc during the wait for the file.
    db::Error e;
    // The second handle opens a write transaction and holds it, so the send has to wait for the
    // database.
    auto otra = db::Database::open(shell::RutaBDSucursal(1), shell::ClaveArchivos(), &e);
    ASSERT_TRUE(otra && otra->beginWrite());
    // A wait that reports cancellation at once ends the send with the same message as a missing
    // counter.
    espera.cancelled = [] { return true; };
    EXPECT_FALSE(envia(bd()));
    // The transaction is released, and the cancel hook is cleared, so waits later in the test run
    // normally.
    otra->rollback();
    espera.cancelled = {};
    EXPECT_EQ(prompts.lastMessage(),
              QString::fromUtf8("Ocurrió un problema al obtener el numero de factura, reintentelo de nuevo."));
    EXPECT_EQ(fe(41), 1);
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE TipoDocto = 'F'"), 0);
    // Nothing was written: the ticket stays chosen, there are no invoice lines, and the counter is
    // unchanged.
    EXPECT_EQ(cuenta("SELECT ValorFolio FROM Folios WHERE Numerofolio = 1"), folio);

    // Nothing chosen: nothing happens.
    prompts.clear();
    // An empty list returns false before any question or message.
    EXPECT_FALSE(caja::cmdEnviarfactura(bd(), Dia, {}, prompts, espera));
    EXPECT_TRUE(prompts.asked().empty());
}

// Paper invoice F 1 already exists for another customer, for 3 × 77.77 = 233.31. The electronic
// day invoice must print its own total, not pick up that invoice.
TEST_F(FacturaDiaTest, AnElectronicDayInvoiceWithoutThePrintServerPrintsItselfNotAPaperInvoice) {
    vende(1, "F", {{1, 3, 77.77}});  // another customer's paper invoice F 1, 233.31
    vende(51, "T", {{0, 1, 12.34}}, 0, 1, "XAXX010101000");
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), 51));
    G().FacturaE = true;
    G().UsarServidorImp = 0;
    const QString pdf = tmp.filePath("e.pdf");
    ASSERT_TRUE(envia(bd(), {report::Destination::Pdf, {}, pdf, {}}));
    const QString t = reporttest::squeezed(reporttest::pdfText(pdf));
    EXPECT_TRUE(t.contains("Total $ 12.34")) << t.toStdString();
    EXPECT_FALSE(t.contains("233.31"));

    // Not printed: the cashier is told so.
    ticket(52, 1);
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), 52));
    // Without the Factura.html template printing cannot succeed. The send still reports success,
    // and the message names the saved E number as not printed.
    ASSERT_TRUE(QFile::remove(data + "/Reports/Factura.html"));
    prompts.clear();
    ASSERT_TRUE(envia(bd(), {report::Destination::Pdf, {}, tmp.filePath("e2.pdf"), {}}));
    EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("La factura E%1 quedó grabada, pero no se imprimió.")
                                         .arg(cuenta("SELECT MAX(Numero) FROM Venta WHERE Tipo = 'E'")));
}

// Ticket 61 has a 10 % general discount and ticket 62 has none. The invoice must show the lines at
// full price and a discount that brings the total to what the tickets charged.
TEST_F(FacturaDiaTest, ADayInvoiceOverADiscountedTicketAddsUpToTheCent) {
    vende(61, "T", {{0, 1, 100}}, 10, 1, "XAXX010101000");  // 100.00 less 10 %: 90.00
    // 3.33 less the first line's 5 % gives 3.1635, shown as 3.16; the second line is 2 × 3.33 =
    // 6.66.
    ticket(62, 2, 3.33);                                     // 3.16 + 6.66, no general discount
    for (qint64 n : {61, 62}) ASSERT_TRUE(caja::SeleccionaTicket(bd(), n));
    const QString pdf = tmp.filePath("d.pdf");
    ASSERT_TRUE(envia(bd(), {report::Destination::Pdf, {}, pdf, {}}));
    const QString t = reporttest::squeezed(reporttest::pdfText(pdf));
    // Lines 100.00 + 3.16 + 6.66 = 109.82; the discount closes them on the tickets' 99.82.
    EXPECT_TRUE(t.contains("Subtotal 109.82")) << t.toStdString();
    // The 10.00 is ticket 61's general discount (100.00 × 10 %), and 109.82 − 10.00 = 99.82.
    EXPECT_TRUE(t.contains("Descuento -10.00"));
    EXPECT_TRUE(t.contains("Total $ 99.82"));
}

}  // namespace

namespace {

// A return stored by an earlier version (its line's place in the return in OrdenCap, no sold line
// named) stored the price of the line it came from: the day invoice bills the other line, never a
// line at a negative discount.
TEST_F(FacturaDiaTest, AnOldReturnComesOffTheLineAtThePriceItStored) {
    vende(64, "T", {{0, 1, 100}, {0, 1, 80}}, 0, 1, "XAXX010101000");
    // Records a return against ticket 64 (movement type 12, Docto 'T 64'). Its line has OrdenCap 1
    // and no sold line named, priced at 100, the price of the first ticket line.
    ASSERT_TRUE(bd().exec("INSERT INTO EInventario (Numero, Fecha, Descripcion, Usuario, DescribeMovto, Docto) "
                          "VALUES (902, '2026-12-09 11:00:00', 'Devolucion:ANTES', 1, 12, 'T 64')"));
    ASSERT_TRUE(bd().exec("INSERT INTO DEInventario (Numero, ClaveProducto, Cantidad, PUnitario, OrdenCap) "
                          "VALUES (902, ?, 1, 100, 1)",
                          {clave(0)}));
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), 64));
    ASSERT_TRUE(envia(bd(), {report::Destination::Pdf, {}, tmp.filePath("w.pdf"), {}}));
    // The highest F or E number kept out of the cut is this test's day invoice, whichever type it
    // was stored as.
    const qint64 m = cuenta("SELECT max(Numero) FROM Venta WHERE Tipo IN ('F', 'E') AND IdCorte = -1");
    // 180 sold less the 100 returned: only the 80 line is billed, with no discount to balance.
    EXPECT_DOUBLE_EQ(valor("SELECT Total FROM Venta WHERE Numero = ? AND IdCorte = -1", {m}).toDouble(), 80);
    EXPECT_DOUBLE_EQ(valor("SELECT Descuento FROM Venta WHERE Numero = ? AND IdCorte = -1", {m}).toDouble(), 0);
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = ? AND TipoDocto IN ('F', 'E') AND PrecioUnit = 80 "
                     "AND Cantidad = 1",
                     {m}),
              1);
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = ? AND TipoDocto IN ('F', 'E')", {m}), 1);
}

// Stored at the cheaper line's price: that line is back.
TEST_F(FacturaDiaTest, AnOldReturnThatNamesNoLineComesOffTheCheapestUnits) {
    // The same two lines, but the return is priced at 80, so the 80 line is the one taken off and
    // the 100 line is billed.
    vende(63, "T", {{0, 1, 100}, {0, 1, 80}}, 0, 1, "XAXX010101000");
    ASSERT_TRUE(bd().exec("INSERT INTO EInventario (Numero, Fecha, Descripcion, Usuario, DescribeMovto, Docto) "
                          "VALUES (901, '2026-12-09 11:00:00', 'Devolucion:ANTES', 1, 12, 'T 63')"));
    ASSERT_TRUE(bd().exec("INSERT INTO DEInventario (Numero, ClaveProducto, Cantidad, PUnitario, OrdenCap) "
                          "VALUES (901, ?, 1, 80, 1)",
                          {clave(0)}));
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), 63));
    ASSERT_TRUE(envia(bd(), {report::Destination::Pdf, {}, tmp.filePath("v.pdf"), {}}));
    const qint64 n = cuenta("SELECT max(Numero) FROM Venta WHERE Tipo IN ('F', 'E') AND IdCorte = -1");
    EXPECT_DOUBLE_EQ(valor("SELECT Total FROM Venta WHERE Numero = ? AND IdCorte = -1", {n}).toDouble(), 100);
    EXPECT_DOUBLE_EQ(valor("SELECT Descuento FROM Venta WHERE Numero = ? AND IdCorte = -1", {n}).toDouble(), 0);
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = ? AND TipoDocto IN ('F', 'E') AND PrecioUnit = 100 "
                     "AND Cantidad = 1",
                     {n}),
              1);
    EXPECT_EQ(cuenta("SELECT count(*) FROM DetalleVenta WHERE Numero = ? AND TipoDocto IN ('F', 'E')", {n}), 1);
}

}  // namespace
