/*
 * Payment-form helpers and the payment dialog's model. The free functions load and list payment
 * forms and sellers, read a credit note's open balance, and split payments over what is due in
 * whole cents: AplicaPagos takes card-like forms first, then notes, then cash, and TramoPagado
 * walks those same paid amounts in the order returns give them back. ModeloPago keeps the dialog's
 * state: inicia resets it, elige picks a form and asks for its reference or note, the amount text
 * is read through leeImporte, agrega stores the typed entry in the next slot (1-3), acepta closes
 * accepted, and aplica copies the result into EstadoGlobal. The previews cambio, textoNotaNueva
 * and textoPagos run AplicaPagos on queVanAPagar, so they follow the same rules agrega enforces.
 */
#include "sale/pago.h"

#include "shell/estado.h"
#include "shell/texto.h"

#include <QStringList>

#include <algorithm>

namespace venta {

namespace {

// A reference or number as the cashier typed it counts as numeric when it reads whole as a number.
bool EsNumerico(const QString& texto)
{
    bool ok = false;
    texto.trimmed().toDouble(&ok);
    return ok;
}

// A number as the messages print it: 60, 99.5, 1234.56.
QString NumeroPlano(double valor)
{
    // Goes through whole cents first, then prints with up to 15 significant digits, so 60.0 shows
    // as "60" and no trailing zeros appear.
    return QString::number(shell::Centavos(valor) / 100.0, 'g', 15);
}

}  // namespace

bool PideReferenciaCuenta(int codigo)
{
    // Code 4 (PagoNotaCredito) is not among these, so elige's credit-note branch is reached only
    // through its own test.
    return codigo == 2 || codigo == 3 || codigo == 5 || codigo == 6 || codigo == 7;
}

std::vector<FormaPago> ListaFormasPago(const std::array<QString, 16>& nombres)
{
    std::vector<FormaPago> lista;
    // Only codes 0-14 are listed and unnamed ones are skipped; entry 15 of the array is never
    // listed even when named.
    for (int codigo = 0; codigo <= 14; ++codigo)
        if (!nombres[static_cast<size_t>(codigo)].isEmpty())
            lista.push_back({codigo, nombres[static_cast<size_t>(codigo)]});
    return lista;
}

bool CargaNombresFormaPago(db::Database& bd, std::array<QString, 16>& nombres, db::Error* error)
{
    // A name already in entry 1 or 2 means the catalogue was read before, so no query runs.
    if (!nombres[1].isEmpty() || !nombres[2].isEmpty())
        return true;
    auto filas = bd.select(QStringLiteral("SELECT TPago, Descripcion FROM Formasdepago ORDER BY TPago"),
                           {}, error);
    if (!filas)
        return false;
    for (const db::Row& fila : *filas) {
        const qint64 codigo = fila.integer(QStringLiteral("TPago"));
        // Codes outside the array are dropped; a code that appears twice keeps the description of
        // its last row.
        if (codigo >= 0 && codigo < static_cast<qint64>(nombres.size()))
            nombres[static_cast<size_t>(codigo)] = fila.text(QStringLiteral("Descripcion"));
    }
    return true;
}

QStringList ListaVendedores(const EstadoGlobal& g)
{
    QStringList lista;
    // The last index is capped by the array size, so a MaxVendedor past the names never reads
    // beyond them; a negative MaxVendedor gives an empty list.
    const int ultimo = std::min<int>(g.MaxVendedor, static_cast<int>(g.NombresVendedor.size()) - 1);
    for (int i = 0; i <= ultimo; ++i)
        lista << shell::Ajusta(g.NombresVendedor[static_cast<size_t>(i)], 20);
    return lista;
}

std::optional<double> SaldoNotaCredito(db::Database& bd, qint64 numero, db::Error* error)
{
    auto filas = bd.select(QStringLiteral("SELECT Total FROM NotaCredito WHERE Status = 1 AND Numero = ?"),
                           {numero}, error);
    if (!filas)
        return std::nullopt;
    // No open note with that number is a balance of 0, not an error, so callers tell "not found"
    // from a failed read.
    if (filas->empty())
        return 0.0;
    return filas->front().real(QStringLiteral("Total"));
}

PagoAplicado AplicaPagos(const std::array<double, 5>& importes, const std::array<double, 5>& formas, qint64 debido)
{
    PagoAplicado r;
    // A negative amount due is treated as nothing due.
    qint64 falta = std::max<qint64>(0, debido);
    // Round 0: card, transfer and the like; 1: credit notes; 2: cash.
    auto ronda = [&](size_t slot) {
        const int forma = int(formas[slot]);
        return forma == PagoNotaCredito ? 1 : forma == PagoEfectivo ? 2 : 0;
    };
    for (int orden = 0; orden < 3; ++orden)
        for (size_t slot = 0; slot < 5; ++slot) {
            // Slots with no form (0 or below) take part in no round.
            if (formas[slot] <= 0 || ronda(slot) != orden)
                continue;
            // A negative amount counts as nothing handed over. Example: due 10000, slot 1 cash
            // 20000, slot 2 card 6000: round 0 card pays 6000, leaving 4000; round 2 cash pays
            // 4000 and cambio is 16000.
            const qint64 dado = std::max<qint64>(0, shell::Centavos(importes[slot]));
            const qint64 paga = std::min(dado, falta);
            r.pagado[slot] = paga;
            falta -= paga;
            const qint64 sobra = dado - paga;
            if (sobra <= 0)
                continue;
            if (orden == 0) {
                // Only the first overflowing slot is recorded: once excedeNoEfectivo is above 0 it
                // stays there. With a card of 12000 on 10000 due, the card pays 10000 and 2000 is
                // the excess.
                if (r.excedeNoEfectivo == 0)
                    r.slotExcede = int(slot);
                r.excedeNoEfectivo += sobra;
            } else if (orden == 1) {
                r.restoNota[slot] = sobra;
            } else {
                r.cambio += sobra;
            }
        }
    return r;
}

std::array<qint64, 5> TramoPagado(const PagoAplicado& aplicado, const std::array<double, 5>& formas, qint64 desde,
                                  qint64 hasta)
{
    std::array<qint64, 5> r{};
    auto ronda = [&](size_t slot) {
        const int forma = int(formas[slot]);
        // The reverse of AplicaPagos' rounds: cash 0, card-like forms 1, notes 2.
        return forma == PagoEfectivo ? 0 : forma == PagoNotaCredito ? 2 : 1;
    };
    // Each slot's paid cents take the next stretch [inicio, fin). Example: cash paid 4000, card
    // 6000: cash holds [0,4000), card [4000,10000); a return of [0,5000) gives cash 4000 and card
    // 1000.
    qint64 inicio = 0;  // where the slot's stretch starts in the order things go back
    for (int orden = 0; orden < 3; ++orden)
        for (size_t slot = 0; slot < 5; ++slot) {
            if (formas[slot] <= 0 || ronda(slot) != orden)
                continue;
            const qint64 fin = inicio + aplicado.pagado[slot];
            // The overlap of the slot's stretch with [desde, hasta); no overlap gives a negative
            // width, clamped to 0.
            r[slot] = std::max<qint64>(0, std::min(fin, hasta) - std::max(inicio, desde));
            inicio = fin;
        }
    return r;
}

QString FormatoPesos(double importe)
{
    return QStringLiteral("$ ") + shell::Formato(importe, QStringLiteral("###,###,##0.00"));
}

// prompts is kept by reference and must outlive the model; saldo may be empty, in which case elige
// finds no balance for any note.
ModeloPago::ModeloPago(ui::Prompts& prompts, LeeSaldo saldo)
    : prompts_(prompts), saldo_(std::move(saldo))
{
}

void ModeloPago::inicia(std::vector<FormaPago> formas, double totalVenta, int condicion)
{
    formas_ = std::move(formas);
    totalVenta_ = totalVenta;
    condicion_ = condicion;
    aceptado_ = false;
    numPagos_ = 0;
    // With more than one form the second entry starts selected; with one, position 0 is selected,
    // which agrega and acepta refuse as a payment.
    posicion_ = formas_.size() > 1 ? 1 : 0;
    textoImporte_ = QStringLiteral("0");
    importeEditable_ = true;
    listaVisible_ = false;
    notaCreditoPago_.clear();
    referenciaPago_.clear();
    observacion_.reset();
    // Clears the slots and the paid sum, so nothing from an earlier sale carries over.
    reiniciaPagos();
    importeRecibido_ = QStringLiteral("0");
}

void ModeloPago::reiniciaPagos()
{
    pagos_ = PagosVenta{};
    totalAbonado_ = 0;
}

int ModeloPago::codigoEn(int posicion) const
{
    // Any position outside the list, such as the 0 left after agrega when the list is empty, reads
    // as -1.
    if (posicion < 0 || posicion >= static_cast<int>(formas_.size()))
        return -1;
    return formas_[static_cast<size_t>(posicion)].codigo;
}

void ModeloPago::elige(int posicion)
{
    posicion_ = posicion;
    const int codigo = codigoEn(posicion);
    // Recorded before any prompt, so the chosen code is kept even when the reference or note is
    // refused.
    tipoPagoVenta_ = codigo;
    importeEditable_ = true;
    if (PideReferenciaCuenta(codigo)) {
        const QString r = prompts_.input(
            QStringLiteral("Teclee referencia 4 ultimos digitos de la cuenta de donde el cliente hace "
                           "el deposito."),
            QStringLiteral("4 ultimos digitos."), QString());
        // A non-numeric reply leaves the shared account reference empty rather than keeping an
        // older one.
        if (EsNumerico(r)) {
            referenciaPago_ = r.trimmed();
        } else {
            prompts_.message(QStringLiteral("La respuesta no es numerica, vuelva a capturar."),
                             ui::Icon::None);
            referenciaPago_.clear();
        }
    } else if (codigo == PagoNotaCredito) {
        // The amount is the note's balance or nothing: an amount typed before must not ride along
        // with a note that is not found.
        importeEditable_ = false;
        notaCreditoPago_.clear();
        textoImporte_ = QStringLiteral("0");
        const QString r = prompts_.input(
            QStringLiteral("Teclee el numero de la nota de credito que desea aplicar: "),
            QStringLiteral("Aplicar nota de crédito."), QString());
        bool entero = false;
        const qint64 numero = r.trimmed().toLongLong(&entero);
        // Text that is not a whole number, or is 0 or below, stops here with the amount locked at
        // 0, which agrega then refuses.
        if (!entero || numero <= 0) {
            prompts_.message(QStringLiteral("No es un número válido."), ui::Icon::None);
            return;
        }
        // With no reader the balance is 0, so the note is reported as having no balance.
        const std::optional<double> saldo = saldo_ ? saldo_(numero) : std::optional<double>(0.0);
        if (!saldo)
            return;  // the reader told the person why
        // Compared in cents, so a balance below one cent counts as none.
        if (shell::Centavos(*saldo) > 0) {
            notaCreditoPago_ = QString::number(numero);
            // The note's balance becomes the locked amount, and the note's number its reference.
            textoImporte_ = NumeroPlano(*saldo);
        } else {
            prompts_.message(QStringLiteral("No se encontró saldo para la nota de crédito."),
                             ui::Icon::None);
        }
    }
}

void ModeloPago::escribeImporte(const QString& texto)
{
    // A credit note's amount stays its balance whatever is typed.
    if (importeEditable_)
        textoImporte_ = texto;
}

std::optional<double> ModeloPago::leeImporte(QString* mensaje) const
{
    // The amount may come back formatted ("$ 1,500.00"); what the cashier typed is read as any
    // amount, and nothing typed is no amount.
    QString t = textoImporte_.trimmed();
    // Only one leading "$" is removed, so text shown by formateaImporte can be read back.
    if (t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    // An empty field reads as 0, not as an error.
    if (t.trimmed().isEmpty())
        return 0.0;
    // The default range of RangoNumero applies; on refusal the reason goes into mensaje.
    return shell::LeeNumeroEn(t, QStringLiteral("Importe"), shell::RangoNumero{}, mensaje);
}

double ModeloPago::importe() const
{
    // Unreadable text counts as 0, so previews never fail on it.
    return leeImporte().value_or(0.0);
}

bool ModeloPago::importeLegible()
{
    QString mensaje;
    if (leeImporte(&mensaje))
        return true;
    prompts_.message(mensaje, ui::Icon::None);
    return false;
}

void ModeloPago::formateaImporte()
{
    // A text that is no amount stays as typed, for the cashier to correct.
    if (importeEditable_ && leeImporte())
        textoImporte_ = FormatoPesos(importe());
}

PagosVenta ModeloPago::conTecleado() const
{
    PagosVenta p = pagos_;
    const int codigo = codigoEn(posicion_);
    const qint64 monto = shell::Centavos(importe());
    // The typed entry counts only with a real form selected (position and code 1 or more), a
    // positive amount in cents and a free slot among 1-3.
    if (posicion_ >= 1 && codigo >= 1 && monto > 0 && numPagos_ < 3) {
        const auto slot = size_t(numPagos_ + 1);
        // Stored as whole cents divided back, so the preview uses the rounded amount.
        p.ImportesPago[slot] = monto / 100.0;
        p.FormaPagoSel[slot] = codigo;
        p.ReferenciasPago[slot] = referenciaDe(codigo);
    }
    return p;
}

PagosVenta ModeloPago::queVanAPagar() const
{
    const PagosVenta con = conTecleado();
    const PagoAplicado a = AplicaPagos(con.ImportesPago, con.FormaPagoSel, shell::Centavos(totalVenta_));
    // The entry being typed counts once it could be added: a card beyond what is due, or a note
    // that would pay nothing, is refused and leaves the payments added as they were.
    if (a.excedeNoEfectivo > 0)
        return pagos_;
    for (size_t i = 0; i < 5; ++i)
        if (int(con.FormaPagoSel[i]) == PagoNotaCredito && a.pagado[i] == 0)
            return pagos_;
    return con;
}

QString ModeloPago::cambio() const
{
    const PagosVenta p = queVanAPagar();
    // Change is the cash handed over beyond what cash paid, once the other forms and notes have
    // taken their share.
    return FormatoPesos(AplicaPagos(p.ImportesPago, p.FormaPagoSel, shell::Centavos(totalVenta_)).cambio / 100.0);
}

QString ModeloPago::textoNotaNueva() const
{
    const PagosVenta p = queVanAPagar();
    const PagoAplicado a = AplicaPagos(p.ImportesPago, p.FormaPagoSel, shell::Centavos(totalVenta_));
    QStringList lineas;
    // Example: a note of 15000 on a sale of 10000 with nothing else paid leaves restoNota 5000,
    // shown as "$ 50.00" beside the note's number.
    for (size_t i = 0; i < 5; ++i)
        if (a.restoNota[i] > 0)
            lineas << QString::fromUtf8("De la nota de crédito %1 quedan %2 al cliente en una nota de crédito nueva.")
                          .arg(p.ReferenciasPago[i], FormatoPesos(a.restoNota[i] / 100.0));
    return lineas.join(QLatin1Char('\n'));
}

QString ModeloPago::referenciaDe(int codigo) const
{
    // Every account-digit code shares the one referenciaPago_; forms that need no reference get an
    // empty one.
    if (PideReferenciaCuenta(codigo))
        return referenciaPago_;
    if (codigo == PagoNotaCredito)
        return notaCreditoPago_;
    return QString();
}

void ModeloPago::recalculaAbonado()
{
    totalAbonado_ = 0;
    // Sums the amounts as handed over, not what AplicaPagos says they paid, so change and note
    // remainders are included.
    for (size_t i = 0; i < 5; ++i)
        if (pagos_.FormaPagoSel[i] > 0)
            totalAbonado_ += pagos_.ImportesPago[i];
}

QString ModeloPago::textoPagos() const
{
    // Empty until agrega has added a payment.
    if (!listaVisible_)
        return QString();
    QString texto;
    double total = 0;
    for (size_t i = 0; i < 5; ++i) {
        if (pagos_.FormaPagoSel[i] <= 0)
            continue;
        const int codigo = static_cast<int>(pagos_.FormaPagoSel[i]);
        QString nombre;
        // The name of the last matching form; empty when the code is not in the list.
        for (const FormaPago& f : formas_)
            if (f.codigo == codigo)
                nombre = f.nombre;
        texto += QStringLiteral("Pago con ") + nombre + QStringLiteral(" Importe: ")
                 + shell::Formato(pagos_.ImportesPago[i], QStringLiteral("###,##0.00"))
                 + QStringLiteral("\r\n");
        total += pagos_.ImportesPago[i];
    }
    // The total is the raw sum of amounts handed over, like totalAbonado_.
    texto += QStringLiteral("Total Abonado: ") + shell::Formato(total, QStringLiteral("###,##0.00"));
    const QString nueva = textoNotaNueva();
    return nueva.isEmpty() ? texto : texto + QStringLiteral("\r\n") + nueva;
}

bool ModeloPago::agrega()
{
    // Unreadable text is refused with the reader's message before any other check.
    if (!importeLegible())
        return false;
    const int codigo = codigoEn(posicion_);
    const double monto = importe();
    if (posicion_ < 1 || codigo < 1 || shell::Centavos(monto) <= 0) {
        prompts_.message(QStringLiteral("No se permite agregar sin definir el tipo de pago."),
                         ui::Icon::None);
        return false;
    }
    // The first payment starts from empty slots.
    if (numPagos_ == 0)
        reiniciaPagos();
    const QString referencia = referenciaDe(codigo);
    // An empty reference means elige found no balance for the note.
    if (codigo == PagoNotaCredito && referencia.isEmpty()) {
        prompts_.message(QStringLiteral("No se encontró saldo para la nota de crédito."), ui::Icon::None);
        return false;
    }
    // Only the slots already added (1..numPagos_) are compared, by code and reference together.
    for (int i = 1; i <= numPagos_; ++i) {
        const auto n = static_cast<size_t>(i);
        if (static_cast<int>(pagos_.FormaPagoSel[n]) != codigo || pagos_.ReferenciasPago[n] != referencia)
            continue;
        // A credit note pays once: its balance counted twice would pay with money that is not there.
        if (codigo == PagoNotaCredito) {
            prompts_.message(QStringLiteral("La nota de crédito ") + referencia
                                 + QStringLiteral(" ya está aplicada en esta venta."),
                             ui::Icon::None);
            return false;
        }
        // Any other duplicate is asked about once; only a Yes goes on.
        if (prompts_.question(QStringLiteral("Ya existe un pago las mismas propiedades. Continuar ?"))
            != ui::Answer::Yes)
            return false;
        break;
    }
    // Slots 1-3 are all that exist, so the message always says 3.
    if (numPagos_ >= 3) {
        prompts_.message(QStringLiteral("Sólo se permiten ") + QString::number(numPagos_)
                             + QStringLiteral(" pagos."),
                         ui::Icon::None);
        return false;
    }
    const PagosVenta con = conTecleado();
    const PagoAplicado aplicado = AplicaPagos(con.ImportesPago, con.FormaPagoSel, shell::Centavos(totalVenta_));
    // Example: 10000 due, a card of 12000 typed: the card could pay only 10000, and that is the
    // amount the message shows.
    if (aplicado.excedeNoEfectivo > 0) {
        QString nombre;
        for (const FormaPago& f : formas_)
            if (f.codigo == codigo)
                nombre = f.nombre.trimmed();
        prompts_.message(QString::fromUtf8("El pago con %1 no puede pasar de lo que falta por pagar (%2): sólo el "
                                           "efectivo da cambio.")
                             .arg(nombre, FormatoPesos((aplicado.pagado[size_t(aplicado.slotExcede)]) / 100.0)),
                         ui::Icon::None);
        return false;
    }
    // A note pays only what is still due once the other forms have paid: one that would pay nothing
    // is not needed, and is never spent for nothing.
    for (size_t i = 1; i < 5; ++i) {
        if (int(con.FormaPagoSel[i]) != PagoNotaCredito || aplicado.pagado[i] > 0)
            continue;
        if (i == size_t(numPagos_ + 1))
            prompts_.message(QString::fromUtf8("La venta ya está cubierta"), ui::Icon::None);
        else
            prompts_.message(QString::fromUtf8("La venta ya está cubierta sin la nota de crédito %1: con este pago "
                                               "la nota no pagaría nada.")
                                 .arg(con.ReferenciasPago[i]),
                             ui::Icon::None);
        return false;
    }
    // What was handed over in all is a value like any typed one: past the bound its cents are not kept.
    qint64 entregado = 0;
    for (size_t i = 0; i < 5; ++i)
        if (con.FormaPagoSel[i] > 0)
            entregado += shell::Centavos(con.ImportesPago[i]);
    QString mensaje;
    // The sum is formatted with two decimals so the reader applies the same range a typed amount
    // meets.
    if (!shell::LeeNumeroEn(QString::number(entregado / 100.0, 'f', 2), QStringLiteral("Importe"),
                            shell::RangoNumero{}, &mensaje)) {
        prompts_.message(mensaje, ui::Icon::None);
        return false;
    }
    // Only here does an entry become a payment: the next slot gets the unrounded amount, the list
    // shows, and the selection and amount reset for the next entry.
    ++numPagos_;
    const auto n = static_cast<size_t>(numPagos_);
    pagos_.ImportesPago[n] = monto;
    pagos_.FormaPagoSel[n] = codigo;
    pagos_.ReferenciasPago[n] = referencia;
    listaVisible_ = true;
    recalculaAbonado();
    posicion_ = 0;
    importeEditable_ = true;
    textoImporte_ = QStringLiteral("0");
    // The received text is the raw sum handed over, in the plain number form.
    importeRecibido_ = NumeroPlano(totalAbonado_);
    return true;
}

bool ModeloPago::acepta()
{
    if (!importeLegible())
        return false;
    const int codigo = codigoEn(posicion_);
    const qint64 monto = shell::Centavos(importe());
    const qint64 abonado = shell::Centavos(totalAbonado_);
    const qint64 total = shell::Centavos(totalVenta_);
    // No usable typed entry: no form selected, no code, or an amount of 0 cents or below.
    if (posicion_ < 1 || codigo < 1 || monto <= 0) {
        // Nothing typed, but the payments added already cover the sale (three of them leave no
        // room for a typed one): the sale is paid as it stands.
        if (numPagos_ > 0 && (posicion_ < 1 || monto == 0) && abonado >= total) {
            aceptado_ = true;
            return true;
        }
        prompts_.message(QStringLiteral("No se permite sin definir el tipo de pago o en ceros."),
                         ui::Icon::None);
        return false;
    }
    // Example: total 10000, 4000 added and 5000 typed: 9000 < 10000, so the sale is refused as "90
    // < 100".
    if (monto + abonado < total) {
        prompts_.message(QStringLiteral("No se ha cubierto el importe de la venta. ")
                             + NumeroPlano((monto + abonado) / 100.0) + QStringLiteral(" < ")
                             + NumeroPlano(totalVenta_),
                         ui::Icon::None);
        return false;
    }
    // The typed entry goes through every check of agrega, so a card beyond what is due is refused
    // even when the total is reached.
    if (!agrega())
        return false;
    aceptado_ = true;
    return true;
}

void ModeloPago::pideObservacion()
{
    observacion_ = prompts_.input(QStringLiteral("Teclea la observación de la venta:"),
                                  QStringLiteral("Observacion en venta."),
                                  QStringLiteral("Observaciones."));
}

void ModeloPago::aplica(EstadoGlobal& g) const
{
    // The program-wide state keeps the flag as 1 or 0.
    g.PagoAceptado = aceptado_ ? 1 : 0;
    g.ImportesPago = pagos_.ImportesPago;
    g.FormaPagoSel = pagos_.FormaPagoSel;
    g.ReferenciasPago = pagos_.ReferenciasPago;
    g.TipoPagoVenta = tipoPagoVenta_;
    g.CondicionPagoSel = condicion_;
    g.ImporteRecibido = importeRecibido_;
    // Only an observation asked for in this dialog replaces the one already in the state.
    if (observacion_)
        g.ObservacionVenta = *observacion_;
}

}  // namespace venta
