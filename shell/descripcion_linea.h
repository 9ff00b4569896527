#pragma once
// What a sold line is called wherever it is shown or printed. A generic line ("VARIOS") is goods the
// cashier named by typing: it reads as the product it becomes after the sale (its typed
// description, else its typed model or name), never as the one catalogue entry every generic line
// shares.

#include "platform/db/database.h"

#include <QString>

namespace shell {

// The generic product: its barcode or its name is "VARIOS".
bool EsGenerico(const QString& codigo, const QString& nombre);

struct TextosLinea {
    QString codigo;        // CodigodeBarras of the product
    QString nombre;        // Nombre of the product
    QString descripcion;   // Descripcion of the product
    QString observacion;   // the line's Observacion: a generic line's typed description
    QString descripcion2;  // the line's Descripcion2: a generic line's typed model or name
};

// The texts of a line row (CodigodeBarras, Nombre, Descripcion, Observacion, Descripcion2; a
// missing one reads empty).
TextosLinea TextosDe(const db::Row& fila);
// What was typed for a generic line (its description, else its model or name); "" for any other.
QString TextoTecleado(const TextosLinea& l);
// The line's description: a generic line's typed text, else the product's description (its name
// when `conNombre` and the description is empty).
QString DescripcionLinea(const TextosLinea& l, bool conNombre = false);
// The same from a line row (TextosDe). A row of a saved query older than the
// typed columns reads its Cextra1, the product's text.
QString DescripcionLinea(const db::Row& fila, bool conNombre = false);
// The row with column `campo` holding `valor` (added when missing).
db::Row ConCampo(const db::Row& fila, const QString& campo, const QVariant& valor);
// The rows with column `campo` holding DescripcionLinea of each (added when missing).
db::Rows ConDescripcionLinea(const db::Rows& filas, const QString& campo, bool conNombre = false);

}  // namespace shell
