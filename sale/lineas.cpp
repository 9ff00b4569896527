/*
 * Keeps the set of DetalleVenta rows that one sale screen owns, plus helpers for line prices and
 * line text. ids_ lists the screen's rows in order and guardadas_ marks those of a recalled stored
 * document. Every change is written to the table by IdLinea, and recarga then rebuilds lineas_
 * from CdetalleVenta, so the lines always mirror the database and are never edited in memory.
 * Changes that affect an amount pass cabe first. pendientesTerminal finds a terminal's leftover
 * rows, which adoptaPendientes then takes in or limpiaPendientes deletes.
 */
#include "sale/lineas.h"

#include "shell/descripcion_linea.h"
#include "shell/texto.h"

#include <cmath>

namespace venta {

namespace {

// Makes one placeholder per bound value for an IN list: 3 gives "?,?,?". Callers skip their query
// when the list is empty.
QString Marcas(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// Bind values in the same order as the placeholders Marcas makes.
QVariantList Valores(const QList<qint64>& ids)
{
    QVariantList v;
    v.reserve(ids.size());
    for (qint64 id : ids)
        v << id;
    return v;
}

}  // namespace

QString TerminalLinea(int terminal)
{
    return QString::number(terminal);
}

QString TerminalLineaAnterior(const QString& nombreEquipo)
{
    // Pads with blanks or truncates to exactly 15 characters, so "CAJA" becomes "CAJA" followed by
    // 11 blanks.
    return nombreEquipo.leftJustified(15, QLatin1Char(' '), true);
}

QString TipoLinea(const QString& tipoDocumento)
{
    return (tipoDocumento.isEmpty() || tipoDocumento == QLatin1String(" ")) ? QStringLiteral("T")
                                                                             : tipoDocumento;
}

// A price list from 1 to 3 replaces the product's own price, currency 2 is multiplied by the
// exchange rate, and a positive discount percent is subtracted. Example: price 100, currency 2,
// rate 17 and discount 10 give 1700 and then 1530.
double PrecioLinea(const ProductoVenta& producto, int listaPrecioDef, double tipoCambioDolar)
{
    const double d = shell::Val(producto.p.descuento);
    double precio = producto.p.precio;
    switch (listaPrecioDef) {
    case 1: precio = producto.precio1.toDouble(); break;
    case 2: precio = producto.precio2.toDouble(); break;
    case 3: precio = producto.precio3.toDouble(); break;
    default: break;  // no such list: the product's own price
    }
    if (producto.p.moneda == 2)
        precio *= tipoCambioDolar;
    if (d > 0)
        return precio - precio * d / 100;
    return precio;
}

// Linear search: returns the first line with that product, or -1 when there is none.
int LineasVenta::indexOfClave(qint64 clave) const
{
    for (int i = 0; i < count(); ++i)
        if (lineas_[static_cast<size_t>(i)].clave == clave)
            return i;
    return -1;
}

int LineasVenta::indexOfId(qint64 idLinea) const
{
    for (int i = 0; i < count(); ++i)
        if (lineas_[static_cast<size_t>(i)].idLinea == idLinea)
            return i;
    return -1;
}

std::vector<LineaTotal> LineasVenta::paraTotales() const
{
    std::vector<LineaTotal> t;
    t.reserve(lineas_.size());
    for (const Linea& l : lineas_)
        t.push_back({l.importe, l.cantidad, l.iva, l.pPrecioUnitD});
    return t;
}

void LineasVenta::nuevo()
{
    ids_.clear();
    guardadas_.clear();
    lineas_.clear();
}

// The ids go through adopta first, so they join ids_ only once and keep their first position, even
// when already present.
void LineasVenta::adoptaGuardadas(const QList<qint64>& ids)
{
    adopta(ids);
    for (qint64 id : ids)
        guardadas_.insert(id);
}

// An out-of-range index answers false rather than failing.
bool LineasVenta::guardada(int index) const
{
    return index >= 0 && index < count()
        && guardadas_.contains(lineas_[static_cast<size_t>(index)].idLinea);
}

void LineasVenta::adopta(const QList<qint64>& ids)
{
    for (qint64 id : ids)
        if (!ids_.contains(id))
            ids_ << id;
}

// lineas_ is cleared first, so after a failed query the screen holds no lines. With no ids it
// succeeds with no query at all.
bool LineasVenta::recarga(db::Error* error)
{
    lineas_.clear();
    if (ids_.isEmpty())
        return true;
    if (!db_) {
        if (error)
            *error = db::Error{db::ErrorKind::Closed, 0, QStringLiteral("Base de datos cerrada.")};
        return false;
    }
    // Rows come back sorted by IdLinea; because ids_ is then replaced by these rows, ids_ ends up
    // in IdLinea order as well.
    const auto rows = db_->select(QStringLiteral("SELECT * FROM CdetalleVenta WHERE IdLinea IN (%1) "
                                                 "ORDER BY IdLinea")
                                      .arg(Marcas(int(ids_.size()))),
        Valores(ids_), error);
    if (!rows)
        return false;
    QList<qint64> vivos;
    for (const db::Row& r : *rows) {
        Linea l;
        l.idLinea = r.integer(QStringLiteral("IdLinea"));
        l.numero = r.integer(QStringLiteral("Numero"));
        l.tipoDocto = r.text(QStringLiteral("TipoDocto"));
        l.clave = r.integer(QStringLiteral("ClaveProducto"));
        l.cantidad = r.real(QStringLiteral("Cantidad"));
        l.precioUnit = r.real(QStringLiteral("PrecioUnit"));
        l.descuento = r.real(QStringLiteral("Descuento"));
        // Any nonzero Iva counts as taxed.
        l.iva = r.real(QStringLiteral("Iva")) != 0;
        l.terminal = r.text(QStringLiteral("Terminal"));
        l.observacion = r.text(QStringLiteral("Observacion"));
        l.descripcion2 = r.text(QStringLiteral("Descripcion2"));
        l.codigo = r.text(QStringLiteral("CodigodeBarras"));
        l.nombre = r.text(QStringLiteral("Nombre"));
        l.descripcion = r.text(QStringLiteral("Descripcion"));
        l.ubicacion = r.text(QStringLiteral("Ubicacion"));
        l.lDesc = r.real(QStringLiteral("LDesc"));
        l.existencia = r.value(QStringLiteral("Existencia"));
        l.importe = r.real(QStringLiteral("Importe"));
        l.pPrecioUnitD = r.real(QStringLiteral("PPrecioUnitD"));
        l.fila = r;
        vivos << l.idLinea;
        lineas_.push_back(std::move(l));
    }
    // Rows deleted meanwhile (a cleanup) leave the set.
    ids_ = vivos;
    // Ids of rows that no longer exist also leave guardadas_, which keeps it a subset of ids_;
    // hayPropias depends on this when it compares their sizes.
    for (auto it = guardadas_.begin(); it != guardadas_.end();)
        it = vivos.contains(*it) ? std::next(it) : guardadas_.erase(it);
    return true;
}

int LineasVenta::agrega(const ProductoVenta& producto, const ParametrosLinea& par, db::Error* error)
{
    // Without a database it returns -1 and leaves `error` untouched.
    if (!db_)
        return -1;
    // A generic line is goods of its own, named by what is typed for it: another one is never
    // more of the same.
    const bool generico = shell::EsGenerico(producto.p.codigo, producto.p.nombre);
    // Only with incrementoAP, and only for a product that is not generic, is an existing line of
    // the same product reused; the first such line wins.
    const int existente = par.incrementoAP && !generico ? indexOfClave(producto.p.clave) : -1;
    if (existente >= 0) {
        const Linea& l = lineas_[static_cast<size_t>(existente)];
        if (!cabe(existente, l.cantidad + 1, l.precioUnit, l.descuento, error))
            return -1;
        const qint64 id = l.idLinea;
        // The increase is done in SQL, so it adds to what the table holds even if the row changed
        // after the last recarga; par.espera decides how long it waits for another terminal's
        // lock.
        if (!db_->execWait(QStringLiteral("UPDATE DetalleVenta SET Cantidad = Cantidad + 1 "
                                          "WHERE IdLinea = ?"),
                           {id}, par.espera, error))
            return -1;
        if (!recarga(error))
            return -1;
        // The index is looked up again after the reload, because rows are re-sorted; it is -1 if
        // the row has vanished.
        return indexOfId(id);
    }
    const double precio = par.entradaInventario
                              ? producto.precioCosto
                              : PrecioLinea(producto, par.listaPrecioDef, par.tipoCambioDolar);
    // A new line is checked at quantity 1 with no discount, the same values the insert writes.
    if (!cabe(-1, 1, precio, 0, error))
        return -1;
    if (!db_->execWait(QStringLiteral("INSERT INTO DetalleVenta (TipoDocto, Terminal, Descuento, Numero, "
                                      "ClaveProducto, Cantidad, Iva, PrecioUnit) "
                                      "VALUES (?, ?, 0, ?, ?, 1, ?, ?)"),
                       {TipoLinea(par.tipoDocumento), TerminalLinea(par.terminal), par.numero,
                        producto.p.clave, producto.p.iva != 0 ? 1 : 0, precio},
                       par.espera, error))
        return -1;
    // Read right after the insert, this is the new row's IdLinea, which joins the screen's set.
    const qint64 id = db_->lastInsertId();
    ids_ << id;
    if (!recarga(error))
        return -1;
    return indexOfId(id);
}

bool LineasVenta::cabe(int index, double cantidad, double precioUnit, double descuento, db::Error* error) const
{
    // Absolute amounts are added so that negative lines cannot offset others: with lines of 40 and
    // -25, a new line of 10 gives a sum of 75, not 25. isfinite rejects infinity and NaN.
    const double propia = std::abs(ImporteLinea(cantidad, precioUnit, descuento));
    double suma = propia;
    for (int i = 0; i < count(); ++i)
        if (i != index)
            suma += std::abs(lineas_[static_cast<size_t>(i)].importe);
    if (std::isfinite(suma) && propia < shell::kNumeroMaximo && suma < shell::kNumeroMaximo)
        return true;
    if (error)
        *error = db::Error{db::ErrorKind::Other, 0, MensajeImporteMaximo()};
    return false;
}

bool LineasVenta::borra(int index, db::Error* error)
{
    // A bad index or no database returns false with no message in `error`.
    if (!db_ || index < 0 || index >= count())
        return false;
    const qint64 id = lineas_[static_cast<size_t>(index)].idLinea;
    if (guardadas_.contains(id)) {
        if (error)
            *error = db::Error{db::ErrorKind::Other, 0,
                               QStringLiteral("La línea pertenece a un documento guardado y no se "
                                              "puede borrar.")};
        return false;
    }
    if (!db_->exec(QStringLiteral("DELETE FROM DetalleVenta WHERE IdLinea = ?"), {id}, error))
        return false;
    // The id leaves the set before the reload, since recarga only reads ids still listed.
    ids_.removeAll(id);
    return recarga(error);
}

bool LineasVenta::borraTodas(qint64 numeroPendiente, db::Error* error)
{
    // A recalled document's lines are stored ones: the screen lets go of them, nothing more.
    QList<qint64> propias;
    // Only the screen's own rows are deleted; rows of a recalled stored document are only
    // forgotten.
    for (qint64 id : ids_)
        if (!guardadas_.contains(id))
            propias << id;
    // When every line belongs to a recalled document, the screen is emptied without touching the
    // database, even with no database set.
    if (propias.isEmpty()) {
        nuevo();
        return true;
    }
    if (!db_)
        return false;
    QVariantList params = Valores(propias);
    params << numeroPendiente;
    // The Numero condition spares rows that a save has numbered since, which are also only
    // forgotten.
    if (!db_->exec(QStringLiteral("DELETE FROM DetalleVenta WHERE IdLinea IN (%1) AND Numero = ?")
                       .arg(Marcas(int(propias.size()))),
                   params, error))
        return false;
    nuevo();
    return true;
}

bool LineasVenta::escribe(int index, const QString& columna, const QVariant& valor,
                          db::Error* error)
{
    // The column name goes into the SQL text, so only these five names are accepted.
    static const QStringList permitidas = {QStringLiteral("Cantidad"), QStringLiteral("PrecioUnit"),
                                           QStringLiteral("Descuento"),
                                           QStringLiteral("Observacion"),
                                           QStringLiteral("Descripcion2")};
    if (!db_ || index < 0 || index >= count() || !permitidas.contains(columna))
        return false;
    const qint64 id = lineas_[static_cast<size_t>(index)].idLinea;
    if (guardadas_.contains(id)) {
        if (error)
            *error = db::Error{db::ErrorKind::Other, 0,
                               QStringLiteral("La línea pertenece a un documento guardado y no se "
                                              "puede cambiar.")};
        return false;
    }
    // A change to the quantity, price or discount is checked with the new value in its place:
    // quantity 5 on a line at price 20 with no discount checks cabe(index, 5, 20, 0).
    const bool importe = columna == QLatin1String("Cantidad") || columna == QLatin1String("PrecioUnit")
                         || columna == QLatin1String("Descuento");
    if (importe) {
        const Linea& l = lineas_[static_cast<size_t>(index)];
        const double v = valor.toDouble();
        if (!cabe(index, columna == QLatin1String("Cantidad") ? v : l.cantidad,
                  columna == QLatin1String("PrecioUnit") ? v : l.precioUnit,
                  columna == QLatin1String("Descuento") ? v : l.descuento, error))
            return false;
    }
    if (!db_->exec(QStringLiteral("UPDATE DetalleVenta SET %1 = ? WHERE IdLinea = ?").arg(columna),
                   {valor, id}, error))
        return false;
    return recarga(error);
}

std::optional<QList<qint64>> LineasVenta::pendientesTerminal(int terminal, const QString& nombreEquipo,
                                                              db::Error* error)
{
    if (!db_)
        return std::nullopt;
    // Only a folder an earlier version used has such rows: F11 writes nothing otherwise. The one
    // UPDATE re-reads its rows under the write lock, so two terminals of the computer never both
    // take a row.
    const auto anteriores = db_->scalar(QStringLiteral("SELECT count(*) FROM DetalleVenta "
                                                       "WHERE Numero = 0 AND Terminal = ?"),
                                        {TerminalLineaAnterior(nombreEquipo)}, error);
    if (!anteriores)
        return std::nullopt;
    // The UPDATE runs only when leftover rows exist, so a computer without them writes nothing.
    if (anteriores->toLongLong() > 0
        && !db_->exec(QStringLiteral("UPDATE DetalleVenta SET Terminal = ? WHERE Numero = 0 AND Terminal = ?"),
                      {TerminalLinea(terminal), TerminalLineaAnterior(nombreEquipo)}, error))
        return std::nullopt;
    // The select also returns the rows just converted, since they now carry this terminal's
    // number.
    const auto rows = db_->select(QStringLiteral("SELECT IdLinea FROM DetalleVenta "
                                                 "WHERE Numero = 0 AND Terminal = ? ORDER BY IdLinea"),
                                  {TerminalLinea(terminal)}, error);
    if (!rows)
        return std::nullopt;
    QList<qint64> ids;
    for (const db::Row& r : *rows)
        ids << r.integer(QStringLiteral("IdLinea"));
    return ids;
}

int LineasVenta::adoptaPendientes(const QList<qint64>& ids, db::Error* error)
{
    // Ids already on the screen are skipped, so adopting the same list twice adds nothing.
    QList<qint64> nuevas;
    for (qint64 id : ids)
        if (!ids_.contains(id))
            nuevas << id;
    if (nuevas.isEmpty())
        return 0;
    if (!db_)
        return -1;
    // Only rows still pending are read; a row numbered or deleted since is neither adopted nor
    // counted as left out.
    const auto rows = db_->select(QStringLiteral("SELECT IdLinea, Cantidad, PrecioUnit, Descuento FROM DetalleVenta "
                                                 "WHERE Numero = 0 AND IdLinea IN (%1) ORDER BY IdLinea")
                                      .arg(Marcas(int(nuevas.size()))),
                                  Valores(nuevas), error);
    if (!rows)
        return -1;
    int fuera = 0;
    for (const db::Row& r : *rows) {
        // Each line is added as a scan adds one: against the lines the screen holds by then.
        if (!cabe(-1, r.real(QStringLiteral("Cantidad")), r.real(QStringLiteral("PrecioUnit")),
                  r.real(QStringLiteral("Descuento")), nullptr)) {
            ++fuera;
            continue;
        }
        ids_ << r.integer(QStringLiteral("IdLinea"));
        // Reloading after each adopted row puts its amount into lineas_, so the next row's check
        // counts it.
        if (!recarga(error))
            return -1;
    }
    return fuera;
}

bool LineasVenta::limpiaPendientes(const QList<qint64>& ids, db::Error* error)
{
    if (!db_)
        return false;
    // The delete and its commit form one transaction; the set is emptied only after the commit
    // succeeds, and any failure returns false with the screen's set unchanged.
    db::WriteTransaction t(*db_);
    if (!t.begin({}, error))
        return false;
    if (!ids.isEmpty()
        && !db_->exec(QStringLiteral("DELETE FROM DetalleVenta WHERE Numero = 0 AND IdLinea IN (%1)")
                          .arg(Marcas(int(ids.size()))),
                      Valores(ids), error))
        return false;
    if (!t.commit(error))
        return false;
    nuevo();
    return true;
}

QString TextoNumeroLinea(double valor)
{
    // Six fixed decimals, then trailing zeros and a bare point are cut: 2.5 gives "2.500000" and
    // then "2.5", and 3 gives "3".
    QString t = QString::number(valor, 'f', 6);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    // A tiny negative value such as -0.0000001 becomes "-0.000000" and then "-0", which is shown
    // as "0".
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString MensajeImporteMaximo()
{
    return QString::fromUtf8("El importe de la línea o el total del documento pasaría de $ 9,999,999,999,999.99: "
                             "no se aplicó el cambio.");
}

// `n` is the count that adoptaPendientes returns for the rows it left out.
QString MensajePendientesFuera(int n)
{
    return QString::fromUtf8("%1 registros pendientes no se agregaron a la venta: con ellos el importe de la línea o "
                             "el total del documento pasaría de $ 9,999,999,999,999.99.")
        .arg(n);
}

}  // namespace venta
