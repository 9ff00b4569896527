#pragma once
// The block that opens every sale ticket: company, branch, header text, document number and date.

#include <QDateTime>
#include <QString>

// Appends the block to the ticket buffer with the code set already loaded. `fechaVenta` is the
// stored date of the document ("2026-12-09" or "2026-12-09 14:05:00"); `impreso` is the moment of
// printing (see FechaConHora).
void EncabezadoTicket(const QString& fechaVenta, qint64 numeroDocumento, const QDateTime& impreso);

// "dd/mm/yyyy", followed by the time when the stored value has one.
QString FechaGeneral(const QString& fechaGuardada);
// The date of a document with one time of day: its own stored time, or the moment of printing
// when only the day was stored.
QString FechaConHora(const QString& fechaGuardada, const QDateTime& impreso);
// "hh:mm:ss AM" / "PM".
QString HoraLarga(const QTime& hora);
