/*
 * Reads a sale document's three stored payments from its Venta row, found by number and type. Slot
 * columns differ only by a suffix: none, "2" and "3" for form and amount, but "1", "2" and "3" for
 * the reference. A database error gives nullopt, and a missing document gives three empty slots.
 */
#include "shell/pagos_guardados.h"

namespace shell {

std::optional<std::array<PagoGuardado, 3>> PagosGuardados(db::Database& bd, qint64 numero, const QString& tipo,
                                                          db::Error* error)
{
    auto fila = bd.selectOne(QStringLiteral("SELECT FormaPago, Pagacon, PagaObs1, FormaPago2, Pagacon2, PagaObs2, "
                                            "FormaPago3, Pagacon3, PagaObs3 FROM Venta WHERE Numero = ? AND Tipo = ?"),
                             {numero, tipo}, error);
    if (!fila)
        return std::nullopt;
    std::array<PagoGuardado, 3> r;
    // No matching row: the array keeps its defaults, form 0 and amount 0 in each slot.
    if (fila->empty())
        return r;
    const QString sufijos[] = {QString(), QStringLiteral("2"), QStringLiteral("3")};
    for (size_t i = 0; i < r.size(); ++i) {
        const QString& n = sufijos[i];
        // The form is read as a real and truncated to int.
        r[i].forma = int(fila->real(QStringLiteral("FormaPago") + n));
        r[i].importe = fila->real(QStringLiteral("Pagacon") + n);
        r[i].referencia = fila->text(QStringLiteral("PagaObs") + (n.isEmpty() ? QStringLiteral("1") : n)).trimmed();
    }
    // Only slot one is defaulted. A stored amount of 150 with form 0 reads as 150 in cash
    // (FormaEfectivo).
    if (r[0].forma == 0 && r[0].importe != 0) r[0].forma = FormaEfectivo;
    return r;
}

}  // namespace shell
