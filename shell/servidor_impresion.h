#pragma once
// The print server's own configuration, Plovix/Direccion.db in the application folder (table
// Direccion: the data folder and the branch it serves), read and written here for both programs:
// the print server serves what it says, and a terminal's change of data folder changes it too.

#include <QString>

namespace shell {

// The first row of table Direccion of the print server's configuration.
struct DireccionServidor {
    QString CarpetaBase;  // data folder, without a trailing separator
    int NumSucursal = 0;
};

// <carpetaPrograma>/Direccion.db (carpetaPrograma: the print server's folder, Plovix/).
QString RutaDireccionServidor(const QString& carpetaPrograma);
// <application folder>/Plovix: where a terminal's print server and its configuration are.
QString CarpetaServidorImpresion(const QString& rutaApp);

// Reads the first row. False with a Spanish message when the file, the table or the row is missing.
bool LeeDireccionServidor(const QString& ruta, DireccionServidor* d, QString* error);
// Writes the data folder and the branch into the first row (the row is made with the file, never
// added here). False with a Spanish message when the file, the table or the row is missing.
bool EscribeDireccionServidor(const QString& ruta, const DireccionServidor& d, QString* error);

// A terminal's change of data folder: the new folder goes into Dir of <rutaApp>/Direccion.db and,
// when the application folder has a print server configuration (Plovix/Direccion.db), into that
// too, so the server this terminal starts serves the folder the terminal works in. The server's
// file is written first; when the terminal's file then cannot be written the server's keeps its
// old folder. False with a Spanish message naming the file when nothing was changed.
bool EscribeCarpetaDatos(const QString& rutaApp, const QString& carpeta, QString* error);

// Two spellings of one folder (a trailing separator, "..", a link): the same folder.
bool MismaCarpeta(const QString& a, const QString& b);

}  // namespace shell
