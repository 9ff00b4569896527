// The database routines every form uses: run one statement and report its failure, the next number
// of a table, a null-safe field read, the catalogue search, the date criterion and a column sum.
// Beside them in this folder: guion_persona.cpp (a person's statements and scripts under the
// guard), texto_motor.cpp (the engine's failures in the person's words), copia_tablas.cpp (copying
// a table between files, compacting one) and inserciones.cpp (the cash, inventory and credit-note
// inserts).
#include "shell/rutinas_bd.h"

#include "platform/ui/prompts.h"
#include "shell/conexion.h"
#include "shell/avisos.h"
#include "shell/estado.h"
#include "shell/rutas.h"
#include "shell/rutinas_bd_internas.h"
#include "shell/texto.h"

#include <QFileInfo>

#include <cmath>
#include <utility>

namespace shell {

namespace detalle {

// A critical dialog through the default prompts, with no title.
void muestra(const QString& texto) { ui::defaultPrompts().message(texto, ui::Icon::Critical, {}); }

// Copies the engine error and replaces its message with the full text. The dialog is shown only
// outside a transaction. It always returns false, so callers can return its result directly.
bool falla(db::Database& bd, const QString& texto, const db::Error& e, db::Error* error) {
    if (error) {
        *error = e;
        error->message = texto;
    }
    if (!bd.inTransaction()) muestra(texto);
    return false;
}

// The file name alone is compared, case-insensitively. The two named files open with no password,
// and every other file opens with ClaveArchivos.
QString claveDe(const QString& ruta) {
    const QString nombre = QFileInfo(ruta).fileName();
    if (nombre.compare(QLatin1String("Direccion.db"), Qt::CaseInsensitive) == 0 ||
        nombre.compare(QLatin1String("Datos.db"), Qt::CaseInsensitive) == 0)
        return {};
    return ClaveArchivos();
}

bool mismoArchivo(const QString& a, const QString& b) {
    // Compares absolute paths without canonicalizing them; an empty path never matches.
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// An open handle on `ruta`: the shared one when it is the central or branch file, else a new one
// kept in `propio`.
db::Database* abreRuta(const QString& ruta, std::unique_ptr<db::Database>& propio, db::Error* e) {
    // The shared handle is used only when the file exists; otherwise the path is opened anew.
    if (mismoArchivo(ruta, RutaBDSucursal(G().SucursalActual)) && QFileInfo::exists(ruta))
        return BDSucursal(e);
    if (mismoArchivo(ruta, RutaBDCodigos()) && QFileInfo::exists(ruta)) return BDCodigos(e);
    db::OpenOptions op;
    op.password = claveDe(ruta);
    op.centralPath = RutaBDCodigos();
    // `propio` owns the new handle, so the caller must keep it alive while the returned pointer is
    // in use.
    propio = db::Database::open(ruta, op, e);
    return propio.get();
}

}  // namespace detalle

using detalle::abreRuta;
using detalle::falla;
using detalle::muestra;

bool ProcesaSQL(db::Database& bd, const QString& sql, const QVariantList& params, db::Error* error) {
    PonEstado(2, QStringLiteral("Procesando ") + sql + QStringLiteral(".."));
    db::Error e;
    bool ok;
    const QString nombre = sql.trimmed();
    // A single word without spaces that names a stored query runs as that action with no
    // parameters, so `params` is ignored. Anything else is executed as SQL with `params`.
    if (!nombre.contains(u' ') && bd.hasQuery(nombre))
        ok = bd.runAction(nombre, {}, &e);
    else
        ok = bd.exec(sql, params, &e);
    if (!ok) return falla(bd, QStringLiteral("No se pudo ejecutar el comando: ") + sql + u' ' + e.message, e, error);
    // Clears any earlier error on success, so `error` reflects only this call.
    if (error) *error = {};
    PonEstado(2, QStringLiteral("Ok "));
    return true;
}

// The message is shown whenever opening fails, even inside a transaction, and no error is returned
// to the caller.
bool ProcesaSQL(const QString& ruta, const QString& sql, const QVariantList& params) {
    std::unique_ptr<db::Database> propio;
    db::Error e;
    db::Database* bd = abreRuta(ruta, propio, &e);
    if (!bd) {
        PonEstado(2, QStringLiteral("Procesando ") + sql + QStringLiteral(".."));
        muestra(QStringLiteral("No se pudo ejecutar el comando: ") + sql + u' ' + e.message);
        return false;
    }
    return ProcesaSQL(*bd, sql, params);
}

std::optional<qint64> ObtenerSiguienteId(db::Database& bd, const QString& campo, const QString& tabla,
                                         const QVariantList& params, db::Error* error) {
    // `tabla` is wrapped as a subquery, so it may be a table name or a parenthesizable SELECT,
    // with `params` bound into it.
    const QString sql = QStringLiteral("SELECT MAX(%1) FROM (%2)").arg(campo, tabla);
    auto v = bd.scalar(sql, params, error);
    if (!v) return std::nullopt;
    const double max = v->isNull() ? 0.0 : v->toDouble();
    // No rows or all NULL gives 0, so the first number is 1; a maximum of 41 gives 42.
    return EnteroPar(max) + 1;
}

std::optional<qint64> ObtenerSiguienteId(const QString& campo, const QString& tabla,
                                         const QVariantList& params, db::Error* error) {
    // With "*", the rest of `tabla` is a whole query on the branch file. Its first row gives
    // `campo`, or its first column when `campo` is absent, and no row gives 1.
    if (tabla.startsWith(u'*')) {
        db::Database* bd = BDSucursal(error);
        if (!bd) return std::nullopt;
        auto fila = bd->selectOne(tabla.mid(1), params, error);
        if (!fila) return std::nullopt;
        if (fila->empty()) return 1;
        const QVariant v = fila->has(campo) ? fila->value(campo) : fila->value(0);
        return EnteroPar(v.isNull() ? 0.0 : v.toDouble()) + 1;
    }
    // With a backslash, the MAX form runs on the branch file; without a prefix, it runs on the
    // central file (BDCodigos).
    if (tabla.startsWith(u'\\')) {
        db::Database* bd = BDSucursal(error);
        if (!bd) return std::nullopt;
        return ObtenerSiguienteId(*bd, campo, tabla.mid(1), params, error);
    }
    db::Database* bd = BDCodigos(error);
    if (!bd) return std::nullopt;
    return ObtenerSiguienteId(*bd, campo, tabla, params, error);
}

QString LeerCampo(const db::Row& fila, const QString& nombre, bool* ok) {
    // A missing column shows a dialog and reports failure through `ok`; a NULL value is an empty
    // string with `ok` true.
    if (!fila.has(nombre)) {
        if (ok) *ok = false;
        muestra(QStringLiteral("Error. No se encontró campo ") + nombre +
                QStringLiteral(" el campo no existe en el registro."));
        return {};
    }
    if (ok) *ok = true;
    const QVariant v = fila.value(nombre);
    if (v.isNull()) return {};
    // Doubles go out with 15 significant digits, so a stored 0.30000000000000004 reads "0.3".
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

int BuscaRegistros(db::Database& bd, const QString& base, const QString& campo,
                   const QString& valor, db::Rows* filas) {
    // Names in the Spanish order; the collation leaves numeric columns in their own.
    const QString orden = QStringLiteral("  ORDER BY ") + campo + QStringLiteral(" COLLATE ESPANOL ASC");
    db::Error e;
    std::optional<db::Rows> r;
    // An empty value lists everything in order.
    if (valor.isEmpty()) {
        r = bd.select(base + orden, {}, &e);
    } else {
        // The kind of the column decides: text begins with the value, anything else equals it.
        auto tipo = bd.scalar(QStringLiteral("SELECT typeof(%1) FROM (%2) WHERE %1 IS NOT NULL LIMIT 1")
                                  .arg(campo, base), {}, &e);
        if (tipo) {
            const QString t = tipo->toString();
            bool numero = false;
            valor.trimmed().toDouble(&numero);
            // Text columns, and untyped ones searched with a non-number, use a prefix LIKE over
            // LETRAS of both sides. The value's wildcards are escaped before "%" is appended.
            if (t == QLatin1String("text") || (t.isEmpty() && !numero)) {
                r = bd.select(QStringLiteral("SELECT * FROM (%1) WHERE LETRAS(%2) LIKE LETRAS(?) ESCAPE '\\'")
                                  .arg(base, campo) + orden,
                              {db::escapeLike(valor) + u'%'}, &e);
            } else if (numero) {
                // A numeric value on a non-text column matches by equality; for example, "12"
                // finds rows equal to 12.
                r = bd.select(QStringLiteral("SELECT * FROM (%1) WHERE %2 = ?").arg(base, campo) + orden,
                              {valor.trimmed().toDouble()}, &e);
            } else {
                // A non-number searched on a numeric column leaves `r` empty, so it takes the
                // failure path below.
                e = {db::ErrorKind::Other, 0, QStringLiteral("El valor no es un número.")};
            }
        }
    }
    if (r) {
        if (filas) *filas = std::move(*r);
        return 1;
    }
    muestra(QStringLiteral("No se pudo ejecutar la búsqueda: ") + campo + QStringLiteral(", ") + valor +
            QStringLiteral("\r\n") + e.message);
    // After a failure, `filas` gets the whole unfiltered list, or nothing if that also fails, and
    // the function returns 0.
    if (filas) *filas = bd.select(base + orden).value_or(db::Rows{});
    return 0;
}

// Mode 1 covers the single day `fecha1`, and mode 2 covers `fecha1` through `fecha2` inclusive.
// Any other mode gives an empty criterion. The upper bound is the following day, exclusive, so a
// time of 18:30 on the last day still counts.
CriterioFechas ArmaCriterioFechas(const QDate& fecha1, const QDate& fecha2, const QString& campo, int modo) {
    QDate hasta;
    if (modo == 1) hasta = fecha1.addDays(1);
    else if (modo == 2) hasta = fecha2.addDays(1);
    else return {};
    return {QStringLiteral("(%1 >= ?) and (%1 < ?)").arg(campo), {FechaISO(fecha1), FechaISO(hasta)}};
}

// An empty set sums to 0 and NULL values are skipped. Text is trimmed before parsing. A missing
// column or an unparsable value shows a dialog and gives nullopt.
std::optional<double> SumaCampo(const db::Rows& filas, const QString& campo) {
    double suma = 0.0;
    for (const db::Row& f : filas) {
        bool ok = f.has(campo);
        if (ok) {
            const QVariant v = f.value(campo);
            if (v.isNull()) continue;
            double x = 0;
            if (v.typeId() == QMetaType::QString) x = v.toString().trimmed().toDouble(&ok);
            else x = v.toDouble(&ok);
            suma += x;
        }
        if (!ok) {
            muestra(QStringLiteral("Error al sumar campo ") + campo);
            return std::nullopt;
        }
    }
    return suma;
}

}  // namespace shell
