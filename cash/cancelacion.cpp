/*
 * Cancels (Status 0) or deletes a ticket ("T") or invoice and, in one write transaction, takes
 * back its effects: the stock not yet returned goes back, the payments not yet handed back are
 * paid out (cash and other forms as one cash-cut movement, credit notes made usable again or
 * reissued), and a day invoice frees its tickets. Cancelacion drives the screen: Revisa checks the
 * open screen and the files, VerInfo finds and shows the document, DaDeBaja asks for confirmation
 * and calls CancelaDocumento or BorraDocumento, Escribe turns the Baja result into a message, and
 * TextoEntrega tells the cashier what to hand over. EnTransaccion reads the document again under
 * the lock, so the checks made before the question are repeated against the current data.
 */
#include "cash/cancelacion.h"

#include "cash/devolucion.h"
#include "cash/facturadia.h"
#include "cash/movimientos.h"
#include "sale/documentos.h"
#include "sale/folios.h"
#include "sale/pago.h"
#include "sale/recuperacion.h"
#include "sale/venta_factura.h"
#include "shell/estado.h"
#include "shell/menu.h"
#include "shell/pagos_guardados.h"
#include "shell/rutinas_bd.h"
#include "shell/texto.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace caja {

namespace {

// The only sale screen that may stay open during this process; Cancelacion::Revisa refuses any
// other title.
const QString TituloVentas = QString::fromUtf8("Facturación.");

// The typed number as shown back in messages, with surrounding spaces removed.
QString Numero(const QString& texto) { return texto.trimmed(); }

// How the messages name the document: a ticket is not an invoice.
struct NombreDocumento {
    // Only the letter T is a ticket; any other letter is named as an invoice.
    bool ticket;
    explicit NombreDocumento(const QString& letra) : ticket(letra == QLatin1String("T")) {}
    QString el() const { return ticket ? QStringLiteral("el ticket") : QStringLiteral("la factura"); }
    QString del() const { return ticket ? QStringLiteral("del ticket") : QStringLiteral("de la factura"); }
    QString noEncontrado() const { return QStringLiteral("No se encontro ") + el() + u'.'; }
    QString yaCancelado() const {
        return ticket ? QStringLiteral("Este ticket ya se encuentra cancelado.")
                      : QStringLiteral("Esta factura ya se encuentra cancelada.");
    }
    QString dadoDeBaja(const QString& n) const {
        return ticket ? QStringLiteral("El ticket ") + n + QStringLiteral(" fue dado de baja.")
                      : QStringLiteral("La factura ") + n + QStringLiteral(" fue dada de baja.");
    }
};

// The first letter is raised, e.g. "el ticket" becomes "El ticket"; a cut of 0 leaves out the
// number, used when another terminal closed the cut and its number is not at hand.
QString MensajeEnCorte(const NombreDocumento& nombre, const QString& numero, qint64 corte) {
    QString el = nombre.el();
    el[0] = el[0].toUpper();
    return el + u' ' + numero + QStringLiteral(" pertenece al corte de caja") +
           (corte > 0 ? QStringLiteral(" ") + QString::number(corte) : QString()) +
           QString::fromUtf8(" ya cerrado: no se puede borrar sin cambiar ese corte. Puede cancelar") +
           (nombre.ticket ? QStringLiteral("lo") : QStringLiteral("la")) +
           QString::fromUtf8(": lo que se devuelva al cliente entra al corte pendiente.");
}

// Reads the document again under the write lock and refuses what may not be taken back.
Baja Revisa(db::Database& bd, qint64 numero, const QString& letra, bool cancelar, DocumentoVenta* doc,
            db::Error* error) {
    // Refusals in order: read error, not found, part of a day invoice, a closed cut (delete only),
    // already cancelled (cancel only), so deleting a cancelled document goes on; `doc` is written
    // only on Hecha.
    auto d = LeeDocumentoVenta(bd, numero, letra, error);
    if (!d) return Baja::Falla;
    if (!d->encontrado) return Baja::NoEncontrada;
    if (d->EnFacturaDia()) return Baja::EnFacturaDia;
    if (!cancelar && d->EnCorteCerrado()) return Baja::EnCorte;
    if (cancelar && d->Status == 0) return Baja::YaCancelada;
    *doc = *d;
    return Baja::Hecha;
}

// Each product's unreturned quantity goes back to stock; the first failure stops the loop and
// EnTransaccion returns without committing.
Baja DevuelveExistencia(db::Database& bd, const DocumentoVenta& doc, db::Error* error) {
    auto porDevolver = ExistenciaPorDevolver(bd, doc, error);
    if (!porDevolver) return Baja::Falla;
    for (auto it = porDevolver->cbegin(); it != porDevolver->cend(); ++it)
        if (!sale::CambiaExistencia(bd, it.key(), it.value(), true, nullptr, error)) return Baja::Falla;
    return Baja::Hecha;
}

// One payment as the header stored it: its form, the cents stored and its reference.
struct PagoGuardado {
    // Form 0 marks an unused payment slot; PagosGuardados drops those.
    int forma = 0;
    qint64 centavos = 0;
    QString referencia;
};

// Stored amounts are turned into cents and below-zero ones raised to 0; slots with form 0 are
// dropped, so positions here count only the payments kept.
std::optional<std::vector<PagoGuardado>> PagosGuardados(db::Database& bd, const DocumentoVenta& doc, db::Error* error) {
    const auto guardados = shell::PagosGuardados(bd, doc.Numero, doc.Tipo, error);
    if (!guardados) return std::nullopt;
    std::vector<PagoGuardado> r;
    for (size_t i = 0; i < guardados->size(); ++i) {
        const shell::PagoGuardado& g = (*guardados)[i];
        PagoGuardado p{g.forma, std::max<qint64>(0, shell::Centavos(g.importe)), g.referencia};
        if (p.forma != 0) r.push_back(p);
    }
    return r;
}

// Whether another active sale document lists note `nota` among its payments.
std::optional<bool> NotaEnOtroDocumento(db::Database& bd, const DocumentoVenta& doc, qint64 nota, db::Error* error) {
    // One clause per payment slot: the first slot's form column has no suffix (FormaPago,
    // PagaObs1), the others FormaPago2/PagaObs2 and FormaPago3/PagaObs3. The reference is trimmed
    // and cast to an integer, the note number is bound once per slot, and only active T, F and E
    // documents other than this one count.
    const QString pago = QStringLiteral("(FormaPago%1 = %2 AND CAST(TRIM(PagaObs%3) AS INTEGER) = ?)");
    const QString forma = QString::number(venta::PagoNotaCredito);
    auto n = bd.scalar(QStringLiteral("SELECT count(*) FROM Venta WHERE Status = 1 AND Tipo IN ('T', 'F', 'E') AND "
                                      "NOT (Numero = ? AND Tipo = ?) AND (") +
                           pago.arg(QString(), forma, QStringLiteral("1")) + QStringLiteral(" OR ") +
                           pago.arg(QStringLiteral("2"), forma, QStringLiteral("2")) + QStringLiteral(" OR ") +
                           pago.arg(QStringLiteral("3"), forma, QStringLiteral("3")) + QStringLiteral(")"),
                       {doc.Numero, doc.Tipo, nota, nota, nota}, error);
    if (!n) return std::nullopt;
    return n->toLongLong() > 0;
}

// A note's share goes back as a note: on a cancellation (no `devolucion`) the note itself is
// spendable again when the document carries all of it, nothing was returned of it and nothing else
// it paid stands; otherwise a new note of exactly the share is made for the document's customer (a
// return always makes one, described by the return: the document it paid still stands).
bool DevuelveNota(db::Database& bd, const DocumentoVenta& doc, const QString& referencia, qint64 centavos,
                  const NotaNueva* devolucion, Entrega* entrega, db::Error* error) {
    // E.g. note 77 (Total 150.00, Status 2) paid all 15000 cents and no other active document
    // lists it: it goes back to Status 1 and into `notas`. If it paid only 5000 cents, its
    // reference is not a number, another document lists it, or the update touches no row, a new
    // note of 5000 cents is made instead.
    bool esNumero = false;
    const qint64 nota = referencia.toLongLong(&esNumero);
    if (esNumero && !devolucion) {
        auto total = bd.scalar(QStringLiteral("SELECT Total FROM NotaCredito WHERE Numero = ? AND Status = 2"), {nota},
                               error);
        if (!total) return false;
        // When the share is not the whole note, the note counts as in use, which sends the path to
        // a new note.
        const bool toda = total->isValid() && !total->isNull() && shell::Centavos(total->toDouble()) == centavos;
        const auto enUso = toda ? NotaEnOtroDocumento(bd, doc, nota, error) : std::optional<bool>(true);
        if (!enUso) return false;
        if (!*enUso) {
            int filas = 0;
            if (!bd.exec(QStringLiteral("UPDATE NotaCredito SET Status = 1 WHERE Numero = ? AND Status = 2"), {nota},
                         error, &filas))
                return false;
            if (filas == 1) {
                entrega->notas.push_back(nota);
                return true;
            }
        }
    }
    NotaNueva datos;
    if (devolucion) {
        datos = *devolucion;
    } else {
        auto ivap = bd.scalar(QStringLiteral("SELECT IVAP FROM Venta WHERE Numero = ? AND Tipo = ?"),
                              {doc.Numero, doc.Tipo}, error);
        if (!ivap) return false;
        datos.letra = doc.Tipo;
        datos.numero = doc.Numero;
        datos.cliente = doc.Cliente;
        datos.ivap = ivap->toInt();
        datos.descripcion = DescripcionCancelacion(doc.Tipo, doc.Numero);
    }
    // A negative number from GuardaNotaNueva is a failure, which stops the hand-back.
    const qint64 nueva = GuardaNotaNueva(bd, datos, centavos, error);
    if (nueva < 0) return false;
    entrega->notasNuevas.emplace_back(nueva, centavos);
    return true;
}

// The cut moves by what the customer is handed back by every form but the notes: a sale of the
// pending cut leaves it, so only the difference is a movement; a sale of a closed cut stays there
// and the whole hand-back is a money-out movement of the pending cut.
bool MovimientoDeBaja(db::Database& bd, const DocumentoVenta& doc, Entrega* entrega, db::Error* error) {
    // desde is what was already returned and hasta the total, so only the rest is handed back.
    // E.g. pending cut, total 10000 cents, paid 6000 cash and 4000 by note: otros 6000, adjustment
    // 4000, an entry of 40.00. Closed cut: adjustment -6000, an exit of 60.00.
    const auto devuelto = CentavosDevueltos(bd, doc.Tipo, doc.Numero, error);
    if (!devuelto) return false;
    const qint64 total = shell::Centavos(doc.Total);
    const auto otros = EntregaPagos(bd, doc, *devuelto, total, nullptr, entrega, error);
    if (!otros) return false;
    const qint64 ajuste = (doc.EnCorteCerrado() ? 0 : total) - *otros;
    if (ajuste == 0) return true;
    return shell::InsertaMovCaja(bd, double(std::llabs(ajuste)) / 100.0, ajuste > 0 ? MovEntrada : MovSalida,
                                 DescripcionCancelacion(doc.Tipo, doc.Numero), G().ClaveUsuario, error)
        .has_value();
}

// Steps in a single write transaction: re-check, stock back, then either freeing a day invoice's
// tickets or the hand-back, then the caller's own change, then commit; any failing step returns
// without committing.
template <class Cambio>
Baja EnTransaccion(db::Database& bd, qint64 numero, const QString& letra, bool cancelar, const db::LockWait& espera,
                   db::Error* error, Entrega* entrega, Cambio cambio) {
    db::Error local;
    db::Error* e = error ? error : &local;
    Entrega localEntrega;
    Entrega* dada = entrega ? entrega : &localEntrega;
    *dada = {};
    db::WriteTransaction tr(bd);
    // A wait stopped through `espera` comes back as Cancelada, which Escribe leaves without a
    // message.
    if (!tr.begin(espera, e)) return e->kind == db::ErrorKind::Cancelled ? Baja::Cancelada : Baja::Falla;
    DocumentoVenta doc;
    Baja b = Revisa(bd, numero, letra, cancelar, &doc, e);
    if (b != Baja::Hecha) return b;
    b = DevuelveExistencia(bd, doc, e);
    if (b != Baja::Hecha) return b;
    // A day invoice frees its tickets, with the flag set for a delete; other documents hand back
    // only while Status is 1, so deleting a cancelled document moves no money a second time.
    if (doc.EsFacturaDia() ? !LiberaTicketsFacturaDia(bd, numero, letra, !cancelar, e)
                           : doc.Status == 1 && !MovimientoDeBaja(bd, doc, dada, e))
        return Baja::Falla;
    if (!cambio(e)) return Baja::Falla;
    if (tr.commit(e)) return Baja::Hecha;
    *dada = {};
    return Baja::Falla;
}

}  // namespace

std::optional<DocumentoVenta> LeeDocumentoVenta(db::Database& bd, qint64 numero, const QString& letra,
                                                db::Error* error) {
    // A ticket whose FE is 2 also records whether it belongs to an active day invoice; a failure
    // of that lookup fails the whole read.
    auto r = venta::leerfactura(bd, numero, letra, error);
    if (!r) return std::nullopt;
    DocumentoVenta d;
    d.encontrado = r->encontrado;
    if (!d.encontrado) return d;
    const db::Row& c = r->encabezado;
    d.Numero = numero;
    d.Tipo = letra;
    d.Total = c.real(QStringLiteral("Total"));
    d.Cliente = c.text(QStringLiteral("Cliente"));
    d.Status = static_cast<int>(c.integer(QStringLiteral("Status")));
    d.IdCorte = c.integer(QStringLiteral("IdCorte"));
    d.FE = static_cast<int>(c.integer(QStringLiteral("FE")));
    if (d.Tipo == QLatin1String("T") && d.FE == 2) {
        const auto activa = TicketEnFacturaDiaActiva(bd, numero, error);
        if (!activa) return std::nullopt;
        d.facturaDiaActiva = *activa;
    }
    return d;
}

// The total is written with up to 15 significant digits, e.g. 1234.5 gives "1234.5"; lines are
// separated by CR LF.
QString TextoDocumento(const DocumentoVenta& doc) {
    return (doc.Tipo == QLatin1String("T") ? QStringLiteral("Ticket: ") : QStringLiteral("Factura: ")) +
           QString::number(doc.Numero) + QStringLiteral("\r\nImporte: ") +
           QString::number(doc.Total, 'g', 15) + QStringLiteral("\r\nCliente: ") + doc.Cliente;
}

// Not found, cancelled or day-invoice documents give an empty map. Amounts are compared in
// millionths: sold 0.3 less returns of 0.1 and 0.2 is 300000 - 300000 = 0, so nothing; sold 2 less
// 0.5 leaves 1.5.
std::optional<QMap<qint64, double>> ExistenciaPorDevolver(db::Database& bd, const DocumentoVenta& doc,
                                                          db::Error* error) {
    QMap<qint64, double> r;
    if (!doc.encontrado || doc.Status == 0 || doc.EsFacturaDia()) return r;
    auto vendido = bd.select(QStringLiteral("SELECT ClaveProducto, SUM(Cantidad) AS Cantidad FROM DetalleVenta "
                                            "WHERE Numero = ? AND TipoDocto = ? GROUP BY ClaveProducto"),
                             {doc.Numero, doc.Tipo}, error);
    if (!vendido) return std::nullopt;
    const auto devuelto = CantidadesDevueltas(bd, doc.Tipo, doc.Numero, error);
    if (!devuelto) return std::nullopt;
    for (const db::Row& f : *vendido) {
        const qint64 clave = f.integer(QStringLiteral("ClaveProducto"));
        // In millionths, so that returns of 0.1 and 0.2 leave nothing of a sold 0.3.
        const qint64 resto = std::llround(f.real(QStringLiteral("Cantidad")) * 1e6) -
                             std::llround(devuelto->value(clave, 0.0) * 1e6);
        if (resto > 0) r[clave] = static_cast<double>(resto) / 1e6;
    }
    return r;
}

// The first three kept payments fill slots 1 to 3; AplicaPagos and TramoPagado give each slot's
// part of the cents between desde and hasta. Note shares go through DevuelveNota, cash adds to
// efectivoCentavos, other forms are summed per form with their names. Returns everything handed
// back except notes.
std::optional<qint64> EntregaPagos(db::Database& bd, const DocumentoVenta& doc, qint64 desde, qint64 hasta,
                                   const NotaNueva* devolucion, Entrega* entrega, db::Error* error) {
    const auto pagos = PagosGuardados(bd, doc, error);
    if (!pagos) return std::nullopt;
    std::array<double, 5> importes{}, formas{};
    for (size_t i = 0; i < pagos->size() && i < 3; ++i) {
        importes[i + 1] = double((*pagos)[i].centavos) / 100.0;
        formas[i + 1] = (*pagos)[i].forma;
    }
    const qint64 total = shell::Centavos(doc.Total);
    const auto tramo = venta::TramoPagado(venta::AplicaPagos(importes, formas, total), formas, desde, hasta);
    // Whatever no payment covers (an older header without one) goes back in cash.
    qint64 otros = 0, cubierto = 0;
    for (size_t i = 0; i < pagos->size() && i < 3; ++i) {
        const PagoGuardado& p = (*pagos)[i];
        const qint64 da = tramo[i + 1];
        cubierto += da;
        if (da <= 0) continue;
        if (p.forma == venta::PagoNotaCredito) {
            if (!DevuelveNota(bd, doc, p.referencia, da, devolucion, entrega, error)) return std::nullopt;
            continue;
        }
        otros += da;
        if (p.forma == FormaEfectivo) {
            entrega->efectivoCentavos += da;
            continue;
        }
        auto mismo = std::find_if(entrega->formas.begin(), entrega->formas.end(),
                                  [&](const auto& f) { return f.first == p.forma; });
        if (mismo == entrega->formas.end()) {
            entrega->formas.emplace_back(p.forma, da);
            entrega->nombres.insert(p.forma, NombreFormaPago(bd, p.forma));
        } else {
            mismo->second += da;
        }
    }
    // The part of the range no payment covered goes back in cash; e.g. desde 0, hasta 10000,
    // covered 7000 adds 3000 cents. A negative desde counts as 0.
    const qint64 sinPago = std::max<qint64>(0, hasta - std::max(desde, qint64(0))) - cubierto;
    if (sinPago > 0) {
        entrega->efectivoCentavos += sinPago;
        otros += sinPago;
    }
    return otros;
}

// Names come from the global table first (for forms from 1 up to its size), then from
// Formasdepago, then "FORMA DE PAGO n"; a failed query falls through to that last text.
QString NombreFormaPago(db::Database& bd, int forma) {
    const EstadoGlobal& g = G();
    if (forma > 0 && forma < int(g.NombresFormaPago.size()) && !g.NombresFormaPago[size_t(forma)].trimmed().isEmpty())
        return g.NombresFormaPago[size_t(forma)].trimmed();
    const auto nombre = bd.scalar(QStringLiteral("SELECT Descripcion FROM Formasdepago WHERE TPago = ?"), {forma});
    if (nombre && nombre->isValid() && !nombre->isNull() && !nombre->toString().trimmed().isEmpty())
        return nombre->toString().trimmed();
    return QStringLiteral("FORMA DE PAGO ") + QString::number(forma);
}

// The cash line appears when there is cash, or when nothing else is handed back (then with a zero
// amount); each note line gives its number with five digits; lines are joined by \n.
QString TextoEntrega(const Entrega& entrega) {
    QStringList lineas;
    const bool otra = !entrega.formas.empty() || !entrega.notas.empty() || !entrega.notasNuevas.empty();
    if (entrega.efectivoCentavos > 0 || !otra)
        lineas << QStringLiteral("Entregue al cliente ") + venta::FormatoPesos(double(entrega.efectivoCentavos) / 100.0);
    for (const auto& [forma, centavos] : entrega.formas)
        lineas << QStringLiteral("Devuelva ") + venta::FormatoPesos(double(centavos) / 100.0) + QStringLiteral(" por ") +
                      entrega.nombres.value(forma, QStringLiteral("FORMA DE PAGO ") + QString::number(forma));
    for (qint64 nota : entrega.notas)
        lineas << QString::fromUtf8("La nota de crédito ") + shell::Formato(double(nota), QStringLiteral("00000")) +
                      QStringLiteral(" vuelve a estar disponible.");
    if (!entrega.notasNuevas.empty()) lineas << venta::TextoNotasNuevas(entrega.notasNuevas);
    return lineas.join(u'\n');
}

Baja CancelaDocumento(db::Database& bd, qint64 numero, const QString& letra, const db::LockWait& espera,
                      db::Error* error, Entrega* entrega) {
    // A cancel keeps the rows and only sets Status 0.
    return EnTransaccion(bd, numero, letra, true, espera, error, entrega, [&](db::Error* e) {
        return bd.exec(QStringLiteral("UPDATE Venta SET Status = 0 WHERE Numero = ? AND Tipo = ?"), {numero, letra}, e);
    });
}

Baja BorraDocumento(db::Database& bd, qint64 numero, const QString& letra, const db::LockWait& espera,
                    db::Error* error, Entrega* entrega) {
    // The delete passes cancelar false, so a closed cut refuses it and an already cancelled
    // document passes; both header and detail rows go.
    return EnTransaccion(bd, numero, letra, false, espera, error, entrega, [&](db::Error* e) {
        return bd.exec(QStringLiteral("DELETE FROM Venta WHERE Numero = ? AND Tipo = ?"), {numero, letra}, e) &&
               bd.exec(QStringLiteral("DELETE FROM DetalleVenta WHERE Numero = ? AND TipoDocto = ?"), {numero, letra},
                       e);
    });
}

// `doc` is reset first; an empty or zero number returns empty text without a message. An already
// cancelled document is still returned and shown after its message, leaving the decision to
// DaDeBaja.
QString Cancelacion::VerInfo(const QString& item, const QString& numeroTexto, std::optional<DocumentoVenta>* doc) {
    if (doc) doc->reset();
    if (numeroTexto.isEmpty()) return {};
    const auto numero = shell::EnteroTecleado(numeroTexto);
    if (!numero) {
        prompts->message(QString::fromUtf8("Numero de documento no válido."));
        return {};
    }
    if (*numero == 0) return {};
    db::Error e;
    // A paper invoice made before electronic invoicing was switched on is found as well.
    const QString letra = LetraConsulta(*bd, item, G().FacturaE, numeroTexto, *prompts,
                                        QString::fromUtf8("¿Tomar la factura electrónica?"),
                                        QStringLiteral("Cancelar documento."));
    // An empty letter from LetraConsulta means the lookup stops, with no further message here.
    if (letra.isEmpty()) return {};
    auto d = LeeDocumentoVenta(*bd, *numero, letra, &e);
    if (!d) {
        prompts->message(e.message, ui::Icon::Critical);
        return {};
    }
    if (!d->encontrado) {
        prompts->message(NombreDocumento(letra).noEncontrado());
        return {};
    }
    if (doc) *doc = d;
    if (d->Status == 0) prompts->message(NombreDocumento(letra).yaCancelado());
    return TextoDocumento(*d);
}

// Refuses while any sale screen other than Facturación is open, or without the branch files; an
// empty number passes as 0.
bool Cancelacion::Revisa(const QString& tituloVenta, const QString& numeroTexto, qint64* numero) {
    if (!tituloVenta.isEmpty() && tituloVenta != TituloVentas) {
        prompts->message(QStringLiteral("Cierre la pantalla de ") + tituloVenta +
                         QStringLiteral(" antes de entrar a este proceso."));
        return false;
    }
    if (!shell::ExisteBDSucursal() || !bd) {
        prompts->message(QStringLiteral("No se encontraron los archivos de datos para la sucursal."), ui::Icon::Critical);
        return false;
    }
    if (numeroTexto.isEmpty()) {
        *numero = 0;
        return true;
    }
    const auto n = shell::EnteroTecleado(numeroTexto);
    if (!n) {
        prompts->message(QString::fromUtf8("Numero de documento no válido."));
        return false;
    }
    *numero = *n;
    return true;
}

// The status bar is cleared first; only Hecha returns true, and EnCorte and Cancelada show nothing
// here.
bool Cancelacion::Escribe(Baja b, const QString& letra, const db::Error& e) {
    if (estado) estado(QString());
    switch (b) {
    case Baja::Hecha: return true;
    case Baja::NoEncontrada: prompts->message(NombreDocumento(letra).noEncontrado()); break;
    case Baja::YaCancelada: prompts->message(NombreDocumento(letra).yaCancelado()); break;
    case Baja::EnFacturaDia:
        prompts->message(MensajeEnFacturaDia());
        break;
    case Baja::EnCorte: break;  // told by DaDeBaja, which knows the cut
    case Baja::Cancelada: break;
    case Baja::Falla:
        prompts->message(QString::fromUtf8("No se pudo completar la operación.\n") + e.message, ui::Icon::Critical);
        break;
    }
    return false;
}

// The steps both commands share; `borrar` picks the delete's texts and writes.
bool Cancelacion::DaDeBaja(bool borrar, const QString& item, const QString& numeroTexto, const QString& tituloVenta,
                           QString* info) {
    qint64 numero = 0;
    if (!Revisa(tituloVenta, numeroTexto, &numero)) return false;
    std::optional<DocumentoVenta> doc;
    const QString texto = numero == 0 ? QString() : VerInfo(item, numeroTexto, &doc);
    if (info) *info = texto;
    // The question must stand beside the document it is about, never the one looked up before.
    if (informa) informa(texto);
    // Without a document the name comes from the menu item's letter, so the not-found message
    // still says ticket or invoice.
    const NombreDocumento nombre(doc ? doc->Tipo : LetraTipoDocumento(item, G().FacturaE));
    if (!doc) {
        prompts->message(borrar ? QStringLiteral("No se encontro información ") + nombre.del() + u'.'
                                : QString::fromUtf8("No se encontró información del Folio."));
        return false;
    }
    // VerInfo has said that it is cancelled; only the delete goes on with such a document.
    if (!borrar && doc->Status == 0) return false;
    if (doc->EnFacturaDia()) return Escribe(Baja::EnFacturaDia, doc->Tipo, {});
    const QString n = Numero(numeroTexto);
    // Checked before the question; EnTransaccion checks again under the lock.
    if (borrar && doc->EnCorteCerrado()) {
        prompts->message(MensajeEnCorte(nombre, n, doc->IdCorte));
        return false;
    }
    const QString pregunta = borrar ? QStringLiteral("Desea borrar ") + nombre.el() + u' ' + n + QStringLiteral(" ?")
                                    : QStringLiteral("Desea dar de baja el Folio: ") + n + QStringLiteral(" ?");
    if (prompts->question(pregunta, QStringLiteral("Confirmar.")) != ui::Answer::Yes) return false;
    if (estado) estado(QStringLiteral("Actualizando..."));
    db::Error e;
    Entrega entrega;
    const Baja b = borrar ? BorraDocumento(*bd, numero, doc->Tipo, espera, &e, &entrega)
                          : CancelaDocumento(*bd, numero, doc->Tipo, espera, &e, &entrega);
    // A cut closed by another terminal since the document was read.
    if (b == Baja::EnCorte) prompts->message(MensajeEnCorte(nombre, n, 0));
    if (!Escribe(b, doc->Tipo, e)) return false;
    // A day invoice hands nothing back: its tickets were paid.
    const QString entregado = doc->EsFacturaDia() ? QString() : QStringLiteral("\n") + TextoEntrega(entrega);
    prompts->message((borrar ? QStringLiteral("Los datos ") + nombre.del() + u' ' + n + QStringLiteral(" se han borrado.")
                             : nombre.dadoDeBaja(n)) +
                     entregado);
    return true;
}

bool Cancelacion::Cancela(const QString& item, const QString& numeroTexto, const QString& tituloVenta, QString* info) {
    return DaDeBaja(false, item, numeroTexto, tituloVenta, info);
}

bool Cancelacion::Borra(const QString& item, const QString& numeroTexto, const QString& tituloVenta, QString* info) {
    return DaDeBaja(true, item, numeroTexto, tituloVenta, info);
}

}  // namespace caja
