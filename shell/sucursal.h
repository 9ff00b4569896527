#pragma once
// Making the current branch (SucursalActual) the working branch: its Parametros row into the
// shared state, the cash-movement menu, and the print server when the branch uses it.

#include <QString>

namespace shell {

// Reads the first row of Parametros of the current branch file. On a missing file or table, a
// missing column, Null where a value is required, or a number outside its type: a message naming
// the file and the field, and false (nothing after the failing field is read). A branch file or
// folder this terminal's account cannot read or write is named first, with why and whom to ask.
bool EstableceSucursal();

// The tax percent the branch charges on a taxed line: its IVA parameter when that is not 0, else 16.
int IVAPantalla(int parametroIVA);

// How long a terminal that queues a print waits for a print server it started to serve or end.
inline constexpr int kEsperaServidorMs = 3000;

// Starts the print server (<application path>/Plovix/tarvex) for the data folder and branch unless
// one holds their lock or the one this program started for them is still running (starting up;
// with `esperaMs` it is given that long to take its lock or end). True when it was started; false
// with `motivo` "" when one runs, else with why none serves: the program is missing, or its
// configuration (Plovix/Direccion.db) names another data folder or branch. When the one this
// program started ended because it could not serve, `*termino` is true and `motivo` is what it left
// said (it is started again all the same, and the answer is false when that one ends too).
bool IniciaServidorImpresion(const QString& carpetaDatos, int sucursal, QString* motivo = nullptr,
                             int esperaMs = 0, bool* termino = nullptr);
// With UsarServidorImp on, makes sure the current branch's print server runs (starting it when
// needed): "" when it does, else the warning the counter shows. "" with the server off. A print
// being queued (`alEncolar`) waits a moment for a server still starting, so the counter hears of
// one that ends.
QString AvisoServidorImpresion(bool alEncolar = true);
// Forget the servers started by this program (tests).
void OlvidaServidoresIniciados();

}  // namespace shell
