/*
 * Turns the generic lines of a sale into real products. AgregaGenericos walks the lines and, for
 * each one that shell::EsGenerico accepts, calls CreaProducto, which takes the next product key
 * and inserts a Producto row with a barcode no other product uses. All inserts run inside one
 * write transaction that is committed only after the last one succeeds. After the commit, two
 * stored actions run for the new products. The returned list holds each created key with its
 * barcode, in the order of the generic lines.
 */
#include "sale/genericos.h"

#include "catalogs/productos.h"
#include "shell/descripcion_linea.h"

namespace venta {

std::optional<ProductoCreado> CreaProducto(db::Database& bd, const QString& nombre,
                                           const QString& descripcion, double precio, int iva,
                                           db::Error* error)
{
    const auto clave = catalogos::SiguienteClaveProducto(bd, error);
    if (!clave)
        return std::nullopt;
    ProductoCreado p;
    p.clave = *clave;
    // The barcode starts at "CB" plus the new key and counts up until no product carries it. For
    // example, key 120 tries CB120, then CB121 if that one is taken. Only the barcode moves; the
    // key stays as given.
    for (qint64 n = p.clave;; ++n) {
        const QString codigo = QStringLiteral("CB") + QString::number(n);
        const auto usado = bd.scalar(
            QStringLiteral("SELECT count(*) FROM Producto WHERE CodigodeBarras = ?"),
            QVariantList{codigo}, error);
        // A failed count query ends the creation with nothing inserted; `error` holds what scalar
        // reported.
        if (!usado)
            return std::nullopt;
        if (usado->toInt() == 0) {
            p.codigo = codigo;
            break;
        }
    }
    if (!bd.exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre, "
                                "Descripcion, PrecioUnit, PrecioCosto, TipoSustituto, IVA, Moneda, "
                                "Unidad, Categoria) VALUES (?, ?, ?, ?, ?, 0, ' ', ?, 1, 'PZA', 1)"),
                 QVariantList{p.clave, p.codigo, nombre + QLatin1Char(' '), descripcion, precio, iva},
                 error))
        return std::nullopt;
    return p;
}

std::optional<std::vector<ProductoCreado>> AgregaGenericos(db::Database& bd,
                                                           const std::vector<Linea>& lineas,
                                                           int iva, db::Error* error)
{
    std::vector<ProductoCreado> creados;
    {
        db::WriteTransaction t(bd);
        // Every early return below leaves this block without reaching commit.
        if (!t.begin({}, error))
            return std::nullopt;
        for (const Linea& l : lineas) {
            if (!shell::EsGenerico(l.codigo, l.nombre))
                continue;
            // The line's second description becomes the product's name and its observation the
            // product's description, priced at the line's unit price with the caller's tax value.
            auto p = CreaProducto(bd, l.descripcion2, l.observacion, l.precioUnit, iva, error);
            if (!p)
                return std::nullopt;
            creados.push_back(*p);
        }
        if (!t.commit(error))
            return std::nullopt;
    }
    // New products get their stock rows in the branch; a failure here is reported through `error`
    // but the products stay made.
    if (bd.runAction(QStringLiteral("ValidaExistencia"), {}, error))
        bd.runAction(QStringLiteral("AsignaE0"), {}, error);
    return creados;
}

}  // namespace venta
