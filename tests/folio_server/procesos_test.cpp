// The real print server serving while a terminal stores invoices in the same branch file.

#include "fixture.h"

#include "platform/system/system.h"
#include "platform/ui/filechooser.h"
#include "apps/setup/datasetup.h"
#include "sale/documentos.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/servidor_impresion.h"
#include "shell/sucursal.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

QString programa() { return testutil::binDir() + "/Plovix/tarvex"; }

// The processes running the print server of application folder `app` (as a terminal starts it:
// <app>/Plovix/tarvex), by their process ids.
std::vector<qint64> servidoresDe(const QString& app) {
    const QByteArray ruta = QFile::encodeName(QDir(app).absoluteFilePath("Plovix/tarvex"));
    std::vector<qint64> pids;
    for (const QString& d : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = d.toLongLong(&ok);
        if (!ok) continue;
        QFile f("/proc/" + d + "/cmdline");
        if (!f.open(QIODevice::ReadOnly)) continue;
        QFile estado("/proc/" + d + "/stat");
        const bool zombi = estado.open(QIODevice::ReadOnly) && estado.readAll().contains(") Z ");
        if (f.readAll().split('\0').value(0) == ruta && !zombi) pids.push_back(pid);
    }
    return pids;
}

// This test process as a terminal of application folder `app`: its prompts and folder chooser are
// scripted, and everything is put back when it goes.
struct Terminal {
    explicit Terminal(const QString& app) : antes(qgetenv("QUORVEL_HOME")) {
        qputenv("QUORVEL_HOME", QFile::encodeName(app));
        shell::CierraConexiones();
        ReiniciaEstado();
        shell::ReiniciaAvisos();
        shell::OlvidaServidoresIniciados();
        ui::setDefaultPrompts(&prompts);
        ui::setDefaultFileChooser(&elige);
    }
    ~Terminal() {
        shell::CierraConexiones();
        shell::ReiniciaAvisos();
        ui::setDefaultPrompts(nullptr);
        ui::setDefaultFileChooser(nullptr);
        qputenv("QUORVEL_HOME", antes);
    }
    QByteArray antes;
    ui::ScriptedPrompts prompts;
    ui::ScriptedFileChooser elige;
};

}  // namespace

class ProcesosTest : public ServidorTest {
protected:
    void SetUp() override {
        ServidorTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QFileInfo::exists(programa())) << programa().toStdString();
        pdfs = tmp.filePath("pdf");
        ASSERT_TRUE(QDir().mkpath(pdfs));
        ASSERT_TRUE(bd->exec("UPDATE Parametros SET PrefijoFact = 'B'"));
    }
    void inicia(QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEX_HOME", app + "/Plovix");
        env.insert("TARVEX_PDF", pdfs);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(programa(), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // An invoice stored as the sale screen does: lines captured, then the save with its request.
    qint64 vende(int i) {
        sale::DocumentoPorGuardar doc;
        db::Error e;
        EXPECT_TRUE(bd->exec("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, "
                             "PrecioUnit, Iva, Terminal) VALUES (0, 'F', (SELECT MIN(ClaveProducto) "
                             "FROM Producto), ?, 10, 16, '1')",
                             {i + 1}, &e))
            << e.message.toStdString();
        doc.Lineas.push_back(bd->lastInsertId());
        doc.Total = (i + 1) * 10.0;
        sale::PorGuardar g;
        g.Clase = sale::ClaseDocumento::Factura;
        g.Encabezado.Sucursal = 1;
        g.Encabezado.Terminal = 1;
        g.Encabezado.Cliente = "XAXX010101000";
        g.Encabezado.IVAP = 16;
        g.Encabezado.FormaPagoSel[1] = 1;
        g.Encabezado.ImportesPago[1] = doc.Total;
        g.Documentos.push_back(doc);
        g.Solicitud = sale::SolImprimeFactura;
        db::LockWait espera;
        espera.timeoutMs = 20000;
        const sale::Guardado r = sale::GuardaDocumento(*bd, g, espera);
        EXPECT_TRUE(r.ok) << r.error.message.toStdString();
        return r.NumeroDocumento();
    }
    void TearDown() override {
        // Servers a terminal started are detached: they go with the test.
        for (qint64 pid : servidoresDe(app)) ::kill(pid_t(pid), SIGTERM);
        for (int i = 0; i < 100 && !servidoresDe(app).empty(); ++i) QThread::msleep(50);
        ServidorTest::TearDown();
    }
    bool esperaCandado(const QString& carpeta) {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 20000 && !sys::isLockHeld(sys::printServerLockPath(carpeta, 1))) QThread::msleep(50);
        return sys::isLockHeld(sys::printServerLockPath(carpeta, 1));
    }
    QString pdfs;
};

TEST_F(ProcesosTest, InvoicesSavedAtATerminalPrintInNumberOrderAndASecondServerLeaves) {
    QProcess servidor;
    inicia(servidor);
    QElapsedTimer arranque;
    arranque.start();
    while (arranque.elapsed() < 20000 && !sys::isLockHeld(sys::printServerLockPath(data, 1)))
        QThread::msleep(50);
    ASSERT_TRUE(sys::isLockHeld(sys::printServerLockPath(data, 1)));

    constexpr int kFacturas = 6;
    std::vector<qint64> numeros;
    for (int i = 0; i < kFacturas; ++i) {
        numeros.push_back(vende(i));
        QThread::msleep(60);
    }
    ASSERT_EQ(numeros, (std::vector<qint64>{1, 2, 3, 4, 5, 6}));

    // A second start on the same folder and branch ends at once and touches nothing.
    QProcess segundo;
    inicia(segundo);
    EXPECT_TRUE(segundo.waitForFinished(15000));
    EXPECT_EQ(segundo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segundo.exitCode(), 0);

    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 60000 && !cola().empty()) QThread::msleep(100);
    EXPECT_TRUE(cola().empty());

    std::vector<QDateTime> horas;
    for (qint64 n : numeros) {
        const QFileInfo f(pdfs + QString("/Factura-B%1.pdf").arg(n, 6, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.exists()) << f.filePath().toStdString();
        horas.push_back(f.lastModified());
    }
    for (size_t i = 1; i < horas.size(); ++i) EXPECT_LE(horas[i - 1], horas[i]) << "factura " << i + 1;
    EXPECT_EQ(QDir(pdfs).entryList(QDir::Files).size(), static_cast<qsizetype>(kFacturas));
    EXPECT_EQ(servidor.state(), QProcess::Running);

    servidor.terminate();
    if (!servidor.waitForFinished(5000)) {
        servidor.kill();
        servidor.waitForFinished(5000);
    }
}

// The machine's shutdown while the server waits on its retry question (the invoice could not be
// printed): it ends at once and orderly, even when it was started with the request to end
// ignored, and the question's answers are not taken: the request stays queued and the lock is free.
TEST_F(ProcesosTest, TheRequestToEndEndsTheServerWithItsRetryQuestionOpen) {
    ASSERT_TRUE(QFile::remove(data + "/Reports/Factura.html"));
    guardaFactura(1);
    encola(4, 1);
    QProcess servidor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVEX_HOME", app + "/Plovix");
    env.insert("TARVEX_PDF", pdfs);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    servidor.setProcessEnvironment(env);
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // As a service manager may leave it: the request ignored from its parent.
    servidor.start("/bin/sh", {"-c", "trap '' TERM HUP INT; exec \"$0\"", programa()});
    ASSERT_TRUE(servidor.waitForStarted(10000));
    QElapsedTimer arranque;
    arranque.start();
    while (arranque.elapsed() < 20000 && !sys::isLockHeld(sys::printServerLockPath(data, 1)))
        QThread::msleep(50);
    ASSERT_TRUE(sys::isLockHeld(sys::printServerLockPath(data, 1)));
    // The first tick fails on the missing template and asks.
    QThread::msleep(1500);
    ASSERT_EQ(servidor.state(), QProcess::Running);

    servidor.terminate();
    const bool termino = servidor.waitForFinished(10000);
    if (!termino) {
        servidor.kill();
        servidor.waitForFinished(5000);
    }
    ASSERT_TRUE(termino);
    EXPECT_EQ(servidor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(servidor.exitCode(), 0);
    EXPECT_EQ(cola(), (std::vector<std::pair<int, qint64>>{{4, 1}}));
    EXPECT_FALSE(sys::isLockHeld(sys::printServerLockPath(data, 1)));
    EXPECT_TRUE(QDir(pdfs).entryList(QDir::Files).isEmpty());
}

// The data folder moved as the shop's integrator does it, with the print server on: the server the
// terminal starts on the old folder ends saying why and the terminal hears it; the folder question
// points both the terminal and its print server at the new folder, the server started then prints
// a queued invoice, and starts of other terminals start no second server.
TEST_F(ProcesosTest, AMovedDataFolderIsFollowedByThePrintServerAfterTheFolderQuestion) {
    ASSERT_TRUE(bd->exec("UPDATE Parametros SET UsarServidorImp = 1"));
    bd.reset();
    db::Database::closeAll(datasetup::rutaSucursal(data, "Matriz"));
    db::Database::closeAll(datasetup::rutaBDCodigos(data));
    const QString movida = tmp.filePath("tienda movida");
    ASSERT_TRUE(QDir().rename(data, movida));
    const QByteArray pdfAntes = qgetenv("TARVEX_PDF");
    qputenv("TARVEX_PDF", QFile::encodeName(pdfs));
    {
        Terminal t(app);
        QString motivo;
        bool termino = false;
        ASSERT_TRUE(shell::IniciaServidorImpresion(data, 1, &motivo)) << motivo.toStdString();
        EXPECT_FALSE(shell::IniciaServidorImpresion(data, 1, &motivo, 15000, &termino));
        EXPECT_TRUE(termino);
        EXPECT_EQ(motivo, "No existe la carpeta de datos: " + data);
        EXPECT_TRUE(servidoresDe(app).empty());
        EXPECT_FALSE(QFile::exists(sys::printServerReportPath(app + "/Plovix")));  // told once

        // The terminal starts: the central file is not there, the folder question takes the new one.
        t.prompts.pushAnswer(ui::Answer::Yes);
        t.prompts.pushInput(QString::fromLatin1(shell::kPalabraRuta));
        t.elige.push(movida);
        EXPECT_FALSE(shell::LeeDireccion(app) && shell::LecturasArranque());
        EXPECT_TRUE(shell::ProgramaTerminado());
        EXPECT_EQ(t.prompts.lastMessage(), "Cambio hecho. Ejecute de nuevo el programa.")
            << t.prompts.messages().join("|").toStdString();
        shell::DireccionServidor d;
        ASSERT_TRUE(shell::LeeDireccionServidor(app + "/Plovix/Direccion.db", &d, nullptr));
        EXPECT_EQ(d.CarpetaBase, movida);
        EXPECT_EQ(d.NumSucursal, 1);
        for (const QString& m : t.prompts.messages()) EXPECT_FALSE(m.contains("servidor de impresión")) << m.toStdString();
    }
    // The reads on the new folder started its print server.
    ASSERT_TRUE(esperaCandado(movida));
    EXPECT_EQ(servidoresDe(app).size(), 1u);

    // Two more terminals start (each a new program that started no server itself): none is started.
    for (int i = 0; i < 2; ++i) {
        Terminal t(app);
        QString motivo = "?";
        EXPECT_FALSE(shell::IniciaServidorImpresion(movida, 1, &motivo, shell::kEsperaServidorMs));
        EXPECT_TRUE(motivo.isEmpty()) << motivo.toStdString();
    }

    db::OpenOptions oo;
    oo.password = datasetup::claveArchivos();
    oo.centralPath = datasetup::rutaBDCodigos(movida);
    bd = db::Database::open(datasetup::rutaSucursal(movida, "Matriz"), oo);
    ASSERT_TRUE(bd);
    ASSERT_TRUE(bd->exec("UPDATE Parametros SET PrefijoFact = 'B'"));
    const qint64 n = vende(0);
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 30000 && !cola().empty()) QThread::msleep(100);
    EXPECT_TRUE(cola().empty());
    EXPECT_TRUE(QFileInfo::exists(pdfs + QString("/Factura-B%1.pdf").arg(n, 6, 10, QLatin1Char('0'))));
    EXPECT_EQ(servidoresDe(app).size(), 1u);
    qputenv("TARVEX_PDF", pdfAntes);
}

// A server that cannot serve ends with status 2 and leaves why beside itself, started by a terminal
// or by hand; a terminal whose print server is configured for another folder or branch starts none
// and says which.
TEST_F(ProcesosTest, AServerThatCannotServeEndsAndTheTerminalIsTold) {
    struct Caso {
        shell::DireccionServidor configuracion;
        QString motivo;
    };
    const QString falta = tmp.filePath("no hay");
    const Caso casos[] = {
        {{falta, 1}, "No existe la carpeta de datos: " + falta},
        {{data, 7}, "No existe la sucursal 7"},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(shell::EscribeDireccionServidor(rutaDireccion(), c.configuracion, nullptr));
        QProcess servidor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEX_HOME", app + "/Plovix");
        env.insert("TARVEX_MINIMIZADO", "1");
        servidor.setProcessEnvironment(env);
        servidor.start(programa(), {});
        ASSERT_TRUE(servidor.waitForFinished(15000));
        EXPECT_EQ(servidor.exitCode(), 2);
        EXPECT_EQ(QString::fromUtf8(servidor.readAllStandardError()).trimmed(), c.motivo);
        QFile informe(sys::printServerReportPath(app + "/Plovix"));
        ASSERT_TRUE(informe.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(informe.readAll()), c.motivo);
        EXPECT_FALSE(sys::isLockHeld(sys::printServerLockPath(data, c.configuracion.NumSucursal)));

        // The terminal that started it tells the counter, as the queued invoice waits.
        Terminal t(app);
        G().CarpetaDatos = c.configuracion.CarpetaBase;
        G().SucursalActual = c.configuracion.NumSucursal;
        G().UsarServidorImp = 1;
        EXPECT_EQ(shell::AvisoServidorImpresion(false), "");  // started
        for (int i = 0; i < 300 && !servidoresDe(app).empty(); ++i) QThread::msleep(50);
        ASSERT_TRUE(servidoresDe(app).empty());
        EXPECT_EQ(shell::AvisoServidorImpresion(), QString::fromUtf8("El servidor de impresión terminó: %1. Lo que se "
                                                                     "mande a imprimir en el servidor quedará en espera "
                                                                     "hasta que se corrija y se inicie de nuevo.")
                                                       .arg(c.motivo));
        for (int i = 0; i < 300 && !servidoresDe(app).empty(); ++i) QThread::msleep(50);
        EXPECT_TRUE(servidoresDe(app).empty());
    }

    // Configured for another folder or branch than the terminal's: nothing is started.
    ASSERT_TRUE(shell::EscribeDireccionServidor(rutaDireccion(), {data, 1}, nullptr));
    const QString otra = otraCarpetaDatos();
    Terminal t(app);
    QString motivo;
    EXPECT_FALSE(shell::IniciaServidorImpresion(otra, 1, &motivo));
    EXPECT_TRUE(motivo.contains("indica la carpeta de datos " + data) && motivo.contains(otra)) << motivo.toStdString();
    EXPECT_FALSE(shell::IniciaServidorImpresion(data, 2, &motivo));
    EXPECT_TRUE(motivo.contains("indica la sucursal 1")) << motivo.toStdString();
    // The same folder spelled another way is the same folder.
    EXPECT_TRUE(shell::IniciaServidorImpresion(data + "/../datos/", 1, &motivo)) << motivo.toStdString();
    EXPECT_TRUE(esperaCandado(data));
    EXPECT_EQ(servidoresDe(app).size(), 1u);
}
