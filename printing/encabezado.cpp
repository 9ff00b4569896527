/*
 * Builds the sale-ticket header by appending lines to the ticket buffer through AgregaTextoTicket,
 * and turns stored date strings into day-first dates with a 12-hour time. leeFechaGuardada is the
 * one parser FechaGeneral and FechaConHora share, so both agree on whether a stored value carries
 * a time.
 */
#include "printing/encabezado.h"

#include "printing/textoticket.h"
#include "shell/estado.h"
#include "shell/texto.h"

#include <QLocale>

namespace {

const QString LF = QStringLiteral("\n");

QString izquierda(QString texto) { return AlineaIzquierda(texto); }

// A branch number outside the arrays prints empty lines rather than stopping the ticket.
QString deSucursal(const std::array<QString, 11>& valores) {
    const int s = G().SucursalActual;
    // The arrays hold 11 entries, so branch 11 or -1 gets an empty string.
    return (s >= 0 && s < int(valores.size())) ? valores[size_t(s)] : QString();
}

}  // namespace

// The C locale keeps the AM/PM marker in English whatever the system locale: 14:05:00 gives
// "02:05:00 PM".
QString HoraLarga(const QTime& hora) { return QLocale::c().toString(hora, QStringLiteral("hh:mm:ss AP")); }

namespace {

// A stored date, with its time of day when it has one.
QDateTime leeFechaGuardada(const QString& fechaGuardada) {
    const QString t = fechaGuardada.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
    return dt;
}

}  // namespace

QString FechaGeneral(const QString& fechaGuardada) {
    const QDateTime dt = leeFechaGuardada(fechaGuardada);
    if (!dt.isValid()) {
        const QString t = fechaGuardada.trimmed();
        // Fallback on the first ten characters as a date alone; text that is no date at all is
        // printed as stored.
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : t;
    }
    QString s = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    // Exactly midnight counts as no time, so a value stored at 00:00:00 prints the date alone.
    if (dt.time() != QTime(0, 0)) s += QLatin1Char(' ') + HoraLarga(dt.time());
    return s;
}

QString FechaConHora(const QString& fechaGuardada, const QDateTime& impreso) {
    const QDateTime dt = leeFechaGuardada(fechaGuardada);
    // By that rule a day-only value, or one stored at midnight, takes the printing moment's time:
    // printed at 09:30:00 it ends in "09:30:00 AM".
    if (dt.isValid() && dt.time() != QTime(0, 0)) return FechaGeneral(fechaGuardada);
    return FechaGeneral(fechaGuardada) + QLatin1Char(' ') + HoraLarga(impreso.time());
}

void EncabezadoTicket(const QString& fechaVenta, qint64 numeroDocumento, const QDateTime& impreso) {
    const EstadoGlobal& g = G();
    AgregaTextoTicket(LF + izquierda(g.NombreEmp + LF));
    AgregaTextoTicket(izquierda(g.RazonSocial + LF));
    AgregaTextoTicket(izquierda(QStringLiteral("RFC:") + g.RFCEmpresa + LF));
    AgregaTextoTicket(izquierda(deSucursal(g.DescripcionSuc) + LF));
    const QString direccion = deSucursal(g.DireccionSuc);
    AgregaTextoTicket(izquierda(shell::ReemplazaEnter(direccion) + LF));
    // The stored line marker becomes a line break: it is never printed to the customer.
    AgregaTextoTicket(shell::ReemplazaEnter(g.EncTicket) + LF);
    AgregaTextoTicket(izquierda(QStringLiteral("TEL:") + deSucursal(g.TelefonoSuc) + LF));
    // No padding: document 1234 prints "F1234".
    AgregaTextoTicket(QStringLiteral("F") + QString::number(numeroDocumento) + LF);
    const QString fecha = QStringLiteral("Fecha    : ") + FechaConHora(fechaVenta, impreso);
    AgregaTextoTicket(fecha.toUpper() + LF);
}
