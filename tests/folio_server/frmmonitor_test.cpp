/*
 * Tests the folio print server's monitor window against a fixture's data folder. The fixture
 * builds the form on its address file with scripted prompts. It swaps the folder dialog for a
 * lambda that records the start folder and title and returns `elegido`, and swaps printing for one
 * that always succeeds, then starts the monitor. Tests drive serving with `monitor().Tick()` and
 * the branch change with clicks on `cmdBuscar`, queuing inputs and answers beforehand. A last test
 * checks that a server question shows in front of a minimised window.
 */
#include "campos_visibles.h"
#include "fixture.h"

#include "folio_server/forms/frmmonitor.h"
#include "platform/system/system.h"
#include "platform/ui/al_frente.h"
#include "testutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace tarvex;

class FrmMonitorTest : public ServidorTest {
protected:
    void SetUp() override {
        ServidorTest::SetUp();
        // A fatal failure in the base setup leaves the fixture's folders and prompts unusable, so
        // nothing is built on them.
        if (HasFatalFailure()) return;
        frm = std::make_unique<frmMonitor>(rutaDireccion(), prompts);
        // Each click on `cmdBuscar` calls this in place of a real dialog, so a test sets `elegido`
        // before clicking and reads back what the form passed.
        frm->setEligeCarpeta([this](const QString& inicio, const QString& titulo) {
            inicioDialogo = inicio;
            tituloDialogo = titulo;
            return elegido;
        });
        // Every invoice reports Impresa, so no tick in these tests stops on a print question.
        frm->monitor().setImpresor([](Sucursal&, qint64) { return Impresion{ResultadoFactura::Impresa, {}}; });
        // A start that is not Listo aborts the test here, before any check relies on a served
        // branch.
        ASSERT_EQ(frm->monitor().IniciaMonitor(), Arranque::Listo);
    }
    Direccion direccion() {
        Direccion d;
        // Reads the address file as written on disk, independent of the form's own state; a failed
        // read is reported and a default value returned.
        EXPECT_TRUE(LeeDireccion(rutaDireccion(), &d, nullptr));
        return d;
    }

    std::unique_ptr<frmMonitor> frm;
    QString elegido, inicioDialogo, tituloDialogo;
};

TEST_F(FrmMonitorTest, ShowsTheServedBranchItsCountersAndTheLog) {
    EXPECT_EQ(frm->windowTitle(), "Monitor de Folios.");
    frm->show();
    EXPECT_TRUE(testutil::CadaCampoSeVeEntero(frm.get()));
    EXPECT_EQ(frm->lblAdm->text(), "Matriz en " + data);
    EXPECT_TRUE(frm->chkimpresora->isChecked());
    EXPECT_EQ(frm->DBGrid1->rowCount(), 9);
    EXPECT_EQ(frm->DBGrid1->horizontalHeaderItem(1)->text(), "ValorFolio");

    // 1 is served on the first tick; 3 is not consecutive, so the second tick waits for 2 and
    // leaves one request pending.
    encola(4, 1);
    encola(4, 3);
    frm->monitor().Tick();
    EXPECT_EQ(frm->List1->count(), 1);
    EXPECT_EQ(frm->List1->item(0)->text(), "Atendida la solicitud para folio 4 valor= 1");
    frm->monitor().Tick();
    EXPECT_EQ(frm->Label1->text(), "Esperando folio 2");
    EXPECT_EQ(frm->lblPendientes->text(), "En espera: 1");
    EXPECT_EQ(frm->Label2->text(), "2");

    // The box drives the report destination: unchecked, invoices go to Preview.
    frm->chkimpresora->setChecked(false);
    EXPECT_EQ(frm->monitor().destino().destino, report::Destination::Preview);
}

TEST_F(FrmMonitorTest, ChangeOfBranchAsksConfirmsAndShowsTheNewBranch) {
    agregaSucursal2();
    // The data folder itself is chosen; a folder without the central file is refused before the
    // branch is asked, and its name stays in sight.
    const QString suelta = tmp.filePath("suelta");
    ASSERT_TRUE(QDir().mkpath(suelta + "/Base de datos/Sucursales/Matriz"));
    size_t preguntas = 0;
    // A loose folder with only the branch layout, the data folder's subfolder and the branch
    // folder itself are each refused. Each click adds exactly one message and no input, so
    // `preguntas` counts along with `asked()`.
    for (const QString& mala : {suelta, data + "/Base de datos", data + "/Base de datos/Sucursales/Matriz"}) {
        elegido = mala;
        ++preguntas;
        QTest::mouseClick(frm->cmdBuscar, Qt::LeftButton);
        EXPECT_EQ(frm->lblAdm->text(), mala);
        EXPECT_TRUE(prompts.lastMessage().startsWith("La carpeta " + mala + " no es una carpeta de datos"))
            << prompts.lastMessage().toStdString();
        EXPECT_EQ(prompts.asked().size(), preguntas);  // the message alone: no branch asked
    }
    EXPECT_EQ(inicioDialogo, data);
    EXPECT_EQ(tituloDialogo, "Carpeta de datos a administrar.");
    EXPECT_EQ(direccion().CarpetaBase, data);

    // Out of range, then No at the confirmation: nothing changes.
    elegido = data + "/";
    // `elegido` stays set, so each click reopens the same flow and only the queued input changes:
    // "20" is out of range and "dos" is not an integer.
    prompts.pushInput("20");
    frm->cmdBuscar->click();
    EXPECT_EQ(prompts.lastMessage(), "El valor del numero de sucursal esta fuera del rango.");
    prompts.pushInput("dos");
    frm->cmdBuscar->click();
    EXPECT_EQ(prompts.lastMessage(), "El numero de sucursal debe ser un numero entero.");
    prompts.pushInput("2");
    prompts.pushAnswer(ui::Answer::No);
    frm->cmdBuscar->click();
    EXPECT_EQ(prompts.asked().back().text, "Se va intentar establecer la nueva ruta a administrar, continuar ?");
    EXPECT_EQ(prompts.asked().back().title, "Confirmar.");
    EXPECT_EQ(direccion().NumSucursal, 1);
    EXPECT_TRUE(frm->monitor().ServicioActivo());

    // Cancelled dialog or input: nothing asked further.
    const size_t antes = prompts.asked().size();
    // An empty input ends the flow: only the input prompt itself is counted and no confirmation
    // follows.
    prompts.pushInput("");
    frm->cmdBuscar->click();
    EXPECT_EQ(prompts.asked().size(), antes + 1);

    prompts.pushInput("2");
    prompts.pushAnswer(ui::Answer::Yes);
    frm->cmdBuscar->click();
    EXPECT_EQ(direccion().NumSucursal, 2);
    EXPECT_EQ(direccion().CarpetaBase, data);  // the chosen folder, without its trailing separator
    EXPECT_EQ(frm->lblAdm->text(), "Norte en " + data);
    EXPECT_EQ(frm->DBGrid1->rowCount(), 9);
    EXPECT_TRUE(frm->monitor().ServicioActivo());

    // Another data folder altogether: the server follows it and serves its branch 1.
    elegido = otraCarpetaDatos();
    prompts.pushInput("1");
    prompts.pushAnswer(ui::Answer::Yes);
    frm->cmdBuscar->click();
    EXPECT_EQ(direccion().CarpetaBase, elegido);
    EXPECT_EQ(direccion().NumSucursal, 1);
    EXPECT_EQ(frm->lblAdm->text(), "Matriz en " + elegido);
    EXPECT_TRUE(frm->monitor().ServicioActivo());
    // The lock follows the server to the new folder's branch 1, and the one for branch 2 of the
    // old folder is released.
    EXPECT_TRUE(sys::isLockHeld(sys::printServerLockPath(elegido, 1)));
    EXPECT_FALSE(sys::isLockHeld(sys::printServerLockPath(data, 2)));
}


// The server runs behind the counter's window, often minimised: its questions (a failed print:
// retry?) come in front of every window, not hidden with its own.
TEST(PreguntasAlFrente, AQuestionOfTheServerShowsInFrontWhileItsWindowIsMinimised) {
    QWidget ventana;
    ventana.showMinimized();
    ui::QtPrompts prompts(&ventana);
    // This setting applies to every later question, so it is turned off again at the end of the
    // test.
    ui::PreguntasAlFrente(true);
    Qt::WindowFlags banderas;
    QWidget* padre = &ventana;
    bool visible = false;
    // The callback runs on the box while it is shown modally, records its flags, parent and
    // visibility, then clicks Cancel to end the question.
    testutil::EnVentanaModal<QMessageBox>([&](QMessageBox* caja) {
        banderas = caja->windowFlags();
        padre = caja->parentWidget();
        visible = caja->isVisible();
        caja->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(prompts.question(QStringLiteral("¿Desea reintentar?"), QStringLiteral("Tarvex"), true, false),
              ui::Answer::Cancel);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(banderas.testFlag(Qt::WindowStaysOnTopHint));
    // No parent: the box is not hidden along with the minimised window.
    EXPECT_EQ(padre, nullptr);
    ui::PreguntasAlFrente(false);
}
