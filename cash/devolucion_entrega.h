#pragma once
// How the money of each saved return came back, stored with the return (DevolucionEntrega, one row
// per form: the cash handed over, each card or transfer by its code, each credit note made with its
// number): the voucher and the closing message read it from there, however the sale's payments or
// later returns change.

#include "cash/cancelacion.h"
#include "platform/db/database.h"

#include <QStringList>

#include <optional>

namespace caja {

// Stores `entrega` for return `entrada`, inside the save's write transaction (the table is made in
// a file that does not have it yet). Cash is stored when it went back or when nothing else did.
bool GuardaEntregaDevolucion(db::Database& bd, qint64 entrada, const Entrega& entrega, db::Error* error = nullptr);

// What return `entrada` stored: cash, each other form (named), each note made (number, cents).
struct EntregaGuardada {
    bool guardada = false;  // false: a return stored by an earlier version, which kept none of it
    Entrega entrega;
    // The voucher's lines, one per form: "EFECTIVO = 50.00", "TARJETA DE DEBITO = 4.00",
    // "NOTA DE CREDITO 00001 = 50.00"; none when nothing was stored.
    QStringList Lineas() const;
};
// nullopt on a database error.
std::optional<EntregaGuardada> EntregaDevolucion(db::Database& bd, qint64 entrada, db::Error* error = nullptr);

}  // namespace caja
