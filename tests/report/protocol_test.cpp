/*
 * Exercises the report-parameter table, the parameter prompt window and the CorreReporte run that
 * ties them to a template, a query and a destination. The table tests fill and read the global
 * parameter slots directly. The prompt tests build frmSolicParametros over that table and watch
 * each edit land back in it, with G().ParamCancelado carrying the accept or close answer. The
 * ReportProtocol fixture writes a small Prueba template into the data folder and builds a
 * PDF-bound request, and each test changes one field to reach one ResultadoReporte. TearDown
 * closes preview windows so that counts of open previews start from zero in the next test.
 */
#include "campos_visibles.h"
#include "fixture.h"
#include "pdftext.h"

#include "printing/forms/frmSolicParametros.h"
#include "printing/reporte.h"
#include "printing/reporte_parametros.h"
#include "platform/report/progress.h"
#include "platform/report/report.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "testutil.h"

#include <QComboBox>
#include <QDateEdit>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace printing;

namespace {

// Loads three parameters, one for each editor the prompt shows: a date as day/month/year text, a
// combo whose stored "1" picks item 1 of kDestinos (Impresora), and a text with a non-ASCII letter
// and an apostrophe.
void llenaTabla() {
    LimpiaParametrosReporte();
    AgregaParametroReporte("FechaIni", "01/12/2026", "Fecha Inicial del Rango.", "Fecha");
    AgregaParametroReporte("Imprimira", "1", "Indica hacia donde se mostrara la informacion del reporte.",
                           "Combo");
    AgregaParametroReporte("Texto", QString::fromUtf8("Año'1"), "Un texto.", "Texto");
}

// Combo items in index order, so index 0 reads back as Pantalla and index 1 as Impresora.
const QStringList kDestinos{"Pantalla", "Impresora"};

// After closing, DeferredDelete events are flushed so objects scheduled with deleteLater are
// destroyed now rather than on a later event-loop turn.
void cierraVistas() {
    for (auto* p : report::openPreviews())
        p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// Clearing the table sets ParamCancelado to 1, so a prompt that never answers counts as cancelled.
TEST(ReportParameters, TableFillsFromTheTopAndDropsTheSeventh) {
    LimpiaParametrosReporte();
    EXPECT_EQ(G().ParamCancelado, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(AgregaParametroReporte(QString("P%1").arg(i), QString::number(i), "", "Texto"));
    // The table holds six slots; the seventh add returns false, stores nothing and leaves the
    // count at 6.
    EXPECT_FALSE(AgregaParametroReporte("P6", "6", "", "Texto"));
    EXPECT_EQ(NumParametrosReporte(), 6);
    EXPECT_EQ(ObtenerParametroReporte("P5"), "5");
    EXPECT_EQ(ObtenerParametroReporte("P6"), "");
    EXPECT_EQ(ObtenerParametroReporte("p5"), "");  // exact name only

    LimpiaParametrosReporte();
    // A repeated name takes a second slot (count 2), but lookup returns the first match, so the
    // later value is never read.
    AgregaParametroReporte("Dup", "primero", "", "Texto");
    AgregaParametroReporte("Dup", "segundo", "", "Texto");
    EXPECT_EQ(ObtenerParametroReporte("Dup"), "primero");
    EXPECT_EQ(NumParametrosReporte(), 2);
}

// The list shows rows in table order with row 0 selected, so the date editor is the one visible at
// first.
TEST(ReportPrompt, ListsRowsShowsEditorsAndAcceptsUnvisitedCombo) {
    llenaTabla();
    frmSolicParametros frm(kDestinos);
    frm.show();
    EXPECT_TRUE(testutil::CadaCampoSeVeEntero(&frm));
    ASSERT_EQ(frm.lstParametros->count(), 3);
    EXPECT_EQ(frm.lstParametros->item(1)->text(), "Imprimira");
    EXPECT_EQ(frm.lstParametros->currentRow(), 0);
    EXPECT_TRUE(frm.dtControl->isVisible());
    EXPECT_FALSE(frm.txtControl->isVisible());
    EXPECT_EQ(frm.dtControl->date(), QDate(2026, 12, 1));
    EXPECT_EQ(frm.lblDescripcion->text(), "Fecha Inicial del Rango.");

    frm.lstParametros->setCurrentRow(2);
    EXPECT_TRUE(frm.txtControl->isVisible());
    EXPECT_FALSE(frm.dtControl->isVisible());
    EXPECT_EQ(frm.txtControl->text(), QString::fromUtf8("Año'1"));
    // Edits go into the table as they are typed, before any Accept, so ObtenerParametroReporte
    // already sees the new text.
    frm.txtControl->clear();
    QTest::keyClicks(frm.txtControl, "nuevo");
    EXPECT_EQ(ObtenerParametroReporte("Texto"), "nuevo");

    // Accept sets ParamCancelado to 0 and also stores the combo row it never visited, as its shown
    // item text rather than its index.
    QTest::mouseClick(frm.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(G().ParamCancelado, 0);
    // Never opened, yet the report reads the item the list would show.
    EXPECT_EQ(ObtenerParametroReporte("Imprimira"), "Impresora");
    EXPECT_EQ(ObtenerParametroReporte("FechaIni"), "01/12/2026");
}

// Picking combo index 0 stores the item text, and a date set on the editor is stored as
// dd/MM/yyyy: 30 Nov 2026 becomes "30/11/2026".
TEST(ReportPrompt, ComboAndDateEditsAreStoredAndCloseCancels) {
    llenaTabla();
    frmSolicParametros frm(kDestinos);
    frm.show();
    frm.lstParametros->setCurrentRow(1);
    ASSERT_TRUE(frm.cmbParam->isVisible());
    EXPECT_EQ(frm.cmbParam->currentText(), "Impresora");
    frm.cmbParam->setCurrentIndex(0);
    EXPECT_EQ(ObtenerParametroReporte("Imprimira"), "Pantalla");
    frm.lstParametros->setCurrentRow(0);
    frm.dtControl->setDate(QDate(2026, 11, 30));
    EXPECT_EQ(ObtenerParametroReporte("FechaIni"), "30/11/2026");

    QTest::mouseClick(frm.cmdCerrar, Qt::LeftButton);
    EXPECT_EQ(G().ParamCancelado, 1);  // edited values stay, the caller stops on the flag
    EXPECT_FALSE(frm.isVisible());
}

TEST(ReportPrompt, WholeDateTypedWithSlashesIsTheDate) {
    llenaTabla();
    frmSolicParametros frm(kDestinos);
    frm.show();
    ASSERT_TRUE(frm.dtControl->isVisible());
    // Typed from the day on, slashes and all, as a person writes it.
    frm.dtControl->setSelectedSection(QDateTimeEdit::DaySection);
    // The slashes are typed as keys along with the digits; the editor's text must come out exactly
    // as typed, so a skipped or doubled section would show here.
    QTest::keyClicks(frm.dtControl, "10/12/2025");
    EXPECT_EQ(frm.dtControl->text(), "10/12/2025");
    QTest::mouseClick(frm.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(ObtenerParametroReporte("FechaIni"), "10/12/2025");
}

// The click is arranged before SolicitaParametros opens its modal window; Close then makes it
// return false and Accept makes it return true.
TEST(ReportPrompt, ModalPromptAnswersThroughTheFlag) {
    llenaTabla();
    testutil::EnVentanaModal<frmSolicParametros>([](frmSolicParametros* frm) { frm->cmdCerrar->click(); });
    EXPECT_FALSE(SolicitaParametros(kDestinos));
    testutil::EnVentanaModal<frmSolicParametros>([](frmSolicParametros* frm) { frm->cmdAceptar->click(); });
    EXPECT_TRUE(SolicitaParametros(kDestinos));
}

class ReportProtocol : public DataFolderTest {
protected:
    // A small template beside the shipped ones.
    void SetUp() override {
        DataFolderTest::SetUp();
        // SetUp runs every step in order, and an ASSERT failure in it ends SetUp early before the
        // template is written.
        GuardaFilasLeidas(true);  // the rows are read back
        // The template is written as Prueba.html while prueba() asks for prueba.HTML.
        QFile f(QDir(data).filePath("Reports/Prueba.html"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The placeholders come from different sources: company and branch from the run itself,
        // Extra from the datos callback, Desde from the formulas callback, and the filas section
        // repeats once for each row read.
        f.write("<p>{{NombreEmpresa}} / {{Sucursal}} / {{Extra}} / {{Desde}}</p>"
                "{{#filas}}<p>{{Nombre}}</p>{{/filas}}");
    }
    void TearDown() override {
        cierraVistas();
        DataFolderTest::TearDown();
    }
    // The two barcode values bind to the two ? placeholders in order, and ORDER BY fixes the row
    // order the template prints.
    SolicitudReporte prueba() {
        SolicitudReporte s;
        s.archivo = "prueba.HTML";  // the letter case of the name does not matter
        s.titulo = "Prueba";
        s.sql = "SELECT Nombre FROM Producto WHERE CodigodeBarras IN (?, ?) ORDER BY Nombre";
        s.valores = {"7501000000011", "7501000000028"};
        s.destino = report::Destination::Pdf;
        s.archivoPdf = pdf("prueba.pdf");
        return s;
    }
};

TEST_F(ReportProtocol, MissingTemplateShowsItsFullPathAndStops) {
    // Slot 4 is filled beforehand so that any clearing of the formulas would show after the failed
    // run.
    FormulasReporte().set(4, "Previa", "sigue");
    SolicitudReporte s = prueba();
    s.archivo = "NoExiste.html";
    bool pidio = false;
    s.parametros = [&] { pidio = true; return true; };
    EXPECT_EQ(CorreReporte(s, prompts), ResultadoReporte::SinPlantilla);
    ASSERT_EQ(prompts.messages().size(), 1);
    // The message carries the full path under RutaReportes, not the bare name from the request.
    EXPECT_EQ(prompts.lastMessage(),
              "No se encontro el archivo: " + QDir(shell::RutaReportes()).filePath("NoExiste.html"));
    // The parameter callback is never called once the file is missing.
    EXPECT_FALSE(pidio);
    EXPECT_EQ(FormulasReporte().text(4), "Previa='sigue'");  // nothing else happened
    EXPECT_FALSE(QFile::exists(s.archivoPdf));

    prompts.clear();
    // ExisteArchivo reports the path exactly as it was given.
    EXPECT_FALSE(ExisteArchivo(data + "/Reports/Otra.html", prompts));
    EXPECT_EQ(prompts.lastMessage(), "No se encontro el archivo: " + data + "/Reports/Otra.html");
    // A lowercase reports folder is accepted even though the folder was written as Reports.
    EXPECT_TRUE(ExisteArchivo(data + "/reports/factura.html", prompts));
}

TEST_F(ReportProtocol, PermissionBranchFileAndPromptAreCheckedInOrder) {
    SolicitudReporte s = prueba();
    // Permission 45 is not granted, so the run stops at the first check with a Critical message.
    s.permiso = 45;
    EXPECT_EQ(CorreReporte(s, prompts), ResultadoReporte::SinPermiso);
    EXPECT_EQ(prompts.lastMessage(), "Usted no tiene acceso a esta parte del sistema.");
    EXPECT_EQ(prompts.asked().back().icon, ui::Icon::Critical);

    G().PermisosUsuario[45] = true;
    // With permission granted, a branch named SinArchivo fails the next check, and the run still
    // writes no PDF.
    G().DescripcionC[1] = "SinArchivo";
    prompts.clear();
    EXPECT_EQ(CorreReporte(s, prompts), ResultadoReporte::SinSucursal);
    EXPECT_EQ(prompts.lastMessage(), "No se encontraron los archivos de datos para la sucursal.");
    EXPECT_EQ(prompts.asked().back().icon, ui::Icon::Critical);

    G().DescripcionC[1] = "Matriz";
    // Slot 3 is set before a prompt that returns false, to show that cancelling leaves earlier
    // formulas in place.
    FormulasReporte().set(3, "Anterior", 1);
    s.parametros = [] { return false; };
    EXPECT_EQ(CorreReporte(s, prompts), ResultadoReporte::Cancelado);
    EXPECT_TRUE(FormulasReporte().has("Anterior"));  // a cancelled prompt clears nothing
    EXPECT_FALSE(QFile::exists(s.archivoPdf));
}

TEST_F(ReportProtocol, RunStartsFreshAndFillsCompanyValues) {
    SolicitudReporte a = prueba();
    // The prompt callback refills the table and clears the flag itself, as an accepted prompt
    // would.
    a.parametros = [] {
        LimpiaParametrosReporte();
        AgregaParametroReporte("FechaIni", "01/12/2026", "", "Fecha");
        G().ParamCancelado = 0;
        return true;
    };
    a.formulas = [](const db::Rows& filas, report::Formulas& f) {
        f.set(2, "Desde", ObtenerParametroReporte("FechaIni"));
        // filas.size() is 2 because both barcodes match one product each, so slot 9 reads
        // "Filas=2".
        f.set(9, "Filas", static_cast<int>(filas.size()));
    };
    a.datos = [](const db::Rows&, QVariantMap& d) { d.insert("Extra", QString::fromUtf8("Ñandú")); };
    ASSERT_EQ(CorreReporte(a, prompts), ResultadoReporte::Hecho) << prompts.lastMessage().toStdString();
    // Slots 0 and 1 are filled by the run itself: the company name, and the branch with a
    // "Sucursal: " prefix.
    EXPECT_EQ(FormulasReporte().text(0), QString::fromUtf8("NombreEmpresa='PAPELERÍA LA ÚTIL'"));
    EXPECT_EQ(FormulasReporte().text(1), "Sucursal='Sucursal: Matriz'");
    EXPECT_EQ(FormulasReporte().text(9), "Filas=2");
    const QString texto = reporttest::pdfText(a.archivoPdf);
    EXPECT_TRUE(texto.contains(QString::fromUtf8("PAPELERÍA LA ÚTIL / Sucursal: Matriz / Ñandú / 01/12/2026")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("CUADERNO PROF"));

    // The next report sets neither printer, destination nor slot 9: none is left over.
    SolicitudReporte b = prueba();
    b.destino = report::Destination::Preview;
    b.impresora.clear();
    b.archivoPdf.clear();
    ASSERT_EQ(CorreReporte(b, prompts), ResultadoReporte::Hecho);
    // Neither callback-set slot survives into run b, so the formulas are cleared when each run
    // starts.
    EXPECT_FALSE(FormulasReporte().has("Filas"));
    EXPECT_FALSE(FormulasReporte().has("Desde"));
    // UltimaSolicitud reflects run b alone: Preview, with no printer and no PDF path carried over
    // from run a.
    EXPECT_EQ(UltimaSolicitud().destination, report::Destination::Preview);
    EXPECT_TRUE(UltimaSolicitud().printer.isEmpty());
    EXPECT_TRUE(UltimaSolicitud().pdfPath.isEmpty());
    EXPECT_EQ(report::openPreviews().size(), 1);
}

TEST_F(ReportProtocol, RowsGivenByTheCallerStandInForTheQuery) {
    SolicitudReporte s = prueba();
    // The table does not exist, so reaching Hecho proves the supplied rows replaced the query.
    s.sql = "SELECT * FROM TablaQueNoEsta";  // not run
    s.filas = std::make_shared<db::Rows>(db::Rows{db::Row({"Nombre"}, {QString::fromUtf8("CAFÉ D'ORO")})});
    ASSERT_EQ(CorreReporte(s, prompts), ResultadoReporte::Hecho) << prompts.lastMessage().toStdString();
    EXPECT_TRUE(reporttest::pdfText(s.archivoPdf).contains(QString::fromUtf8("CAFÉ D'ORO")));

    // An empty row set stops the run with SinDatos and shows avisoSinDatos as the message.
    s.filas = std::make_shared<db::Rows>();
    s.avisoSinDatos = "No hay datos.";
    EXPECT_EQ(CorreReporte(s, prompts), ResultadoReporte::SinDatos);
    EXPECT_EQ(prompts.lastMessage(), "No hay datos.");
}

// Esc while the query still runs breaks the query off: a read that would never end stops.
TEST_F(ReportProtocol, EscStopsAQueryStillRunning) {
    SolicitudReporte s = prueba();
    // The recursive CTE has no stop condition, so count(*) never returns unless the read is broken
    // off.
    s.sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) AS Nombre FROM n";
    // The query has no placeholders, so the two barcode values are removed.
    s.valores.clear();
    {
        // Scoped to this one run, so the Esc helper is gone before the PDF check below.
        reporttest::EscOnProgress esc;
        EXPECT_EQ(CorreReporte(s, prompts), ResultadoReporte::Cancelado) << prompts.lastMessage().toStdString();
    }
    EXPECT_FALSE(QFile::exists(s.archivoPdf));
}

// A run of two documents holds one cancel from its prompt to its last page: an Esc that comes as
// the first document's read ends (from the read's own thread, before any wait window) stops that
// document before its window or its file, and the second is not read at all. Without a run around
// it, a document's run holds its own, and an Esc it already read stops no later run.
TEST_F(ReportProtocol, AnEscAsTheFirstDocumentsReadEndsStopsTheRunBeforeAnyWindow) {
    // A shown top-level widget receives the Esc key event that the datos callback posts.
    QWidget principal;
    principal.show();
    // Both the Preview and the Pdf destinations must stop the same way.
    for (const auto destino : {report::Destination::Preview, report::Destination::Pdf}) {
        SCOPED_TRACE(int(destino));
        std::atomic<int> leidas{0};
        SolicitudReporte a = prueba(), b = prueba();
        a.destino = b.destino = destino;
        a.datos = [&](const db::Rows&, QVariantMap&) {
            ++leidas;
            // Posted rather than sent, because datos runs on the read thread and the event must be
            // handled on the window's thread.
            QCoreApplication::postEvent(&principal, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        };
        b.datos = [&](const db::Rows&, QVariantMap&) { ++leidas; };
        {
            const report::RunCancel corrida;  // as a menu item of two documents holds it
            EXPECT_EQ(CorreReporte(a, prompts), ResultadoReporte::Cancelado);
            // The run's cancel object records the stop, so document b is refused before its read
            // and leidas stays at 1.
            EXPECT_TRUE(corrida.stopped());
            EXPECT_EQ(CorreReporte(b, prompts), ResultadoReporte::Cancelado);
        }
        EXPECT_EQ(leidas, 1);
        EXPECT_TRUE(report::openPreviews().isEmpty());
        EXPECT_FALSE(QFile::exists(a.archivoPdf));
        // Leaving the block clears the current run, so no cancel object is left behind for later
        // runs.
        EXPECT_EQ(report::RunCancel::current(), nullptr);
        // Without a run around it, b completes even though an Esc was already handled.
        b.datos = nullptr;
        EXPECT_EQ(CorreReporte(b, prompts), ResultadoReporte::Hecho) << prompts.lastMessage().toStdString();
        cierraVistas();
        QFile::remove(b.archivoPdf);
    }
}

TEST_F(ReportProtocol, QueryErrorIsShownNotRun) {
    SolicitudReporte s = prueba();
    s.sql = "SELECT * FROM TablaQueNoEsta";
    EXPECT_EQ(CorreReporte(s, prompts), ResultadoReporte::ErrorDatos);
    // The message keeps a fixed prefix and must not carry the driver's raw "no such table" text.
    EXPECT_TRUE(prompts.lastMessage().startsWith("No se pudieron leer los datos del reporte: "));
    EXPECT_FALSE(prompts.lastMessage().contains("no such table")) << prompts.lastMessage().toStdString();
    EXPECT_FALSE(QFile::exists(s.archivoPdf));
}

// The query and the lines are made off the window's thread: its timers keep running, a modal
// "Leyendo..." dialog shows and Esc there stops the report. Reports that run one after the other
// open a step apart, and a window's rows are let go when it closes.
TEST_F(ReportProtocol, RowsAreMadeOffTheWindowThreadWhichStaysResponsive) {
    // Closes earlier previews so the count of two below starts from zero.
    cierraVistas();
    SolicitudReporte s = prueba();
    s.destino = report::Destination::Preview;
    // datos blocks until suelta is set, or until 30000 ms pass, so a missed Esc fails the test
    // instead of hanging it.
    std::atomic<bool> suelta{false};
    QThread* hilo = nullptr;
    s.datos = [&](const db::Rows&, QVariantMap&) {
        hilo = QThread::currentThread();
        QElapsedTimer t;
        t.start();
        while (!suelta && t.elapsed() < 30000)
            QThread::msleep(5);
    };
    int ticks = 0;
    QString etiqueta;
    QTimer reloj;
    // A 20 ms timer on the window thread; ticks above 5 while datos blocks show that the thread
    // kept handling events.
    reloj.setInterval(20);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible() && etiqueta.isEmpty()) {
                etiqueta = d->labelText();
                QTest::keyClick(d, Qt::Key_Escape);
                suelta = true;
            }
    });
    reloj.start();
    EXPECT_EQ(CorreReporte(s, prompts), ResultadoReporte::Cancelado);
    reloj.stop();
    // datos ran on a thread other than the test's window thread.
    EXPECT_NE(hilo, QThread::currentThread());
    EXPECT_GT(ticks, 5);
    EXPECT_EQ(etiqueta, "Leyendo los datos del reporte...");
    EXPECT_TRUE(report::openPreviews().isEmpty());

    s.datos = [](const db::Rows& filas, QVariantMap& d) { d.insert("lineas", int(filas.size())); };
    ASSERT_EQ(CorreReporte(s, prompts), ResultadoReporte::Hecho) << prompts.lastMessage().toStdString();
    ASSERT_EQ(CorreReporte(s, prompts), ResultadoReporte::Hecho) << prompts.lastMessage().toStdString();
    const auto abiertas = report::openPreviews();
    ASSERT_EQ(abiertas.size(), 2);
    // The second preview opens 32 pixels right and 32 pixels down from the first.
    EXPECT_EQ(abiertas[1]->pos() - abiertas[0]->pos(), QPoint(32, 32));
    // The last request keeps its rows and data while its window is open.
    EXPECT_EQ(UltimaSolicitud().rows.size(), 2u);
    EXPECT_EQ(UltimaSolicitud().data.value("lineas").toInt(), 2);
    cierraVistas();
    // Closing the previews releases the rows and data held by the last request.
    EXPECT_TRUE(UltimaSolicitud().rows.empty());
    EXPECT_TRUE(UltimaSolicitud().data.isEmpty());
}
