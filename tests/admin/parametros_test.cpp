// Branch parameters: the load rules (Nulls, zero keys, layouts and flags out of range), a load-save
// round trip, every bad value refused with the row untouched, the tax push, the SQL console's
// refusals and runs on both files, and the form driven offscreen.

#include "fixture.h"

#include "admin/consola.h"
#include "admin/forms/frmparamsuc.h"
#include "admin/parametros.h"
#include "ataques_sql.h"
#include "testutil.h"
#include "capture_control/ccaptura.h"
#include "sale/folios.h"
#include "catalogs/forms/frmclientes.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/forms/formas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace admin;

namespace {

// Fila dumps the branch's Parametros row as text, so a test can compare the row before and after.
// Carga reads the row through CargaParametros and fails the test if an error comes back.
class ParametrosTest : public AdminTest {
protected:
    QStringList Fila() { return Filas(*suc, "SELECT * FROM Parametros"); }
    ValoresParametros Carga()
    {
        ValoresParametros v;
        QString error;
        EXPECT_TRUE(CargaParametros(*suc, &v, &error)) << error.toStdString();
        return v;
    }
};

}  // namespace

// Stores Nulls, zero keys and out-of-range numbers in the branch row, then checks the value the
// loader makes of each.
TEST_F(ParametrosTest, LoadOfNullsZeroKeysAndValuesOutsideTheirLists)
{
    ASSERT_TRUE(suc->exec("UPDATE Parametros SET MaxDescuentoFact = NULL, Printer1 = NULL, EncTicket = NULL, "
                          "OpenCDrawer = NULL, BDefault = NULL, NTimesCajon = NULL, MetodoImpresion = NULL, "
                          "Formatoticket = NULL, PreguntaCompVenta = NULL, tecla1ticket = NULL, tecla2ticket = 0, "
                          "ListaPrecioDef = NULL"));
    ValoresParametros v = Carga();
    EXPECT_EQ(v.MaxDescuentoFact, "");
    EXPECT_EQ(v.Printer1, "");
    EXPECT_EQ(v.EncTicket, "");
    EXPECT_FALSE(v.OpenCDrawer);
    // A Null BDefault loads as -1, meaning no choice, while a Null pulse count loads as "0".
    EXPECT_EQ(v.BDefault, -1);
    EXPECT_EQ(v.NTimesCajon, "0");
    EXPECT_EQ(v.MetodoImpresion, -1);
    EXPECT_EQ(v.Formatoticket, -1);
    EXPECT_EQ(v.PreguntaCompVenta, 0);
    EXPECT_EQ(v.ListaPrecioDef, "0");
    // Key 1 (Null) and key 2 (zero) come back as 17 and 18, the same numbers as keys 4 and 5. A
    // missing or zero key therefore loads as its default.
    EXPECT_EQ(v.teclas, (std::array<QString, 6>{"17", "18", "84", "17", "18", "68"}));

    ASSERT_TRUE(suc->exec("UPDATE Parametros SET Formatoticket = 3, ControlCaja = 2, FacturaE = -1, BDefault = 0, "
                          "CodigosPTicket = 3, MetodoImpresion = 7, PreguntaCompES = 2, VerDesctoVenta = 5, "
                          "tecla3ticket = 65, ListaPrecioDef = 9, IVA = 8"));
    v = Carga();
    // Each field has its own fallback: Formatoticket 3 becomes 1, MetodoImpresion 7 becomes -1,
    // and ListaPrecioDef 9 becomes "0".
    EXPECT_EQ(v.Formatoticket, 1);
    EXPECT_FALSE(v.ControlCaja);
    EXPECT_FALSE(v.FacturaE);
    EXPECT_EQ(v.BDefault, -1);
    // CodigosPTicket 3 and PreguntaCompES 2 are kept as stored, unlike ControlCaja 2, which loads
    // as false, and VerDesctoVenta 5, which loads as 0.
    EXPECT_EQ(v.CodigosPTicket, 3);
    EXPECT_EQ(v.MetodoImpresion, -1);
    EXPECT_EQ(v.PreguntaCompES, 2);
    EXPECT_EQ(v.VerDesctoVenta, 0);
    EXPECT_EQ(v.teclas[2], "65");
    EXPECT_EQ(v.ListaPrecioDef, "0");
    EXPECT_EQ(v.IVA, "8");
}

// The row holds values that test a round trip: a printer name with non-ASCII letters, a header
// with a doubled quote, and a negative EspT. Saving what was loaded must give back the same row.
TEST_F(ParametrosTest, LoadThenSaveLeavesTheRowAsItWas)
{
    ASSERT_TRUE(suc->exec("UPDATE Parametros SET tecla1ticket = 17, tecla2ticket = 18, tecla3ticket = 84, "
                          "tecla4ticket = 17, tecla5ticket = 18, tecla6ticket = 68, Printer3 = 'Caja Ñandú', "
                          "EncTicket = 'Tienda ''La Güera''', ListaPrecioDef = 2, EspT = -5"));
    const QStringList antes = Fila();
    QString error;
    ASSERT_TRUE(GuardaParametros(*suc, Carga(), &error)) << error.toStdString();
    // Compared as text, so any change of value, type or spelling shows.
    EXPECT_EQ(Fila(), antes);
}

// Flags stored as 2 load as they do, but save as 0, since only 0 or 1 is written. With GenAgregar
// on, MDescripcion saves as 1 even when set to false.
TEST_F(ParametrosTest, SaveStoresOnlyFlagsZeroOrOneAndGenericLinesForceTheDescription)
{
    ASSERT_TRUE(suc->exec("UPDATE Parametros SET ControlCaja = 2, PreguntaCompES = 2"));
    ValoresParametros v = Carga();
    v.GenAgregar = true;
    v.MDescripcion = false;
    v.Formatoticket = 1;
    QString error;
    ASSERT_TRUE(GuardaParametros(*suc, v, &error)) << error.toStdString();
    auto f = suc->selectOne("SELECT * FROM Parametros");
    EXPECT_EQ(f->integer("ControlCaja"), 0);
    EXPECT_EQ(f->integer("PreguntaCompES"), 0);  // a greyed box is not a granted flag
    EXPECT_EQ(f->integer("MDescripcion"), 1);
    EXPECT_EQ(f->integer("GenAgregar"), 1);
    EXPECT_EQ(f->integer("tecla1ticket"), 17);  // the defaults shown are stored
    EXPECT_EQ(f->integer("Formatoticket"), 1);
}

TEST_F(ParametrosTest, EachBadValueIsRefusedByNameAndTheRowStaysUnchanged)
{
    const QStringList antes = Fila();
    const ValoresParametros bueno = Carga();
    // que labels the case in failure output, cambia spoils one value of the copy, and nombra is
    // the field name the refusal must mention.
    struct Caso {
        const char* que;
        std::function<void(ValoresParametros&)> cambia;
        const char* nombra;
    } casos[] = {
        {"IVA abc", [](auto& v) { v.IVA = "abc"; }, "I.V.A:"},
        {"IVA 16.5", [](auto& v) { v.IVA = "16.5"; }, "I.V.A:"},
        {"IVA 300", [](auto& v) { v.IVA = "300"; }, "I.V.A:"},
        {"IVA empty", [](auto& v) { v.IVA = ""; }, "I.V.A:"},
        {"DescMaxFact 150", [](auto& v) { v.MaxDescuentoFact = "150"; }, "DescMaxFact:"},
        {"TFuente 0", [](auto& v) { v.TFuente = "0"; }, "Tamaño Fuente:"},
        {"EspT 40000", [](auto& v) { v.EspT = "40000"; }, "EspT:"},
        {"Ajuste 256", [](auto& v) { v.Ajuste = "256"; }, "Ajuste:"},
        {"NPulso -1", [](auto& v) { v.NTimesCajon = "-1"; }, "NPulsoCajon:"},
        {"list price 4", [](auto& v) { v.ListaPrecioDef = "4"; }, "LPreciosxDefault:"},
        {"key 300", [](auto& v) { v.teclas[4] = "300"; }, "Activa Ticket"},
        {"no code set", [](auto& v) { v.CodigosPTicket = -1; }, "códigos"},
        {"no method", [](auto& v) { v.MetodoImpresion = -1; }, "método"},
    };
    // Each case starts from a copy of the good load, so only its one bad value differs. The IVA
    // cases show that letters, a fraction, 300 and an empty text are all refused.
    for (const Caso& c : casos) {
        ValoresParametros v = bueno;
        c.cambia(v);
        QString error;
        EXPECT_FALSE(GuardaParametros(*suc, v, &error)) << c.que;
        EXPECT_TRUE(error.startsWith("Error al guardar. ")) << c.que;
        // fromUtf8 because some field names carry accents or ñ.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.nombra))) << c.que << ": " << error.toStdString();
    }
    // After every refused save the row reads the same as before, so no case wrote part of it.
    EXPECT_EQ(Fila(), antes);
}

// Every product is taxed at 16 except the lowest key, which is made exempt. The push to 8 must
// leave that one at 0.
TEST_F(ParametrosTest, TaxPushChangesTaxedProductsAndLeavesExemptOnes)
{
    ASSERT_TRUE(central->exec("UPDATE Producto SET IVA = 16"));
    ASSERT_TRUE(central->exec("UPDATE Producto SET IVA = 0 WHERE ClaveProducto = (SELECT MIN(ClaveProducto) FROM Producto)"));
    const int exentos = central->scalar("SELECT COUNT(*) FROM Producto WHERE IVA = 0")->toInt();
    ASSERT_EQ(exentos, 1);
    // IVAValido accepts whole numbers only; 16.5 and 101 both give nullopt.
    EXPECT_EQ(IVAValido("8"), 8);
    EXPECT_EQ(IVAValido("16.5"), std::nullopt);
    EXPECT_EQ(IVAValido("101"), std::nullopt);
    // Pushed on the central file, where the product table lives.
    ASSERT_TRUE(CambiaIVAProductos(*central, 8));
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM Producto WHERE IVA = 0")->toInt(), 1);
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM Producto WHERE IVA NOT IN (0, 8)")->toInt(), 0);
}

TEST_F(ParametrosTest, ConsoleRefusesWhatItMustAndRunsOneStatementOnEitherFile)
{
    // Only the exact console key passes: another case, a trailing space or an empty text fails.
    EXPECT_TRUE(EsClaveConsola("brinque"));
    for (const char* mal : {"BRINQUE", "brinque ", ""})
        EXPECT_FALSE(EsClaveConsola(mal)) << mal;

    // rc is the central file and rs the branch file. EjecutaConsola takes the file to run on, then
    // the central one.
    const QString rc = datos + "/Base de datos/BDcodigos.db";
    const QString rs = datos + "/Base de datos/Sucursales/" + corto + "/BDSucursal.db";
    const QStringList productos = Filas(*central, "SELECT ClaveProducto, IVA FROM Producto ORDER BY 1");
    const QStringList clientes = Filas(*central, "SELECT * FROM Cliente ORDER BY RFC");
    // CapaCruda reads the layer's own tables directly, so the test can prove no refused statement
    // changed them.
    const QString links = testutil::CapaCruda(rs);
    const char* refusadas[] = {
        "update producto set iva=16; delete from cliente",
        "update producto set iva=16;\n-- fin\ndelete from cliente;",
        "select * from producto",
        "update producto set iva=1 returning *",
        "PRAGMA journal_mode=WAL",
        "begin",
        "commit",
        "attach 'x.db' as x",
        "detach x",
        "vacuum",
        "delete from _links",
        "DELETE FROM \"_Queries\"",
        "update [_dbpassword] set Password = ''",
        "",
        "   -- nada",
    };
    for (const char* sql : refusadas) {
        // Every refusal is tried on both files and must come with a reason.
        for (BaseConsola b : {BaseConsola::Central, BaseConsola::Sucursal}) {
            const ResultadoConsola r = EjecutaConsola(b, b == BaseConsola::Central ? rc : rs, rc, sql);
            EXPECT_FALSE(r.ok) << sql;
            EXPECT_FALSE(r.mensaje.isEmpty()) << sql;
        }
    }
    // A syntax error fails with the fixed opening, followed by the statement itself.
    const ResultadoConsola sintaxis = EjecutaConsola(BaseConsola::Central, rc, rc, "update producto sett iva=1");
    EXPECT_FALSE(sintaxis.ok);
    EXPECT_TRUE(sintaxis.mensaje.startsWith("No se pudo ejecutar el comando: update producto sett iva=1 "));
    // Ninguna means no file was chosen, so even a valid update does not run.
    EXPECT_FALSE(EjecutaConsola(BaseConsola::Ninguna, rc, rc, "update producto set iva=1").ok);
    EXPECT_EQ(Filas(*central, "SELECT ClaveProducto, IVA FROM Producto ORDER BY 1"), productos);
    EXPECT_EQ(Filas(*central, "SELECT * FROM Cliente ORDER BY RFC"), clientes);
    EXPECT_EQ(testutil::CapaCruda(rs), links);
    EXPECT_EQ(suc->scalar("PRAGMA journal_mode")->toString().toLower(), "delete");

    // A semicolon inside a string or a trigger body is part of the one statement.
    EXPECT_TRUE(EjecutaConsola(BaseConsola::Central, rc, rc, "update Cliente set Nombre = Nombre || '' where RFC = 'a;b';").ok);
    // No WHERE clause, so every product ends at 11, which the count below confirms.
    EXPECT_TRUE(EjecutaConsola(BaseConsola::Central, rc, rc, "UPDATE Producto SET IVA = 11").ok);
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM Producto WHERE IVA <> 11")->toInt(), 0);
    EXPECT_TRUE(EjecutaConsola(BaseConsola::Sucursal, rs, rc, "update Parametros set PieTicket = 'ADIOS'").ok);
    EXPECT_EQ(suc->scalar("SELECT PieTicket FROM Parametros")->toString(), "ADIOS");
    // Producto is linked in the branch file: the statement reaches the central table.
    EXPECT_TRUE(EjecutaConsola(BaseConsola::Sucursal, rs, rc, "update producto set iva=4").ok);
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM Producto WHERE IVA <> 4")->toInt(), 0);
    // The program's tables take no trigger of a person's, however harmless it looks.
    EXPECT_EQ(EjecutaConsola(BaseConsola::Central, rc, rc,
                             "CREATE TRIGGER t AFTER UPDATE ON Cliente BEGIN UPDATE Cliente SET Nombre = Nombre "
                             "WHERE 0; END")
                  .mensaje,
              "No se pudo ejecutar el comando: CREATE TRIGGER t AFTER UPDATE ON Cliente BEGIN UPDATE Cliente SET Nombre = "
              "Nombre WHERE 0; END no se permite el disparador t sobre la tabla Cliente del programa: cambiaría lo que "
              "el programa graba");
}

// Types each line of ataques::kLineas into the console tab and answers the key prompt correctly.
// Lines marked consola must end in "Hecho."; the rest must be refused with a message that holds
// the line's reason and is not in English.
TEST_F(ParametrosTest, ConsoleFormRunsWhatAPersonMayAndRefusesInSpanishWhatWouldReachTheLayersTables)
{
    const QString rc = datos + "/Base de datos/BDcodigos.db";
    testutil::Crudo(rc, "ANALYZE");  // the planner's statistics an earlier version left, the layer's tables among them
    const QString capa = testutil::CapaCruda(rc);
    // The layer dump now includes _dbpassword, so ANALYZE left statistics that touch it.
    ASSERT_TRUE(capa.contains("_dbpassword:"));
    const ataques::Cotas cotas;
    frmParamSuc forma(nullptr, &prompts);
    forma.show();
    // Tab 4 is the console; optBD1 runs it on the central file, the one whose layer is checked at
    // the end.
    forma.SSTab1->setCurrentIndex(4);
    QTest::mouseClick(forma.optBD1, Qt::LeftButton);
    for (const ataques::Linea& l : ataques::kLineas) {
        // Ctrl+A then Delete empties the box, so each line replaces the one before.
        QTest::mouseClick(forma.txtSQL->viewport(), Qt::LeftButton);
        QTest::keyClick(forma.txtSQL, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(forma.txtSQL, Qt::Key_Delete);
        QTest::keyClicks(forma.txtSQL, QString::fromUtf8(l.sql));
        prompts.clear();
        // The key is asked for on every run, so one answer is queued per line.
        prompts.pushInput("brinque");
        QTest::mouseClick(forma.cmdEjecutar, Qt::LeftButton);
        const QString m = prompts.lastMessage();
        if (l.consola) {
            EXPECT_EQ(m, "Hecho.") << l.sql;
            continue;
        }
        EXPECT_NE(m, "Hecho.") << l.sql;
        EXPECT_TRUE(m.contains(QString::fromUtf8(l.por))) << l.sql << " -> " << m.toStdString();
        EXPECT_FALSE(ataques::HablaIngles(m)) << m.toStdString();
    }
    // After all the lines, the layer's tables and the program's own objects are exactly as before.
    EXPECT_EQ(testutil::CapaCruda(rc), capa);
    EXPECT_EQ(Filas(*central, ataques::kObjetos), QStringList{ataques::kObjetosEsperados});
}

// Cerrar or the close box while the console's statement runs: the statement stops (nothing of it
// stays) and the window closes after it has ended.
TEST_F(ParametrosTest, ClosingTheConsoleWhileAStatementRunsStopsItFirst)
{
    const QString rc = datos + "/Base de datos/BDcodigos.db";
    const QStringList antes = Filas(*central, "SELECT Nombre FROM Producto ORDER BY ClaveProducto");
    // Runs twice: first the Cerrar button (Command1), then the window's own close.
    for (const bool cajaDeCierre : {false, true}) {
        frmParamSuc forma(nullptr, &prompts);
        forma.show();
        forma.SSTab1->setCurrentIndex(4);
        QTest::mouseClick(forma.optBD1, Qt::LeftButton);
        QTest::mouseClick(forma.txtSQL->viewport(), Qt::LeftButton);
        // The recursive CTE has no stop, so the count never finishes and the update runs until it
        // is interrupted.
        QTest::keyClicks(forma.txtSQL, "update Producto set Nombre = 'X' where (select count(*) from (with recursive c(x) "
                                       "as (select 1 union all select x + 1 from c) select x from c)) > 0");
        prompts.clear();
        prompts.pushInput("brinque");
        QTimer vigia;
        // Fires repeatedly while the click's statement runs, and acts only once the button text
        // shows the run has started. It then stops, so it closes the window just once.
        vigia.callOnTimeout([&] {
            if (!forma.cmdEjecutar->text().startsWith("Ejecutando")) return;
            vigia.stop();
            if (cajaDeCierre)
                forma.close();
            else
                QTest::mouseClick(forma.Command1, Qt::LeftButton);
        });
        vigia.start(0);
        // The click returns only after the statement has stopped and the window has closed.
        QTest::mouseClick(forma.cmdEjecutar, Qt::LeftButton);
        EXPECT_FALSE(forma.isVisible()) << cajaDeCierre;
        // Rejected, with no message and the names unchanged: the stopped statement left nothing
        // behind.
        EXPECT_EQ(forma.result(), QDialog::Rejected);
        EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(Filas(*central, "SELECT Nombre FROM Producto ORDER BY ClaveProducto"), antes);
    }
    // The central file still opens and answers a query after the interruption.
    EXPECT_TRUE(testutil::Crudo(rc, "SELECT 1").value(0) == "1");
}

TEST_F(ParametrosTest, StoredTriggersAndViewsCannotReachTheLayersTablesThroughTheProgramsOwnStatements)
{
    // Made by whoever, before any guard: the engine refuses them as the program's statements fire them.
    ASSERT_TRUE(suc->exec("CREATE TRIGGER vacia AFTER UPDATE ON Folios BEGIN DELETE FROM _links; END"));
    ASSERT_TRUE(central->exec("CREATE TRIGGER cierra AFTER UPDATE ON Producto BEGIN UPDATE _dbpassword SET "
                              "Password = 'nadie'; END"));
    ASSERT_TRUE(central->exec("CREATE VIEW vpw AS SELECT Password FROM _dbpassword"));
    const QString rc = datos + "/Base de datos/BDcodigos.db";
    const QString rs = datos + "/Base de datos/Sucursales/" + corto + "/BDSucursal.db";
    // Dumps both layers first, so the test can show that none of the refused firings changed them.
    const QString capaSucursal = testutil::CapaCruda(rs), capaCentral = testutil::CapaCruda(rc);

    db::Error e;
    // ObtenerFolio updates Folios, which fires vacia. The folio comes back as -1, and the error
    // names the trigger and the table.
    EXPECT_EQ(sale::ObtenerFolio(*shell::BDSucursal(), sale::FolioTicket, {}, &e), -1);
    EXPECT_TRUE(e.message.contains("el disparador vacia: no se permite borrar registros de la tabla interna del archivo _links"))
        << e.message.toStdString();
    // The tax push updates Producto, which fires cierra, so the whole push fails.
    EXPECT_FALSE(CambiaIVAProductos(*shell::BDCodigos(), 8));
    // Reading the password column through the view is refused as well, with a message not in
    // English.
    EXPECT_FALSE(shell::BDCodigos()->select("SELECT Password FROM vpw", {}, &e));
    EXPECT_FALSE(ataques::HablaIngles(e.message)) << e.message.toStdString();

    EXPECT_EQ(testutil::CapaCruda(rs), capaSucursal);
    EXPECT_EQ(testutil::CapaCruda(rc), capaCentral);
    // The program's own reads of those tables and the linked tables work as before.
    shell::CierraConexiones();
    ASSERT_TRUE(shell::BDSucursal(&e)) << e.message.toStdString();
    EXPECT_GT(shell::BDSucursal()->scalar("SELECT count(*) FROM Producto")->toInt(), 0);
}

// Types a ticket printer, picks a code set, captures keys by pressing them, and saves. It checks
// the globals and the row follow the save, then that a bad IVA is refused without touching either.
TEST_F(ParametrosTest, FormChangesTicketPrinterAndCodeSetWhichTheProgramFollows)
{
    G().Printer3 = "VIEJA";
    G().CodigosPTicket = 0;
    frmParamSuc forma(nullptr, &prompts);
    forma.show();
    ASSERT_TRUE(forma.Cargado());
    // This caption is the one shown with FacturaE off; the side-effects test below shows the
    // other.
    EXPECT_EQ(forma.capImp1->Caption(), "Impresora para Facturar.");
    EXPECT_EQ(forma.txtTecla[2]->text(), "84");
    forma.SSTab1->setCurrentIndex(1);
    QLineEdit* imp3 = forma.capImp3->findChild<QLineEdit*>();
    QTest::mouseClick(imp3, Qt::LeftButton);
    imp3->selectAll();
    QTest::keyClicks(imp3, "ticketera");
    forma.cmbCodigos->setFocus();
    QTest::keyClick(forma.cmbCodigos, Qt::Key_Down);
    QTest::keyClick(forma.cmbCodigos, Qt::Key_Down);
    // Two steps down from index 0 land on code set 2.
    ASSERT_EQ(forma.cmbCodigos->currentIndex(), 2);

    forma.SSTab1->setCurrentIndex(3);
    QTest::mouseClick(forma.txtTecla[0], Qt::LeftButton);
    // A key box stores the pressed key's code: F1 gives 112 and Control gives 17.
    QTest::keyClick(forma.txtTecla[0], Qt::Key_F1);
    EXPECT_EQ(forma.txtTecla[0]->text(), "112");
    QTest::keyClick(forma.txtTecla[0], Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(forma.txtTecla[0]->text(), "17");
    QTest::keyClick(forma.txtTecla[0], Qt::Key_CapsLock);  // no code: the text stays
    EXPECT_EQ(forma.txtTecla[0]->text(), "17");

    QTest::mouseClick(forma.Command2, Qt::LeftButton);
    // The name as typed (queue names are case-sensitive); no queue has it, which the save says.
    const QStringList m = prompts.messages();
    // At least two messages; the success and the printer warning are the last two.
    ASSERT_GE(m.size(), 2);
    EXPECT_EQ(m[m.size() - 2], "Se Actualizaron los registros.");
    EXPECT_TRUE(m.last().contains("\"ticketera\"")) << m.last().toStdString();
    EXPECT_EQ(G().Printer3, "ticketera");
    // The globals take the saved values at once, without a reload.
    EXPECT_EQ(G().CodigosPTicket, 2);
    auto f = suc->selectOne("SELECT * FROM Parametros");
    EXPECT_EQ(f->text("Printer3"), "ticketera");
    EXPECT_EQ(f->integer("CodigosPTicket"), 2);
    EXPECT_EQ(f->integer("tecla1ticket"), 17);

    // A bad value: the reason, no success, the globals as they were.
    forma.SSTab1->setCurrentIndex(2);
    QLineEdit* iva = forma.capIVA->findChild<QLineEdit*>();
    QTest::mouseClick(iva, Qt::LeftButton);
    iva->selectAll();
    QTest::keyClicks(iva, "16.5");
    prompts.clear();
    QTest::mouseClick(forma.Command2, Qt::LeftButton);
    // A single message, the reason, and no success; the stored IVA stays at 16.
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.lastMessage().startsWith("Error al guardar. El campo I.V.A:"));
    EXPECT_EQ(suc->scalar("SELECT IVA FROM Parametros")->toInt(), 16);
}

TEST_F(ParametrosTest, FormPushesTheTaxAndRunsAConsoleStatementBehindItsCode)
{
    frmParamSuc forma(nullptr, &prompts);
    forma.show();
    forma.SSTab1->setCurrentIndex(2);
    QLineEdit* iva = forma.capIVA->findChild<QLineEdit*>();
    QTest::mouseClick(iva, Qt::LeftButton);
    iva->selectAll();
    QTest::keyClicks(iva, "8");
    prompts.pushAnswer(ui::Answer::Yes);
    // Return in the IVA box asks whether to push the new rate to the products. The queued Yes lets
    // the push run.
    QTest::keyClick(iva, Qt::Key_Return);
    EXPECT_EQ(prompts.lastMessage(), "Cambio realizado.");
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM Producto WHERE IVA NOT IN (0, 8)")->toInt(), 0);

    forma.SSTab1->setCurrentIndex(4);
    QTest::keyClicks(forma.txtSQL, "update Parametros set EncTicket = 'CONSOLA'");
    // optBD2 runs the console on the branch file, where Parametros is read back below.
    QTest::mouseClick(forma.optBD2, Qt::LeftButton);
    prompts.clear();
    // A key in the wrong case is refused without any message. The last prompt was the
    // confirmation, and nothing ran.
    prompts.pushInput("BRINQUE");
    QTest::mouseClick(forma.cmdEjecutar, Qt::LeftButton);
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(prompts.asked().back().title, "Confirmar.");
    EXPECT_NE(suc->scalar("SELECT EncTicket FROM Parametros")->toString(), "CONSOLA");
    // The exact key lets the same statement run.
    prompts.pushInput("brinque");
    QTest::mouseClick(forma.cmdEjecutar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), "Hecho.");
    EXPECT_EQ(suc->scalar("SELECT EncTicket FROM Parametros")->toString(), "CONSOLA");
}

TEST_F(ParametrosTest, FormSideEffectsOfItsBoxes)
{
    ASSERT_TRUE(suc->exec("UPDATE Parametros SET FacturaE = 1, UsarServidorImp = 0"));
    G().FacturaE = true;
    frmParamSuc forma(nullptr, &prompts);
    // FacturaE on with the print server off: the form warns when it is built, before it is shown.
    EXPECT_EQ(prompts.messages(), QStringList{"Para poder utilizar correctamente la funcionalidad del Modulo de "
                                              "FacturaE, habilite el modulo de Servidor de Folios."});
    EXPECT_EQ(forma.capImp1->Caption(), "Impresora para Venta Mostrador.");
    forma.show();
    forma.SSTab1->setCurrentIndex(0);
    forma.chkDescripcionProd->setChecked(true);
    forma.chkNombreProd->setChecked(false);
    // On the box itself: a stretched check box takes no click past its text.
    QTest::mouseClick(forma.chkDescripcionProd, Qt::LeftButton, {}, QPoint(8, forma.chkDescripcionProd->height() / 2));
    // Unticking the description box ticks the product name back on, so the two are never both off.
    EXPECT_TRUE(forma.chkNombreProd->isChecked());
    forma.SSTab1->setCurrentIndex(2);
    QLineEdit* lista = forma.capListaPrecios->findChild<QLineEdit*>();
    lista->selectAll();
    QTest::keyClicks(lista, "4");
    // 4 is not accepted in the price-list box, which goes back to "0"; 3 is kept.
    EXPECT_EQ(forma.capListaPrecios->Text(), "0");
    lista->selectAll();
    QTest::keyClicks(lista, "3");
    EXPECT_EQ(forma.capListaPrecios->Text(), "3");
    forma.capnTimesCajon->setText("5");
    // Ticking the drawer pulse resets the pulse count from 5 to 1.
    QTest::mouseClick(forma.chkpulsoCajon, Qt::LeftButton);
    EXPECT_EQ(forma.capnTimesCajon->Text(), "1");
}

// Changing the data folder requires the other windows to be closed. While the clients catalog is
// open, the button only names it; once it is gone, the folder chooser is called.
TEST_F(ParametrosTest, DataFolderChangeWaitsForTheOtherWindowsToClose)
{
    int elegida = 0;
    // Replaces the folder dialog with a counter that always cancels.
    frmParamSuc::EstableceEligeCarpeta([&](QWidget*, const QString&) {
        ++elegida;
        return QString();  // cancelled
    });
    // QPointer, so the delete below goes through a pointer that becomes null if the window has
    // already been destroyed.
    QPointer<QWidget> clientes = shell::Forma<catalogos::frmClientes>();
    frmParamSuc forma(nullptr, &prompts);
    forma.show();
    forma.SSTab1->setCurrentIndex(0);
    prompts.clear();
    QTest::mouseClick(forma.cmdCDireccion, Qt::LeftButton);
    EXPECT_EQ(prompts.messages(),
              QStringList{"Cierre las ventanas abiertas antes de continuar: CATALOGO DE CLIENTES."});
    EXPECT_EQ(elegida, 0);

    delete clientes.data();
    QTest::mouseClick(forma.cmdCDireccion, Qt::LeftButton);
    EXPECT_EQ(elegida, 1);
    // The cancelled choice adds no message to the one from the first click.
    EXPECT_EQ(prompts.messages().size(), 1);
    // Restores the default chooser, so later tests do not get the counting stub.
    frmParamSuc::EstableceEligeCarpeta(nullptr);
}
