/*
 * Records an inventory entry or exit document, either from a screen's pending sale lines or from
 * product and quantity pairs, and then may print its voucher. Both GuardatodoESInv overloads read
 * their lines into LineaES values, fill a sale::PorGuardar and pass it to Guarda. Guarda chains
 * the caller's Extra writes ahead of EscribeDocumento inside sale::GuardaDocumento's save.
 * EscribeDocumento writes the DEInventario detail rows, product cost and price updates, and the
 * EInventario header. After a successful save the voucher is built into the shared ticket text by
 * ConstruyeCompESInv and sent by ImprimeCompESInvTicket.
 */
#include "sale/inventario_es.h"

#include "printing/envio.h"
#include "printing/formato.h"
#include "printing/impresoraticket.h"
#include "printing/textoticket.h"
#include "sale/documentos.h"
#include "sale/lineas_guardadas.h"
#include "shell/estado.h"
#include "shell/rutinas_bd.h"
#include "shell/texto.h"

#include <cmath>

namespace venta {

namespace {

const QString LF = QStringLiteral("\n");
const QString Raya = QStringLiteral("-----------------------");

// One line of the document: costo is written both as the detail's PUnitario and as the product's
// PrecioCosto, and comprobante is what the voucher prints for it.
struct LineaES {
    qint64 clave = 0;
    double cantidad = 0;
    double costo = 0;
    QString observacion;
    LineaComprobante comprobante;
};

// Stops at the first statement that fails and returns false with `error` filled, so the whole save
// can fail instead of keeping part of the document.
bool EscribeDocumento(db::Database& bd, qint64 numero, const DatosESInv& d,
                      const std::vector<LineaES>& lineas, const QDateTime& fecha, db::Error* error) {
    // Pre-increment makes OrdenCap 1-based: the first line gets 1, the second 2.
    int orden = 0;
    for (const LineaES& l : lineas) {
        if (!bd.exec(QStringLiteral("INSERT INTO DEInventario (Numero, Comentario, ClaveProducto, "
                                    "Cantidad, OrdenCap, PUnitario) VALUES (?, ?, ?, ?, ?, ?)"),
                     {numero, l.observacion, l.clave, l.cantidad, ++orden, l.costo}, error))
            return false;
        // A transfer moves goods between branches of one catalogue: its prices are not the document's.
        if (d.traspaso) continue;
        // A price written in the observation also becomes the product's PrecioUnit; 0, including
        // text that does not read as a number, updates the cost alone.
        const double precio = PrecioObservacion(l.observacion);
        const bool ok =
            precio == 0
                ? bd.exec(QStringLiteral("UPDATE Producto SET PrecioCosto = ? WHERE ClaveProducto = ?"),
                          {l.costo, l.clave}, error)
                : bd.exec(QStringLiteral("UPDATE Producto SET PrecioUnit = ?, PrecioCosto = ? "
                                         "WHERE ClaveProducto = ?"),
                          {precio, l.costo, l.clave}, error);
        if (!ok) return false;
    }
    if (const auto& t = d.traspaso) {
        // The Traspaso column names the other branch: with origen 1 and destino 3, an exit stores
        // 3 and an entry stores 1.
        const int otra = d.signo < 0 ? t->destino : t->origen;
        // Without a document name one is made from the origin and the folio: origen 2 and folio 57
        // give "TR 2-57".
        const QString docto = t->docto.isEmpty() ? QStringLiteral("TR %1-%2").arg(t->origen).arg(numero) : t->docto;
        return bd.exec(QStringLiteral("INSERT INTO EInventario (Numero, Fecha, Aplicado, Usuario, Descripcion, "
                                      "Traspaso, sucDestino, sucOrigen, DescribeMovto, Docto) "
                                      "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                       {numero, shell::FechaHoraISO(fecha), d.Usuario, d.TextoES.left(150), otra, t->destino,
                        t->origen, t->describeMovto, docto},
                       error);
    }
    // Outside a transfer, Traspaso and sucDestino both take SucursalTraspaso and sucOrigen takes
    // the current branch; the description is cut to 150 characters in both header forms.
    return bd.exec(QStringLiteral("INSERT INTO EInventario (Numero, Fecha, Aplicado, Usuario, Descripcion, "
                                  "Traspaso, sucDestino, sucOrigen) VALUES (?, ?, 1, ?, ?, ?, ?, ?)"),
                   {numero, shell::FechaHoraISO(fecha), d.Usuario, d.TextoES.left(150),
                    d.SucursalTraspaso, d.SucursalTraspaso, d.SucursalActual},
                   error);
}

// The save after the lines are read: folio, document, stock and the caller's removal of screen
// lines in one transaction; then the voucher and the success message. NumeroDocumento or -1.
qint64 Guarda(db::Database& bd, const DatosESInv& datos, const std::vector<LineaES>& lineas,
              sale::PorGuardar g, ui::Prompts& prompts, const db::LockWait& espera,
              const bool* yaRegistrado = nullptr) {
    // A null or invalid Fecha means now; this one value is written to the header.
    const QDateTime fecha = datos.Fecha.isValid() ? datos.Fecha : QDateTime::currentDateTime();
    // The caller's Extra is copied before g.Extra is replaced, so the new lambda calls the old
    // function rather than itself.
    const auto propio = g.Extra;
    // The caller's writes go first: a check of theirs must not see this document's own header.
    g.Extra = [&](db::Database& b, const sale::Guardado& hecho, db::Error* err) {
        // Short-circuit: when the caller's writes fail, EscribeDocumento never runs;
        // hecho.Numeros.front() is the folio the save assigned.
        return (!propio || propio(b, hecho, err)) &&
               EscribeDocumento(b, hecho.Numeros.front(), datos, lineas, fecha, err);
    };
    // The lambda captures datos, lineas, fecha and propio by reference, so it may only be called
    // while Guarda is still running.
    const sale::Guardado hecho = sale::GuardaDocumento(bd, g, espera);
    // Another terminal booked the same transfer first: not a failure of this save.
    if (!hecho.ok && yaRegistrado && *yaRegistrado) return kYaRegistrado;
    if (!hecho.ok) {
        prompts.message(QString::fromUtf8("Ocurrió un error al obtener folio para la E/S de inventario, "
                                          "intentelo de nuevo."),
                        ui::Icon::Warning);
        if (!hecho.error.ok()) shell::MuestraErrorBD(hecho.error);  // a busy or cancelled wait says so too
        return -1;
    }
    // This number is both the return value and the one the voucher shows.
    const qint64 numero = hecho.NumeroDocumento();

    bool imprime = true;
    // The question is asked only with PreguntaCompES equal to 1 and outside a transfer; otherwise
    // the voucher is printed without asking, as long as datos.imprimir allows it.
    if (G().PreguntaCompES == 1 && !datos.traspaso)
        imprime = prompts.question(QStringLiteral("Desea imprimir el comprobante ?")) == ui::Answer::Yes;
    if (imprime && datos.imprimir) {
        std::vector<LineaComprobante> comprobante;
        for (const LineaES& l : lineas) comprobante.push_back(l.comprobante);
        // Stored whatever the printer does: a failure is said once, naming the document.
        DocumentoImpreso d;
        d.documento = QStringLiteral("La entrada/salida de inventario %1").arg(numero);
        d.grabado = QStringLiteral("quedó grabada");
        d.falla = QStringLiteral("su comprobante no se imprimió");
        // A failure already says the movement was stored: no success follows it.
        if (!ImprimeAvisando(prompts, d, [&](ui::Prompts& p) {
                // The voucher shows the moment of printing, not the document's stored Fecha.
                return ImprimeCompESInvTicket(numero, QDateTime::currentDateTime(), datos.TextoES, comprobante, p);
            }))
            return numero;
    }
    // Reached when no voucher was wanted or when it printed.
    prompts.message(QString::fromUtf8("La Entrada/Salida a inventario se realizó con éxito."));
    return numero;
}

}  // namespace

// Trims the text, drops one leading '$' and reads the rest with shell::LeeNumero; when nothing is
// read the result is 0. For example, " $15 " is read as "15".
double PrecioObservacion(const QString& observacion) {
    QString t = observacion.trimmed();
    if (t.startsWith(QLatin1Char('$'))) t.remove(0, 1);
    const double v = shell::LeeNumero(t, false).value_or(0.0);
    return v;
}

// Every screen line is read from CdetalleVenta before anything is written, so a missing row or a
// query error returns -1 with the database untouched.
qint64 GuardatodoESInv(db::Database& bd, const DatosESInv& datos, ui::Prompts& prompts,
                       const db::LockWait& espera) {
    std::vector<LineaES> lineas;
    db::Error e;
    for (qint64 id : datos.lineas) {
        auto f = bd.selectOne(QStringLiteral("SELECT ClaveProducto, Cantidad, PrecioUnit, Observacion, "
                                             "Nombre, Descripcion FROM CdetalleVenta WHERE IdLinea = ?"),
                              {id}, &e);
        if (!f || f->empty()) {
            if (!f) shell::MuestraErrorBD(e);
            else prompts.message(QString::fromUtf8("La línea %1 del documento ya no existe.").arg(id),
                                 ui::Icon::Warning);
            return -1;
        }
        LineaES l;
        l.clave = f->integer(QStringLiteral("ClaveProducto"));
        l.cantidad = f->real(QStringLiteral("Cantidad"));
        // The screen line's unit value becomes the entry's unit cost.
        l.costo = f->real(QStringLiteral("PrecioUnit"));
        l.observacion = f->text(QStringLiteral("Observacion"));
        l.comprobante = {l.cantidad, f->text(QStringLiteral("Nombre")),
                         f->text(QStringLiteral("Descripcion"))};
        lineas.push_back(l);
    }

    sale::PorGuardar g;
    g.Clase = sale::ClaseDocumento::Inventario;
    g.Documentos.push_back({0, datos.lineas});
    g.EstampaLineas = false;  // the lines are copied to DEInventario and removed
    // GuardaDocumento moves the stock: a negative signo is an exit, while zero or positive is an
    // entry.
    g.Exis = datos.signo < 0 ? sale::MovimientoExis::Salida : sale::MovimientoExis::Entrada;
    // A transfer always adds into the inventory, whatever SumarInventario says.
    g.SumarInventario = datos.SumarInventario || datos.traspaso.has_value();
    // Removing the screen rows runs as the caller's Extra, so inside Guarda it comes before
    // EscribeDocumento in the same save.
    g.Extra = [&](db::Database& b, const sale::Guardado&, db::Error* err) {
        return QuitaLineasGuardadas(b, datos.lineas, err);
    };
    return Guarda(bd, datos, lineas, std::move(g), prompts, espera);
}

// Builds the lines from catalogue products: each unit cost is the product's current PrecioCosto,
// and any product missing from the catalogue returns -1 before any write.
qint64 GuardatodoESInv(db::Database& bd, const std::vector<std::pair<qint64, double>>& pares,
                       const DatosESInv& datos, ui::Prompts& prompts, const db::LockWait& espera) {
    std::vector<LineaES> lineas;
    db::Error e;
    for (const auto& [clave, cantidad] : pares) {
        auto f = bd.selectOne(QStringLiteral("SELECT PrecioCosto, Nombre, Descripcion FROM Producto WHERE ClaveProducto = ?"),
                              {clave}, &e);
        if (!f || f->empty()) {
            if (!f) shell::MuestraErrorBD(e);
            else prompts.message(QString::fromUtf8("El producto %1 no está en el catálogo de productos.").arg(clave),
                                 ui::Icon::Warning);
            return -1;
        }
        LineaES l;
        l.clave = clave;
        l.cantidad = cantidad;
        l.costo = f->real(QStringLiteral("PrecioCosto"));
        l.comprobante = {cantidad, f->text(QStringLiteral("Nombre")), f->text(QStringLiteral("Descripcion"))};
        lineas.push_back(l);
    }
    const bool sumar = datos.SumarInventario || datos.traspaso.has_value();
    // Used as a multiplier: an exit of 4 units passes -4 to CambiaExistencia.
    const double signo = datos.signo < 0 ? -1.0 : 1.0;
    // Only a transfer can carry a registration check; without one, registra stays empty and is
    // skipped.
    const auto registra = datos.traspaso ? datos.traspaso->registra : nullptr;
    // Set inside the Extra and read by Guarda after the save, so that a duplicate booking returns
    // kYaRegistrado without an error message.
    bool ya = false;

    sale::PorGuardar g;
    g.Clase = sale::ClaseDocumento::Inventario;
    g.Documentos.push_back({0, {}});
    g.EstampaLineas = false;
    g.Exis = sale::MovimientoExis::Ninguno;  // the pairs move the stock below
    g.Extra = [&](db::Database& b, const sale::Guardado& hecho, db::Error* err) {
        // Under the save's lock: two terminals booking one transfer cannot both pass.
        if (registra && !registra(b, hecho.Numeros.front(), err)) {
            // Only a duplicate key counts as already booked; any other failure, or a null err,
            // leaves ya false and is reported as an error.
            ya = err && err->kind == db::ErrorKind::DuplicateKey;
            return false;
        }
        for (const LineaES& l : lineas)
            if (!sale::CambiaExistencia(b, l.clave, signo * l.cantidad, sumar, nullptr, err)) return false;
        return true;
    };
    return Guarda(bd, datos, lineas, std::move(g), prompts, espera, &ya);
}

// Rebuilds the shared ticket text from empty: printer codes, company and branch header, title,
// number and time, the description between rules, one row per line, the unit count and a signature
// space.
void ConstruyeCompESInv(qint64 numero, const QDateTime& momento, const QString& textoES,
                        const std::vector<LineaComprobante>& lineas) {
    const EstadoGlobal& g = G();
    LimpiaTextoTicket();
    EstableceCodigosPTicket(g.CodigosPTicket);
    AgregaTextoTicket(CodigosActuales().CodInicio);
    // Any branch number outside 0 to 10 uses entry 0 of the branch tables, so SucursalActual 12
    // prints branch 0's description and address.
    const int suc = g.SucursalActual >= 0 && g.SucursalActual <= 10 ? g.SucursalActual : 0;
    AgregaTextoTicket(CentraTexto(g.NombreEmp + LF));
    AgregaTextoTicket(CentraTexto(QStringLiteral("RFC:") + g.RFCEmpresa + LF));
    AgregaTextoTicket(CentraTexto(g.DescripcionSuc[suc] + LF));
    AgregaTextoTicket(CentraTexto(g.DireccionSuc[suc] + LF + LF));
    QString titulo = QStringLiteral("COMPROBANTE E/S DE INVENTARIO");
    AgregaTextoTicket(AlineaIzquierda(titulo) + LF);
    AgregaTextoTicket(QStringLiteral("Num: ") + QString::number(numero) + QStringLiteral(" ") +
                      momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + LF);
    AgregaTextoTicket(Raya + LF);
    AgregaTextoTicket(textoES + LF);
    AgregaTextoTicket(Raya + LF);
    qint64 cuenta = 0;
    for (const LineaComprobante& l : lineas) {
        AgregaTextoTicket(QStringLiteral("(") + NumeroPlano(l.Cantidad) + QStringLiteral(")") + l.Nombre +
                          QStringLiteral(" ") + l.Descripcion + LF);
        // Only whole units are counted: quantities 2.5 and 1.7 add up to 3, and -2.5 counts as -2
        // because trunc goes toward zero.
        cuenta += static_cast<qint64>(std::trunc(l.Cantidad));
    }
    AgregaTextoTicket(QStringLiteral(" ") + QString::number(cuenta) + QStringLiteral(" Productos.") + LF +
                      LF + LF);
    AgregaTextoTicket(Raya + LF);
    AgregaTextoTicket(QStringLiteral("FIRMA.") + LF + LF + LF);
    AgregaTextoTicket(LF);
}

// Returns false when the ticket printer is unavailable; otherwise it returns what the send
// reports.
bool ImprimeCompESInvTicket(qint64 numero, const QDateTime& momento, const QString& textoES,
                            const std::vector<LineaComprobante>& lineas, ui::Prompts& prompts) {
    // A printer that takes nothing now is told before the voucher is laid out; it then goes the
    // way a ticket goes, as a job of its own name.
    if (!ImpresoraTicketDisponible(prompts)) return false;
    IniciaPrint();
    ConstruyeCompESInv(numero, momento, textoES, lineas);
    return EnviaPorRutaTicket(TextoTicket(), prompts, QStringLiteral("Entrada/Salida"));
}

}  // namespace venta
