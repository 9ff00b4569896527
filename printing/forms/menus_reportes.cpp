/*
 * Runs the sales and stock reports the menu opens, each by filling a SolicitudReporte (template
 * file, title, permission, selection or read, formulas, data) and handing it to CorreReporte.
 * Parameters live in the shared report-parameter list: a run clears it, adds its own, asks through
 * SolicitaParametros and reads the answers back by name. Where one menu item makes two documents
 * (invoices then tickets, a summary then each document), a RunCancel held from the accepted prompt
 * lets one Esc stop both. In those cases the second run's rows are prepared early through
 * LecturaAdelantada. ConectaMenusReportes binds the entry points to their menu keys.
 */
#include "printing/forms/menus_reportes.h"
#include "shell/rutinas_bd.h"

#include "platform/report/progress.h"
#include "platform/report/records.h"
#include "platform/report/totals.h"
#include "printing/forms/frmSolicParametros.h"
#include "printing/reporte_parametros.h"
#include "printing/envio.h"
#include "printing/formato.h"
#include "printing/reportes_existencias.h"
#include "printing/reportes_ventas.h"
#include "printing/ventasdiaticket.h"
#include "shell/menu.h"
#include "shell/permisos.h"
#include "shell/texto.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/forms/menuprincipal.h"
#include "shell/forms/midi.h"

#include <QDate>

namespace printing {
namespace {

// Shared by the stock reports' own choice and by agregaImprimira.
const char kDescImprimira[] = "Indica hacia donde se mostrara la informacion del reporte.";

// The two stock reports that may go to the receipt printer instead of the window.
ResultadoReporte ExistenciasConEleccion(ReporteExistencias tipo, const QString& archivo, ui::Prompts& prompts,
                                        QWidget* parent) {
    // Set by the prompt callback when the receipt printer was chosen. The callback then returns
    // false, so CorreReporte ends without a window and the rows are read and printed below
    // instead.
    bool listado = false;
    SolicitudReporte s;
    s.archivo = archivo;
    s.titulo = QStringLiteral("Existencias de productos.");
    s.permiso = 24;
    s.sql = SeleccionExistencias(tipo);
    s.datos = [tipo](const db::Rows& filas, QVariantMap& d) {
        d.insert(tipo == ReporteExistencias::UbicacionCategoria ? DatosExistenciasUbicacion(filas)
                                                                 : DatosExistencias(filas));
    };
    s.parametros = [&] {
        LimpiaParametrosReporte();
        // Default "1", where agregaImprimira's "0" shows Pantalla first.
        AgregaParametroReporte(QStringLiteral("Imprimira"), QStringLiteral("1"), QString::fromUtf8(kDescImprimira),
                               QStringLiteral("Combo"));
        if (!SolicitaParametros({QStringLiteral("Pantalla"), QStringLiteral("Impresora Ticket")}, parent))
            return false;
        // The listing leaves the protocol here: it needs the rows, not the window.
        listado = ObtenerParametroReporte(QStringLiteral("Imprimira")) == QLatin1String("Impresora Ticket");
        return !listado;
    };
    const ResultadoReporte r = CorreReporte(s, prompts, parent);
    // The window was chosen or the prompt was cancelled: CorreReporte's result stands as it is.
    if (!listado) return r;
    // Made only after the prompt returned, so the listing's Esc counts from there and covers the
    // read and the printing below.
    const report::RunCancel corrida;  // the listing's Esc, from the prompt accepted
    // Without a receipt printer nothing is read at all.
    if (!HayImpresoraListados(prompts)) return ResultadoReporte::ErrorReporte;
    // The rows are read off the window's thread, as a report's are; the read holds what it uses,
    // since after a stop it may end on its own.
    struct Lectura {
        std::optional<db::Rows> filas;
        db::Error e;
        LectorBD lector = shell::LectorBDSucursal();
        LecturaEnCurso enCurso;
        QString sql;
    };
    // Shared between the read and the interrupt callback, so the struct outlives this function
    // when a stopped read ends later on its own thread.
    const auto l = std::make_shared<Lectura>();
    l->sql = s.sql;
    if (!report::runAside(
            QStringLiteral("Leyendo las existencias..."),
            [l](const std::atomic<bool>& parar) {
                const auto bd = l->lector(&l->e);
                // A failed open leaves the error in e; either failure leaves filas empty.
                if (!bd || !l->enCurso.empieza(bd.get(), parar)) return;
                l->filas = bd->select(l->sql, {}, &l->e);
                // Ends the in-progress mark only after select returned, so the interrupt callback
                // can cancel the query while it runs.
                l->enCurso.termina(bd.get());
            },
            parent, [l] { l->enCurso.interrumpe(); }))
        return ResultadoReporte::Cancelado;
    // The read was not stopped but produced no rows object: the database error is told and the run
    // fails as a data error.
    if (!l->filas) {
        prompts.message(QStringLiteral("No se pudieron leer las existencias: ") + shell::TextoErrorBD(l->e), ui::Icon::Critical);
        return ResultadoReporte::ErrorDatos;
    }
    bool detenido = false;
    // detenido is set by the listing when it was stopped, so a stop becomes Cancelado and any
    // other failure ErrorReporte.
    if (ImprimeExistenciasTicket(*l->filas, prompts, &detenido, parent)) return ResultadoReporte::Hecho;
    return detenido ? ResultadoReporte::Cancelado : ResultadoReporte::ErrorReporte;
}

// "FechaIni" and "FechaFin", both today, through the prompt.
bool PidePeriodo(QWidget* parent) {
    // Replaces whatever parameters a previous report left. The empty choice list adds no options,
    // and a cancelled prompt gives false.
    LimpiaParametrosReporte();
    const QString hoy = TextoFecha(QDate::currentDate());
    AgregaParametroReporte(QStringLiteral("FechaIni"), hoy, QStringLiteral("Fecha Inicial del Rango."),
                           QStringLiteral("Fecha"));
    AgregaParametroReporte(QStringLiteral("FechaFin"), hoy, QStringLiteral("Fecha Final del Rango."),
                           QStringLiteral("Fecha"));
    return SolicitaParametros({}, parent);
}

// Reads an answer back by name and parses it with the same text format TextoFecha produced.
QDate fechaParametro(const char* nombre) { return FechaDeTexto(ObtenerParametroReporte(QString::fromLatin1(nombre))); }

// Formula dates go through shell::FormatoFecha with this pattern, distinct from the prompt's
// TextoFecha.
QString textoFecha(const QDate& d) { return shell::FormatoFecha(d, QStringLiteral("dd/mm/yyyy")); }

// The branch file must be there; else the critical message.
bool haySucursal(ui::Prompts& prompts) {
    if (shell::ExisteBDSucursal()) return true;
    prompts.message(QStringLiteral("No se encontraron los archivos de datos para la sucursal."), ui::Icon::Critical);
    return false;
}

// Checks the template's full path through the check that takes the prompts.
bool hayPlantilla(const QString& archivo, ui::Prompts& prompts) { return ExisteArchivo(RutaPlantilla(archivo), prompts); }

// "Imprimira" shows "Pantalla" first, so accepting the prompt at once opens the window.
void agregaImprimira() {
    AgregaParametroReporte(QStringLiteral("Imprimira"), QStringLiteral("0"), QString::fromUtf8(kDescImprimira),
                           QStringLiteral("Combo"));
}
const QStringList kPantallaImpresora{QStringLiteral("Pantalla"), QStringLiteral("Impresora")};

// Compared by the option's text, so it must match the entry in kPantallaImpresora exactly.
bool eligioImpresora() { return ObtenerParametroReporte(QStringLiteral("Imprimira")) == QLatin1String("Impresora"); }

// The report printer of the branch instead of the window.
void alImpresorDeReportes(SolicitudReporte& s) {
    // Overrides the window destination for this run only; the printer name is the branch's report
    // printer as it stands.
    s.destino = report::Destination::Printer;
    s.impresora = G().Printer2;
}

// Writes two consecutive formula slots starting at desde: with desde 2 FechaIni goes to slot 2 and
// FechaFin to slot 3. rVEmpleado passes 3 because slot 2 holds its Fecha.
void formulasPeriodo(report::Formulas& f, const QDate& ini, const QDate& fin, int desde) {
    f.set(desde, QStringLiteral("FechaIni"), textoFecha(ini));
    f.set(desde + 1, QStringLiteral("FechaFin"), textoFecha(fin));
}

ResultadoReporte productos(bool porImporte, ui::Prompts& prompts, QWidget* parent) {
    SolicitudReporte s;
    s.archivo = porImporte ? QStringLiteral("VentaxperiodoImporte.html") : QStringLiteral("Ventaxperiodoxproducto.html");
    // Both cover tickets and invoices: each goes by its menu item's name.
    s.titulo = porImporte ? QStringLiteral("Venta x Producto Importe") : QStringLiteral("Productos +Vendidos");
    s.permiso = 23;
    QDate ini, fin;
    // The read is set inside the prompt callback because the period exists only once the prompt is
    // answered.
    s.parametros = [&] {
        if (!PidePeriodo(parent)) return false;
        ini = fechaParametro("FechaIni");
        fin = fechaParametro("FechaFin");
        // The read holds its own period: it may outlive this call after a stop.
        s.lectura = [ini, fin, porImporte](db::Database& bd, db::Error* e) {
            return ProductosVendidos(bd, ini, fin, porImporte, e);
        };
        return true;
    };
    // ini and fin are captured by reference; the prompt callback has filled them by the time the
    // formulas are built within CorreReporte.
    s.formulas = [&](const db::Rows&, report::Formulas& f) { formulasPeriodo(f, ini, fin, 2); };
    s.datos = [](const db::Rows& filas, QVariantMap& d) {
        report::Records l(QStringLiteral("productos"));
        // The total is summed in whole cents and divided once: amounts 0.10 and 0.20 add as 10 +
        // 20 = 30 cents and print as 0.30, with no binary fraction drift.
        qint64 centavos = 0;
        for (const db::Row& f : filas) {
            QVariantMap m = report::toVariant(f, QStringLiteral("productos"));
            m.insert(QStringLiteral("SumaCantidad"), NumeroPlano(f.real(QStringLiteral("SumaCantidad"))));
            centavos += shell::Centavos(f.real(QStringLiteral("SumaImporte")));
            l.append(m);
        }
        // Trims the list's spare capacity before it is stored into the data map.
        l.squeeze();
        d.insert(QStringLiteral("productos"), QVariant::fromValue(l));
        d.insert(QStringLiteral("TotalImporte"), report::formatAmount(double(centavos) / 100));
    };
    return CorreReporte(s, prompts, parent);
}

}  // namespace

ResultadoReporte ventadiaria(ui::Prompts& prompts, QWidget* parent) {
    // Permission is checked before the branch data here, the reverse of Ventadiaria2; either
    // failure returns before any prompt.
    if (!shell::TienePermiso(22, true)) return ResultadoReporte::SinPermiso;
    if (!haySucursal(prompts)) return ResultadoReporte::SinSucursal;
    LimpiaParametrosReporte();
    AgregaParametroReporte(QStringLiteral("Fecha"), TextoFecha(QDate::currentDate()),
                           QStringLiteral("Fecha Inicial del Rango."), QStringLiteral("Fecha"));
    agregaImprimira();
    if (!SolicitaParametros(kPantallaImpresora, parent)) return ResultadoReporte::Cancelado;
    // Lives to the end of the function, so it spans the ticket printout or both report runs below.
    const report::RunCancel cancelacion;  // one Esc stops both documents, from the prompt accepted
    const bool impresora = eligioImpresora();
    // With the printer chosen and VentasaTicket 1, the day's sales go to rptVentasTicket instead
    // of the two reports. A failure there is Cancelado only if the Esc was pressed.
    if (impresora && G().VentasaTicket.toInt() == 1) {
        if (rptVentasTicket(prompts)) return ResultadoReporte::Hecho;
        return cancelacion.stopped() ? ResultadoReporte::Cancelado : ResultadoReporte::ErrorReporte;
    }
    const QDate fecha = fechaParametro("Fecha");

    // Builds and runs one document; tickets chooses the title, the document letters and the
    // TipoDocto text. It captures the date, the destination choice and the prompts by reference.
    auto corrida = [&](bool tickets) {
        SolicitudReporte s;
        s.archivo = QStringLiteral("venta diaria.html");
        s.titulo = tickets ? QStringLiteral("TICKETS -Ventas x Dia-") : QStringLiteral("FACTURAS -Ventas x Dia-");
        // Both invoice letters: with electronic invoicing on a day may hold paper and electronic ones.
        s.sql = SeleccionVentaDiaria(tickets ? QStringList{QStringLiteral("T")}
                                             : QStringList{QStringLiteral("F"), QStringLiteral("E")},
                                     fecha, &s.valores);
        s.formulas = [&](const db::Rows&, report::Formulas& f) {
            f.set(2, QStringLiteral("Fecha"), textoFecha(fecha));
            f.set(3, QStringLiteral("TipoDocto"), tickets ? QStringLiteral("Notas/Tickets") : QStringLiteral("Facturas"));
        };
        s.datos = [](const db::Rows& filas, QVariantMap& d) { d.insert(DatosVentas(filas)); };
        // Choosing Impresora sends both documents to the branch's report printer.
        if (impresora) alImpresorDeReportes(s);
        return CorreReporte(s, prompts, parent);
    };
    // Both documents are one print: a PDF file printer keeps the invoices' pages and the tickets'.
    const ImpresionConjunta unaImpresion;
    const ResultadoReporte r = corrida(false);
    // Tickets run only after the invoices finished and when ParTickets is not 0; a cancelled or
    // failed invoice run skips them.
    if (r != ResultadoReporte::Hecho || G().ParTickets == 0) return r;
    return corrida(true);
}

ResultadoReporte Ventadiaria2(ui::Prompts& prompts, QWidget* parent) {
    // No prompt at all: today's date is fixed in the selection, and the branch is checked before
    // the permission.
    if (!haySucursal(prompts)) return ResultadoReporte::SinSucursal;
    if (!shell::TienePermiso(22, true)) return ResultadoReporte::SinPermiso;
    SolicitudReporte s;
    s.archivo = QStringLiteral("venta diaria01.html");
    s.titulo = QStringLiteral("TICKETS -Ventas x Dia-");
    s.sql = SeleccionTicketsHoy(QDate::currentDate(), &s.valores);
    s.datos = [](const db::Rows& filas, QVariantMap& d) { d.insert(DatosVentas(filas)); };
    return CorreReporte(s, prompts, parent);
}

ResultadoReporte VentaMensual(ui::Prompts& prompts, QWidget* parent) {
    // Captured by reference in each solicitud's formulas and filled once the period is accepted.
    QDate ini, fin;
    auto solicitud = [&](bool tickets) {
        SolicitudReporte s;
        s.archivo = QStringLiteral("Venta Mensual.html");
        s.titulo = tickets ? QStringLiteral("Ventas por Periodo TICKETS") : QStringLiteral("Ventas por Periodo FACTURAS");
        s.permiso = 23;
        s.formulas = [&](const db::Rows&, report::Formulas& f) { formulasPeriodo(f, ini, fin, 2); };
        s.datos = [](const db::Rows& filas, QVariantMap& d) { d.insert(DatosVentas(filas)); };
        return s;
    };
    // One Esc stops both documents, from the period accepted.
    std::optional<report::RunCancel> corrida;
    // The tickets' query starts with the invoices' one, not once the invoices' window is up.
    std::shared_ptr<LecturaAdelantada> tickets;
    // Its selection is set later in the callback, once the dates are known.
    SolicitudReporte facturas = solicitud(false);
    facturas.parametros = [&] {
        if (!PidePeriodo(parent)) return false;
        corrida.emplace();
        ini = fechaParametro("FechaIni");
        fin = fechaParametro("FechaFin");
        facturas.sql = SeleccionPeriodo(false, ini, fin, &facturas.valores);
        SolicitudReporte t = solicitud(true);
        // A year of tickets is read in parts at once.
        QVariantList valores;
        const QString sql = SeleccionPeriodo(true, ini, fin, &valores, true);
        // The read captures its reader, selection, values and number ranges by value, so it needs
        // nothing from this function's frame.
        t.lectura = [lector = shell::LectorBDSucursal(), sql, valores, numeros = NumerosPeriodo(true, ini, fin)](
                        db::Database& bd, db::Error* e) {
            return LeeEnPartes(bd, lector, sql, valores, QStringLiteral("Numero"), numeros, e);
        };
        // Started inside the callback, so the tickets' query runs while the invoices' report is
        // read and built.
        tickets = std::make_shared<LecturaAdelantada>();
        tickets->empieza(t);
        return true;
    };
    const ResultadoReporte r = CorreReporte(facturas, prompts, parent);
    // A cancelled prompt leaves tickets null, but the result is then not Hecho, so the second run
    // is never reached with it.
    if (r != ResultadoReporte::Hecho) return r;
    SolicitudReporte s = solicitud(true);
    // This solicitud has no selection or read of its own and no prompt; its rows come only from
    // the early read.
    s.adelanto = tickets;
    return CorreReporte(s, prompts, parent);
}

// Both menu items share productos; the flag picks the template, the title and the ordering passed
// to ProductosVendidos.
ResultadoReporte rMasVendidos(ui::Prompts& prompts, QWidget* parent) { return productos(false, prompts, parent); }
ResultadoReporte vProdImporte(ui::Prompts& prompts, QWidget* parent) { return productos(true, prompts, parent); }

ResultadoReporte rVEmpleado(ui::Prompts& prompts, QWidget* parent) {
    const QString archivo = QStringLiteral("Ventaxempleado.html");
    // Template, branch, then permission, all before any parameter is asked for.
    if (!hayPlantilla(archivo, prompts)) return ResultadoReporte::SinPlantilla;
    if (!haySucursal(prompts)) return ResultadoReporte::SinSucursal;
    if (!shell::TienePermiso(28, true)) return ResultadoReporte::SinPermiso;
    LimpiaParametrosReporte();
    const QString hoy = TextoFecha(QDate::currentDate());
    AgregaParametroReporte(QStringLiteral("FechaIni"), hoy, QStringLiteral("Fecha Inicial del Rango."), QStringLiteral("Fecha"));
    AgregaParametroReporte(QStringLiteral("FechaFin"), hoy, QStringLiteral("Fecha Final del Rango."), QStringLiteral("Fecha"));
    agregaImprimira();
    if (!SolicitaParametros(kPantallaImpresora, parent)) return ResultadoReporte::Cancelado;
    const report::RunCancel cancelacion;  // its Esc, from the prompt accepted
    const QDate ini = fechaParametro("FechaIni"), fin = fechaParametro("FechaFin");
    SolicitudReporte s;
    s.archivo = archivo;
    s.titulo = QStringLiteral("FACTURAS -Ventas x Empleado-");
    s.sql = SeleccionVentasEmpleado(ini, fin, &s.valores);
    // Slot 2 holds the start date as Fecha, and formulasPeriodo then fills slots 3 and 4 with the
    // period.
    s.formulas = [&](const db::Rows&, report::Formulas& f) {
        f.set(2, QStringLiteral("Fecha"), textoFecha(ini));
        formulasPeriodo(f, ini, fin, 3);
    };
    s.datos = [](const db::Rows& filas, QVariantMap& d) { d.insert(DatosVentasEmpleado(filas)); };
    if (eligioImpresora()) alImpresorDeReportes(s);
    return CorreReporte(s, prompts, parent);
}

ResultadoReporte ReporteSeriesVenta(ui::Prompts& prompts, QWidget* parent) {
    SolicitudReporte s;
    s.archivo = QStringLiteral("VentaSeries.html");
    s.titulo = QStringLiteral("Imprimir Series-Venta");
    if (!hayPlantilla(s.archivo, prompts)) return ResultadoReporte::SinPlantilla;
    if (!haySucursal(prompts)) return ResultadoReporte::SinSucursal;
    const QString respuesta = prompts.input(QStringLiteral("Teclee TipoDocumento+Folio, ej. T456, E456: "),
                                            QStringLiteral("TipoDocto+Folio"), QString());
    // An answer that is blank or only spaces counts as cancelling.
    if (respuesta.trimmed().isEmpty()) return ResultadoReporte::Cancelado;
    const report::RunCancel cancelacion;  // its Esc, from the number accepted
    // An entry that does not parse is told as invalid and returned as Cancelado, not as a report
    // error.
    const auto doc = LeeDocumentoSerie(respuesta);
    if (!doc) {
        prompts.message(QStringLiteral("Numero de documento no válido."), ui::Icon::None);
        return ResultadoReporte::Cancelado;
    }
    s.formulasEmpresa = false;
    s.sql = SeleccionSeriesVenta();
    s.valores = {doc->letra, doc->numero};
    // Rebuilt from the parsed parts: letter "T" and number 456 give "T456", the text used both in
    // the formulas and in the data.
    const QString documento = doc->letra + QString::number(doc->numero);
    s.formulas = [documento](const db::Rows&, report::Formulas& f) {
        // The listing is numbered by its document, never by a constant.
        f.set(0, QStringLiteral("NumFactura"), documento);
        f.set(1, QStringLiteral("FechaFactura"), textoFecha(QDate::currentDate()));
        // The customer slots are fixed: a global sale with no address, city or tax id, and 0 for
        // IVA breakdown and discount.
        f.set(2, QStringLiteral("NombreCliente"), QStringLiteral("VENTA GLOBAL"));
        f.set(3, QStringLiteral("DirCliente"), QString());
        f.set(4, QStringLiteral("ColCiudadCliente"), QString());
        f.set(5, QStringLiteral("RFCCliente"), QString());
        f.set(6, QStringLiteral("DesglosaIVA"), 0);
        f.set(7, QStringLiteral("Descuento"), 0);
    };
    s.datos = [documento](const db::Rows& filas, QVariantMap& d) {
        d.insert(DatosSeriesVenta(filas));
        d.insert(QStringLiteral("Documento"), documento);
    };
    // This report always opens as a preview, with no choice of printer.
    s.destino = report::Destination::Preview;
    return CorreReporte(s, prompts, parent);
}

ResultadoReporte RExistencias(ui::Prompts& prompts, QWidget* parent) {
    return ExistenciasConEleccion(ReporteExistencias::Existencias, QStringLiteral("existencias.html"), prompts, parent);
}

ResultadoReporte ExistenciasUbicacionCat(ui::Prompts& prompts, QWidget* parent) {
    return ExistenciasConEleccion(ReporteExistencias::UbicacionCategoria,
                                  QStringLiteral("existenciasubicacioncategoria.html"), prompts, parent);
}

ResultadoReporte ExistCosto(ui::Prompts& prompts, QWidget* parent) {
    SolicitudReporte s;
    s.archivo = QStringLiteral("existencias al costo.html");
    s.titulo = QStringLiteral("Valor al costo.");
    s.permiso = 26;
    s.sql = SeleccionExistencias(ReporteExistencias::Costo);
    s.datos = [](const db::Rows& filas, QVariantMap& d) {
        d.insert(DatosExistencias(filas));
        // The cost total is computed once over all rows read and added beside the row data.
        d.insert(QStringLiteral("TotalCosto"), report::formatAmount(TotalCosto(filas)));
    };
    return CorreReporte(s, prompts, parent);
}

ResultadoReporte EReorden(ui::Prompts& prompts, QWidget* parent) {
    SolicitudReporte s;
    s.archivo = QStringLiteral("existPedidos.html");
    s.titulo = QStringLiteral("Productos con existencias Bajas.");
    s.sql = SeleccionExistencias(ReporteExistencias::Reorden);
    s.datos = [](const db::Rows& filas, QVariantMap& d) { d.insert(DatosExistencias(filas)); };
    return CorreReporte(s, prompts, parent);
}

ResultadoReporte ESInventario(ui::Prompts& prompts, QWidget* parent) {
    // Both windows read the same rows; the second template is looked for before anything runs.
    const QString individual = QStringLiteral("esinventarioind.html");
    // The individual template is demanded only when the summary's template is found, so its
    // absence ends the item before any prompt or read.
    if (!report::findFile(RutaPlantilla(QStringLiteral("esinventario02.html"))).isEmpty() &&
        !ExisteArchivo(RutaPlantilla(individual), prompts))
        return ResultadoReporte::SinPlantilla;
    SolicitudReporte s;
    s.archivo = QStringLiteral("esinventario02.html");
    s.titulo = QStringLiteral("Entradas y Salidas de Inventario.");
    std::optional<report::RunCancel> corrida;  // one Esc stops both windows, from the period accepted
    // Captures s by reference to set its read once the period is known, and emplaces the shared
    // stop at that point.
    s.parametros = [parent, &s, &corrida] {
        if (!PidePeriodo(parent)) return false;
        corrida.emplace();
        const QDate ini = FechaDeTexto(ObtenerParametroReporte(QStringLiteral("FechaIni")));
        const QDate fin = FechaDeTexto(ObtenerParametroReporte(QStringLiteral("FechaFin")));
        // The selection is known only once the prompt answered; a year of movements is read in
        // parts at once.
        QString sql, numeros;
        const QVariantList valores = SeleccionESInventario(ini, fin, &sql, &numeros).params;
        s.lectura = [lector = shell::LectorBDSucursal(), sql, numeros, valores](db::Database& bd, db::Error* e) {
            return LeeEnPartes(bd, lector, sql, valores, QStringLiteral("Numero"), numeros, e);
        };
        return true;
    };
    auto datos = [](const db::Rows& filas, QVariantMap& d) {
        d.insert(DatosESInventario(filas));
        // The period is taken from the parameters as the prompt left them, as text, for both
        // windows' data.
        d.insert(QStringLiteral("FechaIni"), ObtenerParametroReporte(QStringLiteral("FechaIni")));
        d.insert(QStringLiteral("FechaFin"), ObtenerParametroReporte(QStringLiteral("FechaFin")));
    };
    // The window of each document takes the summary's rows (shared, not read again) and makes its
    // lines while the summary makes its own and opens.
    SolicitudReporte s2;
    s2.archivo = individual;
    s2.titulo = QStringLiteral("Entradas y Salidas de Inventario. INDIVIDUAL.");
    s2.revisaSucursal = false;
    // s2 reads nothing: its rows are this shared vector, filled from the summary's read.
    s2.filas = std::make_shared<db::Rows>();
    s2.datos = datos;
    const auto cadaDocumento = std::make_shared<LecturaAdelantada>();
    // Prepared before the first run, so the summary's data callback can start it at once.
    cadaDocumento->prepara(s2);
    // Copies the summary's rows into the shared vector and starts the individual window's work
    // before building the summary's own data, so both sets of lines are made together.
    s.datos = [datos, filas = s2.filas, cadaDocumento](const db::Rows& leidas, QVariantMap& d) {
        *filas = leidas;
        cadaDocumento->arranca();
        datos(leidas, d);
    };
    const ResultadoReporte r = CorreReporte(s, prompts, parent);
    // A summary that did not finish skips the individual window.
    if (r != ResultadoReporte::Hecho) return r;
    s2.adelanto = cadaDocumento;
    return CorreReporte(s2, prompts, parent);
}

void ConectaMenusReportes(shell::MIDI* midi) {
    // Each opener uses the default prompts, with the MIDI window as parent, and ignores the
    // report's result.
    shell::AsignaAbridor(QStringLiteral("ventadiaria"), [midi] { ventadiaria(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("ventadiarias2"), [midi] { Ventadiaria2(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("VentaMensual"), [midi] { VentaMensual(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("rMasVendidos"), [midi] { rMasVendidos(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("vProdImporte"), [midi] { vProdImporte(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("rVEmpleado"), [midi] { rVEmpleado(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("impSeriesVenta"), [midi] { ReporteSeriesVenta(ui::defaultPrompts(), midi); });
    // The start form's Ctrl+Alt+T runs today's tickets.
    shell::MIDI::AsignaVentadiaria([midi] { Ventadiaria2(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("RExistencias"), [midi] { RExistencias(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("ExistenciasUbicacionCat"),
                         [midi] { ExistenciasUbicacionCat(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("ExistCosto"), [midi] { ExistCosto(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("EReorden"), [midi] { EReorden(ui::defaultPrompts(), midi); });
    shell::AsignaAbridor(QStringLiteral("ESInventario"), [midi] { ESInventario(ui::defaultPrompts(), midi); });
}

}  // namespace printing
