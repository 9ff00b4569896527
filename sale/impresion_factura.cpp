/*
 * Prints the paper invoice and the quotation by filling a printing::SolicitudReporte and handing
 * it to printing::CorreReporte. The request names the template and the query for the document's
 * lines, plus two callbacks. One callback sets the numbered named values: number, date and
 * customer box. The other adds the lines and totals that DatosDocumento computes from the same
 * rows. DesglosaIVA decides from the customer key whether tax is shown apart, and that choice
 * feeds both callbacks. ImprimeTicket hands invoices to ImprimeTicket2 when the branch sends them
 * to the receipt printer. ImprimeFacturaGrabada wraps ImprimeTicket so that a failed print after
 * storing is reported once.
 */
#include "sale/impresion_factura.h"

#include "sale/impresion_factura_mp.h"

#include "platform/report/totals.h"
#include "printing/envio.h"
#include "printing/reporte.h"
#include "sale/totales.h"
#include "shell/descripcion_linea.h"
#include "shell/estado.h"
#include "shell/texto.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>

#include <cmath>

namespace venta {
namespace {

// The counter-sale key, which DesglosaIVA compares case-insensitively.
const QString kClaveMostrador = QStringLiteral("XAXX010101000");

// Accepts a date, a date-time or text. Text is read from its first ten characters, first as
// year-month-day, then as day/month/year. Anything else gives an invalid QDate.
QDate fechaDe(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString t = v.toString();
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    return d;
}

// A whole quantity prints without decimals, so 3.0 gives "3". Other quantities are written with
// three decimals and trailing zeros are cut, so 2.5 goes from "2.500" to "2.5".
QString textoCantidad(double c) {
    if (std::fabs(c - std::round(c)) < 1e-9)
        return QString::number(static_cast<qint64>(std::llround(c)));
    QString t = QString::number(c, 'f', 3);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    return t;
}

printing::SolicitudReporte solicitudBase(const DestinoImpresion& d) {
    printing::SolicitudReporte s;
    s.formulasEmpresa = false;  // the document uses every slot for its own values
    s.destino = d.destino;
    s.archivoPdf = d.archivoPdf;
    s.documento = d.documento;
    return s;
}

}  // namespace

// The key is trimmed first. An 11-character key gives false. "XAXX010101000" has 13 characters but
// matches the counter key, so it also gives false.
bool DesglosaIVA(const QString& claveCliente) {
    const QString k = claveCliente.trimmed();
    return k.size() >= 12 && k.compare(kClaveMostrador, Qt::CaseInsensitive) != 0;
}

QVariantMap DatosDocumento(const db::Rows& filas, double descuento, bool desglosaIVA) {
    return DatosDocumento(filas, descuento, desglosaIVA, IVAPantalla(G().PorcentajeIVA), std::nullopt);
}

QVariantMap DatosDocumento(const db::Rows& filas, double descuento, bool desglosaIVA,
                           int tasaPredeterminada, std::optional<double> totalGuardado) {
    // The first row's IVAP replaces the given rate only when the column is present and positive; a
    // missing or zero value keeps the default.
    int tasa = tasaPredeterminada;
    if (!filas.empty() && filas.front().has(QStringLiteral("IVAP")) &&
        filas.front().integer(QStringLiteral("IVAP")) > 0)
        tasa = static_cast<int>(filas.front().integer(QStringLiteral("IVAP")));

    const std::vector<printing::LineaVendida> vendidas = printing::LineasVendidas(filas);
    // The amounts in `d` are in cents, which is why every figure below is divided by 100.
    const printing::ImportesDocumento d =
        printing::ImportesDe(vendidas, descuento, totalGuardado, desglosaIVA ? tasa : -1);
    QVariantList lineas;
    for (size_t i = 0; i < filas.size(); ++i) {
        const db::Row& r = filas[i];
        const printing::LineaVendida& v = vendidas[i];
        QVariantMap l;
        l.insert(QStringLiteral("Cantidad"), textoCantidad(v.cantidad));
        l.insert(QStringLiteral("Codigo"), r.text(QStringLiteral("CodigodeBarras")));
        const QString descripcion = shell::DescripcionLinea(r, true);
        const QString observacion = r.text(QStringLiteral("Observacion"));
        l.insert(QStringLiteral("Descripcion"), descripcion);
        // A generic line's typed description is its name here: not printed twice.
        l.insert(QStringLiteral("Observacion"), observacion.trimmed() == descripcion ? QString() : observacion);
        // With tax shown apart on a taxed line, PrecioSinIVA removes the tax after the line's
        // discount. Otherwise the price loses only its discount and is rounded to four places. For
        // example, 100 with a 15% discount gives 85.
        l.insert(QStringLiteral("PrecioUnit"), desglosaIVA && v.iva ? PrecioSinIVA(v.precioUnit, v.descuento, tasa)
                                                                   : shell::Redondea(v.precioUnit * (1 - v.descuento / 100), 4));
        // The line amount comes from the shared split rather than from price times quantity, so
        // the printed lines add up to Subtotal.
        l.insert(QStringLiteral("Importe"), d.neto[i] / 100.0);
        lineas.append(l);
    }

    QVariantMap m;
    m.insert(QStringLiteral("lineas"), lineas);
    m.insert(QStringLiteral("TasaIVA"), tasa);
    m.insert(QStringLiteral("IVA"), d.iva / 100.0);
    m.insert(QStringLiteral("Subtotal"), d.subtotal / 100.0);
    m.insert(QStringLiteral("ImporteDescuento"), d.descuento / 100.0);
    m.insert(QStringLiteral("HayDescuento"), d.descuento != 0);
    // These flags let the template hide rows: the subtotal shows when tax is apart or a discount
    // exists.
    m.insert(QStringLiteral("MuestraSubtotal"), desglosaIVA || d.descuento != 0);
    m.insert(QStringLiteral("Total"), d.total / 100.0);
    m.insert(QStringLiteral("ImporteLetra"), report::amountInWords(d.total / 100.0));
    return m;
}

// The customer box of a printed document from its row: the stored customer when the document
// names one, else `sinCliente` as the name.
static void FormulasCliente(const db::Row& r, bool desglosa, const QString& sinCliente, report::Formulas& f) {
    // Slots 2 to 5. Only the name depends on `desglosa`; address and city are always read from the
    // row.
    f.set(2, QStringLiteral("NombreCliente"), desglosa ? r.text(QStringLiteral("NombreC")) : sinCliente);
    f.set(3, QStringLiteral("DirCliente"),
          r.text(QStringLiteral("Direccion")) + QStringLiteral(", ") + r.text(QStringLiteral("Colonia")));
    f.set(4, QStringLiteral("ColCiudadCliente"),
          r.text(QStringLiteral("Ciudad")) + QStringLiteral(",") + r.text(QStringLiteral("Estado")));
    f.set(5, QStringLiteral("RFCCliente"), r.text(QStringLiteral("Cliente")));
}

void FormulasFactura(qint64 numero, const db::Rows& filas, report::Formulas& f) {
    const db::Row& r = filas.front();
    const bool desglosa = DesglosaIVA(r.text(QStringLiteral("Cliente")));
    // The number is padded to six digits after the branch's prefix, so 42 prints as the prefix
    // followed by 000042.
    f.set(0, QStringLiteral("NumFactura"),
          G().PrefijoFact + QString::number(numero).rightJustified(6, QLatin1Char('0')));
    f.set(1, QStringLiteral("FechaFactura"), fechaDe(r.value(QStringLiteral("Fecha"))));
    FormulasCliente(r, desglosa, QStringLiteral("VENTA DE MOSTRADOR"), f);
    f.set(6, QStringLiteral("DesglosaIVA"), desglosa ? 1 : 0);
    f.set(7, QStringLiteral("Ajuste"), G().Ajuste);
}

void DatosFactura(const db::Rows& filas, QVariantMap& datos) {
    const db::Row& r = filas.front();
    const QVariant total = r.value(QStringLiteral("Total"));
    // The document's own rate when the rows carry it, so a reprint prints what was charged.
    const qint64 tasa = r.integer(QStringLiteral("TasaDocumento"));
    const QVariantMap m =
        DatosDocumento(filas, r.real(QStringLiteral("DescFact")),
                       DesglosaIVA(r.text(QStringLiteral("Cliente"))),
                       tasa > 0 ? int(tasa) : IVAPantalla(G().PorcentajeIVA),
                       total.isNull() ? std::nullopt : std::optional<double>(r.real(QStringLiteral("Total"))));
    // Keys already present in `datos` under the same name are replaced by the computed ones.
    for (auto it = m.begin(); it != m.end(); ++it)
        datos.insert(it.key(), it.value());
}

bool ImprimeTicket(qint64 numero, qint64 numeroDocumento, const DestinoImpresion& destino,
                   ui::Prompts& prompts, QWidget* parent, const QString& letra) {
    // A branch that asks for it gets its invoices on the receipt printer.
    if (G().FacturaaTicket.toInt() == 1)
        return ImprimeTicket2(numero, numeroDocumento, destino, prompts, parent, letra);
    printing::SolicitudReporte s = solicitudBase(destino);
    s.archivo = QStringLiteral("Factura.html");
    // The title pads the document number to four digits, so document 7 is titled "FA 0007".
    s.titulo = QStringLiteral("FA ") + QString::number(numeroDocumento).rightJustified(4, QLatin1Char('0'));
    // The rate the invoice was charged at comes from its header, so a reprint after a rate change
    // prints what was charged (also on a data folder whose saved query predates the column).
    s.sql = QStringLiteral("SELECT c.*, v.IVAP AS TasaDocumento FROM CDetalleVentaFac c "
                           "LEFT JOIN Venta v ON v.Numero = c.Numero AND v.Tipo = c.Tipo "
                           "WHERE c.Numero = ? AND c.Tipo = ?");
    // The letter is matched against c.Tipo, so only lines of this kind of document with this
    // number are read.
    s.valores = {numeroDocumento, letra};
    s.avisoSinDatos = QStringLiteral("No se encontro datos de la factura.");
    s.impresora = destino.impresora;
    // The branch's invoice printer as it is named when the invoice (or its window's Imprimir) prints.
    if (s.impresora.isEmpty()) s.impresoraSucursal = [] { return G().Printer1; };
    // Slot 8 (postal code) is set only on this path; the receipt-printer invoice sets slots 0 to 7
    // through FormulasFactura alone.
    s.formulas = [numero](const db::Rows& filas, report::Formulas& f) {
        FormulasFactura(numero, filas, f);
        f.set(8, QStringLiteral("CodPCliente"), filas.front().text(QStringLiteral("CP")));
    };
    s.datos = DatosFactura;
    return printing::CorreReporte(s, prompts, parent) == printing::ResultadoReporte::Hecho;
}

bool ImprimeCotizacion(qint64 numeroDocumento, const QString& descuento,
                       const DestinoImpresion& destino, ui::Prompts& prompts, QWidget* parent) {
    printing::SolicitudReporte s = solicitudBase(destino);
    s.archivo = QStringLiteral("Cotizacion.html");
    s.titulo = QStringLiteral("CO ") + QString::number(numeroDocumento).rightJustified(4, QLatin1Char('0'));
    s.sql = QStringLiteral("SELECT * FROM CDetalleVentaCot WHERE Numero = ? AND Tipo = 'C'");
    s.valores = {numeroDocumento};
    s.impresora = destino.impresora;
    // A quotation is printed once it is stored: a failed print from its window names it so.
    if (s.documento.documento.isEmpty()) {
        s.documento.documento = QString::fromUtf8("La cotización %1").arg(numeroDocumento);
        s.documento.grabado = QString::fromUtf8("quedó grabada");
    }
    // The typed discount is read once and captured by both callbacks. Slot 7 gets it as a
    // fraction, so 10 typed gives 0.1, while DatosDocumento takes it in percent.
    const double porcentaje = shell::Val(descuento);
    s.formulas = [numeroDocumento, porcentaje](const db::Rows& filas, report::Formulas& f) {
        const bool desglosa =
            !filas.empty() && DesglosaIVA(filas.front().text(QStringLiteral("Cliente")));
        f.set(0, QStringLiteral("NumFactura"),
              QString::number(numeroDocumento).rightJustified(6, QLatin1Char('0')));
        // A quotation made for a customer is addressed to that customer; one for the counter to
        // the general public.
        if (desglosa) {
            // An empty fallback name is passed because, with the tax shown apart, the name is read
            // from NombreC.
            FormulasCliente(filas.front(), true, {}, f);
        } else {
            f.set(2, QStringLiteral("NombreCliente"), QStringLiteral("VENTA GLOBAL"));
            f.set(3, QStringLiteral("DirCliente"), QString());
            f.set(4, QStringLiteral("ColCiudadCliente"), QString());
            f.set(5, QStringLiteral("RFCCliente"), QString());
        }
        f.set(6, QStringLiteral("DesglosaIVA"), desglosa ? 1 : 0);
        f.set(7, QStringLiteral("Descuento"), porcentaje / 100);
        if (!filas.empty())
            f.set(8, QStringLiteral("FechaCotizacion"),
                  fechaDe(filas.front().value(QStringLiteral("Fecha"))));
    };
    s.datos = [porcentaje](const db::Rows& filas, QVariantMap& datos) {
        const bool desglosa =
            !filas.empty() && DesglosaIVA(filas.front().text(QStringLiteral("Cliente")));
        // No stored total is passed here, so the quotation's total is rebuilt from its lines less
        // the typed discount.
        const QVariantMap m = DatosDocumento(filas, porcentaje, desglosa);
        for (auto it = m.begin(); it != m.end(); ++it)
            datos.insert(it.key(), it.value());
    };
    return printing::CorreReporte(s, prompts, parent) == printing::ResultadoReporte::Hecho;
}

bool ImprimeFacturaGrabada(qint64 numero, const QString& letra, const DestinoImpresion& destino,
                           ui::Prompts& prompts, QWidget* parent) {
    DocumentoImpreso d;
    // The name joins letter and number, e.g. "La factura F3". The reprint hint is added only for
    // paper invoices, letter F.
    d.documento = QStringLiteral("La factura %1%2").arg(letra).arg(numero);
    d.grabado = QStringLiteral("quedó grabada");
    if (letra == QLatin1String("F"))
        d.reimpresion = QStringLiteral("Reimprímala con Reimprimir factura (F%1).").arg(numero);
    // Its window, printing later, tells a failure as this print would.
    DestinoImpresion conDocumento = destino;
    // The copy carries the same names, so a failure reported from the report's own window reads
    // like the one ImprimeAvisando reports.
    conDocumento.documento = d;
    return ImprimeAvisando(prompts, d, [&](ui::Prompts& p) {
        return ImprimeTicket(numero, numero, conDocumento, p, parent, letra);
    });
}

}  // namespace venta
