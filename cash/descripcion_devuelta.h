#pragma once
// What a return line is called on the returns screen and its voucher: the sold line it came back
// from, so a generic line reads as the text typed when it was sold.

#include "platform/db/database.h"

namespace caja {

// cESInventarioDev rows with PDescripcion the description of the sold line each names (its
// document in Docto, its line in DEInventario.LineaVendida, found by the row's entry and place in
// the return); a row whose line is not found (a return stored by an earlier version) keeps its
// product's. nullopt on a database error.
std::optional<db::Rows> ConDescripcionVendida(db::Database& bd, const db::Rows& filas, db::Error* error = nullptr);

}  // namespace caja
