/*
 * Lays out a whole sale ticket in the ticket buffer. The order is the printer's start code, the
 * header, a rule, one or two lines per sold item, the piece count, the general discount, TOTAL,
 * the payments with change and new credit notes, then customer, cashier, footer, feed lines and an
 * optional cut. Every amount comes from one printing::ImportesDe result in cents, so item lines
 * and TOTAL print the same figures. The item helper adds to a piece count that the caller prints
 * afterwards. The payment helper may write ImporteRecibido back into the EstadoGlobal.
 */
#include "printing/ticketventa.h"

#include "platform/money/money.h"
#include "printing/encabezado.h"
#include "printing/formato.h"
#include "printing/importes.h"
#include "printing/textoticket.h"
#include "shell/descripcion_linea.h"
#include "shell/estado.h"
#include "shell/texto.h"


namespace {

const QString LF = QStringLiteral("\n");

QString izquierda(QString texto) { return AlineaIzquierda(texto); }

double comoNumero(QString texto) {
    texto.remove(QLatin1Char(','));
    return texto.trimmed().toDouble();
}

QString relleno(QString texto, int largo, const QString& con) {
    return RellenaTexto(texto, largo, con, false);
}

// Each line goes in with its units, unit price, discount percent and the flag false, in the order
// of d.lineas. Index i of the result's neto therefore belongs to d.lineas[i]. The general discount
// and the optional stored total go in too.
printing::ImportesDocumento importes(const DatosTicketVenta& d) {
    std::vector<printing::LineaVendida> v;
    for (const LineaTicketVenta& l : d.lineas) v.push_back({l.CExtra3, l.PrecioUnit, l.Descuento, false});
    return printing::ImportesDe(v, d.DescFact, d.Total);
}

void lineasDeProducto(const DatosTicketVenta& d, const printing::ImportesDocumento& m, double& piezas) {
    // With Formatoticket 1 an undiscounted item takes one line: quantity, code cut by AjustaTexto
    // to 25 and amount. Otherwise a code-and-name line comes before the quantity line.
    const bool compacto = G().Formatoticket == 1;
    for (size_t i = 0; i < d.lineas.size(); ++i) {
        const LineaTicketVenta& l = d.lineas[i];
        // A line judged generic by shell::EsGenerico prints its CExtra4 text from the ninth
        // character on as its code, and "(GEN)" instead of its name.
        const bool generico = shell::EsGenerico(l.CodigodeBarras, {});
        QString codigo;
        if (generico) codigo = l.CExtra4.mid(8);
        else codigo = compacto ? QStringLiteral("-") + AjustaTexto(25, l.CExtra1) : l.CExtra1;

        if (!compacto)
            AgregaTextoTicket(AlineaDerecha(codigo + QLatin1Char(' ') +
                                            (generico ? QStringLiteral("(GEN)") : l.Nombre) + LF));

        // The amount the line adds to the sum over TOTAL, as every printout of the sale shows it.
        const double importe = m.neto[i] / 100.0;
        // The piece count adds every line's units, generic and fractional ones included.
        piezas += l.CExtra3;
        QString texto;
        // A discounted line always uses the long "(q x price) -d% = amount" form, even in the
        // compact layout, so a compact ticket can mix both forms.
        if (l.Descuento == 0) {
            if (!compacto)
                texto = NumeroPlano(l.CExtra3) + QStringLiteral(" x ") + FormatoMonto(l.PrecioUnit) +
                        QStringLiteral(" = ") + FormatoMonto(importe);
            else
                texto = relleno(NumeroPlano(l.CExtra3), 2, QStringLiteral("0")) + codigo +
                        relleno(FormatoMonto(importe, false), 7, QStringLiteral(" "));
        } else {
            texto = QStringLiteral("(") + NumeroPlano(l.CExtra3) + QStringLiteral(" x ") +
                    FormatoMonto(l.PrecioUnit) + QStringLiteral(") -") + NumeroPlano(l.Descuento) +
                    QStringLiteral("% = ") + FormatoMonto(importe);
        }
        AgregaTextoTicket(AlineaDerecha(texto) + LF);
    }
}

// Prints what was received and the change. With PagosMultiples 1 every slot whose codigo is
// nonzero prints as "name= amount", and only slot 0 uses font B. Their sum then replaces
// ImporteRecibido. In any other case the received amount is parsed back from ImporteRecibido and
// printed once as PAGO CON.
void pagos(const DatosTicketVenta& d, double total) {
    EstadoGlobal& g = G();
    double recibido = 0;
    if (g.PagosMultiples == 1) {
        for (size_t i = 0; i < d.pagos.size(); ++i) {
            const PagoTicketVenta& p = d.pagos[i];
            if (p.codigo == 0) continue;
            recibido += p.importe;
            const QString linea = p.nombre + QStringLiteral("= ") + FormatoMonto(p.importe);
            if (i == 0) AgregaTextoTicket(AplicaFuenteB(izquierda(linea)) + LF);
            else AgregaTextoTicket(izquierda(linea) + LF);
        }
        g.ImporteRecibido = NumeroPlano(recibido);
    } else {
        recibido = comoNumero(g.ImporteRecibido);
        AgregaTextoTicket(AplicaFuenteB(izquierda(QStringLiteral("PAGO CON= ") +
                                                  FormatoMonto(recibido, true, false) +
                                                  QStringLiteral(" M.N."))) +
                          LF);
    }
    // Change is owed only when what was received covers the total; a short payment shows none.
    const qint64 cambio = money::centavos(recibido) - money::centavos(total);
    // The CAMBIO line prints whenever PagosMultiples is nonzero. For example, 200.00 received
    // against 187.50 gives 20000 - 18750 = 1250 cents, printed as 12.50. 150.00 received gives a
    // negative difference, printed as 0.00.
    if (g.PagosMultiples != 0)
        AgregaTextoTicket(izquierda(QStringLiteral("CAMBIO  = ") +
                                    FormatoMonto(cambio > 0 ? cambio / 100.0 : 0.0) +
                                    QStringLiteral(" M.N.") + LF));
    // Each new credit note prints its number through the "00000" pattern and the amount it
    // carries.
    for (const auto& [nota, importe] : d.notasNuevas)
        AgregaTextoTicket(izquierda(QStringLiteral("NOTA CREDITO ") + shell::Formato(double(nota), QStringLiteral("00000")) +
                                    QStringLiteral("= ") + FormatoMonto(importe)) +
                          LF);
}

}  // namespace

void ConstruyeTicketVenta(const DatosTicketVenta& d) {
    const EstadoGlobal& g = G();
    AgregaTextoTicket(CodigosActuales().CodInicio);
    EncabezadoTicket(d.Fecha, d.numero, d.impreso);
    AgregaTextoTicket(CentraTexto(QString(23, QLatin1Char('-'))) + LF);

    // Amounts are computed once and shared by the item lines, the discount line and TOTAL, so all
    // three come from the same cents.
    const printing::ImportesDocumento m = importes(d);
    double piezas = 0;
    lineasDeProducto(d, m, piezas);

    AgregaTextoTicket(CentraTexto(AplicaFuenteB(LF + QString(24, QLatin1Char('-')))));
    AgregaTextoTicket(izquierda(AplicaFuenteA(QStringLiteral("(") + NumeroPlano(piezas) +
                                              QStringLiteral(")PIEZAS"))));
    // With no general discount, a blank line takes the discount line's place.
    if (d.DescFact != 0)
        AgregaTextoTicket(izquierda(QStringLiteral("-Desc ") + NumeroPlano(d.DescFact) +
                                    QStringLiteral("%=") + FormatoMonto(m.descuento / 100.0)) +
                          LF);
    else
        AgregaTextoTicket(izquierda(QStringLiteral(" ") + LF));
    // The printed total is m.total converted from cents. It is also the figure the change is
    // worked out against.
    const double total = m.total / 100.0;
    AgregaTextoTicket(izquierda(AplicaFuenteA(QStringLiteral("TOTAL   =  ") + FormatoMonto(total) +
                                              QStringLiteral(" M.N.") + LF)));

    // pagos receives the total exactly as TOTAL printed it.
    pagos(d, total);

    AgregaTextoTicket(izquierda(QStringLiteral("CLIENTE:") + d.NombreC + LF));
    AgregaTextoTicket(izquierda(QStringLiteral("ATENDIO:") + g.UsuarioActual + LF));
    AgregaTextoTicket(izquierda(shell::ReemplazaEnter(g.PieTicket) + LF));
    // Five feed lines come before the cut code. The cut code is added only when EspT is nonzero.
    AgregaTextoTicket(QString(5, QLatin1Char('\n')));
    if (g.EspT != 0) AgregaTextoTicket(CodigosActuales().CodCorte);
}
