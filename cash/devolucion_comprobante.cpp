/*
 * Prints the voucher of a saved return. LeeComprobanteDevolucion reads the return's
 * cESInventarioDev rows by entry number, passes them through ConDescripcionVendida, and reads how
 * the money came back. ImprimeDevolucion reports a read error or an empty result, then runs the
 * print inside ImprimeAvisando: it starts the print, fills the ticket buffer with
 * ConstruyeComprobanteDevolucion, finishes the print and pulses the drawer. ReimprimeDevolucion
 * asks for the entry number and takes the same path. The voucher text builds up in the shared
 * ticket buffer, so each voucher clears that buffer before writing to it.
 */
#include "cash/devolucion_comprobante.h"

#include "cash/descripcion_devuelta.h"
#include "cash/devolucion_entrega.h"
#include "printing/cajon.h"
#include "printing/encabezado.h"
#include "printing/envio.h"
#include "printing/textoticket.h"
#include "shell/estado.h"
#include "shell/texto.h"

namespace caja {

namespace {

const QString LF = QStringLiteral("\n");

QString RellenaIzquierda(QString texto, int largo) { return RellenaTexto(texto, largo, QStringLiteral(" "), false); }

// Branch arrays hold the numbers 0 to 10; any other number prints blank.
QString DeSucursal(const std::array<QString, 11>& valores, qint64 sucursal) {
    return sucursal >= 0 && sucursal < static_cast<qint64>(valores.size()) ? valores[size_t(sucursal)] : QString();
}

// Writes the company name, RFC, current branch's description, address and phones, then the entry
// number as the folio and the print date and time.
void EncabezadoDevolucion(qint64 entrada, const QDateTime& impreso) {
    const EstadoGlobal& g = G();
    AgregaTextoTicket(CentraTexto(g.NombreEmp + LF));
    AgregaTextoTicket(CentraTexto(QStringLiteral("RFC:") + g.RFCEmpresa + LF));
    AgregaTextoTicket(CentraTexto(DeSucursal(g.DescripcionSuc, g.SucursalActual) + LF));
    AgregaTextoTicket(CentraTexto(shell::ReemplazaEnter(DeSucursal(g.DireccionSuc, g.SucursalActual)) + LF));
    AgregaTextoTicket(CentraTexto(QStringLiteral("Tels:") + DeSucursal(g.TelefonoSuc, g.SucursalActual) + LF));
    // This folio is the entry number, the same number ReimprimeDevolucion asks for.
    AgregaTextoTicket(QStringLiteral(" F-") + QString::number(entrada) + LF);
    AgregaTextoTicket(QStringLiteral("NOTA DE CREDITO. ") + LF);
    AgregaTextoTicket(QStringLiteral(" ") + LF);
    AgregaTextoTicket(QStringLiteral("Fecha Imp  : ") + shell::FormatoFecha(impreso.date()) + QStringLiteral(" ") +
                      HoraLarga(impreso.time()) + LF);
    AgregaTextoTicket(QStringLiteral(" ") + LF);
}

}  // namespace

void ConstruyeComprobanteDevolucion(qint64 entrada, const db::Rows& filas, const EntregaGuardada& entrega,
                                    const QDateTime& impreso) {
    const EstadoGlobal& g = G();
    // Clears the buffer and sets the printer codes before anything is added, so the start code
    // written next comes from g.CodigosPTicket.
    LimpiaTextoTicket();
    EstableceCodigosPTicket(g.CodigosPTicket);
    AgregaTextoTicket(CodigosActuales().CodInicio);
    EncabezadoDevolucion(entrada, impreso);
    // The header fields come from the first row only. ImprimeDevolucion never calls this with no
    // rows.
    const db::Row primera = filas.empty() ? db::Row() : filas.front();
    AgregaTextoTicket(QStringLiteral("Fecha: ") + FechaGeneral(primera.text(QStringLiteral("Fecha"))) + LF);
    AgregaTextoTicket(QStringLiteral("Concepto:") + primera.text(QStringLiteral("Descripcion")) + LF);
    AgregaTextoTicket(QStringLiteral("Atendio: ") + primera.text(QStringLiteral("NombreUsuario")) + LF);
    AgregaTextoTicket(QStringLiteral("Sucursal: ") +
                      DeSucursal(g.DescripcionC, primera.integer(QStringLiteral("sucOrigen"))) + LF);
    AgregaTextoTicket(QStringLiteral("Referencia: ") + primera.text(QStringLiteral("Docto")) + LF);
    // How the money came back, as the save stored it: the note's number is the one to ask for.
    for (const QString& linea : entrega.Lineas()) AgregaTextoTicket(linea + LF);
    AgregaTextoTicket(QString(21, QLatin1Char('-')) + LF);
    // The total is kept in cents, and each line is rounded before it is added. For example,
    // PUnitario 12.50 with Cantidad 2 adds 2500, so the total is the sum of the rounded lines.
    qint64 total = 0;
    for (const db::Row& f : filas) {
        const double precio = f.real(QStringLiteral("PUnitario"));
        total += shell::Centavos(precio * f.real(QStringLiteral("Cantidad")));
        AgregaTextoTicket(shell::Formato(static_cast<double>(f.integer(QStringLiteral("ClaveProducto"))),
                                         QStringLiteral("00000")) +
                          f.text(QStringLiteral("PDescripcion")).left(15) + LF);
        // Each line prints the name cut to 15 characters and the unit price padded to 10
        // characters, not the line's amount.
        AgregaTextoTicket(AlineaDerecha(f.text(QStringLiteral("Nombre")).left(15) +
                                        RellenaIzquierda(shell::Formato(precio, QStringLiteral("##,##0.00")), 10)) +
                          LF);
    }
    AgregaTextoTicket(QStringLiteral("TOTAL: ") +
                      RellenaIzquierda(shell::Formato(total / 100.0, QStringLiteral("###,##0.00")), 10) + LF);
    AgregaTextoTicket(QStringLiteral(" ") + LF);
    AgregaTextoTicket(QStringLiteral(" ") + LF);
    // The cut code is sent only when EspT is nonzero.
    if (g.EspT != 0) AgregaTextoTicket(CodigosActuales().CodCorte);
}

std::optional<DatosComprobante> LeeComprobanteDevolucion(db::Database& bd, qint64 entrada, db::Error* error) {
    // ConDescripcionVendida runs only when the select succeeded. A failure in either step, or in
    // EntregaDevolucion, returns nullopt with `error` filled.
    auto filas = bd.select(QStringLiteral("SELECT * FROM cESInventarioDev WHERE Numero = ?"), {entrada}, error);
    if (filas) filas = ConDescripcionVendida(bd, *filas, error);
    if (!filas) return std::nullopt;
    const auto entrega = EntregaDevolucion(bd, entrada, error);
    if (!entrega) return std::nullopt;
    return DatosComprobante{std::move(*filas), *entrega};
}

bool ImprimeDevolucion(db::Database& bd, qint64 entrada, ui::Prompts& prompts, bool recienGrabada) {
    db::Error e;
    const auto datos = LeeComprobanteDevolucion(bd, entrada, &e);
    if (!datos) {
        prompts.message(e.message, ui::Icon::Critical);
        return false;
    }
    // An entry number with no rows is not a database error, so it gets its own message.
    if (datos->filas.empty()) {
        prompts.message(QStringLiteral("No se encontraron registros."));
        return false;
    }
    DocumentoImpreso d;
    // When the return was just saved, the wording tells that the save stood even if printing
    // fails, and how to reprint by folio. A reprint names only the voucher.
    if (recienGrabada) {
        d.documento = QStringLiteral("La devolución %1").arg(entrada);
        d.grabado = QStringLiteral("quedó grabada");
        d.falla = QStringLiteral("su comprobante no se imprimió");
        d.reimpresion = QStringLiteral("Reimprímalo con Buscar, folio %1.").arg(entrada);
    } else {
        d.documento = QStringLiteral("El comprobante de la devolución %1").arg(entrada);
    }
    return ImprimeAvisando(prompts, d, [&](ui::Prompts& p) {
        // Looks up the ticket printer and its port; the voucher itself starts the buffer anew.
        IniciaPrint();
        ConstruyeComprobanteDevolucion(entrada, datos->filas, datos->entrega, QDateTime::currentDateTime());
        if (!TerminaPrint(p)) return false;
        // The drawer opens after the voucher, by the pulse's own raw job (the voucher may be a page).
        return G().OpenCDrawer != 1 || PulsoCajon(p);
    });
}

bool ReimprimeDevolucion(db::Database& bd, ui::Prompts& prompts) {
    const auto entrada = shell::EnteroTecleado(prompts.input(
        QStringLiteral("Teclea el folio de la devolucion a reimprimir:"), QStringLiteral("Reimpresion."),
        QStringLiteral("0")));
    // Returns false without printing when the typed text gives no whole number.
    if (!entrada) return false;
    return ImprimeDevolucion(bd, *entrada, prompts);
}

}  // namespace caja
