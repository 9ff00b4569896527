#pragma once
// Repairs of a data file that keep a person's data: the file is copied beside itself before anything
// of it is rebuilt or removed, a person's own columns on a program table go with their values to a
// table of the person's own, a person's table that bears a program name is renamed, and a rebuild
// that cannot finish is told in the person's words (the repeated codes, the rows left empty) with
// the file as it was. Headless; the synchronisation and the import use it.

#include "platform/db/database.h"
#include "platform/db/script.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace sucursales {

// A failure of a repair step in the person's words: the program's own texts (code 0) as they are,
// the engine's through shell::TextoMotor, never its English.
QString TextoDelError(const db::Error& e);

// The person's name for what a program table's name stands for in a file: "Propios_" and that name,
// with "_2", "_3"... while the file already holds the name.
QString NombrePropio(db::Database& bd, const QString& tabla);

// Copies the file of `bd` beside itself as <file>.antes-<yyyymmdd-hhmmss> while holding its read lock,
// so no terminal commits meanwhile; the copy's path, or "" and why not.
QString CopiaAntesDeReparar(db::Database& bd, QString* razon);

// What the comparison found of a person's own in the program's place: their columns on each program
// table (by the program's name of the table) and their tables under a program's name.
struct LoPropio {
    std::map<QString, QStringList> campos;
    QStringList tablas;
    bool vacio() const { return campos.empty() && tablas.isEmpty(); }
};
LoPropio LoPropioEn(const std::vector<db::SchemaDifference>& diferencias, db::ProgramFile tipo);
// True when the difference is one LoPropioEn takes (it is mended by moving, not refused).
bool EsDeLoPropio(const db::SchemaDifference& d, db::ProgramFile tipo);

// Rebuilds the program table `tabla` to the program's definition in one transaction; a person's own
// columns `propios` first go with their values to a table of the person's own (NombrePropio), keyed
// by the program's key of the table. `hecho` gets the log lines. False with `razon` in Spanish (the
// repeated values of a rule that refuses repeats, the rows whose required field is empty, or the
// engine's failure in words) and nothing of the file changed.
bool RehazTablaDelPrograma(db::Database& bd, db::ProgramFile tipo, const QString& tabla, const QStringList& propios,
                           QStringList* hecho, QString* razon);

// Gives a person's table that bears a program name a person's name (NombrePropio), in one
// transaction; `hecho` gets the log line, else `razon`.
bool RenombraTablaPropia(db::Database& bd, const QString& tabla, QString* hecho, QString* razon);

// Every person's column of the file moved out of the program's tables and every person's table under
// a program name renamed, as above; the log lines in `hecho`. False at the first that cannot be done.
bool ApartaLoPropio(db::Database& bd, db::ProgramFile tipo, QStringList* hecho, QString* razon);

}  // namespace sucursales
