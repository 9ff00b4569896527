/*
 * Reads a saved ticket sale into DatosTicketVenta. The header fields come from the first detail
 * row, with one line per row, then the payments stored for the sale and the credit-note remainders
 * that refer to it. The print time comes from a clock that EstableceRelojTicket can replace, so a
 * caller can fix it; otherwise the current time is used. Any failing query returns nullopt, with
 * its message in *error when a pointer is given.
 */
#include "platform/db/database.h"
#include "printing/ticketventa.h"
#include "shell/descripcion_linea.h"
#include "shell/estado.h"
#include "shell/pagos_guardados.h"

namespace {
// The clock lives in a function-local static, so it exists from first use and stays empty until a
// caller sets one.
std::function<QDateTime()>& reloj() {
    static std::function<QDateTime()> r;
    return r;
}
}  // namespace

void EstableceRelojTicket(std::function<QDateTime()> r) { reloj() = std::move(r); }
// An empty function, whether never set or reset with an empty one, falls back to the current date
// and time.
QDateTime HoraTicket() { return reloj() ? reloj()() : QDateTime::currentDateTime(); }

std::optional<DatosTicketVenta> LeeTicketVenta(db::Database& bd, qint64 numero, QString* error) {
    db::Error e;
    const auto filas = bd.select(QStringLiteral("SELECT * FROM CDetalleVentaFac WHERE Numero = ? AND Tipo = 'T'"),
                                 {numero}, &e);
    if (!filas) {
        if (error) *error = e.message;
        return std::nullopt;
    }
    DatosTicketVenta d;
    d.numero = numero;
    d.impreso = HoraTicket();
    // A number with no detail rows still gives a ticket holding only its number and print time,
    // not an error. Payments and credit notes are not read then.
    if (filas->empty()) return d;

    const db::Row& primera = filas->front();
    d.Fecha = primera.text(QStringLiteral("Fecha"));
    d.NombreC = primera.text(QStringLiteral("NombreC"));
    d.Cliente = primera.text(QStringLiteral("Cliente"));
    d.DescFact = primera.real(QStringLiteral("DescFact"));
    // Total keeps its default when the column is absent or NULL, so it is only written from a real
    // value.
    if (primera.has(QStringLiteral("Total")) && !primera.value(QStringLiteral("Total")).isNull())
        d.Total = primera.real(QStringLiteral("Total"));
    for (const db::Row& r : *filas) {
        LineaTicketVenta l;
        l.CodigodeBarras = r.text(QStringLiteral("CodigodeBarras"));
        l.CExtra1 = r.text(QStringLiteral("CExtra1"));
        // A generic line prints what was typed for it, as every screen and printout names it.
        l.CExtra4 = shell::EsGenerico(l.CodigodeBarras, {})
                        ? QStringLiteral("GENERICO") + shell::TextoTecleado(shell::TextosDe(r))
                        : r.text(QStringLiteral("CExtra4"));
        l.Nombre = r.text(QStringLiteral("Nombre"));
        l.CExtra3 = r.real(QStringLiteral("CExtra3"));
        l.PrecioUnit = r.real(QStringLiteral("PrecioUnit"));
        l.Importe = r.real(QStringLiteral("Importe"));
        l.Descuento = r.real(QStringLiteral("Descuento"));
        d.lineas.push_back(l);
    }

    const auto venta = shell::PagosGuardados(bd, numero, QStringLiteral("T"), &e);
    if (!venta) {
        if (error) *error = e.message;
        return std::nullopt;
    }
    const auto restos = bd.select(QStringLiteral("SELECT Numero, Total FROM NotaCredito WHERE FactRef = ? AND "
                                                 "Observaciones LIKE ? ORDER BY Numero"),
                                  {numero, QString::fromUtf8("Resto de la nota de crédito % (T%1)").arg(numero)}, &e);
    if (!restos) {
        if (error) *error = e.message;
        return std::nullopt;
    }
    for (const db::Row& r : *restos)
        d.notasNuevas.emplace_back(r.integer(QStringLiteral("Numero")), r.real(QStringLiteral("Total")));
    for (size_t i = 0; i < d.pagos.size(); ++i) {
        PagoTicketVenta& p = d.pagos[i];
        p.codigo = (*venta)[i].forma;
        p.importe = (*venta)[i].importe;
        // A code of 0 gets no name and no lookup.
        if (p.codigo == 0) continue;
        if (p.codigo > 0 && p.codigo < int(G().NombresFormaPago.size()))
            p.nombre = G().NombresFormaPago[size_t(p.codigo)];
        // Codes inside the in-memory table (index 0 excluded) take its name first. An empty or
        // out-of-range name falls back to Formasdepago. A failed or NULL lookup leaves the name
        // empty without failing the read.
        if (p.nombre.isEmpty()) {
            const auto nombre = bd.scalar(
                QStringLiteral("SELECT Descripcion FROM Formasdepago WHERE TPago = ?"), {p.codigo}, &e);
            if (nombre && nombre->isValid() && !nombre->isNull()) p.nombre = nombre->toString();
        }
    }
    return d;
}
