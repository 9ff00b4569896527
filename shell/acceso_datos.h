#pragma once
// What an account needs in a data folder to work as a terminal, and what it lacks: read and write
// on the central file, the monitor log, the branch files and their folders (every write makes its
// journal beside the file, and the print server its lock in Sucursales/); read on the clean
// templates and the report templates.

#include "platform/db/access.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

// What every terminal needs to start: the data folder itself, "Base de datos/", the central file and
// the monitor log.
QStringList AccesoCentral(const QString& carpeta, const db::Account& cuenta);
// The folder and file of the branch of that short name.
QStringList AccesoSucursal(const QString& carpeta, const QString& corto, const db::Account& cuenta);
// All of the folder: the central part, Sucursales/ and every branch found in it, the clean
// templates, Reports/ and the demo's printer files (Impresiones/) when there are.
QStringList AccesoCarpetaDatos(const QString& carpeta, const db::Account& cuenta);
// The account this terminal runs as: this process's, unless a test names another (nullopt goes back).
db::Account CuentaTerminal();
void PonCuentaTerminal(std::optional<db::Account> otra);

// Said after TextoSinAcceso when the program ends for it.
inline constexpr char kTerminaSinPermiso[] = "El programa termina; vuelva a abrirlo cuando tenga el permiso.";

// What a person reads: each thing the account cannot use, and what to ask for. "" when none.
QString TextoSinAcceso(const QString& carpeta, const db::Account& cuenta, const QStringList& faltas);

}  // namespace shell
