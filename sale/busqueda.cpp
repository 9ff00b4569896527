/*
 * Supplies the product search of the sale screen in four modes: barcode, name, name without spaces
 * (PSEF) and description with stock. FuenteProductos::abre loads the mode's query into rows_ and
 * keys every row with db::spanishLetters. It sorts an index orden_ by those keys and keeps the set
 * until the mode changes or a reload is asked for. Modes 1 to 3 move the cursor pos_ to a prefix
 * match. Mode 4 instead narrows the visible rows to the matches and reads stock lazily in windows,
 * cached per product key. vigente compares the Producto table version taken before the read.
 * BuscaPorCodigo is a separate exact lookup in Producto.
 */
#include "sale/busqueda.h"

#include "platform/db/database.h"


#include <algorithm>

namespace venta {

namespace {

// Every mode's query selects these columns, and carga finds them by these names.
const QString kColumnas = QStringLiteral(
    "Moneda,Descuento,Iva,ClaveProducto,CodigodeBarras,Nombre,Descripcion,PrecioUnit");

// Only the barcode query is ordered. The other modes keep the order the database returns, which is
// the order of visibles_ and of busca's "first" row. Only mode 3 adds PSEF and only mode 4 adds
// EXIS. Any other mode gives empty text.
QString SqlModo(int modo)
{
    switch (modo) {
    case BusquedaCodigo:
        return QStringLiteral("Select %1 from ProductoCB ORDER BY CodigodeBarras").arg(kColumnas);
    case BusquedaNombre:
        return QStringLiteral("Select %1 from ProductoSE").arg(kColumnas);
    case BusquedaNombreSE:
        return QStringLiteral("Select %1,PSEF from ProductoSE").arg(kColumnas);
    case BusquedaDescripcion:
        return QStringLiteral("Select %1,Existencia as EXIS from ProductoCE").arg(kColumnas);
    default:
        return {};
    }
}

// A name's letters as the Spanish order reads them: accents and case never keep a product out
// ("a" finds ÁRBOL), and Ñ stays a letter of its own, as in every other search.
inline QString Pliega(const QString& s)
{
    return db::spanishLetters(s);
}

QString Texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

QString CaptionModo(int modo)
{
    switch (modo) {
    case 1: return QStringLiteral("1:Código de barras");
    case 2: return QStringLiteral("2:Nombre");
    case 3: return QStringLiteral("3:Nombre sin spc");
    case 4: return QStringLiteral("4:Descripción");
    default: return {};
    }
}

int SiguienteModo(int modo)
{
    // Cycles 1→2→3→4→1. Any value outside 1..4 restarts at 1; for example 0 gives 1.
    return (modo >= 1 && modo < 4) ? modo + 1 : 1;
}

int ModoAntesDeDefault(int bDefault)
{
    // Gives the mode whose successor is the default, with a default of 0 taken as mode 2. So 0
    // gives 1, 2 gives 1 and 1 gives 4, and SiguienteModo of each lands on the default.
    int m = bDefault == 0 ? 2 : bDefault;
    return m == 1 ? 4 : m - 1;
}

int IntervaloBusqueda(int base, int longitud)
{
    if (longitud == 0)
        return base;
    // For example, base 300 and length 3 give 210. Base 100 and length 4 give -20, which becomes
    // 0. Length 0 leaves the base as it is.
    const int v = base - 30 * longitud;
    return v >= 1 ? v : 0;
}

bool CaracterRechazado(const QString& texto)
{
    // A single quote or a vertical bar anywhere in the text rejects it.
    return texto.contains(QLatin1Char('\'')) || texto.contains(QLatin1Char('|'));
}

bool CoincideBusqueda(int modo, const ProductoBusqueda& p, const QString& texto)
{
    // Both the text and the product field are folded the same way, and the match is a prefix match
    // on the field the mode selects.
    const QString t = Pliega(texto);
    switch (modo) {
    case BusquedaCodigo: return Pliega(p.codigo).startsWith(t);
    case BusquedaNombre: return Pliega(p.nombre).startsWith(t);
    case BusquedaNombreSE: return Pliega(p.psef).startsWith(t);
    case BusquedaDescripcion: return Pliega(p.descripcion).startsWith(t);
    default: return false;
    }
}

bool FuenteProductos::abre(int modo, const QString& texto, bool recargar, db::Error* error)
{
    // A mode outside 1..4 is only recorded. The loaded set, loaded_ and pos_ stay as they were.
    if (modo < 1 || modo > 4) {
        modo_ = modo;
        return true;
    }
    modo_ = modo;
    // loaded_ holds the mode of the set in memory, or 0 for none, so a set is reused only for its
    // own mode.
    if (recargar || loaded_ != modo) {
        // Taken before the read: a change that lands while the rows are read makes the set stale.
        version_ = db_ && db_->isOpen() ? db_->tableVersion(QStringLiteral("Producto")) : std::nullopt;
        // The stock cache is keyed by product, so it is emptied together with the set it was read
        // for.
        existencias_.clear();
        const bool ok = carga(SqlModo(modo), error);
        // A failed read leaves loaded_ at 0, so the next abre reads again even in the same mode.
        loaded_ = ok ? modo : 0;
        if (!ok)
            return false;
    }
    // Only mode 4 narrows the rows. The other modes drop any filter so that count covers the whole
    // set.
    if (modo == BusquedaDescripcion)
        filtra(texto);
    else
        filtrado_ = false;
    pos_ = count() > 0 ? 0 : -1;
    return true;
}

bool FuenteProductos::carga(const QString& sql, db::Error* error)
{
    // Everything is cleared first, so a failure leaves an empty set with pos_ at -1.
    rows_.clear();
    claves_.clear();
    orden_.clear();
    visibles_.clear();
    filtrado_ = false;
    pos_ = -1;
    if (!db_ || !db_->isOpen()) {
        if (error)
            *error = db::Error{db::ErrorKind::Closed, 0, QStringLiteral("Base de datos cerrada.")};
        return false;
    }
    // A keystroke while another terminal commits waits for the file for a moment instead of failing.
    auto lectura = db_->read(sql, {}, error);
    if (!lectura)
        return false;
    auto& q = *lectura;
    // The columns of kColumnas are always selected. PSEF and EXIS exist only in some modes, give
    // index -1 elsewhere, and are read only when present.
    const int iMon = q.indexOf(QStringLiteral("Moneda"));
    const int iDes = q.indexOf(QStringLiteral("Descuento"));
    const int iIva = q.indexOf(QStringLiteral("Iva"));
    const int iCla = q.indexOf(QStringLiteral("ClaveProducto"));
    const int iCod = q.indexOf(QStringLiteral("CodigodeBarras"));
    const int iNom = q.indexOf(QStringLiteral("Nombre"));
    const int iDsc = q.indexOf(QStringLiteral("Descripcion"));
    const int iPre = q.indexOf(QStringLiteral("PrecioUnit"));
    const int iPse = q.indexOf(QStringLiteral("PSEF"));
    const int iExi = q.indexOf(QStringLiteral("EXIS"));
    while (q.next()) {
        ProductoBusqueda p;
        const QVariant mon = q.value(iMon);
        // A Null currency reads as 1.
        p.moneda = mon.isNull() ? 1 : mon.toInt();
        p.descuento = Texto(q.value(iDes));
        p.iva = q.value(iIva).toInt();
        p.clave = q.value(iCla).toLongLong();
        p.codigo = Texto(q.value(iCod));
        p.nombre = Texto(q.value(iNom));
        p.descripcion = Texto(q.value(iDsc));
        p.precio = q.value(iPre).toDouble();
        if (iPse >= 0)
            p.psef = Texto(q.value(iPse));
        if (iExi >= 0)
            p.exis = q.value(iExi);
        rows_.push_back(std::move(p));
    }
    // An error while stepping discards the rows already read.
    if (!q.error().ok()) {
        if (error)
            *error = q.error();
        rows_.clear();
        return false;
    }
    claves_.reserve(rows_.size());
    for (const ProductoBusqueda& p : rows_) {
        // Keys come from the column of modo_, which abre sets before calling carga. The
        // description column is the fallback.
        switch (modo_) {
        case BusquedaCodigo: claves_.push_back(Pliega(p.codigo)); break;
        case BusquedaNombre: claves_.push_back(Pliega(p.nombre)); break;
        case BusquedaNombreSE: claves_.push_back(Pliega(p.psef)); break;
        default: claves_.push_back(Pliega(p.descripcion)); break;
        }
    }
    orden_.resize(rows_.size());
    for (size_t i = 0; i < orden_.size(); ++i)
        orden_[i] = int(i);
    // The stable sort keeps equal keys in the order they were read, so ties stay in read order.
    std::stable_sort(orden_.begin(), orden_.end(), [this](int a, int b) {
        return claves_[size_t(a)] < claves_[size_t(b)];
    });
    pos_ = rows_.empty() ? -1 : 0;
    return true;
}

// Gives positions in orden_, not row numbers. lower_bound finds the first key not below the folded
// text, and every key with that prefix follows it in a run, so partition_point stops at the first
// that lacks it. For example, keys "ab", "abc", "b" and text "ab" give [0, 2).
std::pair<size_t, size_t> FuenteProductos::rango(const QString& texto) const
{
    const QString buscado = Pliega(texto);
    auto desde = std::lower_bound(orden_.begin(), orden_.end(), buscado,
                                  [this](int fila, const QString& t) {
                                      return claves_[size_t(fila)] < t;
                                  });
    auto hasta = std::partition_point(desde, orden_.end(), [this, &buscado](int fila) {
        return claves_[size_t(fila)].startsWith(buscado);
    });
    return {size_t(desde - orden_.begin()), size_t(hasta - orden_.begin())};
}

void FuenteProductos::filtra(const QString& texto)
{
    filtrado_ = true;
    visibles_.clear();
    // Empty text shows every row in read order.
    if (texto.isEmpty()) {
        visibles_.resize(rows_.size());
        for (size_t i = 0; i < visibles_.size(); ++i)
            visibles_[i] = int(i);
        return;
    }
    const auto [desde, hasta] = rango(texto);
    visibles_.assign(orden_.begin() + long(desde), orden_.begin() + long(hasta));
    std::sort(visibles_.begin(), visibles_.end());  // in the order the set was read
}

bool FuenteProductos::busca(const QString& texto, const QString& textoAnterior, db::Error* error)
{
    Q_UNUSED(error);
    switch (modo_) {
    case BusquedaCodigo:
    case BusquedaNombre:
    case BusquedaNombreSE: {
        // When the text compares at or above the previous one (for example "ab" after "a"), the
        // search starts from row 0. Otherwise it starts at the current row.
        const int desde = (texto.compare(textoAnterior) >= 0) ? 0 : qMax(pos_, 0);
        // The first matching row at or after `desde`.
        const auto [a, b] = rango(texto);
        int mejor = -1;
        // orden_ is sorted by key, not by row, so every match is scanned for the lowest row at or
        // after desde. When all matches lie before desde, pos_ stays where it is.
        for (size_t i = a; i < b; ++i) {
            const int fila = orden_[i];
            if (fila >= desde && (mejor < 0 || fila < mejor))
                mejor = fila;
        }
        if (mejor >= 0)
            pos_ = mejor;  // no match leaves the product shown
        return true;
    }
    case BusquedaDescripcion:
        filtra(texto);
        pos_ = count() > 0 ? 0 : -1;
        return true;
    default:
        return true;
    }
}

bool FuenteProductos::vigente()
{
    // Without a loaded set, a version taken at load or an open database, the set counts as stale.
    if (loaded_ == 0 || !version_ || !db_ || !db_->isOpen())
        return false;
    const auto ahora = db_->tableVersion(QStringLiteral("Producto"));
    // A version that cannot be read now also counts as stale.
    return ahora && *ahora == *version_;
}

QVariant FuenteProductos::existencia(int i)
{
    if (i < 0 || i >= count())
        return {};
    // Only mode 4 reads stock here. Other modes return whatever the row holds.
    if (modo_ != BusquedaDescripcion)
        return at(i).exis;
    const qint64 clave = at(i).clave;
    if (const auto it = existencias_.constFind(clave); it != existencias_.constEnd())
        return *it;
    // The rows a grid shows next to this one come in the same read.
    constexpr int kVentana = 64;
    // Up to 64 products, from row i down the visible list, are fetched together, skipping those
    // already cached.
    QVariantList claves;
    for (int j = i; j < count() && claves.size() < kVentana; ++j)
        if (!existencias_.contains(at(j).clave))
            claves << at(j).clave;
    QStringList marcas;
    for (qsizetype j = 0; j < claves.size(); ++j)
        marcas << QStringLiteral("?");
    // These zero entries stay when the database is closed, so stock then reads 0 for the whole
    // window.
    for (const QVariant& c : claves)
        existencias_.insert(c.toLongLong(), 0.0);  // no stock row reads 0, as the set's query gives
    if (db_ && db_->isOpen()) {
        const auto filas = db_->select(QStringLiteral("SELECT ClaveProducto, Existencia FROM Existencia "
                                                      "WHERE ClaveProducto IN (%1)")
                                           .arg(marcas.join(QLatin1Char(','))),
                                       claves);
        if (filas) {
            for (const db::Row& f : *filas) {
                const QVariant v = f.value(QStringLiteral("Existencia"));
                // A Null stock reads as 0.
                existencias_.insert(f.integer(QStringLiteral("ClaveProducto")), v.isNull() ? QVariant(0.0) : v);
            }
        } else {
            for (const QVariant& c : claves)
                existencias_.remove(c.toLongLong());  // read again next time
            // On a failed read the row's own value is returned.
            return at(i).exis;
        }
    }
    return existencias_.value(clave);
}

int FuenteProductos::count() const
{
    // While filtered, indexes run over visibles_. Otherwise they run over all rows.
    return static_cast<int>(filtrado_ ? visibles_.size() : rows_.size());
}

const ProductoBusqueda& FuenteProductos::at(int i) const
{
    // i is not checked here. move, current and existencia check the range before calling.
    const size_t fila = filtrado_ ? size_t(visibles_[size_t(i)]) : size_t(i);
    return rows_[fila];
}

bool FuenteProductos::move(int i)
{
    if (i < 0 || i >= count())
        return false;
    pos_ = i;
    return true;
}

const ProductoBusqueda* FuenteProductos::current() const
{
    if (pos_ < 0 || pos_ >= count())
        return nullptr;
    return &at(pos_);
}

// When several products share the barcode, the lowest ClaveProducto wins. No row, or a failed
// read, gives nullopt. The error is always copied out, success included. Precio1 to Precio3 stay
// QVariants, so a Null price remains distinguishable from 0.
std::optional<ProductoVenta> BuscaPorCodigo(db::Database& base, const QString& codigo,
                                            db::Error* error)
{
    db::Error e;
    const auto row = base.selectOne(
        QStringLiteral("SELECT ClaveProducto, CodigodeBarras, Nombre, Descripcion, PrecioUnit, "
                       "Moneda, Descuento, IVA, Precio1, Precio2, Precio3, PrecioCosto FROM Producto "
                       "WHERE CodigodeBarras = ? ORDER BY ClaveProducto LIMIT 1"),
        {codigo}, &e);
    if (error)
        *error = e;
    if (!row || row->empty())
        return std::nullopt;
    ProductoVenta v;
    v.p.clave = row->integer(QStringLiteral("ClaveProducto"));
    v.p.codigo = row->text(QStringLiteral("CodigodeBarras"));
    v.p.nombre = row->text(QStringLiteral("Nombre"));
    v.p.descripcion = row->text(QStringLiteral("Descripcion"));
    v.p.precio = row->real(QStringLiteral("PrecioUnit"));
    v.p.moneda = row->isNull(QStringLiteral("Moneda")) ? 1
                                                       : int(row->integer(QStringLiteral("Moneda")));
    v.p.descuento = row->text(QStringLiteral("Descuento"));
    v.p.iva = int(row->integer(QStringLiteral("IVA")));
    v.precio1 = row->value(QStringLiteral("Precio1"));
    v.precio2 = row->value(QStringLiteral("Precio2"));
    v.precio3 = row->value(QStringLiteral("Precio3"));
    v.precioCosto = row->real(QStringLiteral("PrecioCosto"));
    return v;
}

}  // namespace venta
