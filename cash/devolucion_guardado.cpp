#include "cash/devolucion_guardado.h"

#include "cash/cancelacion.h"
#include "cash/devolucion_comprobante.h"
#include "cash/devolucion_entrega.h"
#include "cash/facturadia.h"
#include "sale/documentos.h"
#include "sale/folios.h"
#include "shell/estado.h"
#include "shell/rutinas_bd.h"
#include "shell/texto.h"

#include <QDateTime>

#include <cmath>

namespace caja {

namespace {

constexpr int MovSalida = 2;  // money out of the drawer

// Half a millionth of slack, in reals: a quantity near the reader's bound has no millionths in 64 bits.
bool Excede(double devuelto, double cantidad, double vendido) { return devuelto + cantidad - vendido > 5e-7; }

}  // namespace

TipoDevolucion TipoDevolucionDe(const QString& item) {
    return item == QString::fromUtf8("Devolución a Nota crédito") ? TipoDevolucion::NotaCredito
                                                                   : TipoDevolucion::Efectivo;
}

DevolucionGuardada GuardaDevolucion(db::Database& bd, const Devolucion& dev, TipoDevolucion tipo,
                                    const QString& causa, const db::LockWait& espera) {
    DevolucionGuardada r;
    const VentaConsultada& v = dev.venta();
    db::WriteTransaction tr(bd);
    if (!tr.begin(espera, &r.error)) {
        r.cancelado = r.error.kind == db::ErrorKind::Cancelled;
        return r;
    }

    // A file no return of this version wrote to yet gets the column that names each sold line.
    if (!AseguraLineaVendida(bd, &r.error)) return r;
    // Read again under the write lock: the document may have been cancelled or returned from
    // another terminal since it was looked up.
    auto status = bd.scalar(QStringLiteral("SELECT Status FROM Venta WHERE Numero = ? AND Tipo = ?"),
                            {v.Numero, v.Tipo}, &r.error);
    if (!status) return r;
    if (status->isNull() || status->toInt() != 1) {
        db::fail(&r.error, db::ErrorKind::Other, QString::fromUtf8("El estatus de la venta no es válido."));
        return r;
    }
    if (v.Tipo == QLatin1String("T")) {
        const auto enFactura = TicketEnFacturaDiaActiva(bd, v.Numero, &r.error);
        if (!enFactura) return r;
        if (*enFactura) {
            db::fail(&r.error, db::ErrorKind::Other, MensajeEnFacturaDia());
            return r;
        }
    }
    // What came back of each line by now, read from the same lines the lookup showed.
    std::vector<LineaDocumento> vendidas;
    for (const LineaVendida& l : dev.lineas()) vendidas.push_back({l.ClaveProducto, l.Cantidad, l.PPrecioUnit});
    std::vector<qint64> pagadoLinea;
    const auto devuelto = DevueltoPorLinea(bd, v.Tipo, v.Numero, vendidas, &pagadoLinea, &r.error);
    if (!devuelto) return r;
    for (const LineaDevolucion& p : dev.pendientes()) {
        const size_t i = size_t(p.Linea);
        if (i >= vendidas.size() || Excede((*devuelto)[i], p.Cantidad, vendidas[i].Cantidad)) {
            r.excede = true;
            db::fail(&r.error, db::ErrorKind::Other, QStringLiteral("Cantidad excede a la de la compra."));
            return r;
        }
    }

    // Valued against what is back and paid by now, so two returns of one document never pay the
    // same units.
    const auto pagado = CentavosDevueltos(bd, v.Tipo, v.Numero, &r.error);
    if (!pagado) return r;
    const std::vector<LineaDevolucion> lineas = dev.PendientesValoradas(*devuelto, pagadoLinea);
    qint64 centavos = 0;
    for (const LineaDevolucion& p : lineas) centavos += p.Centavos;

    const EstadoGlobal& g = G();
    const QDateTime ahora = QDateTime::currentDateTime();
    const qint64 entrada = sale::TomaFolios(bd, sale::FolioInventario, 1, &r.error);
    if (entrada < 0) return r;
    if (!shell::InsertaEInventario(bd, entrada, ahora, QStringLiteral("Devolucion:") + causa, 0, g.ClaveUsuario, 0,
                                   g.SucursalActual, 0, MovtoDevolucion, DoctoDevolucion(v.Tipo, v.Numero),
                                   &r.error))
        return r;
    // Each return line names the sold line it came from; OrdenCap keeps its place in the return.
    for (size_t k = 0; k < lineas.size(); ++k) {
        const LineaDevolucion& p = lineas[k];
        auto existe = bd.scalar(QStringLiteral("SELECT count(*) FROM Producto WHERE ClaveProducto = ?"),
                                {p.ClaveProducto}, &r.error);
        if (!existe) return r;
        if (existe->toInt() == 0) {
            db::fail(&r.error, db::ErrorKind::NotFound,
                     QString::fromUtf8("El producto %1 ya no existe en el catálogo.").arg(p.ClaveProducto));
            return r;
        }
        if (!bd.exec(QStringLiteral("INSERT INTO DEInventario (Numero, ClaveProducto, Cantidad, PUnitario, OrdenCap, "
                                    "Comentario, LineaVendida) VALUES (?, ?, ?, ?, ?, '', ?)"),
                     {entrada, p.ClaveProducto, p.Cantidad, p.PUnitario, qint64(k) + 1, p.Linea + 1}, &r.error))
            return r;
        if (!sale::CambiaExistencia(bd, p.ClaveProducto, p.Cantidad, true, nullptr, &r.error)) return r;
    }

    // A note made for this return is described by it, whichever way it was made, and carries its
    // lines when it is worth the whole return. It carries the sold document's tax rate, so it prints the tax that was charged, and its
    // customer's key, as the counter's notes do: the printout finds the address by it.
    NotaNueva nota;
    nota.letra = v.Tipo;
    nota.numero = v.Numero;
    nota.cliente = v.Cliente;
    nota.ivap = v.IVAP;
    nota.descripcion = DescripcionNotaDevolucion(entrada, v.Tipo, v.Numero);
    nota.lineas = lineas;
    nota.centavosLineas = centavos;
    if (tipo == TipoDevolucion::NotaCredito) {
        r.NumeroNota = GuardaNotaNueva(bd, nota, centavos, &r.error);
        if (r.NumeroNota < 0) return r;
        r.entrega.notasNuevas.emplace_back(r.NumeroNota, centavos);
        if (!shell::InsertaMovCaja(bd, 0, MovSalida,
                                   QStringLiteral("Dev. NOTA CREDITO V:") + v.Tipo + QString::number(v.Numero),
                                   g.ClaveUsuario, &r.error))
            return r;
    } else {
        // Handed back as it was paid: a note's share as a note, a card's named as the card, only
        // the cash share as cash. All but the notes leave the cut.
        const auto doc = LeeDocumentoVenta(bd, v.Numero, v.Tipo, &r.error);
        if (!doc) return r;
        const auto otros = EntregaPagos(bd, *doc, *pagado, *pagado + centavos, &nota, &r.entrega, &r.error);
        if (!otros) return r;
        if (!shell::InsertaMovCaja(bd, double(*otros) / 100.0, MovSalida,
                                   QStringLiteral("Dev. EFECTIVO V:") + QString::number(v.Numero), g.ClaveUsuario,
                                   &r.error))
            return r;
    }
    // What went back by each form is kept with the return: its voucher prints it, now and later.
    if (!GuardaEntregaDevolucion(bd, entrada, r.entrega, &r.error)) return r;
    if (!tr.commit(&r.error)) return r;
    r.NumeroEntrada = entrada;
    r.ok = true;
    return r;
}

bool cmdGuardar(db::Database& bd, Devolucion& dev, TipoDevolucion tipo, const QString& causa,
                ui::Prompts& prompts, const db::LockWait& espera) {
    if (!dev.HayVenta() || dev.lineas().empty()) {
        prompts.message(QStringLiteral("No ha consultado productos de una venta."));
        return false;
    }
    if (dev.pendientes().empty()) {
        prompts.message(QStringLiteral("No a seleccionado productos a devolver."));
        return false;
    }
    const DevolucionGuardada r = GuardaDevolucion(bd, dev, tipo, causa, espera);
    if (!r.ok) {
        if (r.excede)
            prompts.message(QStringLiteral("Cantidad excede a la de la compra."));
        else if (r.cancelado)
            prompts.message(QString::fromUtf8("No se grabó la devolución."));
        else
            prompts.message(QString::fromUtf8("No se grabó la devolución.\n") + r.error.message, ui::Icon::Critical);
        return false;
    }
    dev.NumeroEntrada = r.NumeroEntrada;
    dev.NumeroNota = r.NumeroNota;
    // The return is stored whatever the printer does; a failed voucher is told once, with the way
    // to print it again by its number.
    ImprimeDevolucion(bd, r.NumeroEntrada, prompts, true);
    if (tipo == TipoDevolucion::NotaCredito) {
        prompts.message(QString::fromUtf8("Se ha grabado su devolución. Se generó una nota de credito con el Num: ") +
                        shell::Formato(static_cast<double>(r.NumeroNota), QStringLiteral("00000")));
    } else {
        // The message names what the voucher prints: what the save stored.
        db::Error e;
        const auto guardada = EntregaDevolucion(bd, r.NumeroEntrada, &e);
        prompts.message(QString::fromUtf8("Se ha grabado su devolución. Se generó devolucion a EFECTIVO  ") +
                        QStringLiteral("\n") + TextoEntrega(guardada ? guardada->entrega : r.entrega));
    }
    const qint64 entrada = r.NumeroEntrada, nota = r.NumeroNota;
    dev.NuevaDevolucion();
    dev.NumeroEntrada = entrada;
    dev.NumeroNota = nota;
    return true;
}

}  // namespace caja
