/*
 * Gives return rows the description of the sold line each came back from. Sold lines are read once
 * per distinct Docto and, when DEInventario has the LineaVendida column, the place-to-line map
 * once per entry, both cached in hashes. A row whose named line exists and holds its product is
 * copied with that line's PDescripcion; any other row passes through, and the output keeps the
 * input's order.
 */
#include "cash/descripcion_devuelta.h"

#include "cash/devolucion.h"
#include "shell/descripcion_linea.h"

#include <QHash>

namespace caja {

std::optional<db::Rows> ConDescripcionVendida(db::Database& bd, const db::Rows& filas, db::Error* error) {
    QHash<QString, db::Rows> vendidas;  // by Docto ("T 12"): the document's lines in their order
    // By entry: the sold line (1 for the first) each of its lines names, by its place in the return.
    QHash<qint64, QHash<qint64, qint64>> nombradas;
    // Without the column no entry map is read, every place finds 0 and every row keeps its own
    // description.
    const auto columna = TieneLineaVendida(bd, error);
    if (!columna) return std::nullopt;
    const bool marcadas = *columna;
    db::Rows out;
    out.reserve(filas.size());
    for (const db::Row& f : filas) {
        const QString docto = f.text(QStringLiteral("Docto"));
        if (!vendidas.contains(docto)) {
            bool ok = false;
            // Docto is a letter then the number, "T 12" giving 12; a text that reads no number
            // caches an empty list, so it is not looked up again.
            const qint64 numero = docto.mid(1).trimmed().toLongLong(&ok);
            db::Rows lineas;
            if (ok) {
                auto r = bd.select(QStringLiteral("SELECT ClaveProducto, CodigodeBarras, Nombre, Descripcion, Observacion, "
                                                  "Descripcion2 FROM CdetalleVenta WHERE Numero = ? AND TipoDocto = ? "
                                                  "ORDER BY IdLinea"),
                                   {numero, docto.left(1)}, error);
                if (!r) return std::nullopt;
                lineas = std::move(*r);
            }
            vendidas.insert(docto, std::move(lineas));
        }
        const db::Rows& lineas = vendidas[docto];
        const qint64 entrada = f.integer(QStringLiteral("Numero"));
        if (marcadas && !nombradas.contains(entrada)) {
            auto r = bd.select(QStringLiteral("SELECT OrdenCap, LineaVendida FROM DEInventario WHERE Numero = ? AND "
                                              "LineaVendida IS NOT NULL"),
                               {entrada}, error);
            if (!r) return std::nullopt;
            QHash<qint64, qint64> m;
            for (const db::Row& l : *r) m.insert(l.integer(QStringLiteral("OrdenCap")), l.integer(QStringLiteral("LineaVendida")));
            nombradas.insert(entrada, m);
        }
        // A place the map lacks gives 0, so pos is -1 and the row is kept as it came.
        const qint64 pos = nombradas.value(entrada).value(f.integer(QStringLiteral("OrdenCap")), 0) - 1;
        const bool suya = pos >= 0 && pos < qint64(lineas.size()) &&
                          lineas[size_t(pos)].integer(QStringLiteral("ClaveProducto")) ==
                              f.integer(QStringLiteral("ClaveProducto"));
        out.push_back(suya ? shell::ConCampo(f, QStringLiteral("PDescripcion"), shell::DescripcionLinea(lineas[size_t(pos)]))
                           : f);
    }
    return out;
}

}  // namespace caja
