// The sale screen's two grid models: the product search list and the lines of the document, as
// the screen shows them.

#include "catalogs/forms/campos.h"
#include "sale/forms/frmventa.h"
#include "sale/lineas.h"
#include "shell/descripcion_linea.h"
#include "shell/texto.h"

namespace venta {

// A table has no child rows, so a valid parent answers 0. Otherwise the count is read live from
// the source, so the view stays right only if refresca runs after the source changes.
int ModeloProductos::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fuente_->count();
}

int ModeloProductos::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NumColumnas;
}

QVariant ModeloProductos::data(const QModelIndex& index, int role) const
{
    // A view may still ask for a row the source no longer has before a reset reaches it; such a
    // row gives an empty value.
    if (!index.isValid() || index.row() >= fuente_->count())
        return {};
    const ProductoBusqueda& p = fuente_->at(index.row());
    // Alignment is answered before the display check because the view asks for it under its own
    // role. Price and stock are right-aligned; every other column gets the default.
    if (role == Qt::TextAlignmentRole && (index.column() == PRECIOUNIT || index.column() == EXIS))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case PRECIOUNIT: return shell::Formato(p.precio, QStringLiteral("#,###,###0.00"));
    case CODIGODEBARRAS: return p.codigo;
    case NOMBRE: return p.nombre;
    case DESCRIPCION: return p.descripcion;
    // Stock is not read from the product item; the source answers it by row.
    case EXIS: return fuente_->existencia(index.row());
    default: return {};
    }
}

QVariant ModeloProductos::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must follow the column numbering, since `section` indexes this array; the bounds
    // check keeps any other section from reading it.
    static const char* nombres[] = {"PrecioUnit", "CodigodeBarras", "Nombre", "Descripcion", "EXIS"};
    // Spanish words over the fields, as every grid of the program reads.
    return section >= 0 && section < NumColumnas ? catalogos::TituloDeCampo(QString::fromLatin1(nombres[section]))
                                                 : QVariant();
}

// Nothing is changed between the two calls: the pair only makes attached views drop what they hold
// and re-read every row from the source, which already has its new contents.
void ModeloProductos::refresca()
{
    beginResetModel();
    endResetModel();
}

int ModeloLineas::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : lineas_->count();
}

int ModeloLineas::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NumColumnas;
}

QVariant ModeloLineas::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= lineas_->count())
        return {};
    // The row was checked against count() above, so the vector index is in range.
    const Linea& l = lineas_->lineas()[size_t(index.row())];
    // Only the numeric columns answer an alignment; the rest give an empty value and keep the
    // view's default.
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case PrecioUnit: case Cantidad: case Importe: case Exis: case Descuento:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    // The visible description is built from five fields of the line together, not from the
    // description field alone.
    case Descripcion: return shell::DescripcionLinea({l.codigo, l.nombre, l.descripcion, l.observacion, l.descripcion2});
    case Ubicacion: return l.ubicacion;
    case PrecioUnit: return shell::Formato(l.precioUnit, QStringLiteral("###,##0.00"));
    case Cantidad: return TextoNumeroLinea(l.cantidad);
    case Nombre: return l.nombre;
    case Importe: return shell::Formato(l.importe, QStringLiteral("###,###,##0.00"));
    // A line without a stock value shows a blank cell rather than 0.
    case Exis: return l.existencia.isNull() ? QVariant() : QVariant(TextoNumeroLinea(l.existencia.toDouble()));
    case Descuento: return TextoNumeroLinea(l.descuento);
    case Observacion: return l.observacion;
    case CodigodeBarras: return l.codigo;
    default: return {};
    }
}

QVariant ModeloLineas::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Same rule as the product list: this order must follow the column numbering.
    static const char* nombres[] = {"Descripcion", "Ubicacion", "PrecioUnit", "Cantidad",
                                    "Nombre", "Importe", "Exis", "Descuento", "Observacion",
                                    "CodigodeBarras"};
    return section >= 0 && section < NumColumnas ? catalogos::TituloDeCampo(QString::fromLatin1(nombres[section]))
                                                 : QVariant();
}

// Call after lines are added, removed or edited, so views rebuild from the current lines.
void ModeloLineas::refresca()
{
    beginResetModel();
    endResetModel();
}

}  // namespace venta
