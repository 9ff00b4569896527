// The drawer rule as a property: random sequences of sales (cash, card, transfer, credit note,
// a note with any of them, a note worth more than the sale or than one part of it; line and
// general discounts; fractional quantities and totals ending in half cents; generic lines, several
// per ticket at different prices under one key; tickets, paper and electronic invoices, split into
// parts of RegxFactura lines; quotations generated, recalled and sold; some made the day before),
// returns of one or several lines in cash or credit note and in parts, cancellations, deletions,
// cash movements and their cancellation, cuts (made from a screen that may have gone stale, or of
// the days before only), day invoices with their cancellation and deletion, and returns on the
// tickets a day invoice holds (refused at the lookup and again under the save's lock), returns an
// earlier version stored (no sold line named, each line at its price less the sale's discount, now
// and then one at a price no line has) on a ticket of one product on several lines at several
// prices, each from terminal 1 or 2 on one data folder. Terminals 1 and 2 also
// run on one computer, leaving unsaved lines behind (a screen stopped mid-sale, rows an earlier
// version left under the computer's name, lines priced near the bound where cents are exact), and
// press F11 on either, keeping or deleting what it finds, and sell what they kept; and a credit note
// is offered after a sale is covered. A small model keeps the drawer, the stock and the notes from
// the commands alone: a sale's lines at the catalogue price (or the price typed on a generic
// line), what each payment paid (cards first and never beyond the sale, a note at most what is
// left with its rest a new note, cash last and the only one to give change, whatever order they
// were typed in), each return valued from the line it was marked on and never beyond what the
// line paid, each part of a split sale carrying its own share of each payment, each return in
// cash and each cancellation handing back by the forms paid (a note as a note, a card as the
// card), and each return's voucher printing those figures, again at any later reprint. After
// every step the folder must agree with it: the pending cut equals the
// drawer, closed cuts (figures, list, printout) never change, no document pays back more than it
// took, a note is spent at most once at a time and never spendable while a document it paid
// stands, stock moves once per unit.
//
// A fixed seed and a modest count run with the suite; QUORVEL_PROPIEDAD_LARGA=N runs N sequences
// (QUORVEL_PROPIEDAD_SEMILLA picks the seed) and prints the figures.

#include "apps/setup/datasetup.h"
#include "carpeta_demo.h"
#include "cash/cancelacion.h"
#include "cash/corte.h"
#include "cash/corte_impresion.h"
#include "cash/devolucion_comprobante.h"
#include "cash/devolucion_guardado.h"
#include "cash/facturadia.h"
#include "cash/movimientos.h"
#include "printing/textoticket.h"
#include "sale/cierre_ticket.h"
#include "sale/documentos.h"
#include "sale/folios.h"
#include "sale/recuperacion.h"
#include "sale/lineas.h"
#include "sale/pago.h"
#include "sale/venta_factura.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/rutinas_bd.h"
#include "shell/texto.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

namespace {

// One step as drawn: its kind, the terminal, and numbers each kind reads its own way (a document,
// a product or a note is picked by its number modulo how many there are, so a shrunk sequence stays
// meaningful).
struct Paso {
    int tipo = 0;
    int terminal = 1;
    int a = 0, b = 0, c = 0, d = 0;
};

enum Tipo {
    PVenta, PDevuelve, PCancela, PBorra, PMovimiento, PMiraCorte, PCreaCorte, PFacturaDia, PCancelaFacturaDia,
    PCorteAnteriores, PCancelaMovimiento, PBorraFacturaDia, PCotiza, PDevuelveAntigua, PDevuelveMixta,
    // Unsaved lines of terminals on one computer, and a note a sale does not need.
    PCapturaPendiente, PLimpiaPendientes, PVendePantalla, PNotaDeMas
};
const char* const NombreTipo[] = {"Venta",      "Devuelve",          "Cancela",         "Borra",
                                  "Movimiento", "MiraCorte",         "CreaCorte",       "FacturaDia",
                                  "CancelaFacturaDia", "CorteAnteriores", "CancelaMovimiento", "BorraFacturaDia",
                                  "Cotiza",     "DevuelveAntigua",   "DevuelveMixta",
                                  "CapturaPendiente",  "LimpiaPendientes", "VendePantalla",
                                  "NotaDeMas"};

void showValue(const Paso& p, std::ostream& os) {
    os << NombreTipo[p.tipo] << "(T" << p.terminal << ", " << p.a << ", " << p.b << ", " << p.c << ", " << p.d << ")";
}

// 0-999 at any size: inRange alone narrows its range with the size (and the size of these
// sequences is small), so the terminal is drawn as an element.
rc::Gen<int> Numero() { return rc::gen::resize(100, rc::gen::inRange(0, 1000)); }

rc::Gen<Paso> GenPaso() {
    // Sales and returns are the day's bulk; cuts and day invoices come now and then.
    return rc::gen::construct<Paso>(
        rc::gen::weightedElement<int>({{6, PVenta}, {4, PDevuelve}, {2, PCancela}, {1, PBorra}, {2, PMovimiento},
                                       {2, PMiraCorte}, {2, PCreaCorte}, {1, PFacturaDia}, {1, PCancelaFacturaDia},
                                       {1, PCorteAnteriores}, {1, PCancelaMovimiento}, {1, PBorraFacturaDia},
                                       {2, PCotiza}, {1, PDevuelveAntigua}, {1, PDevuelveMixta},
                                       {3, PCapturaPendiente}, {2, PLimpiaPendientes},
                                       {1, PVendePantalla}, {1, PNotaDeMas}}),
        rc::gen::element(1, 2), Numero(), Numero(), Numero(), Numero());
}

const double Cantidades[] = {1, 2, 0.5, 1.5, 3, 0.25};

qint64 Mill(double v) { return std::llround(v * 1e6); }

// A line as sold: its product, quantity, the catalogue price and the line's discount.
struct LineaModelo {
    qint64 clave = 0;
    qint64 cantidad = 0;  // millionths
    double precio = 0;
    double descuento = 0;  // percent
    double pagado() const { return precio * (1 - descuento / 100.0); }
};

struct DocModelo {
    qint64 numero = 0;
    QString tipo;
    qint64 total = 0;
    double descuento = 0;  // the sale's general discount, percent
    std::vector<LineaModelo> lineas;
    // What the document carries of each payment: notes (note, cents) and the other forms (form, cents).
    std::vector<std::pair<qint64, qint64>> notas;
    std::vector<std::pair<int, qint64>> formas;
    bool activo = true, borrado = false, enCorte = false, enFacturaDia = false, ayer = false;
    std::map<qint64, qint64> vendido, devuelto;  // product -> millionths
    std::vector<qint64> devueltoLinea;           // line -> millionths
    std::vector<qint64> pagadoLinea;             // line -> cents its returns paid
    qint64 pagadoDevuelto = 0;

    // What the first `cantidad` millionths of line `i` paid: the total spread over the lines by what
    // each cost, and a line's units in proportion; all of the line for all of it.
    qint64 Pagado(size_t i, qint64 cantidad) const;
};

// `total` cents spread by `pesos` (cents): weights that already make the total to the cent are
// kept, others scaled to it; each share cut to the cent, the cents left one each to the shares
// that lost most (the later on a tie); nothing weighed gives all to the last.
std::vector<qint64> Reparto(qint64 total, const std::vector<double>& pesos) {
    std::vector<qint64> r(pesos.size(), 0);
    if (pesos.empty()) return r;
    double suma = 0;
    for (double p : pesos) suma += p;
    if (suma <= 1e-9) {
        r.back() = total;
        return r;
    }
    std::vector<std::pair<double, size_t>> restos;
    qint64 dado = 0;
    for (size_t i = 0; i < pesos.size(); ++i) {
        const double escala = std::llround(suma) == total ? 1.0 : double(total) / suma;
        const double cuota = std::round(pesos[i] * escala * 1e4) / 1e4;
        r[i] = qint64(std::floor(cuota));
        dado += r[i];
        restos.emplace_back(-(cuota - double(r[i])), pesos.size() - i);
    }
    std::sort(restos.begin(), restos.end());
    for (qint64 k = 0; k < total - dado; ++k) ++r[pesos.size() - restos[size_t(k) % restos.size()].second];
    return r;
}

qint64 DocModelo::Pagado(size_t i, qint64 cantidad) const {
    std::vector<double> pesos;
    for (const LineaModelo& l : lineas) pesos.push_back(double(l.cantidad) / 1e6 * l.pagado() * 100.0);
    const qint64 linea = Reparto(total, pesos)[i];
    if (cantidad >= lineas[i].cantidad) return linea;
    return std::llround(double(linea) * double(cantidad) / double(lineas[i].cantidad));
}

struct FacturaDiaModelo {
    qint64 numero = 0;
    QString letra;
    std::vector<size_t> tickets;  // indexes into the documents
    bool activa = true, borrada = false;
};

struct MovimientoModelo {
    qint64 id = 0;
    qint64 centavos = 0;  // signed
    bool activo = true, pendiente = true;
};

struct CorteModelo {
    qint64 id = 0;
    qint64 importe = 0;
    caja::CortePantalla pantalla;
    QString impreso;
};

struct Modelo {
    qint64 caja = 0;                                   // cents the drawer took since the last cut
    int version = 0;                                   // grows with every write the pending cut may see
    std::map<qint64, qint64> existencia;               // product -> millionths
    std::map<qint64, std::pair<qint64, bool>> notas;   // note -> (cents, spendable)
    std::map<qint64, qint64> cotizaciones;             // generated quotation -> total in cents
    std::vector<DocModelo> docs;
    std::vector<FacturaDiaModelo> facturasDia;
    std::vector<MovimientoModelo> movimientos;
    std::vector<CorteModelo> cortes;
    std::map<qint64, QStringList> comprobantes;        // return entry -> how its voucher says the money came back
};

// A row left pending (Numero 0): the terminal whose it is, or 0 with the computer for a row an
// earlier version left; the line as it would be sold.
struct PendienteModelo {
    int terminal = 0;
    QString equipo;
    LineaModelo linea;
    double importe() const { return double(linea.cantidad) / 1e6 * linea.pagado(); }
};

struct Producto {
    qint64 clave = 0;
    bool generico = false;  // VARIOS: its price is typed on each line
    QString codigo;
    double precio = 0;  // the catalogue's, as the sale screen takes it
};

// One data folder per sequence, copied from a demo folder made once.
class Tienda {
public:
    explicit Tienda(const QString& plantilla) {
        std::filesystem::copy(plantilla.toStdString(), dir_.path().toStdString(),
                              std::filesystem::copy_options::recursive);
        shell::CierraConexiones();
        EstadoGlobal& g = G();
        g.CarpetaDatos = dir_.path();
        g.SucursalActual = 1;
        g.DescripcionC[1] = QStringLiteral("Matriz");
        db::OpenOptions op;
        op.password = datasetup::claveArchivos();
        op.centralPath = datasetup::rutaBDCodigos(dir_.path());
        otra_ = db::Database::open(datasetup::rutaSucursal(dir_.path(), QStringLiteral("Matriz")), op);
        RC_ASSERT(otra_ != nullptr);
        RC_ASSERT(shell::BDSucursal() != nullptr);
        // A throwaway folder: no wait for the disk at each commit.
        for (int t : {1, 2}) RC_ASSERT(bd(t).exec(QStringLiteral("PRAGMA synchronous = OFF")));
        auto filas = bd(1).select(QStringLiteral("SELECT ClaveProducto, CodigodeBarras, PrecioUnit FROM Producto WHERE "
                                                 "Nombre <> 'VARIOS' AND CodigodeBarras <> '' ORDER BY ClaveProducto "
                                                 "LIMIT 4"));
        RC_ASSERT(filas && filas->size() == 4u);
        for (const db::Row& f : *filas)
            productos.push_back({f.integer(QStringLiteral("ClaveProducto")), false,
                                 f.text(QStringLiteral("CodigodeBarras")), f.real(QStringLiteral("PrecioUnit"))});
        // Generic lines: different goods under the one key of VARIOS.
        auto varios = bd(1).selectOne(QStringLiteral("SELECT ClaveProducto, CodigodeBarras FROM Producto WHERE "
                                                     "Nombre = 'VARIOS'"));
        RC_ASSERT(varios && !varios->empty());
        productos.push_back({varios->integer(QStringLiteral("ClaveProducto")), true,
                             varios->text(QStringLiteral("CodigodeBarras")), 0});
        for (const Producto& p : productos) {
            RC_ASSERT(bd(1).exec(QStringLiteral("INSERT OR REPLACE INTO Existencia (ClaveProducto, Existencia) "
                                                "VALUES (?, 1000)"),
                                 {p.clave}));
            modelo.existencia[p.clave] = Mill(1000);
        }
        espera.serveEvents = false;
        espera.timeoutMs = 5000;
    }
    ~Tienda() {
        pantallasVenta_.clear();
        otra_.reset();
        shell::CierraConexiones();
    }

    db::Database& bd(int terminal) { return terminal == 1 ? *shell::BDSucursal() : *otra_; }
    void Terminal(int t) {
        EstadoGlobal& g = G();
        g.TerminalActual = t;
        g.NombreEquipo = (QStringLiteral("CAJA") + QString::number(t)).leftJustified(40);
    }
    qint64 Valor(const QString& sql, const QVariantList& p = {}) {
        auto v = bd(1).scalar(sql, p);
        RC_ASSERT(v.has_value());
        return v->toLongLong();
    }
    double Real(const QString& sql, const QVariantList& p = {}) {
        auto v = bd(1).scalar(sql, p);
        RC_ASSERT(v.has_value());
        return v->toDouble();
    }

    void Ejecuta(const Paso& p);
    void Verifica();
    // The pending rows are the model's, each under its terminal's number (an earlier version's
    // under its computer's name until a terminal of that computer takes them), and each open
    // screen shows the lines the model puts on it.
    void VerificaPendientes();

    Modelo modelo;
    std::vector<Producto> productos;
    std::map<int, std::pair<caja::CortePantalla, int>> pantallas;  // terminal -> (screen, model version)
    ui::ScriptedPrompts prompts;
    db::LockWait espera;

private:
    void Vende(const Paso& p);
    void Cotiza(const Paso& p);
    // Captures the drawn lines on `pantalla` (kind and number of lines from `p`), as the model
    // has them.
    std::vector<LineaModelo> Captura(db::Database& b, venta::LineasVenta& pantalla, const Paso& p,
                                     const venta::ParametrosLinea& par);
    // Closes the captured sale as a ticket or invoice, pays it as `p` draws and books it in the model.
    // `mixta`: paid by a spendable note worth less than the sale, a card and cash, all three.
    void Cobra(db::Database& b, venta::LineasVenta& pantalla, const std::vector<LineaModelo>& vendidas,
               double descuento, const Paso& p, bool factura, std::optional<qint64> esperado, bool mixta = false);
    void Devuelve(const Paso& p);
    // A ticket of one product on several lines at several prices, and a return as an earlier
    // version stored it: each marked line at its price less the sale's discount, no sold line
    // named, cash out of the drawer, nothing kept of how.
    void DevuelveAntigua(const Paso& p);
    // A ticket paid by a note, a card and cash, returned whole in cash: all three come back.
    void DevuelveMixta(const Paso& p);
    // The voucher of return `entrada` says, before its dashes, what the model has for it, and its
    // figures add up to its TOTAL.
    void CompruebaComprobante(qint64 entrada);
    void DaDeBaja(const Paso& p, bool borrar);
    void Mueve(const Paso& p);
    void Corta(const Paso& p);
    void FacturaDelDia(const Paso& p);
    void CancelaFacturaDelDia(const Paso& p);
    void BorraFacturaDelDia(const Paso& p);
    void CorteAnteriores(const Paso& p);
    void CancelaMovimiento(const Paso& p);
    void Guarda(db::Database& b, const caja::ResultadoCorte& r);
    bool NotaEnUso(qint64 nota, const DocModelo* salvo) const;
    QString Impreso(qint64 idCorte);

    // Unsaved lines: terminals 1 and 2 on the computer CAJA.
    void CapturaPendiente(const Paso& p);
    void LimpiaPendientes(const Paso& p);
    // F11 on terminal `t` of the computer CAJA, answered Sí or No.
    void F11(int t, bool si);
    void VendePantalla(const Paso& p);
    void NotaDeMas(const Paso& p);
    venta::LineasVenta& Pantalla(int terminal);
    static QString Equipo(const char* nombre) { return QString::fromLatin1(nombre).leftJustified(40); }
    std::map<qint64, PendienteModelo> pendientes_;
    std::map<int, std::set<qint64>> enPantalla_;                       // terminal -> rows its screen holds
    std::map<int, std::unique_ptr<venta::LineasVenta>> pantallasVenta_;  // open sale screens

    QTemporaryDir dir_;
    std::unique_ptr<db::Database> otra_;
};

void Tienda::Ejecuta(const Paso& p) {
    Terminal(p.terminal);
    switch (p.tipo) {
    case PVenta: Vende(p); break;
    case PDevuelve: Devuelve(p); break;
    case PCancela: DaDeBaja(p, false); break;
    case PBorra: DaDeBaja(p, true); break;
    case PMovimiento: Mueve(p); break;
    case PMiraCorte: {
        auto c = caja::CargaCorte(bd(p.terminal), 0, false);
        RC_ASSERT(c.has_value());
        pantallas[p.terminal] = {*c, modelo.version};
        break;
    }
    case PCreaCorte: Corta(p); break;
    case PFacturaDia: FacturaDelDia(p); break;
    case PCancelaFacturaDia: CancelaFacturaDelDia(p); break;
    case PCorteAnteriores: CorteAnteriores(p); break;
    case PCancelaMovimiento: CancelaMovimiento(p); break;
    case PBorraFacturaDia: BorraFacturaDelDia(p); break;
    case PCotiza: Cotiza(p); break;
    case PDevuelveAntigua: DevuelveAntigua(p); break;
    case PDevuelveMixta: DevuelveMixta(p); break;
    case PCapturaPendiente: CapturaPendiente(p); break;
    case PLimpiaPendientes: LimpiaPendientes(p); break;
    case PVendePantalla: VendePantalla(p); break;
    case PNotaDeMas: NotaDeMas(p); break;
    }
}

const double Generales[] = {0, 0, 5, 10};
// Prices typed on generic lines: a television and a cable under one key, and prices that end
// totals in half cents.
const double PreciosGenericos[] = {5000, 50, 12.25, 0.35};

std::vector<LineaModelo> Tienda::Captura(db::Database& b, venta::LineasVenta& pantalla, const Paso& p,
                                         const venta::ParametrosLinea& par) {
    const int lineas = p.a % 3 + 1;
    std::vector<LineaModelo> vendidas;
    // Generic lines are scanned with a repeated product adding to its line (IncrementoAP = 1):
    // each is still goods of its own.
    venta::ParametrosLinea incremento = par;
    incremento.incrementoAP = true;
    for (int i = 0; i < lineas; ++i) {
        const Producto& prod = productos[size_t((p.b >> (3 * i)) % productos.size())];
        auto encontrado = venta::BuscaPorCodigo(b, prod.codigo);
        RC_ASSERT(encontrado.has_value());
        const int n = pantalla.agrega(*encontrado, prod.generico ? incremento : par);
        RC_ASSERT(n >= 0);
        const double cantidad = Cantidades[(p.c >> (3 * i)) % 6];
        RC_ASSERT(pantalla.escribe(n, QStringLiteral("Cantidad"), cantidad));
        const bool descuento = (p.d >> i) & 1;
        if (descuento) RC_ASSERT(pantalla.escribe(n, QStringLiteral("Descuento"), 10.0));
        double precio = prod.precio;
        if (prod.generico) {
            precio = PreciosGenericos[(p.d >> (2 * i + 3)) % 4];
            RC_ASSERT(pantalla.escribe(n, QStringLiteral("PrecioUnit"), precio));
        }
        // The screen charges the catalogue price, or the one typed on a generic line.
        RC_ASSERT(pantalla.lineas()[size_t(n)].precioUnit == precio);
        vendidas.push_back({prod.clave, Mill(cantidad), precio, descuento ? 10.0 : 0.0});
    }
    return vendidas;
}

void Tienda::Vende(const Paso& p) {
    db::Database& b = bd(p.terminal);
    venta::LineasVenta pantalla(&b);
    venta::ParametrosLinea par;
    par.tipoDocumento = QStringLiteral("T");
    par.terminal = G().TerminalActual;
    par.espera = espera;
    const std::vector<LineaModelo> vendidas = Captura(b, pantalla, p, par);
    Cobra(b, pantalla, vendidas, Generales[(p.a / 3) % 4], p, (p.a / 12) % 5 >= 3, std::nullopt);
}

void Tienda::Cotiza(const Paso& p) {
    db::Database& b = bd(p.terminal);
    // The number and the header are taken as the quotation screen opens.
    sale::DatosEncabezado datos = sale::EncabezadoDesdeEstado();
    datos.Cliente = caja::RFCPublicoGeneral();
    datos.ImportesPago = {};
    sale::Documento doc;
    {
        db::WriteTransaction tr(b);
        RC_ASSERT(tr.begin(espera));
        RC_ASSERT(sale::ObtenerFCot(b, 1, datos, doc));
        RC_ASSERT(tr.commit());
    }
    const qint64 n = doc.NumeroDocumento;
    venta::LineasVenta pantalla(&b);
    venta::ParametrosLinea par;
    par.tipoDocumento = QStringLiteral("C");
    par.numero = n;
    par.terminal = G().TerminalActual;
    par.espera = espera;
    const std::vector<LineaModelo> vendidas = Captura(b, pantalla, p, par);
    const double descuento = Generales[(p.d / 3) % 4];
    // What the printed quotation says, from the lines and the discount typed.
    double suma = 0;
    for (const LineaModelo& l : vendidas)
        suma += shell::Redondea(double(l.cantidad) / 1e6 * l.precio * (1 - l.descuento / 100.0), 6);
    const qint64 total = shell::Centavos(suma - suma * descuento / 100.0);
    datos.Descuento = descuento;
    datos.Total = venta::CalculaTotal(pantalla.paraTotales(), 0, 0, descuento).total;
    RC_ASSERT(sale::GuardaCotizacion(b, n, datos, espera));
    modelo.cotizaciones[n] = total;
    RC_ASSERT(shell::Centavos(Real(QStringLiteral("SELECT Total FROM Venta WHERE Numero = ? AND Tipo = 'C'"), {n})) ==
              total);
    // Recalled (by either terminal) and sold as it was quoted.
    db::Database& c = bd((p.c / 7) % 2 ? 3 - p.terminal : p.terminal);
    auto r = venta::leerfactura(c, n, QStringLiteral("C"));
    RC_ASSERT(r.has_value() && r->encontrado);
    RC_ASSERT(r->lineas.size() == qsizetype(vendidas.size()));
    venta::LineasVenta recuperada(&c);
    recuperada.adoptaGuardadas(r->lineas);
    RC_ASSERT(recuperada.recarga());
    Cobra(c, recuperada, vendidas, r->encabezado.real(QStringLiteral("Descuento")), p, (p.a / 12) % 5 >= 3, total);
}

void Tienda::Cobra(db::Database& b, venta::LineasVenta& pantalla, const std::vector<LineaModelo>& vendidas,
                   double descuento, const Paso& p, bool factura, std::optional<qint64> esperado, bool mixta) {
    const int lineas = int(vendidas.size());
    venta::VentaEnPantalla v;
    v.modo = QStringLiteral("F");
    v.clienteVenta = QStringLiteral("PUBLICO EN GENERAL");
    v.clienteDocumento = caja::RFCPublicoGeneral();
    for (const venta::Linea& l : pantalla.lineas()) {
        v.ids.push_back(l.idLinea);
        v.nombres.push_back(l.nombre);
    }
    v.descuento = descuento;
    v.totales = pantalla.paraTotales();
    v.totalVenta = venta::CalculaTotal(v.totales, 0, 0, v.descuento).total;
    const qint64 total = shell::Centavos(v.totalVenta);
    // A quotation sold is charged what it said.
    if (esperado) RC_ASSERT(total == *esperado);

    // Invoices (paper or electronic) may be split into parts of one or two lines; the sale's total
    // is spread over the parts by what each part's lines cost.
    EstadoGlobal& g = G();
    g.FacturaE = factura && (p.a / 60) % 2 == 1;
    g.RegxFactura = factura ? (p.b / 64) % 3 : 0;
    std::vector<std::pair<int, int>> partes{{0, lineas - 1}};
    if (factura) partes = venta::VentanasFactura(lineas, g.RegxFactura);
    std::vector<double> pesos;
    for (const auto& [desde, hasta] : partes)
        pesos.push_back(venta::CalculaTotal(std::vector<venta::LineaTotal>(v.totales.begin() + desde,
                                                                           v.totales.begin() + hasta + 1),
                                            0, 0, v.descuento)
                            .total *
                        100.0);
    const std::vector<qint64> totales = Reparto(total, pesos);

    // The payments as typed, in any order: maybe a note (worth more or less than the sale), a card
    // or transfer for some or all of what is due, and cash, often more than it pays.
    const int Formas[] = {caja::FormaEfectivo, 2, 5};
    const int forma = mixta && Formas[(p.d / 72) % 3] == caja::FormaEfectivo ? 2 : Formas[(p.d / 72) % 3];
    const qint64 h = qint64(p.a) * 7 + qint64(p.b) * 13 + qint64(p.c) * 17 + qint64(p.d) * 31;
    qint64 nota = 0, saldoNota = 0;
    bool notaDisponible = false;
    if ((p.d / 8) % 3 != 0 && !modelo.notas.empty()) {
        auto it = modelo.notas.begin();
        std::advance(it, (p.d / 24) % modelo.notas.size());
        nota = it->first;
        saldoNota = it->second.first;
        notaDisponible = it->second.second;
    }
    bool forzada = false;
    if (mixta)
        for (const auto& [n, estado] : modelo.notas)
            if (estado.second && estado.first > 0 && estado.first + 2 <= total) {
                nota = n;
                saldoNota = estado.first;
                notaDisponible = forzada = true;
                break;
            }
    const bool mixto = h % 3 == 1;
    qint64 tarjeta = 0;
    if (forma != caja::FormaEfectivo) tarjeta = mixto ? total * (h % 5 + 1) / 6 : std::max<qint64>(0, total - saldoNota);
    if (forzada) tarjeta = (total - saldoNota) / 2;
    const qint64 deNotaVenta = nota != 0 ? std::min(saldoNota, total - tarjeta) : 0;
    const qint64 enEfectivo = total - tarjeta - deNotaVenta;
    const qint64 cambio = (h / 7) % 3 == 0 ? 0 : h % 50000 + 1;
    struct Tecleado {
        int forma;
        qint64 centavos;
        QString referencia;
    };
    std::vector<Tecleado> tecleados;
    if (nota != 0) tecleados.push_back({venta::PagoNotaCredito, saldoNota, QString::number(nota)});
    if (tarjeta > 0) tecleados.push_back({forma, tarjeta, QStringLiteral("1234")});
    if (enEfectivo > 0 || (forma == caja::FormaEfectivo && nota == 0) || (mixto && cambio > 0))
        tecleados.push_back({caja::FormaEfectivo, enEfectivo + cambio, QString()});
    for (qint64 k = (h / 3) % 6; k > 0; --k) std::rotate(tecleados.begin(), tecleados.begin() + 1, tecleados.end());
    if ((h / 18) % 2) std::reverse(tecleados.begin(), tecleados.end());
    venta::AccionesCierre a;
    a.prompts = &prompts;
    a.espera = espera;
    a.imprimeTicket = [](qint64) { return true; };
    a.imprimeFactura = [](qint64) { return true; };
    const bool dialogo = tecleados.size() != 1 || tecleados[0].forma != caja::FormaEfectivo || cambio > 0;
    g.PagosMultiples = dialogo ? 1 : 0;
    if (dialogo)
        a.dialogoPago = [&] {
            EstadoGlobal& e = G();
            e.ImportesPago = {};
            e.FormaPagoSel = {};
            e.ReferenciasPago = {};
            for (size_t i = 0; i < tecleados.size(); ++i) {
                e.FormaPagoSel[i + 1] = tecleados[i].forma;
                e.ImportesPago[i + 1] = double(tecleados[i].centavos) / 100.0;
                e.ReferenciasPago[i + 1] = tecleados[i].referencia;
            }
            e.PagoAceptado = 1;
            return true;
        };
    prompts.clear();
    const venta::ResultadoCierre r =
        factura ? venta::VendeFactura(b, v, g.FacturaE ? sale::TipoFacturaE : sale::TipoFactura, a)
                : venta::Facturar(b, v, a);
    venta::LimpiaPagoVenta();
    g.RegxFactura = 0;
    if (nota != 0 && !notaDisponible) {
        // A note already spent pays nothing: the sale is refused as a whole.
        RC_ASSERT(!r.guardado);
        while (pantalla.hayPropias() && pantalla.count() > 0) RC_ASSERT(pantalla.borra(0));
        return;
    }
    RC_ASSERT(r.guardado);
    RC_ASSERT(r.numeros.size() == partes.size());
    RC_ASSERT(r.letra == QString(factura ? (g.FacturaE ? "E" : "F") : "T"));
    // What a note brought beyond the sale stays the customer's as a new note, told at the counter.
    if (nota != 0 && saldoNota > deNotaVenta) {
        RC_ASSERT(r.notasNuevas.size() == 1u);
        const auto [nueva, centavos] = r.notasNuevas[0];
        RC_ASSERT(centavos == saldoNota - deNotaVenta);
        RC_ASSERT(modelo.notas.count(nueva) == 0u);
        RC_ASSERT(prompts.messages().contains(venta::TextoNotasNuevas(r.notasNuevas)));
        modelo.notas[nueva] = {centavos, true};
    } else {
        RC_ASSERT(r.notasNuevas.empty());
    }
    // Each part carries its own share of what each payment paid: the note first, then the others in
    // the order typed, each over the parts in order and none beyond a part's total.
    std::vector<qint64> falta = totales;
    std::vector<std::vector<std::pair<size_t, qint64>>> deParte(partes.size());  // (typed index, cents)
    std::vector<size_t> orden;
    for (size_t i = 0; i < tecleados.size(); ++i)
        if (tecleados[i].forma == venta::PagoNotaCredito) orden.push_back(i);
    for (size_t i = 0; i < tecleados.size(); ++i)
        if (tecleados[i].forma != venta::PagoNotaCredito) orden.push_back(i);
    for (size_t i : orden) {
        const int f = tecleados[i].forma;
        qint64 resto = f == venta::PagoNotaCredito ? deNotaVenta : f == caja::FormaEfectivo ? enEfectivo : tarjeta;
        for (size_t k = 0; k < partes.size() && resto > 0; ++k) {
            const qint64 toma = std::min(resto, falta[k]);
            if (toma > 0) deParte[k].emplace_back(i, toma);
            falta[k] -= toma;
            resto -= toma;
        }
    }
    const bool ayer = (p.c / 216) % 4 == 3;
    qint64 suma = 0;
    for (size_t i = 0; i < partes.size(); ++i) {
        DocModelo doc;
        doc.numero = r.numeros[i];
        doc.tipo = r.letra;
        doc.total = totales[i];
        RC_ASSERT(doc.total >= 0);
        doc.descuento = v.descuento;
        doc.lineas.assign(vendidas.begin() + partes[i].first, vendidas.begin() + partes[i].second + 1);
        doc.devueltoLinea.assign(doc.lineas.size(), 0);
        doc.pagadoLinea.assign(doc.lineas.size(), 0);
        for (const LineaModelo& l : doc.lineas) doc.vendido[l.clave] += l.cantidad;
        RC_ASSERT(shell::Centavos(Real(QStringLiteral("SELECT Total FROM Venta WHERE Numero = ? AND Tipo = ?"),
                                       {doc.numero, doc.tipo})) == doc.total);
        // The header's slots: each share in the order typed; one document keeps the cash handed over.
        std::sort(deParte[i].begin(), deParte[i].end());
        std::vector<std::pair<int, qint64>> esperados;
        for (const auto& [t, centavos] : deParte[i]) {
            const Tecleado& pago = tecleados[t];
            if (pago.forma == venta::PagoNotaCredito) doc.notas.emplace_back(nota, centavos);
            else doc.formas.emplace_back(pago.forma, centavos);
            if (partes.size() > 1) esperados.emplace_back(pago.forma, centavos);
        }
        if (partes.size() == 1)
            for (const Tecleado& pago : tecleados) {
                const qint64 c = pago.forma == caja::FormaEfectivo      ? pago.centavos
                                 : pago.forma == venta::PagoNotaCredito ? deNotaVenta
                                                                        : tarjeta;
                if (c != 0) esperados.emplace_back(pago.forma, c);
            }
        auto fila = bd(1).selectOne(QStringLiteral("SELECT FormaPago, Pagacon, FormaPago2, Pagacon2, FormaPago3, "
                                                   "Pagacon3 FROM Venta WHERE Numero = ? AND Tipo = ?"),
                                    {doc.numero, doc.tipo});
        RC_ASSERT(fila.has_value() && !fila->empty());
        std::vector<std::pair<int, qint64>> guardados;
        for (const QString& n : {QString(), QStringLiteral("2"), QStringLiteral("3")}) {
            const int f = int(fila->integer(QStringLiteral("FormaPago") + n));
            const qint64 c = shell::Centavos(fila->real(QStringLiteral("Pagacon") + n));
            if (f != 0 && c != 0) guardados.emplace_back(f, c);
        }
        RC_ASSERT(guardados == esperados);
        if (ayer) {
            // Sold the day before: the same sale with yesterday's date.
            RC_ASSERT(bd(1).exec(QStringLiteral("UPDATE Venta SET Fecha = ? WHERE Numero = ? AND Tipo = ?"),
                                 {QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd 12:00:00")),
                                  doc.numero, doc.tipo}));
            doc.ayer = true;
        }
        suma += doc.total;
        modelo.docs.push_back(doc);
    }
    // The parts add up to the sale to the cent.
    RC_ASSERT(suma == total);
    if (nota != 0) modelo.notas[nota].second = false;
    modelo.caja += suma - deNotaVenta;
    for (const LineaModelo& l : vendidas) modelo.existencia[l.clave] -= l.cantidad;
    ++modelo.version;
}

// What the document's payments give back of the cents [desde, hasta) they paid: the cash share
// first, then the card or transfer, the notes last. (cash, forms, notes (note, cents))
struct Tramo {
    qint64 efectivo = 0;
    std::vector<std::pair<int, qint64>> formas;
    std::vector<std::pair<qint64, qint64>> notas;
};
Tramo TramoDe(const DocModelo& doc, qint64 desde, qint64 hasta) {
    Tramo t;
    qint64 inicio = 0;
    auto toma = [&](qint64 lleva) {
        const qint64 fin = inicio + lleva;
        const qint64 da = std::max<qint64>(0, std::min(fin, hasta) - std::max(inicio, desde));
        inicio = fin;
        return da;
    };
    for (const auto& [forma, lleva] : doc.formas)
        if (forma == caja::FormaEfectivo) t.efectivo += toma(lleva);
    for (const auto& [forma, lleva] : doc.formas)
        if (forma != caja::FormaEfectivo)
            if (const qint64 da = toma(lleva); da > 0) t.formas.emplace_back(forma, da);
    for (const auto& [nota, lleva] : doc.notas)
        if (const qint64 da = toma(lleva); da > 0) t.notas.emplace_back(nota, da);
    return t;
}

void Tienda::Devuelve(const Paso& p) {
    std::vector<size_t> activos;
    for (size_t i = 0; i < modelo.docs.size(); ++i)
        if (modelo.docs[i].activo) activos.push_back(i);
    if (activos.empty()) return;
    const size_t indice = activos[size_t(p.a) % activos.size()];
    caja::Devolucion dev;
    prompts.clear();
    const caja::ResultadoConsulta consulta =
        dev.ConsultaVenta(bd(p.terminal), modelo.docs[indice].tipo, QString::number(modelo.docs[indice].numero), prompts);
    if (modelo.docs[indice].enFacturaDia) {
        // A ticket an active day invoice holds is billed as sold: no return.
        RC_ASSERT(consulta == caja::ResultadoConsulta::EstatusNoValido);
        RC_ASSERT(prompts.messages().contains(caja::MensajeEnFacturaDia()));
        return;
    }
    RC_ASSERT(consulta == caja::ResultadoConsulta::Encontrada);
    // One or several lines at once, each line once (a second mark of it is refused), each as much
    // as is left of it, one unit of it, or about half.
    std::vector<std::pair<size_t, qint64>> orden;  // line, millionths, in the order added
    const int n = int(dev.lineas().size());
    RC_ASSERT(size_t(n) == modelo.docs[indice].lineas.size());
    for (int i = 0; i < n; ++i) {
        if (!((p.b >> i) & 1) && !(i == p.b % n)) continue;
        DocModelo& doc = modelo.docs[indice];
        const qint64 resto = doc.lineas[size_t(i)].cantidad - doc.devueltoLinea[size_t(i)];
        qint64 cantidad = resto;
        const int regla = (p.c >> (2 * i)) % 3;
        if (regla == 1) cantidad = std::min<qint64>(resto, Mill(1));
        if (regla == 2) cantidad = resto / 2 / 250000 * 250000;
        if (cantidad <= 0) {
            RC_ASSERT(!dev.AgregaLineaDevolucion(i, resto > 0 ? double(resto) / 1e6 + 1 : 1, prompts));
            continue;
        }
        RC_ASSERT(dev.AgregaLineaDevolucion(i, double(cantidad) / 1e6, prompts));
        RC_ASSERT(!dev.AgregaLineaDevolucion(i, 0.25, prompts));
        orden.emplace_back(size_t(i), cantidad);
    }
    if (orden.empty()) return;
    // Another terminal may gather the ticket into a day invoice before this one saves.
    const DocModelo& visto = modelo.docs[indice];
    if (visto.tipo == QLatin1String("T") && !visto.ayer && (p.d / 2) % 4 == 3) {
        Paso otra = p;
        otra.terminal = 3 - p.terminal;
        Terminal(otra.terminal);
        FacturaDelDia(otra);
        Terminal(p.terminal);
        if (modelo.docs[indice].enFacturaDia) {
            const auto tipo = p.d % 2 ? caja::TipoDevolucion::NotaCredito : caja::TipoDevolucion::Efectivo;
            const caja::DevolucionGuardada r =
                caja::GuardaDevolucion(bd(p.terminal), dev, tipo, QStringLiteral("PRUEBA"), espera);
            RC_ASSERT(!r.ok);
            RC_ASSERT(r.error.message == caja::MensajeEnFacturaDia());
            return;
        }
    }
    DocModelo& doc = modelo.docs[indice];
    // Valued line by line, each from the line it was marked on: what the line's units up to it paid
    // less what its earlier returns paid.
    std::vector<qint64> valores;
    qint64 valor = 0;
    for (const auto& [linea, cantidad] : orden) {
        const qint64 v = std::max<qint64>(0, doc.Pagado(linea, doc.devueltoLinea[linea] + cantidad) -
                                                 doc.pagadoLinea[linea]);
        valores.push_back(v);
        valor += v;
    }
    const auto tipo = p.d % 2 ? caja::TipoDevolucion::NotaCredito : caja::TipoDevolucion::Efectivo;
    const caja::DevolucionGuardada r =
        caja::GuardaDevolucion(bd(p.terminal), dev, tipo, QStringLiteral("PRUEBA"), espera);
    RC_ASSERT(r.ok);
    RC_ASSERT(shell::Centavos(Real(QStringLiteral("SELECT COALESCE(SUM(Cantidad * PUnitario), 0) FROM "
                                                  "DEInventario WHERE Numero = ?"),
                                   {r.NumeroEntrada})) == valor);
    for (size_t k = 0; k < orden.size(); ++k) {
        const auto [linea, cantidad] = orden[k];
        const qint64 clave = doc.lineas[linea].clave;
        doc.devueltoLinea[linea] += cantidad;
        doc.pagadoLinea[linea] += valores[k];
        doc.devuelto[clave] += cantidad;
        modelo.existencia[clave] += cantidad;
        // No line pays back more than it took, and all of it once it is all back.
        RC_ASSERT(doc.pagadoLinea[linea] <= doc.Pagado(linea, doc.lineas[linea].cantidad));
        if (doc.devueltoLinea[linea] == doc.lineas[linea].cantidad)
            RC_ASSERT(doc.pagadoLinea[linea] == doc.Pagado(linea, doc.lineas[linea].cantidad));
    }
    // How the voucher must say the money came back, figure by figure, and the notes made: each
    // described by this return and carrying its lines.
    auto monto = [](qint64 c) { return shell::Formato(double(c) / 100.0, QStringLiteral("#,##0.00")); };
    QStringList esperadas;
    std::vector<std::pair<qint64, qint64>> hechas;  // (note, cents)
    if (tipo == caja::TipoDevolucion::NotaCredito) {
        RC_ASSERT(shell::Centavos(Real(QStringLiteral("SELECT Total FROM NotaCredito WHERE Numero = ?"),
                                       {r.NumeroNota})) == valor);
        modelo.notas[r.NumeroNota] = {valor, true};
        hechas.emplace_back(r.NumeroNota, valor);
    } else {
        // "A efectivo" hands back as it was paid: cash first, then the card named, a note's share as
        // a new note.
        const Tramo t = TramoDe(doc, doc.pagadoDevuelto, doc.pagadoDevuelto + valor);
        RC_ASSERT(r.entrega.efectivoCentavos == t.efectivo);
        RC_ASSERT(r.entrega.formas == t.formas);
        RC_ASSERT(r.entrega.notas.empty());
        RC_ASSERT(r.entrega.notasNuevas.size() == t.notas.size());
        qint64 otras = 0;
        for (const auto& [forma, centavos] : t.formas) otras += centavos;
        for (size_t i = 0; i < t.notas.size(); ++i) {
            const auto [numero, centavos] = r.entrega.notasNuevas[i];
            RC_ASSERT(centavos == t.notas[i].second);
            RC_ASSERT(modelo.notas.count(numero) == 0u);
            modelo.notas[numero] = {centavos, true};
            hechas.emplace_back(numero, t.notas[i].second);
        }
        modelo.caja -= t.efectivo + otras;
        if (t.efectivo > 0 || (t.formas.empty() && t.notas.empty()))
            esperadas << QStringLiteral("EFECTIVO = ") + monto(t.efectivo);
        for (const auto& [forma, centavos] : t.formas)
            esperadas << caja::NombreFormaPago(bd(1), forma) + QStringLiteral(" = ") + monto(centavos);
        // The message after the save names the same as the voucher.
        const auto guardada = caja::EntregaDevolucion(bd(1), r.NumeroEntrada);
        RC_ASSERT(guardada.has_value() && guardada->guardada);
        const QString mensaje = caja::TextoEntrega(guardada->entrega);
        if (t.efectivo > 0)
            RC_ASSERT(mensaje.contains(QStringLiteral("Entregue al cliente ") + venta::FormatoPesos(t.efectivo / 100.0)));
        for (const auto& [forma, centavos] : t.formas)
            RC_ASSERT(mensaje.contains(QStringLiteral("Devuelva ") + venta::FormatoPesos(centavos / 100.0) +
                                       QStringLiteral(" por ") + caja::NombreFormaPago(bd(1), forma)));
        RC_ASSERT(mensaje.contains(venta::TextoNotasNuevas(hechas)));
    }
    const QString docto = doc.tipo + QStringLiteral(" ") + QString::number(doc.numero);
    for (const auto& [numero, centavos] : hechas) {
        esperadas << QStringLiteral("NOTA DE CREDITO ") + QString::number(numero).rightJustified(5, QLatin1Char('0')) +
                         QStringLiteral(" = ") + monto(centavos);
        auto nota = bd(1).selectOne(QStringLiteral("SELECT Observaciones, FactRef FROM NotaCredito WHERE Numero = ?"),
                                    {numero});
        RC_ASSERT(nota.has_value() && !nota->empty());
        RC_ASSERT(nota->text(QStringLiteral("Observaciones")) ==
                  QString::fromUtf8("Devolución %1 de %2").arg(r.NumeroEntrada).arg(docto));
        RC_ASSERT(nota->integer(QStringLiteral("FactRef")) == doc.numero);
        auto lineas = bd(1).select(QStringLiteral("SELECT ClaveProducto, Cantidad FROM DNotaCredito WHERE Numero = ? "
                                                  "ORDER BY rowid"),
                                   {numero});
        // A note worth the whole return carries its lines; one for a share of it names it alone.
        const size_t cuantas = centavos == valor ? orden.size() : 0;
        RC_ASSERT(lineas.has_value() && lineas->size() == cuantas);
        for (size_t k = 0; k < cuantas; ++k) {
            RC_ASSERT((*lineas)[k].integer(QStringLiteral("ClaveProducto")) == doc.lineas[orden[k].first].clave);
            RC_ASSERT(Mill((*lineas)[k].real(QStringLiteral("Cantidad"))) == orden[k].second);
        }
    }
    modelo.comprobantes[r.NumeroEntrada] = esperadas;
    CompruebaComprobante(r.NumeroEntrada);
    doc.pagadoDevuelto += valor;
    // What comes back never pays more than the document took, and all of it pays exactly that.
    RC_ASSERT(doc.pagadoDevuelto <= doc.total);
    bool todo = true;
    for (const auto& [c, v] : doc.vendido) todo = todo && doc.devuelto[c] == v;
    if (todo) RC_ASSERT(doc.pagadoDevuelto == doc.total);
    ++modelo.version;
}

void Tienda::CompruebaComprobante(qint64 entrada) {
    const auto datos = caja::LeeComprobanteDevolucion(bd(1), entrada);
    RC_ASSERT(datos.has_value() && !datos->filas.empty());
    caja::ConstruyeComprobanteDevolucion(entrada, datos->filas, datos->entrega,
                                         QDateTime(QDate(2026, 12, 9), QTime(12, 0)));
    const QStringList lineas = TextoTicket().split(QLatin1Char('\n'));
    LimpiaTextoTicket();
    auto referencia = std::find_if(lineas.begin(), lineas.end(),
                                   [](const QString& l) { return l.startsWith(QStringLiteral("Referencia: ")); });
    auto rayas = std::find(lineas.begin(), lineas.end(), QString(21, QLatin1Char('-')));
    RC_ASSERT(referencia != lineas.end() && rayas != lineas.end() && referencia < rayas);
    const QStringList entrega(referencia + 1, rayas);
    RC_ASSERT(entrega == modelo.comprobantes.at(entrada));
    // The figures it names add up to the TOTAL it prints.
    auto cifra = [](const QString& texto) { return shell::Centavos(texto.trimmed().remove(u',').toDouble()); };
    auto total = std::find_if(rayas, lineas.end(), [](const QString& l) { return l.startsWith(QStringLiteral("TOTAL: ")); });
    RC_ASSERT(total != lineas.end());
    qint64 suma = 0;
    for (const QString& l : entrega) suma += cifra(l.section(QStringLiteral(" = "), -1));
    if (!entrega.isEmpty()) RC_ASSERT(suma == cifra(total->mid(7)));
}

void Tienda::DevuelveAntigua(const Paso& p) {
    db::Database& b = bd(p.terminal);
    const Producto& varios = productos.back();
    venta::LineasVenta pantalla(&b);
    venta::ParametrosLinea par;
    par.tipoDocumento = QStringLiteral("T");
    par.terminal = G().TerminalActual;
    par.espera = espera;
    // Two to four lines of the one product, each at its own price and quantity (the first draw is
    // 1 x 100.00 and 4 x 10.00); prices whose shares after any general discount of the draw are
    // whole cents.
    const double Precios[] = {100, 10, 80, 40, 60};
    const double Unidades[] = {1, 4, 2, 1.5, 3};
    const size_t n = size_t(2 + p.b % 3), giro = size_t((p.b / 3) % 5);
    std::vector<LineaModelo> vendidas;
    for (size_t i = 0; i < n; ++i) {
        const size_t k = (i + giro) % 5;
        auto encontrado = venta::BuscaPorCodigo(b, varios.codigo);
        RC_ASSERT(encontrado.has_value());
        const int fila = pantalla.agrega(*encontrado, par);
        RC_ASSERT(fila >= 0);
        RC_ASSERT(pantalla.escribe(fila, QStringLiteral("Cantidad"), Unidades[k]));
        RC_ASSERT(pantalla.escribe(fila, QStringLiteral("PrecioUnit"), Precios[k]));
        vendidas.push_back({varios.clave, Mill(Unidades[k]), Precios[k], 0});
    }
    const double general = Generales[(p.a / 3) % 4];
    const size_t antes = modelo.docs.size();
    Cobra(b, pantalla, vendidas, general, p, false, std::nullopt);
    if (modelo.docs.size() == antes) return;  // paid with a note already spent: refused
    DocModelo& doc = modelo.docs.back();
    // What that version stored for a line it marked: the line's price less the sale's discount.
    auto precioAntes = [&](size_t i) {
        const double precio = doc.lineas[i].pagado();
        return general > 0 ? shell::Redondea(precio - general * precio / 100.0, 2) : precio;
    };
    struct Antigua {
        size_t linea;
        qint64 cantidad;  // millionths
        double punitario;
    };
    // The lines marked in that version's return, each whole, one unit or about half.
    std::vector<Antigua> marcadas;
    for (size_t i = 0; i < n; ++i) {
        if (!((p.c >> i) & 1) && i != size_t(p.c) % n) continue;
        const int regla = (p.d >> (2 * i)) % 3;
        qint64 cantidad = doc.lineas[i].cantidad;
        if (regla == 1) cantidad = std::min<qint64>(cantidad, Mill(1));
        if (regla == 2) cantidad = cantidad / 2 / 250000 * 250000;
        if (cantidad > 0) marcadas.push_back({i, cantidad, precioAntes(i)});
    }
    for (const Antigua& a : marcadas) doc.devueltoLinea[a.linea] += a.cantidad;
    // Now and then a line stored at a price no line has (a cent below the price less discount of
    // the cheapest line with units left), written before the others: it comes off that line.
    std::vector<Antigua> guardadas;
    if (p.d >= 500) {
        std::vector<size_t> porPrecio;
        for (size_t i = 0; i < n; ++i) porPrecio.push_back(i);
        std::stable_sort(porPrecio.begin(), porPrecio.end(),
                         [&](size_t x, size_t y) { return doc.lineas[x].pagado() < doc.lineas[y].pagado(); });
        for (size_t i : porPrecio) {
            const qint64 resto = doc.lineas[i].cantidad - doc.devueltoLinea[i];
            if (resto <= 0) continue;
            guardadas.push_back({i, std::min<qint64>(resto, Mill(1)), precioAntes(i) - 0.01});
            doc.devueltoLinea[i] += guardadas.back().cantidad;
            break;
        }
    }
    guardadas.insert(guardadas.end(), marcadas.begin(), marcadas.end());
    if (guardadas.empty()) return;
    qint64 entrada = 0, valor = 0;
    {
        db::WriteTransaction tr(b);
        RC_ASSERT(tr.begin(espera));
        entrada = sale::TomaFolios(b, sale::FolioInventario, 1);
        RC_ASSERT(entrada > 0);
        RC_ASSERT(b.exec(QStringLiteral("INSERT INTO EInventario (Numero, Fecha, Descripcion, Aplicado, Usuario, Traspaso, "
                                        "sucOrigen, sucDestino, DescribeMovto, Docto) VALUES (?, ?, 'Devolucion:ANTES', 0, "
                                        "1, 0, 1, 0, 12, ?)"),
                         {entrada, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                          QStringLiteral("T ") + QString::number(doc.numero)}));
        // What that version wrote: OrdenCap 1 on every line, no sold line named.
        for (const Antigua& a : guardadas) {
            RC_ASSERT(b.exec(QStringLiteral("INSERT INTO DEInventario (Numero, ClaveProducto, Cantidad, PUnitario, "
                                            "OrdenCap, Comentario) VALUES (?, ?, ?, ?, 1, '')"),
                             {entrada, varios.clave, double(a.cantidad) / 1e6, a.punitario}));
            RC_ASSERT(b.exec(QStringLiteral("UPDATE Existencia SET Existencia = Existencia + ? WHERE ClaveProducto = ?"),
                             {double(a.cantidad) / 1e6, varios.clave}));
            const qint64 centavos = shell::Centavos(double(a.cantidad) / 1e6 * a.punitario);
            doc.pagadoLinea[a.linea] += centavos;
            doc.devuelto[varios.clave] += a.cantidad;
            modelo.existencia[varios.clave] += a.cantidad;
            valor += centavos;
        }
        RC_ASSERT(shell::InsertaMovCaja(b, double(valor) / 100.0, caja::MovSalida,
                                        QStringLiteral("Dev. EFECTIVO V:") + QString::number(doc.numero), 1)
                      .has_value());
        RC_ASSERT(tr.commit());
    }
    doc.pagadoDevuelto += valor;
    modelo.caja -= valor;
    modelo.comprobantes[entrada] = {};  // it kept nothing of how the money went back
    ++modelo.version;
    // Looked up from either terminal: each line offers what that version did not take of it, and
    // all that is left comes back at what it paid, so the ticket is paid back once, to the cent
    // when that version stored each line's price.
    caja::Devolucion dev;
    prompts.clear();
    RC_ASSERT(dev.ConsultaVenta(bd(3 - p.terminal), QStringLiteral("T"), QString::number(doc.numero), prompts) ==
              caja::ResultadoConsulta::Encontrada);
    qint64 queda = 0;
    for (size_t i = 0; i < n; ++i) {
        const qint64 resto = doc.lineas[i].cantidad - doc.devueltoLinea[i];
        RC_ASSERT(Mill(dev.RestoDeLinea(int(i))) == resto);
        if (resto <= 0) {
            RC_ASSERT(!dev.AgregaLineaDevolucion(int(i), 0.25, prompts));
            continue;
        }
        RC_ASSERT(dev.AgregaLineaDevolucion(int(i), double(resto) / 1e6, prompts));
        queda += std::max<qint64>(0, doc.Pagado(i, doc.lineas[i].cantidad) - doc.pagadoLinea[i]);
    }
    RC_ASSERT(dev.TotalCentavos() == queda);
    // A line stored a cent below its price that took all that was left of its line keeps the cent.
    RC_ASSERT(doc.pagadoDevuelto + queda <= doc.total);
    if (guardadas.size() == marcadas.size()) RC_ASSERT(doc.pagadoDevuelto + queda == doc.total);
    CompruebaComprobante(entrada);
}

void Tienda::DevuelveMixta(const Paso& p) {
    db::Database& b = bd(p.terminal);
    venta::LineasVenta pantalla(&b);
    venta::ParametrosLinea par;
    par.tipoDocumento = QStringLiteral("T");
    par.terminal = G().TerminalActual;
    par.espera = espera;
    const std::vector<LineaModelo> vendidas = Captura(b, pantalla, p, par);
    const size_t antes = modelo.docs.size();
    Cobra(b, pantalla, vendidas, Generales[(p.a / 3) % 4], p, false, std::nullopt, true);
    if (modelo.docs.size() == antes) return;
    int activo = 0;
    for (size_t i = 0; i + 1 < modelo.docs.size(); ++i) activo += modelo.docs[i].activo ? 1 : 0;
    // Every line whole, in cash, on the ticket just sold.
    Devuelve(Paso{PDevuelve, p.terminal, activo, 7, 0, 0});
}

bool Tienda::NotaEnUso(qint64 nota, const DocModelo* salvo) const {
    for (const DocModelo& d : modelo.docs)
        if (&d != salvo && d.activo)
            for (const auto& [n, importe] : d.notas)
                if (n == nota) return true;
    return false;
}

void Tienda::DaDeBaja(const Paso& p, bool borrar) {
    std::vector<size_t> vivos;
    for (size_t i = 0; i < modelo.docs.size(); ++i)
        if (!modelo.docs[i].borrado) vivos.push_back(i);
    if (vivos.empty()) return;
    DocModelo& doc = modelo.docs[vivos[size_t(p.a) % vivos.size()]];
    caja::Entrega entrega;
    db::Error e;
    const caja::Baja b = borrar ? caja::BorraDocumento(bd(p.terminal), doc.numero, doc.tipo, espera, &e, &entrega)
                                : caja::CancelaDocumento(bd(p.terminal), doc.numero, doc.tipo, espera, &e, &entrega);
    if (doc.enFacturaDia && doc.activo) {
        RC_ASSERT(b == caja::Baja::EnFacturaDia);
        return;
    }
    if (!borrar && !doc.activo) {
        RC_ASSERT(b == caja::Baja::YaCancelada);
        return;
    }
    if (borrar && doc.enCorte) {
        RC_ASSERT(b == caja::Baja::EnCorte);
        return;
    }
    RC_ASSERT(b == caja::Baja::Hecha);
    if (doc.activo) {
        // Owed: what returns left of what he paid, handed back by the forms he paid (what returns
        // did not take: their cash first, then card, the notes last): a note's share as the note
        // itself when the document carries all of it and nothing else it paid stands, else a new note.
        const Tramo t = TramoDe(doc, doc.pagadoDevuelto, doc.total);
        qint64 enNotas = 0;
        std::vector<qint64> notas;
        std::vector<qint64> nuevas;
        for (const auto& [nota, da] : t.notas) {
            enNotas += da;
            if (da == modelo.notas[nota].first && !modelo.notas[nota].second && !NotaEnUso(nota, &doc)) {
                notas.push_back(nota);
                modelo.notas[nota].second = true;
            } else {
                nuevas.push_back(da);
            }
        }
        const std::vector<std::pair<int, qint64>> formas = t.formas;
        qint64 efectivo = t.efectivo, porDar = 0;
        efectivo += porDar;
        RC_ASSERT(entrega.efectivoCentavos == efectivo);
        RC_ASSERT(entrega.formas == formas);
        RC_ASSERT(entrega.notas == notas);
        RC_ASSERT(entrega.notasNuevas.size() == nuevas.size());
        for (size_t i = 0; i < nuevas.size(); ++i) {
            const auto [numero, centavos] = entrega.notasNuevas[i];
            RC_ASSERT(centavos == nuevas[i]);
            RC_ASSERT(modelo.notas.count(numero) == 0u);
            RC_ASSERT(shell::Centavos(Real(QStringLiteral("SELECT Total FROM NotaCredito WHERE Numero = ? AND "
                                                          "Status = 1"),
                                           {numero})) == centavos);
            modelo.notas[numero] = {centavos, true};
        }
        // The person at the counter is told each form, never cash for a card.
        for (const auto& [forma, centavos] : formas)
            RC_ASSERT(caja::TextoEntrega(entrega).contains(QStringLiteral("Devuelva ") +
                                                           venta::FormatoPesos(double(centavos) / 100.0) +
                                                           QStringLiteral(" por ") + caja::NombreFormaPago(bd(1), forma)));
        const qint64 owed = std::max<qint64>(0, doc.total - doc.pagadoDevuelto);
        modelo.caja -= owed - enNotas;
        for (const auto& [clave, cantidad] : doc.vendido)
            modelo.existencia[clave] += std::max<qint64>(0, cantidad - doc.devuelto[clave]);
    }
    doc.activo = false;
    doc.borrado = borrar;
    ++modelo.version;
}

void Tienda::Mueve(const Paso& p) {
    caja::NuevoMovimiento m;
    const qint64 centavos = p.b % 20000 + 1;
    m.importe = QString::number(double(centavos) / 100.0, 'f', 2);
    m.tipo = p.a % 2 ? caja::MovSalida : caja::MovEntrada;
    m.descripcion = QStringLiteral("MOVIMIENTO DE PRUEBA");
    m.usuario = 1;
    const caja::MovimientoGuardado r = caja::GuardaMovimiento(bd(p.terminal), m, espera);
    RC_ASSERT(r.ok);
    const qint64 firmado = m.tipo == caja::MovEntrada ? centavos : -centavos;
    modelo.caja += firmado;
    modelo.movimientos.push_back({r.id, firmado});
    ++modelo.version;
}

void Tienda::CancelaMovimiento(const Paso& p) {
    if (modelo.movimientos.empty()) return;
    MovimientoModelo& m = modelo.movimientos[size_t(p.a) % modelo.movimientos.size()];
    QString mensaje;
    const bool hecho = caja::CancelaMovimiento(bd(p.terminal), m.id, espera, &mensaje);
    // Only a movement still pending and active is cancelled; a cut's movement stays as it was.
    RC_ASSERT(hecho == (m.activo && m.pendiente));
    if (!hecho) return;
    modelo.caja -= m.centavos;
    m.activo = false;
    ++modelo.version;
}

void Tienda::Corta(const Paso& p) {
    db::Database& b = bd(p.terminal);
    auto vista = pantallas.find(p.terminal);
    caja::CortePantalla mostrado;
    bool vigente = true;
    if (vista != pantallas.end()) {
        mostrado = vista->second.first;
        vigente = vista->second.second == modelo.version;
        pantallas.erase(vista);
    } else {
        auto c = caja::CargaCorte(b, 0, false);
        RC_ASSERT(c.has_value());
        mostrado = *c;
    }
    const caja::ResultadoCorte r = caja::CreaCorte(b, mostrado, QStringLiteral("CORTE DE PRUEBA"), 1, espera);
    if (r.estado != caja::ResultadoCorte::Creado) {
        // Only a screen that went stale, or one with nothing to take, is refused.
        RC_ASSERT((r.estado == caja::ResultadoCorte::Cambiado && !vigente) ||
                  (r.estado == caja::ResultadoCorte::SinVentas && !mostrado.HayPendientes()));
        return;
    }
    // The cut takes the drawer as it is at this moment, everything that is pending.
    RC_ASSERT(r.importeCentavos == modelo.caja);
    RC_ASSERT(shell::Centavos(Real(QStringLiteral("SELECT ImporteCorte FROM CortesCaja WHERE IdCorte = ?"),
                                   {r.idCorte})) == modelo.caja);
    modelo.caja = 0;
    for (DocModelo& d : modelo.docs)
        if (d.activo) d.enCorte = true;
    for (MovimientoModelo& m : modelo.movimientos) m.pendiente = false;
    Guarda(b, r);
}

void Tienda::CorteAnteriores(const Paso& p) {
    db::Database& b = bd(p.terminal);
    auto mostrado = caja::CargaCorte(b, 0, true);
    RC_ASSERT(mostrado.has_value());
    // Only the sales of the days before, still active and in no cut; the movements stay pending.
    qint64 esperado = 0;
    std::vector<DocModelo*> tomados;
    for (DocModelo& d : modelo.docs)
        if (d.activo && !d.enCorte && d.ayer) {
            esperado += d.total;
            tomados.push_back(&d);
        }
    const caja::ResultadoCorte r = caja::CreaCorte(b, *mostrado, QStringLiteral("CORTE DE PRUEBA"), 1, espera);
    if (tomados.empty()) {
        RC_ASSERT(r.estado == caja::ResultadoCorte::SinVentas);
        return;
    }
    RC_ASSERT(r.estado == caja::ResultadoCorte::Creado);
    RC_ASSERT(r.importeCentavos == esperado);
    modelo.caja -= esperado;
    for (DocModelo* d : tomados) d->enCorte = true;
    Guarda(b, r);
}

void Tienda::Guarda(db::Database& b, const caja::ResultadoCorte& r) {
    CorteModelo c;
    c.id = r.idCorte;
    c.importe = r.importeCentavos;
    auto cargado = caja::CargaCorte(b, r.idCorte, false);
    RC_ASSERT(cargado.has_value());
    c.pantalla = *cargado;
    c.impreso = Impreso(r.idCorte);
    modelo.cortes.push_back(c);
    ++modelo.version;
}

void Tienda::FacturaDelDia(const Paso& p) {
    db::Database& b = bd(p.terminal);
    const QDate hoy = QDate::currentDate();
    auto libres = caja::CargaTicketsLibres(b, hoy);
    RC_ASSERT(libres.has_value());
    // Offered: every active ticket not yet invoiced that kept something.
    std::map<qint64, size_t> esperados;
    for (size_t i = 0; i < modelo.docs.size(); ++i) {
        const DocModelo& d = modelo.docs[i];
        if (d.tipo == QLatin1String("T") && d.activo && !d.enFacturaDia && !d.ayer && d.total - d.pagadoDevuelto > 0)
            esperados[d.numero] = i;
    }
    RC_ASSERT(libres->size() == esperados.size());
    if (esperados.empty()) return;
    std::vector<qint64> numeros;
    qint64 total = 0;
    FacturaDiaModelo f;
    for (const db::Row& t : *libres) {
        const qint64 n = t.integer(QStringLiteral("Numero"));
        RC_ASSERT(esperados.count(n) == 1u);
        const DocModelo& d = modelo.docs[esperados[n]];
        RC_ASSERT(shell::Centavos(t.real(QStringLiteral("Total"))) == d.total - d.pagadoDevuelto);
        total += d.total - d.pagadoDevuelto;
        RC_ASSERT(caja::SeleccionaTicket(b, n));
        numeros.push_back(n);
        f.tickets.push_back(esperados[n]);
    }
    const caja::FacturaDiaEnviada r = caja::GeneraFacturaDia(b, hoy, numeros, espera);
    RC_ASSERT(r.ok);
    // The invoice bills what the customers kept, and its lines less its discount give that.
    RC_ASSERT(shell::Centavos(Real(QStringLiteral("SELECT Total FROM Venta WHERE Numero = ? AND Tipo = ?"),
                                   {r.Numero, r.Letra})) == total);
    const double lineas = Real(QStringLiteral("SELECT SUM(Cantidad * PrecioUnit * (1 - Descuento / 100.0)) FROM "
                                              "DetalleVenta WHERE Numero = ? AND TipoDocto = ?"),
                               {r.Numero, r.Letra});
    const double descuento = Real(QStringLiteral("SELECT Descuento FROM Venta WHERE Numero = ? AND Tipo = ?"),
                                  {r.Numero, r.Letra});
    RC_ASSERT(std::llabs(shell::Centavos(lineas * (1 - descuento / 100.0)) - total) <= 1);
    // Each copied line is what its ticket line kept: the returns came off the line they came from.
    double kept = 0;
    for (size_t i : f.tickets) {
        const DocModelo& d = modelo.docs[i];
        for (size_t k = 0; k < d.lineas.size(); ++k)
            kept += double(d.lineas[k].cantidad - d.devueltoLinea[k]) / 1e6 * d.lineas[k].pagado();
    }
    RC_ASSERT(std::fabs(lineas - kept) < 0.000001 * double(f.tickets.size() + 1) * 10);
    for (size_t i : f.tickets) modelo.docs[i].enFacturaDia = true;
    f.numero = r.Numero;
    f.letra = r.Letra;
    modelo.facturasDia.push_back(f);
}

void Tienda::CancelaFacturaDelDia(const Paso& p) {
    std::vector<size_t> activas;
    for (size_t i = 0; i < modelo.facturasDia.size(); ++i)
        if (modelo.facturasDia[i].activa) activas.push_back(i);
    if (activas.empty()) return;
    FacturaDiaModelo& f = modelo.facturasDia[activas[size_t(p.a) % activas.size()]];
    caja::Entrega entrega;
    RC_ASSERT(caja::CancelaDocumento(bd(p.terminal), f.numero, f.letra, espera, nullptr, &entrega) ==
              caja::Baja::Hecha);
    RC_ASSERT(entrega.efectivoCentavos == 0);
    f.activa = false;
    for (size_t i : f.tickets) modelo.docs[i].enFacturaDia = false;
}

void Tienda::BorraFacturaDelDia(const Paso& p) {
    std::vector<size_t> guardadas;
    for (size_t i = 0; i < modelo.facturasDia.size(); ++i)
        if (!modelo.facturasDia[i].borrada) guardadas.push_back(i);
    if (guardadas.empty()) return;
    FacturaDiaModelo& f = modelo.facturasDia[guardadas[size_t(p.a) % guardadas.size()]];
    caja::Entrega entrega;
    // A day invoice is in no cut: deleting it gives its tickets back and hands nothing over.
    RC_ASSERT(caja::BorraDocumento(bd(p.terminal), f.numero, f.letra, espera, nullptr, &entrega) ==
              caja::Baja::Hecha);
    RC_ASSERT(entrega.efectivoCentavos == 0 && entrega.notas.empty());
    if (f.activa)
        for (size_t i : f.tickets) modelo.docs[i].enFacturaDia = false;
    f.activa = false;
    f.borrada = true;
}

QString Tienda::Impreso(qint64 idCorte) {
    auto c = caja::FigurasCorteGuardado(bd(1), idCorte);
    RC_ASSERT(c.has_value());
    c->impreso = QDateTime(QDate(2026, 12, 9), QTime(12, 0));
    RC_ASSERT(caja::ConstruyeCorte(bd(1), *c));
    const QString texto = TextoTicket();
    LimpiaTextoTicket();
    return texto;
}

void Tienda::Verifica() {
    auto pendiente = caja::CargaCorte(bd(1), 0, false);
    RC_ASSERT(pendiente.has_value());
    RC_ASSERT(pendiente->finalCentavos() == modelo.caja);
    for (const CorteModelo& c : modelo.cortes) {
        auto ahora = caja::CargaCorte(bd(2), c.id, false);
        RC_ASSERT(ahora.has_value());
        RC_ASSERT(ahora->MismosPendientes(c.pantalla));
        RC_ASSERT(ahora->finalCentavos() == c.importe);
        RC_ASSERT(shell::Centavos(Real(QStringLiteral("SELECT ImporteCorte FROM CortesCaja WHERE IdCorte = ?"),
                                       {c.id})) == c.importe);
        RC_ASSERT(Impreso(c.id) == c.impreso);
    }
    for (const DocModelo& d : modelo.docs) {
        const auto pagado = caja::CentavosDevueltos(bd(1), d.tipo, d.numero);
        RC_ASSERT(pagado.has_value());
        RC_ASSERT(*pagado == d.pagadoDevuelto);
        RC_ASSERT(*pagado <= d.total);
    }
    for (const auto& [nota, estado] : modelo.notas) {
        RC_ASSERT(Valor(QStringLiteral("SELECT Status FROM NotaCredito WHERE Numero = ?"), {nota}) ==
                  (estado.second ? 1 : 2));
        // Never spendable while a document it paid stands.
        if (estado.second) RC_ASSERT(!NotaEnUso(nota, nullptr));
    }
    for (const auto& [clave, cantidad] : modelo.existencia)
        RC_ASSERT(Mill(Real(QStringLiteral("SELECT Existencia FROM Existencia WHERE ClaveProducto = ?"), {clave})) ==
                  cantidad);
    // A voucher printed again says what it said when the return was saved, whatever came after.
    for (const auto& [entrada, esperadas] : modelo.comprobantes) CompruebaComprobante(entrada);
}

venta::LineasVenta& Tienda::Pantalla(int terminal) {
    auto& pantalla = pantallasVenta_[terminal];
    if (!pantalla) pantalla = std::make_unique<venta::LineasVenta>(&bd(terminal));
    return *pantalla;
}

// Whether a line of `importe` joins lines worth `suma`: each and their sum below the bound where cents
// are exact.
bool Cabe(double suma, double importe) {
    return importe < shell::kNumeroMaximo && suma + importe < shell::kNumeroMaximo;
}

void Tienda::CapturaPendiente(const Paso& p) {
    const int t = p.terminal;
    G().NombreEquipo = Equipo("CAJA");
    db::Database& b = bd(t);
    // Now and then a row an earlier version left, on this computer or on another one.
    if (p.d % 5 == 0) {
        const Producto& prod = productos[size_t(p.b / 5) % (productos.size() - 1)];
        const QString equipo = Equipo((p.d / 5) % 2 ? "CAJA" : "OTRA");
        RC_ASSERT(b.exec(QStringLiteral("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, "
                                        "PrecioUnit, Iva, Terminal) SELECT 0, 'T', ClaveProducto, 1, ?, IVA, ? "
                                        "FROM Producto WHERE ClaveProducto = ?"),
                         {prod.precio, venta::TerminalLineaAnterior(equipo), prod.clave}));
        pendientes_[b.lastInsertId()] = {0, equipo, {prod.clave, Mill(1), prod.precio, 0}};
    }
    // One to three lines: a product scanned, or a generic line at a typed price, often near the
    // bound; after any of them the terminal may stop mid-sale (its lines stay in the table, its
    // screen is gone). Then, now and then, F11 keeps what the terminal left.
    const double precios[] = {50, 12.25, 6e12, 6e12};
    for (int i = 0; i <= p.a % 3; ++i) {
        venta::LineasVenta& pantalla = Pantalla(t);
        double suma = 0;
        for (qint64 id : enPantalla_[t]) suma += pendientes_[id].importe();
        const Producto& prod =
            (p.b >> i) & 1 ? productos.back() : productos[size_t(p.b >> (3 + 2 * i)) % (productos.size() - 1)];
        auto encontrado = venta::BuscaPorCodigo(b, prod.codigo);
        RC_ASSERT(encontrado.has_value());
        venta::ParametrosLinea par;
        par.tipoDocumento = QStringLiteral("T");
        par.terminal = t;
        par.espera = espera;
        const int n = pantalla.agrega(*encontrado, par);
        RC_ASSERT((n >= 0) == Cabe(suma, prod.precio));
        if (n >= 0) {
            const qint64 id = pantalla.lineas()[size_t(n)].idLinea;
            PendienteModelo linea{t, QString(), {prod.clave, Mill(1), prod.precio, 0}};
            const double precio = precios[(p.c >> (2 * i)) & 3];
            bool queda = true;
            if (prod.generico) {
                queda = pantalla.escribe(n, QStringLiteral("PrecioUnit"), precio);
                RC_ASSERT(queda == Cabe(suma, precio));
                if (queda) linea.linea.precio = precio;
                else RC_ASSERT(pantalla.borra(n));
            }
            if (queda) {
                pendientes_[id] = linea;
                enPantalla_[t].insert(id);
            }
        }
        if ((p.d >> (3 + i)) & 1) {
            pantallasVenta_.erase(t);
            enPantalla_[t].clear();
        }
    }
    if ((p.d >> 6) & 1) F11(t, false);
}

void Tienda::LimpiaPendientes(const Paso& p) {
    G().NombreEquipo = Equipo("CAJA");
    F11(p.terminal, p.a % 2);
}

void Tienda::F11(int t, bool si) {
    venta::LineasVenta& pantalla = Pantalla(t);
    const auto ids = pantalla.pendientesTerminal(t, G().NombreEquipo);
    RC_ASSERT(ids.has_value());
    // This terminal's rows, and an earlier version's on this computer, which become this terminal's.
    std::vector<qint64> esperados;
    for (auto& [id, pendiente] : pendientes_) {
        if (pendiente.terminal == 0 && pendiente.equipo == Equipo("CAJA")) pendiente.terminal = t;
        if (pendiente.terminal == t) esperados.push_back(id);
    }
    RC_ASSERT(std::vector<qint64>(ids->begin(), ids->end()) == esperados);
    if (si) {
        // Sí: all of them go, and nothing else.
        RC_ASSERT(pantalla.limpiaPendientes(*ids));
        for (qint64 id : esperados) pendientes_.erase(id);
        enPantalla_[t].clear();
        return;
    }
    // No: each joins the screen, in order, only while the sale stays within the bound.
    double suma = 0;
    for (qint64 id : enPantalla_[t]) suma += pendientes_[id].importe();
    int fuera = 0;
    for (qint64 id : esperados) {
        if (enPantalla_[t].count(id)) continue;
        if (!Cabe(suma, pendientes_[id].importe())) {
            ++fuera;
            continue;
        }
        suma += pendientes_[id].importe();
        enPantalla_[t].insert(id);
    }
    RC_ASSERT(pantalla.adoptaPendientes(*ids) == fuera);
}

void Tienda::VendePantalla(const Paso& p) {
    const int t = p.terminal;
    auto abierta = pantallasVenta_.find(t);
    if (abierta == pantallasVenta_.end() || enPantalla_[t].empty()) return;
    venta::LineasVenta& pantalla = *abierta->second;
    RC_ASSERT(pantalla.recarga());
    bool enorme = false;
    std::vector<LineaModelo> vendidas;
    for (const venta::Linea& l : pantalla.lineas()) {
        RC_ASSERT(pendientes_.count(l.idLinea) && pendientes_[l.idLinea].terminal == t);
        vendidas.push_back(pendientes_[l.idLinea].linea);
        enorme = enorme || pendientes_[l.idLinea].importe() > 1e9;
    }
    // A sale near the bound is not paid here: the screen is emptied.
    if (enorme)
        RC_ASSERT(pantalla.borraTodas());
    else
        Cobra(bd(t), pantalla, vendidas, Generales[(p.a / 3) % 4], p, (p.a / 12) % 5 >= 3, std::nullopt);
    for (qint64 id : enPantalla_[t]) pendientes_.erase(id);
    enPantalla_[t].clear();
    pantallasVenta_.erase(t);
}

void Tienda::NotaDeMas(const Paso& p) {
    std::vector<qint64> abiertas;
    for (const auto& [nota, estado] : modelo.notas)
        if (estado.second) abiertas.push_back(nota);
    if (abiertas.empty()) return;
    const qint64 nota = abiertas[size_t(p.d) % abiertas.size()];
    db::Database& b = bd(p.terminal);
    venta::LineasVenta pantalla(&b);
    venta::ParametrosLinea par;
    par.tipoDocumento = QStringLiteral("T");
    par.terminal = p.terminal;
    par.espera = espera;
    Captura(b, pantalla, p, par);
    const double total = venta::CalculaTotal(pantalla.paraTotales(), 0, 0, 0).total;
    // The dialog: the debit card pays the whole sale and the note is offered before or after it.
    std::array<QString, 16> nombres;
    RC_ASSERT(venta::CargaNombresFormaPago(b, nombres));
    const std::vector<venta::FormaPago> formas = venta::ListaFormasPago(nombres);
    auto posicion = [&](int codigo) {
        for (size_t i = 0; i < formas.size(); ++i)
            if (formas[i].codigo == codigo) return int(i);
        RC_FAIL("forma de pago ausente");
        return -1;
    };
    prompts.clear();
    venta::ModeloPago dialogo(prompts, [&](qint64 n) { return venta::SaldoNotaCredito(b, n); });
    dialogo.inicia(formas, total);
    auto tarjeta = [&] {
        prompts.pushInput(QStringLiteral("1234"));
        dialogo.elige(posicion(2));
        dialogo.escribeImporte(QString::number(double(shell::Centavos(total)) / 100.0, 'f', 2));
        return dialogo.agrega();
    };
    auto conNota = [&] {
        prompts.pushInput(QString::number(nota));
        dialogo.elige(posicion(venta::PagoNotaCredito));
        return dialogo.agrega();
    };
    if (p.a % 2) {
        RC_ASSERT(tarjeta());
        RC_ASSERT(!conNota());
        RC_ASSERT(prompts.lastMessage() == QString::fromUtf8("La venta ya está cubierta"));
    } else {
        RC_ASSERT(conNota());
        RC_ASSERT(!tarjeta());
        RC_ASSERT(prompts.lastMessage().startsWith(QString::fromUtf8("La venta ya está cubierta sin la nota de crédito ") +
                                                   QString::number(nota)));
    }
    RC_ASSERT(dialogo.NumPagos() == 1);
    // The summary reads the payment added alone, the refused one still typed: no change, and the
    // note's rest only when the note is what pays.
    const qint64 resto = p.a % 2 ? 0 : std::max<qint64>(0, modelo.notas[nota].first - shell::Centavos(total));
    RC_ASSERT(dialogo.cambio() == QStringLiteral("$ 0.00"));
    RC_ASSERT(dialogo.textoNotaNueva() ==
              (resto == 0 ? QString()
                          : QString::fromUtf8("De la nota de crédito %1 quedan %2 al cliente en una nota de crédito nueva.")
                                .arg(nota)
                                .arg(venta::FormatoPesos(double(resto) / 100.0))));
    // Handed to the save as they were typed, the sale is refused whole: the note is not spent, no
    // movement is stored and no note is made.
    const qint64 movimientos = Valor(QStringLiteral("SELECT count(*) FROM MovimientosCaja"));
    const qint64 notas = Valor(QStringLiteral("SELECT count(*) FROM NotaCredito"));
    venta::VentaEnPantalla v;
    v.modo = QStringLiteral("F");
    v.clienteVenta = QStringLiteral("PUBLICO EN GENERAL");
    v.clienteDocumento = caja::RFCPublicoGeneral();
    for (const venta::Linea& l : pantalla.lineas()) {
        v.ids.push_back(l.idLinea);
        v.nombres.push_back(l.nombre);
    }
    v.totales = pantalla.paraTotales();
    v.totalVenta = total;
    venta::AccionesCierre a;
    a.prompts = &prompts;
    a.espera = espera;
    a.imprimeTicket = [](qint64) { return true; };
    a.imprimeFactura = [](qint64) { return true; };
    G().PagosMultiples = 1;
    a.dialogoPago = [&] {
        EstadoGlobal& e = G();
        e.ImportesPago = {0, double(shell::Centavos(total)) / 100.0, double(modelo.notas[nota].first) / 100.0, 0, 0};
        e.FormaPagoSel = {0, 2, double(venta::PagoNotaCredito), 0, 0};
        e.ReferenciasPago = {QString(), QStringLiteral("1234"), QString::number(nota), QString(), QString()};
        if (p.a % 2 == 0) {
            std::swap(e.ImportesPago[1], e.ImportesPago[2]);
            std::swap(e.FormaPagoSel[1], e.FormaPagoSel[2]);
            std::swap(e.ReferenciasPago[1], e.ReferenciasPago[2]);
        }
        e.PagoAceptado = 1;
        return true;
    };
    const venta::ResultadoCierre r = venta::Facturar(b, v, a);
    venta::LimpiaPagoVenta();
    RC_ASSERT(!r.guardado);
    RC_ASSERT(Valor(QStringLiteral("SELECT count(*) FROM MovimientosCaja")) == movimientos);
    RC_ASSERT(Valor(QStringLiteral("SELECT count(*) FROM NotaCredito")) == notas);
    RC_ASSERT(pantalla.borraTodas());
}

void Tienda::VerificaPendientes() {
    auto filas = bd(1).select(QStringLiteral("SELECT IdLinea, Terminal FROM DetalleVenta WHERE Numero = 0 "
                                             "ORDER BY IdLinea"));
    RC_ASSERT(filas.has_value());
    RC_ASSERT(filas->size() == pendientes_.size());
    auto esperado = pendientes_.begin();
    for (const db::Row& f : *filas) {
        RC_ASSERT(f.integer(QStringLiteral("IdLinea")) == esperado->first);
        const PendienteModelo& m = esperado->second;
        RC_ASSERT(f.text(QStringLiteral("Terminal")) ==
                  (m.terminal ? venta::TerminalLinea(m.terminal) : venta::TerminalLineaAnterior(m.equipo)));
        ++esperado;
    }
    for (auto& [t, pantalla] : pantallasVenta_) {
        RC_ASSERT(pantalla->recarga());
        std::set<qint64> ids;
        double suma = 0;
        for (const venta::Linea& l : pantalla->lineas()) {
            ids.insert(l.idLinea);
            suma += std::abs(l.importe);
        }
        RC_ASSERT(ids == enPantalla_[t]);
        RC_ASSERT(suma < shell::kNumeroMaximo);
    }
}

class CajaPropiedad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        plantilla_ = std::make_unique<QTemporaryDir>();
        const QString carpeta = plantilla_->filePath(QStringLiteral("datos"));
        const QString error = testutil::CreaCarpetaDemo(carpeta);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        shell::CierraConexiones();
    }
    static void TearDownTestSuite() { plantilla_.reset(); }
    void SetUp() override {
        EstadoGlobal& g = G();
        g.ClaveUsuario = 1;
        g.PorcentajeIVA = 16;
        g.PermisosUsuario[52] = true;
        g.FacturaE = false;
        g.RegxFactura = 0;
        g.PreguntaCompVenta = 0;
        g.UsarServidorImp = 0;
        g.GenAgregar = 0;
        ui::setDefaultPrompts(&prompts_);
    }
    void TearDown() override {
        ui::setDefaultPrompts(nullptr);
        shell::CierraConexiones();
        ReiniciaEstado();
    }
    static QString Plantilla() { return plantilla_->filePath(QStringLiteral("datos")); }

    // Runs the steps on a fresh folder, checking the rule after each.
    static void Corre(const std::vector<Paso>& pasos) {
        Tienda t(Plantilla());
        for (const Paso& p : pasos) {
            t.Ejecuta(p);
            t.Verifica();
            t.VerificaPendientes();
        }
    }

    ui::ScriptedPrompts prompts_;
    static std::unique_ptr<QTemporaryDir> plantilla_;
};
std::unique_ptr<QTemporaryDir> CajaPropiedad::plantilla_;

// Sequences the property once shrank a break to, kept as they were found.
TEST_F(CajaPropiedad, SequencesThatOnceBrokeTheRule) {
    const std::vector<std::vector<Paso>> casos{
        // Terminal 2 shows the pending cut; terminal 1 sells; terminal 2 creates the cut.
        {{PVenta, 1}, {PMiraCorte, 2}, {PVenta, 1}, {PCreaCorte, 2}},
        // The same with a refund of the ticket on the screen.
        {{PVenta, 1}, {PMiraCorte, 2}, {PDevuelve, 1, 0, 0, 1}, {PCreaCorte, 2}},
        // A note from a return pays part of a later ticket, which is cancelled.
        {{PVenta, 1}, {PDevuelve, 1, 0, 0, 0, 3}, {PVenta, 1, 0, 0, 0, 14}, {PVenta, 1}, {PCancela, 1, 190}},
        // ... and wholly, from a closed cut.
        {{PVenta, 1}, {PDevuelve, 2, 0, 0, 1, 1}, {PVenta, 2, 0, 0, 0, 8}, {PCreaCorte, 1}, {PCancela, 2, 1}},
        // A ticket refunded in full is not offered to the day invoice; one refunded in part is
        // billed for what was kept, again after its day invoice is cancelled.
        {{PVenta, 1}, {PDevuelve, 2}, {PVenta, 1, 1, 5}, {PDevuelve, 2, 1, 1, 1}, {PFacturaDia, 1},
         {PCancelaFacturaDia, 2}, {PFacturaDia, 2}, {PCancela, 1, 1}},
        // Only movements pending make a cut.
        {{PMovimiento, 1, 0, 500}, {PMovimiento, 2, 1, 120}, {PCreaCorte, 2}},
        // A ticket returned in part, gathered into a day invoice by the other terminal while a
        // second return waits to be saved, then looked up again: refused both times.
        {{PVenta, 1}, {PDevuelve, 1, 0, 0, 47}, {PDevuelve, 1, 0, 0, 0, 6}, {PDevuelve, 1}},
        // Two terminals of one computer with unsaved lines; F11 on terminal 1, No, and its sale;
        // then terminal 2 sells its own.
        {{PCapturaPendiente, 2, 0, 1, 1, 1}, {PCapturaPendiente, 1, 0, 0, 1, 1}, {PLimpiaPendientes, 1, 0},
         {PVendePantalla, 1}, {PVendePantalla, 2}},
        // A line near the bound left by a stopped terminal, a second one after the restart, F11, No.
        {{PCapturaPendiente, 2, 1, 111, 750, 72}},
        // A ticket paid by a note, a card and cash and returned whole in cash, when the only note
        // is worth more than the ticket.
        {{PVenta, 1}, {PDevuelve, 1, 0, 0, 0, 3}, {PDevuelveMixta, 1, 0, 0, 0, 105}, {PVenta, 1, 1, 2, 3, 4},
         {PDevuelve, 2, 0, 0, 0, 1}, {PDevuelveMixta, 2, 0, 5, 0, 72}},
        // One product at 1 x 100.00 and 4 x 10.00, an earlier version's return of the 100.00 unit,
        // then the rest returned and, on another such ticket, a day invoice.
        {{PDevuelveAntigua, 1}, {PDevuelve, 2, 0, 3}, {PDevuelveAntigua, 2, 0, 1}, {PFacturaDia, 1}},
    };
    for (size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            Corre(casos[i]);
        } catch (const rc::detail::CaseResult& r) {
            ADD_FAILURE() << r.description;
        }
    }
}

int Entero(const char* variable, int omision) {
    const char* v = std::getenv(variable);
    return v && *v ? std::atoi(v) : omision;
}

TEST_F(CajaPropiedad, EveryRandomDayKeepsTheDrawerTheStockAndTheNotes) {
    const int largas = Entero("QUORVEL_PROPIEDAD_LARGA", 0);
    rc::detail::TestParams params;
    params.seed = uint64_t(Entero("QUORVEL_PROPIEDAD_SEMILLA", 20261209));
    params.maxSuccess = largas > 0 ? largas : 40;
    params.maxSize = 40;
    long pasos = 0;
    const auto inicio = std::chrono::steady_clock::now();
    const auto resultado = rc::detail::checkTestable(
        [&] {
            const auto secuencia = *rc::gen::container<std::vector<Paso>>(GenPaso());
            pasos += long(secuencia.size());
            Corre(secuencia);
        },
        rc::detail::TestMetadata{}, params);
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::ostringstream mensaje;
    rc::detail::printResultMessage(resultado, mensaje);
    EXPECT_TRUE(resultado.template is<rc::detail::SuccessResult>()) << mensaje.str();
    if (largas > 0)
        std::cout << "propiedad de caja: " << params.maxSuccess << " secuencias, " << pasos << " pasos, semilla "
                  << params.seed << ", " << segundos << " s" << std::endl;
}

}  // namespace
