/*
 * Finds the sale a return is made against, works out how much of each sold line earlier returns
 * already took, and values the lines a new return adds. Devolucion::ConsultaVenta clears the
 * object, then fills it with the sale's header and lines, the earlier return rows, and the
 * quantities and cents already returned per sold line (DevueltoPorLinea) and per product
 * (CantidadesDevueltas); any read failure clears it again. MarcaLinea and AgregaLineaDevolucion
 * then add pending lines, each priced by PendientesValoradas against those per-line amounts, and
 * GuardaNotaNueva stores a credit note. Quantities are compared as whole millionths.
 */
#include "cash/devolucion.h"

#include "platform/db/script.h"

#include "cash/descripcion_devuelta.h"
#include "cash/facturadia.h"

#include "printing/importes.h"
#include "sale/folios.h"
#include "shell/descripcion_linea.h"
#include "shell/estado.h"
#include "shell/rutinas_bd.h"
#include "shell/texto.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace caja {

namespace {

// Quantities are compared in millionths so that 0.1 + 0.2 of an earlier return counts as 0.3.
qint64 Millonesimas(double v) { return std::llround(v * 1e6); }

// Up to 15 significant digits with no trailing zeros: 2.5 gives "2.5" and 3 gives "3".
QString TextoCantidad(double v) { return QString::number(v, 'g', 15); }

// Tries ISO first, then the plain date-time form, then the first ten characters as a date at
// midnight; a text none of them reads gives an invalid QDateTime, which EtiquetaFecha shows as the
// stored text.
QDateTime LeeFecha(const QString& texto) {
    const QString t = texto.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

}  // namespace

// The form's item as the TipoDocto letter; any other item gives an empty letter, which
// ConsultaVenta answers with NoNumerico.
QString LetraTipoDocumento(const QString& item, bool facturaE) {
    if (item == QStringLiteral("Ticket")) return QStringLiteral("T");
    if (item == QStringLiteral("Factura")) return facturaE ? QStringLiteral("E") : QStringLiteral("F");
    return {};
}

QString LetraConsulta(db::Database& bd, const QString& item, bool facturaE, const QString& numeroTexto,
                      ui::Prompts& prompts, const QString& pregunta, const QString& titulo) {
    const QString letra = LetraTipoDocumento(item, facturaE);
    const auto numero = shell::EnteroTecleado(numeroTexto);
    // Only an electronic invoice with a readable number can be ambiguous; a ticket, a paper
    // invoice or an unreadable number keep their letter.
    if (letra != QLatin1String("E") || !numero) return letra;
    auto filas = bd.select(QStringLiteral("SELECT DISTINCT Tipo FROM Venta WHERE Numero = ? AND Tipo IN ('E', 'F')"),
                           {*numero});
    if (!filas) return letra;  // the lookup itself tells the error
    QStringList tipos;
    for (const db::Row& f : *filas) tipos << f.text(QStringLiteral("Tipo"));
    // With no paper invoice of that number the electronic one stands; with a paper one and no
    // electronic one, F is the only document that exists.
    if (!tipos.contains(QLatin1String("F"))) return letra;
    if (!tipos.contains(QLatin1String("E"))) return QStringLiteral("F");
    switch (prompts.question(QString::fromUtf8("Existen la factura electrónica E %1 y la factura impresa F %1.\n")
                                     .arg(*numero) +
                                 pregunta + QStringLiteral(" (No: la factura impresa)"),
                             titulo, true)) {
    case ui::Answer::Yes: return QStringLiteral("E");
    case ui::Answer::No: return QStringLiteral("F");
    // Any other answer, such as a cancel, gives an empty letter, which ConsultaVenta turns into
    // NoNumerico before reading anything.
    default: return {};
    }
}

// The Docto text return entries are filed under: letter, blank, number, as "T 12"; a negative
// number takes no blank, as "T-5". ConDescripcionVendida reads the number back from the second
// character on.
QString DoctoDevolucion(const QString& letra, qint64 numero) {
    return letra + (numero >= 0 ? QStringLiteral(" ") : QString()) + QString::number(numero);
}

namespace {

const QString ColumnaLineaVendida = QStringLiteral("LineaVendida");

}  // namespace

// Asks SQLite's table description for DEInventario whether the column exists, in any letter case;
// nullopt only when the query fails.
std::optional<bool> TieneLineaVendida(db::Database& bd, db::Error* error) {
    auto n = bd.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('DEInventario') WHERE name = ? "
                                      "COLLATE NOCASE"),
                       {ColumnaLineaVendida}, error);
    if (!n) return std::nullopt;
    return n->toLongLong() > 0;
}

bool AseguraLineaVendida(db::Database& bd, db::Error* error) {
    const auto tiene = TieneLineaVendida(bd, error);
    if (!tiene) return false;
    if (*tiene) return true;
    // Only a missing column leads to adding the branch program's objects for DEInventario; the
    // result is that call's.
    return db::addProgramObjects(bd, db::ProgramFile::Branch, QStringLiteral("DEInventario"), error);
}

std::optional<std::vector<LineaDevuelta>> LineasDevueltas(db::Database& bd, const QString& letra, qint64 numero,
                                                          db::Error* error) {
    // A file no return of this version has written to yet has no column to read: none names a line.
    const auto marcadas = TieneLineaVendida(bd, error);
    if (!marcadas) return std::nullopt;
    // Every entry filed under this document as a return, its lines in rowid order; without the
    // column LineaVendida reads as NULL, which becomes 0 below, the same as a line that names
    // none.
    auto filas = bd.select(QStringLiteral("SELECT d.ClaveProducto, d.Cantidad, d.PUnitario, %1 AS LineaVendida FROM "
                                          "EInventario e JOIN DEInventario d ON d.Numero = e.Numero WHERE e.Docto = ? "
                                          "AND e.DescribeMovto = ? ORDER BY d.rowid")
                               .arg(*marcadas ? QStringLiteral("d.LineaVendida") : QStringLiteral("NULL")),
                           {DoctoDevolucion(letra, numero), MovtoDevolucion}, error);
    if (!filas) return std::nullopt;
    std::vector<LineaDevuelta> r;
    for (const db::Row& f : *filas) {
        LineaDevuelta l;
        l.ClaveProducto = f.integer(QStringLiteral("ClaveProducto"));
        l.Cantidad = f.real(QStringLiteral("Cantidad"));
        // Each return line stores its value spread over its quantity.
        l.PUnitario = f.real(QStringLiteral("PUnitario"));
        // Cents are rebuilt from quantity times the stored unit price; CentavosDevueltos sums
        // these.
        l.Centavos = shell::Centavos(l.Cantidad * l.PUnitario);
        l.LineaVendida = f.isNull(QStringLiteral("LineaVendida")) ? 0 : f.integer(QStringLiteral("LineaVendida"));
        r.push_back(l);
    }
    return r;
}

std::optional<QMap<qint64, double>> CantidadesDevueltas(db::Database& bd, const QString& letra,
                                                        qint64 numero, db::Error* error) {
    const auto filas = LineasDevueltas(bd, letra, numero, error);
    if (!filas) return std::nullopt;
    QMap<qint64, double> r;
    // Adds up every return line of a product whatever sold line it names: returns of 1 and 0.5 of
    // product 40 give 1.5 under key 40.
    for (const LineaDevuelta& f : *filas) r[f.ClaveProducto] += f.Cantidad;
    return r;
}

std::optional<std::vector<LineaDocumento>> LineasDocumento(db::Database& bd, const QString& letra, qint64 numero,
                                                           db::Error* error) {
    // In IdLinea order, the order LineaVendida counts from 1.
    auto filas = bd.select(QStringLiteral("SELECT ClaveProducto, Cantidad, PPrecioUnit FROM CdetalleVenta WHERE "
                                          "Numero = ? AND TipoDocto = ? ORDER BY IdLinea"),
                           {numero, letra}, error);
    if (!filas) return std::nullopt;
    std::vector<LineaDocumento> r;
    for (const db::Row& f : *filas)
        r.push_back({f.integer(QStringLiteral("ClaveProducto")), f.real(QStringLiteral("Cantidad")),
                     f.real(QStringLiteral("PPrecioUnit"))});
    return r;
}

// The unit price an unnamed return is matched against: with a discount, the price less that
// percent rounded to two places, so 100.00 at 15% gives 85.00 and then 8500 cents; no discount, or
// a negative one, keeps the price.
qint64 CentavosPrecioDevuelto(double precio, double descuento) {
    return shell::Centavos(descuento > 0 ? shell::Redondea(precio - descuento * precio / 100.0, 2) : precio);
}

std::optional<std::vector<double>> DevueltoPorLinea(db::Database& bd, const QString& letra, qint64 numero,
                                                    const std::vector<LineaDocumento>& lineas,
                                                    std::vector<qint64>* centavos, db::Error* error) {
    const auto filas = LineasDevueltas(bd, letra, numero, error);
    if (!filas) return std::nullopt;
    // The sale's general discount percent, which CentavosPrecioDevuelto uses to rebuild the prices
    // unnamed returns were stored at.
    auto descuento = bd.scalar(QStringLiteral("SELECT Descuento FROM Venta WHERE Numero = ? AND Tipo = ?"),
                               {numero, letra}, error);
    if (!descuento) return std::nullopt;
    // Per sold line: quantity already returned in millionths, and cents already paid back.
    std::vector<qint64> devuelto(lineas.size(), 0), pagado(lineas.size(), 0);
    // Room left on line i in millionths; it can go below 0 once the overflow rule below has loaded
    // a line.
    auto cabe = [&](size_t i) { return Millonesimas(lineas[i].Cantidad) - devuelto[i]; };
    // What is still to place of a return line that names no line it fits.
    struct Resto {
        const LineaDevuelta* fila;
        qint64 cantidad;
        qint64 centavos;
    };
    std::vector<Resto> sinLinea;
    for (const LineaDevuelta& f : *filas) {
        const qint64 cantidad = Millonesimas(f.Cantidad);
        const qint64 pos = f.LineaVendida - 1;
        // First pass: a return line goes whole onto the line it names when that line exists, holds
        // its product and has room for all of it; otherwise all of it waits in sinLinea, even if
        // the named line could take part.
        if (f.LineaVendida > 0 && pos < qint64(lineas.size()) && lineas[size_t(pos)].ClaveProducto == f.ClaveProducto &&
            cabe(size_t(pos)) >= cantidad) {
            devuelto[size_t(pos)] += cantidad;
            pagado[size_t(pos)] += f.Centavos;
        } else {
            // The pointer is into *filas, which lives until the function returns.
            sinLinea.push_back({&f, cantidad, f.Centavos});
        }
    }
    // Takes up to what is left of `r` from line `i` (within its room), its cents in proportion.
    auto toma = [&](Resto& r, size_t i) {
        // Example: 3 units and 900 cents left, 2 units of room: t is 2, paga 600, leaving 1 unit
        // and 300 cents. The last take carries every remaining cent, so rounding loses none.
        const qint64 t = std::clamp<qint64>(cabe(i), 0, r.cantidad);
        if (t <= 0) return;
        const qint64 paga = t == r.cantidad ? r.centavos
                                            : qint64(std::llround(double(r.centavos) * double(t) / double(r.cantidad)));
        devuelto[i] += t;
        pagado[i] += paga;
        r.cantidad -= t;
        r.centavos -= paga;
    };
    // A return of an earlier version named no line: its unit price is the one of the line it came
    // from, less the sale's discount, to the cent. It goes to the lines of its product at that
    // price, in the document's order, as far as they have room; these come first, so no line
    // another return names by its price is taken by the cheapest-units rule below.
    std::vector<qint64> precioDevuelto;
    // Each sold line's price after the sale discount, in cents, to compare with an unnamed
    // return's stored unit price.
    for (const LineaDocumento& l : lineas) precioDevuelto.push_back(CentavosPrecioDevuelto(l.Precio, descuento->toDouble()));
    for (Resto& r : sinLinea) {
        const qint64 precio = shell::Centavos(r.fila->PUnitario);
        for (size_t i = 0; i < lineas.size() && r.cantidad > 0; ++i)
            if (lineas[i].ClaveProducto == r.fila->ClaveProducto && precioDevuelto[i] == precio) toma(r, i);
    }
    // What no line's price accounts for is taken from the product's cheapest units first.
    std::vector<size_t> porPrecio(lineas.size());
    for (size_t i = 0; i < lineas.size(); ++i) porPrecio[i] = i;
    // Cheapest lines first; stable, so lines at one price keep document order.
    std::stable_sort(porPrecio.begin(), porPrecio.end(),
                     [&](size_t a, size_t b) { return lineas[a].Precio < lineas[b].Precio; });
    // Second pass, example: product 7 sold 2 at 10.00 then 1 at 8.00; 3 unplaced units take 1 from
    // the 8.00 line, then 2 from the 10.00 line.
    for (Resto& r : sinLinea) {
        if (r.cantidad <= 0) continue;
        std::optional<size_t> ultima;
        for (size_t i : porPrecio) {
            if (lineas[i].ClaveProducto != r.fila->ClaveProducto || r.cantidad <= 0) continue;
            // Room is checked before taking, so ultima ends on the dearest line that still had
            // room.
            if (cabe(i) > 0) ultima = i;
            toma(r, i);
        }
        // More back than the product's lines hold (a file changed by hand): the rest is counted on
        // the dearest line it reached, so no unit of it is offered again.
        if (!ultima)
            for (size_t i : porPrecio)
                if (lineas[i].ClaveProducto == r.fila->ClaveProducto) ultima = i;
        if (ultima && r.cantidad > 0) {
            devuelto[*ultima] += r.cantidad;
            pagado[*ultima] += r.centavos;
        }
    }
    // centavos may be null when the caller needs only quantities.
    if (centavos) *centavos = pagado;
    std::vector<double> r;
    // Millionths back to units: 1500000 gives 1.5.
    for (qint64 m : devuelto) r.push_back(double(m) / 1e6);
    return r;
}

QString DescripcionNotaDevolucion(qint64 entrada, const QString& letra, qint64 numero) {
    // Entry 15 against ticket 12 reads "Devolución 15 de T 12".
    return QString::fromUtf8("Devolución %1 de %2").arg(entrada).arg(DoctoDevolucion(letra, numero));
}

qint64 GuardaNotaNueva(db::Database& bd, const NotaNueva& nota, qint64 centavos, db::Error* error) {
    const EstadoGlobal& g = G();
    const qint64 numero = sale::TomaFolios(bd, sale::FolioNotaCredito, 1, error);
    // A negative folio means taking one failed; -1 is this function's failure, the folio its
    // success.
    if (numero < 0) return -1;
    if (!shell::InsertaNotaCredito(bd, numero, 0, QDateTime::currentDateTime(), double(centavos) / 100.0,
                                   g.ClaveUsuario, g.TerminalActual, nota.cliente, nota.ivap, 1, nota.numero,
                                   nota.descripcion, error))
        return -1;
    // When the lines' total was given and differs from the note's amount, the note is kept with
    // its header alone; a negative centavosLineas skips the check and every line is stored.
    if (nota.centavosLineas >= 0 && nota.centavosLineas != centavos) return numero;
    for (const LineaDevolucion& l : nota.lineas)
        if (!shell::InsertaDetalleNotaCredito(bd, numero, l.ClaveProducto, l.Cantidad, l.PUnitario, 1, 0, error))
            return -1;
    return numero;
}

std::optional<qint64> CentavosDevueltos(db::Database& bd, const QString& letra, qint64 numero, db::Error* error) {
    const auto filas = LineasDevueltas(bd, letra, numero, error);
    if (!filas) return std::nullopt;
    qint64 r = 0;
    // Sums the cents of every return line of the document, named or not.
    for (const LineaDevuelta& f : *filas) r += f.Centavos;
    return r;
}

std::optional<double> CantidadTecleada(const QString& texto, QString* mensaje) {
    // Blank text, as a cancelled input gives, is nullopt with mensaje left as it was, so
    // MarcaLinea shows nothing.
    if (texto.trimmed().isEmpty()) return std::nullopt;
    // Any other text goes to shell::LeeNumeroEn under the name Cantidad, with shell::kNumeroMaximo
    // as its bound; MarcaLinea shows whatever mensaje it gets.
    return shell::LeeNumeroEn(texto, QStringLiteral("Cantidad"), {false, false, shell::kNumeroMaximo}, mensaje);
}

// Clears everything a query found; ConsultaVenta calls it first and again on each read failure, so
// a failed query leaves no half-filled sale.
void Devolucion::NuevaDevolucion() {
    encontrada_ = false;
    venta_ = {};
    lineas_.clear();
    devueltos_.clear();
    devueltoPorClave_.clear();
    devueltoPorLinea_.clear();
    pagadoPorLinea_.clear();
    pendientes_.clear();
    NumeroEntrada = 0;
}

namespace {

// A ticket an active day invoice holds is billed as it was sold: it is not returned (told once).
bool TicketLibre(db::Database& bd, qint64 numero, ui::Prompts& prompts) {
    db::Error e;
    const auto enFactura = TicketEnFacturaDiaActiva(bd, numero, &e);
    if (!enFactura) prompts.message(e.message, ui::Icon::Critical);
    else if (*enFactura) prompts.message(MensajeEnFacturaDia());
    // True only when the lookup worked and found no active day invoice; a failed lookup blocks the
    // return as well.
    return enFactura && !*enFactura;
}

}  // namespace

ResultadoConsulta Devolucion::ConsultaVenta(db::Database& bd, const QString& letra,
                                            const QString& numeroTexto, ui::Prompts& prompts) {
    NuevaDevolucion();
    const auto numero = shell::EnteroTecleado(numeroTexto);
    // An unreadable number or an empty letter stops before any read.
    if (!numero || letra.isEmpty()) return ResultadoConsulta::NoNumerico;

    ResultadoConsulta r = ResultadoConsulta::Encontrada;
    db::Error e;
    auto cab = bd.selectOne(QStringLiteral("SELECT * FROM CVentacCliente WHERE Numero = ? AND Tipo = ?"),
                            {*numero, letra}, &e);
    if (!cab) {
        prompts.message(e.message, ui::Icon::Critical);
        return ResultadoConsulta::SinRegistros;
    }
    if (cab->empty()) {
        // Number 0 finds nothing without a message.
        if (*numero != 0) prompts.message(QStringLiteral("No se encontraron registros."));
        r = ResultadoConsulta::SinRegistros;
    } else if (cab->integer(QStringLiteral("Status")) != 1) {
        prompts.message(QString::fromUtf8("El estatus de la venta no es válido."));
        r = ResultadoConsulta::EstatusNoValido;
    } else if (letra != QLatin1String("T") && cab->integer(QStringLiteral("IdCorte")) == -1) {
        // A day invoice took no stock of its own: its goods come back through its tickets.
        prompts.message(QString::fromUtf8("Esta factura agrupa los tickets del día; haga la devolución sobre el "
                                          "ticket de la venta."));
        r = ResultadoConsulta::EstatusNoValido;
    } else if (letra == QLatin1String("T") && cab->integer(QStringLiteral("FE")) == 2 &&
               !TicketLibre(bd, *numero, prompts)) {
        r = ResultadoConsulta::EstatusNoValido;
    } else {
        venta_.Numero = *numero;
        venta_.Tipo = letra;
        venta_.Nombre = cab->text(QStringLiteral("Nombre"));
        venta_.Cliente = cab->text(QStringLiteral("Cliente"));
        venta_.Descuento = cab->real(QStringLiteral("Descuento"));
        venta_.Fecha = cab->text(QStringLiteral("Fecha"));
        venta_.Total = cab->real(QStringLiteral("Total"));
        venta_.IVAP = static_cast<int>(cab->integer(QStringLiteral("IVAP")));
        // Set before the lines are read; a failure below clears it again through NuevaDevolucion.
        encontrada_ = true;
        auto filas = bd.select(QStringLiteral("SELECT ClaveProducto, Nombre, Cantidad, Descripcion, PrecioUnit, "
                                              "PPrecioUnit, Importe, CodigodeBarras, Observacion, Descripcion2 "
                                              "FROM CdetalleVenta WHERE Numero = ? AND "
                                              "TipoDocto = ? ORDER BY IdLinea"),
                               {*numero, letra}, &e);
        if (!filas) {
            prompts.message(e.message, ui::Icon::Critical);
            NuevaDevolucion();
            return ResultadoConsulta::SinRegistros;
        }
        for (const db::Row& f : *filas) {
            LineaVendida l;
            l.ClaveProducto = f.integer(QStringLiteral("ClaveProducto"));
            l.Nombre = f.text(QStringLiteral("Nombre"));
            l.Descripcion = shell::DescripcionLinea(f);
            l.Cantidad = f.real(QStringLiteral("Cantidad"));
            l.PrecioUnit = f.real(QStringLiteral("PrecioUnit"));
            l.PPrecioUnit = f.real(QStringLiteral("PPrecioUnit"));
            l.Importe = f.real(QStringLiteral("Importe"));
            lineas_.push_back(l);
        }
        // A header with no lines gives SinDetalles, but encontrada_ stays set and earlier returns
        // are still read.
        if (lineas_.empty()) {
            prompts.message(QStringLiteral("No se encontraron detalles para esta venta."));
            r = ResultadoConsulta::SinDetalles;
        }
    }

    // Earlier returns are read whatever the header gave, as the form always lists them.
    auto dev = bd.select(QStringLiteral("SELECT * FROM cESInventarioDev WHERE Docto = ? AND DescribeMovto = ?"),
                         {DoctoDevolucion(letra, *numero), MovtoDevolucion}, &e);
    // Descriptions are added only when the read worked; either failure takes the same path below.
    if (dev) dev = ConDescripcionVendida(bd, *dev, &e);
    if (!dev) {
        prompts.message(e.message, ui::Icon::Critical);
        NuevaDevolucion();
        return ResultadoConsulta::SinRegistros;
    }
    devueltos_ = std::move(*dev);
    std::vector<LineaDocumento> vendidas;
    // Sold lines in the shape DevueltoPorLinea takes, PPrecioUnit as each line's price.
    for (const LineaVendida& l : lineas_) vendidas.push_back({l.ClaveProducto, l.Cantidad, l.PPrecioUnit});
    auto porLinea = DevueltoPorLinea(bd, letra, *numero, vendidas, &pagadoPorLinea_, &e);
    if (!porLinea) {
        prompts.message(e.message, ui::Icon::Critical);
        NuevaDevolucion();
        return ResultadoConsulta::SinRegistros;
    }
    devueltoPorLinea_ = std::move(*porLinea);
    auto porClave = CantidadesDevueltas(bd, letra, *numero, &e);
    if (!porClave) {
        prompts.message(e.message, ui::Icon::Critical);
        NuevaDevolucion();
        return ResultadoConsulta::SinRegistros;
    }
    devueltoPorClave_ = std::move(*porClave);
    // Earlier returns are told of after all reads; the result stays what the header checks gave.
    if (!devueltos_.empty())
        prompts.message(QStringLiteral("Ya existe productos devueltos para este Documento."));
    return r;
}

// Sums every line of the product, as one product can be sold on several lines.
double Devolucion::CantidadVendida(qint64 clave) const {
    double s = 0;
    for (const LineaVendida& l : lineas_)
        if (l.ClaveProducto == clave) s += l.Cantidad;
    return s;
}

// 0 for a product nothing was returned of.
double Devolucion::CantidadDevuelta(qint64 clave) const { return devueltoPorClave_.value(clave, 0.0); }

double Devolucion::DevueltoDeLinea(int indice) const {
    return indice >= 0 && size_t(indice) < devueltoPorLinea_.size() ? devueltoPorLinea_[size_t(indice)] : 0.0;
}

double Devolucion::RestoDeLinea(int indice) const {
    if (indice < 0 || size_t(indice) >= lineas_.size()) return 0;
    // In millionths, never below 0: a line of 2 with 2.5 loaded on it by the overflow rule has 0
    // left.
    return double(std::max<qint64>(0, Millonesimas(lineas_[size_t(indice)].Cantidad) -
                                          Millonesimas(DevueltoDeLinea(indice)))) /
           1e6;
}

std::vector<qint64> Devolucion::PagadoPorLinea() const {
    std::vector<double> pesos;
    // Each line weighs its quantity times PPrecioUnit, in cents, a negative amount weighing 0.
    for (const LineaVendida& l : lineas_) pesos.push_back(std::max(0.0, l.Cantidad * l.PPrecioUnit) * 100.0);
    // The sale's total in cents, never below 0, is split by printing::Reparte over those weights;
    // ValorDeLinea reads the result by line index.
    return printing::Reparte(std::max<qint64>(0, shell::Centavos(venta_.Total)), pesos);
}

// The cents the first cantidad units of a line were paid: a line of 3 units paid 900 cents gives
// 300 for 1 unit and all 900 for 3 or more. The line's share is recomputed from PagadoPorLinea on
// each call.
qint64 Devolucion::ValorDeLinea(int indice, double cantidad) const {
    if (indice < 0 || size_t(indice) >= lineas_.size()) return 0;
    const qint64 linea = PagadoPorLinea()[size_t(indice)];
    const qint64 vendida = Millonesimas(lineas_[size_t(indice)].Cantidad);
    const qint64 hasta = std::clamp<qint64>(Millonesimas(cantidad), 0, vendida);
    if (hasta >= vendida) return linea;
    return std::llround(double(linea) * double(hasta) / double(vendida));
}

std::vector<LineaDevolucion> Devolucion::PendientesValoradas(const std::vector<double>& devuelto,
                                                             const std::vector<qint64>& pagado) const {
    std::vector<LineaDevolucion> valoradas = pendientes_;
    for (LineaDevolucion& p : valoradas) {
        const size_t i = size_t(p.Linea);
        const double antes = i < devuelto.size() ? devuelto[i] : 0.0;
        const qint64 pagadoAntes = i < pagado.size() ? pagado[i] : 0;
        // A pending line is worth what the returned-so-far plus its own units were paid, less what
        // earlier returns already took back: 900 cents over 3 units, 1 returned for 300, 1 more
        // gives 600 − 300 = 300, never below 0.
        p.Centavos = std::max<qint64>(0, ValorDeLinea(p.Linea, antes + p.Cantidad) - pagadoAntes);
        // Cantidad is above 0 here, as AgregaLineaDevolucion only adds positive quantities; 300
        // cents over 1 unit give 3.00.
        p.PUnitario = double(p.Centavos) / 100.0 / p.Cantidad;
    }
    return valoradas;
}

bool Devolucion::MarcaLinea(int indice, ui::Prompts& prompts) {
    if (!encontrada_ || indice < 0 || indice >= static_cast<int>(lineas_.size())) return false;
    const double maximo = RestoDeLinea(indice);
    // The largest quantity still returnable is offered as the default answer.
    const QString respuesta =
        prompts.input(QStringLiteral("Teclea la cantidad a devolver, maximo: ") +
                          shell::Formato(maximo, QStringLiteral("##,##0.00")),
                      QStringLiteral("Confirma cantidad."), TextoCantidad(maximo));
    QString mensaje;
    const auto cantidad = CantidadTecleada(respuesta, &mensaje);
    if (!cantidad) {
        // Cancel gives nothing to read and says nothing.
        if (!mensaje.isEmpty()) prompts.message(mensaje, ui::Icon::Information);
        return false;
    }
    return AgregaLineaDevolucion(indice, *cantidad, prompts);
}

bool Devolucion::AgregaLineaDevolucion(int indice, double cantidad, ui::Prompts& prompts) {
    if (!encontrada_ || indice < 0 || indice >= static_cast<int>(lineas_.size())) return false;
    // A zero, negative or NaN quantity fails this test.
    if (!(cantidad > 0)) return false;
    const LineaVendida& l = lineas_[size_t(indice)];
    // In reals first: a typed quantity near the reader's bound has no millionths in 64 bits.
    if (cantidad - RestoDeLinea(indice) > 5e-7) {
        prompts.message(QStringLiteral("Cantidad excede a la de la compra."));
        return false;
    }
    // Each sold line enters a return once.
    for (const LineaDevolucion& p : pendientes_) {
        if (p.Linea == indice) {
            prompts.message(QStringLiteral("El producto ya se encuentra en la devolucion."));
            return false;
        }
    }
    LineaDevolucion p;
    p.Linea = indice;
    p.ClaveProducto = l.ClaveProducto;
    p.Nombre = l.Nombre;
    p.Descripcion = l.Descripcion;
    p.Cantidad = cantidad;
    pendientes_.push_back(p);
    // Every pending line is revalued against the amounts earlier returns left.
    pendientes_ = PendientesValoradas(devueltoPorLinea_, pagadoPorLinea_);
    return true;
}

bool Devolucion::QuitaLineaDevolucion(int indice) {
    // indice counts pending lines, not sold lines.
    if (indice < 0 || indice >= static_cast<int>(pendientes_.size())) return false;
    pendientes_.erase(pendientes_.begin() + indice);
    pendientes_ = PendientesValoradas(devueltoPorLinea_, pagadoPorLinea_);
    return true;
}

qint64 Devolucion::TotalCentavos() const {
    qint64 s = 0;
    for (const LineaDevolucion& p : pendientes_) s += p.ImporteCentavos();
    return s;
}

// Labels are empty until a sale is found.
QString Devolucion::EtiquetaCliente() const {
    return encontrada_ ? QStringLiteral("Nombre cliente: ") + venta_.Nombre : QString();
}

QString Devolucion::EtiquetaDescuento() const {
    // The discount in TextoCantidad's form: 12.5 shows as "Descuento venta: 12.5%".
    return encontrada_ ? QStringLiteral("Descuento venta: ") + TextoCantidad(venta_.Descuento) +
                             QStringLiteral("%")
                       : QString();
}

QString Devolucion::EtiquetaFecha() const {
    if (!encontrada_) return {};
    const QDateTime f = LeeFecha(venta_.Fecha);
    return QStringLiteral("Fecha de la venta: ") +
           (f.isValid() ? f.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : venta_.Fecha);
}

QString Devolucion::EtiquetaImporte() const {
    return encontrada_ ? QStringLiteral("Importe de la venta: ") +
                             shell::Formato(venta_.Total, QStringLiteral("#,###,##0.00"))
                       : QString();
}

}  // namespace caja
