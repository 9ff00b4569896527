// The cancellation form as a supervisor uses it, and its menu item.
#include "devol_fixture.h"

#include "capture_control/ccaptura.h"
#include "cash/corte.h"
#include "cash/facturadia.h"
#include "cash/forms/frmcancelarf.h"
#include "cash/forms/menus.h"
#include "sale/documentos.h"
#include "sale/forms/frmventa.h"
#include "shell/estado.h"
#include "shell/forms/formas.h"
#include "shell/forms/menuprincipal.h"
#include "shell/forms/midi.h"
#include "shell/permisos.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Builds on PosventaTest with a sale made through the real save path, a typing helper for the form
// and a reading of the pending cut.
class FrmCancelarFTest : public PosventaTest {
protected:
    // Inserts one pending line, 3 units at 10, with Numero 0, and passes its row id to
    // GuardaDocumento. The save assigns the ticket number and takes 3 units of stock.
    qint64 vendeTicket() {
        sale::PorGuardar g;
        g.Encabezado = sale::EncabezadoDesdeEstado();
        g.Encabezado.Cliente = QStringLiteral("XAXX010101000");
        sale::DocumentoPorGuardar d;
        EXPECT_TRUE(bd().exec("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, PrecioUnit, Iva) "
                              "VALUES (0, 'T', ?, 3, 10, 1)", {clave(0)}));
        d.Lineas.push_back(bd().lastInsertId());
        d.Total = 30;
        g.Documentos.push_back(d);
        const sale::Guardado r = sale::GuardaDocumento(bd(), g, espera);
        EXPECT_TRUE(r.ok) << r.error.message.toStdString();
        return r.NumeroDocumento();
    }
    // CCaptura wraps a QLineEdit; keys are typed into that inner edit.
    static QLineEdit* caja(CCaptura* c) { return c->findChild<QLineEdit*>(); }
    // The document as a supervisor picks it: the kind in the list, the number typed.
    static void teclea(caja::frmCancelarF& f, const QString& tipo, qint64 numero) {
        // The kind is chosen by its list text, and the number is cleared before typing so earlier
        // digits are not appended to.
        f.cmbEstatus->setCurrentIndex(f.cmbEstatus->findText(tipo));
        caja(f.capNumero)->clear();
        QTest::keyClicks(caja(f.capNumero), QString::number(numero));
    }
    // The final amount, in cents, of cut 0, the one not yet closed. A failed load gives -1 and a
    // test failure.
    qint64 pendiente() {
        const auto c = caja::CargaCorte(bd(), 0, false);
        EXPECT_TRUE(c);
        return c ? c->finalCentavos() : -1;
    }
};

TEST_F(FrmCancelarFTest, CancelsASoldTicketAndCloses) {
    const qint64 ticket = vendeTicket();
    // 100 units before the sale, less the 3 sold.
    ASSERT_DOUBLE_EQ(existencia(0), 97);
    caja::frmCancelarF f(nullptr, nullptr, &prompts);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Cancelar Factura.");
    EXPECT_TRUE(f.isModal());
    QTest::keyClicks(caja(f.capNumero), QString::number(ticket));
    QTest::mouseClick(f.cmdVerInfo, Qt::LeftButton);
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Ticket: %1\r\nImporte: 30\r\nCliente: XAXX010101000").arg(ticket));
    // Answers the confirmation that cmdCancelar asks before cancelling.
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdCancelar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El ticket %1 fue dado de baja.\nEntregue al cliente $ 30.00").arg(ticket));
    EXPECT_FALSE(f.isVisible());
    // Cancelling puts the 3 units back in stock.
    EXPECT_DOUBLE_EQ(existencia(0), 100);
    // The cut takes active documents not yet cut: this one is out of it.
    EXPECT_EQ(cuenta("SELECT count(*) FROM Venta WHERE Numero = ? AND Tipo = 'T' AND Status = 1 AND IdCorte = 0",
                     {ticket}), 0);
}

// Records what the information label shows when each question is asked.
class PromptsConEtiqueta : public ui::ScriptedPrompts {
public:
    // When set, each question records this label's text at the moment it is asked.
    QLabel* etiqueta = nullptr;
    QStringList alPreguntar;
    // Records first, then defers to the scripted answer, so the order of answers is unchanged.
    ui::Answer question(const QString& text, const QString& title, bool withCancel, bool defaultNo) override {
        alPreguntar << (etiqueta ? etiqueta->text() : QString());
        return ui::ScriptedPrompts::question(text, title, withCancel, defaultNo);
    }
};

// Switching kind or retyping the number clears the details shown. Deleting must show the right
// document's details before asking about it.
TEST_F(FrmCancelarFTest, TheQuestionStandsBesideTheDocumentItIsAbout) {
    const qint64 ticket = vendeTicket();
    vende(7, "F", {{1, 2, 50}}, 0, 1, QStringLiteral("GOMA800101AB1"));
    PromptsConEtiqueta p;
    caja::frmCancelarF f(nullptr, nullptr, &p);
    p.etiqueta = f.Label1;
    f.show();
    QTest::keyClicks(caja(f.capNumero), QString::number(ticket));
    QTest::mouseClick(f.cmdVerInfo, Qt::LeftButton);
    ASSERT_TRUE(f.Label1->text().startsWith(QStringLiteral("Ticket: ")));
    // Another kind and number: what was shown goes at once.
    f.cmbEstatus->setCurrentIndex(1);
    EXPECT_EQ(f.Label1->text(), QString());
    QTest::mouseClick(f.cmdVerInfo, Qt::LeftButton);
    // With the ticket's number kept, an invoice of that number may or may not exist, so either
    // result is accepted.
    ASSERT_TRUE(f.Label1->text().isEmpty() || f.Label1->text().startsWith(QStringLiteral("Factura: ")));
    caja(f.capNumero)->selectAll();
    QTest::keyClicks(caja(f.capNumero), QStringLiteral("7"));
    EXPECT_EQ(f.Label1->text(), QString());
    p.pushAnswer(ui::Answer::No);
    QTest::mouseClick(f.cmdBorrar, Qt::LeftButton);
    ASSERT_EQ(p.alPreguntar.size(), 1);
    EXPECT_EQ(p.asked().back().text, QStringLiteral("Desea borrar la factura 7 ?"));
    // Invoice 7 is 2 × 50 = 100; its details were on the label when the delete question came up.
    EXPECT_EQ(p.alPreguntar[0], QStringLiteral("Factura: 7\r\nImporte: 100\r\nCliente: GOMA800101AB1"));

    // A number that finds nothing leaves nothing of the document before.
    caja(f.capNumero)->selectAll();
    QTest::keyClicks(caja(f.capNumero), QStringLiteral("8"));
    QTest::mouseClick(f.cmdVerInfo, Qt::LeftButton);
    EXPECT_EQ(p.lastMessage(), QStringLiteral("No se encontro la factura."));
    EXPECT_EQ(f.Label1->text(), QString());

    f.cmbEstatus->setCurrentIndex(0);
    caja(f.capNumero)->selectAll();
    QTest::keyClicks(caja(f.capNumero), QString::number(ticket));
    p.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdBorrar, Qt::LeftButton);
    // The delete question is the entry before last; one more entry follows it.
    EXPECT_EQ(p.asked()[p.asked().size() - 2].text, QStringLiteral("Desea borrar el ticket %1 ?").arg(ticket));
    EXPECT_EQ(p.lastMessage(), QStringLiteral("Los datos del ticket %1 se han borrado.\nEntregue al cliente $ 30.00").arg(ticket));
}

// Permission 16 enables the CancelarF item. With a quotation screen open, cancelling is refused
// and leaves both the ticket and that screen as they were.
TEST_F(FrmCancelarFTest, TheItemOpensItAndAQuotationScreenIsRefused) {
    const qint64 ticket = vendeTicket();
    auto midi = std::make_unique<shell::MIDI>();
    caja::ConectaMenusCaja(midi.get());
    shell::ConectaMenu(midi.get());
    shell::QuitaNoConstruidos(midi.get());
    midi->show();
    G().PermisosUsuario[16] = true;
    shell::AplicaPermisosMenu();
    QAction* item = midi->accion(QStringLiteral("CancelarF"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());

    // "C" opens the sale screen as a quotation; its title is kept to check the refusal message and
    // that the screen is left alone.
    venta::frmVenta* venta = venta::AbreVenta(midi.get(), QStringLiteral("C"), &prompts);
    ASSERT_NE(venta, nullptr);
    const QString titulo = venta->windowTitle();
    item->trigger();
    auto* f = qobject_cast<caja::frmCancelarF*>(shell::FormaCargada(QStringLiteral("frmCancelarF")));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->isVisible());
    QTest::keyClicks(caja(f->capNumero), QString::number(ticket));
    prompts.clear();
    QTest::mouseClick(f->cmdCancelar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Cierre la pantalla de ") + titulo +
                                         QStringLiteral(" antes de entrar a este proceso."));
    EXPECT_EQ(cuenta("SELECT Status FROM Venta WHERE Numero = ? AND Tipo = 'T'", {ticket}), 1);
    // The sale screen is left as it was.
    EXPECT_EQ(shell::FormaCargada(QStringLiteral("frmVenta")), venta);
    EXPECT_EQ(venta->windowTitle(), titulo);
    // Teardown closes the form, destroys the main window, then clears the registered openers, so
    // no later test reuses them.
    f->close();
    midi.reset();
    shell::OlvidaAbridores();
}

// A ticket whose cut 3 is closed cannot be deleted, but it can be cancelled. The refund then
// leaves the open cut while cut 3 keeps its sales.
TEST_F(FrmCancelarFTest, ATicketOfAClosedCutIsCancelledButNotDeleted) {
    vende(92, "T", {{0, 2, 10}});
    ASSERT_TRUE(bd().exec("UPDATE Venta SET IdCorte = 3 WHERE Numero = 92"));
    // Inserts cut 3 as closed, so the ticket moved into it counts as belonging to a closed cut.
    ASSERT_TRUE(bd().exec("INSERT INTO CortesCaja VALUES (3, 'TURNO', '2026-12-09 21:00:00', 1, 20)"));
    caja::frmCancelarF f(nullptr, nullptr, &prompts);
    f.show();
    teclea(f, "Ticket", 92);
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdBorrar, Qt::LeftButton);
    EXPECT_TRUE(prompts.lastMessage().startsWith("El ticket 92 pertenece al corte de caja 3 ya cerrado"))
        << prompts.lastMessage().toStdString();
    EXPECT_EQ(cuenta("SELECT count(*) FROM Venta WHERE Numero = 92"), 1);
    ASSERT_TRUE(f.isVisible());
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdCancelar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), "El ticket 92 fue dado de baja.\nEntregue al cliente $ 20.00");
    // 2 × 10 = 20.00 stays among cut 3's sales, and the 20.00 handed back comes off the pending
    // cut as -2000 cents.
    EXPECT_EQ(caja::CargaCorte(bd(), 3, false)->ventasCentavos, 2000);
    EXPECT_EQ(pendiente(), -2000);
}

TEST_F(FrmCancelarFTest, ATicketPaidWithACreditNoteGivesTheNoteBackAndOnlyTheCash) {
    // 50.00 paid with note 7 (12.00) and 38.00 cash; its cut pending, then closed.
    for (const bool cerrado : {false, true}) {
        SCOPED_TRACE(cerrado ? "closed cut" : "pending cut");
        const qint64 n = cerrado ? 94 : 93;
        vende(n, "T", {{0, 5, 10}});
        // The 50.00 ticket is paid 12 with credit note 7 (PagaObs1 '7') and 38 in cash.
        ASSERT_TRUE(bd().exec("UPDATE Venta SET FormaPago = 4, Pagacon = 12, PagaObs1 = '7', FormaPago2 = 1, "
                              "Pagacon2 = 38 WHERE Numero = ?", {n}));
        // Replace, so the second pass starts again from note 7 with status 2.
        ASSERT_TRUE(bd().exec("INSERT OR REPLACE INTO NotaCredito (Numero, Total, Status) VALUES (7, 12, 2)"));
        // Records the note's application in the same cut the ticket belongs to in each pass.
        ASSERT_TRUE(bd().exec(QString::fromUtf8("INSERT INTO MovimientosCaja (FechaMov, ImporteMov, TipoMov, DescripcionMov, "
                                                "EstatusMov, IdCorte, IdUsuario) VALUES ('2026-12-09 10:00:00', 12, 2, "
                                                "'Aplicacion de Nota de crédito:00007', 1, ?, 1)"),
                              {cerrado ? 3 : 0}));
        if (cerrado) { ASSERT_TRUE(bd().exec("UPDATE Venta SET IdCorte = 3 WHERE Numero = ?", {n})); }
        const qint64 antes = pendiente();
        caja::frmCancelarF f(nullptr, nullptr, &prompts);
        f.show();
        teclea(f, "Ticket", n);
        prompts.clear();
        prompts.pushAnswer(ui::Answer::Yes);
        QTest::mouseClick(f.cmdCancelar, Qt::LeftButton);
        EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("El ticket %1 fue dado de baja.\nEntregue al cliente $ 38.00\n"
                                                           "La nota de crédito 00007 vuelve a estar disponible.").arg(n));
        // The note goes back to status 1 and can be used again.
        EXPECT_EQ(valor("SELECT Status FROM NotaCredito WHERE Numero = 7").toInt(), 1);
        // Only the 38.00 cash leaves the pending cut, whichever cut the ticket was in.
        EXPECT_EQ(pendiente() - antes, -3800);
    }
}

// Cancelling a day invoice must set its tickets' FE back to 0, returning them to the free list.
TEST_F(FrmCancelarFTest, CancellingADayInvoiceFreesItsTickets) {
    for (qint64 n : {2, 4}) {
        vende(n, "T", {{0, 1, 10}});
        ASSERT_TRUE(caja::SeleccionaTicket(bd(), n));
    }
    // Generates the day invoice directly from the two chosen tickets rather than through the send
    // command.
    const caja::FacturaDiaEnviada fd = caja::GeneraFacturaDia(bd(), QDate(2026, 12, 9), {2, 4}, espera);
    ASSERT_TRUE(fd.ok);
    caja::frmCancelarF f(nullptr, nullptr, &prompts);
    f.show();
    teclea(f, "Factura", fd.Numero);
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdCancelar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("La factura %1 fue dada de baja.").arg(fd.Numero));
    EXPECT_EQ(valor("SELECT group_concat(FE) FROM Venta WHERE Tipo = 'T'").toString(), "0,0");
    EXPECT_EQ(caja::CargaTicketsLibres(bd(), QDate(2026, 12, 9))->size(), 2u);
}

}  // namespace

// Electronic E 60 and paper F 60 share a number. With electronic invoicing on, the form must ask
// which one is meant, and No chooses the paper one.
TEST_F(FrmCancelarFTest, WithElectronicInvoicingAPaperInvoiceOfTheSameNumberIsAskedFor) {
    vende(60, "E", {{2, 1, 10}});
    vende(60, "F", {{3, 1, 25}});
    G().FacturaE = true;
    caja::frmCancelarF f(nullptr, nullptr, &prompts);
    f.show();
    teclea(f, "Factura", 60);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::No);  // the paper one
    QTest::mouseClick(f.cmdVerInfo, Qt::LeftButton);
    ASSERT_FALSE(prompts.asked().empty());
    EXPECT_TRUE(prompts.asked()[0].text.startsWith(QString::fromUtf8("Existen la factura electrónica E 60")));
    EXPECT_EQ(f.Label1->text(), "Factura: 60\r\nImporte: 25\r\nCliente: GOMA800101AB1");
    // Two answers are queued for the cancel; the result shows only the paper invoice was
    // cancelled, and E 60 stays active.
    prompts.pushAnswer(ui::Answer::No);
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdCancelar, Qt::LeftButton);
    EXPECT_EQ(valor("SELECT group_concat(Tipo || Status) FROM Venta WHERE Numero = 60 ORDER BY Tipo").toString(), "E1,F0");
}
