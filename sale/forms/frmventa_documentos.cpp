// The sale screen's save button outside the sale mode (credit note, credit sale, inventory entry and
// exit, quotation print) and its recall button. The decisions and the writes are in the logic of
// sale/ (nota_credito, venta_credito, inventario_es, recuperacion); this file hands them the
// screen's values and shows the outcome.

#include "shell/rutinas_bd.h"
#include "capture_control/ccaptura.h"
#include "sale/esperaesc.h"
#include "sale/forms/frmfacturar.h"
#include "sale/forms/frmventa.h"
#include "sale/impresion_factura.h"
#include "sale/inventario_es.h"
#include "sale/nota_credito.h"
#include "sale/recuperacion.h"
#include "sale/documentos.h"
#include "sale/totales.h"
#include "shell/texto.h"
#include "sale/venta_credito.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/forms/midi.h"
#include "shell/utilidades_menu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace venta {

namespace {

std::vector<qint64> IdsLineas(LineasVenta& lineas) {
    // The ids keep the grid's order, one for each line.
    std::vector<qint64> ids;
    for (const Linea& l : lineas.lineas()) ids.push_back(l.idLinea);
    return ids;
}

// Waits report into status panel 2; each save below passes this to EsperaConEsc as its wait
// callback.
void EstadoEspera(const QString& texto) { shell::PonEstado(2, texto); }

}  // namespace

void frmVenta::CierraPantalla() {
    // Inside the MDI area, the subwindow frame is closed along with the screen.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void frmVenta::GuardaNotaCredito() {
    // Set to -1 first, so callers see a failure even when there is no database.
    NumeroDocumento = -1;
    db::Database* bd = base();
    if (!bd) return;
    DatosNotaCredito d;
    d.ClienteVenta = ClienteVenta;
    d.ClienteDocumento = clienteDocumento_;
    d.lineas = IdsLineas(lineas_);
    d.Descuento = descuentoAceptado_;
    d.Total = TotalVenta;
    d.Empleado = G().ClaveUsuario;
    d.Terminal = G().TerminalActual;
    d.IVAP = G().PorcentajeIVA;
    // Solicitud 9 marks the note for the print server when electronic invoicing is on, and 0
    // otherwise.
    d.Solicitud = G().FacturaE ? 9 : 0;  // the electronic note goes to the print server
    sale::EsperaConEsc esc;
    const ResultadoNota r = venta::GuardaNotaCredito(*bd, d, prompts(), esc.espera(EstadoEspera));
    NumeroDocumento = r.NumeroDocumento;
    // A missing client opens client selection, so the person can pick one and save again.
    if (r.falla == FallaNota::SinCliente) cmdCliente_Click();
}

void frmVenta::ImprimeNCredito() {
    DestinoImpresion destino;  // a report window
    venta::ImprimeNCredito(NumeroDocumento, destino, prompts());
}

void frmVenta::GuardaVCredito() {
    NumeroDocumento = -1;
    db::Database* bd = base();
    db::Error e;
    // A credit sale needs both the local database and the central codes database. Only a missing
    // central database is reported.
    db::Database* central = shell::BDCodigos(&e);
    if (!bd || !central) {
        if (!central) prompts().message(shell::TextoErrorBD(e), ui::Icon::Critical);
        return;
    }
    DatosVentaCredito d;
    d.lineas = IdsLineas(lineas_);
    // Without the payment dialog the sale has the default payment form (code 1); the dialog's
    // first entry is no payment form at all.
    d.FormaPago = G().FormaPagoSel[1] != 0 ? G().FormaPagoSel[1] : 1;
    // An open payment dialog whose first entry is selected overrides the payment form with 0.
    if (auto* dialogo = findChild<frmFacturar*>(QString(), Qt::FindDirectChildrenOnly);
        dialogo && dialogo->Combo1->currentIndex() == 0)
        d.FormaPago = 0;
    d.AvalDocumento = avalDocumento_;
    d.ClienteVenta = ClienteVenta;
    d.ClienteDocumento = clienteDocumento_;
    d.Descuento = descuentoAceptado_;
    d.Total = TotalVenta;
    d.Empleado = G().ClaveUsuario;
    d.Terminal = G().TerminalActual;
    d.IVAP = G().PorcentajeIVA;
    // Procesando blocks the other buttons for the duration of the save; cmdActInv_Click returns at
    // once while it is set.
    Procesando = true;
    shell::PonEstado(2, QStringLiteral("Obteniendo # Fact..."));
    sale::EsperaConEsc esc;
    const ResultadoVC r = venta::GuardaVCredito(*bd, *central, d, prompts(), esc.espera(EstadoEspera));
    Procesando = false;
    NumeroDocumento = r.NumeroDocumento;
    // Focus goes to the control that can supply what the failure lacked.
    switch (r.falla) {
    case FallaVC::SinFormaPago:
        if (cmdFacturar->isEnabled()) cmdFacturar->setFocus();
        break;
    case FallaVC::SinAval: capCodigoBarras->SetFocus(); break;
    case FallaVC::SinCliente: cmdCliente->setFocus(); break;
    default: break;
    }
}

void frmVenta::GuardatodoESInv(int& signo, bool& imprimir) {
    NumeroDocumento = -1;
    db::Database* bd = base();
    if (!bd) return;
    DatosESInv d;
    d.lineas = IdsLineas(lineas_);
    d.signo = signo;
    d.imprimir = imprimir;
    d.TextoES = TextoES;
    d.SucursalTraspaso = SucursalTraspaso;
    d.SucursalActual = G().SucursalActual;
    d.Usuario = G().ClaveUsuario;
    d.SumarInventario = sumarInventario_;
    // In a transfer, a negative signo selects 3 and any other signo selects 4, with this branch as
    // origin and SucursalTraspaso as destination.
    if (EsTraspaso) d.traspaso = DatosESInv::DatosTraspaso{G().SucursalActual, SucursalTraspaso, signo < 0 ? 3 : 4, {}, {}};
    sale::EsperaConEsc esc;
    // A return of -1 means nothing was saved; the lines and buttons then stay as they were.
    NumeroDocumento = venta::GuardatodoESInv(*bd, d, prompts(), esc.espera(EstadoEspera));
    if (NumeroDocumento == -1) return;
    // Marking the header as saved lets AgregaProducto start a fresh document when another product
    // is scanned.
    cabeceraGuardada_ = true;
    OlvidaLineasGuardadas();
    cmdNuevo->setEnabled(false);
    cmdActInv->setEnabled(false);
}

void frmVenta::OlvidaLineasGuardadas() {
    // Only the screen's list is emptied; the saved rows stay in the database.
    lineas_.nuevo();
    modeloLineas_->refresca();
    ActualizaTotales();  // the totals go with the lines, when the screen stays open for more
}

void frmVenta::TerminaRecuperacion() {
    // Restores, in the same order, the six states cmdBuscar_Click recorded. A second call does
    // nothing because recuperado_ is cleared.
    if (!recuperado_) return;
    recuperado_ = false;
    const auto& a = activosAntesRecuperar_;
    cmdFacturar->setEnabled(a[0]);
    cmdFacturaE->setEnabled(a[1]);
    cmdTicket->setEnabled(a[2]);
    cmdBorrarP->setEnabled(a[3]);
    capDescuento->setEnabled(a[4]);
    capCodigoBarras->setEnabled(a[5]);
}

void frmVenta::cmdActInv_Click() {
    // While a save is already running, a click here does nothing.
    if (Procesando) return;
    // A typed discount that is refused stops the save, so no document is stored with a discount
    // the screen no longer shows.
    if (!AplicaDescuentoEscrito()) return;
    if (modo_ == QLatin1String("VC")) {
        GuardaVCredito();
        if (NumeroDocumento != -1) {
            OlvidaLineasGuardadas();
            prompts().message(QString::fromUtf8("La venta a crédito se guardo exitosamente."));
        }
    } else if (modo_ == QLatin1String("E")) {
        TextoES = prompts().input(
            QString::fromUtf8("Teclee la descripción para guardar la Entrada/Salida de inventario "
                              "(150 carac. maximo)"),
            QStringLiteral("Entrada/Salida de inventario."), QStringLiteral("Descripcion."));
        // An empty description cancels the entry or exit.
        if (TextoES.isEmpty()) return;
        int signo = 1;
        bool imprimir = true;
        GuardatodoESInv(signo, imprimir);
        // A failed save keeps the screen and its lines so the person can try again.
        if (NumeroDocumento != -1) CierraPantalla();
    } else if (modo_ == QLatin1String("N")) {
        GuardaNotaCredito();
        if (NumeroDocumento == -1) return;
        cabeceraGuardada_ = true;
        OlvidaLineasGuardadas();
        prompts().message(QString::fromUtf8("La nota de crédito se guardó exitosamente."));
        // The number and the prompts are copied into locals before the screen closes, so the
        // printout does not rely on the closed screen's members.
        const qint64 numero = NumeroDocumento;
        ui::Prompts& avisos = prompts();
        CierraPantalla();
        venta::ImprimeNCredito(numero, DestinoImpresion{}, avisos);
    } else if (modo_ == QLatin1String("C")) {
        // What the printout says is what is stored: a recall brings the quotation back whole.
        if (db::Database* bd = base()) {
            sale::DatosEncabezado datos;
            datos.Cliente = clienteDocumento_;
            datos.Descuento = shell::Val(descuentoAceptado_);
            // The stored total is recomputed from the lines with the accepted discount, so it
            // matches what the printout shows.
            datos.Total = venta::CalculaTotal(lineas_.paraTotales(), 0, 0, datos.Descuento).total;
            datos.Observacion = observacionDocumento_;
            sale::EsperaConEsc esc;
            db::Error e;
            if (!sale::GuardaCotizacion(*bd, NumeroDocumento, datos, esc.espera(EstadoEspera), &e)) {
                prompts().message(QString::fromUtf8("No se guardó la cotización: ") + shell::TextoErrorBD(e),
                                  ui::Icon::Critical);
                return;
            }
        }
        // With no database, the quotation is printed without being saved.
        venta::ImprimeCotizacion(NumeroDocumento, descuentoAceptado_, DestinoImpresion{}, prompts());
    }
}

void frmVenta::cmdBuscar_Click() {
    const PeticionRecuperar p = PideRecuperar(prompts(), G().ParTickets);
    db::Database* bd = base();
    switch (p.accion) {
    case AccionRecuperar::Nada:
    // Cancelled or invalid requests leave the screen untouched; blocked tickets also disable
    // invoicing.
    case AccionRecuperar::TipoNoValido: return;
    case AccionRecuperar::TicketsBloqueados: cmdFacturar->setEnabled(false); return;
    default: break;
    }
    if (!bd) return;
    db::Error e;
    const auto doc = leerfactura(*bd, p.numero, p.tipo, &e);
    if (!doc) {
        prompts().message(shell::TextoErrorBD(e), ui::Icon::Warning);
        return;
    }
    const bool cotizacion = p.accion == AccionRecuperar::Cotizacion;
    // An empty quotation returns before any button is disabled.
    if (cotizacion && (!doc->encontrado || doc->lineas.isEmpty())) {
        // Nothing to sell: the screen keeps what it had.
        prompts().message(QStringLiteral("No se encontraron datos."), ui::Icon::None);
        return;
    }
    if (!cotizacion) {
        // A stored ticket or invoice is shown only: selling its lines again would sell them twice.
        if (!recuperado_)
            activosAntesRecuperar_ = {cmdFacturar->isEnabled(), cmdFacturaE->isEnabled(),
                                      cmdTicket->isEnabled(),   cmdBorrarP->isEnabled(),
                                      capDescuento->isEnabled(), capCodigoBarras->Enabled()};
        cmdFacturar->setEnabled(false);
        cmdFacturaE->setEnabled(false);
        cmdTicket->setEnabled(false);
        recuperado_ = true;
        // A missing ticket or invoice still leaves invoicing disabled, as a recall in progress.
        if (!doc->encontrado) {
            prompts().message(QStringLiteral("No se encontraron datos."), ui::Icon::None);
            return;
        }
    }
    // The stored lines are shown, never deleted by this screen: a quotation's lines change only
    // when a sale of them stamps them with the sale's number.
    lineas_.nuevo();
    lineas_.adoptaGuardadas(doc->lineas);
    // On a failed reload the model is refreshed anyway, so the grid does not show rows that were
    // dropped.
    if (!lineas_.recarga(&e)) {
        modeloLineas_->refresca();
        prompts().message(QStringLiteral("Error al leer el documento: ") + shell::TextoErrorBD(e),
                          ui::Icon::Warning);
        return;
    }
    modeloLineas_->refresca();
    PonDescuento(doc->encabezado.real(QStringLiteral("Descuento")));
    // A quotation returns here with its lines and discount loaded. Its header is not marked saved,
    // and capture stays enabled.
    if (cotizacion) {
        FormatoGrid();
        txtTotal->setText(CalculaTotal(0, 0));
        return;
    }
    cabeceraGuardada_ = true;
    lblCliente->setText(doc->encabezado.text(QStringLiteral("Nombre")));
    txtTotal->setText(CalculaTotal(0, 0));
    lblCProductos->setText(QString::number(cantidadProductos_) + QStringLiteral(" Productos."));
    if (modo_ == QLatin1String("E"))
        FormatoGridES();
    else
        FormatoGrid();
    // These three controls have no saved state of their own to restore other than the one
    // TerminaRecuperacion uses; disabling them keeps the recalled lines unchanged.
    cmdBorrarP->setEnabled(false);
    capDescuento->setEnabled(false);
    capCodigoBarras->setEnabled(false);
}

void ConectaUtilidadesMenu(shell::MIDI* midi) {
    // Without the MDI frame nothing is bound, the reprint action included.
    if (!midi) return;
    InstalaReimpresion();
    // Each action uses the default prompts, since no sale screen owns these menu entries.
    midi->AsignaAccion(QStringLiteral("EFolioF"), [] {
        sale::EsperaConEsc esc;
        shell::EFolioF(ui::defaultPrompts(), esc.espera(EstadoEspera));
    });
    midi->AsignaAccion(QStringLiteral("RFactura"), [] { shell::RFactura_Click(ui::defaultPrompts()); });
    midi->AsignaAccion(QStringLiteral("openFactE"), [] { shell::openFactE(ui::defaultPrompts()); });
}

}  // namespace venta
