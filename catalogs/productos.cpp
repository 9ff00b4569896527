/*
 * Converts stored product rows into the text fields the product form edits, checks those fields,
 * and saves them. Each save runs in one write transaction that inserts with a new key or updates,
 * and may also change stock and store an image. New keys take the highest key seen in this
 * branch's tables and in the readable files of the other configured branches. A deletion first
 * copies the product's name to the central file so that sold lines can still name it.
 * FuenteCatalogo keeps the ordered keys of a search and loads the full rows in pages of kPagina as
 * the list asks for them.
 */
#include "catalogs/productos.h"

#include "catalogs/existencias_sucursales.h"
#include "catalogs/texto_catalogo.h"

#include "shell/texto.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/existencia.h"
#include "shell/rutinas_bd.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace catalogos {

namespace {

// Rows fetched per page by FuenteCatalogo::fila; the cache is emptied once it holds more than 16
// pages, that is 1024 rows.
constexpr int kPagina = 64;

QString Numero(const db::Row& f, const QString& campo)
{
    // Every stored number passes through TextoNumero, so the form never shows trailing zeros.
    return TextoNumero(f.real(campo));
}

// Read only after ValidaProducto accepted the text.
double Valor(const QString& texto) { return shell::LeeNumero(texto).value_or(0.0); }

QString NombreCampo(CampoProducto campo)
{
    switch (campo) {
    case CampoProducto::Existencia: return QStringLiteral("Existencia");
    case CampoProducto::PrecioUnit: return QStringLiteral("Precio Unitario");
    case CampoProducto::Reorden: return QStringLiteral("Reorden");
    case CampoProducto::Empaque: return QStringLiteral("CantEmpaque");
    case CampoProducto::IVA: return QStringLiteral("IVA");
    case CampoProducto::Precio1: return QStringLiteral("Precio 1");
    case CampoProducto::Precio2: return QStringLiteral("Precio 2");
    case CampoProducto::Precio3: return QStringLiteral("Precio 3");
    case CampoProducto::PrecioCosto: return QStringLiteral("Precio costo");
    case CampoProducto::Descuento: return QStringLiteral("Descuento");
    case CampoProducto::DescuentoCosto: return QStringLiteral("Descuento Costo");
    case CampoProducto::StockMax: return QStringLiteral("StockMax");
    case CampoProducto::CodigodeBarras: return QString::fromUtf8("Código de barras");
    case CampoProducto::Ninguno: break;
    }
    return {};
}

// An empty optional field (a price list, the stock maximum) stays Null: no price is not price 0.
QVariant ValorONulo(const QString& texto)
{
    // Text that is only blanks also counts as empty and is stored as Null.
    return texto.trimmed().isEmpty() ? QVariant() : QVariant(Valor(texto));
}

}  // namespace

QString TextoNumero(double v)
{
    // NaN and infinities are shown as "0" rather than as text the form could not read back.
    if (!std::isfinite(v))
        return QStringLiteral("0");
    QString s = QString::number(v, 'f', 6);
    // Trailing zeros and then a bare point are chopped, but only while a point remains, so
    // 2.500000 becomes "2.5", 3.000000 becomes "3", and 10 keeps its own zero.
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A tiny negative such as -0.0000001 prints as "-0.000000", trims to "-0", and is shown as
    // "0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

CamposProducto CamposDeFila(const db::Row& f, int porcentajeIVA)
{
    CamposProducto c;
    c.Nombre = f.text(QStringLiteral("Nombre"));
    c.Descripcion = f.text(QStringLiteral("Descripcion"));
    // A Null stock is shown as "0", while an empty unit, IVA, packing, brand or substitute type
    // gets its default further down.
    c.Existencia = f.isNull(QStringLiteral("Existencia")) ? QStringLiteral("0")
                                                           : Numero(f, QStringLiteral("Existencia"));
    c.Ubicacion = f.text(QStringLiteral("Ubicacion"));
    c.Unidad = f.text(QStringLiteral("Unidad"));
    if (c.Unidad.isEmpty())
        c.Unidad = QStringLiteral("Pza");
    c.IVA = f.text(QStringLiteral("IVA"));
    // An empty IVA takes the branch percentage passed by the caller.
    if (c.IVA.isEmpty())
        c.IVA = QString::number(porcentajeIVA);
    c.Categoria = f.integer(QStringLiteral("Categoria"));
    c.TipoProducto = f.integer(QStringLiteral("TipoProducto"));
    c.CodigodeBarras = f.text(QStringLiteral("CodigodeBarras"));
    c.Reorden = Numero(f, QStringLiteral("Reorden"));
    c.Descuento = Numero(f, QStringLiteral("Descuento"));
    c.DescuentoCosto = Numero(f, QStringLiteral("DescuentoCosto"));
    c.PrecioUnit = Numero(f, QStringLiteral("PrecioUnit"));
    // Optional numbers stay empty text when Null, and ValorONulo turns that empty text back into
    // Null when the product is saved.
    for (auto [campo, texto] : {std::pair{"Precio1", &c.Precio1}, std::pair{"Precio2", &c.Precio2},
                                std::pair{"Precio3", &c.Precio3}, std::pair{"StockMax", &c.StockMax},
                                std::pair{"Empaque", &c.Empaque}}) {
        const QString nombre = QString::fromLatin1(campo);
        *texto = f.isNull(nombre) ? QString() : Numero(f, nombre);
    }
    c.Suspendido = f.integer(QStringLiteral("Suspendido")) != 0;
    c.PrecioCosto = Numero(f, QStringLiteral("PrecioCosto"));
    // A Null currency becomes 1, and any value outside 0 to 2 is also forced to 1.
    c.Moneda = f.isNull(QStringLiteral("Moneda")) ? 1 : int(f.integer(QStringLiteral("Moneda")));
    if (c.Moneda < 0 || c.Moneda > 2)
        c.Moneda = 1;
    c.Descripcion2 = f.text(QStringLiteral("Descripcion2"));
    c.Marca = f.text(QStringLiteral("Marca"));
    // Only the first 10 characters are read as an ISO date and shown with slashes; an unreadable
    // date becomes empty.
    const QDate fecha = QDate::fromString(f.text(QStringLiteral("Fechap")).left(10), Qt::ISODate);
    c.Fechap = fecha.isValid() ? fecha.toString(QStringLiteral("yyyy/MM/dd")) : QString();
    if (c.Empaque.isEmpty())
        c.Empaque = QStringLiteral("1");
    if (c.Marca.isEmpty())
        c.Marca = QStringLiteral("GEN");
    c.TipoSustituto = f.text(QStringLiteral("TipoSustituto"));
    if (c.TipoSustituto.trimmed().isEmpty())
        c.TipoSustituto = QStringLiteral("NO");
    return c;
}

bool EsNumero(const QString& texto) { return shell::LeeNumero(texto).has_value(); }

ValidacionProducto ValidaProducto(const CamposProducto& c, int ivaSucursal)
{
    // Required numbers left empty are named as missing, never read as 0: an emptied IVA would
    // turn a taxed product into an exempt one.
    for (const auto& [texto, campo] : {std::pair{&c.Existencia, CampoProducto::Existencia},
                                       std::pair{&c.PrecioUnit, CampoProducto::PrecioUnit},
                                       std::pair{&c.Reorden, CampoProducto::Reorden},
                                       std::pair{&c.IVA, CampoProducto::IVA}})
        if (texto->trimmed().isEmpty())
            return {campo, shell::MensajeRequerido(NombreCampo(campo))};
    // Every field read as every form reads a typed number; what it refuses is told in its name.
    const shell::RangoNumero conSigno{true, true, shell::kNumeroMaximo};
    // sinSigno differs from conSigno only in its first flag, while porcentaje also caps the value
    // at 100.
    const shell::RangoNumero sinSigno{false, true, shell::kNumeroMaximo};
    const shell::RangoNumero porcentaje{false, true, 100};
    struct Lectura {
        const QString* texto;
        CampoProducto campo;
        shell::RangoNumero rango;
        bool opcional;
        bool entero;
    };
    // The reads run in this order and the first refused one is returned, so the form names one
    // field at a time. PrecioUnit is read twice: first with conSigno, then with sinSigno, whose
    // message is the one reported when only the second read refuses it.
    const Lectura lecturas[] = {
        {&c.Existencia, CampoProducto::Existencia, conSigno, false, false},
        {&c.PrecioUnit, CampoProducto::PrecioUnit, conSigno, false, false},
        {&c.Reorden, CampoProducto::Reorden, conSigno, false, false},
        {&c.Empaque, CampoProducto::Empaque, conSigno, true, false},
        {&c.IVA, CampoProducto::IVA, porcentaje, false, true},
        {&c.PrecioUnit, CampoProducto::PrecioUnit, sinSigno, false, false},
        {&c.Precio1, CampoProducto::Precio1, sinSigno, true, false},
        {&c.Precio2, CampoProducto::Precio2, sinSigno, true, false},
        {&c.Precio3, CampoProducto::Precio3, sinSigno, true, false},
        {&c.PrecioCosto, CampoProducto::PrecioCosto, sinSigno, true, false},
        {&c.Descuento, CampoProducto::Descuento, porcentaje, true, false},
        {&c.DescuentoCosto, CampoProducto::DescuentoCosto, porcentaje, true, false},
        {&c.StockMax, CampoProducto::StockMax, conSigno, true, false},
    };
    for (const Lectura& l : lecturas) {
        // Optional fields left blank are skipped; required ones were already caught as missing
        // above.
        if (l.opcional && l.texto->trimmed().isEmpty())
            continue;
        QString mal;
        const bool leido = l.entero ? shell::LeeEnteroEn(*l.texto, NombreCampo(l.campo), l.rango, &mal).has_value()
                                    : shell::LeeNumeroEn(*l.texto, NombreCampo(l.campo), l.rango, &mal).has_value();
        if (!leido)
            return {l.campo, mal};
        // The product rate may be exempt or equal to the branch rate; with a branch rate of 16,
        // "0" and "16" pass and "8" is refused.
        if (l.campo == CampoProducto::IVA && Valor(c.IVA) != 0 && Valor(c.IVA) != ivaSucursal)
            return {CampoProducto::IVA, QString::fromUtf8("El I.V.A. del producto debe ser 0 (exento) o %1, el de la "
                                                          "sucursal.").arg(ivaSucursal)};
    }
    // The barcode is checked last, so number errors are reported before a missing barcode.
    if (c.CodigodeBarras.trimmed().isEmpty())
        return {CampoProducto::CodigodeBarras, shell::MensajeRequerido(NombreCampo(CampoProducto::CodigodeBarras))};
    return {};
}

ResultadoProducto GrabaProducto(db::Database& bd, const CamposProducto& c, std::optional<qint64> clave,
                                const CambioExistencia& exis, const std::optional<QString>& imagen,
                                const db::LockWait& espera)
{
    ResultadoProducto r;
    // The branch's rate as the sale screen charges it; a branch file without its parameters
    // refuses the save rather than let any rate through.
    const auto iva = bd.scalar(QStringLiteral("SELECT COALESCE(NULLIF((SELECT IVA FROM Parametros LIMIT 1), 0), 16)"),
                               {}, &r.error);
    // A failed read leaves its cause in r.error and saves nothing.
    if (!iva)
        return r;
    const ValidacionProducto v = ValidaProducto(c, iva->toInt());
    if (!v.ok()) {
        r.error = {db::ErrorKind::Other, 0, v.mensaje};
        return r;
    }
    // Columns and values are matched by position, so an entry added to one list needs the entry at
    // the same place in the other.
    QStringList columnas{QStringLiteral("Nombre"),        QStringLiteral("Descripcion"),
                         QStringLiteral("Ubicacion"),     QStringLiteral("Unidad"),
                         QStringLiteral("IVA"),           QStringLiteral("Suspendido"),
                         QStringLiteral("CodigodeBarras"), QStringLiteral("PrecioUnit"),
                         QStringLiteral("Precio1"),       QStringLiteral("Precio2"),
                         QStringLiteral("Precio3"),       QStringLiteral("Reorden"),
                         QStringLiteral("Descuento"),     QStringLiteral("DescuentoCosto"),
                         QStringLiteral("Moneda"),        QStringLiteral("PrecioCosto"),
                         QStringLiteral("Descripcion2"),  QStringLiteral("Marca"),
                         QStringLiteral("Empaque"),       QStringLiteral("StockMax")};
    // Optional prices and the stock maximum may be Null, while an empty discount or cost reads as
    // 0; currency 0 is stored as 1, and packing is at least 1, so "0.5" is saved as 1.
    QVariantList valores{c.Nombre,
                         c.Descripcion,
                         c.Ubicacion,
                         c.Unidad,
                         qint64(Valor(c.IVA)),
                         c.Suspendido ? 1 : 0,
                         c.CodigodeBarras,
                         Valor(c.PrecioUnit),
                         ValorONulo(c.Precio1),
                         ValorONulo(c.Precio2),
                         ValorONulo(c.Precio3),
                         Valor(c.Reorden),
                         Valor(c.Descuento),
                         Valor(c.DescuentoCosto),
                         c.Moneda == 0 ? 1 : c.Moneda,
                         Valor(c.PrecioCosto),
                         ConUnBlanco(c.Descripcion2),
                         c.Marca,
                         std::max(1.0, Valor(c.Empaque)),
                         ValorONulo(c.StockMax)};
    r.sinCategoria = !c.Categoria;
    // Category and product type are written only when present, so an update without them leaves
    // the stored values as they were.
    if (c.Categoria) {
        columnas << QStringLiteral("Categoria");
        valores << *c.Categoria;
    }
    if (c.TipoProducto) {
        columnas << QStringLiteral("TipoProducto");
        valores << *c.TipoProducto;
    }

    db::Error& e = r.error;
    db::WriteTransaction t(bd);
    bool ok = t.begin(espera, &e);
    if (ok && !clave) {
        // The new key is read under the write lock, so two terminals never take the same one.
        const auto siguiente = SiguienteClaveProducto(bd, &e);
        ok = siguiente.has_value();
        if (ok) {
            r.clave = *siguiente;
            QVariantList params = valores;
            // The key goes first to match "ClaveProducto,..." in the insert; with 20 columns the
            // statement gets "?" plus 20 more ",?", that is 21 markers.
            params.prepend(r.clave);
            ok = bd.exec(QStringLiteral("INSERT INTO Producto (ClaveProducto,%1) VALUES (?%2)")
                             .arg(columnas.join(QLatin1Char(',')),
                                  QStringLiteral(",?").repeated(columnas.size())),
                         params, &e);
        }
    } else if (ok) {
        r.clave = *clave;
        QStringList asigna;
        for (const QString& col : columnas)
            asigna << col + QStringLiteral("=?");
        QVariantList params = valores;
        params << r.clave;
        int cambiadas = 0;
        ok = bd.exec(QStringLiteral("UPDATE Producto SET %1 WHERE ClaveProducto=?").arg(asigna.join(QLatin1Char(','))),
                     params, &e, &cambiadas);
        // An update that changes no row means the product was deleted meanwhile, and it is
        // reported as NotFound instead of a silent success.
        if (ok && cambiadas == 0)
            ok = db::fail(&e, db::ErrorKind::NotFound,
                          QStringLiteral("El producto ya no existe en el catálogo, no se grabo el cambio."));
    }
    // Stock is written only when the form unlocked it, and the earlier stock is read inside the
    // same transaction, so it is what the change replaced.
    if (ok && exis.desbloqueada) {
        // The stock before is the one stored now, not the one shown when the product was loaded.
        const auto antes = bd.scalar(QStringLiteral("SELECT Existencia FROM Existencia WHERE ClaveProducto=?"),
                                     {r.clave}, &e);
        ok = antes.has_value();
        if (ok) {
            r.existenciaAnterior = antes->toDouble();
            ok = shell::CambiaExistencia(bd, r.clave, Valor(c.Existencia), false, nullptr, &e);
        }
    }
    // An empty image path or the bare "C:\" is not stored; otherwise the old image row is
    // replaced.
    if (ok && imagen && !imagen->isEmpty() && *imagen != QLatin1String("C:\\")) {
        ok = bd.exec(QStringLiteral("DELETE FROM ImagenProducto WHERE ClaveProducto=?"), {r.clave}, &e)
             && bd.exec(QStringLiteral("INSERT INTO ImagenProducto (ClaveProducto, Imagen) VALUES (?, ?)"),
                        {r.clave, *imagen}, &e);
    }
    // Any failure above skips the commit.
    if (ok)
        ok = t.commit(&e);
    r.ok = ok;
    if (!ok) {
        // A failed save reports no earlier stock, and the error is handed to
        // shell::NombraDuplicado together with the barcode column and a message naming the code.
        r.existenciaAnterior = 0;
        shell::NombraDuplicado(e, QStringLiteral("CodigodeBarras"),
                               QString::fromUtf8("El código de barras %1 ya existe.").arg(c.CodigodeBarras));
    }
    return r;
}

namespace {

// The highest product key the branch tables of `bd` hold, as one select; "" when it has none of them.
QString ClavesGuardadas(db::Database& bd)
{
    // Only tables present in this file are included; with two of them the result is "SELECT
    // max(...) FROM DetalleVenta UNION ALL SELECT max(...) FROM Existencia".
    QStringList partes;
    for (const char* tabla : {"DetalleVenta", "Existencia", "DEInventario", "DNotaCredito", "DVentaCredito",
                              "doctoscredito"})
        if (bd.tableExists(QLatin1String(tabla)))
            partes << QStringLiteral("SELECT max(ClaveProducto) AS ClaveProducto FROM ") + QLatin1String(tabla);
    return partes.join(QStringLiteral(" UNION ALL "));
}

}  // namespace

std::optional<qint64> SiguienteClaveProducto(db::Database& bd, db::Error* error)
{
    // Keys still used by this branch's sale, stock and credit lines count even after their product
    // row is gone.
    const QString propias = ClavesGuardadas(bd);
    auto siguiente = shell::ObtenerSiguienteId(
        bd, QStringLiteral("ClaveProducto"),
        QStringLiteral("SELECT ClaveProducto FROM Producto")
            + (propias.isEmpty() ? QString() : QStringLiteral(" UNION ALL ") + propias),
        {}, error);
    if (!siguiente)
        return std::nullopt;
    // Other branches keep their own lines and stock rows of the shared catalogue. A file that
    // cannot be read now is passed over rather than stopping the save.
    const QString esta = QFileInfo(bd.path()).canonicalFilePath();
    // Up to eleven configured branches are checked; slots without a description, and the file
    // being saved to, matched by canonical path, are skipped.
    for (int n = 0; n <= 10; ++n) {
        if (G().DescripcionC[size_t(n)].isEmpty())
            continue;
        const QString ruta = shell::RutaBDSucursal(n);
        if (QFileInfo(ruta).canonicalFilePath() == esta)
            continue;
        auto otra = AbreSucursalLectura(ruta, shell::ClaveArchivos());
        const QString suyas = otra ? ClavesGuardadas(*otra) : QString();
        if (suyas.isEmpty())
            continue;
        if (const auto v = shell::ObtenerSiguienteId(*otra, QStringLiteral("ClaveProducto"), suyas, {}))
            siguiente = std::max(*siguiente, *v);
    }
    return siguiente;
}

namespace {

// The schema name under which `bd` reaches the central file ("" when it is not attached).
QString EsquemaCentral(db::Database& bd, db::Error* error)
{
    // Attached files are matched by canonical path; when the central path does not resolve, the
    // result is empty.
    const QString central = QFileInfo(bd.centralPath()).canonicalFilePath();
    auto filas = bd.select(QStringLiteral("SELECT name, file FROM pragma_database_list"), {}, error);
    if (!filas || central.isEmpty())
        return {};
    for (const db::Row& f : *filas)
        if (QFileInfo(f.text(QStringLiteral("file"))).canonicalFilePath() == central)
            return f.text(QStringLiteral("name"));
    return {};
}

// The deleted product's code, name and description go to the central file, where every branch's
// line queries find them; a branch file made before they lived there keeps its own copy too, which
// its stored queries read.
bool GuardaNombreBorrado(db::Database& bd, const QVariantList& clave, db::Error* error)
{
    const QString esquema = EsquemaCentral(bd, error);
    if (esquema.isEmpty())
        return db::fail(error, db::ErrorKind::Other,
                        QStringLiteral("No se encontró el archivo central de productos."));
    // The schema name is quoted for SQL with inner double quotes doubled, so cen"tral is written
    // as "cen""tral".
    const QString central = QStringLiteral("\"") + QString(esquema).replace(u'"', QStringLiteral("\"\"")) + u'"';
    if (!bd.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.ProductoBorrado (ClaveProducto INTEGER PRIMARY KEY, "
                                "CodigodeBarras TEXT, Nombre TEXT, Descripcion TEXT)")
                     .arg(central),
                 {}, error)
        || !bd.exec(QStringLiteral("INSERT OR REPLACE INTO %1.ProductoBorrado (ClaveProducto, CodigodeBarras, Nombre, "
                                   "Descripcion) SELECT ClaveProducto, CodigodeBarras, Nombre, Descripcion FROM "
                                   "Producto WHERE ClaveProducto=?")
                        .arg(central),
                    clave, error))
        return false;
    // The table name is matched without regard to case, and only the main file of the branch is
    // searched.
    auto local = bd.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type='table' AND "
                                          "name='ProductoBorrado' COLLATE NOCASE"),
                           {}, error);
    if (!local)
        return false;
    // When this file has no local table, the central copy is enough; the local copy has no barcode
    // column.
    return local->toLongLong() == 0
           || bd.exec(QStringLiteral("INSERT OR REPLACE INTO main.ProductoBorrado (ClaveProducto, Nombre, Descripcion) "
                                     "SELECT ClaveProducto, Nombre, Descripcion FROM Producto WHERE ClaveProducto=?"),
                      clave, error);
}

}  // namespace

bool BorraProducto(db::Database& bd, qint64 clave, db::Error* error)
{
    // Product key 1 can never be deleted.
    if (clave == 1)
        return db::fail(error, db::ErrorKind::Constraint, QString::fromUtf8(kNoSeBorra));
    db::WriteTransaction t(bd);
    const QVariantList k{clave};
    // Sold lines keep naming the product (closed cuts reprint as they were made). The central file
    // is written too, so the save reserves both files.
    return t.begin({}, error, db::WriteScope::AllFiles)
           && GuardaNombreBorrado(bd, k, error)
           && bd.exec(QStringLiteral("DELETE FROM Producto WHERE ClaveProducto=?"), k, error)
           && bd.exec(QStringLiteral("DELETE FROM Existencia WHERE ClaveProducto=?"), k, error)
           && bd.exec(QStringLiteral("DELETE FROM ProductoProveedor WHERE ClaveProducto=?"), k, error)
           && bd.exec(QStringLiteral("DELETE FROM ImagenProducto WHERE ClaveProducto=?"), k, error)
           && bd.exec(QStringLiteral("DELETE FROM PreciosCredito WHERE Producto=?"), k, error)
           && t.commit(error);
}

QString ProcesoModExistencia(double anterior, const QString& nueva, const QString& usuario)
{
    // Text of the log entry for a stock change, with the old value shown through TextoNumero and
    // the new value as typed.
    return QStringLiteral("Mod existencia VA=") + TextoNumero(anterior) + QStringLiteral(" VN=") + nueva
           + QStringLiteral("USR: ") + usuario;
}

QString ProcesoBorraProducto(const QString& existencia, const QString& usuario)
{
    return QStringLiteral("Del Producto  Exis=") + existencia + QStringLiteral("USR: ") + usuario;
}

QString MensajeProducto(const QString& descripcion) { return QStringLiteral("PROD: ") + descripcion; }

// Besides listing the search fields, this list is the only set of column names busca accepts.
const QStringList& CamposBusquedaProductos()
{
    static const QStringList campos{QStringLiteral("CODIGODEBARRAS"), QStringLiteral("NOMBRE"),
                                    QStringLiteral("DESCRIPCION"),    QStringLiteral("TIPOSUSTITUTO"),
                                    QStringLiteral("dCATEGORIA"),     QStringLiteral("Marca")};
    return campos;
}

QString PatronBusqueda(const QString& texto, bool sinEspacios)
{
    // An empty text gives an empty pattern, and busca then lists the whole catalogue.
    if (texto.isEmpty())
        return {};
    if (!sinEspacios)
        return db::escapeLike(texto) + QLatin1Char('%');
    QString p = QStringLiteral("%");
    // Each character is escaped on its own and surrounded by %, so "ab" becomes "%a%b%" and
    // matches those letters in order with anything between them.
    for (const QChar ch : texto)
        p += db::escapeLike(QString(ch)) + QLatin1Char('%');
    return p;
}

void FuenteCatalogo::limpia()
{
    claves_.clear();
    pagina_.clear();
}

bool FuenteCatalogo::busca(const QString& campo, const QString& patron, db::Error* error)
{
    // The list is emptied first, so a failed search leaves no stale keys.
    limpia();
    db::Database* bd = base();
    if (!bd)
        return db::fail(error, db::ErrorKind::Closed, QStringLiteral("No hay base de datos de la sucursal."));
    // Only a field of the list reaches the statement's text; the pattern is bound.
    const QString c = CamposBusquedaProductos().contains(campo, Qt::CaseInsensitive)
                          ? campo
                          : QStringLiteral("NOMBRE");
    QString sql = QStringLiteral("SELECT ClaveProducto FROM ProductoCE");
    QVariantList params;
    if (!patron.isEmpty()) {
        sql += QStringLiteral(" WHERE LETRAS(%1) LIKE LETRAS(?) ESCAPE '\\'").arg(c);
        params << patron;
    }
    // Ties on the sort field are ordered by key, so the positions in claves_ stay stable between
    // runs.
    sql += QStringLiteral(" ORDER BY %1 COLLATE ESPANOL, ClaveProducto").arg(c);
    // Another terminal committing holds the file for a moment: the keystroke waits for it, as the
    // layer's own reads do, instead of failing.
    auto q = bd->read(sql, params, error);
    if (!q)
        return false;
    while (q->next())
        claves_.push_back(q->value(0).toLongLong());
    // An error that happens while reading rows is reported after the loop; keys read before it are
    // kept.
    if (!q->error().ok())
        return db::fail(error, q->error().kind, q->error().message);
    return true;
}

int FuenteCatalogo::indice(qint64 clave) const
{
    // Linear search over the keys; -1 means the key is not in this search.
    for (size_t i = 0; i < claves_.size(); ++i)
        if (claves_[i] == clave)
            return int(i);
    return -1;
}

const db::Row& FuenteCatalogo::fila(int i) const
{
    static const db::Row vacia;
    db::Database* bd = base();
    // An index out of range, or no open file, returns a shared empty row.
    if (i < 0 || i >= count() || !bd)
        return vacia;
    const qint64 k = claves_[size_t(i)];
    auto it = pagina_.constFind(k);
    if (it != pagina_.constEnd())
        return *it;
    // The returned reference points into pagina_, so a later call that loads a page or clears the
    // cache may invalidate it.
    if (pagina_.size() > 16 * kPagina)
        pagina_.clear();
    // The page holding row i is loaded: for i = 130 rows 128 to 191 are read, or fewer at the end
    // of the list.
    const int desde = i - i % kPagina;
    const int hasta = std::min(count(), desde + kPagina);
    QVariantList params;
    for (int j = desde; j < hasta; ++j)
        params << claves_[size_t(j)];
    QString marcas = QStringLiteral("?");
    marcas += QStringLiteral(",?").repeated(params.size() - 1);
    if (auto filas = bd->select(QStringLiteral("SELECT * FROM ProductoCE WHERE ClaveProducto IN (%1)").arg(marcas),
                                 params)) {
        for (db::Row& f : *filas) {
            // Column names are taken from the first row ever fetched.
            if (columnas_.isEmpty())
                for (int n = 0; n < f.count(); ++n)
                    columnas_ << f.name(n);
            pagina_.insert(f.integer(QStringLiteral("ClaveProducto")), std::move(f));
        }
    }
    it = pagina_.constFind(k);
    if (it == pagina_.constEnd()) {
        // Gone since the search (another terminal deleted it): an empty row until the next one.
        it = pagina_.insert(k, db::Row());
    }
    return *it;
}

std::optional<db::Row> FuenteCatalogo::leeFila(int i, db::Error* error) const
{
    // Unlike fila, this always reads the row again and refreshes its cached copy.
    db::Database* bd = base();
    if (i < 0 || i >= count() || !bd)
        return std::nullopt;
    auto f = bd->selectOne(QStringLiteral("SELECT * FROM ProductoCE WHERE ClaveProducto=?"),
                            {claves_[size_t(i)]}, error);
    // A failed read and a product that no longer exists both give nullopt.
    if (!f || f->empty())
        return std::nullopt;
    pagina_.insert(claves_[size_t(i)], *f);
    return f;
}

QStringList FuenteCatalogo::columnas() const
{
    // The names are known only after a row is loaded, so the first one is fetched when needed; an
    // empty search yields no names.
    if (columnas_.isEmpty() && count() > 0)
        fila(0);
    return columnas_;
}

}  // namespace catalogos
