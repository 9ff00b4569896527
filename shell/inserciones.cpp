// The inserts into the branch file the cash, inventory and returns forms share: a cash movement, an
// inventory document, a credit note and its lines, each through ProcesaSQL on the caller's handle.
#include "shell/rutinas_bd.h"

#include "shell/rutinas_bd_internas.h"
#include "shell/texto.h"

#include <QDateTime>

namespace shell {

namespace {

// Date as the databases keep it: the day alone at midnight, else day and time.
QVariant fechaTexto(const QDateTime& f) {
    // An invalid date binds as a null QVariant, so the column is stored as NULL rather than as a
    // date.
    if (!f.isValid()) return QVariant();
    // Only exact midnight drops the time part; one second past midnight already goes as day and
    // time.
    return f.time() == QTime(0, 0) ? FechaISO(f.date()) : FechaHoraISO(f);
}

// The new number is MAX(IdMovimiento)+1 over MovimientosCaja, taken through ObtenerSiguienteId
// with no parameters. On failure, falla copies the error into `error` with the full text, shows it
// only outside a transaction, and the empty optional is returned.
std::optional<qint64> SiguienteMovimiento(db::Database& bd, db::Error* error) {
    db::Error e;
    auto id = ObtenerSiguienteId(bd, QStringLiteral("IdMovimiento"), QStringLiteral("MovimientosCaja"), {}, &e);
    if (!id)
        detalle::falla(bd, QStringLiteral("No se pudo ejecutar el comando: Select Max(IdMovimiento) from MovimientosCaja ") +
                      TextoErrorBD(e),
              e, error);
    return id;
}

}  // namespace

// The movement number is taken first, and the row is then inserted under it. The number comes back
// only when the insert also succeeded. When `fecha` is invalid, FechaMov is stored as NULL.
std::optional<qint64> InsertaMovCajaCorte(db::Database& bd, const QDateTime& fecha, double importe,
                                          int tipo, const QString& descripcion, int estatus,
                                          int idCorte, int usuario, db::Error* error) {
    auto id = SiguienteMovimiento(bd, error);
    if (!id) return std::nullopt;
    const bool ok = ProcesaSQL(bd,
        QStringLiteral("INSERT INTO MovimientosCaja(IdMovimiento,FechaMov,ImporteMov,TipoMov,DescripcionMov,"
                       "EstatusMov,IdCorte,IdUsuario) VALUES(?,?,?,?,?,?,?,?)"),
        {*id, fechaTexto(fecha), importe, tipo, descripcion, estatus, idCorte, usuario}, error);
    if (!ok) return std::nullopt;
    return id;
}

// Stamps the current date and time, always with its time part, and fixes EstatusMov at 1. IdCorte
// is not in the column list, so the row is tied to no cut from here.
std::optional<qint64> InsertaMovCaja(db::Database& bd, double importe, int tipo,
                                     const QString& descripcion, int usuario, db::Error* error) {
    auto id = SiguienteMovimiento(bd, error);
    if (!id) return std::nullopt;
    const bool ok = ProcesaSQL(bd,
        QStringLiteral("INSERT INTO MovimientosCaja(IdMovimiento,FechaMov,ImporteMov,TipoMov,DescripcionMov,"
                       "EstatusMov,IdUsuario) VALUES(?,?,?,?,?,?,?)"),
        {*id, FechaHoraISO(QDateTime::currentDateTime()), importe, tipo, descripcion, 1, usuario}, error);
    if (!ok) return std::nullopt;
    return id;
}

// No number is generated here; the caller supplies `numero`. The result and `error` are whatever
// ProcesaSQL reports.
bool InsertaEInventario(db::Database& bd, qint64 numero, const QDateTime& fecha,
                        const QString& descripcion, int aplicado, int usuario, int traspaso,
                        int sucOrigen, int sucDestino, int describeMovto, const QString& docto,
                        db::Error* error) {
    return ProcesaSQL(bd,
        QStringLiteral("INSERT INTO Einventario(Numero,Fecha,Descripcion,Aplicado,Usuario,Traspaso,sucOrigen,"
                       "sucDestino,DescribeMovto,Docto) VALUES(?,?,?,?,?,?,?,?,?,?)"),
        {numero, fechaTexto(fecha), descripcion, aplicado, usuario, traspaso, sucOrigen, sucDestino,
         describeMovto, docto},
        error);
}

// The credit note's header, under a number the caller chooses. Its lines go in through
// InsertaDetalleNotaCredito with the same `numero`.
bool InsertaNotaCredito(db::Database& bd, qint64 numero, double descuento, const QDateTime& fecha,
                        double total, int empleado, int terminal, const QString& cliente, int ivap,
                        int status, qint64 factRef, const QString& observaciones, db::Error* error) {
    return ProcesaSQL(bd,
        QStringLiteral("INSERT INTO NotaCredito(Numero,Descuento,Fecha,Total,Empleado,Terminal,Cliente,IVAP,"
                       "Status,FactRef,Observaciones) VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
        {numero, descuento, fechaTexto(fecha), total, empleado, terminal, cliente, ivap, status, factRef,
         observaciones},
        error);
}

// One product line of credit note `numero`; call it once for each product.
bool InsertaDetalleNotaCredito(db::Database& bd, qint64 numero, qint64 claveProducto,
                               double cantidad, double precioUnit, int iva, double descuento,
                               db::Error* error) {
    return ProcesaSQL(bd,
        QStringLiteral("INSERT INTO DNotaCredito(Numero,ClaveProducto,Cantidad,PrecioUnit,IVA,Descuento) "
                       "VALUES(?,?,?,?,?,?)"),
        {numero, claveProducto, cantidad, precioUnit, iva, descuento}, error);
}


}  // namespace shell
