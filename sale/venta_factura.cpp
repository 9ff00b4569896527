/*
 * Closes a sale as one or more invoices: checks permission, client and lines, collects payment,
 * splits the lines into documents, saves them, and prints or queues each one. Payment flows
 * through the program-wide EstadoGlobal from G(): CobraVenta (through the dialog or
 * PagoSinDialogo) writes the slots, and GuardaCierre reads them back through PagosDeEstado, so
 * collecting must come before saving. GuardaCierre hands sale::GuardaDocumento an Extra step that
 * adds generic products and applies credit notes with AplicaNotasCredito. That step rereads each
 * note's stored balance, marks it used, records a cash movement for what it paid and issues a new
 * note for any remainder.
 */
#include "sale/venta_factura.h"

#include "printing/ticketventa.h"
#include "sale/documentos.h"
#include "sale/folios.h"
#include "sale/genericos.h"
#include "sale/impresion_factura.h"
#include "shell/descripcion_linea.h"
#include "shell/estado.h"
#include "shell/sucursal.h"
#include "shell/rutinas_bd.h"
#include "shell/texto.h"

#include <QDateTime>

namespace venta {

namespace {

// The payment slots as the program-wide state holds them after the dialog (or without it).
PagosVenta PagosDeEstado()
{
    const EstadoGlobal& g = G();
    // A copy of the slots: changes to the state after this call do not reach the save.
    return PagosVenta{g.ImportesPago, g.FormaPagoSel, g.ReferenciasPago};
}

}  // namespace

bool CreaGenericos(db::Database& bd, const std::vector<Linea>& lineas, int iva, db::Error* error)
{
    // Each line shell::EsGenerico accepts becomes a product; the first failure stops the loop.
    for (const Linea& l : lineas)
        if (shell::EsGenerico(l.codigo, l.nombre)
            && !CreaProducto(bd, l.descripcion2, l.observacion, l.precioUnit, iva, error))
            return false;
    // The two actions run in this order once all products exist; the second is skipped when the
    // first fails.
    return bd.runAction(QStringLiteral("ValidaExistencia"), {}, error)
           && bd.runAction(QStringLiteral("AsignaE0"), {}, error);
}

QString MensajeSinFolio(const QString& ocurrio, const sale::Guardado& hecho)
{
    // A busy file (the wait given up or cancelled) was the problem, not the number: say that.
    if (hecho.cancelado || hecho.error.kind == db::ErrorKind::Busy ||
        hecho.error.kind == db::ErrorKind::Cancelled)
        return hecho.error.message;
    // Any other failure is blamed on getting the invoice number, with the database's message on a
    // line of its own when there is one.
    QString texto = ocurrio + QStringLiteral(" un problema al obtener el numero de factura, "
                                             "reintentelo de nuevo.");
    if (!hecho.error.message.isEmpty())
        texto += QStringLiteral("\n") + hecho.error.message;
    return texto;
}

std::vector<std::pair<int, int>> VentanasFactura(int numLineas, int regxFactura)
{
    std::vector<std::pair<int, int>> ventanas;
    if (numLineas <= 0)
        return ventanas;
    // A limit of 0 or below puts all lines in one window.
    const int tam = regxFactura > 0 ? regxFactura : numLineas;
    // Windows hold inclusive first and last indexes. Example: 25 lines, 10 per invoice: (0,9),
    // (10,19), (20,24).
    for (int desde = 0; desde < numLineas; desde += tam)
        ventanas.emplace_back(desde, std::min(desde + tam, numLineas) - 1);
    return ventanas;
}

void PagoSinDialogo(double total)
{
    EstadoGlobal& g = G();
    g.ImportesPago = {};
    g.FormaPagoSel = {};
    g.ReferenciasPago = {};
    // The whole total is one cash payment (code 1) in slot 1, with every other slot cleared.
    g.FormaPagoSel[1] = 1;
    g.ImportesPago[1] = total;
    g.TipoPagoVenta = 1;
    g.PagoAceptado = 1;
    // Rounded to cents and printed without trailing zeros, as the dialog prints received amounts.
    g.ImporteRecibido = QString::number(shell::Centavos(total) / 100.0, 'g', 15);
}

bool CobraVenta(double total, AccionesCierre& acciones)
{
    EstadoGlobal& g = G();
    // The dialog is used only when multiple payments are on and a dialog is supplied; otherwise
    // the sale is paid in cash.
    if (g.PagosMultiples == 1 && acciones.dialogoPago) {
        g.FormaPagoSel[1] = 1;
        // A dialog that returns false leaves the sale unpaid; one that returns true leaves
        // whatever PagoAceptado it wrote.
        if (!acciones.dialogoPago())
            g.PagoAceptado = 0;
    } else {
        PagoSinDialogo(total);
    }
    return g.PagoAceptado != 0;
}

sale::Guardado GuardaCierre(db::Database& bd, sale::PorGuardar& guardar, bool genericos,
                            const QString& ocurrio, AccionesCierre& acciones, ResultadoCierre& r)
{
    ui::Prompts& avisos = acciones.avisos();
    const PagosVenta pagos = PagosDeEstado();
    const int usuario = G().ClaveUsuario;
    // Generic products are added only when asked and when a callback to add them exists.
    genericos = genericos && static_cast<bool>(acciones.agregaGenericos);
    bool fallaNota = false;
    qint64 debido = 0;
    // What the notes are applied against: the sum of the documents' totals in cents, the same
    // total AplicaPagos split in the dialog.
    for (const sale::DocumentoPorGuardar& d : guardar.Documentos)
        debido += shell::Centavos(d.Total);
    std::vector<std::pair<qint64, qint64>> nuevas;
    // Captures this frame's locals by reference; GuardaDocumento calls it with its own database
    // and the numbers it got.
    guardar.Extra = [&](db::Database& b, const sale::Guardado& g, db::Error* e) {
        if (genericos && !acciones.agregaGenericos(b, e))
            return false;
        // Each call starts with no new notes, so a repeated call reports only its own.
        nuevas.clear();
        const DestinoNotas destino{guardar.Encabezado.Cliente, guardar.Encabezado.IVAP,
                                   g.Numeros.empty() ? 0 : g.Numeros.back(), g.Letra};
        // fallaNota tells a note failure apart from a numbering or save failure afterwards.
        if (!AplicaNotasCredito(b, pagos, debido, destino, usuario, &nuevas, e)) {
            fallaNota = true;
            return false;
        }
        return true;
    };
    acciones.muestraEstado(2, QStringLiteral("Actualizando..."));
    sale::Guardado hecho = sale::GuardaDocumento(bd, guardar, acciones.espera);
    guardar.Extra = nullptr;  // it refers to this frame
    if (!hecho.ok) {
        acciones.muestraEstado(2, QString());
        // A note failure shows its own message as critical; any other goes through
        // MensajeSinFolio.
        if (fallaNota)
            avisos.message(hecho.error.message, ui::Icon::Critical);
        else
            avisos.message(MensajeSinFolio(ocurrio, hecho), ui::Icon::None);
        return hecho;
    }
    acciones.muestraEstado(2, QStringLiteral("Listo."));
    r.guardado = true;
    r.numeros = hecho.Numeros;
    r.letra = hecho.Letra;
    r.notasNuevas = nuevas;
    // The cashier is told which new notes to hand over only once the save succeeded.
    if (!nuevas.empty())
        avisos.message(TextoNotasNuevas(nuevas), ui::Icon::Information);
    return hecho;
}

void LimpiaPagoVenta()
{
    EstadoGlobal& g = G();
    g.VendedorVenta = 0;
    g.CondicionPagoSel = 0;
    g.ImporteRecibido = QStringLiteral("0");
    InitFormasdePago();
}

QString TextoNotasNuevas(const std::vector<std::pair<qint64, qint64>>& nuevas)
{
    QStringList lineas;
    // Example: note 12 with 5000 cents gives a line ending "por $ 50.00."; the note number uses
    // the 00000 pattern.
    for (const auto& [nota, centavos] : nuevas)
        lineas << QString::fromUtf8("Entregue la nota de crédito ")
                      + shell::Formato(static_cast<double>(nota), QStringLiteral("00000")) + QStringLiteral(" por ")
                      + FormatoPesos(centavos / 100.0) + QLatin1Char('.');
    return lineas.join(QLatin1Char('\n'));
}

bool AplicaNotasCredito(db::Database& bd, const PagosVenta& pagos, qint64 debido, const DestinoNotas& destino,
                        int usuario, std::vector<std::pair<qint64, qint64>>* nuevas, db::Error* error)
{
    // Stores the message as an error of kind Other and returns what db::fail returns.
    auto falla = [error](const QString& texto) { return db::fail(error, db::ErrorKind::Other, texto); };
    const PagoAplicado aplicado = AplicaPagos(pagos.ImportesPago, pagos.FormaPagoSel, debido);
    // Slots 0-3 are checked; a slot without the note code is skipped.
    for (size_t i = 0; i <= 3; ++i) {
        if (static_cast<int>(pagos.FormaPagoSel[i]) != PagoNotaCredito)
            continue;
        bool entero = false;
        const qint64 numero = pagos.ReferenciasPago[i].trimmed().toLongLong(&entero);
        const QString nota = shell::Formato(static_cast<double>(numero), QStringLiteral("00000"));
        // A reference that is not a whole number fails the whole step.
        if (!entero)
            return falla(QStringLiteral("La referencia de la nota de crédito no es un número: ")
                         + pagos.ReferenciasPago[i]);
        // The share AplicaPagos gives the note against the same amount due, so the save follows
        // the dialog's rule.
        const qint64 paga = aplicado.pagado[i];
        // A note the sale does not need is not spent: no movement of nothing, no new note for all of it.
        if (paga <= 0)
            return falla(QString::fromUtf8("La venta ya está cubierta sin la nota de crédito ") + nota
                         + QStringLiteral(". La venta no se guardó."));
        // The balance as stored now: another terminal may have used the note since the dialog read it.
        auto saldo = bd.scalar(QStringLiteral("SELECT Total FROM NotaCredito WHERE Numero = ? AND Status = 1"),
                               {numero}, error);
        // A failed read ends the step; the error was filled by the query.
        if (!saldo)
            return false;
        // Only an open note is applied, and only once.
        int filas = 0;
        // filas receives the number of rows changed, used just below.
        if (!bd.exec(QStringLiteral("UPDATE NotaCredito SET Status = 2 WHERE Numero = ? AND Status = 1"), {numero},
                     error, &filas))
            return false;
        // Exactly one open note must change, and its balance must have been read; otherwise the
        // note was used, cancelled or never existed.
        if (filas != 1 || !saldo->isValid() || saldo->isNull())
            return falla(QStringLiteral("La nota de crédito ") + nota
                         + QStringLiteral(" ya no está disponible (aplicada, cancelada o inexistente). "
                                          "La venta no se guardó."));
        db::Error movimiento;
        // The movement records what the note paid of this sale, not its whole balance.
        if (!shell::InsertaMovCajaCorte(bd, QDateTime::currentDateTime(), paga / 100.0, 2,
                                        QStringLiteral("Aplicacion de Nota de crédito:") + nota, 1, 0,
                                        usuario, &movimiento)) {
            QString texto =
                QStringLiteral("No se pudo registrar el movimiento de caja de la nota de crédito ") + nota
                + QStringLiteral(". La venta no se guardó.");
            if (!movimiento.message.isEmpty())
                texto += QStringLiteral("\n") + movimiento.message;
            return falla(texto);
        }
        // What the note held beyond what it paid stays the customer's, never the drawer's.
        const qint64 resto = shell::Centavos(saldo->toDouble()) - paga;
        if (resto <= 0)
            continue;
        // One number is taken for the new note; a negative result is a failure.
        const qint64 nueva = sale::TomaFolios(bd, sale::FolioNotaCredito, 1, error);
        if (nueva < 0)
            return false;
        // The new note goes to the sale's client and document, and its text names the old note and
        // the document as letter plus number.
        if (!shell::InsertaNotaCredito(bd, nueva, 0, QDateTime::currentDateTime(), resto / 100.0, usuario,
                                       G().TerminalActual, destino.cliente, destino.ivap, 1, destino.documento,
                                       QString::fromUtf8("Resto de la nota de crédito ") + nota + QStringLiteral(" (")
                                           + destino.letra + QString::number(destino.documento) + u')',
                                       error))
            return false;
        // nuevas is optional; when given it collects (new note number, cents) pairs.
        if (nuevas)
            nuevas->emplace_back(nueva, resto);
    }
    return true;
}

ResultadoCierre VendeFactura(db::Database& bd, const VentaEnPantalla& venta, int tipo,
                             AccionesCierre& acciones)
{
    ResultadoCierre r;
    ui::Prompts& avisos = acciones.avisos();
    EstadoGlobal& g = G();
    // Without permission 52 nothing is shown and an empty result returns.
    if (!g.PermisosUsuario[52])
        return r;
    // Any type other than TipoFactura is saved as TipoFacturaE.
    const int kind = tipo == sale::TipoFactura ? sale::TipoFactura : sale::TipoFacturaE;
    auto sinCliente = [&] {
        if (!venta.clienteVenta.isEmpty())
            return false;
        avisos.message(QStringLiteral("No ha definido cliente."), ui::Icon::None);
        if (acciones.eligeCliente)
            acciones.eligeCliente();
        return true;
    };
    auto sinLineas = [&] {
        if (!venta.ids.empty())
            return false;
        avisos.message(QStringLiteral("No hay ningún producto en la lista."), ui::Icon::Critical);
        return true;
    };
    // Client first, then lines; each lambda shows its own message and returns true to stop.
    if (sinCliente() || sinLineas())
        return r;

    const int n = static_cast<int>(venta.ids.size());
    // The windows below index both lists, so they must be the same length.
    if (venta.totales.size() != venta.ids.size()) {
        avisos.message(QStringLiteral("Las líneas de la venta cambiaron, vuelva a intentarlo."), ui::Icon::Critical);
        return r;
    }
    // The whole sale's total, with its discount, is what gets charged.
    if (!CobraVenta(CalculaTotal(venta.totales, 0, 0, venta.descuento).total, acciones))
        return r;
    // The same checks run again once payment returns, lines first this time.
    if (sinLineas() || sinCliente())
        return r;

    acciones.muestraEstado(2, QStringLiteral("Obteniendo # Fact..."));
    sale::PorGuardar guardar;
    guardar.Clase = sale::ClaseFactura(kind);
    guardar.Encabezado = sale::EncabezadoDesdeEstado();
    guardar.Encabezado.Cliente = venta.clienteDocumento;
    guardar.Encabezado.Descuento = venta.descuento;
    guardar.Encabezado.Observacion = venta.observacion;
    guardar.Exis = sale::MovimientoExis::Salida;
    // With a print server each save asks for the document kind; without one, 0.
    guardar.Solicitud = g.UsarServidorImp != 0 ? kind : 0;
    // Each window's total is computed on its own lines with the sale's discount.
    for (const auto& [desde, hasta] : VentanasFactura(n, g.RegxFactura)) {
        sale::DocumentoPorGuardar d;
        const std::vector<LineaTotal> ventana(venta.totales.begin() + desde,
                                              venta.totales.begin() + hasta + 1);
        d.Total = CalculaTotal(ventana, 0, 0, venta.descuento).total;
        d.Lineas.assign(venta.ids.begin() + desde, venta.ids.begin() + hasta + 1);
        guardar.Documentos.push_back(std::move(d));
    }
    std::vector<double> partes;
    for (const sale::DocumentoPorGuardar& d : guardar.Documentos) partes.push_back(d.Total);
    // The parts are reconciled by sale::TotalesPartes against the whole sale's total, and those
    // figures become the documents' totals.
    partes = sale::TotalesPartes(partes, CalculaTotal(venta.totales, 0, 0, venta.descuento).total);
    for (size_t i = 0; i < partes.size(); ++i) guardar.Documentos[i].Total = partes[i];
    // Generic products are added when GenAgregar is 1.
    const sale::Guardado hecho = GuardaCierre(bd, guardar, g.GenAgregar == 1, QStringLiteral("Ocurrió"),
                                              acciones, r);
    if (!hecho.ok)
        return r;
    // The text is built from the class, the prefix and the saved document's number.
    r.rem = sale::TextoRem(guardar.Clase, g.PrefijoFact, hecho.NumeroDocumento());

    // Queued documents wait for a server that is not there: the counter says so once.
    const QString sinServidor = shell::AvisoServidorImpresion();
    for (size_t i = 0; i < r.numeros.size(); ++i) {
        const qint64 numero = r.numeros[i];
        const bool ultimo = i + 1 == r.numeros.size();
        if (g.UsarServidorImp != 0) {
            // Every queued document gets its own message; only the last uses the capitalized
            // wording.
            avisos.message((ultimo ? QStringLiteral("El Docto ") : QStringLiteral("El docto "))
                               + QString::number(numero)
                               + QStringLiteral(" se imprimira en el servidor de impresión."),
                           ui::Icon::None);
            // The missing-server warning follows the last message, once for all documents.
            if (ultimo && !sinServidor.isEmpty())
                avisos.message(sinServidor, ui::Icon::Warning);
        } else if (acciones.imprimeFactura) {
            acciones.imprimeFactura(numero);
        } else {
            // Without a print callback the saved invoice prints here, with letter F when none was
            // returned.
            ImprimeFacturaGrabada(numero, r.letra.isEmpty() ? QStringLiteral("F") : r.letra, {}, avisos);
        }
    }
    return r;
}

}  // namespace venta
