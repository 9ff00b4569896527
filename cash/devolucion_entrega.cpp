/*
 * Records how each return's money went back in DevolucionEntrega, reads it back and turns it into
 * voucher lines. GuardaEntregaDevolucion writes one row per form, in the order cash, other forms,
 * new credit notes. EntregaDevolucion reads the rows back in rowid order and sorts each one by its
 * Nota column. Lineas prints the result in that same order. The save and the print follow one
 * rule: the cash line exists when cash went back or when nothing else did.
 */
#include "cash/devolucion_entrega.h"

#include "platform/db/script.h"
#include "sale/pago.h"
#include "shell/texto.h"

namespace caja {

namespace {

const QString Tabla = QStringLiteral("DevolucionEntrega");

// Stored cents shown with the "#,##0.00" pattern of shell::Formato, e.g. 5000 cents as 50.00.
QString Monto(qint64 centavos) { return shell::Formato(double(centavos) / 100.0, QStringLiteral("#,##0.00")); }

bool Inserta(db::Database& bd, qint64 entrada, int forma, qint64 centavos, const QVariant& nota, db::Error* error) {
    return bd.exec(QStringLiteral("INSERT INTO DevolucionEntrega (Entrada, Forma, Importe, Nota) VALUES (?, ?, ?, ?)"),
                   {entrada, forma, double(centavos) / 100.0, nota}, error);
}

}  // namespace

bool GuardaEntregaDevolucion(db::Database& bd, qint64 entrada, const Entrega& entrega, db::Error* error) {
    // A file of an earlier version gets the table as the program defines it, inside the save.
    if (!bd.tableExists(Tabla) && !db::addProgramObjects(bd, db::ProgramFile::Branch, Tabla, error)) return false;
    // With no other form and no note, a cash row is written even at zero cents. Every saved return
    // therefore has at least one row, and EntregaDevolucion reads it back as guardada.
    const bool otra = !entrega.formas.empty() || !entrega.notasNuevas.empty();
    if ((entrega.efectivoCentavos > 0 || !otra) &&
        !Inserta(bd, entrada, FormaEfectivo, entrega.efectivoCentavos, QVariant(), error))
        return false;
    for (const auto& [forma, centavos] : entrega.formas)
        if (!Inserta(bd, entrada, forma, centavos, QVariant(), error)) return false;
    for (const auto& [nota, centavos] : entrega.notasNuevas)
        if (!Inserta(bd, entrada, venta::PagoNotaCredito, centavos, nota, error)) return false;
    return true;
}

std::optional<EntregaGuardada> EntregaDevolucion(db::Database& bd, qint64 entrada, db::Error* error) {
    EntregaGuardada g;
    // A file without the table has no stored forms. The result is empty with guardada false, not
    // an error.
    if (!bd.tableExists(Tabla)) return g;
    auto filas = bd.select(QStringLiteral("SELECT Forma, Importe, Nota FROM DevolucionEntrega WHERE Entrada = ? "
                                          "ORDER BY rowid"),
                           {entrada}, error);
    if (!filas) return std::nullopt;
    // guardada depends only on whether rows exist for this entry.
    g.guardada = !filas->empty();
    Entrega& r = g.entrega;
    for (const db::Row& f : *filas) {
        const int forma = int(f.integer(QStringLiteral("Forma")));
        const qint64 centavos = shell::Centavos(f.real(QStringLiteral("Importe")));
        // A set Nota is tested first, so a note's row (Forma PagoNotaCredito) is never taken as
        // cash or as another form. Several cash rows are summed.
        if (!f.isNull(QStringLiteral("Nota")))
            r.notasNuevas.emplace_back(f.integer(QStringLiteral("Nota")), centavos);
        else if (forma == FormaEfectivo)
            r.efectivoCentavos += centavos;
        else {
            r.formas.emplace_back(forma, centavos);
            // Names are looked up at read time. Lineas falls back to "FORMA DE PAGO n" for a code
            // with no name in the map.
            r.nombres.insert(forma, NombreFormaPago(bd, forma));
        }
    }
    return g;
}

QStringList EntregaGuardada::Lineas() const {
    QStringList r;
    // A return stored before the table existed prints no lines, not a zero cash line.
    if (!guardada) return r;
    const bool otra = !entrega.formas.empty() || !entrega.notasNuevas.empty();
    if (entrega.efectivoCentavos > 0 || !otra) r << QStringLiteral("EFECTIVO = ") + Monto(entrega.efectivoCentavos);
    for (const auto& [forma, centavos] : entrega.formas)
        r << entrega.nombres.value(forma, QStringLiteral("FORMA DE PAGO ") + QString::number(forma)) +
                 QStringLiteral(" = ") + Monto(centavos);
    for (const auto& [nota, centavos] : entrega.notasNuevas)
        r << QStringLiteral("NOTA DE CREDITO ") + shell::Formato(double(nota), QStringLiteral("00000")) +
                 QStringLiteral(" = ") + Monto(centavos);
    return r;
}

}  // namespace caja
