#pragma once
// Where the print server finds its work: its own Direccion.db (data folder and branch served), the
// central file's branch row and the branch file with its invoice prefix and printer.

#include "platform/db/database.h"
#include "shell/servidor_impresion.h"

#include <QString>

#include <memory>

namespace ui {
class Prompts;
}

namespace tarvex {

// The print server's own folder: $TARVEX_HOME when set, else the executable's folder.
QString CarpetaPrograma();
// <carpeta>/Direccion.db
QString RutaDireccion(const QString& carpetaPrograma);

// The first row of table Direccion (the terminals write it too when their data folder changes).
using Direccion = shell::DireccionServidor;
inline bool LeeDireccion(const QString& ruta, Direccion* d, QString* error) {
    return shell::LeeDireccionServidor(ruta, d, error);
}
inline bool EscribeDireccion(const QString& ruta, const Direccion& d, QString* error) {
    return shell::EscribeDireccionServidor(ruta, d, error);
}

// The branch served, opened.
struct Sucursal {
    QString CarpetaBase;
    int NumSucursal = 0;
    QString CarpetaSucursal;  // Sucursales.DescripcionC
    QString PrefijoFact;      // Parametros.PrefijoFact
    QString Impresora;        // Parametros.Printer1: the branch's invoice printer ("" = default)
    int IVA = 16;             // Parametros.IVA, 16 when it is 0
    QString NombreEmp, RazonSocial, RFCEmpresa, DireccionEmp;  // Empresa, for the printout
    std::unique_ptr<db::Database> bd;  // the branch file
};

// Opens the central file, finds the branch's row, opens the branch file and reads its parameters.
// Null with a Spanish message on any failure ("No existe la sucursal " & n when there is no row).
// Each file is compared with a fresh one of its kind as the terminals compare theirs: one that
// differs is refused with that comparison's message; what an earlier version lacked is made and
// told through `avisos`.
std::unique_ptr<Sucursal> AbreSucursal(const Direccion& d, QString* error, ui::Prompts& avisos);

// --- the operator's change of branch ---

// "" when `carpeta` is a data folder the server can serve, else the message to show.
QString ValidaCarpetaDatos(const QString& carpeta);
// The typed branch number: a whole number 1..19. False with the message otherwise.
bool ValidaNumeroSucursal(const QString& tecleado, int* n, QString* error);

}  // namespace tarvex
