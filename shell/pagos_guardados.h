#pragma once
// The payments a sale document's header stores: three slots, each a payment-form code, the amount
// stored for it and its reference (account digits, or a credit note's number). Every reader of a
// stored payment reads it here.

#include "platform/db/database.h"

#include <QString>

#include <array>
#include <optional>

namespace shell {

// Payment-form code of cash.
constexpr int FormaEfectivo = 1;

struct PagoGuardado {
    int forma = 0;  // Formasdepago.TPago; 0: the slot holds no payment
    double importe = 0;
    QString referencia;
};

// Slots 1-3 of document `numero` of type `tipo` (empty slots when there is no such document);
// slot 1 of a header written without a form (older files) holding an amount was paid in cash.
// nullopt on a database error (then `error` says why).
std::optional<std::array<PagoGuardado, 3>> PagosGuardados(db::Database& bd, qint64 numero, const QString& tipo,
                                                          db::Error* error = nullptr);

}  // namespace shell
