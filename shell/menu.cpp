/*
 * Decides whether a menu item may run, and drives the cash drawer. A table keyed by item name
 * gives each checked item a permission id, whether refusal shows the "no access" message, whether
 * the branch file must exist, and whether the item writes on the branch file. RevisaOpcion applies
 * that table when an item is clicked, SucursalParaVender refuses writing items while the branch
 * file is refused, and PuedeEscribir re-checks the grant at the moment a window writes. All of
 * them read the global state G() for the current branch, its descriptions and the first-run flag
 * SinPermisos. The drawer pulse is a function kept in a static slot: AsignaPulsoCajon installs it,
 * and CajonDinero calls it NTimesCajon times.
 */
#include "shell/menu.h"

#include "platform/ui/prompts.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/permisos.h"
#include "shell/rutas.h"

#include <QFileInfo>
#include <QHash>

namespace shell {

namespace {

// A function-local static, empty until AsignaPulsoCajon installs a pulse. HayPulsoCajon and
// CajonDinero test it for emptiness before use.
std::function<bool()>& pulsoCajon() {
    static std::function<bool()> f;
    return f;
}

const char kSinArchivosSucursal[] = "No se encontraron los archivos de datos para la sucursal.";

// Entries in the table are aggregates, so omitted trailing fields keep their defaults. For
// example, {3, false} means permission 3, no message, no file needed, and not a writing item.
struct Revision {
    int permiso = -1;       // -1: none
    bool mensaje = false;   // the "no access" message on refusal
    bool archivo = false;   // the branch file must exist first
    bool vende = false;     // sells or writes on the branch file: not while that file is refused
};

// An item missing from this table passes every check here. For example, "ATraspaso" {14, true,
// false, true} needs grant 14 with the message and is refused while the branch file is refused.
// "CancelarF" needs the file to exist and no grant.
const QHash<QString, Revision>& revisiones() {
    static const QHash<QString, Revision> r = {
        {QStringLiteral("Clientes"), {3, false}},      {QStringLiteral("Proveedores"), {4, true}},
        {QStringLiteral("Categorias"), {5, true}},     {QStringLiteral("Formaspago"), {7, true}},
        {QStringLiteral("TiposCompra"), {8, true}},    {QStringLiteral("Usuarios"), {9, false}},
        {QStringLiteral("TipoProducto"), {10, true}},  {QStringLiteral("PEInventario"), {14, false, false, true}},
        {QStringLiteral("ATraspaso"), {14, true, false, true}}, {QStringLiteral("mCajonDinero"), {19, true, false, true}},
        {QStringLiteral("datosempresa"), {30, false}}, {QStringLiteral("DSucursal"), {31, false, true}},
        {QStringLiteral("CancelarF"), {-1, false, true, true}},
        {QStringLiteral("Exportardatos"), {33, false}}, {QStringLiteral("Importardatos"), {34, false}},
        // The windows that sell or write on the branch file: the sale screen and its documents,
        // inventory entries and exits, returns, cash movements and cuts.
        {QStringLiteral("Facturar"), {-1, false, false, true}},  {QStringLiteral("Vcredito"), {-1, false, false, true}},
        {QStringLiteral("Cotizaciones"), {-1, false, false, true}}, {QStringLiteral("NotaCredito"), {-1, false, false, true}},
        {QStringLiteral("nFacturarVentas"), {-1, false, false, true}},
        {QStringLiteral("mDevoluciones"), {-1, false, false, true}}, {QStringLiteral("mCortesCaja"), {-1, false, false, true}},
    };
    return r;
}

}  // namespace

const QStringList& OpcionesMenu() {
    static const QStringList l = {
        "Productos", "Clientes", "Proveedores", "Categorias", "Sucursales", "Formaspago", "TiposCompra",
        "Usuarios", "TipoProducto", "PreciosCredito", "Cuentas", "Salir",
        "Facturar", "Vcredito", "Cotizaciones", "NotaCredito", "PEInventario", "nFacturarVentas", "CancelarF",
        "mDevoluciones", "EFolioF", "RFactura", "openFactE", "ATraspaso", "Ptraspasos", "Estadosdecuenta",
        "mCajonDinero", "mCortesCaja",
        "ventadiaria", "ventadiarias2", "VentaMensual", "rMasVendidos", "vProdImporte", "rVEmpleado",
        "impSeriesVenta", "RExistencias", "ExistenciasUbicacionCat", "ExistCosto", "EReorden", "ESInventario",
        "datosempresa", "DSucursal",
        "Exportardatos", "Importardatos", "CajonDinero", "mPcmovil", "tomipc", "frommi",
        "TSesion", "CClave"};
    return l;
}

// The match is exact, including the trailing period and accents. An unknown tooltip gets QHash's
// default, an empty string.
QString OpcionDeToolbar(const QString& tooltip) {
    static const QHash<QString, QString> m = {
        {QStringLiteral("Catalogo de proveedores."), QStringLiteral("Proveedores")},
        {QStringLiteral("Catalogo de clientes."), QStringLiteral("Clientes")},
        {QStringLiteral("Catalogo de productos."), QStringLiteral("Productos")},
        {QStringLiteral("Catalogo de empleados."), QStringLiteral("Usuarios")},
        {QStringLiteral("Terminar sesión."), QStringLiteral("TSesion")},
        {QStringLiteral("Salir del sistema."), QStringLiteral("Salir")},
    };
    return m.value(tooltip);
}

bool ExisteBDSucursal() {
    const auto& g = G();
    // SucursalActual indexes DescripcionC, so values outside 0–10 are rejected before the index is
    // read. An empty description counts as no branch.
    if (g.SucursalActual < 0 || g.SucursalActual > 10 || g.DescripcionC[g.SucursalActual].isEmpty()) return false;
    // isFile is false for a missing path and for a directory.
    return QFileInfo(RutaBDSucursal(g.SucursalActual)).isFile();
}

bool RevisaOpcion(const QString& item) {
    ui::Prompts& p = ui::defaultPrompts();
    const auto& g = G();
    if (item == QLatin1String("Productos")) {
        // The same branch test as ExisteBDSucursal, without requiring the file to exist.
        const bool hay = g.SucursalActual >= 0 && g.SucursalActual <= 10 && !g.DescripcionC[g.SucursalActual].isEmpty();
        if (!hay)
            p.message(QStringLiteral("No se encontró datos de la sucursal, debe de dar de alta por lo menos una sucursal."),
                      ui::Icon::None);
        return hay;
    }
    if (item == QLatin1String("Sucursales")) {
        // The message shows when the permission is missing; a first run passes all the same.
        const bool permiso = TienePermiso(6, true);
        return permiso || g.SinPermisos != 0;
    }
    if (item == QLatin1String("Usuarios") && g.SinPermisos != 0)
        return true;  // first run: the permission catalogue and the grants are set up here
    auto it = revisiones().constFind(item);
    // Items without an entry pass.
    if (it == revisiones().constEnd()) return true;
    // The file test runs before the grant, so a missing branch file gives its own critical message
    // and never the "no access" one.
    if (it->archivo && !ExisteBDSucursal()) {
        p.message(QString::fromUtf8(kSinArchivosSucursal), ui::Icon::Critical);
        return false;
    }
    // A negative id means no grant is needed; otherwise TienePermiso shows its message only when
    // the entry's `mensaje` is set.
    return it->permiso < 0 || TienePermiso(it->permiso, it->mensaje);
}

bool SucursalParaVender(const QString& item, ui::Prompts& p) {
    const auto it = revisiones().constFind(item);
    // Only items marked `vende` are refused for a refused file.
    if (it == revisiones().constEnd() || !it->vende) return true;
    // A branch file refused for use: the one message that says why and how to mend it.
    QString rechazo;
    // ArchivoRechazado fills `rechazo` with the text that says why and how to mend the file, which
    // is shown as is.
    if (!ArchivoRechazado(RutaBDSucursal(G().SucursalActual), &rechazo)) return true;
    p.message(rechazo, ui::Icon::Critical, QStringLiteral("Archivo de la sucursal"));
    return false;
}

bool PuedeEscribir(const QString& item, ui::Prompts& p) {
    const bool inicio = G().SinPermisos != 0 &&
                        (item == QLatin1String("Usuarios") || item == QLatin1String("Sucursales"));
    // On the first run, Usuarios and Sucursales pass without a grant, as their clicks do. Every
    // other item goes by the grant PermisoDeOpcion gives it.
    return inicio || PuedeEscribir(PermisoDeOpcion(item), p);
}

bool PuedeEscribir(int permiso, ui::Prompts& p) {
    // TienePermiso is asked without its own message, so the only refusal message is the one shown
    // below.
    if (permiso < 0 || TienePermiso(permiso, false)) return true;
    p.message(QString::fromUtf8(kSinAcceso), ui::Icon::Critical);
    return false;
}

void AsignaPulsoCajon(std::function<bool()> pulso) { pulsoCajon() = std::move(pulso); }
bool HayPulsoCajon() { return bool(pulsoCajon()); }

// Returns 0 when no pulse is installed or NTimesCajon is 0 or less. With NTimesCajon 3 and the
// second pulse failing, it returns 1.
int CajonDinero() {
    if (!pulsoCajon()) return 0;
    int enviados = 0;
    for (int i = 0; i < G().NTimesCajon; ++i) {
        if (!pulsoCajon()()) break;
        ++enviados;
    }
    return enviados;
}

}  // namespace shell
