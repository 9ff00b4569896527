/*
 * Writes sale documents into the branch database: Venta headers, DetalleVenta lines stamped with
 * the document's letter and number, stock movements and print-server requests. GuardaDocumento
 * does a whole save inside one write transaction, and commits only when every step succeeded. It
 * takes consecutive numbers from the class's folio row and splits the payments over the documents
 * with RepartePagos. For each document it writes the header, checks and stamps the lines, moves
 * stock and adds the request, then runs the caller's Extra step. The single-header helpers take
 * one number and write one header without a transaction of their own.
 */
#include "sale/documentos.h"

#include "platform/money/money.h"
#include "printing/importes.h"
#include "sale/folios.h"
#include "sale/pago.h"
#include "shell/conexion.h"
#include "shell/estado.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace sale {

namespace {

// An invalid date is replaced by the current time and stored as "yyyy-MM-dd HH:mm:ss" text.
QString Fecha(const QDateTime& fecha) {
    const QDateTime f = fecha.isValid() ? fecha : QDateTime::currentDateTime();
    return f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SeisDigitos(qint64 numero) {
    // The sign stays outside the padding: 42 gives "000042" and -42 gives "-000042".
    const QString cifras = QStringLiteral("%1").arg(numero < 0 ? -numero : numero, 6, 10, QChar('0'));
    return numero < 0 ? QStringLiteral("-") + cifras : cifras;
}

}  // namespace

ClaseDocumento ClaseFactura(int tipo) {
    // Any type other than TipoFactura counts as an electronic invoice.
    return tipo == TipoFactura ? ClaseDocumento::Factura : ClaseDocumento::FacturaE;
}

QString LetraDocumento(ClaseDocumento clase) {
    // Only tickets, invoices, electronic invoices and quotations get a letter. EnVenta relies on
    // this, so the other classes never get a Venta header.
    switch (clase) {
    case ClaseDocumento::Ticket: return QStringLiteral("T");
    case ClaseDocumento::Factura: return QStringLiteral("F");
    case ClaseDocumento::FacturaE: return QStringLiteral("E");
    case ClaseDocumento::Cotizacion: return QStringLiteral("C");
    default: return {};
    }
}

// A value outside the listed classes gives -1.
int FilaFolioDe(ClaseDocumento clase) {
    switch (clase) {
    case ClaseDocumento::Ticket: return FolioTicket;
    case ClaseDocumento::Factura: return FolioFactura;
    case ClaseDocumento::FacturaE: return FolioFacturaE;
    case ClaseDocumento::Cotizacion: return FolioCotizacion;
    case ClaseDocumento::NotaCredito: return FolioNotaCredito;
    case ClaseDocumento::Inventario: return FolioInventario;
    case ClaseDocumento::VentaCredito: return FolioVentaCredito;
    }
    return -1;
}

bool EnVenta(ClaseDocumento clase) { return !LetraDocumento(clase).isEmpty(); }

// Copies the session's employee, branch, terminal, seller, payment condition, IVA and the three
// payment slots. Total, Cliente, Descuento, Observacion and Fecha stay at their defaults for the
// caller to fill.
DatosEncabezado EncabezadoDesdeEstado() {
    const EstadoGlobal& g = G();
    DatosEncabezado d;
    d.Empleado = g.ClaveUsuario;
    d.Sucursal = g.SucursalActual;
    d.Terminal = g.TerminalActual;
    d.Vendedor = g.VendedorVenta;
    d.CondicionPago = g.CondicionPagoSel;
    d.IVAP = g.PorcentajeIVA;
    d.ImportesPago = g.ImportesPago;
    d.FormaPagoSel = g.FormaPagoSel;
    d.ReferenciasPago = g.ReferenciasPago;
    return d;
}

// Copies the sale's header once per document, with that document's total, and then decides what
// each copy stores as payments. Payment slots are numbered 1 to 3. aplicado.pagado holds, in
// cents, what each slot paid against the sum of the totals.
std::vector<DatosEncabezado> RepartePagos(const DatosEncabezado& venta, const std::vector<double>& totales) {
    const size_t k = totales.size();
    std::vector<DatosEncabezado> partes(k, venta);
    for (size_t i = 0; i < k; ++i) partes[i].Total = totales[i];
    // With no documents there is nothing to split.
    if (k == 0) return partes;
    qint64 totalVenta = 0;
    // A negative total counts as zero in what the payments must cover.
    for (double t : totales) totalVenta += std::max<qint64>(0, money::centavos(t));
    const venta::PagoAplicado aplicado = venta::AplicaPagos(venta.ImportesPago, venta.FormaPagoSel, totalVenta);
    auto esNota = [&](size_t slot) { return int(venta.FormaPagoSel[slot]) == venta::PagoNotaCredito; };
    auto esEfectivo = [&](size_t slot) { return int(venta.FormaPagoSel[slot]) == venta::PagoEfectivo; };
    if (k == 1) {
        // One document keeps what was handed over in cash, so its ticket says the change; every other
        // form is stored as what it paid (a note's rest is a note of its own, never this sale's).
        for (size_t slot = 1; slot <= 3; ++slot)
            if (venta.FormaPagoSel[slot] != 0 && !esEfectivo(slot))
                partes[0].ImportesPago[slot] = double(aplicado.pagado[slot]) / 100.0;
        return partes;
    }
    // falta holds each document's cents that are still uncovered.
    std::vector<qint64> falta(k);
    for (size_t i = 0; i < k; ++i) falta[i] = std::max<qint64>(0, money::centavos(totales[i]));
    // share[i][slot]: cents of payment `slot` that document i carries. What each payment paid covers
    // the parts in order, notes first, so each part carries exactly its total.
    std::vector<std::array<qint64, 5>> parte(k, std::array<qint64, 5>{});
    // A slot's paid cents fill the documents in order. For example, with totals of 100.00 and
    // 50.00, a note paying 12000 and cash paying 3000: the note gives 10000 to the first and 2000
    // to the second, then the cash gives 3000 to the second.
    auto reparte = [&](size_t slot) {
        qint64 resto = aplicado.pagado[slot];
        for (size_t i = 0; i < k && resto > 0; ++i) {
            const qint64 toma = std::min(resto, falta[i]);
            parte[i][slot] += toma;
            falta[i] -= toma;
            resto -= toma;
        }
    };
    // Credit-note slots are spread in the first pass (notas 1) and every other form in the second.
    for (int notas = 1; notas >= 0; --notas)
        for (size_t slot = 1; slot <= 3; ++slot)
            if (venta.FormaPagoSel[slot] != 0 && esNota(slot) == (notas == 1)) reparte(slot);
    // Each document's slots are rebuilt from 1, keeping only the slots that gave it cents, with
    // their references. A document paid only by slot 2 therefore stores that payment as its first.
    for (size_t i = 0; i < k; ++i) {
        DatosEncabezado& d = partes[i];
        d.ImportesPago = {};
        d.FormaPagoSel = {};
        d.ReferenciasPago = {};
        size_t n = 1;
        for (size_t slot = 1; slot <= 3; ++slot) {
            if (venta.FormaPagoSel[slot] == 0 || parte[i][slot] <= 0) continue;
            d.ImportesPago[n] = double(parte[i][slot]) / 100.0;
            d.FormaPagoSel[n] = venta.FormaPagoSel[slot];
            d.ReferenciasPago[n] = venta.ReferenciasPago[slot];
            ++n;
        }
    }
    return partes;
}

std::vector<double> TotalesPartes(const std::vector<double>& totales, double totalVenta) {
    // The sale's cents spread over the parts by what each costs: none below zero, all of them the
    // sale to the cent.
    std::vector<double> pesos;
    // Each part weighs its total in cents, and a negative total weighs nothing.
    for (double t : totales) pesos.push_back(std::max(0.0, t) * 100.0);
    std::vector<double> r;
    for (qint64 c : printing::Reparte(std::max<qint64>(0, money::centavos(totalVenta)), pesos))
        r.push_back(double(c) / 100.0);
    return r;
}

// The set and order of columns depend on the class. A ticket puts Vendedor before Total and has no
// CondicionPago or ObsVenta. A quotation has no Vendedor. Payment 1 is always stored, while
// payments 2 and 3 are stored only when their form is set.
std::vector<std::pair<QString, QVariant>> ColumnasEncabezado(ClaseDocumento clase, qint64 numero,
                                                             const DatosEncabezado& d) {
    std::vector<std::pair<QString, QVariant>> c;
    const bool ticket = clase == ClaseDocumento::Ticket;
    const bool cotizacion = clase == ClaseDocumento::Cotizacion;
    // An empty observation is stored as a single space.
    const QString obs = d.Observacion.isEmpty() ? QStringLiteral(" ") : d.Observacion;
    // What is stored is what was charged: whole cents, never the sub-cent sum of the lines.
    const double total = money::redondea(d.Total, 2);

    c.emplace_back(QStringLiteral("Tipo"), LetraDocumento(clase));
    c.emplace_back(QStringLiteral("Empleado"), d.Empleado);
    c.emplace_back(QStringLiteral("Sucursal"), d.Sucursal);
    c.emplace_back(QStringLiteral("Terminal"), d.Terminal);
    c.emplace_back(QStringLiteral("Cliente"), d.Cliente);
    c.emplace_back(QStringLiteral("Fecha"), Fecha(d.Fecha));
    if (ticket) {
        c.emplace_back(QStringLiteral("Vendedor"), d.Vendedor);
        c.emplace_back(QStringLiteral("Total"), total);
    } else {
        c.emplace_back(QStringLiteral("Total"), total);
        if (!cotizacion) c.emplace_back(QStringLiteral("Vendedor"), d.Vendedor);
        c.emplace_back(QStringLiteral("CondicionPago"), d.CondicionPago);
    }
    c.emplace_back(QStringLiteral("Descuento"), d.Descuento);
    c.emplace_back(QStringLiteral("Numero"), numero);
    c.emplace_back(QStringLiteral("IVAP"), d.IVAP);
    c.emplace_back(QStringLiteral("Pagacon"), d.ImportesPago[1]);
    c.emplace_back(QStringLiteral("FormaPago"), d.FormaPagoSel[1]);
    if (!ticket) c.emplace_back(QStringLiteral("ObsVenta"), obs);
    c.emplace_back(QStringLiteral("PagaObs1"), d.ReferenciasPago[1]);
    for (int i = 2; i <= 3; ++i) {
        if (d.FormaPagoSel[i] == 0) continue;
        const QString n = QString::number(i);
        c.emplace_back(QStringLiteral("Pagacon") + n, d.ImportesPago[i]);
        c.emplace_back(QStringLiteral("FormaPago") + n, d.FormaPagoSel[i]);
        c.emplace_back(QStringLiteral("PagaObs") + n, d.ReferenciasPago[i]);
    }
    // An empty reference is stored as a zero-length text, not as Null.
    for (auto& [nombre, valor] : c)
        if (valor.typeId() == QMetaType::QString && valor.toString().isNull())
            valor = QString(QLatin1String(""));
    return c;
}

bool EscribeEncabezado(db::Database& bd, ClaseDocumento clase, qint64 numero,
                       const DatosEncabezado& datos, db::Error* error) {
    // A class without a letter is refused before the database is touched.
    if (!EnVenta(clase))
        return db::fail(error, db::ErrorKind::Other,
                     QStringLiteral("Este documento no se guarda en la tabla Venta."));
    const auto columnas = ColumnasEncabezado(clase, numero, datos);
    QStringList nombres, marcas;
    QVariantList valores;
    // Each column gets a bound placeholder, so the values never become part of the SQL text.
    for (const auto& [nombre, valor] : columnas) {
        nombres << nombre;
        marcas << QStringLiteral("?");
        valores << valor;
    }
    return bd.exec(QStringLiteral("INSERT INTO Venta (%1) VALUES (%2)")
                       .arg(nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                   valores, error);
}

namespace {

bool ObtenerEncabezado(db::Database& bd, ClaseDocumento clase, const DatosEncabezado& datos,
                       Documento& doc, db::Error* error) {
    // The number stays -1 until the header is written, so a failure leaves the document marked as
    // not obtained.
    doc.NumeroDocumento = -1;
    const qint64 numero = TomaFolios(bd, FilaFolioDe(clase), 1, error);
    if (numero < 0) return false;
    if (!EscribeEncabezado(bd, clase, numero, datos, error)) return false;
    doc.NumeroDocumento = numero;
    doc.TipoDocumento = LetraDocumento(clase);
    return true;
}

}  // namespace

// tipo chooses invoice or electronic invoice through ClaseFactura.
bool ObtenerRem(db::Database& bd, int tipo, const DatosEncabezado& datos, Documento& doc,
                db::Error* error) {
    return ObtenerEncabezado(bd, ClaseFactura(tipo), datos, doc, error);
}

bool ObtenerRemT(db::Database& bd, const DatosEncabezado& datos, Documento& doc, db::Error* error) {
    return ObtenerEncabezado(bd, ClaseDocumento::Ticket, datos, doc, error);
}

bool ObtenerFCot(db::Database& bd, int /*tipo*/, const DatosEncabezado& datos, Documento& doc,
                 db::Error* error) {
    return ObtenerEncabezado(bd, ClaseDocumento::Cotizacion, datos, doc, error);
}

// Updates a stored quotation's header in a transaction of its own, on the main file only. Exactly
// one row must change: zero changed rows is reported as a missing quotation. Any return before
// commit leaves nothing committed.
bool GuardaCotizacion(db::Database& bd, qint64 numero, const DatosEncabezado& datos, const db::LockWait& espera,
                      db::Error* error) {
    db::WriteTransaction tr(bd);
    if (!tr.begin(espera, error, db::WriteScope::MainFile)) return false;
    int filas = 0;
    if (!bd.exec(QStringLiteral("UPDATE Venta SET Cliente = ?, Descuento = ?, Total = ?, ObsVenta = ? WHERE Numero = ? "
                                "AND Tipo = 'C'"),
                 {datos.Cliente, datos.Descuento, money::redondea(datos.Total, 2),
                  datos.Observacion.isEmpty() ? QStringLiteral(" ") : datos.Observacion, numero},
                 error, &filas))
        return false;
    if (filas != 1)
        return db::fail(error, db::ErrorKind::NotFound,
                        QString::fromUtf8("La cotización %1 no está guardada.").arg(numero));
    return tr.commit(error);
}

// For example, a ticket with prefix "A" and number 42 gives "Ticket: A 000042". Any class other
// than ticket and quotation is titled "Factura: ".
QString TextoRem(ClaseDocumento clase, const QString& prefijo, qint64 numero) {
    QString titulo;
    switch (clase) {
    case ClaseDocumento::Ticket: titulo = QStringLiteral("Ticket: "); break;
    case ClaseDocumento::Cotizacion: titulo = QStringLiteral("COTIZ: "); break;
    default: titulo = QStringLiteral("Factura: "); break;
    }
    return titulo + prefijo + QStringLiteral(" ") + SeisDigitos(numero);
}

QString TextoRemInicial(qint64 valorFolioFactura) {
    // For example, 150 gives "F:150".
    return QStringLiteral("F:") + QString::number(valorFolioFactura);
}

// --- stock ---

bool EscribeExis(db::Database& bd, qint64 idLinea, MovimientoExis mov, bool sumar,
                 const Documento& doc, double* nuevo, db::Error* error) {
    // Stamps the line and returns its product and quantity in one statement. An empty result means
    // the line is gone. The stamp is applied even when no stock moves.
    auto filas = bd.select(QStringLiteral("UPDATE DetalleVenta SET TipoDocto = ?, Numero = ? "
                                          "WHERE IdLinea = ? RETURNING ClaveProducto, Cantidad"),
                           {doc.TipoDocumento, doc.NumeroDocumento, idLinea}, error);
    if (!filas) return false;
    if (filas->empty())
        return db::fail(error, db::ErrorKind::NotFound,
                     QStringLiteral("La línea %1 del documento ya no existe.").arg(idLinea));
    if (mov == MovimientoExis::Ninguno) return true;
    const db::Row& linea = filas->front();
    const double cantidad = linea.real(QStringLiteral("Cantidad"));
    // Salida subtracts the quantity; any other movement except Ninguno adds it. sumar is passed
    // through unchanged.
    const double delta = mov == MovimientoExis::Salida ? -cantidad : cantidad;
    return CambiaExistencia(bd, linea.value(QStringLiteral("ClaveProducto")), delta, sumar, nuevo,
                            error);
}

// Wraps EscribeExis in a write transaction on the branch file. EscribeExis opens none itself.
bool ActualizaExis(db::Database& bd, qint64 idLinea, MovimientoExis mov, bool sumar,
                   const Documento& doc, const db::LockWait& espera, double* nuevo,
                   db::Error* error) {
    db::WriteTransaction tr(bd);
    // Stock and lines live in the branch file alone.
    if (!tr.begin(espera, error, db::WriteScope::MainFile)) return false;
    if (!EscribeExis(bd, idLinea, mov, sumar, doc, nuevo, error)) return false;
    return tr.commit(error);
}

// --- print server ---

bool InsertaRegServImp(db::Database& bd, int tipo, qint64 numero, int terminal, db::Error* error) {
    // tipo goes to FolioSolicita, the document number to valordev, plus the terminal.
    return bd.exec(QStringLiteral("INSERT INTO Solicitafolios (FolioSolicita, valordev, Terminal) "
                                  "VALUES (?, ?, ?)"),
                   {tipo, numero, terminal}, error);
}

bool InsertaRegServImp(int tipo, qint64 numero, db::Error* error) {
    const int sucursal = G().SucursalActual;
    // Branch numbers outside 0..10 are refused before the database is opened.
    if (sucursal < 0 || sucursal > 10)
        return db::fail(error, db::ErrorKind::Other,
                     QStringLiteral("La sucursal %1 no es válida.").arg(sucursal));
    db::Database* bd = shell::BDSucursal(error);
    if (!bd) return false;
    return InsertaRegServImp(*bd, tipo, numero, G().TerminalActual, error);
}

// --- the save ---

namespace {

// A line can go into a document only while it is still pending: Numero 0, or a line of a stored
// quotation being sold (letter C and the number of a quotation header). A line already stamped for
// another document, or handed in twice, is never sold again. All the lines are looked at in one
// read, which also gives each line's product and quantity for the stock (the write transaction
// holds the branch file, so they stay as read).
struct LineaLeida {
    // The product key exactly as read, passed on unchanged to CambiaExistencia.
    QVariant clave;
    double cantidad = 0;
};
bool LineasPendientes(db::Database& bd, const std::vector<qint64>& ids, QHash<qint64, LineaLeida>* leidas,
                      db::Error* error) {
    // An empty list passes without a query.
    if (ids.empty()) return true;
    QStringList marcas;
    QVariantList valores;
    for (qint64 id : ids) {
        marcas << QStringLiteral("?");
        valores << id;
    }
    // DeCotizacion is 1 when the line's number matches a stored quotation header.
    auto filas = bd.select(
        QStringLiteral("SELECT d.IdLinea, d.Numero, d.TipoDocto, d.ClaveProducto, d.Cantidad, EXISTS (SELECT 1 "
                       "FROM Venta v WHERE v.Tipo = 'C' AND v.Numero = d.Numero) AS DeCotizacion FROM "
                       "DetalleVenta d WHERE d.IdLinea IN (%1)")
            .arg(marcas.join(QLatin1Char(','))),
        valores, error);
    if (!filas) return false;
    QHash<qint64, const db::Row*> porId;
    // The pointers point into filas and are valid only within this call.
    for (const db::Row& f : *filas) porId.insert(f.integer(QStringLiteral("IdLinea")), &f);
    QSet<qint64> vistas;
    // The requested ids are walked in order, so an id given twice fails on its second occurrence.
    for (qint64 id : ids) {
        const db::Row* linea = porId.value(id);
        if (!linea)
            return db::fail(error, db::ErrorKind::NotFound,
                            QStringLiteral("La línea %1 del documento ya no existe.").arg(id));
        const qint64 numero = linea->integer(QStringLiteral("Numero"));
        const bool pendiente =
            numero == 0 || (linea->text(QStringLiteral("TipoDocto")) == QLatin1String("C") &&
                            linea->integer(QStringLiteral("DeCotizacion")) != 0);
        if (!pendiente || vistas.contains(id))
            return db::fail(error, db::ErrorKind::Other,
                            QStringLiteral("La línea %1 ya pertenece a otro documento; lea de nuevo los "
                                           "registros.")
                                .arg(id));
        vistas.insert(id);
        leidas->insert(id, {linea->value(QStringLiteral("ClaveProducto")), linea->real(QStringLiteral("Cantidad"))});
    }
    return true;
}

// Moves stock and stamps the lines that were never stamped by the movement.
bool EscribeLineas(db::Database& bd, const PorGuardar& g, const Documento& doc,
                   const std::vector<qint64>& lineas, db::Error* error) {
    // A ticket, invoice or quotation without lines would be a header with nothing sold.
    if (g.EstampaLineas && lineas.empty())
        return db::fail(error, db::ErrorKind::Other,
                        QStringLiteral("No hay ningún producto en la lista."));
    // Every line is checked before any is stamped, so a bad line fails the save before anything is
    // written for it.
    QHash<qint64, LineaLeida> leidas;
    if (!LineasPendientes(bd, lineas, &leidas, error)) return false;
    for (qint64 id : lineas) {
        if (g.EstampaLineas) {
            int n = 0;
            if (!bd.exec(QStringLiteral("UPDATE DetalleVenta SET TipoDocto = ?, Numero = ? WHERE IdLinea = ?"),
                         {doc.TipoDocumento, doc.NumeroDocumento, id}, error, &n))
                return false;
            // No row updated means the line was deleted after the check.
            if (n == 0)
                return db::fail(error, db::ErrorKind::NotFound,
                                QStringLiteral("La línea %1 del documento ya no existe.").arg(id));
        }
        if (g.Exis == MovimientoExis::Ninguno) continue;
        // Every id is in leidas, because LineasPendientes succeeded for the whole list.
        const LineaLeida& linea = leidas[id];
        const double delta = g.Exis == MovimientoExis::Salida ? -linea.cantidad : linea.cantidad;
        // Stock moves from the quantity read in the check, without reporting the new stock.
        if (!CambiaExistencia(bd, linea.clave, delta, g.SumarInventario, nullptr, error)) return false;
    }
    return true;
}

}  // namespace

std::vector<std::vector<qint64>> DivideEnFacturas(const std::vector<qint64>& lineas,
                                                  int regxFactura) {
    // With regxFactura at 0 or below, or with no lines, everything forms one group. For example, 5
    // lines at 2 per invoice give groups of 2, 2 and 1.
    if (regxFactura <= 0 || lineas.empty()) return {lineas};
    std::vector<std::vector<qint64>> facturas;
    const size_t tam = static_cast<size_t>(regxFactura);
    for (size_t i = 0; i < lineas.size(); i += tam)
        facturas.emplace_back(lineas.begin() + static_cast<std::ptrdiff_t>(i),
                              lineas.begin() + static_cast<std::ptrdiff_t>(std::min(i + tam, lineas.size())));
    return facturas;
}

namespace {

// One try; `empezada` tells whether the transaction began (a refused begin already waited).
Guardado GuardaUnaVez(db::Database& bd, const PorGuardar& g, const db::LockWait& espera,
                      db::WriteScope alcance, bool* empezada) {
    Guardado r;
    r.Letra = LetraDocumento(g.Clase);
    // One number is taken per document.
    const int k = static_cast<int>(g.Documentos.size());
    db::WriteTransaction tr(bd);
    *empezada = tr.begin(espera, &r.error, alcance);
    // A refused begin reports Cancelled separately, so an Esc can be told apart from other
    // failures.
    if (!*empezada) {
        r.cancelado = r.error.kind == db::ErrorKind::Cancelled;
        return r;
    }

    // Whatever fails below, the transaction rolls back on leaving and no number counts as taken.
    auto falla = [&r]() {
        // Clearing the numbers tells the caller that none was taken.
        r.Numeros.clear();
        return r;
    };
    // The k numbers are consecutive: with primero 120 and k 3, the documents get 120, 121 and 122.
    const qint64 primero = TomaFolios(bd, FilaFolioDe(g.Clase), k, &r.error);
    if (primero < 0) return falla();

    // The lines can carry a different letter from the header when LetraLineas is set.
    const QString letraLineas = g.LetraLineas.isEmpty() ? r.Letra : g.LetraLineas;
    std::vector<double> totales;
    for (const DocumentoPorGuardar& d : g.Documentos) totales.push_back(d.Total);
    // Payment splits are computed from all the documents' totals before any header is written.
    const std::vector<DatosEncabezado> encabezados = RepartePagos(g.Encabezado, totales);
    for (int i = 0; i < k; ++i) {
        const qint64 numero = primero + i;
        const DocumentoPorGuardar& d = g.Documentos[static_cast<size_t>(i)];
        // Classes with no Venta header still have their lines stamped and their stock moved.
        if (EnVenta(g.Clase) &&
            !EscribeEncabezado(bd, g.Clase, numero, encabezados[static_cast<size_t>(i)], &r.error))
            return falla();
        if (!EscribeLineas(bd, g, Documento{numero, letraLineas}, d.Lineas, &r.error))
            return falla();
        // Solicitud 0 means no print-server request is added.
        if (g.Solicitud != 0 &&
            !InsertaRegServImp(bd, g.Solicitud, numero, g.Encabezado.Terminal, &r.error))
            return falla();
        r.Numeros.push_back(numero);
    }

    // Extra runs inside the same transaction, after every document, and sees r.Numeros. A failure
    // that leaves no error gets a generic message.
    if (g.Extra && !g.Extra(bd, r, &r.error)) {
        if (r.error.ok())
            db::fail(&r.error, db::ErrorKind::Other, QStringLiteral("No se pudo guardar el documento."));
        return falla();
    }
    if (!tr.commit(&r.error)) return falla();
    r.ok = true;
    return r;
}

}  // namespace

Guardado GuardaDocumento(db::Database& bd, const PorGuardar& g, const db::LockWait& espera) {
    // An empty list fails without touching the database.
    if (g.Documentos.empty()) {
        Guardado r;
        r.Letra = LetraDocumento(g.Clase);
        db::fail(&r.error, db::ErrorKind::Other, QStringLiteral("No hay ningún documento que guardar."));
        return r;
    }
    // Most saves write the branch file alone and commit it alone. One that also writes the central
    // file (a generic product becoming a catalogue row, a cost) while another branch holds it is
    // refused at that write: everything is rolled back and done again with both files reserved
    // from the start, waiting for them without holding any lock.
    bool empezada = false;
    Guardado r = GuardaUnaVez(bd, g, espera, db::WriteScope::MainFile, &empezada);
    // The save is retried with both files reserved only when the first try began and failed with
    // Busy. A begin that was refused is not retried.
    if (!r.ok && empezada && r.error.kind == db::ErrorKind::Busy)
        r = GuardaUnaVez(bd, g, espera, db::WriteScope::AllFiles, &empezada);
    return r;
}

}  // namespace sale
