#pragma once
// What the shell's database routines share among their files (rutinas_bd.cpp, copia_tablas.cpp,
// inserciones.cpp, texto_motor.cpp): the one way a failure is shown, and an open handle on a path.
#include "platform/db/database.h"

#include <QString>

#include <memory>

namespace shell::detalle {

// Shows a failure to the person (a critical message box through ui::defaultPrompts()).
void muestra(const QString& texto);
// A failure on a handle inside a write transaction goes back to the caller only: a message box there
// would keep the file locked for every other terminal until someone closes it, and the caller
// reports the failure itself once it has rolled back.
bool falla(db::Database& bd, const QString& texto, const db::Error& e, db::Error* error);
// The files' password for the file at `ruta` (none for Direccion and Datos).
QString claveDe(const QString& ruta);
bool mismoArchivo(const QString& a, const QString& b);
// An open handle on `ruta`: the shared one when it is the central or branch file, else a new one
// kept in `propio`.
db::Database* abreRuta(const QString& ruta, std::unique_ptr<db::Database>& propio, db::Error* e);

}  // namespace shell::detalle
