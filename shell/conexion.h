#pragma once
// The open files of the current data folder: the central file and the current branch file (with its
// links to the central tables attached). Opened on first use, kept open, reopened when the path in
// the shared state changes; closed before a file is copied, compacted or replaced.

#include "platform/db/database.h"

#include <QString>

#include <functional>
#include <memory>

namespace ui {
class Prompts;
}

namespace shell {

// The password the central, branch, transfer and export files carry.
QString ClaveArchivos();

// Paths built on CarpetaDatos.
QString RutaBDCodigos();                 // <data>/Base de datos/BDcodigos.db
QString RutaDatos();                     // <data>/Base de datos/Datos.db
QString RutaBDSucursal(int sucursal);    // <data>/Base de datos/Sucursales/<DescripcionC>/BDSucursal.db
QString RutaReportes();                  // <data>/Reports

// Handles; nullptr (and the error) when the file cannot be opened or was refused for use.
db::Database* BDCodigos(db::Error* error = nullptr);
db::Database* BDSucursal(db::Error* error = nullptr);

// Opens the central or the current branch file for use (start-up, a change of branch, a new data
// folder): the handle above, its file first compared with a fresh file of its kind
// (RevisaArchivo). What an earlier version of the program left out is made and the person told, in
// one message, what was made. A file that differs otherwise gives nullptr, *rechazado true and the
// message for the person in error->message (the caller shows it); BDCodigos, BDSucursal and
// LectorBDSucursal refuse that file with the same message until it passes here again.
// A refused file that changes afterwards (a synchronisation's repair, a backup copied over it) is
// compared again at the next of those calls; for the branch in use its parameters are read again
// (EstableceSucursal), so a mended file is sold on without restarting.
enum class ArchivoEnUso { Central, Sucursal };
db::Database* AbreParaUso(ArchivoEnUso cual, db::Error* error = nullptr, bool* rechazado = nullptr);
// True while `ruta` is refused for use; `texto` gets what the person was told.
bool ArchivoRechazado(const QString& ruta, QString* texto = nullptr);
// After a repair of `ruta` (the synchronisation window): a refused file is compared again at once;
// true, and the person told through `p`, when it now passes. Refused again, the comparison's
// message says what still differs.
bool RevisaDeNuevo(const QString& ruta, ui::Prompts& p);
void CierraConexiones();
// Every handle of the program on the data folder's branch and central files closes, a report's
// parts reading on their own threads too (each closes its own; false when one did not in time):
// the folder is let go of.
bool CierraArchivosDeDatos();

// Opens a read-only handle of its own on the current branch file (the path and the central file as
// they are when this is called), for a reader on another thread: call the result on that thread
// and drop the handle there.
std::function<std::unique_ptr<db::Database>(db::Error*)> LectorBDSucursal();

}  // namespace shell
