/*
 * Builds the day invoice that gathers one day's tickets under RFCPublicoGeneral and keeps track of
 * which tickets it holds. A ticket's FE moves from 0 or NULL (free) to 1 (chosen, via
 * SeleccionaTicket/QuitaTicket), then to 2 (billed, by GeneraFacturaDia), and back to 0 through
 * LiberaTicketsFacturaDia. GeneraFacturaDia does everything in one write transaction: it rechecks
 * the chosen list, takes a folio, writes the header, copies each ticket's remaining lines, links
 * the ticket and sets the header discount. TicketEnFacturaDiaActiva and the release share Retiene,
 * which recognises both linked invoices and older ones known only by their observation's day.
 */
#include "cash/facturadia.h"

#include "cash/devolucion.h"
#include "sale/documentos.h"
#include "sale/folios.h"
#include "sale/totales.h"
#include "shell/estado.h"
#include "shell/sucursal.h"
#include "shell/rutinas_bd.h"
#include "shell/texto.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace caja {

namespace {

// Payment form code put in the header's slot 1, which carries the invoice's whole total.
constexpr int FormaPagoFacturaDia = 8;

// ObservacionDia appends the day as yyyy-MM-dd. Retiene compares it with the first ten characters
// of the ticket's Fecha, so an unlinked invoice only matches tickets whose Fecha text starts that
// way.
const QString PrefijoObservacion = QStringLiteral("Corresponde a tickets del dia ");

// Which tickets each day invoice gathered, written with the invoice: cancelling it must give back
// exactly those. Files made before the table existed get it at their first send.
const QString TablaEnlaces = QStringLiteral("FacturaDiaTicket");

// Both statements use IF NOT EXISTS, so running this on every send is harmless. The index serves
// Retiene's lookups by ticket.
bool AseguraEnlaces(db::Database& bd, db::Error* error) {
    return bd.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS FacturaDiaTicket (Numero INTEGER NOT NULL, "
                                  "Tipo TEXT(1) NOT NULL, Ticket INTEGER NOT NULL)"),
                   {}, error) &&
           bd.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS FacturaDiaTicketTicket ON FacturaDiaTicket (Ticket)"), {},
                   error);
}

// Day invoice `v` holds ticket `t` (Venta rows by those names): by its link, or, for an invoice
// sent before links were kept, by the day its observation names, while no link claims the ticket
// and the invoice has none. One bound parameter: the observation's prefix.
QString Retiene(bool conEnlaces) {
    // Rebuilds, from the ticket's date, the observation ObservacionDia would have written for that
    // day. The prefix is the only bound parameter.
    const QString porDia = QStringLiteral("v.ObsVenta = ? || substr(t.Fecha, 1, 10)");
    // Without the link table, the day rule is the only one.
    if (!conEnlaces) return QStringLiteral("(") + porDia + QStringLiteral(")");
    // A linked invoice holds exactly its linked tickets. The day rule applies only to a ticket no
    // invoice links and an invoice with no links. A new invoice never claims tickets by day, and
    // an old one never claims a ticket a newer invoice linked.
    return QStringLiteral("(EXISTS (SELECT 1 FROM FacturaDiaTicket l WHERE l.Numero = v.Numero AND l.Tipo = v.Tipo "
                          "AND l.Ticket = t.Numero) OR (") +
           porDia +
           QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM FacturaDiaTicket l WHERE l.Ticket = t.Numero) AND NOT EXISTS "
                          "(SELECT 1 FROM FacturaDiaTicket l WHERE l.Numero = v.Numero AND l.Tipo = v.Tipo)))");
}

// The IdCorte = -1 mark is the last thing GeneraFacturaDia writes, so a send that failed before it
// does not count here.
const QString FacturaDiaActiva = QStringLiteral("v.Tipo IN ('F','E') AND v.IdCorte = -1 AND v.Status = 1");

// The copied lines keep their own price and discount; the tickets' general discounts become one
// percentage of the header, the one that takes the lines' sum to the total: the invoice prints the
// lines, their subtotal, the discount as subtotal less total, and the total. 0 when no ticket had
// a general discount.
std::optional<double> DescuentoFacturaDia(db::Database& bd, qint64 numero, const QString& letra,
                                          const db::Rows& tickets, double total, db::Error* error) {
    // With no general discount and no refund on any ticket, the header discount is 0 and the lines
    // are not read.
    if (std::none_of(tickets.begin(), tickets.end(), [](const db::Row& t) {
            return t.real(QStringLiteral("Descuento")) != 0 || t.real(QStringLiteral("Devuelto")) != 0;
        }))
        return 0.0;
    // Sums the invoice's own copied lines, each valued by venta::ImporteLinea.
    auto lineas = bd.select(QStringLiteral("SELECT Cantidad, PrecioUnit, Descuento FROM DetalleVenta WHERE Numero = ? "
                                           "AND TipoDocto = ?"),
                            {numero, letra}, error);
    if (!lineas) return std::nullopt;
    double suma = 0;
    for (const db::Row& l : *lineas)
        suma += venta::ImporteLinea(l.real(QStringLiteral("Cantidad")), l.real(QStringLiteral("PrecioUnit")),
                                    l.real(QStringLiteral("Descuento")));
    // Lines and total are compared in cents, so rounding noise in reals cannot produce a tiny
    // percentage.
    const qint64 lineasC = shell::Centavos(suma), totalC = shell::Centavos(total);
    // Also avoids dividing by zero when nothing was copied.
    if (lineasC == 0 || lineasC == totalC) return 0.0;
    return double(lineasC - totalC) * 100.0 / double(lineasC);
}

// A ticket is billed for what the customer kept: its total less what its returns paid back
// (CentavosDevueltos). One refunded in full has nothing left to bill and is not listed. `Total` is
// that kept amount, and `TotalTicket` the ticket's own.
std::optional<db::Rows> Tickets(db::Database& bd, const QDate& dia, const QString& condicion, db::Error* error) {
    // The query's parameters are only c.params, so `condicion` must be literal SQL with no
    // placeholder.
    const shell::CriterioFechas c = shell::ArmaCriterioFechas(dia, dia, QStringLiteral("Fecha"), 1);
    // The real Total is renamed TotalTicket, so the rebuilt row's Total can hold the kept amount.
    auto filas = bd.select(QStringLiteral("SELECT abs(Numero) AS IdNumero, Numero, Tipo, Fecha, Total AS TotalTicket, "
                                          "Descuento, Cliente, Status, FE, IdCorte FROM Venta WHERE ") +
                               c.sql + QStringLiteral(" AND Status = 1 AND Tipo = 'T' AND ") + condicion +
                               QStringLiteral(" ORDER BY Fecha DESC, Numero DESC"),
                           c.params, error);
    if (!filas) return std::nullopt;
    // These names must stay in the same order as the values in the QVariantList below.
    const QStringList nombres{QStringLiteral("IdNumero"), QStringLiteral("Numero"),      QStringLiteral("Tipo"),
                              QStringLiteral("Fecha"),    QStringLiteral("Total"),       QStringLiteral("TotalTicket"),
                              QStringLiteral("Devuelto"), QStringLiteral("Descuento"),   QStringLiteral("Cliente"),
                              QStringLiteral("Status"),   QStringLiteral("FE"),          QStringLiteral("IdCorte")};
    db::Rows r;
    for (const db::Row& f : *filas) {
        const auto devuelto = CentavosDevueltos(bd, QStringLiteral("T"), f.integer(QStringLiteral("Numero")), error);
        if (!devuelto) return std::nullopt;
        // Example: a 100.00 ticket whose returns paid back 30.00 keeps 7000 cents and gets Total
        // 70.00 and Devuelto 30.00.
        const qint64 queda = shell::Centavos(f.real(QStringLiteral("TotalTicket"))) - *devuelto;
        // Tickets refunded in full, or beyond, are dropped from both lists.
        if (queda <= 0) continue;
        r.emplace_back(nombres, QVariantList{f.value(QStringLiteral("IdNumero")), f.value(QStringLiteral("Numero")),
                                             f.value(QStringLiteral("Tipo")), f.value(QStringLiteral("Fecha")),
                                             double(queda) / 100.0, f.value(QStringLiteral("TotalTicket")),
                                             double(*devuelto) / 100.0, f.value(QStringLiteral("Descuento")),
                                             f.value(QStringLiteral("Cliente")), f.value(QStringLiteral("Status")),
                                             f.value(QStringLiteral("FE")), f.value(QStringLiteral("IdCorte"))});
    }
    return r;
}

// Copies the lines of ticket `ticket` into the invoice, less the units its returns took back from
// each line, as the return valued them.
bool CopiaLineasTicket(db::Database& bd, qint64 numero, const QString& letra, qint64 ticket, db::Error* error) {
    // Lines of both lists are paired by position, so IdLinea order must match the order
    // LineasDocumento returns. A count mismatch makes the copy return false.
    auto lineas = bd.select(QStringLiteral("SELECT IdLinea FROM DetalleVenta WHERE Numero = ? AND TipoDocto = 'T' "
                                           "ORDER BY IdLinea"),
                            {ticket}, error);
    if (!lineas) return false;
    const auto vendidas = LineasDocumento(bd, QStringLiteral("T"), ticket, error);
    if (!vendidas || vendidas->size() != lineas->size()) return false;
    const auto devuelto = DevueltoPorLinea(bd, QStringLiteral("T"), ticket, *vendidas, nullptr, error);
    if (!devuelto) return false;
    for (size_t i = 0; i < lineas->size(); ++i) {
        const qint64 id = (*lineas)[i].integer(QStringLiteral("IdLinea"));
        // The remainder is worked out in millionths, rounded, so float noise cannot leave a
        // sliver. Example: 3 sold and 1.5 returned give 3000000 - 1500000, and 1.5 is copied.
        const qint64 resto = std::llround((*vendidas)[i].Cantidad * 1e6) - std::llround((*devuelto)[i] * 1e6);
        // Lines returned in full are not copied.
        if (resto <= 0) continue;
        // Copies from the ticket's own row; only Numero, TipoDocto and Cantidad change.
        if (!bd.exec(QStringLiteral("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, PrecioUnit, Iva, "
                                    "Descuento, Observacion, Estatus, Devolucion, Descripcion2, Moneda, Terminal) "
                                    "SELECT ?, ?, ClaveProducto, ?, PrecioUnit, Iva, Descuento, Observacion, "
                                    "Estatus, Devolucion, Descripcion2, Moneda, Terminal FROM DetalleVenta "
                                    "WHERE IdLinea = ?"),
                     {numero, letra, double(resto) / 1e6, id}, error))
            return false;
    }
    return true;
}

}  // namespace

// The customer key every day invoice gets. cmdEnviarfactura also names it in its message.
QString RFCPublicoGeneral() { return QStringLiteral("XAXX010101000"); }

// Tickets of the day that are neither chosen nor billed.
std::optional<db::Rows> CargaTicketsLibres(db::Database& bd, const QDate& dia, db::Error* error) {
    return Tickets(bd, dia, QStringLiteral("(FE = 0 OR FE IS NULL)"), error);
}

// Tickets of the day chosen but not yet billed. GeneraFacturaDia rechecks against this list.
std::optional<db::Rows> CargaTicketsSeleccionados(db::Database& bd, const QDate& dia, db::Error* error) {
    return Tickets(bd, dia, QStringLiteral("FE = 1"), error);
}

QString ObservacionDia(const QDate& dia) { return PrefijoObservacion + dia.toString(QStringLiteral("yyyy-MM-dd")); }

// Only billed tickets (FE 2) can match. The bound values are the ticket number, then the prefix
// for Retiene.
std::optional<bool> TicketEnFacturaDiaActiva(db::Database& bd, qint64 numero, db::Error* error) {
    auto n = bd.scalar(QStringLiteral("SELECT count(*) FROM Venta t, Venta v WHERE t.Numero = ? AND t.Tipo = 'T' AND "
                                      "t.FE = 2 AND ") +
                           FacturaDiaActiva + QStringLiteral(" AND ") + Retiene(bd.tableExists(TablaEnlaces)),
                       {numero, PrefijoObservacion}, error);
    if (!n) return std::nullopt;
    return n->toLongLong() > 0;
}

QString MensajeEnFacturaDia() {
    return QString::fromUtf8("El ticket forma parte de una factura del día ya emitida; no se puede cancelar, "
                             "borrar ni devolver.");
}

// Frees only the tickets invoice numero/letra holds and no other active day invoice holds. In the
// NOT EXISTS, the inner `v` is the other invoice and `t` is the outer ticket. The six values
// follow the two `?` groups in order.
bool LiberaTicketsFacturaDia(db::Database& bd, qint64 numero, const QString& letra, bool olvida, db::Error* error) {
    const bool enlaces = bd.tableExists(TablaEnlaces);
    const QString retiene = Retiene(enlaces);
    if (!bd.exec(QStringLiteral("UPDATE Venta SET FE = 0 WHERE Tipo = 'T' AND FE = 2 AND Numero IN (SELECT t.Numero "
                                "FROM Venta t, Venta v WHERE t.Tipo = 'T' AND t.FE = 2 AND v.Numero = ? AND v.Tipo = ? "
                                "AND ") +
                     retiene + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Venta v WHERE ") + FacturaDiaActiva +
                     QStringLiteral(" AND NOT (v.Numero = ? AND v.Tipo = ?) AND ") + retiene + QStringLiteral("))"),
                 {numero, letra, PrefijoObservacion, numero, letra, PrefijoObservacion}, error))
        return false;
    // With `olvida`, the invoice's links are also deleted. Without the table there is nothing to
    // delete.
    return !olvida || !enlaces ||
           bd.exec(QStringLiteral("DELETE FROM FacturaDiaTicket WHERE Numero = ? AND Tipo = ?"), {numero, letra}, error);
}

// The sum is taken in cents, so adding many reals cannot drift.
qint64 TotalCentavos(const db::Rows& tickets) {
    qint64 s = 0;
    for (const db::Row& t : tickets) s += shell::Centavos(t.real(QStringLiteral("Total")));
    return s;
}

bool SeleccionaTicket(db::Database& bd, qint64 numero, db::Error* error) {
    int n = 0;
    // n == 1 confirms the row changed. A ticket already chosen, billed or cancelled elsewhere
    // returns false.
    return bd.exec(QStringLiteral("UPDATE Venta SET FE = 1 WHERE Numero = ? AND Tipo = 'T' AND Status = 1 AND "
                                  "(FE = 0 OR FE IS NULL)"),
                   {numero}, error, &n) &&
           n == 1;
}

bool QuitaTicket(db::Database& bd, qint64 numero, db::Error* error) {
    int n = 0;
    // Only a chosen ticket goes back to free. A billed one (FE 2) cannot be dropped this way.
    return bd.exec(QStringLiteral("UPDATE Venta SET FE = 0 WHERE Numero = ? AND Tipo = 'T' AND FE = 1"), {numero},
                   error, &n) &&
           n == 1;
}

FacturaDiaEnviada GeneraFacturaDia(db::Database& bd, const QDate& dia, const std::vector<qint64>& numeros,
                                   const db::LockWait& espera) {
    FacturaDiaEnviada r;
    const EstadoGlobal& g = G();
    // The class decides both the folio row and the letter for the header, lines and links.
    const sale::ClaseDocumento clase = g.FacturaE ? sale::ClaseDocumento::FacturaE : sale::ClaseDocumento::Factura;
    r.Letra = sale::LetraDocumento(clase);
    db::WriteTransaction tr(bd);
    // A failed begin is reported as sinFolio, so the caller shows the folio message.
    if (!tr.begin(espera, &r.error)) {
        r.sinFolio = true;
        return r;
    }

    // What is gathered is what was listed: each ticket still chosen, active and of that day.
    auto elegidos = CargaTicketsSeleccionados(bd, dia, &r.error);
    if (!elegidos) return r;
    db::Rows gathered;
    // The invoice is built in the caller's order. A number no longer chosen for that day sets
    // cambiaron and leaves the transaction uncommitted.
    for (qint64 n : numeros) {
        auto it = std::find_if(elegidos->begin(), elegidos->end(),
                               [n](const db::Row& f) { return f.integer(QStringLiteral("Numero")) == n; });
        if (it == elegidos->end()) {
            r.cambiaron = true;
            return r;
        }
        gathered.push_back(*it);
    }

    // The folio is taken inside the transaction, so a failure after this point does not commit it.
    const qint64 numero = sale::TomaFolios(bd, sale::FilaFolioDe(clase), 1, &r.error);
    if (numero < 0) {
        r.sinFolio = true;
        return r;
    }
    sale::DatosEncabezado d;
    d.Empleado = g.ClaveUsuario;
    d.Sucursal = g.SucursalActual;
    d.Terminal = g.TerminalActual;
    d.Cliente = RFCPublicoGeneral();
    d.Fecha = QDateTime::currentDateTime();
    // The kept amounts, not the tickets' own totals. The discount stays 0 until the lines exist.
    d.Total = static_cast<double>(TotalCentavos(gathered)) / 100.0;
    d.Descuento = 0;
    d.IVAP = g.PorcentajeIVA;
    // The whole total goes in payment slot 1.
    d.ImportesPago[1] = d.Total;
    d.FormaPagoSel[1] = FormaPagoFacturaDia;
    d.ReferenciasPago[1] = QString();
    d.Observacion = ObservacionDia(dia);
    if (!sale::EscribeEncabezado(bd, clase, numero, d, &r.error)) return r;
    // Rows of this number left by a cleared branch file are not this invoice's.
    if (!AseguraEnlaces(bd, &r.error) ||
        !bd.exec(QStringLiteral("DELETE FROM FacturaDiaTicket WHERE Numero = ? AND Tipo = ?"), {numero, r.Letra},
                 &r.error))
        return r;

    // For each ticket: copy its remaining lines, link it, then mark it billed.
    for (qint64 n : numeros) {
        if (!CopiaLineasTicket(bd, numero, r.Letra, n, &r.error) ||
            !bd.exec(QStringLiteral("INSERT INTO FacturaDiaTicket (Numero, Tipo, Ticket) VALUES (?, ?, ?)"),
                     {numero, r.Letra, n}, &r.error))
            return r;
        int marcados = 0;
        if (!bd.exec(QStringLiteral("UPDATE Venta SET FE = 2 WHERE Numero = ? AND Tipo = 'T' AND Status = 1 AND FE = 1"),
                     {n}, &r.error, &marcados))
            return r;
        // Anything other than one marked row means the ticket changed since it was listed. The
        // invoice is abandoned uncommitted.
        if (marcados != 1) {
            r.cambiaron = true;
            return r;
        }
    }
    // Computed only now because it reads the invoice's copied lines. IdCorte -1 is set in the same
    // update, making the invoice active for FacturaDiaActiva.
    auto descuento = DescuentoFacturaDia(bd, numero, r.Letra, gathered, d.Total, &r.error);
    if (!descuento ||
        !bd.exec(QStringLiteral("UPDATE Venta SET IdCorte = -1, Descuento = ? WHERE Numero = ? AND Tipo = ?"),
                 {*descuento, numero, r.Letra}, &r.error))
        return r;
    // With a print server, the print request is queued inside the same transaction.
    if (g.UsarServidorImp != 0 &&
        !sale::InsertaRegServImp(bd, g.FacturaE ? sale::SolFacturaE : sale::SolImprimeFactura, numero,
                                 g.TerminalActual, &r.error))
        return r;
    // Numero is set only after a successful commit, so a caller never sees the number of an
    // unsaved invoice.
    if (!tr.commit(&r.error)) return r;
    r.ok = true;
    r.Numero = numero;
    return r;
}

bool cmdEnviarfactura(db::Database& bd, const QDate& dia, const std::vector<qint64>& numeros, ui::Prompts& prompts,
                      const db::LockWait& espera, const venta::DestinoImpresion& destino) {
    // An empty choice shows nothing and returns false.
    if (numeros.empty()) return false;
    const FacturaDiaEnviada r = GeneraFacturaDia(bd, dia, numeros, espera);
    // cambiaron is tested before sinFolio, so a changed list is reported as such even if other
    // flags are set.
    if (!r.ok) {
        if (r.cambiaron)
            prompts.message(QString::fromUtf8("Los tickets elegidos cambiaron en otra terminal (facturados, quitados o "
                                              "cancelados). Revise la lista y envíe de nuevo."));
        else if (r.sinFolio)
            prompts.message(QString::fromUtf8("Ocurrió un problema al obtener el numero de factura, reintentelo de nuevo."));
        else
            prompts.message(QString::fromUtf8("Ocurrió un problema al obtener el numero de factura, reintentelo de nuevo.\n") +
                                r.error.message,
                            ui::Icon::Critical);
        return false;
    }
    const EstadoGlobal& g = G();
    // An electronic invoice sent to the print server is not printed here. A server warning, if
    // any, follows the message.
    if (g.FacturaE && g.UsarServidorImp != 0) {
        prompts.message(QStringLiteral("El Docto ") + QString::number(r.Numero) +
                        QString::fromUtf8(" se imprimira en el servidor de impresión."));
        if (const QString aviso = shell::AvisoServidorImpresion(); !aviso.isEmpty())
            prompts.message(aviso, ui::Icon::Warning);
        return true;
    }
    // Only a non-electronic invoice names the RFC and folio.
    if (!g.FacturaE)
        prompts.message(QStringLiteral("Se genero para el RFC: ") + RFCPublicoGeneral() + QStringLiteral(" el folio: ") +
                        QString::number(r.Numero));
    // The invoice just made, under its own letter: a paper invoice of the same number is another
    // customer's document.
    if (g.UsarServidorImp == 0) venta::ImprimeFacturaGrabada(r.Numero, r.Letra, destino, prompts);
    return true;
}

}  // namespace caja
