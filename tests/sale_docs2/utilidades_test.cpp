/*
 * Tests the shell's utility commands by queueing answers in scripted prompts: reprinting a saved
 * ticket or invoice by letter and number, setting the invoice counter by hand, opening an
 * electronic invoice PDF by name, and moving the data folder. Each prompt answer is pushed before
 * the call that consumes it, and a call with nothing queued sees an empty answer, which the
 * commands treat as cancel. Tests that change process-wide state (printer output, reprint
 * destination, program-finished flag and notices) restore it at their end so later tests start
 * clean.
 */
#include "fixture.h"

#include "apps/setup/datasetup.h"
#include "printing/envio.h"
#include "shell/avisos.h"
#include "sale/recuperacion.h"
#include "shell/estado.h"
#include "shell/utilidades_menu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using shell::ResultadoReimpresion;

// Adds to Docs2Test a helper that builds a fresh application folder from the schema directory,
// used by the data-folder tests.
class Utilidades : public Docs2Test {
protected:
    ::testing::AssertionResult CreaCarpetaApp(const QString& app) {
        // Returns an AssertionResult so that ASSERT_TRUE shows createAppFolder's error text when
        // building the folder fails.
        datasetup::Options o;
        o.appFolder = app;
        o.schemaDir = QStringLiteral(DOCS2_SCHEMA_DIR);
        QString error;
        if (datasetup::createAppFolder(o, &error)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << error.toStdString();
    }
};

TEST_F(Utilidades, ReprintsASavedTicketAndInvoice) {
    // Ticket 21 and invoice 5 have the same customer, total and date and differ only by letter and
    // number, so a reprint must pick the document by both.
    ASSERT_TRUE(bd().exec(QStringLiteral("INSERT INTO Venta (Numero, Tipo, Cliente, Total, Descuento, Fecha, "
                                         "Pagacon, FormaPago) VALUES (21, 'T', 'XAXX010101000', 20, 0, "
                                         "'2026-12-09 10:00:00', 20, 1), (5, 'F', 'XAXX010101000', 20, 0, "
                                         "'2026-12-09 10:00:00', 20, 1)")));
    // Each sale gets one detail line of 2 units at 10; the number follows the letter (T gives 21,
    // F gives 5), producing the "2 x 10.00 = 20.00" line checked on the ticket.
    for (const char* t : {"T", "F"})
        ASSERT_TRUE(bd().exec(QStringLiteral("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, "
                                             "PrecioUnit) VALUES (?, ?, ?, 2, 10)"),
                              {QString::fromLatin1(t) == QLatin1String("T") ? 21 : 5, QString::fromLatin1(t), clave(0)}));

    QStringList impreso;
    // Captures each printed text in impreso instead of sending it to a device, and always reports
    // success.
    EstableceSalidaImpresor([&](const QString& texto, int) {
        impreso << texto;
        return print::Resultado{true, {}};
    });
    // Invoices reprint to a PDF in the temporary folder, so the test can check the file was
    // written with content.
    venta::DestinoImpresion pdf;
    pdf.destino = report::Destination::Pdf;
    pdf.archivoPdf = tmp.filePath(QStringLiteral("f5.pdf"));
    venta::InstalaReimpresion(pdf);

    // A number without its letter would print ticket 5 of "15": refused, as is a bare letter.
    for (const char* malo : {"15", "F", "F-2"}) {
        prompts.pushInput(QString::fromUtf8(malo));
        EXPECT_EQ(shell::RFactura_Click(prompts), ResultadoReimpresion::NoValido) << malo;
    }
    // None of the refused entries reached the printer.
    EXPECT_TRUE(impreso.isEmpty());
    prompts.pushInput(QStringLiteral("t21"));
    EXPECT_EQ(shell::RFactura_Click(prompts), ResultadoReimpresion::Ticket) << prompts.messages().join('|').toStdString();
    ASSERT_EQ(impreso.size(), 1);
    EXPECT_TRUE(impreso[0].contains(QStringLiteral("21")));
    EXPECT_TRUE(impreso[0].contains(QStringLiteral("2 x 10.00 = 20.00"))) << impreso[0].toStdString();

    prompts.pushInput(QStringLiteral("F5"));
    EXPECT_EQ(shell::RFactura_Click(prompts), ResultadoReimpresion::Factura) << prompts.messages().join('|').toStdString();
    EXPECT_GT(QFileInfo(pdf.archivoPdf).size(), 0);

    // With the print server on, the invoice becomes a request and the ticket still prints here.
    G().UsarServidorImp = 1;
    prompts.pushInput(QStringLiteral("F5"));
    EXPECT_EQ(shell::RFactura_Click(prompts), ResultadoReimpresion::Solicitada);
    // The invoice reprint queued exactly one request row carrying these values instead of writing
    // the PDF here.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT count(*) FROM Solicitafolios WHERE FolioSolicita = 4 AND valordev = 5")), 1);
    prompts.pushInput(QStringLiteral("T21"));
    EXPECT_EQ(shell::RFactura_Click(prompts), ResultadoReimpresion::Ticket);
    EXPECT_EQ(impreso.size(), 2);
    // The ticket reprint printed locally and added no request row of its own.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT count(*) FROM Solicitafolios WHERE FolioSolicita = 6")), 0);
    // Restores the default printer output and reprint destination for the tests that follow.
    EstableceSalidaImpresor(nullptr);
    shell::EstableceReimpresion({});
}

TEST_F(Utilidades, FolioSetByHand) {
    // Zero is accepted as a counter value.
    prompts.pushInput(QStringLiteral("0"));
    EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::Actualizado);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El valor del folio quedo actualizado a 0"));
    // Negative and non-numeric entries get the same refusal message and leave the counter
    // untouched.
    for (const char* malo : {"-3", "abc"}) {
        prompts.pushInput(QString::fromUtf8(malo));
        EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::NoValido) << malo;
        EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8("El valor que tecleó para el folio no es válido."));
    }
    EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::Cancelado);  // no answer: cancel
    prompts.pushInput(QStringLiteral("120"));
    EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::Actualizado);
    // With FacturaE off the value goes to counter 1 and counter 8 stays at 0; switching FacturaE
    // on sends the next value to counter 8 instead.
    EXPECT_EQ(folio(1), 120);
    EXPECT_EQ(folio(8), 0);
    G().FacturaE = true;
    prompts.pushInput(QStringLiteral("30"));
    EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::Actualizado);
    EXPECT_EQ(folio(8), 30);

    // Below the highest invoice of its kind the counter would change nothing: refused, and said so.
    ASSERT_TRUE(bd().exec(QStringLiteral("INSERT INTO Venta (Numero, Tipo, Cliente, Total) VALUES "
                                         "(50, 'E', 'XAXX010101000', 1), (400, 'F', 'XAXX010101000', 1)")));
    // 49 is below the stored electronic invoice 50, so it is refused; the message names the stored
    // 50 and the next number 51.
    prompts.pushInput(QStringLiteral("49"));
    EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::MenorQueGuardado);
    EXPECT_EQ(folio(8), 30);
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral(" 50,"))) << prompts.lastMessage().toStdString();
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("51"))) << prompts.lastMessage().toStdString();
    prompts.pushInput(QStringLiteral("50"));  // equal: the next one is 51 either way
    EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::Actualizado);
    EXPECT_EQ(folio(8), 50);
    G().FacturaE = false;
    // Only letter-F invoices bound counter 1: 399 is below invoice 400 and is refused, counter
    // staying at 120.
    prompts.pushInput(QStringLiteral("399"));
    EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::MenorQueGuardado);
    EXPECT_EQ(folio(1), 120);
    // The largest 32-bit int is accepted and stored exactly.
    prompts.pushInput(QStringLiteral("2147483647"));
    EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::Actualizado);
    EXPECT_EQ(folio(1), 2147483647);

    // With the branch description pointing nowhere the branch data cannot be found; no input is
    // queued, yet the result is SinSucursal rather than Cancelado.
    G().DescripcionC[1] = QStringLiteral("NoExiste");
    EXPECT_EQ(shell::EFolioF(prompts, espera), shell::ResultadoFolio::SinSucursal);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("No se encontraron los archivos de datos para la sucursal."));
}

TEST_F(Utilidades, PdfNameMustBeAPlainExistingFile) {
    G().CarpetaPDF = tmp.filePath(QStringLiteral("pdfs"));
    ASSERT_TRUE(QDir().mkpath(G().CarpetaPDF));
    // CFDI123.pdf is the only file inside CarpetaPDF; secreto.pdf sits outside it, one level up.
    QFile f(G().CarpetaPDF + QStringLiteral("/CFDI123.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile fuera(tmp.filePath(QStringLiteral("secreto.pdf")));
    ASSERT_TRUE(fuera.open(QIODevice::WriteOnly));
    fuera.close();

    QStringList abiertos;
    // Records each path it is asked to open and reports success, so the test can count how many
    // files were opened.
    auto abre = [&](const QString& ruta) { abiertos << ruta; return true; };
    // A wildcard, path climbing with either separator, and a name whose file does not exist are
    // each refused with one message and return an empty path.
    for (const char* malo : {"*.pdf", "/../../secreto.pdf", "..\\secreto.pdf", "124.pdf"}) {
        prompts.pushInput(QString::fromUtf8(malo));
        EXPECT_EQ(shell::openFactE(prompts, abre), QString()) << malo;
    }
    EXPECT_EQ(prompts.messages().size(), 4);
    EXPECT_EQ(shell::openFactE(prompts, abre), QString());  // cancelled: nothing, no message
    EXPECT_EQ(prompts.messages().size(), 4);
    // The typed "123.pdf" resolves to CFDI123.pdf inside CarpetaPDF, and that is the one path
    // handed to the opener.
    prompts.pushInput(QStringLiteral("123.pdf"));
    EXPECT_EQ(shell::openFactE(prompts, abre), G().CarpetaPDF + QStringLiteral("/CFDI123.pdf"));
    EXPECT_EQ(abiertos.size(), 1);
}

}  // namespace

namespace {

TEST_F(Utilidades, DataFolderMovedOnlyWhenConfirmed) {
    const QString app = tmp.filePath(QStringLiteral("app"));
    ASSERT_TRUE(CreaCarpetaApp(app));
    // Reads the terminal's data folder from Direccion.db in the application folder; an empty
    // string if that file cannot be opened.
    auto direccion = [&] {
        auto bd = db::Database::open(app + QStringLiteral("/Direccion.db"));
        return bd ? bd->scalar(QStringLiteral("SELECT Direccion FROM Dir"))->toString() : QString();
    };
    // The print server of the application folder follows the terminal's folder and keeps its branch.
    const QString servidor = app + QStringLiteral("/Plovix/Direccion.db");
    // Reads the print server's folder and branch as "folder|branch"; empty if the file cannot be
    // opened or has no row.
    auto delServidor = [&] {
        auto bd = db::Database::open(servidor);
        const auto f = bd ? bd->selectOne(QStringLiteral("SELECT Direccion, Sucursal FROM Direccion")) : std::nullopt;
        return f && !f->empty() ? f->text(QStringLiteral("Direccion")) + QStringLiteral("|") +
                                      f->text(QStringLiteral("Sucursal"))
                                : QString();
    };
    {
        // Branch 3 is set beforehand so the successful move can show the server keeps its branch.
        auto bd = db::Database::open(servidor);
        ASSERT_TRUE(bd && bd->exec(QStringLiteral("UPDATE Direccion SET Sucursal = 3")));
    }
    const QString antes = direccion();
    const QString servidorAntes = delServidor();
    // Stands in for the folder picker, answering the data folder with a trailing slash; the stored
    // folder is expected without that slash.
    auto elige = [&](const QString&) { return data + QStringLiteral("/"); };

    // A picker that returns an empty string is a cancel: nothing is asked or written.
    EXPECT_FALSE(shell::CambiaDireccion(prompts, [](const QString&) { return QString(); }, app));
    // Answering No to the confirmation leaves both files as they were and the program running.
    prompts.pushAnswer(ui::Answer::No);
    EXPECT_FALSE(shell::CambiaDireccion(prompts, elige, app));
    EXPECT_EQ(direccion(), antes);
    EXPECT_EQ(delServidor(), servidorAntes);
    EXPECT_FALSE(shell::ProgramaTerminado());

    // A server configuration that cannot take the folder: neither file changes, and it is named.
    {
        auto bd = db::Database::open(servidor);
        // Renaming the table leaves the server configuration unable to take the new folder.
        ASSERT_TRUE(bd && bd->exec(QStringLiteral("ALTER TABLE Direccion RENAME TO Otra")));
    }
    prompts.pushAnswer(ui::Answer::Yes);
    // The failure names the server configuration and its folder, and the terminal's own folder is
    // not changed either, so the two files stay in step.
    EXPECT_FALSE(shell::CambiaDireccion(prompts, elige, app));
    EXPECT_TRUE(prompts.lastMessage().contains(QString::fromUtf8("configuración del servidor de impresión")) &&
                prompts.lastMessage().contains(QStringLiteral("Plovix")))
        << prompts.lastMessage().toStdString();
    EXPECT_EQ(direccion(), antes);
    EXPECT_FALSE(shell::ProgramaTerminado());
    {
        auto bd = db::Database::open(servidor);
        // Restores the table name so the confirmed move can succeed.
        ASSERT_TRUE(bd && bd->exec(QStringLiteral("ALTER TABLE Otra RENAME TO Direccion")));
    }

    prompts.pushAnswer(ui::Answer::Yes);
    // A confirmed move writes the folder to both files, keeps the server's branch 3, updates
    // CarpetaDatos and marks the program finished.
    EXPECT_TRUE(shell::CambiaDireccion(prompts, elige, app));
    EXPECT_EQ(direccion(), data);
    EXPECT_EQ(delServidor(), data + QStringLiteral("|3"));
    EXPECT_EQ(G().CarpetaDatos, data);
    EXPECT_TRUE(shell::ProgramaTerminado());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QString::fromUtf8("El cambio de carpeta de datos quedó hecho")));
    // Clears the finished flag and notices so later tests do not see this move.
    shell::ReiniciaAvisos();
}

// A folder that is no data folder is refused before the question and before anything is written:
// Dir keeps the folder it had, so the next start does not go to the recovery.
TEST_F(Utilidades, AFolderWithoutTheDataFilesIsRefusedBeforeAnythingIsWritten) {
    const QString app = tmp.filePath(QStringLiteral("app"));
    ASSERT_TRUE(CreaCarpetaApp(app));
    auto direccion = [&] {
        auto bd = db::Database::open(app + QStringLiteral("/Direccion.db"));
        return bd ? bd->scalar(QStringLiteral("SELECT Direccion FROM Dir"))->toString() : QString();
    };
    const QString antes = direccion();
    const QString vacia = tmp.filePath(QStringLiteral("vacia"));
    ASSERT_TRUE(QDir().mkpath(vacia));
    // This folder has the database subfolder but none of the data files inside it.
    const QString sinBase = tmp.filePath(QStringLiteral("sin base"));
    ASSERT_TRUE(QDir().mkpath(sinBase + QStringLiteral("/Base de datos")));
    // Emptying Empresa makes the real data folder fail only on the missing company data.
    ASSERT_TRUE(central().exec(QStringLiteral("DELETE FROM Empresa")));

    struct Caso {
        QString carpeta;
        const char* motivo;
    };
    const Caso casos[] = {
        {vacia, "no es una carpeta de datos"},
        {sinBase + QStringLiteral("/"), "no es una carpeta de datos"},
        {tmp.filePath(QStringLiteral("no existe")), "no es una carpeta de datos"},
        {data, "no tiene los datos de la empresa"},
    };
    for (const Caso& c : casos) {
        // Cleared per case so the message count and the asked list cover this case alone.
        prompts.clear();
        // Yes is queued only so that an unexpected question would go ahead; the loop below checks
        // no question was asked.
        prompts.pushAnswer(ui::Answer::Yes);  // never asked
        EXPECT_FALSE(shell::CambiaDireccion(prompts, [&](const QString&) { return c.carpeta; }, app))
            << c.carpeta.toStdString();
        for (const auto& a : prompts.asked())
            EXPECT_NE(a.kind, ui::ScriptedPrompts::Asked::Question) << a.text.toStdString();
        // Exactly one message per case: its reason, ending with the fixed sentence saying the
        // folder was not changed.
        ASSERT_EQ(prompts.messages().size(), 1) << c.carpeta.toStdString();
        EXPECT_TRUE(prompts.lastMessage().contains(QString::fromUtf8(c.motivo)) &&
                    prompts.lastMessage().endsWith(QString::fromUtf8("No se cambió la carpeta de datos.")))
            << prompts.lastMessage().toStdString();
        EXPECT_EQ(direccion(), antes);
        EXPECT_FALSE(shell::ProgramaTerminado());
    }
    shell::ReiniciaAvisos();
}

}  // namespace
