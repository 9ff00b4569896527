/*
 * Builds and prints the day's sales listing on the receipt printer. ReporteVentasDiaTicket opens
 * the branch database and selects the day's rows from CdetalleVentaFacRD, ordered by number and
 * letter. It then composes and sends them through ImprimeAvisando, with an Esc check before the
 * read and again before sending. ArmaReporteVentasDia walks the rows one document at a time,
 * taking each document's cents from ImportesDeFilas, and adds up only valid documents.
 * rptVentasTicket runs the tickets' listing first when ParTickets is 1, then the invoices', both
 * under one ImpresionConjunta.
 */
#include "printing/ventasdiaticket.h"

#include "platform/report/progress.h"
#include "printing/envio.h"
#include "printing/formato.h"
#include "printing/importes.h"
#include "printing/reporte_parametros.h"
#include "printing/textoticket.h"
#include "printing/ticketventa.h"
#include "shell/conexion.h"
#include "shell/descripcion_linea.h"
#include "shell/estado.h"
#include "shell/rutinas_bd.h"
#include "shell/texto.h"

#include <cmath>
#include <cstdlib>

namespace printing {
namespace {

QString monto(double valor, const char* patron) { return shell::Formato(valor, QString::fromLatin1(patron)); }

// The document's letter and number: invoice F2 and electronic invoice E2 are two documents.
QString folio(const QString& letra, qint64 numero) {
    return letra + shell::Formato(double(numero), QStringLiteral("00000"));
}

// "dd-<month>-yyyy hh:mm:ss", the month by its Spanish name.
QString FechaHoraReporte(const QDateTime& t) {
    // The day is padded to two digits, so the 5th prints as "05". The month is the name that
    // shell::NombreMes gives.
    return QStringLiteral("%1-%2-%3 %4")
        .arg(t.date().day(), 2, 10, QLatin1Char('0'))
        .arg(shell::NombreMes(t.date().month()))
        .arg(t.date().year())
        .arg(t.time().toString(QStringLiteral("HH:mm:ss")));
}

}  // namespace

// Writes after whatever the buffer holds: title, kind, print time, day, column header and a rule.
// Then comes one block per document, the day's total and six feed lines. The rows must arrive
// grouped by document, as the ORDER BY Numero, TipoDocto in ReporteVentasDiaTicket provides.
void ArmaReporteVentasDia(const db::Rows& filas, bool tickets, const QDate& dia, const QDateTime& impreso) {
    const QString lf = QStringLiteral("\n");
    auto izquierda = [&](QString t) { AgregaTextoTicket(AlineaIzquierda(t) + lf); };
    izquierda(QStringLiteral("REPORTE DE VENTAS DIARIAS."));
    AgregaTextoTicket((tickets ? QStringLiteral("TICKETS.") : QStringLiteral("FACTURAS.")) + lf);
    izquierda(FechaHoraReporte(impreso));
    izquierda(QStringLiteral("Ventas del dia: ") + shell::FormatoFecha(dia, QStringLiteral("dd/mm/yyyy")));
    AgregaTextoTicket(QStringLiteral("No.    Importe") + lf);
    AgregaTextoTicket(QString(23, QLatin1Char('-')) + lf);

    // The day's total is kept in integer cents and turned into pesos only once, when it is
    // printed.
    qint64 totalCentavos = 0;
    for (size_t i = 0; i < filas.size();) {
        // FinDocumento marks where the block that starts at i ends. i jumps there, so each row is
        // printed inside one block.
        const size_t fin = FinDocumento(filas, i);
        const db::Rows doc(filas.begin() + qsizetype(i), filas.begin() + qsizetype(fin));
        i = fin;
        // The printouts' shared money: the lines add up, less the general discount, to the total.
        const ImportesDocumento m = ImportesDeFilas(doc, QStringLiteral("Importe"));
        // Letter, number, status and general discount are read from the last row of the block.
        const db::Row& ultima = doc.back();
        const QString documento =
            folio(ultima.text(QStringLiteral("TipoDocto")), std::llabs(ultima.integer(QStringLiteral("Numero"))));
        // Any Status other than 1 puts the quantities between asterisks, prints CANC. under the
        // total and keeps the document out of the day's sum.
        const bool valida = ultima.integer(QStringLiteral("Status")) == 1;
        for (size_t k = 0; k < doc.size(); ++k) {
            const db::Row& f = doc[k];
            const double d = f.real(QStringLiteral("Descuento"));
            const QString cantidad = NumeroPlano(f.real(QStringLiteral("Cantidad")));
            // The amount column prints bruto[k]. A line with its own discount adds a second line
            // with neto[k].
            QString base = monto(m.bruto[k] / 100.0, "###,##0.00");
            AgregaTextoTicket((valida ? QStringLiteral("(") + cantidad + QStringLiteral(")")
                                      : QStringLiteral("*") + cantidad + QStringLiteral("*")) +
                              documento + QLatin1Char(' ') + RellenaTexto(base, 10, QStringLiteral(" "), false) +
                              QLatin1Char(' ') + shell::DescripcionLinea(f, true).left(17) + lf);
            // The description is cut to at most 17 characters.
            if (d != 0)
                AgregaTextoTicket(QStringLiteral("-Desc. al prod. ") + NumeroPlano(d) + QStringLiteral("% = ") +
                                  monto(m.neto[k] / 100.0, "###,##0.00") + lf);
        }
        const double general = ultima.real(QStringLiteral("DescFact"));
        // The general discount line prints only when DescFact is nonzero, with the cents
        // m.descuento holds.
        if (general != 0)
            AgregaTextoTicket(QStringLiteral("-Desc: ") + documento + QStringLiteral("= ") + NumeroPlano(general) +
                              QStringLiteral("% ") + monto(m.descuento / 100.0, "###,##0.00") + lf);
        AgregaTextoTicket(QStringLiteral("TOTAL Venta: ") + documento + QStringLiteral(" $") +
                          monto(m.total / 100.0, "#,###,##0.00") + lf);
        AgregaTextoTicket((valida ? QStringLiteral(" ") : QStringLiteral(" CANC.")) + lf);
        if (valida) totalCentavos += m.total;
    }
    // For example, valid documents of 12345 and 5000 cents give 17345, printed through the pattern
    // as 173.45.
    AgregaTextoTicket(QStringLiteral("Total VENTAS = $") + monto(double(totalCentavos) / 100, "#,###,##0.00") +
                      QStringLiteral("\n\n"));
    AgregaTextoTicket(QString(6, QLatin1Char('\n')));
}

namespace {
// An Esc of the report run this listing is part of: read before the day is read and before it is sent.
bool Detenido() {
    // With no report run in progress, current() gives null and the listing is never stopped.
    report::RunCancel* c = report::RunCancel::current();
    return c && c->check();
}
}  // namespace

// Returns false, with nothing sent, on an Esc, on a failed database open or read (each told once
// as a critical message), or when the printing step fails.
bool ReporteVentasDiaTicket(bool tickets, const QDate& dia, ui::Prompts& prompts) {
    if (Detenido()) return false;
    db::Error e;
    db::Database* bd = shell::BDSucursal(&e);
    if (!bd) {
        prompts.message(QStringLiteral("No se pudo abrir la base de datos de la sucursal: ") + shell::TextoErrorBD(e),
                        ui::Icon::Critical);
        return false;
    }
    // The day is passed as both ends of the range on the Fecha column.
    const shell::CriterioFechas c = shell::ArmaCriterioFechas(dia, dia, QStringLiteral("Fecha"), 1);
    // %1 places < or > against zero: tickets have negative numbers and invoices positive ones, so
    // a row numbered 0 appears in neither listing.
    const QString sql = QStringLiteral("SELECT * FROM CdetalleVentaFacRD WHERE Numero %1 0 AND %2 "
                                       "ORDER BY Numero, TipoDocto")
                            .arg(tickets ? QStringLiteral("<") : QStringLiteral(">"), c.sql);
    const auto filas = bd->select(sql, c.params, &e);
    if (!filas) {
        prompts.message(QStringLiteral("No se pudieron leer las ventas del día: ") + e.message, ui::Icon::Critical);
        return false;
    }
    // Checked again after the read, so an Esc pressed during a slow read still prevents the job.
    if (Detenido()) return false;
    DocumentoImpreso d;
    d.documento = tickets ? QStringLiteral("El reporte de ventas diarias de tickets")
                          : QStringLiteral("El reporte de ventas diarias");
    // d.documento is the name the printing step uses for this listing.
    return ImprimeAvisando(prompts, d, [&](ui::Prompts& p) {
        // A printer that takes nothing now is told before the listing is laid out.
        if (!ImpresoraTicketDisponible(p)) return false;
        // The buffer is cleared and the print started inside the step, so each run of it begins
        // from an empty buffer.
        LimpiaTextoTicket();
        IniciaPrint();
        // The print time comes from HoraTicket, the same clock that ticket headers use.
        ArmaReporteVentasDia(*filas, tickets, dia, HoraTicket());
        return TerminaPrint(p);
    });
}

bool rptVentasTicket(ui::Prompts& prompts) {
    // The day is parsed from the report parameter Fecha. The same day is used for both listings.
    const QDate dia = FechaDeTexto(ObtenerParametroReporte(QStringLiteral("Fecha")));
    // The tickets' listing and the invoices' are one print: a PDF file printer keeps both.
    const ImpresionConjunta unaImpresion;
    // A printer that failed the first listing is not tried, nor told about, a second time.
    if (G().ParTickets == 1 && !ReporteVentasDiaTicket(true, dia, prompts)) return false;
    // The invoices' listing runs whether or not ParTickets is set.
    return ReporteVentasDiaTicket(false, dia, prompts);
}

}  // namespace printing
