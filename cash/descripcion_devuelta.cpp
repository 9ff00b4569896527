#include "cash/descripcion_devuelta.h"

#include "shell/descripcion_linea.h"

#include <QHash>

namespace caja {

std::optional<db::Rows> ConDescripcionVendida(db::Database& bd, const db::Rows& filas, db::Error* error) {
    QHash<QString, db::Rows> vendidas;  // by Docto ("T 12"): the document's lines in their order
    db::Rows out;
    out.reserve(filas.size());
    for (const db::Row& f : filas) {
        const QString docto = f.text(QStringLiteral("Docto"));
        if (!vendidas.contains(docto)) {
            bool ok = false;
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
        const qint64 pos = f.integer(QStringLiteral("OrdenCap")) - 1;
        const bool suya = pos >= 0 && pos < qint64(lineas.size()) &&
                          lineas[size_t(pos)].integer(QStringLiteral("ClaveProducto")) ==
                              f.integer(QStringLiteral("ClaveProducto"));
        out.push_back(suya ? shell::ConCampo(f, QStringLiteral("PDescripcion"), shell::DescripcionLinea(lineas[size_t(pos)]))
                           : f);
    }
    return out;
}

}  // namespace caja
