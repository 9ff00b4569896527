// The export and import form driven with the mouse and keyboard, offscreen.

#include "apps/setup/datasetup.h"
#include "branches/forms/frmexpimp.h"
#include "branches/intercambio.h"
#include "fixture.h"
#include "testutil.h"
#include "shell/conexion.h"
#include "shell/estado.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace sucursales;
using suctest::SucursalesTest;

namespace {

void clic(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// Calling setCurrentIndex alone does not make Qt emit activated, which it emits only for a user's
// pick, so the signal is emitted by hand to run whatever the form connects to it. In these tests
// item 0 is the product list (a P file) and item 1 the whole "Datos Generales.db" file.
void EligeDatos(QComboBox* c, int item)
{
    c->setCurrentIndex(item);
    emit c->activated(item);
}

}  // namespace

// Round trip: export the product list to a typed folder, delete the row, then import the file
// chosen through the browse button and check the row is back.
TEST_F(SucursalesTest, FormExportsTheProductListAndImportsItBack)
{
    // The later tests grant 33 when exporting and 34 when importing; this one does both, so both
    // are set.
    G().PermisosUsuario[33] = G().PermisosUsuario[34] = true;
    auto central = Central();
    ASSERT_TRUE(central->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre) VALUES (2, '7501', 'LAPIZ')")));

    // prompts and chooser are fixture members that script message boxes and file dialogs, so the
    // test reads the form's messages and queues answers instead of showing real dialogs.
    frmExpImp f(nullptr, &prompts, &chooser);
    f.Elige(true);
    f.show();
    EXPECT_EQ(f.Label3->text(), QStringLiteral("Grabar a:"));
    EXPECT_EQ(f.Text1->text(), QDir::homePath());

    // With no data item chosen yet, Aceptar only warns and writes nothing.
    clic(f.cmdAceptar);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("No ha seleccionado que datos se van a procesar."));

    EligeDatos(f.Combo1, 0);
    f.Text1->clear();
    // keyClicks types one character at a time, so anything reacting to edits of the field runs as
    // it would for a user.
    QTest::keyClicks(f.Text1, Carpeta());
    clic(f.cmdAceptar);
    // The exported name is "P", today's date as yyyyMMdd, then ".db", inside the typed folder.
    const QString archivo = QDir(Carpeta()).filePath(QStringLiteral("P%1.db").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    ASSERT_TRUE(QFileInfo::exists(archivo)) << prompts.lastMessage().toStdString();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El proceso de exportación ha terminado."));
    EXPECT_EQ(f.result(), QDialog::Accepted);

    // Removing the row means its return can only come from the imported file.
    ASSERT_TRUE(central->exec(QStringLiteral("DELETE FROM Producto WHERE ClaveProducto = 2")));
    frmExpImp g(nullptr, &prompts, &chooser);
    g.Elige(false);
    g.show();
    EXPECT_EQ(g.Label3->text(), QStringLiteral("Leer desde:"));
    EligeDatos(g.Combo1, 0);
    // The answer must be queued before the click, because the file dialog is asked during the
    // click.
    chooser.push(archivo);
    clic(g.cmdExplorar);
    // In import mode the browse button must ask for an existing file to open, not a place to save.
    EXPECT_EQ(chooser.asked().back().kind, ui::ScriptedFileChooser::Open);
    EXPECT_EQ(g.Text1->text(), archivo);
    // Clearing drops the export's messages; the two queued Yes answers are used in order by the
    // import's questions.
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);  // replace the data
    prompts.pushAnswer(ui::Answer::Yes);  // receive the product list
    clic(g.cmdAceptar);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El proceso de importación ha terminado."));
    EXPECT_EQ(Valor(*central, QStringLiteral("SELECT Nombre FROM Producto WHERE ClaveProducto = 2")).toString(),
              QStringLiteral("LAPIZ"));
}

// Only export is allowed here, and Derechos has ten characters, none of them '1'.
TEST_F(SucursalesTest, FormChecksTheOtherDirectionsPermissionAndRight11)
{
    G().PermisosUsuario[33] = true;
    G().Derechos = QStringLiteral("0000000000");
    frmExpImp f(nullptr, &prompts, &chooser);
    f.Elige(true);
    f.show();
    // Switching to import without entry 34 is refused, so the export option, and its label, stay
    // as they were.
    clic(f.Option2);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Usted no tiene acceso a esta parte del sistema."));
    EXPECT_TRUE(f.Option1->isChecked());
    EXPECT_EQ(f.Label3->text(), QStringLiteral("Grabar a:"));

    // Item 1 depends on the eleventh character of Derechos; the ten-character string has none, so
    // Aceptar is disabled, while item 0 re-enables it.
    EligeDatos(f.Combo1, 1);
    EXPECT_FALSE(f.cmdAceptar->isEnabled());
    EligeDatos(f.Combo1, 0);
    EXPECT_TRUE(f.cmdAceptar->isEnabled());
    // Eleven characters with the last one '1' is enough for item 1.
    G().Derechos = QStringLiteral("00000000001");
    EligeDatos(f.Combo1, 1);
    EXPECT_TRUE(f.cmdAceptar->isEnabled());
    // A folder typed: the file gets the item's name.
    f.Text1->setText(Carpeta() + u'/');
    // A path ending in '/' is read as a folder, so the file takes the item's name inside it.
    clic(f.cmdAceptar);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El proceso de exportación ha terminado."));
    EXPECT_TRUE(QFileInfo::exists(QDir(Carpeta()).filePath(QStringLiteral("Datos Generales.db"))));
}

TEST_F(SucursalesTest, FormImportsAWholeFileOnlyWithTheOtherWindowsClosed)
{
    G().PermisosUsuario[34] = true;
    G().Derechos = QStringLiteral("00000000001");
    const QString central = shell::RutaBDCodigos();
    const QString copia = QDir(Carpeta()).filePath(QStringLiteral("Datos Generales.db"));
    // ExportaBase copies the live database to copia, giving a whole file to import later.
    ASSERT_TRUE(ExportaBase(central, copia, prompts));
    // Added after the copy, so a successful import removes it, as the count of 0 at the end
    // checks.
    ASSERT_TRUE(Central()->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre) VALUES (2, '7501', 'LAPIZ')")));
    // A byte snapshot, so the refused attempt can be shown to leave the file untouched.
    const QByteArray antes = Contenido(central);

    // QPointer goes null if the window is destroyed, which CierraVentana below relies on being
    // safe to pass.
    QPointer<QWidget> clientes = AbreClientes();
    frmExpImp f(nullptr, &prompts, &chooser);
    f.Elige(false);
    f.show();
    EligeDatos(f.Combo1, 1);
    f.Text1->clear();
    QTest::keyClicks(f.Text1, copia);
    clic(f.cmdAceptar);
    // Exactly one message, the open-window warning, and nothing else asked.
    EXPECT_EQ(prompts.messages(), QStringList{ConClientesAbierto()});
    EXPECT_EQ(prompts.asked().size(), 1u);  // the message alone: the import's question was not asked
    EXPECT_EQ(Contenido(central), antes);
    // No ".bak" beside the file shows the import stopped before making its backup.
    EXPECT_FALSE(QFileInfo::exists(central + QStringLiteral(".bak")));

    CierraVentana(clientes);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    // The same form retries once the window is closed; one Yes answers the import's question.
    clic(f.cmdAceptar);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El proceso de importación ha terminado."));
    EXPECT_EQ(Valor(*Central(), QStringLiteral("SELECT count(*) FROM Producto WHERE ClaveProducto = 2")).toInt(), 0);
}

TEST_F(SucursalesTest, FormImportsTheNewestProductFileOfAFolder)
{
    G().PermisosUsuario[33] = G().PermisosUsuario[34] = true;
    auto central = Central();
    ASSERT_TRUE(central->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre) VALUES (2, '7501', 'LAPIZ')")));
    const QString envios = QDir(Carpeta()).filePath(QStringLiteral("envios"));
    QDir().mkpath(envios);
    // ExportaProductos writes a P file named for the given date and returns its path, empty on
    // failure.
    const QString nuevo = ExportaProductos(envios, QDate(2026, 12, 9), prompts);
    ASSERT_FALSE(nuevo.isEmpty());
    // An older-named copy whose row reads VIEJO, so picking the wrong file shows up in the final
    // check.
    const QString viejo = QDir(envios).filePath(QStringLiteral("P20200101.db"));
    ASSERT_TRUE(QFile::copy(nuevo, viejo));
    ASSERT_TRUE(Abre(viejo)->exec(QStringLiteral("UPDATE Producto SET Nombre = 'VIEJO' WHERE ClaveProducto = 2")));
    db::Database::closeAll(viejo);
    // The live row becomes OTRO, so LAPIZ can only come back from the newer-named file.
    ASSERT_TRUE(central->exec(QStringLiteral("UPDATE Producto SET Nombre = 'OTRO' WHERE ClaveProducto = 2")));
    const QString vacia = QDir(Carpeta()).filePath(QStringLiteral("vacia"));
    QDir().mkpath(vacia);

    frmExpImp f(nullptr, &prompts, &chooser);
    f.Elige(false);
    f.show();
    EligeDatos(f.Combo1, 0);
    f.Text1->clear();
    // A folder holding no P file: the message names the folder and the expected P<aaaammdd>.db
    // pattern, and nothing is imported.
    QTest::keyClicks(f.Text1, vacia);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    prompts.pushAnswer(ui::Answer::Yes);
    clic(f.cmdAceptar);
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("En la carpeta "))) << prompts.lastMessage().toStdString();
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("P<aaaammdd>.db")));

    f.Text1->clear();
    // With two P files present, the one whose name carries the later date is read, giving LAPIZ
    // and not VIEJO.
    QTest::keyClicks(f.Text1, envios);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    prompts.pushAnswer(ui::Answer::Yes);
    clic(f.cmdAceptar);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El proceso de importación ha terminado."));
    EXPECT_EQ(Valor(*central, QStringLiteral("SELECT Nombre FROM Producto WHERE ClaveProducto = 2")).toString(),
              QStringLiteral("LAPIZ"));
}

// A whole file whose program table another tool changed (here the tax rate a new product gets) is
// refused through the form, naming the column and what differs; the file in use stays as it was.
TEST_F(SucursalesTest, FormRefusesAWholeFileWhoseProgramTableDiffersNamingWhatDiffers)
{
    G().PermisosUsuario[34] = true;
    G().Derechos = QStringLiteral("00000000001");
    const QString central = shell::RutaBDCodigos();
    const QString copia = QDir(Carpeta()).filePath(QStringLiteral("Datos Generales.db"));
    ASSERT_TRUE(ExportaBase(central, copia, prompts));
    QString error;
    // Crudo runs raw SQL on the copy; writable_schema lets the stored CREATE TABLE text be edited,
    // so the default changes from 16 to 0 without touching rows. The search text must match the
    // stored spacing exactly, or nothing is replaced.
    testutil::Crudo(copia,
                    QStringList{QStringLiteral("PRAGMA writable_schema = ON"),
                                QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'IVA            INTEGER NOT NULL "
                                               "DEFAULT 16', 'IVA INTEGER NOT NULL DEFAULT 0') WHERE name = 'Producto'")},
                    &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Connections are closed before the snapshot and again before the comparison, so both reads
    // see the file with none open.
    shell::CierraConexiones();
    const QByteArray antes = Contenido(central);
    frmExpImp f(nullptr, &prompts, &chooser);
    f.Elige(false);
    f.show();
    EligeDatos(f.Combo1, 1);
    f.Text1->clear();
    QTest::keyClicks(f.Text1, copia);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    clic(f.cmdAceptar);
    // The joined list is searched, so the check holds wherever among the messages the refusal
    // appears.
    EXPECT_TRUE(prompts.messages().join(u'|').contains(
        QStringLiteral("el campo IVA de la tabla Producto del archivo Datos Generales.db no es como la hace el programa: ")))
        << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(prompts.messages().join(u'|').contains(QStringLiteral("valor por omisión 0 en lugar de 16")))
        << prompts.messages().join(u'|').toStdString();
    shell::CierraConexiones();
    EXPECT_EQ(Contenido(central), antes);
}

TEST_F(SucursalesTest, FormImportsABackupWithAPersonsOwnColumnAndSaysWhereItWent)
{
    G().PermisosUsuario[34] = true;
    G().Derechos = QStringLiteral("00000000001");
    const QString central = shell::RutaBDCodigos();
    const QString copia = QDir(Carpeta()).filePath(QStringLiteral("Datos Generales.db"));
    ASSERT_TRUE(ExportaBase(central, copia, prompts));
    QString error;
    // Proveedor is a column the program's table lacks, with a value only on product 1, hence "1
    // registro" below.
    testutil::Crudo(copia,
                    QStringList{QStringLiteral("ALTER TABLE Producto ADD COLUMN Proveedor TEXT"),
                                QStringLiteral("UPDATE Producto SET Proveedor = 'PROV' WHERE ClaveProducto = 1")},
                    &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    shell::CierraConexiones();
    frmExpImp f(nullptr, &prompts, &chooser);
    f.Elige(false);
    f.show();
    EligeDatos(f.Combo1, 1);
    f.Text1->clear();
    QTest::keyClicks(f.Text1, copia);
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    clic(f.cmdAceptar);
    // The move report must come second to last, right before the completion message.
    ASSERT_GE(prompts.messages().size(), 2) << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(prompts.messages()[prompts.messages().size() - 2].contains(
        QStringLiteral("El campo Proveedor de la tabla Producto no es del programa: se movió con sus valores (1 registro) a la "
                       "tabla Propios_Producto, con la clave ClaveProducto")))
        << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El proceso de importación ha terminado."));
    // The moved value now lives in Propios_Producto, found by the same ClaveProducto.
    EXPECT_EQ(Valor(*Central(), QStringLiteral("SELECT Proveedor FROM Propios_Producto WHERE ClaveProducto = 1")).toString(),
              QStringLiteral("PROV"));
}
