// Every print path against every kind of queue (raw, a page driver that passes PDF on, the
// spooler's generic PostScript and PDF drivers, a raw queue reached by its device, a raw and a page
// queue named by their device URI as a port, a stopped queue, a missing one, a PDF file) by every sending
// method and code set, through a cupsd of the test's own: each
// queue gets only the kind of job it takes (receipt bytes or a raster on a raw queue, pages in the
// driver's language on a driver queue, whatever the method says); the drawer pulse leaves as raw
// bytes of its own and is never drawn on a page; a stopped or missing queue gets nothing (no job
// held for later, also when it stops while a report is printed) and the person reads one short
// Spanish message that names the document, without control codes, the printout's text or a hole
// where a name is empty. The report windows' Imprimir goes where the direct path goes, and the
// spooler's default printer gets only what was meant for no named printer.

#include "fixture.h"

#include "apps/setup/datasetup.h"
#include "cash/corte_impresion.h"
#include "cash/devolucion_comprobante.h"
#include "cupsd.h"
#include "pdftext.h"
#include "platform/print/impresoras.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "printing/cajon.h"
#include "printing/envio.h"
#include "printing/forms/frmSolicParametros.h"
#include "printing/forms/menus_reportes.h"
#include "printing/impresoraticket.h"
#include "printing/pruebaimpresion.h"
#include "printing/reportes_existencias.h"
#include "printing/ticketventa.h"
#include "printing/ventasdiaticket.h"
#include "sale/documentos.h"
#include "sale/inventario_es.h"
#include "sale/recuperacion.h"
#include "sale/impresion_factura.h"
#include "sale/impresion_factura_mp.h"
#include "shell/estado.h"
#include "shell/utilidades_menu.h"

#include <cups/cups.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QComboBox>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {

enum class Ruta { Ticket, Reimpresion, Prueba, Comprobante, CajonMenu, Corte, FacturaMP, Reporte, Factura, Listado,
                  Existencias, EntradaSalida, Muestra, Vista, VistaFactura, VentasDia, ListadoDia };
// A raw queue, a queue whose PPD passes PDF pages on, the spooler's generic PostScript and PDF
// drivers, a raw queue reached by its device (the port path; for pages, the device's file named
// as the printer), the device URIs of a raw and of a page queue named as the printer, a queue that
// does not exist, and a PDF file named "file:///..." (for pages).
enum class Cola { Cruda, Driver, PostScript, Pdf, Puerto, UriCruda, UriPaginas, Falta, ArchivoPdf };

QString nombreCola(Cola c)
{
    static const char* n[] = {"Cruda", "Paginas", "PostScript", "Pdf", "Puerto", "Cruda", "Paginas", "NoExiste", ""};
    return QString::fromLatin1(n[int(c)]);
}
bool esUri(Cola c) { return c == Cola::UriCruda || c == Cola::UriPaginas; }

const char* nombre(Ruta r)
{
    static const char* n[] = {"ticket", "reimpresion", "prueba", "comprobante", "cajon", "corte", "facturaMP", "reporte",
                              "factura", "listado", "existencias", "entrada/salida", "muestra",
                              "ventana del reporte", "ventana de la factura", "ventas del dia",
                              "listado del dia en la impresora de tickets"};
    return n[int(r)];
}

// Paths that print pages: a raw queue, a port or a file that is no PDF refuses them.
bool dePaginas(Ruta r)
{
    return r == Ruta::Reporte || r == Ruta::Factura || r == Ruta::Vista || r == Ruta::VistaFactura ||
           r == Ruta::VentasDia;
}
// The report windows, printed with their Imprimir button.
bool deVentana(Ruta r) { return r == Ruta::Vista || r == Ruta::VistaFactura; }

// How the failure message of each path begins: the document it names (the dialog's sample names
// the box's text).
QString documento(Ruta r, const QString& caja = {})
{
    switch (r) {
    case Ruta::EntradaSalida: return "La entrada/salida de inventario ";
    case Ruta::Muestra: return "La prueba de impresión en " + caja + " no se imprimió: ";
    case Ruta::Ticket: return "El ticket 5 quedó grabado, pero no se imprimió: ";
    case Ruta::Reimpresion: return "El ticket 5 no se imprimió: ";
    case Ruta::Prueba: return "La prueba de impresión no se imprimió: ";
    case Ruta::Comprobante: return "El comprobante de la devolución 900 no se imprimió: ";
    case Ruta::CajonMenu: return "No se abrió el cajón: ";
    case Ruta::Corte: return "El corte pendiente no se imprimió: ";
    case Ruta::FacturaMP:
    case Ruta::VistaFactura:
    case Ruta::Factura: return "La factura F5 quedó grabada, pero no se imprimió: ";
    case Ruta::Reporte:
    case Ruta::VentasDia:
    case Ruta::Vista: return "";  // a report stores nothing: the queue's reason says it all
    case Ruta::Listado: return "El reporte de ventas diarias no se imprimió: ";
    case Ruta::ListadoDia: return "El reporte de ventas diarias de tickets no se imprimió: ";
    case Ruta::Existencias: return "El listado de existencias no se imprimió: ";
    }
    return {};
}

// Jobs a path sends on a running queue, and whether one of them is the drawer pulse.
struct Esperado {
    int trabajos;
    bool pulso;
};
Esperado esperado(Ruta r)
{
    switch (r) {
    case Ruta::CajonMenu: return {1, true};
    case Ruta::EntradaSalida:
    case Ruta::Muestra:
    case Ruta::Corte:
    case Ruta::Reporte:
    case Ruta::Vista:
    case Ruta::VistaFactura:
    case Ruta::Factura:
    case Ruta::Listado:
    case Ruta::Existencias: return {1, false};
    case Ruta::VentasDia: return {2, false};  // the invoices, then the tickets
    case Ruta::ListadoDia: return {2, false};  // the tickets' listing, then the invoices'
    default: return {2, true};
    }
}

const QByteArray kPulso("\x1bp0\x19\xfa");

// A job that is the drawer pulse alone: the pulse, with at most the initialise code and the port
// path's frame around it.
bool esPulso(QByteArray t)
{
    if (t.count(kPulso) != 1) return false;
    t.replace(kPulso, "");
    t.replace("\x1b@", "");
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x20) return false;
    return true;
}

QByteArray lee(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int retenidos(const QString& cola)
{
    cups_job_t* trabajos = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, cola.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, trabajos);
    return n;
}

// The name of the newest job queue `cola` took.
QString ultimoTrabajo(const QString& cola)
{
    cups_job_t* trabajos = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, cola.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    int id = 0;
    QString titulo;
    for (int i = 0; i < n; ++i)
        if (trabajos[i].id > id) {
            id = trabajos[i].id;
            titulo = QString::fromUtf8(trabajos[i].title);
        }
    cupsFreeJobs(n, trabajos);
    return titulo;
}

class RutasImpresionTest : public AdminTest {
protected:
    static void SetUpTestSuite()
    {
        // Each queue a device of its own (the same listener), so a device URI names one queue.
        suite = new CupsdSuite({{"Cruda", "socket://127.0.0.1:{oyente}"},
                                {"CrudaAlto", "socket://127.0.0.1:{oyente}/?contimeout=3601"},
                                {"Puerto", "file:{carpeta}/puerto.prn"},
                                {"PuertoAlto", "file:{carpeta}/puerto_alto.prn"}});
        QString& e = suite->error;
        const QString disp = QStringLiteral("socket://127.0.0.1:%1").arg(suite->oyente.puerto());
        if (suite->listo) {
            // The spooler's own drivers, where this machine has them.
            QString sinDriver;
            hayPostScript = suite->cupsd.agregaColaDeDriver("PostScript", disp + "/?contimeout=3602",
                                                            "drv:///sample.drv/generic.ppd", &sinDriver);
            hayPdf = suite->cupsd.agregaColaDeDriver("Pdf", disp + "/?contimeout=3603",
                                                     "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd", &sinDriver);
            if (!hayPostScript || !hayPdf)
                std::fprintf(stderr, "Sin cola PostScript o PDF del sistema: %s\n", qPrintable(sinDriver));
        }
        if (suite->listo)
            suite->listo = suite->cupsd.agregaColaConDriver("Paginas", disp + "/?contimeout=3604", &e) &&
                           suite->cupsd.agregaColaConDriver("PaginasAlto", disp + "/?contimeout=3605", &e) &&
                           suite->cupsd.agregaColaConDriver("PaginasPausa", disp, &e) &&
                           suite->cupsd.detenCola("CrudaAlto", true, &e) &&
                           suite->cupsd.detenCola("PaginasAlto", true, &e) &&
                           suite->cupsd.detenCola("PuertoAlto", true, &e);
    }
    static void TearDownTestSuite() { delete suite; }
    void SetUp() override
    {
        if (!suite->omision.isEmpty())
            GTEST_SKIP() << suite->omision.toStdString();
        ASSERT_TRUE(suite->listo) << suite->error.toStdString();
        AdminTest::SetUp();
        auto clave = suc->scalar("SELECT ClaveProducto FROM Producto WHERE Nombre <> 'VARIOS' LIMIT 1");
        ASSERT_TRUE(clave);
        ASSERT_TRUE(suc->exec("INSERT INTO Venta (Numero, Tipo, Cliente, Fecha, Total, IVAP) VALUES "
                              "(5, 'F', 'XAXX010101000', '2026-12-09 10:00:00', 58, 16), "
                              "(5, 'T', 'XAXX010101000', '2026-12-09 10:05:00', 58, 16)"));
        ASSERT_TRUE(suc->exec("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, PrecioUnit, Iva) "
                              "VALUES (5, 'F', ?, 1, 58, 1), (5, 'T', ?, 1, 58, 1)",
                              {*clave, *clave}));
        ASSERT_TRUE(suc->exec("INSERT INTO EInventario (Numero, Fecha, Usuario, Descripcion, Docto) "
                              "VALUES (900, '2026-12-09 11:00:00', 1, 'Devolucion:DEFECTO', 'T 5')"));
        ASSERT_TRUE(suc->exec("INSERT INTO DEInventario (Numero, ClaveProducto, Cantidad, PUnitario) VALUES (900, ?, 1, 58)",
                              {*clave}));
        QFile plantilla(dir.filePath("prueba.html"));
        ASSERT_TRUE(plantilla.open(QIODevice::WriteOnly));
        plantilla.write("<html><body><p>REPORTE DE PRUEBA</p></body></html>");
        plantilla.close();
        venta::InstalaReimpresion({});
        InstalaRutaReportes();
    }

    // Runs one path with the branch's ticket printer (and report printer) on `cola`.
    bool imprime(Ruta r, const QString& cola)
    {
        switch (r) {
        case Ruta::Ticket: return ImprimeTicketAvisando(5, prompts, true);
        case Ruta::Reimpresion: return shell::AccionesReimpresionActuales().ticket(5);
        case Ruta::Prueba: return ImprimePruebaTicket({cola, G().CodigosPTicket, 0, true}, prompts);
        case Ruta::Comprobante: return caja::ImprimeDevolucion(*Sucursal(), 900, prompts);
        case Ruta::CajonMenu: return AbreCajonAvisando(prompts);
        case Ruta::Corte: return caja::ImprimeCorte(*Sucursal(), caja::CorteImpreso{0, 5800, 0, 5800, {}}, prompts);
        case Ruta::FacturaMP:
            G().FacturaaTicket = 1;
            return venta::ImprimeFacturaGrabada(5, "F", {}, prompts);
        case Ruta::Factura:
            G().FacturaaTicket = 0;
            return venta::ImprimeFacturaGrabada(5, "F", {report::Destination::Printer, cola, {}, {}}, prompts);
        case Ruta::Listado: return printing::ReporteVentasDiaTicket(false, QDate(2026, 12, 9), prompts);
        case Ruta::Reporte: return reporte(cola);
        case Ruta::Existencias: {
            const auto filas = suc->select("SELECT Nombre AS Descripcion, 4 AS Existencia FROM Producto LIMIT 3");
            return filas && printing::ImprimeExistenciasTicket(*filas, prompts);
        }
        case Ruta::EntradaSalida: {
            // Stored, then its voucher; the success is said only after a voucher that went out.
            venta::DatosESInv d;
            d.TextoES = "ENTRADA DE PRUEBA";
            d.SucursalActual = 1;
            d.Usuario = 1;
            const auto clave = suc->scalar("SELECT ClaveProducto FROM Producto WHERE Nombre <> 'VARIOS' LIMIT 1");
            return clave && venta::GuardatodoESInv(*Sucursal(), {{clave->toLongLong(), 1.0}}, d, prompts, {}) > 0 &&
                   prompts.messages().contains(kExitoES);
        }
        case Ruta::Muestra: return ImprimeMuestraEscPos({}, cola, prompts);
        case Ruta::Vista:
        case Ruta::VistaFactura: return vista(r, cola);
        case Ruta::VentasDia: return ventasDelDia(cola);
        case Ruta::ListadoDia: return ventasDelDia(cola, true);
        }
        return false;
    }

    // The day's sales on the branch's report printer, invoices and tickets, as a person asks for
    // them: "Impresora" chosen in the report's prompt, accepted with the mouse. `aTicket`: the
    // branch lists them on the ticket printer instead (the tickets' listing, then the invoices').
    bool ventasDelDia(const QString& cola, bool aTicket = false)
    {
        G().Printer2 = cola;
        G().ParTickets = 1;
        G().VentasaTicket = aTicket ? 1 : 0;
        QTimer::singleShot(0, [] {
            auto* frm = qobject_cast<frmSolicParametros*>(QApplication::activeModalWidget());
            ASSERT_NE(frm, nullptr);
            const auto filas = frm->lstParametros->findItems("Imprimira", Qt::MatchExactly);
            ASSERT_FALSE(filas.isEmpty());
            frm->lstParametros->setCurrentItem(filas.front());
            frm->cmbParam->setCurrentIndex(1);  // "Impresora"
            QTest::mouseClick(frm->cmdAceptar, Qt::LeftButton);
        });
        return printing::ventadiaria(prompts) == printing::ResultadoReporte::Hecho;
    }
    static inline const QString kExitoES = QString::fromUtf8("La Entrada/Salida a inventario se realizó con éxito.");

    // A report of the test's template on `cola` by the sending routine, its failure told as the
    // report windows tell it.
    bool reporte(const QString& cola)
    {
        report::Request q;
        q.templatePath = dir.filePath("prueba.html");
        q.title = "Prueba";
        q.destination = report::Destination::Printer;
        q.printer = cola;
        QString error;
        const bool ok = EnviaReporte(q, &error);
        if (!ok) static_cast<ui::Prompts&>(prompts).message(error, ui::Icon::Warning);
        return ok;
    }

    // A report window for the printer `cola`: the test's template (Vista) or invoice F5 just
    // stored (VistaFactura, as Facturar shows it); "Imprimir...", then the print dialog's print
    // button or the "Imprimir" of the box that says where the pages go, clicked; the window's other
    // message boxes are the person's messages. What the dialog and the box said is kept.
    bool vista(Ruta r, const QString& cola)
    {
        for (auto* p : report::openPreviews()) p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (r == Ruta::VistaFactura) {
            G().FacturaaTicket = 0;
            if (!venta::ImprimeFacturaGrabada(5, "F", {report::Destination::Preview, cola, {}, {}}, prompts)) return false;
        } else {
            report::Request q;
            q.templatePath = dir.filePath("prueba.html");
            q.title = "Prueba";
            q.printer = cola;
            QString error;
            if (!report::run(q, &error)) return false;
        }
        QPointer<report::Preview> v = qobject_cast<report::Preview*>(report::openPreviews().value(0));
        if (!v) return false;
        const QStringList cajas = pulsaImprimir(v);
        v->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString& c : cajas) static_cast<ui::Prompts&>(prompts).message(c, ui::Icon::Warning);
        return cajas.isEmpty();
    }

    // The window's "Imprimir..." clicked, then the print dialog's print button or the "Imprimir"
    // of the box that says where the pages go; the window's other message boxes, accepted, are
    // returned. What the dialog and the box said is kept.
    QStringList pulsaImprimir(report::Preview* v)
    {
        QStringList cajas;
        dialogo = destino = QString();
        QTimer persona;
        persona.setInterval(20);
        QObject::connect(&persona, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                if (auto* d = qobject_cast<QPrintDialog*>(w)) {
                    const auto* aviso = d->findChild<QLabel*>("aviso");
                    dialogo = d->printer()->printerName() + "|" + d->windowTitle() + "|" + (aviso ? aviso->text() : "");
                    if (auto* botones = d->findChild<QDialogButtonBox*>())
                        for (QAbstractButton* b : botones->buttons())
                            if (botones->buttonRole(b) == QDialogButtonBox::AcceptRole) QTest::mouseClick(b, Qt::LeftButton);
                } else if (auto* m = qobject_cast<QMessageBox*>(w); m && m->objectName() == "destino") {
                    destino = m->text();
                    for (QAbstractButton* b : m->buttons())
                        if (b->text() == "Imprimir") QTest::mouseClick(b, Qt::LeftButton);
                } else if (auto* m = qobject_cast<QMessageBox*>(w)) {
                    cajas << m->text();
                    m->accept();
                }
            }
        });
        persona.start();
        auto* imprimir = v->findChild<QAction*>("imprimir");
        QTest::mouseClick(v->findChild<QToolBar*>()->widgetForAction(imprimir), Qt::LeftButton);
        persona.stop();
        return cajas;
    }

    // The branch's ticket and invoice printers, sending method, code set and drawer for one print,
    // the current printer unset and no message yet; the listener's count of jobs before it.
    size_t prepara(const QString& tickets, const QString& facturas, int metodo, int codigos, int cajon)
    {
        auto& g = G();
        g.Printer3 = tickets;
        g.Printer1 = facturas;
        g.MetodoImpresion = metodo;
        g.CodigosPTicket = codigos;
        g.OpenCDrawer = cajon;
        g.NTimesCajon = 1;
        EstableceImpresoraActual(QString());
        prompts.clear();
        return suite->oyente.espera(0, 0).size();
    }

    // The device URI queue `nombre` was made with.
    static QString dispositivo(const QString& nombre)
    {
        const auto cola = print::BuscaImpresora(nombre);
        return cola ? cola->dispositivo : QString();
    }

    // Every path of `rutas` against every kind of queue.
    void recorre(std::initializer_list<Ruta> rutas);

    static inline CupsdSuite* suite = nullptr;
    static inline bool hayPostScript = false, hayPdf = false;
    // What the last report window's print dialog showed (its printer, title and note) and what its
    // box said of where the pages go; "" when none showed.
    QString dialogo, destino;
};


// What a job is, by its first bytes: a PDF page, a PostScript page, an ESC/POS raster image, or
// receipt text (the drawer pulse apart).
enum class Formato { Pdf, PostScript, Raster, Texto };
// A driver may put a printer job language header (PJL) before the page description.
QByteArray sinPjl(const QByteArray& t)
{
    if (!t.startsWith("\x1b%-12345X")) return t;
    for (const char* inicio : {"%PDF", "%!PS"})
        if (const qsizetype i = t.indexOf(inicio); i >= 0) return t.mid(i);
    return t;
}
Formato formatoDe(QByteArray t)
{
    t = sinPjl(t);
    if (t.startsWith("%PDF")) return Formato::Pdf;
    if (t.startsWith("%!PS")) return Formato::PostScript;
    if (t.contains("\x1dv0")) return Formato::Raster;
    return Formato::Texto;
}
const char* nombre(Formato f)
{
    static const char* n[] = {"PDF", "PostScript", "raster", "texto"};
    return n[int(f)];
}

// The sending method of the branch: MetodoImpresion and CodigosPTicket.
struct Metodo {
    int metodo, codigos;
};

}  // namespace

void RutasImpresionTest::recorre(std::initializer_list<Ruta> rutas)
{
    const QString puertoArchivo = suite->ruta("puerto.prn");
    const QString archivoPdf = suite->ruta("paginas.pdf");
    const auto colas = {Cola::Cruda, Cola::Driver, Cola::PostScript, Cola::Pdf, Cola::Puerto, Cola::UriCruda,
                        Cola::UriPaginas, Cola::Falta, Cola::ArchivoPdf};
    for (Ruta ruta : rutas) {
        for (Cola tipo : colas) {
            // The mini-printer's raster goes to a port by its URI; a PDF file takes pages only.
            if (tipo == Cola::Puerto && ruta == Ruta::FacturaMP)
                continue;
            if (tipo == Cola::ArchivoPdf && !dePaginas(ruta) && ruta != Ruta::ListadoDia)
                continue;
            if ((tipo == Cola::PostScript && !hayPostScript) || (tipo == Cola::Pdf && !hayPdf))
                continue;
            // The method and code set choose the path of receipt text only: the printer object,
            // the port path to the queue's device and the spooler path, each on a driver's queue,
            // for the sale's ticket, the set-up test and the cut (which sends by the ticket's way
            // without a job of its own: the others start theirs as the ticket does).
            std::vector<Metodo> metodos = {{0, tipo == Cola::Puerto ? 1 : 0}};
            if (ruta == Ruta::Ticket || ruta == Ruta::Prueba || ruta == Ruta::Corte || ruta == Ruta::EntradaSalida) {
                if (tipo == Cola::Cruda) metodos = {{0, 0}, {1, 0}};
                if (tipo == Cola::PostScript) metodos = {{0, 0}, {0, 1}, {1, 0}};
                if (tipo == Cola::Pdf) metodos = {{0, 1}, {1, 0}};
                // A port named by its URI takes the port path whatever the method and code set.
                if (esUri(tipo)) metodos = {{0, 0}, {1, 0}, {0, 3}};
            }
            for (const Metodo& m : metodos) {
                for (bool detenida : {false, true}) {
                    if (detenida && (&m != &metodos.front() || tipo == Cola::Falta || tipo == Cola::PostScript ||
                                     tipo == Cola::Pdf || tipo == Cola::ArchivoPdf))
                        continue;
                    const QString queue = nombreCola(tipo) + (detenida ? "Alto" : "");
                    // A port named by its device URI; the dialog's sample and the pages are given the
                    // queue's device when the branch reaches the queue by its device.
                    const QString cola = tipo == Cola::ArchivoPdf ? "file://" + archivoPdf
                                         : esUri(tipo) || (tipo == Cola::Puerto && (ruta == Ruta::Muestra || dePaginas(ruta)))
                                             ? dispositivo(queue)
                                             : queue;
                    ASSERT_FALSE(cola.isEmpty());
                    SCOPED_TRACE(std::string(nombre(ruta)) + " en " + cola.toStdString() + " método "
                                 + std::to_string(m.metodo) + " códigos " + std::to_string(m.codigos));
                    G().EspT = 0;
                    QFile::remove(puertoArchivo);
                    QFile::remove(suite->ruta("puerto_alto.prn"));
                    QFile::remove(archivoPdf);
                    // The port path takes the queue's device.
                    const size_t antes = prepara(cola, cola, m.metodo, m.codigos, 1);

                    const bool ok = imprime(ruta, cola);
                    QStringList mensajes = prompts.messages();
                    if (ruta == Ruta::EntradaSalida) { EXPECT_LE(mensajes.removeAll(kExitoES), ok ? 1 : 0); }
                    for (const QString& m : mensajes) {
                        for (QChar c : m)
                            EXPECT_TRUE(c.unicode() >= 0x20 || c == '\n') << m.toStdString();
                        for (const char* codigo : {"p0", "a0", "M1", "@"})
                            EXPECT_FALSE(m.contains(codigo)) << m.toStdString();
                        // A name left empty is left out, never a hole.
                        for (const char* hueco : {" en.", " en ,", "\"\"", "  "})
                            EXPECT_FALSE(m.contains(hueco)) << m.toStdString();
                    }
                    // Said once, short, naming the document; a page for a raw queue is refused before
                    // anything is sent.
                    const bool rechazada =
                        detenida || tipo == Cola::Falta ||
                        ((tipo == Cola::Cruda || tipo == Cola::Puerto || tipo == Cola::UriCruda) && dePaginas(ruta));
                    // A report window asks the sending routine before it shows anything: a refused
                    // printer gets no dialog; a queue named gets the print dialog on it; what is no
                    // queue (a file, a device) a box that names where the pages go.
                    if (deVentana(ruta)) {
                        const bool cola_ = !rechazada && tipo != Cola::UriPaginas && tipo != Cola::ArchivoPdf;
                        EXPECT_EQ(dialogo.section('|', 0, 0), cola_ ? queue : QString()) << dialogo.toStdString();
                        EXPECT_FALSE(dialogo.contains("predeterminada")) << dialogo.toStdString();
                        // The window names what it prints: the report's title, the invoice's.
                        const QString titulo = ruta == Ruta::Vista ? "Prueba" : "FA 0005";
                        if (tipo == Cola::ArchivoPdf) {
                            EXPECT_EQ(destino, titulo + " se imprimirá en el archivo " + archivoPdf + ".");
                        } else if (tipo == Cola::UriPaginas && !rechazada) {
                            EXPECT_EQ(destino, titulo + " se imprimirá en la impresora Paginas (" + cola + ").");
                        } else {
                            EXPECT_TRUE(destino.isEmpty()) << destino.toStdString();
                        }
                    }
                    if (rechazada) {
                        EXPECT_FALSE(ok);
                        ASSERT_EQ(mensajes.size(), 1) << mensajes.join("|").toStdString();
                        EXPECT_TRUE(mensajes[0].startsWith(documento(ruta, cola))) << mensajes[0].toStdString();
                        // The raw queue's device here is a plain file, written directly: named as a file.
                        const char* porque = detenida                ? "está detenida"
                                             : tipo == Cola::Falta  ? "NoExiste"
                                             : tipo == Cola::Puerto ? "no es un PDF: guarda tickets y no imprime páginas"
                                                                    : "es de tickets y no imprime páginas";
                        EXPECT_TRUE(mensajes[0].contains(QString::fromUtf8(porque))) << mensajes[0].toStdString();
                        // One short line of its own: the folder the tests run in does not count.
                        QString propio = mensajes[0];
                        propio.replace(suite->cupsd.carpeta(), QStringLiteral("…"));
                        EXPECT_LT(propio.size(), 200) << mensajes[0].toStdString();
                        EXPECT_FALSE(mensajes[0].contains('\n')) << mensajes[0].toStdString();
                        for (const char* ajeno : {"Error al imprimir", "AV. JUAREZ", "TOTAL", "REPORTE DE PRUEBA", "Detalle"})
                            EXPECT_FALSE(mensajes[0].contains(ajeno)) << mensajes[0].toStdString();
                        if (ruta == Ruta::Ticket && detenida) {
                            EXPECT_EQ(mensajes[0], "El ticket 5 quedó grabado, pero no se imprimió: la cola de impresión "
                                                   + queue + " está detenida. Reimprímalo con Reimprimir factura (T5).");
                        }
                        if (ruta == Ruta::FacturaMP || ruta == Ruta::Factura || ruta == Ruta::VistaFactura) {
                            EXPECT_TRUE(mensajes[0].endsWith(". Reimprímala con Reimprimir factura (F5)."))
                                << mensajes[0].toStdString();
                        }
                        if (tipo != Cola::Falta) {
                            EXPECT_EQ(retenidos(queue), 0);
                        }
                        EXPECT_EQ(suite->oyente.espera(0, 0).size(), antes);
                        EXPECT_TRUE(lee(suite->ruta("puerto_alto.prn")).isEmpty());
                        continue;
                    }
                    ASSERT_TRUE(ok) << mensajes.join("|").toStdString();
                    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join("|").toStdString();
                    const Esperado e = esperado(ruta);
                    if (tipo == Cola::ArchivoPdf) {
                        // The file named "file:///...", every document of the print in it, in order;
                        // no queue gets anything.
                        ASSERT_TRUE(lee(archivoPdf).startsWith("%PDF")) << archivoPdf.toStdString();
                        const QStringList paginas = reporttest::pdfText(archivoPdf).split('\f', Qt::SkipEmptyParts);
                        ASSERT_EQ(paginas.size(), e.trabajos);
                        if (ruta == Ruta::VentasDia) {
                            EXPECT_TRUE(paginas.front().contains("Facturas")) << paginas.front().toStdString();
                            EXPECT_TRUE(paginas.back().contains("Tickets")) << paginas.back().toStdString();
                        } else if (ruta == Ruta::ListadoDia) {
                            EXPECT_TRUE(paginas.front().contains("TICKETS.")) << paginas.front().toStdString();
                            EXPECT_TRUE(paginas.back().contains("FACTURAS.")) << paginas.back().toStdString();
                        } else if (ruta == Ruta::Reporte || ruta == Ruta::Vista) {
                            EXPECT_TRUE(paginas.front().contains("REPORTE DE PRUEBA"));
                        }
                        EXPECT_EQ(suite->oyente.espera(antes + 1, 500).size(), antes);
                        continue;
                    }
                    if (tipo == Cola::Puerto) {
                        // One write per job on the device, each in the port path's condensed frame;
                        // the dialog's sample byte for byte.
                        const QByteArray bytes = lee(puertoArchivo);
                        if (ruta == Ruta::Muestra) {
                            EXPECT_EQ(bytes, MuestraEscPos());
                            continue;
                        }
                        const QByteArray marco = "\x0f\x1b@" + kPulso + "\r\n\x12";
                        EXPECT_EQ(bytes.count(kPulso), e.pulso ? 1 : 0);
                        if (e.pulso) {
                            EXPECT_TRUE(bytes.contains(marco));
                        }
                        EXPECT_EQ(bytes.count("\x0f"), e.trabajos);
                        continue;
                    }
                    const auto trabajos = suite->oyente.espera(antes + size_t(e.trabajos));
                    ASSERT_EQ(trabajos.size(), antes + size_t(e.trabajos)) << suite->cupsd.bitacora().toStdString();
                    // What a queue of this kind takes: pages in its driver's language, or bytes.
                    const Formato debido = tipo == Cola::PostScript ? Formato::PostScript
                                           : tipo == Cola::Driver || tipo == Cola::Pdf || tipo == Cola::UriPaginas
                                               ? Formato::Pdf
                                           : ruta == Ruta::FacturaMP               ? Formato::Raster
                                                                                   : Formato::Texto;
                    int pulsos = 0;
                    for (size_t i = antes; i < trabajos.size(); ++i) {
                        const QByteArray& t = trabajos[i];
                        if (esPulso(t)) {
                            ++pulsos;
                            continue;
                        }
                        EXPECT_FALSE(t.contains(kPulso));
                        EXPECT_EQ(nombre(formatoDe(t)), std::string(nombre(debido))) << t.left(80).toStdString();
                        if (formatoDe(t) == Formato::Pdf) {
                            const QString pdf = dir.filePath("pagina.pdf");
                            QFile f(pdf);
                            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                            f.write(sinPjl(t));
                            f.close();
                            const QString texto = reporttest::pdfText(pdf);
                            EXPECT_FALSE(texto.isEmpty());
                            // Receipt text is drawn on the roll's page, not a whole sheet (a driver
                            // without custom sizes puts that page on its own sheet).
                            if (!dePaginas(ruta) && ruta != Ruta::FacturaMP && tipo != Cola::Pdf) {
                                EXPECT_NEAR(reporttest::pdfPageWidthPt(pdf), 76 / 25.4 * 72, 2);
                            }
                            for (const char* codigo : {"p0", "·", "a0", "M1"})
                                EXPECT_FALSE(texto.contains(QString::fromUtf8(codigo))) << texto.toStdString();
                        }
                        if (formatoDe(t) == Formato::PostScript) {
                            for (const char* codigo : {"\x1b", "\x1d"})
                                EXPECT_FALSE(sinPjl(t).contains(codigo));
                        }
                    }
                    EXPECT_EQ(pulsos, e.pulso ? 1 : 0);
                    // The cut is its own job by name, on every path.
                    if (ruta == Ruta::Corte) {
                        EXPECT_EQ(ultimoTrabajo(queue), "Corte");
                    }
                }
            }
        }
    }
}

// The table in two halves, each a test of its own: the receipts, then the drawer, the invoices,
// the reports and the listings.
TEST_F(RutasImpresionTest, EveryReceiptGetsEveryQueueOnlyTheKindOfJobItTakes)
{
    recorre({Ruta::Ticket, Ruta::Reimpresion, Ruta::Prueba, Ruta::Comprobante, Ruta::Corte, Ruta::EntradaSalida,
             Ruta::Muestra});
}

TEST_F(RutasImpresionTest, EveryOtherPathGetsEveryQueueOnlyTheKindOfJobItTakes)
{
    recorre({Ruta::CajonMenu, Ruta::FacturaMP, Ruta::Reporte, Ruta::Factura, Ruta::Listado, Ruta::Existencias,
             Ruta::ListadoDia});
}

namespace {

// Jobs queue `cola` ever took, finished or not.
int trabajosDe(const QString& cola)
{
    cups_job_t* trabajos = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, cola.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, trabajos);
    return n;
}

bool pideAlServicio(ipp_op_t operacion, const QString& cola)
{
    ipp_t* p = ippNewRequest(operacion);
    const QByteArray uri = QStringLiteral("ipp://localhost/printers/%1").arg(cola).toUtf8();
    ippAddString(p, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, p, "/admin/"));
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

// A page queue of its own made the spooler's default for as long as it lives; deleted after, so
// the spooler has no default again.
struct Predeterminada {
    explicit Predeterminada(CupsdSuite& s)
    {
        QString e;
        lista = s.cupsd.agregaColaConDriver("Predeterminada", "file:" + s.ruta("predeterminada.prn"), &e) &&
                pideAlServicio(IPP_OP_CUPS_SET_DEFAULT, "Predeterminada");
    }
    ~Predeterminada() { pideAlServicio(IPP_OP_CUPS_DELETE_PRINTER, "Predeterminada"); }
    bool lista = false;
};

}  // namespace

// The report windows' Imprimir and the day's sales (invoices and tickets, one print) against every
// kind of printer name, the spooler's default set: each goes where the branch's printer says, as
// the direct path does, and the default gets nothing. Only a branch that names no printer prints
// on the default, and its print dialog says so.
TEST_F(RutasImpresionTest, ReportWindowsAndTheDaysSalesGoWhereTheBranchSaysNeverToTheDefault)
{
    const Predeterminada predeterminada(*suite);
    ASSERT_TRUE(predeterminada.lista);
    ASSERT_EQ(print::ImpresoraPredeterminada(), "Predeterminada");
    recorre({Ruta::Vista, Ruta::VistaFactura, Ruta::VentasDia});
    EXPECT_EQ(trabajosDe("Predeterminada"), 0);
    EXPECT_TRUE(lee(suite->ruta("predeterminada.prn")).isEmpty());

    prepara({}, {}, 0, 0, 0);
    ASSERT_TRUE(vista(Ruta::Vista, QString())) << prompts.messages().join("|").toStdString();
    const QStringList dijo = dialogo.split('|');
    ASSERT_EQ(dijo.size(), 3) << dialogo.toStdString();
    EXPECT_EQ(dijo[0], "Predeterminada");
    EXPECT_TRUE(dijo[1].contains("predeterminada")) << dijo[1].toStdString();
    EXPECT_EQ(dijo[2], "La sucursal no tiene impresora para este reporte: se imprimirá en la impresora "
                       "predeterminada del sistema, Predeterminada.");
    for (int i = 0; i < 100 && trabajosDe("Predeterminada") == 0; ++i) QTest::qWait(50);
    EXPECT_EQ(trabajosDe("Predeterminada"), 1);
}

// A queue stopped while a report is laid out and painted: the job is not left waiting on it, and
// the person is told.
TEST_F(RutasImpresionTest, AQueueStoppedWhileAReportPrintsHoldsNothing)
{
    const size_t antes = suite->oyente.espera(0, 0).size();
    QString e;
    // The first step of the progress serves the timer: the queue stops after it was asked.
    QTimer::singleShot(0, [&] { suite->cupsd.detenCola("PaginasPausa", true, &e); });
    prompts.clear();
    EXPECT_FALSE(reporte("PaginasPausa"));
    ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0], "La cola de impresión PaginasPausa se detuvo antes de imprimir el trabajo. "
                                     "No se imprimió nada.");
    EXPECT_EQ(retenidos("PaginasPausa"), 0);
    // Started again, the queue prints nothing of it.
    ASSERT_TRUE(suite->cupsd.detenCola("PaginasPausa", false, &e)) << e.toStdString();
    EXPECT_EQ(suite->oyente.espera(antes + 1, 1500).size(), antes);
}

// A report window reads the branch's printer when Imprimir is clicked, not when it opened: an
// invoice's window opened while the branch named a missing printer says so; a PDF file in a folder
// that does not exist is said before anything is announced; once the branch's invoice printer is
// corrected (Parámetros de la sucursal sets it for the session), the same window prints there. The
// ticket printer on a file in a missing folder is refused the same way before the ticket is laid
// out.
TEST_F(RutasImpresionTest, AReportWindowReadsTheBranchsPrinterWhenImprimirIsClicked)
{
    for (auto* p : report::openPreviews()) p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString pdf = suite->ruta("corregida.pdf");
    const QString carpeta = suite->ruta("no-existe");
    const QString sinCarpeta = carpeta + "/facturas.pdf";
    QFile::remove(pdf);
    const size_t antes = prepara({}, "NoExiste", 0, 0, 0);
    G().FacturaaTicket = 0;
    ASSERT_TRUE(venta::ImprimeFacturaGrabada(5, "F", {}, prompts)) << prompts.messages().join("|").toStdString();
    QPointer<report::Preview> v = qobject_cast<report::Preview*>(report::openPreviews().value(0));
    ASSERT_TRUE(v);

    QStringList cajas = pulsaImprimir(v);
    ASSERT_EQ(cajas.size(), 1) << cajas.join("|").toStdString();
    EXPECT_TRUE(cajas[0].startsWith("La factura F5 quedó grabada, pero no se imprimió: ")) << cajas[0].toStdString();
    EXPECT_TRUE(cajas[0].contains("NoExiste")) << cajas[0].toStdString();
    EXPECT_TRUE(dialogo.isEmpty() && destino.isEmpty()) << dialogo.toStdString() << destino.toStdString();

    G().Printer1 = "file://" + sinCarpeta;
    cajas = pulsaImprimir(v);
    ASSERT_EQ(cajas.size(), 1) << cajas.join("|").toStdString();
    EXPECT_TRUE(cajas[0].contains("xiste la carpeta " + carpeta + " del archivo " + sinCarpeta)) << cajas[0].toStdString();
    EXPECT_TRUE(dialogo.isEmpty() && destino.isEmpty()) << dialogo.toStdString() << destino.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta));

    G().Printer1 = "file://" + pdf;
    cajas = pulsaImprimir(v);
    EXPECT_TRUE(cajas.isEmpty()) << cajas.join("|").toStdString();
    EXPECT_EQ(destino, "FA 0005 se imprimirá en el archivo " + pdf + ".");
    EXPECT_TRUE(lee(pdf).startsWith("%PDF"));
    EXPECT_FALSE(reporttest::pdfText(pdf).trimmed().isEmpty());
    v->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    prepara("file://" + sinCarpeta, {}, 0, 0, 1);
    EXPECT_FALSE(ImprimeTicketAvisando(5, prompts, true));
    ASSERT_EQ(prompts.messages().size(), 1) << prompts.messages().join("|").toStdString();
    EXPECT_TRUE(prompts.messages()[0].startsWith("El ticket 5 quedó grabado, pero no se imprimió: ")) << prompts.messages()[0].toStdString();
    EXPECT_TRUE(prompts.messages()[0].contains("xiste la carpeta " + carpeta + " del archivo " + sinCarpeta))
        << prompts.messages()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta));
    EXPECT_EQ(suite->oyente.espera(antes + 1, 500).size(), antes);
}

// No ticket printer set and no default queue: each path that sends receipt text says one whole
// message naming its document, with no hole where the printer's name would go.
TEST_F(RutasImpresionTest, WithNoTicketPrinterEachFailureIsOneWholeMessage)
{
    ASSERT_TRUE(print::ImpresoraPredeterminada().isEmpty());
    for (Ruta ruta : {Ruta::Ticket, Ruta::Reimpresion, Ruta::Comprobante, Ruta::Corte, Ruta::Prueba}) {
        SCOPED_TRACE(nombre(ruta));
        const size_t antes = prepara({}, {}, 0, 0, 0);
        EXPECT_FALSE(imprime(ruta, QString()));
        const QStringList mensajes = prompts.messages().filter(QRegularExpression("^(?!pulso cajon desact$)"));
        ASSERT_EQ(mensajes.size(), 1) << prompts.messages().join("|").toStdString();
        EXPECT_TRUE(mensajes[0].startsWith(documento(ruta))) << mensajes[0].toStdString();
        EXPECT_TRUE(mensajes[0].contains("No hay impresora de tickets ni impresora predeterminada", Qt::CaseInsensitive))
            << mensajes[0].toStdString();
        for (const char* hueco : {" en.", " en ,", "\"\"", "  "})
            EXPECT_FALSE(mensajes[0].contains(hueco)) << mensajes[0].toStdString();
        EXPECT_EQ(suite->oyente.espera(0, 0).size(), antes);
    }
}

// A fresh demo folder prints nowhere real: its ticket, invoice and report printers are files inside
// it, so a first sale, its invoice and a report leave what they printed there and no job reaches a
// queue of the machine.
TEST_F(RutasImpresionTest, ADemoFolderPrintsIntoItsOwnFiles)
{
    QTemporaryDir demo;
    datasetup::Options o;
    o.dataFolder = demo.filePath("datos");
    o.demo = true;
    QString error;
    ASSERT_TRUE(datasetup::createDataFolder(o, &error)) << error.toStdString();
    QStringList impresoras;
    {
        auto b = db::Database::open(datasetup::rutaSucursal(o.dataFolder, corto), datasetup::claveArchivos());
        ASSERT_TRUE(b);
        const auto p = b->selectOne("SELECT Printer1, Printer2, Printer3 FROM Parametros");
        ASSERT_TRUE(p && !p->empty());
        for (int i = 0; i < 3; ++i) impresoras << p->value(i).toString();
    }
    for (const QString& i : impresoras) {
        EXPECT_TRUE(i.startsWith(QDir(o.dataFolder).absolutePath() + "/")) << i.toStdString();
        EXPECT_TRUE(print::EsArchivo(i)) << i.toStdString();
    }
    const size_t antes = prepara(impresoras[2], impresoras[0], 0, 0, 1);

    ASSERT_TRUE(ImprimeTicketAvisando(5, prompts, true)) << prompts.messages().join("|").toStdString();
    G().FacturaaTicket = 0;
    ASSERT_TRUE(venta::ImprimeFacturaGrabada(5, "F", {report::Destination::Printer, impresoras[0], {}, {}}, prompts))
        << prompts.messages().join("|").toStdString();
    ASSERT_TRUE(reporte(impresoras[1])) << prompts.messages().join("|").toStdString();

    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("|").toStdString();
    const QByteArray ticket = lee(impresoras[2]);
    EXPECT_TRUE(ticket.contains("TOTAL")) << ticket.toStdString();
    EXPECT_EQ(ticket.count(kPulso), 1);
    EXPECT_TRUE(lee(impresoras[0]).startsWith("%PDF"));
    EXPECT_TRUE(reporttest::pdfText(impresoras[1]).contains("REPORTE DE PRUEBA"));
    EXPECT_EQ(suite->oyente.espera(antes + 1, 1500).size(), antes);
}
