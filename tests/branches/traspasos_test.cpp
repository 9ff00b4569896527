// Stock transfers between two branches of one data folder: the exit saved through the sale screen,
// the file carried or the direct entry, and everything that must not enter.

#include "apps/setup/datasetup.h"
#include "branches/forms/frmtraspasos.h"
#include "branches/mantenimiento.h"
#include "branches/traspasos.h"
#include "capture_control/ccaptura.h"
#include "fixture.h"
#include "platform/db/script.h"
#include "sale/forms/frmventa.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/sucursal.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace sucursales;
using suctest::SucursalesTest;

// Fixture shared by the transfer tests: Matriz holds ten of products 2 and 3, Norte is added as
// branch 2 with no stock rows, and generated files land in the "envios" folder. Tests capture
// lines on an inventory screen, press Generar on frmTraspasos, and then check Matriz's exit, the
// file or direct entry at Norte, and the scripted messages. In file mode the file is applied
// later, after Activa switches the active branch. Many tests reuse one file or exit number to
// check that goods enter a branch once.
class TraspasosTest : public SucursalesTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first, because it provides the data folder, the central
        // database and the Matriz branch that these steps add to.
        SucursalesTest::SetUp();
        // Norte, branch 2, is the destination that most tests pick from the combo.
        AgregaSucursal(2, QStringLiteral("Norte"));
        auto central = Central();
        // Prices live in the central database. The exit tests later check that cost 4 and price 10
        // survive lines captured at a unit price of 99.
        ASSERT_TRUE(central->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre, PrecioUnit, "
                                                 "PrecioCosto) VALUES (2, '7502', 'LAPIZ', 10, 4), (3, '7503', 'GOMA', 6, 2)")));
        // Both branch files stay open for the whole test so stock and documents can be read from
        // either side.
        matriz = Abre(Ruta(QStringLiteral("Matriz")));
        norte = Abre(Ruta(QStringLiteral("Norte")));
        // Ten of each product at Matriz. An exit of 3 and 1 leaves 7 and 9; Norte starts with no
        // rows, so its stock reads as 0.
        ASSERT_TRUE(matriz->exec(QStringLiteral("INSERT INTO Existencia (ClaveProducto, Existencia) VALUES (2, 10), (3, 10)")));
        G().ClaveUsuario = 1;
        // TraspasosDir 0 selects file mode; the tests that want direct entries set it to 1
        // themselves.
        G().TraspasosDir = 0;
        // This is the folder that Genera hands to the chooser, so the files written there can be
        // found again by listing T*.db.
        carpeta = QDir(Carpeta()).filePath(QStringLiteral("envios"));
        QDir().mkpath(carpeta);
    }
    void TearDown() override
    {
        // Closing only posts the screen's deletion. Sending DeferredDelete runs that deletion now,
        // and the QPointer turns null once the screen is destroyed.
        if (venta) venta->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A screen that kept its unsaved lines (its close refused) must not outlive this data folder.
        delete venta.data();
        SucursalesTest::TearDown();
    }
    // The inventory screen with these (product, quantity) lines, as captured.
    venta::frmVenta* Pantalla(std::initializer_list<std::pair<qint64, double>> lineas)
    {
        // The lines go straight into DetalleVenta as document 0 of type 'T' from terminal 'PRUEBA'
        // at price 99. The screen is then handed their ids and reloads, so its counts and totals
        // include them.
        venta = venta::AbreVenta(nullptr, QStringLiteral("E"), &prompts);
        EXPECT_TRUE(venta);
        QList<qint64> ids;
        for (const auto& [clave, cantidad] : lineas) {
            // Each row is bound to the product key and quantity from the pair, and its new id is
            // collected for the screen.
            EXPECT_TRUE(matriz->exec(QStringLiteral("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, "
                                                    "PrecioUnit, Terminal) VALUES (0, 'T', ?, ?, 99, 'PRUEBA')"),
                                     {clave, cantidad}));
            ids << matriz->lastInsertId();
        }
        // adopta receives the row ids, and recarga rereads them so the screen shows the lines as
        // captured.
        venta->lineas().adopta(ids);
        venta->lineas().recarga();
        return venta;
    }
    double Existencia(db::Database& bd, qint64 clave)
    {
        // A product with no Existencia row at a branch yields no value, which these tests read as
        // 0 stock.
        return Valor(bd, QStringLiteral("SELECT Existencia FROM Existencia WHERE ClaveProducto = ?"), {clave}).toDouble();
    }
    void Activa(int n)
    {
        // Every connection is closed first so the next access opens the files of branch n.
        // EstableceSucursal then sets it up, and the assertion fails the test if that cannot be
        // done.
        shell::CierraConexiones();
        G().SucursalActual = n;
        ASSERT_TRUE(shell::EstableceSucursal());
    }
    QString Genera(frmTraspasos& f, int destino)
    {
        // The combo item is found by its data, the branch number, not by its position.
        f.Combo1->setCurrentIndex(f.Combo1->findData(destino));
        // Queues the folder the chooser returns and a Yes for the confirmation before clicking.
        // The result is the last T*.db listed in the folder, or empty when no file was written.
        chooser.push(carpeta);
        prompts.pushAnswer(ui::Answer::Yes);
        QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
        const QStringList hechos = QDir(carpeta).entryList({QStringLiteral("T*.db")}, QDir::Files);
        return hechos.isEmpty() ? QString() : QDir(carpeta).filePath(hechos.last());
    }

    // A whole transfer as a person makes it: the lines captured, "&Generar" to the destination.
    void Traspasa(int destino, std::initializer_list<std::pair<qint64, double>> lineas)
    {
        // Any earlier screen is closed and its deletion flushed, because Pantalla opens a new one.
        if (venta) venta->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Pantalla(lineas);
        // Unlike Genera, no folder is queued. It suits direct mode, where no folder is asked for.
        frmTraspasos f(nullptr, &prompts, &chooser);
        f.Combo1->setCurrentIndex(f.Combo1->findData(destino));
        prompts.pushAnswer(ui::Answer::Yes);
        QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    }
    void BorraHistorial(db::Database& bd)
    {
        db::Error e;
        // Shows the database error text when clearing the sales history fails.
        ASSERT_TRUE(BorraHistorialVentas(bd, &e)) << e.message.toStdString();
    }

    // This is the shared body of the two tests that apply one Norte-bound file at Sur and at
    // Norte, with a shared data folder or with separate ones.
    void AplicaEnDosSucursales(bool carpetasPropias);

    std::unique_ptr<db::Database> matriz, norte;
    // A QPointer, so a screen deleted by its own close reads as null in TearDown and Traspasa.
    QPointer<venta::frmVenta> venta;
    // This is the folder every Genera call writes into and lists.
    QString carpeta;
};

TEST(NombreArchivoTraspasoTest, EveryExitGetsItsOwnFile)
{
    // The name packs the date, origin, destination and exit number: 15 March 2012, from 1 to 2,
    // exit 57 gives T20120315_1_2_57.db. The document text carries only the origin and the exit
    // number.
    EXPECT_EQ(NombreArchivoTraspaso(QDate(2012, 3, 15), 1, 2, 57), QStringLiteral("T20120315_1_2_57.db"));
    EXPECT_EQ(DoctoTraspaso(1, 57), QStringLiteral("TR 1-57"));
}

TEST_F(TraspasosTest, AFileCarriesTheExitAndEntersOnceAtTheOtherBranch)
{
    // Three of product 2 and one of product 3 go out of ten each, so Matriz should keep 7 and 9.
    Pantalla({{2, 3}, {3, 1}});
    frmTraspasos f(nullptr, &prompts, &chooser);
    EXPECT_EQ(f.Combo1->count(), 2);  // "No seleccionada" and Norte: the active branch is not offered
    const QString archivo = Genera(f, 2);
    // The first exit of the day from branch 1 to branch 2 takes number 1, so the file name ends in
    // _1_2_1.
    ASSERT_EQ(QFileInfo(archivo).fileName(),
              NombreArchivoTraspaso(QDate::currentDate(), 1, 2, 1)) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El archivo del traspaso se ha generado en ") + QDir::toNativeSeparators(archivo));
    auto salida = matriz->selectOne(QStringLiteral("SELECT * FROM EInventario"));
    EXPECT_EQ(salida->integer(QStringLiteral("sucOrigen")), 1);
    EXPECT_EQ(salida->integer(QStringLiteral("sucDestino")), 2);
    // The exit row at Matriz carries Traspaso 2 and DescribeMovto 3, while the copy in the file
    // carries Traspaso 1. Norte's entry takes the file's Traspaso and DescribeMovto 4.
    EXPECT_EQ(salida->integer(QStringLiteral("Traspaso")), 2);
    EXPECT_EQ(salida->integer(QStringLiteral("DescribeMovto")), 3);
    EXPECT_EQ(salida->text(QStringLiteral("Docto")), QStringLiteral("TR 1-1"));
    EXPECT_TRUE(salida->text(QStringLiteral("Descripcion")).startsWith(QStringLiteral("Traspaso de Matriz hacia Norte. ")));
    EXPECT_EQ(Existencia(*matriz, 2), 7);
    EXPECT_EQ(Existencia(*matriz, 3), 9);
    auto central = Central();
    // Central prices are untouched, even though the captured lines were priced at 99.
    EXPECT_EQ(Valor(*central, QStringLiteral("SELECT PrecioCosto FROM Producto WHERE ClaveProducto = 2")).toDouble(), 4.0);
    EXPECT_EQ(Valor(*central, QStringLiteral("SELECT PrecioUnit FROM Producto WHERE ClaveProducto = 2")).toDouble(), 10.0);
    {
        // The handle lives only in this scope, so it is closed before closeAll releases the file
        // for the next branch.
        auto t = Abre(archivo);
        EXPECT_EQ(Valor(*t, QStringLiteral("SELECT Traspaso FROM EInventario")).toInt(), 1);
        EXPECT_EQ(Valor(*t, QStringLiteral("SELECT count(*) FROM DEInventario")).toInt(), 2);
    }
    db::Database::closeAll(archivo);

    // At the origin the file is refused.
    prompts.clear();
    // No answer is queued, because the refusal at the origin is expected before any question.
    EXPECT_FALSE(AplicaTraspaso(archivo, prompts));
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("La sucursal activa no es la que corresponde")));

    // The Matriz screen is closed before Activa closes the connections and makes Norte active.
    if (venta) venta->close();
    Activa(2);
    frmTraspasos g(nullptr, &prompts, &chooser);
    // The path is typed into the capture control's line edit, then Aplicar is clicked with a Yes
    // queued for its confirmation.
    QTest::keyClicks(g.capFile->findChild<QLineEdit*>(), archivo);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(g.cmdAplicar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("La Entrada/Salida a inventario se realizó con éxito."));
    auto entrada = norte->selectOne(QStringLiteral("SELECT * FROM EInventario"));
    ASSERT_FALSE(entrada->empty());
    EXPECT_EQ(entrada->integer(QStringLiteral("sucOrigen")), 1);
    EXPECT_EQ(entrada->integer(QStringLiteral("Traspaso")), 1);
    EXPECT_EQ(entrada->integer(QStringLiteral("sucDestino")), 2);
    EXPECT_EQ(entrada->integer(QStringLiteral("DescribeMovto")), 4);
    EXPECT_EQ(entrada->text(QStringLiteral("Docto")), QStringLiteral("TR 1-1"));
    // Norte had no stock, so the entry leaves exactly the quantities sent: 3 and 1.
    EXPECT_EQ(Existencia(*norte, 2), 3);
    EXPECT_EQ(Existencia(*norte, 3), 1);

    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    // A second application of the same file is refused, and Norte stays at 3.
    EXPECT_FALSE(AplicaTraspaso(archivo, prompts));
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Este traspaso ya se aplicó")));
    EXPECT_EQ(Existencia(*norte, 2), 3);
}

TEST_F(TraspasosTest, DirectModeBooksIntoTheDestinationAndKeepsTheActiveBranch)
{
    // Direct mode: Generar books the exit at Matriz and the entry into Norte's file in one step.
    G().TraspasosDir = 1;
    Pantalla({{2, 4}});
    frmTraspasos f(nullptr, &prompts, &chooser);
    EXPECT_TRUE(f.lblModo->text().startsWith(QStringLiteral("Traspasos directos esta activado")));
    // Index 1 is Norte, the only branch listed after the placeholder.
    f.Combo1->setCurrentIndex(1);
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    // Two success messages are expected, one for each side of the transfer.
    EXPECT_EQ(prompts.messages().count(QStringLiteral("La Entrada/Salida a inventario se realizó con éxito.")), 2)
        << prompts.messages().join(u'|').toStdString();
    // 10 minus 4 at Matriz, and 4 at Norte.
    EXPECT_EQ(Existencia(*matriz, 2), 6);
    EXPECT_EQ(Existencia(*norte, 2), 4);
    // The active branch and its open file remain Matriz after writing into Norte. Canonical paths
    // compare the same file however its path is spelled.
    EXPECT_EQ(G().SucursalActual, 1);
    EXPECT_EQ(QFileInfo(shell::BDSucursal()->path()).canonicalFilePath(), QFileInfo(Ruta(QStringLiteral("Matriz"))).canonicalFilePath());
    EXPECT_EQ(Valor(*norte, QStringLiteral("SELECT Docto FROM EInventario")).toString(), QStringLiteral("TR 1-1"));
    EXPECT_TRUE(chooser.asked().empty());  // no file, no folder asked
}

TEST_F(TraspasosTest, TheScreenLeftOpenAfterTheExitShowsNoTotalsOfItsLines)
{
    venta = venta::AbreVenta(nullptr, QStringLiteral("E"), &prompts);
    ASSERT_TRUE(venta);
    // Scanning barcode 7502 and pressing Return adds product 2 as one line.
    QTest::keyClicks(venta->cajaCodigo, QStringLiteral("7502"));
    QTest::keyClick(venta->cajaCodigo, Qt::Key_Return);
    ASSERT_EQ(venta->lineas().count(), 1) << prompts.messages().join(u'|').toStdString();
    ASSERT_EQ(venta->lblCProductos->text(), QStringLiteral("1 Productos. 1"));
    frmTraspasos f(nullptr, &prompts, &chooser);
    // Generating the file clears the screen that stays open: the QPointer shows it was not
    // deleted, yet its lines, product count and total are back to zero.
    ASSERT_FALSE(Genera(f, 2).isEmpty());
    ASSERT_TRUE(venta);
    EXPECT_EQ(venta->lineas().count(), 0);
    EXPECT_EQ(venta->lblCProductos->text(), QStringLiteral("0 Productos. 0"));
    EXPECT_EQ(venta->txtTotal->text(), QStringLiteral("$ 0.00"));
}

TEST_F(TraspasosTest, LinesScannedAfterASentTransferAreTheNextDocumentAndAreNotDroppedUnasked)
{
    venta = venta::AbreVenta(nullptr, QStringLiteral("E"), &prompts);
    ASSERT_TRUE(venta);
    // Types each barcode into the code box and presses Return, as a scanner would.
    auto escanea = [this](std::initializer_list<const char*> codigos) {
        for (const char* c : codigos) {
            QTest::keyClicks(venta->cajaCodigo, QString::fromLatin1(c));
            QTest::keyClick(venta->cajaCodigo, Qt::Key_Return);
        }
    };
    QStringList archivos;
    // Two rounds: one scan of 7502, then two scans of 7503. Each round generates its own file, so
    // the files get exit numbers 1 and 2.
    for (auto codigos : {std::initializer_list<const char*>{"7502"}, {"7503", "7503"}}) {
        escanea(codigos);
        frmTraspasos f(nullptr, &prompts, &chooser);
        archivos << QFileInfo(Genera(f, 2)).fileName();
    }
    EXPECT_EQ(archivos, QStringList({NombreArchivoTraspaso(QDate::currentDate(), 1, 2, 1),
                                     NombreArchivoTraspaso(QDate::currentDate(), 1, 2, 2)}));
    // group_concat over the ordered lines gives one line per exit. Exit 1 holds one of product 2,
    // and exit 2 holds a single line of two of product 3, so the repeated scan added to that line.
    EXPECT_EQ(Valor(*matriz, QStringLiteral("SELECT group_concat(Numero || ':' || ClaveProducto || 'x' || Cantidad, ' ') "
                                            "FROM (SELECT * FROM DEInventario ORDER BY Numero, OrdenCap)")).toString(),
              QStringLiteral("1:2x1.0 2:3x2.0"));
    // Two of product 3 left Matriz: 10 minus 2.
    EXPECT_EQ(Existencia(*matriz, 3), 8);

    // Lines neither saved nor sent are asked about before the screen lets them go.
    escanea({"7502"});
    // Answering No to the question refuses the close, so the screen stays shown with its unsent
    // scan.
    prompts.pushAnswer(ui::Answer::No);
    venta->close();
    ASSERT_TRUE(venta);
    EXPECT_FALSE(venta->isHidden());
    EXPECT_EQ(prompts.asked().back().text, QStringLiteral("Los datos de sus productos no han sido aplicados, desea continuar ?"));
}

// A file applied at a branch other than its destination asks, naming both; on Sí it enters there,
// and then nowhere else: neither at its destination nor a second time where it entered.
// A file made for Norte applied at Sur (the person says so) and then at Norte, whether the branches
// share a data folder or each keeps its own where the other's file is nowhere to be read: it enters
// one branch once. A kill after the file was marked for Sur and before Sur's entry was written leaves
// a file Sur still books and Norte refuses, naming Sur.
void TraspasosTest::AplicaEnDosSucursales(bool carpetasPropias)
{
    // Sur is branch 3, which is not the file's destination.
    AgregaSucursal(3, QStringLiteral("Sur"));
    // One unit of product 2 goes to Norte. By the end, Matriz and Sur together must hold the
    // original 10 and Norte none.
    Pantalla({{2, 1}});
    frmTraspasos f(nullptr, &prompts, &chooser);
    const QString archivo = Genera(f, 2);
    if (venta) venta->close();
    // A copy of the file made before any branch booked it (sent twice, kept in another folder).
    const QString copia = archivo + QStringLiteral(".copia.db");
    // The copy is taken before the mark is written below, so it carries no mark.
    ASSERT_TRUE(QFile::copy(archivo, copia));
    QTemporaryDir otra;
    QString carpetaSur = Carpeta();
    if (carpetasPropias) {
        // Sur's folder is a copy of this one without Norte's and Matriz's files; this one loses Sur's.
        carpetaSur = otra.path();
        shell::CierraConexiones();
        // Every entry, hidden ones included, is copied under the same relative path, so Sur's
        // folder starts as this folder's exact contents.
        QDirIterator it(Carpeta(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString origen = it.next();
            const QString destino = QDir(carpetaSur).filePath(QDir(Carpeta()).relativeFilePath(origen));
            if (it.fileInfo().isDir()) QDir().mkpath(destino);
            else ASSERT_TRUE(QFile::copy(origen, destino)) << destino.toStdString();
        }
        // Deleting the directory that holds each branch file removes Norte and Matriz from Sur's
        // copy and Sur from this folder.
        for (const auto& [carpeta, corto] : {std::pair{carpetaSur, "Norte"}, std::pair{carpetaSur, "Matriz"},
                                             std::pair{Carpeta(), "Sur"}})
            ASSERT_TRUE(QFileInfo(datasetup::rutaSucursal(carpeta, QString::fromLatin1(corto))).dir().removeRecursively());
    }
    // Sur's database is opened from whichever folder holds it in this run.
    auto sur = Abre(datasetup::rutaSucursal(carpetaSur, QStringLiteral("Sur")));
    {
        // What a kill right after Sur marked the file leaves: the mark, no entry at Sur.
        auto t = Abre(archivo);
        ASSERT_TRUE(t->exec(QStringLiteral("CREATE TABLE TraspasoAplicado (Sucursal INTEGER NOT NULL, Nombre TEXT, Fecha TEXT)")));
        ASSERT_TRUE(t->exec(QStringLiteral("INSERT INTO TraspasoAplicado (Sucursal, Nombre) VALUES (3, 'Sur')")));
    }
    db::Database::closeAll(archivo);
    // This is the exact question for a file applied away from its destination. It names the
    // document, both branches and the risk of a double entry.
    const QString pregunta = QString::fromUtf8("El traspaso TR 1-1 se hizo para la sucursal Norte y la sucursal activa es "
                                               "Sur. Desea aplicarlo en Sur ?\n\nSi lo aplica en Sur, ninguna otra copia "
                                               "de este archivo debe aplicarse en Norte: la mercancía entraría dos veces.");
    const QString enSur = QStringLiteral("Este traspaso ya se aplicó en la sucursal Sur (documento TR 1-1).");
    // Describes one application: the active branch, the answer given to every question, whether it
    // should book, and whether it uses the unmarked copy.
    struct Paso {
        int sucursal;
        ui::Answer respuesta;
        bool aplicado;
        QString mensaje;  // the one message shown, "" for none
        bool deLaCopia = false;
    };
    // In order: Norte refuses the marked file, naming Sur, without asking. Sur asks, gets No and
    // does nothing. Sur asks, gets Yes and books. Norte still refuses. Sur refuses a second time.
    // Sur refuses the unmarked copy too.
    std::vector<Paso> pasos = {
        {2, ui::Answer::Yes, false, enSur},
        {3, ui::Answer::No, false, {}},
        {3, ui::Answer::Yes, true, {}},
        {2, ui::Answer::Yes, false, enSur},
        {3, ui::Answer::Yes, false, QStringLiteral("Este traspaso ya se aplicó en esta sucursal (documento TR 1-1).")},
        // The unmarked copy at Sur: Sur remembers what it booked.
        {3, ui::Answer::Yes, false, QStringLiteral("Este traspaso ya se aplicó en esta sucursal (documento TR 1-1)."), true},
    };
    // The unmarked copy at Norte, the destination: refused where Norte reads Sur's file. Where each
    // keeps its own folder nothing reaches Norte, which is why the question said it.
    if (!carpetasPropias) pasos.push_back({2, ui::Answer::Yes, false, enSur, true});
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(std::to_string(paso.sucursal) + (paso.deLaCopia ? " copia" : ""));
        // Sur reads its data from its own folder when it has one; Norte reads from this folder.
        G().CarpetaDatos = paso.sucursal == 3 ? carpetaSur : Carpeta();
        Activa(paso.sucursal);
        prompts.clear();
        // Three identical answers are queued, so a step that asks more than once still gets the
        // same reply each time.
        for (int i = 0; i < 3; ++i) prompts.pushAnswer(paso.respuesta);
        EXPECT_EQ(AplicaTraspaso(paso.deLaCopia ? copia : archivo, prompts), paso.aplicado) << paso.sucursal;
        QStringList preguntas;
        // Only questions are gathered here; the messages are compared on their own below.
        for (const auto& a : prompts.asked())
            if (a.kind == ui::ScriptedPrompts::Asked::Question) preguntas << a.text;
        // A step with no expected message must ask, and its first question must be the one naming
        // both branches. A step with a message must refuse without asking.
        if (paso.mensaje.isEmpty()) {
            ASSERT_FALSE(preguntas.isEmpty());
            EXPECT_EQ(preguntas.front(), pregunta);
        } else {
            EXPECT_TRUE(preguntas.isEmpty()) << preguntas.join(u'|').toStdString();
        }
        QStringList esperados;
        // The expected messages are the refusal, or the success text when the step books, or
        // nothing at all after a No.
        if (!paso.mensaje.isEmpty()) esperados << paso.mensaje;
        else if (paso.aplicado) esperados << QString::fromUtf8("La Entrada/Salida a inventario se realizó con éxito.");
        EXPECT_EQ(prompts.messages(), esperados) << paso.sucursal;
    }
    G().CarpetaDatos = Carpeta();
    // Matriz keeps 9 and Sur gained 1, for 10 in total. Norte has 0 stock and no entry, and Sur
    // has exactly one entry.
    EXPECT_EQ(Existencia(*matriz, 2) + Existencia(*sur, 2), 10);
    EXPECT_EQ(Existencia(*norte, 2), 0);
    EXPECT_EQ(Valor(*sur, QStringLiteral("SELECT count(*) FROM EInventario")).toInt(), 1);
    EXPECT_EQ(Valor(*norte, QStringLiteral("SELECT count(*) FROM EInventario")).toInt(), 0);
    // Sur's handle and every connection are released before the QTemporaryDir removes its folder
    // at the end of the scope.
    sur.reset();
    shell::CierraConexiones();
}

TEST_F(TraspasosTest, AFileAtAnotherBranchAsksAndEntersOnceWhereverItIsApplied)
{
    AplicaEnDosSucursales(false);
}

TEST_F(TraspasosTest, AFileEntersOnceWhenEachBranchKeepsItsOwnDataFolder)
{
    AplicaEnDosSucursales(true);
}

TEST_F(TraspasosTest, AFailedEntryIsRetriedWithoutASecondExit)
{
    G().TraspasosDir = 1;
    // The trigger aborts every insert into Norte's EInventario, so the direct entry fails after
    // the exit has already been saved.
    ASSERT_TRUE(norte->exec(QStringLiteral("CREATE TRIGGER cierra BEFORE INSERT ON EInventario "
                                           "BEGIN SELECT RAISE(ABORT, 'archivo cerrado'); END")));
    Pantalla({{3, 2}});
    frmTraspasos f(nullptr, &prompts, &chooser);
    f.show();
    f.Combo1->setCurrentIndex(1);
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    // The message says exit 1 was saved, and the screen stays open so the entry can be retried.
    EXPECT_TRUE(prompts.messages().join(u'|').contains(QStringLiteral("la salida 1 quedó guardada")))
        << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(f.isVisible());
    // 10 minus 2 at Matriz, and nothing reached Norte.
    EXPECT_EQ(Existencia(*matriz, 3), 8);
    EXPECT_EQ(Existencia(*norte, 3), 0);

    // With the trigger gone, Generar books only the entry. Matriz still has one exit and 8 units,
    // Norte gets 2, and the screen closes.
    ASSERT_TRUE(norte->exec(QStringLiteral("DROP TRIGGER cierra")));
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(Valor(*matriz, QStringLiteral("SELECT count(*) FROM EInventario")).toInt(), 1);
    EXPECT_EQ(Existencia(*matriz, 3), 8);
    EXPECT_EQ(Existencia(*norte, 3), 2);
    EXPECT_FALSE(f.isVisible());
    // The same exit again enters nothing.
    prompts.clear();
    // Sending exit 1 again reports success but enters nothing more.
    EXPECT_TRUE(TraspasoDirecto(1, 2, prompts));
    EXPECT_EQ(Existencia(*norte, 3), 2);
}

// The other branch's file a direct entry writes into is compared as its own terminal's start-up
// compares it: changed outside, nothing enters and the message names what differs and how to mend
// it; of an earlier version, it is brought up to date, said, and the entry made.
TEST_F(TraspasosTest, ADirectEntryComparesTheOtherBranchFileFirst)
{
    G().TraspasosDir = 1;
    // A trigger that is not part of the program's schema makes Norte's file differ. The entry is
    // refused, and the message names the trigger and Sincronizar.
    ASSERT_TRUE(norte->exec(QStringLiteral("CREATE TRIGGER ceros AFTER INSERT ON MovimientosCaja BEGIN "
                                           "UPDATE MovimientosCaja SET ImporteMov = 0; END")));
    Pantalla({{3, 2}});
    frmTraspasos f(nullptr, &prompts, &chooser);
    f.show();
    f.Combo1->setCurrentIndex(1);
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    const QString m = prompts.messages().join(u'|');
    EXPECT_TRUE(m.contains(QStringLiteral("la salida 1 quedó guardada"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("el disparador ceros"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("Sincronizar"))) << m.toStdString();
    EXPECT_EQ(Existencia(*norte, 3), 0);

    ASSERT_TRUE(norte->exec(QStringLiteral("DROP TRIGGER ceros")));
    // With the trigger dropped and a table missing, the next Generar recreates DevolucionEntrega,
    // says so, and books the 2.
    ASSERT_TRUE(norte->exec(QStringLiteral("DROP TABLE DevolucionEntrega")));
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(Existencia(*norte, 3), 2);
    EXPECT_TRUE(prompts.messages().join(u'|').contains(QStringLiteral("se puso al día")))
        << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(prompts.messages().join(u'|').contains(QStringLiteral("DevolucionEntrega")));
    EXPECT_TRUE(norte->tableExists(QStringLiteral("DevolucionEntrega")));
}

TEST_F(TraspasosTest, GenerateChecksComeInOrderAndRefuseBadQuantities)
{
    frmTraspasos f(nullptr, &prompts, &chooser);
    // With no screen open, the first check fires.
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Para procesar su petición debe tener una ventana de E/S de inventario."));
    // A screen of any type other than E gives the second, differently worded message.
    venta = venta::AbreVenta(nullptr, QStringLiteral("F"), &prompts);
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Para procesar su petición debe de tener una E/S de inventario."));
    venta->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An empty E screen passes those two checks and reaches the branch choice.
    Pantalla({});
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Debe seleccionar una sucursal de la lista."));
    // Once a branch is chosen, clearing the prompts leaves no Yes queued for the confirmation.
    f.Combo1->setCurrentIndex(1);
    prompts.clear();
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);  // the question answered No
    EXPECT_TRUE(prompts.messages().isEmpty());
    prompts.pushAnswer(ui::Answer::Yes);
    // With Yes, the empty list is refused.
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Debe haber por lo menos 1 producto en la lista de E/S de inventario."));

    // Zero and negative quantities are each refused, even next to a valid line, and no exit is
    // written at Matriz.
    for (double mala : {0.0, -2.0}) {
        venta->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Pantalla({{2, 1}, {3, mala}});
        prompts.clear();
        prompts.pushAnswer(ui::Answer::Yes);
        QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
        EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Las cantidades de la E/S de inventario deben ser mayores")));
    }
    EXPECT_EQ(Valor(*matriz, QStringLiteral("SELECT count(*) FROM EInventario")).toInt(), 0);

    // Direct mode needs the destination's file.
    G().TraspasosDir = 1;
    // With Norte's file moved aside, direct mode reports the missing branch file.
    QFile::rename(Ruta(QStringLiteral("Norte")), Ruta(QStringLiteral("Norte")) + QStringLiteral(".fuera"));
    prompts.clear();
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("No se encontró el archivo de datos de la sucursal Norte."));
}

TEST_F(TraspasosTest, BadFilesEnterNothing)
{
    // Norte is active, so the files addressed to branch 2 are at their destination.
    Activa(2);
    const QString dir = Carpeta();
    // Creates a database with the program's file key, runs the given SQL, then drops the handle
    // and calls closeAll, so AplicaTraspaso opens the file itself.
    auto hecho = [&](const QString& nombre, std::initializer_list<const char*> sql) {
        const QString r = QDir(dir).filePath(nombre);
        auto d = db::Database::create(r, datasetup::claveArchivos());
        EXPECT_TRUE(d);
        for (const char* s : sql) EXPECT_TRUE(d->exec(QString::fromLatin1(s))) << s;
        d.reset();
        db::Database::closeAll(r);
        return r;
    };
    // These minimal EInventario and DEInventario tables are shared by the crafted files.
    const char* tablas[] = {"CREATE TABLE EInventario (Numero, Traspaso, sucDestino, Descripcion, Docto)",
                            "CREATE TABLE DEInventario (Numero, ClaveProducto, Cantidad, OrdenCap)"};
    // Each file breaks one thing: two exits in one file, an unknown product 999, a zero or a
    // negative quantity, an exit without lines, or no line table at all.
    const QString dos = hecho(QStringLiteral("dos.db"), {tablas[0], tablas[1], "INSERT INTO EInventario VALUES (1, 1, 2, 'x', 'TR 1-1'), (2, 1, 2, 'y', 'TR 1-2')",
                                                         "INSERT INTO DEInventario VALUES (1, 2, 1, 1)"});
    const QString desconocido = hecho(QStringLiteral("desconocido.db"), {tablas[0], tablas[1], "INSERT INTO EInventario VALUES (1, 1, 2, 'x', 'TR 1-1')",
                                                                        "INSERT INTO DEInventario VALUES (1, 999, 1, 1)"});
    const QString cero = hecho(QStringLiteral("cero.db"), {tablas[0], tablas[1], "INSERT INTO EInventario VALUES (1, 1, 2, 'x', 'TR 1-1')",
                                                          "INSERT INTO DEInventario VALUES (1, 2, 0, 1)"});
    const QString negativo = hecho(QStringLiteral("negativo.db"), {tablas[0], tablas[1], "INSERT INTO EInventario VALUES (1, 1, 2, 'x', 'TR 1-1')",
                                                                  "INSERT INTO DEInventario VALUES (1, 2, -2, 1)"});
    const QString vacio = hecho(QStringLiteral("vacio.db"), {tablas[0], tablas[1], "INSERT INTO EInventario VALUES (1, 1, 2, 'x', 'TR 1-1')"});
    const QString sinLineas = hecho(QStringLiteral("sinlineas.db"), {tablas[0]});
    const QString texto = QDir(dir).filePath(QStringLiteral("texto.db"));
    {
        QFile t(texto);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // Besides the database files, a plain text file and a path that does not exist are tried.
        t.write(QByteArray("no es una base\n").repeated(300));
    }
    for (const QString& archivo : {dos, desconocido, cero, negativo, vacio, sinLineas, texto,
                                   QDir(dir).filePath(QStringLiteral("no-existe.db"))}) {
        prompts.clear();
        // Two Yes answers are queued in case a question comes first. Each file must still fail
        // with exactly one message.
        prompts.pushAnswer(ui::Answer::Yes);
        prompts.pushAnswer(ui::Answer::Yes);
        EXPECT_FALSE(AplicaTraspaso(archivo, prompts)) << archivo.toStdString();
        EXPECT_EQ(prompts.messages().size(), 1) << archivo.toStdString();
    }
    // Norte's entries and stock rows both stay empty.
    EXPECT_EQ(Valor(*norte, QStringLiteral("SELECT count(*) FROM EInventario")).toInt(), 0);
    EXPECT_EQ(Valor(*norte, QStringLiteral("SELECT count(*) FROM Existencia")).toInt(), 0);
}

TEST_F(TraspasosTest, ExploreWithoutAnotherBranchClosesTheScreen)
{
    // With branch 2's description cleared, no other branch is left to offer.
    G().DescripcionC[2].clear();
    frmTraspasos f(nullptr, &prompts, &chooser);
    f.show();
    QTest::mouseClick(f.cmdExplorar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(),
              QStringLiteral("No se encontró otra sucursal a la que se pueda hacer el traspaso, añada una sucursal."));
    EXPECT_FALSE(f.isVisible());
}

TEST_F(TraspasosTest, AnExitNumberUsedAgainAfterTheHistoryIsClearedStillEnters)
{
    G().TraspasosDir = 1;
    // Two direct transfers of one unit each give exits 1 and 2, and Norte holds 2.
    Traspasa(2, {{2, 1}});
    Traspasa(2, {{2, 1}});
    ASSERT_EQ(Existencia(*norte, 2), 2) << prompts.messages().join(u'|').toStdString();
    // Matriz's history is cleared while Norte keeps its entries of TR 1-1 and TR 1-2.
    BorraHistorial(*matriz);
    QTest::qWait(1100);  // a later exit, as a cleared history always gives
    prompts.clear();
    Traspasa(2, {{2, 5}});  // takes exit number 2 again
    // Only the new exit remains at Matriz. It has the same document text, TR 1-2, as an entry
    // Norte already holds, yet it must still enter.
    EXPECT_EQ(Valor(*matriz, QStringLiteral("SELECT Docto FROM EInventario")).toString(), QStringLiteral("TR 1-2"));
    EXPECT_EQ(prompts.messages().count(QStringLiteral("La Entrada/Salida a inventario se realizó con éxito.")), 2)
        << prompts.messages().join(u'|').toStdString();
    // Matriz: 10 - 1 - 1 - 5 = 3. Norte: 1 + 1 + 5 = 7.
    EXPECT_EQ(Existencia(*matriz, 2), 3);
    EXPECT_EQ(Existencia(*norte, 2), 7);
    // The same exit sent again enters nothing.
    prompts.clear();
    // Resending exit 2 reports success, names Norte as already holding it, and adds nothing.
    EXPECT_TRUE(TraspasoDirecto(2, 2, prompts));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El traspaso TR 1-2 ya está registrado en la sucursal Norte."));
    EXPECT_EQ(Existencia(*norte, 2), 7);
}

TEST_F(TraspasosTest, AFileAppliedOnceIsRefusedAfterTheDestinationsHistoryIsCleared)
{
    Pantalla({{2, 3}});
    frmTraspasos f(nullptr, &prompts, &chooser);
    const QString archivo = Genera(f, 2);
    ASSERT_FALSE(archivo.isEmpty()) << prompts.messages().join(u'|').toStdString();
    if (venta) venta->close();
    Activa(2);
    prompts.pushAnswer(ui::Answer::Yes);
    // The file is applied once at Norte, and 3 enter.
    ASSERT_TRUE(AplicaTraspaso(archivo, prompts)) << prompts.messages().join(u'|').toStdString();
    // Clearing Norte's history must not let the same file in again.
    BorraHistorial(*norte);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    EXPECT_FALSE(AplicaTraspaso(archivo, prompts));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Este traspaso ya se aplicó en esta sucursal (documento TR 1-1)."));
    EXPECT_EQ(Existencia(*norte, 2), 3);

    // An entry booked before the received transfers were recorded still keeps its file out.
    ASSERT_TRUE(norte->exec(QStringLiteral("DROP TABLE TraspasosRecibidos")));
    ASSERT_TRUE(norte->exec(QStringLiteral("INSERT INTO EInventario (Numero, Fecha, Docto, DescribeMovto) "
                                           "VALUES (9, '2999-01-01 00:00:00', 'TR 1-1', 4)")));
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    EXPECT_FALSE(AplicaTraspaso(archivo, prompts));
    EXPECT_EQ(Existencia(*norte, 2), 3);
    // One booked before the exit was made was another exit of that number: this one enters.
    ASSERT_TRUE(norte->exec(QStringLiteral("UPDATE EInventario SET Fecha = '2000-01-01 00:00:00' WHERE Numero = 9")));
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(AplicaTraspaso(archivo, prompts)) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(Existencia(*norte, 2), 6);
    // The record made again is the program's own table, as a fresh branch file holds it.
    EXPECT_EQ(Valor(*norte, QStringLiteral("SELECT count(*) FROM TraspasosRecibidos")).toInt(), 1);
    // No schema difference may name the recreated table.
    for (const db::SchemaDifference& d : db::schemaDifferences(*norte, QStringLiteral("main")))
        EXPECT_NE(d.table, QStringLiteral("traspasosrecibidos")) << d.words.toStdString();
}

TEST_F(TraspasosTest, GenerateSendsAgainOnlyASavedTransferExit)
{
    G().TraspasosDir = 1;
    venta::frmVenta* v = Pantalla({{2, 4}});
    // Saves an ordinary entry labelled Compra as document 1, with a sign of 1 and printing off.
    v->TextoES = QStringLiteral("Compra");
    int signo = 1;
    bool imprimir = false;
    v->GuardatodoESInv(signo, imprimir);  // an ordinary entry, the save command off after it
    ASSERT_EQ(v->NumeroDocumento, 1);
    ASSERT_FALSE(v->cmdActInv->isEnabled());
    frmTraspasos f(nullptr, &prompts, &chooser);
    f.Combo1->setCurrentIndex(1);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    // Generar on a saved document that is not a transfer exit refuses to send it, and nothing
    // reaches Norte.
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Solo se puede enviar de nuevo una salida por traspaso guardada: el "
                                                    "documento 1 no es una salida por traspaso de esta sucursal."));
    EXPECT_EQ(Existencia(*norte, 2), 0);
    EXPECT_EQ(Valor(*norte, QStringLiteral("SELECT count(*) FROM EInventario")).toInt(), 0);
    // RevisaReenvio returns the refusal text directly, here for a document 7 that does not exist.
    EXPECT_EQ(RevisaReenvio(*matriz, 7, 1, 2), QStringLiteral("Solo se puede enviar de nuevo una salida por traspaso "
                                                              "guardada: no existe el documento 7."));
}

TEST_F(TraspasosTest, TheTerminalThatLosesTheRaceIsToldTheTransferIsRegistered)
{
    G().TraspasosDir = 1;
    Pantalla({{2, 3}});
    frmTraspasos f(nullptr, &prompts, &chooser);
    f.show();
    f.Combo1->setCurrentIndex(1);
    // Another terminal holds Norte's file and, once it lets go, books the same exit first.
    auto otra = Retiene(Ruta(QStringLiteral("Norte")));
    ui::ScriptedPrompts suyos;
    bool gano = false;
    QTimer::singleShot(300, [&] {
        Suelta(*otra);
        gano = TraspasoDirecto(1, 2, suyos);
    });
    prompts.pushAnswer(ui::Answer::Yes);
    QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
    // The other terminal must win. This terminal reports its exit, then says the transfer is
    // already registered at Norte, and closes the screen.
    ASSERT_TRUE(gano) << suyos.messages().join(u'|').toStdString();
    const QStringList dichos = prompts.messages();
    EXPECT_EQ(dichos, (QStringList{QStringLiteral("La Entrada/Salida a inventario se realizó con éxito."),
                                   QStringLiteral("El traspaso TR 1-1 ya está registrado en la sucursal Norte.")}))
        << dichos.join(u'|').toStdString();
    EXPECT_FALSE(f.isVisible());
    // Norte received the 3 only once, in a single entry.
    EXPECT_EQ(Existencia(*norte, 2), 3);
    EXPECT_EQ(Valor(*norte, QStringLiteral("SELECT count(*) FROM EInventario")).toInt(), 1);
}

namespace {

// Answers as scripted, after the other terminal has acted on the question it waits for.
class OtraTerminalAntes : public ui::ScriptedPrompts {
public:
    // Runs once: std::exchange clears it before the call, so a later question does not run it
    // again.
    std::function<void()> antes;
    ui::Answer question(const QString& text, const QString& title, bool withCancel, bool defaultNo) override
    {
        // Only a question starting "Se procesará el traspaso" triggers it; any other question is
        // answered straight from the script.
        if (antes && text.startsWith(QStringLiteral("Se procesará el traspaso"))) std::exchange(antes, nullptr)();
        return ScriptedPrompts::question(text, title, withCancel, defaultNo);
    }
};

}  // namespace

TEST_F(TraspasosTest, AFileAppliedByAnotherTerminalMeanwhileIsToldAsApplied)
{
    Pantalla({{3, 2}});
    frmTraspasos f(nullptr, &prompts, &chooser);
    const QString archivo = Genera(f, 2);
    ASSERT_FALSE(archivo.isEmpty());
    if (venta) venta->close();
    Activa(2);
    OtraTerminalAntes estos;
    ui::ScriptedPrompts suyos;
    // While this terminal is at its confirmation question, another applies the same file with its
    // own prompts and must succeed.
    estos.antes = [&] {
        suyos.pushAnswer(ui::Answer::Yes);
        EXPECT_TRUE(AplicaTraspaso(archivo, suyos));
    };
    estos.pushAnswer(ui::Answer::Yes);
    // This terminal then fails and reports the file as applied here, and Norte holds the 2 only
    // once.
    EXPECT_FALSE(AplicaTraspaso(archivo, estos));
    EXPECT_EQ(estos.messages(), QStringList{QStringLiteral("Este traspaso ya se aplicó en esta sucursal (documento TR 1-1).")});
    EXPECT_EQ(Existencia(*norte, 3), 2);
}
