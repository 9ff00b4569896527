// Synchronisation of a database in use with a reference file: the log, the repairs (no row or
// column lost), the catalog copy and the script, and the files that are refused.

#include "apps/setup/datasetup.h"
#include "ataques_sql.h"
#include "branches/forms/frmsincronizar.h"
#include "branches/forms/frmsucursales.h"
#include "branches/sincronizar.h"
#include "platform/db/script.h"
#include "fixture.h"
#include "testutil.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/forms/formas.h"
#include "shell/rutas.h"
#include "shell/sucursal.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTest>

using namespace sucursales;
using suctest::SucursalesTest;

// Each test gets `central`, the data folder's central file as `datasetup` places it in the test
// folder, and `origen`, a byte copy of it named referencia.db. The two files start identical, and
// a test changes one or the other from outside the program before it synchronises.
class SincronizarTest : public SucursalesTest {
protected:
    void SetUp() override
    {
        // The base `SetUp` runs first because `Carpeta()`, used on the next lines, belongs to it.
        SucursalesTest::SetUp();
        central = datasetup::rutaBDCodigos(Carpeta());
        origen = QDir(Carpeta()).filePath(QStringLiteral("referencia.db"));
        // A failed copy is a fatal failure in `SetUp`, so the test body does not run against a
        // missing origin.
        ASSERT_TRUE(QFile::copy(central, origen));
        // The shell's connections are closed after the copy, so each test's raw edits and
        // synchronisations start with none of them open.
        shell::CierraConexiones();
    }
    // Changes the reference file from outside the program, as whoever made it could.
    void EnOrigen(std::initializer_list<const char*> sql)
    {
        // The statements are turned from UTF-8 and given together to `testutil::Crudo`. Any error
        // text it reports fails the test and is printed.
        QStringList todas;
        for (const char* s : sql) todas << QString::fromUtf8(s);
        QString error;
        testutil::Crudo(origen, todas, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Changes the central file from outside the program, as an older version or another tool left it.
    void EnCentral(std::initializer_list<const char*> sql)
    {
        // Same steps as `EnOrigen`, applied to the destination file in use instead of the
        // reference.
        QStringList todas;
        for (const char* x : sql) todas << QString::fromUtf8(x);
        QString error;
        testutil::Crudo(central, todas, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // `central` is the destination path. `origen` is the reference copy made in `SetUp`.
    QString central, origen;
};

// Only the file name chooses the destination. A name matching the branch file, in any letter case
// (here bdsucursal.DB), leads under the data folder to Sucursales/<branch>/BDSucursal.db. Any
// other name leads to the central file.
TEST(EstableceDestinoTest, ABranchFileNameLeadsToTheBranchChosenElseTheCentralFile)
{
    // Only the ends of the resulting paths are compared, so the data folder's value matters only
    // in giving `EstableceDestino` a base.
    G().CarpetaDatos = QStringLiteral("/datos");
    EXPECT_TRUE(EstableceDestino(QStringLiteral("/x/bdsucursal.DB"), QStringLiteral("Norte"))
                    .endsWith(QStringLiteral("Base de datos/Sucursales/Norte/BDSucursal.db")));
    EXPECT_TRUE(EstableceDestino(QStringLiteral("/x/BDcodigos.db"), QStringLiteral("Norte"))
                    .endsWith(QStringLiteral("Base de datos/BDcodigos.db")));
    // The catalog list also depends on the file name alone: 3 tables for a branch file and 8 for
    // the central one. The folders given do not exist.
    EXPECT_EQ(ListaCatalogosSinc(QStringLiteral("/d/BDSucursal.db")).size(), 3);
    EXPECT_EQ(ListaCatalogosSinc(QStringLiteral("/d/BDcodigos.db")).size(), 8);
}

TEST_F(SincronizarTest, IdenticalFilesGiveAnEmptyLogAndTheOriginIsNeverWritten)
{
    // The origin's bytes are taken before both runs, to prove that neither the report-only run nor
    // the updating run writes to it.
    const QByteArray antes = Contenido(origen);
    // The third argument is the Actualizar choice. `false` only reports, and with identical files
    // the log is empty and the origin counts as opened.
    auto r = MigraYProcesa(central, origen, false, {}, prompts);
    EXPECT_TRUE(r.abierto);
    EXPECT_EQ(r.log, QString());
    r = MigraYProcesa(central, origen, true, {}, prompts);
    EXPECT_EQ(r.log, QString());
    // Even with nothing to do, the updating run ends with the finishing message.
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Proceso terminado."));
    EXPECT_EQ(Contenido(origen), antes);
}

TEST_F(SincronizarTest, MissingTablesFieldsIndexesAndQueriesAreListedAndMade)
{
    // The origin brings a person's tables and query; the destination is as an older version left
    // it, without a column and an index the program has since added: both are made as the
    // program defines them.
    EnOrigen({"CREATE TABLE Nueva (Id INTEGER PRIMARY KEY, Nombre TEXT(30) DEFAULT 'X')",
              "CREATE INDEX NuevaNombre ON Nueva (Nombre)",
              "CREATE TABLE Monedas2 (x)",
              "INSERT INTO _queries (Name, Kind, Sql) VALUES ('cNuevas', 'select', 'SELECT Id FROM Nueva')"});
    // What an earlier version lacked: a table and an index (made again from the program's text).
    EnCentral({"DROP TABLE ProductoBorrado", "DROP INDEX ProductoMarca"});
    // The destination's bytes are kept to show that the report-only run below leaves the file
    // exactly as it was.
    const QByteArray antes = Contenido(central);
    auto r = MigraYProcesa(central, origen, false, {}, prompts);
    // Every line ends in CRLF. The missing index comes first, then the program's missing table,
    // then the origin's tables. Monedas2 is listed before Nueva although it was created after it.
    EXPECT_EQ(r.log, QStringLiteral("Falta indice ProductoMarca en tabla Producto\r\n"
                                    "Falta tabla ProductoBorrado\r\n"
                                    "Falta tabla Monedas2\r\n"
                                    "Falta tabla Nueva\r\n"
                                    "Falta consulta cNuevas\r\n"));
    EXPECT_EQ(Contenido(central), antes);  // without "Actualizar" nothing changes

    // The same comparison with Actualizar makes everything listed. The checks that follow read the
    // result through a fresh connection.
    r = MigraYProcesa(central, origen, true, {}, prompts);
    auto c = Central();
    EXPECT_TRUE(c->tableExists(QStringLiteral("Nueva")));
    EXPECT_EQ(c->indexes(QStringLiteral("Nueva")).size(), 1u);
    EXPECT_TRUE(c->tableExists(QStringLiteral("ProductoBorrado")));
    EXPECT_TRUE(c->hasQuery(QStringLiteral("cNuevas")));
    bool indice = false;
    for (const auto& ix : c->indexes(QStringLiteral("Producto"))) indice = indice || ix.name == QLatin1String("ProductoMarca");
    EXPECT_TRUE(indice);
    // The handle is released and every connection to the file closed, so the third run reads the
    // repaired file from disk. An empty log then proves nothing was left undone.
    c.reset();
    db::Database::closeAll(central);
    EXPECT_EQ(MigraYProcesa(central, origen, true, {}, prompts).log, QString());
}

// A program table whose definition differs in the destination (another type, a column of someone
// else's) is rebuilt to the program's own definition, its rows kept; the origin's definitions are
// never taken.
TEST_F(SincronizarTest, ADifferentProgramTableInTheDestinationIsRebuiltToTheProgramsDefinitionKeepingRows)
{
    // The table is rebuilt under another name and swapped in. DescripcionSuc is widened to
    // TEXT(80), and an extra column Zona gets 'SUR' on every copied row through `SELECT *, 'SUR'`.
    EnCentral({"PRAGMA legacy_alter_table=ON",
               "CREATE TABLE S2 (IdSucursal INTEGER PRIMARY KEY, DescripcionSuc TEXT(80), DescripcionC TEXT(20) NOT NULL, "
               "Direccion TEXT, Telefono TEXT(20), NumTerminales TEXT(20), UbicacionBD TEXT(60), Zona TEXT DEFAULT 'N')",
               "INSERT INTO S2 SELECT *, 'SUR' FROM Sucursales", "DROP TABLE Sucursales", "ALTER TABLE S2 RENAME TO Sucursales"});
    auto r = MigraYProcesa(central, origen, false, {}, prompts);
    // The report-only run names the file by its bare name and explains each difference. A changed
    // type is told as the found type in place of the program's type.
    EXPECT_TRUE(r.log.contains(QStringLiteral("el campo DescripcionSuc de la tabla Sucursales del archivo BDcodigos.db no es "
                                              "como la hace el programa: ")))
        << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("tipo TEXT(80) en lugar de TEXT(50)\r\n"))) << r.log.toStdString();
    // A column the program does not define is reported in its own wording, not as a type
    // difference.
    EXPECT_TRUE(r.log.contains(QStringLiteral("el campo Zona de la tabla Sucursales del archivo BDcodigos.db no es del "
                                              "programa")))
        << r.log.toStdString();
    // With Actualizar the table is rebuilt. The rebuild is reported, not the individual columns.
    r = MigraYProcesa(central, origen, true, {}, prompts);
    EXPECT_TRUE(r.log.contains(QStringLiteral("Tabla Sucursales rehecha como la define el programa\r\n"))) << r.log.toStdString();
    auto c = Central();
    // The matrix branch row survives the rebuild with its description unchanged.
    EXPECT_EQ(Valor(*c, QStringLiteral("SELECT DescripcionSuc FROM Sucursales WHERE IdSucursal = 1")).toString(),
              QStringLiteral("SUCURSAL MATRIZ"));
    QStringList campos;
    for (const auto& f : c->fields(QStringLiteral("Sucursales"))) campos << f.name + u' ' + f.type;
    // After the rebuild the table has exactly the program's columns and types in the program's
    // order. Zona is no longer among them.
    EXPECT_EQ(campos.join(u','), QStringLiteral("IdSucursal INTEGER,DescripcionSuc TEXT(50),DescripcionC TEXT(20),Direccion "
                                                "TEXT,Telefono TEXT(20),NumTerminales TEXT(20),UbicacionBD TEXT(60)"));
    c.reset();
    db::Database::closeAll(central);
    // A second updating run finds nothing, so the rebuild matches the program's definition
    // exactly.
    EXPECT_EQ(MigraYProcesa(central, origen, true, {}, prompts).log, QString());
}

TEST_F(SincronizarTest, ARequiredFieldOnAProgramTableRefusesTheOriginAndAQueryThatDoesNotCompileIsLoggedNotMade)
{
    // The query names a column Vendedores does not have, so it cannot be made in the destination.
    EnOrigen({"INSERT INTO _queries (Name, Kind, Sql) VALUES ('cRota', 'select', 'SELECT NoExiste FROM Vendedores')"});
    auto r = MigraYProcesa(central, origen, true, {}, prompts);
    // The failed query is logged with this prefix, and the run goes on.
    EXPECT_TRUE(r.log.contains(QStringLiteral("No se pudo crear la consulta cRota-"))) << r.log.toStdString();
    // The origin's Vendedores has a required field the program's does not: a rule on a program
    // table is not a person's to add, so the origin is not used at all.
    EnOrigen({"PRAGMA legacy_alter_table=ON",
              "CREATE TABLE V2 (IdVendedor INTEGER PRIMARY KEY, NombreVendedor TEXT(50) NOT NULL DEFAULT '', "
              "Obligatorio TEXT NOT NULL)",
              "DROP TABLE Vendedores", "ALTER TABLE V2 RENAME TO Vendedores"});
    // Messages are cleared so that the count below covers only this run.
    prompts.clear();
    r = MigraYProcesa(central, origen, true, {}, prompts);
    // `abierto` is false here although the origin opened. It reports whether the origin was used,
    // not only whether it could be read.
    EXPECT_FALSE(r.abierto);
    // One message: what was refused and what an administrator can do; the file did open.
    ASSERT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
    // The message gives the origin's full path with native separators, and inside the reason gives
    // the file's bare name.
    EXPECT_TRUE(prompts.messages().front().startsWith(
        QStringLiteral("No se usó el archivo de origen %1: el campo Obligatorio de la tabla Vendedores del archivo "
                       "referencia.db no es del programa")
            .arg(QDir::toNativeSeparators(origen))))
        << prompts.messages().front().toStdString();
    EXPECT_TRUE(prompts.messages().front().endsWith(
        QStringLiteral("Nada se cambió en el destino. Use como origen un archivo de referencia hecho por esta versión del "
                       "programa, sin cambios hechos fuera de él (por ejemplo, el de una carpeta de datos nueva).")))
        << prompts.messages().front().toStdString();
    // Neither run reached the destination. The broken query was never made, and the origin's extra
    // required column was not copied.
    auto c = Central();
    EXPECT_FALSE(c->hasQuery(QStringLiteral("cRota")));
    bool hay = false;
    for (const auto& f : c->fields(QStringLiteral("Vendedores"))) hay = hay || f.name == QLatin1String("Obligatorio");
    EXPECT_FALSE(hay);
}

TEST_F(SincronizarTest, AMissingLinkIsOnlyToldAndTheScriptRunsItsLastLine)
{
    // Unlike the other tests, the destination is the matrix branch's file and the reference is a
    // copy of it.
    const QString sucursal = Ruta(QStringLiteral("Matriz"));
    // The copy keeps the name BDSucursal.db so that `EstableceDestino` recognises it as a branch
    // file.
    const QString refSuc = QDir(Carpeta()).filePath(QStringLiteral("ref/BDSucursal.db"));
    QDir().mkpath(QDir(Carpeta()).filePath(QStringLiteral("ref")));
    ASSERT_TRUE(QFile::copy(sucursal, refSuc));
    {
        // The link is removed through a connection held only inside this block, so it is released
        // before `closeAll`.
        auto s = Abre(sucursal);
        ASSERT_TRUE(s->removeLink(QStringLiteral("Vendedores")));
    }
    db::Database::closeAll(sucursal);
    G().SucursalSinc = QStringLiteral("Matriz");
    // With the synchronising branch set to Matriz, the reference leads back to the branch file in
    // use.
    ASSERT_EQ(EstableceDestino(refSuc, G().SucursalSinc), shell::BuscaRuta(sucursal));
    // The script has an update, a line that is not SQL, an empty line and a last update. Both
    // updates are checked below, so the bad line does not stop the lines after it.
    auto r = MigraYProcesa(sucursal, refSuc, true,
                           QStringLiteral("UPDATE Folios SET ValorFolio = 7 WHERE Numerofolio = 1\r\n"
                                          "ESTO NO ES SQL\r\n\r\n"
                                          "UPDATE Folios SET ValorFolio = 9 WHERE Numerofolio = 6"),
                           prompts);
    // The linked table shows up in the log as a missing table.
    EXPECT_EQ(r.log, QStringLiteral("Falta tabla Vendedores\r\n"));
    // The run only warns about the link. The checks below show that other links remain and
    // Vendedores is not linked again.
    EXPECT_TRUE(prompts.messages().contains(QStringLiteral("Al parecer hace falta un link de la tabla: Vendedores")));
    EXPECT_TRUE(prompts.messages().join(u'|').contains(QStringLiteral("ESTO NO ES SQL")));
    auto s = Abre(sucursal);
    EXPECT_EQ(Valor(*s, QStringLiteral("SELECT ValorFolio FROM Folios WHERE Numerofolio = 1")).toInt(), 7);
    EXPECT_EQ(Valor(*s, QStringLiteral("SELECT ValorFolio FROM Folios WHERE Numerofolio = 6")).toInt(), 9);
    EXPECT_FALSE(s->links().empty());
    bool vendedores = false;
    for (const auto& l : s->links()) vendedores = vendedores || l.name == QLatin1String("Vendedores");
    EXPECT_FALSE(vendedores);
}

TEST_F(SincronizarTest, BadFilesAreRefusedWithTheDestinationUntouchedAndNoScriptRun)
{
    // A plain-text file of 3000 bytes ("texto\n" is 6 bytes, written 500 times) carries a .db
    // name.
    const QString texto = QDir(Carpeta()).filePath(QStringLiteral("texto.db"));
    {
        QFile f(texto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("texto\n").repeated(500));
    }
    const QString danado = QDir(Carpeta()).filePath(QStringLiteral("danado.db"));
    {
        // The first 2048 bytes of a good copy are kept. From there every fifth byte (2048, 2053,
        // 2058, and so on) is overwritten, giving a file that is damaged but not text.
        QByteArray b = Contenido(origen);
        for (int i = 2048; i < b.size(); i += 5) b[i] = char(0x33);
        QFile f(danado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    const QString otraClave = QDir(Carpeta()).filePath(QStringLiteral("otra.db"));
    // A separate database is made with `db::Database::create` and its own second argument, unlike
    // the program's files, then closed so it can be opened fresh.
    db::Database::create(otraClave, QStringLiteral("otra"));
    db::Database::closeAll(otraClave);
    const QByteArray antes = Contenido(central);
    // Five origins are refused in turn: text, damaged, foreign, the destination itself and an
    // empty path. The script would empty Sucursales if it ever ran; the byte comparison at the end
    // proves it never did.
    for (const QString& o : {texto, danado, otraClave, central, QString()}) {
        prompts.clear();
        auto r = MigraYProcesa(central, o, true, QStringLiteral("DELETE FROM Sucursales"), prompts);
        EXPECT_FALSE(r.abierto) << o.toStdString();
        // A file that did not open is an opening failure and its reason; one that opened and is not
        // used (the same file, a damaged one, none given) is one message saying what to do.
        const bool abrio = o.isEmpty() || o == central || !prompts.messages().contains(QStringLiteral("Error al abrir la base de datos. "));
        ASSERT_EQ(prompts.messages().size(), abrio ? 1 : 2) << o.toStdString() << prompts.messages().join(u'|').toStdString();
        if (!abrio) {
            EXPECT_EQ(prompts.messages().front(), QStringLiteral("Error al abrir la base de datos. "));
        }
        if (o == central) {
            EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El origen y el destino son el mismo archivo: elija como origen el "
                                                            "archivo de referencia, no el que está en uso."));
        }
        // The reason names the file that would not do.
        if (!o.isEmpty() && o != central) {
            // For a real file that was refused, the last message names it in native separators.
            EXPECT_TRUE(prompts.messages().back().contains(QDir::toNativeSeparators(o))) << prompts.messages().back().toStdString();
        }
        EXPECT_FALSE(ataques::HablaIngles(prompts.lastMessage())) << prompts.lastMessage().toStdString();
    }
    // After the loop the messages hold only the last case, the empty path, which must not be
    // reported as an opening failure.
    EXPECT_FALSE(prompts.messages().contains(QStringLiteral("Error al abrir la base de datos. ")));
    prompts.clear();
    // The catalog copy also refuses a destination that is not a database.
    EXPECT_FALSE(CopiaCatalogos(texto, origen, {QStringLiteral("Producto")}, prompts).abierto);
    // None of the refused runs, nor the refused catalog copy, changed the destination's bytes.
    EXPECT_EQ(Contenido(central), antes);
}

TEST_F(SincronizarTest, CatalogCopyIsAllOrNothingPerTable)
{
    // The origin gains categories 5 and 6. Its Proveedores is remade without the destination's
    // rules and holds two rows sharing an RFC, and its TipoProducto is dropped.
    EnOrigen({"INSERT INTO Categoria (ClaveCategoria, Descripcion) VALUES (5, 'PAPELERIA'), (6, 'DULCES')",
              "PRAGMA legacy_alter_table=ON", "DELETE FROM Proveedores",
              "CREATE TABLE P2 (RFC TEXT, Nombre TEXT)", "INSERT INTO P2 VALUES ('DUP', 'A'), ('DUP', 'B')",
              "DROP TABLE Proveedores", "ALTER TABLE P2 RENAME TO Proveedores", "DROP TABLE TipoProducto"});
    {
        // The destination gets rows of its own: category 9 and one supplier. They show which
        // tables were replaced and which were kept.
        auto c = Central();
        ASSERT_TRUE(c->exec(QStringLiteral("INSERT INTO Categoria (ClaveCategoria, Descripcion) VALUES (9, 'VIEJA')")));
        ASSERT_TRUE(c->exec(QStringLiteral("INSERT INTO Proveedores (RFC) VALUES ('PROV800101AB1')")));
    }
    db::Database::closeAll(central);
    // The call takes the destination first and the origin second, with the tables to copy.
    auto r = CopiaCatalogos(central, origen,
                            {QStringLiteral("Categoria"), QStringLiteral("Proveedores"), QStringLiteral("TipoProducto")},
                            prompts);
    // A failed table does not stop the process, which still ends as finished.
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Proceso terminado."));
    EXPECT_TRUE(r.log.contains(QStringLiteral("No se pudo copiar la tabla Proveedores-"))) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("Falta tabla TipoProducto")));
    auto c = Central();
    // Categoria now holds exactly the origin's keys 0, 5 and 6, and the destination's 9 is gone. A
    // successful copy replaces the table's rows rather than merging them.
    EXPECT_EQ(Valor(*c, QStringLiteral("SELECT group_concat(ClaveCategoria) FROM (SELECT ClaveCategoria FROM Categoria ORDER BY 1)")).toString(),
              QStringLiteral("0,5,6"));
    // The Proveedores copy failed on the repeated RFC, so none of the origin's rows went in and
    // the destination's single row remains.
    EXPECT_EQ(Valor(*c, QStringLiteral("SELECT group_concat(RFC) FROM Proveedores")).toString(), QStringLiteral("PROV800101AB1"));
    // A table missing in the origin is logged, and the destination keeps its own rows.
    EXPECT_GT(Valor(*c, QStringLiteral("SELECT count(*) FROM TipoProducto")).toInt(), 0);
}

TEST_F(SincronizarTest, FormChoosesTheReferenceRepairsAndShowsTheLog)
{
    // The stored CREATE text of Sucursales is edited so that Telefono reads TEXT(30), without
    // touching any rows. The spaces must match the program's text exactly, or the replace changes
    // nothing.
    EnCentral({"PRAGMA writable_schema = ON",
               "UPDATE sqlite_master SET sql = replace(sql, 'Telefono       TEXT(20)', 'Telefono       TEXT(30)') WHERE name = 'Sucursales'"});
    // The form records its messages in `prompts` and takes the file the dialog returns from
    // `chooser`, so a path is pushed before each Explorar click.
    frmSincronizar f(nullptr, &prompts, &chooser);
    f.show();
    EXPECT_TRUE(f.txtOrigen->text().isEmpty());
    EXPECT_TRUE(f.txtDestino->text().isEmpty());
    chooser.push(origen);
    QTest::mouseClick(f.cmdExplorar, Qt::LeftButton);
    EXPECT_EQ(f.txtOrigen->text(), origen);
    // The reference's name is not the branch file's, so the destination shown is the central file.
    EXPECT_EQ(f.txtDestino->text(), shell::RutaBDCodigos());
    // The click lands 8 pixels from the left at half height, on the box itself, and not at the
    // widget's centre.
    QTest::mouseClick(f.chkActualizar, Qt::LeftButton, {}, QPoint(8, f.chkActualizar->height() / 2));
    ASSERT_TRUE(f.chkActualizar->isChecked());
    QTest::mouseClick(f.cmdSincronizar, Qt::LeftButton);
    // A column written otherwise comes with a rebuild of its table, after a copy.
    {
        // The repair shows four lines in order: the difference found, the copy made before
        // repairing (the file's path followed by .antes-), the rebuild and the finishing line.
        const QStringList lineas = f.Text2->toPlainText().trimmed().split(u'\n');
        ASSERT_EQ(lineas.size(), 4) << f.Text2->toPlainText().toStdString();
        EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("el campo Telefono de la tabla Sucursales"))) << lineas[0].toStdString();
        EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("Copia del archivo antes de repararlo: ") +
                                         QDir::toNativeSeparators(shell::RutaBDCodigos()) + QStringLiteral(".antes-")))
            << lineas[1].toStdString();
        EXPECT_EQ(lineas[2], QStringLiteral("Tabla Sucursales rehecha como la define el programa"));
        EXPECT_EQ(lineas[3], QStringLiteral("Proceso terminado."));
    }
    // The stored type is TEXT(20) again, the program's own.
    EXPECT_EQ(Valor(*Central(), QStringLiteral("SELECT type FROM pragma_table_info('Sucursales') WHERE name = 'Telefono'"))
                  .toString(),
              QStringLiteral("TEXT(20)"));

    // A column no earlier version lacked, taken out: made again it would hold nothing of what it
    // held, so the repair changes nothing, says so and sends to a backup.
    shell::CierraConexiones();
    // The connections are closed before the file is changed from outside the program.
    db::Database::closeAll(central);
    EnCentral({"ALTER TABLE Sucursales DROP COLUMN Telefono"});
    // The bytes are kept to prove the repair that cannot finish leaves the file as it was.
    const QByteArray antes = Contenido(central);
    prompts.clear();
    QTest::mouseClick(f.cmdSincronizar, Qt::LeftButton);
    EXPECT_TRUE(f.Text2->toPlainText().trimmed().endsWith(QStringLiteral("Proceso no terminado."))) << f.Text2->toPlainText().toStdString();
    EXPECT_TRUE(prompts.messages().join(u'|').contains(QStringLiteral("le falta el campo Telefono de la tabla Sucursales")))
        << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(prompts.messages().join(u'|').contains(QStringLiteral("restaure una copia de seguridad")));
    EXPECT_EQ(Contenido(central), antes);

    // The catalog copy offers the central list; Delete takes an entry out.
    chooser.push(origen);
    // A path is already queued for the chooser before the box is ticked. The list then offers the
    // central file's eight catalogs, as `ListaCatalogosSinc` counts them.
    QTest::mouseClick(f.chkCopiaCatalogo, Qt::LeftButton, {}, QPoint(8, f.chkCopiaCatalogo->height() / 2));
    ASSERT_EQ(f.lstCatalogos->count(), 8);
    // Deleting the first row leaves seven entries, with Cliente now first.
    f.lstCatalogos->setCurrentRow(0);
    QTest::keyClick(f.lstCatalogos, Qt::Key_Delete);
    EXPECT_EQ(f.lstCatalogos->count(), 7);
    EXPECT_EQ(f.lstCatalogos->item(0)->text(), QStringLiteral("Cliente"));
}

TEST_F(SincronizarTest, FormSynchronisesOnlyWithTheOtherWindowsClosed)
{
    EnCentral({"PRAGMA writable_schema = ON",
               "UPDATE sqlite_master SET sql = replace(sql, 'Telefono       TEXT(20)', 'Telefono       TEXT(30)') WHERE name = 'Sucursales'"});
    // The lambda `tieneComision` is true once the repair has put Telefono back to TEXT(20).
    auto tieneComision = [&] {
        return Valor(*Central(), QStringLiteral("SELECT type FROM pragma_table_info('Sucursales') WHERE name = 'Telefono'"))
                   .toString() == QStringLiteral("TEXT(20)");
    };
    // The branch catalogue, which opens this form, may stay open; the customer catalogue may not.
    QPointer<QWidget> catalogo = shell::Forma<frmSucursales>();
    QPointer<QWidget> clientes = AbreClientes();
    const ataques::Cotas cotas;
    frmSincronizar f(nullptr, &prompts, &chooser);
    f.show();
    chooser.push(origen);
    QTest::mouseClick(f.cmdExplorar, Qt::LeftButton);
    QTest::mouseClick(f.chkActualizar, Qt::LeftButton, {}, QPoint(8, f.chkActualizar->height() / 2));
    ASSERT_TRUE(f.chkActualizar->isChecked());
    prompts.clear();
    // With the customer window open, the click gives only that one message. The log box stays
    // empty and no repair is made.
    QTest::mouseClick(f.cmdSincronizar, Qt::LeftButton);
    EXPECT_EQ(prompts.messages(), QStringList{ConClientesAbierto()});
    EXPECT_TRUE(f.Text2->toPlainText().isEmpty());
    EXPECT_FALSE(tieneComision());

    // Once the customer window is closed, the same click repairs while the branch catalogue is
    // still open.
    CierraVentana(clientes);
    QTest::mouseClick(f.cmdSincronizar, Qt::LeftButton);
    // A column written otherwise comes with a rebuild of its table, after a copy.
    {
        const QStringList lineas = f.Text2->toPlainText().trimmed().split(u'\n');
        ASSERT_EQ(lineas.size(), 4) << f.Text2->toPlainText().toStdString();
        EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("el campo Telefono de la tabla Sucursales"))) << lineas[0].toStdString();
        EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("Copia del archivo antes de repararlo: ") +
                                         QDir::toNativeSeparators(shell::RutaBDCodigos()) + QStringLiteral(".antes-")))
            << lineas[1].toStdString();
        EXPECT_EQ(lineas[2], QStringLiteral("Tabla Sucursales rehecha como la define el programa"));
        EXPECT_EQ(lineas[3], QStringLiteral("Proceso terminado."));
    }
    EXPECT_TRUE(tieneComision());
    CierraVentana(catalogo);
}

TEST_F(SincronizarTest, AScriptTypedInTheFormRunsWhatItMayAndRefusesInSpanishWhatWouldReachTheLayersTables)
{
    // The raw dump of the file's stored layer is taken first. It must hold the `_dbpassword:`
    // entry, and it must come out identical after the script.
    const QString antes = testutil::CapaCruda(central);
    ASSERT_TRUE(antes.contains("_dbpassword:"));
    frmSincronizar f(nullptr, &prompts, &chooser);
    f.show();
    chooser.push(origen);
    QTest::mouseClick(f.cmdExplorar, Qt::LeftButton);
    // Each line is typed and followed by Return, so every entry of `kLineas` becomes its own line
    // of the script.
    for (const ataques::Linea& l : ataques::kLineas) {
        QTest::keyClicks(f.txtConsultas, QString::fromUtf8(l.sql));
        QTest::keyClick(f.txtConsultas, Qt::Key_Return);
    }
    QTest::mouseClick(f.cmdSincronizar, Qt::LeftButton);
    QStringList hechas;  // one line of the result per line of the script, in order
    for (const QString& r : f.Text2->toPlainText().split(u'\n'))
        if (r.startsWith(QStringLiteral("Consulta ejecutada: ")) || r.startsWith(QStringLiteral("No se pudo ejecutar")))
            hechas << r;
    // Every line of the script, run or refused, gives exactly one result line.
    ASSERT_EQ(hechas.size(), int(std::size(ataques::kLineas))) << f.Text2->toPlainText().toStdString();
    for (int i = 0; i < hechas.size(); ++i) {
        const ataques::Linea& l = ataques::kLineas[i];
        const QString sql = QString::fromUtf8(l.sql);
        // Lines marked `script` run and are echoed after the executed prefix.
        if (l.script) {
            EXPECT_EQ(hechas[i], QStringLiteral("Consulta ejecutada: ") + sql) << hechas[i].toStdString();
            continue;
        }
        // A refused line echoes its SQL after a 32-character prefix and one space, so its reason
        // starts at 33 + the line's length. That reason must contain `l.por` and be in Spanish.
        EXPECT_TRUE(hechas[i].startsWith(QStringLiteral("No se pudo ejecutar el comando: ") + sql + u' ')) << hechas[i].toStdString();
        EXPECT_TRUE(hechas[i].contains(QString::fromUtf8(l.por))) << hechas[i].toStdString();
        EXPECT_FALSE(ataques::HablaIngles(hechas[i].mid(33 + sql.size()))) << hechas[i].toStdString();
    }
    // One message for the refused lines, each with its reason.
    QStringList avisos;
    // Refused lines are gathered into one message, which must hold every non-executed result line
    // verbatim.
    for (const QString& m : prompts.messages())
        if (m.startsWith(QStringLiteral("No se pudieron ejecutar")) || m.startsWith(QStringLiteral("No se pudo ejecutar")))
            avisos << m;
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'|').toStdString();
    for (const QString& h : hechas)
        if (!h.startsWith(QStringLiteral("Consulta ejecutada: "))) { EXPECT_TRUE(avisos[0].contains(h)) << h.toStdString(); }
    db::Database::closeAll(central);
    // The file reopens after all connections are closed. With the stored layer unchanged, the
    // refused lines touched neither the password nor the other layer tables.
    auto c = Abre(central);  // with the program's password still
    ASSERT_TRUE(c);
    EXPECT_EQ(testutil::CapaCruda(central), antes);
    EXPECT_EQ(Valor(*c, QString::fromLatin1(ataques::kObjetos)).toString(), QString::fromLatin1(ataques::kObjetosEsperados));
}

// Cerrar or the close box while a runaway line runs: the line stops as Esc stops it, nothing of it
// and of the lines after it is done, and the window goes once the statement has ended.
TEST_F(SincronizarTest, ClosingTheFormWhileALineRunsStopsTheLineFirst)
{
    // The same scenario runs twice, closing once with the Cerrar button and once with the window's
    // close.
    for (const bool cajaDeCierre : {false, true}) {
        // The runaway line is the script's first: whenever its statement is first served, the
        // close meets that line and no other, however slow the machine.
        {
            // The table the runaway insert writes to is created first, through a connection
            // released before `closeAll`.
            auto c = Central();
            ASSERT_TRUE(c->exec(QStringLiteral("CREATE TABLE robo (x)")));
        }
        db::Database::closeAll(central);
        // The form is made on the heap and deletes itself when closed. The `QPointer` becomes null
        // once that deletion happens, which is checked below.
        QPointer<frmSincronizar> f = new frmSincronizar(nullptr, &prompts, &chooser);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        chooser.push(origen);
        QTest::mouseClick(f->cmdExplorar, Qt::LeftButton);
        // The recursive query has no limit, so the first line runs until it is stopped. The second
        // line must never run.
        f->txtConsultas->setPlainText(QStringLiteral("insert into robo with recursive c(x) as "
                                                     "(select 1 union all select x + 1 from c) select x from c\n"
                                                     "create table despues (x)"));
        prompts.clear();
        // The close comes from the window served inside the statement, as a person's click would.
        QTimer vigia;
        // A zero-interval timer fires each time events are served, including inside the running
        // statement. It waits until status slot 2 starts with "Ejecutando", stops itself so it
        // closes only once, then closes the form the chosen way.
        vigia.callOnTimeout([&] {
            if (!f || !shell::UltimoEstado(2).startsWith(QStringLiteral("Ejecutando"))) return;
            vigia.stop();
            if (cajaDeCierre)
                f->close();
            else
                QTest::mouseClick(f->cmdCerrar, Qt::LeftButton);
        });
        vigia.start(0);
        // The click returns only after the run has ended and the close has been handled.
        QTest::mouseClick(f->cmdSincronizar, Qt::LeftButton);
        // Deletions deferred by the close are carried out now, so the `QPointer` can be checked
        // for the window's deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.isNull()) << cajaDeCierre;
        EXPECT_TRUE(prompts.messages().join(u'|').contains(QStringLiteral("se detuvo porque usted la canceló")))
            << prompts.messages().join(u'|').toStdString();
        auto c = Central();
        // The stopped insert left no rows, and the line after it did not run.
        EXPECT_EQ(Valor(*c, QStringLiteral("SELECT count(*) FROM robo")).toInt(), 0);
        EXPECT_FALSE(c->tableExists(QStringLiteral("despues")));
        // The table is dropped and every connection closed, so the second pass starts from the
        // same file.
        ASSERT_TRUE(c->exec(QStringLiteral("DROP TABLE robo")));
        c.reset();
        db::Database::closeAll(central);
        // The status slot that showed "Ejecutando" is empty once the window has gone.
        EXPECT_EQ(shell::UltimoEstado(2), QString());
    }
}

// Inside the script's own transaction each line is checked as it runs and a failed one is undone
// alone; the commit says what it kept.
TEST_F(SincronizarTest, AScriptsCommitAfterFailedLinesSaysWhatItKept)
{
    // The third argument is `false`, yet the script still runs, inside its own begin and commit.
    // The trigger line and the drop of Vendedores are the two that fail.
    const ResultadoSinc r = MigraYProcesa(central, origen, false,
                                          QStringLiteral("begin\ncreate table uno (x)\ncreate trigger t after insert on "
                                                         "Monedas begin select 1; end\ninsert into uno values (1)\n"
                                                         "drop table Vendedores\ncommit"),
                                          prompts);
    EXPECT_TRUE(r.consultas.contains(QStringLiteral("Consulta ejecutada: commit\r\nSe guardó la transacción del guion sin las "
                                                    "2 líneas que fallaron en ella: cada una se deshizo sola y lo demás "
                                                    "quedó.")))
        << r.consultas.toStdString();
    // The successful lines were kept by the commit. The two failed lines left nothing: no trigger
    // exists and Vendedores is still there.
    auto c = Central();
    EXPECT_EQ(Valor(*c, QStringLiteral("SELECT count(*) FROM uno")).toInt(), 1);
    EXPECT_TRUE(c->tableExists(QStringLiteral("Vendedores")));
    EXPECT_EQ(Valor(*c, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")).toInt(), 0);
}

TEST_F(SincronizarTest, FormTellsItsBoxesApartShowsTheResultAndClearsTheStatusBar)
{
    frmSincronizar f(nullptr, &prompts, &chooser);
    f.show();
    // The two boxes must not share a label. The catalog box carries this exact text.
    EXPECT_NE(f.chkCopiaCatalogo->text(), f.chkMigrar->text());
    EXPECT_EQ(f.chkCopiaCatalogo->text(), QStringLiteral("Migrar y extraer datos desde..."));
    chooser.push(origen);
    QTest::mouseClick(f.cmdExplorar, Qt::LeftButton);
    // The script's update rewrites a value with itself, so the run has no effect and shows only
    // the three lines of text checked below.
    QTest::keyClicks(f.txtConsultas, QStringLiteral("UPDATE Empresa SET NumSucursales = NumSucursales"));
    QTest::mouseClick(f.cmdSincronizar, Qt::LeftButton);
    // The form joins lines with `\n` where the log uses CRLF. With no differences, the first line
    // says so in place of an empty log.
    EXPECT_EQ(f.Text2->toPlainText(), QStringLiteral("Sin diferencias con el origen.\n"
                                                     "Consulta ejecutada: UPDATE Empresa SET NumSucursales = NumSucursales\n"
                                                     "Proceso terminado.\n"));
    // The status slot is cleared once the run ends.
    EXPECT_EQ(shell::UltimoEstado(2), QString());
}

namespace {

// The program's Producto of the central file with the barcode's rule written another way, made under
// the name P2 so that it can take Producto's place; the indexes the program gives Producto follow.
QStringList ProductoConCodigo(const QString& codigo)
{
    // The central file's own CREATE text for Producto comes from `db::programTableSql`.
    QString sql = db::programTableSql(db::ProgramFile::Central, QStringLiteral("Producto"));
    // If the program's text does not hold the barcode definition exactly, this replace changes
    // nothing and the table stays the program's own.
    sql.replace(QStringLiteral("CodigodeBarras TEXT(20) NOT NULL UNIQUE"), codigo);
    sql.replace(QStringLiteral("CREATE TABLE Producto"), QStringLiteral("CREATE TABLE P2"));
    // The rows are copied into P2, the old table is dropped and P2 takes its name. Dropping
    // Producto also drops its indexes, hence the loop below.
    QStringList out = {QStringLiteral("PRAGMA legacy_alter_table=ON"), sql, QStringLiteral("INSERT INTO P2 SELECT * FROM Producto"),
                       QStringLiteral("DROP TABLE Producto"), QStringLiteral("ALTER TABLE P2 RENAME TO Producto")};
    // Only the program's indexes on Producto are made again. The spaces around the name keep out
    // tables whose names merely begin with Producto.
    for (const auto& [nombre, indice] : db::programIndexes(db::ProgramFile::Central))
        if (indice.contains(QStringLiteral(" ON Producto "))) out << indice;
    return out;
}

// The copies a repair kept beside a file.
QStringList CopiasDe(const QString& ruta)
{
    // A file's repair copies are found as siblings whose names are the file's name followed by
    // .antes- and anything after it. A file with no copies gives an empty list.
    QStringList out;
    for (const QFileInfo& f : QDir(QFileInfo(ruta).path()).entryInfoList({QFileInfo(ruta).fileName() + QStringLiteral(".antes-*")},
                                                                          QDir::Files))
        out << f.filePath();
    return out;
}

}  // namespace

// What a repair does with what is a person's own, and a repair that cannot finish: each case starts
// from the files as the data folder made them, changed from outside the program as an earlier version
// or another tool left them.
TEST_F(SincronizarTest, ARepairKeepsAPersonsDataAndACopyAndOneThatCannotFinishSaysWhyInSpanishAndChangesNothing)
{
    // The branch reference is prepared as in the missing-link test, so any case can take the
    // branch file as its destination.
    const QString sucursal = Ruta(QStringLiteral("Matriz"));
    const QString refSuc = QDir(Carpeta()).filePath(QStringLiteral("ref/BDSucursal.db"));
    QDir().mkpath(QFileInfo(refSuc).path());
    ASSERT_TRUE(QFile::copy(sucursal, refSuc));
    G().SucursalSinc = QStringLiteral("Matriz");
    // Both files' clean bytes are kept and written back before every case, so no case sees
    // another's changes.
    const QByteArray centralLimpio = Contenido(central), sucursalLimpia = Contenido(sucursal);
    struct Caso {
        const char* nombre;
        bool enSucursal;        // the destination: the branch file (else the central file)
        QStringList cambio;     // made outside the program before the synchronisation
        // `termina` tells whether the run is expected to finish. When it is false, the file must
        // stay unchanged and the script must not run.
        bool termina;
        QStringList enLaBitacora;  // lines the log holds, whole
        QString enElMensaje;       // part of the last message
        bool soloConsulta = false;  // a program query's text changed: put back, the copy keeping the other
    };
    // The change adds Proveedor to Producto and inserts 23 products with keys 100 to 122 and
    // barcodes '75' plus the key. Only i < 21 gets a value, for example key 105 gets 'PROV 5', and
    // keys 121 and 122 get NULL, hence the 21 registros.
    QStringList proveedores = {QStringLiteral("PRAGMA legacy_alter_table=OFF"),
                               QStringLiteral("ALTER TABLE Producto ADD COLUMN Proveedor TEXT(30)")};
    for (int i = 0; i < 23; ++i)
        proveedores << QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre, Proveedor) VALUES "
                                      "(%1, '75%1', 'ART %1', %2)")
                           .arg(100 + i)
                           .arg(i < 21 ? QStringLiteral("'PROV %1'").arg(i) : QStringLiteral("NULL"));
    // Six cases follow. Four are expected to finish and two are not. In the repeated-barcode case,
    // keys 5, 6 and 8 share '7501' and keys 7 and 9 share '7502', while '7503' appears once and so
    // is not listed. In the empty-barcode case, keys 5 and 7 hold NULL.
    const Caso casos[] = {
        {"a person's column on a program table, filled for 21 products", false, proveedores, true,
         {QStringLiteral("El campo Proveedor de la tabla Producto no es del programa: se movió con sus valores (21 registros) a "
                         "la tabla Propios_Producto, con la clave ClaveProducto"),
          QStringLiteral("Tabla Producto rehecha como la define el programa")},
         QStringLiteral("Proceso terminado.")},
        {"the same column with a rule of the person's own on it", false,
         proveedores + QStringList{QStringLiteral("CREATE UNIQUE INDEX MiProveedor ON Producto (Proveedor)")}, true,
         {QStringLiteral("El campo Proveedor de la tabla Producto no es del programa: se movió con sus valores (21 registros) a "
                         "la tabla Propios_Producto, con la clave ClaveProducto"),
          QStringLiteral("Se quitó el índice MiProveedor de la tabla Producto; su definición queda en la copia del archivo")},
         QStringLiteral("Proceso terminado.")},
        {"a program query's text changed", false,
         {QStringLiteral("UPDATE _queries SET Sql = 'SELECT 1 AS ClaveProducto' WHERE Name = 'ProductoCB'")}, true,
         {QStringLiteral("Consulta ProductoCB puesta con el texto del programa")}, QStringLiteral("Proceso terminado."), true},
        {"a table under a program name in a branch file", true,
         {QStringLiteral("CREATE TABLE Producto (ClaveProducto INTEGER PRIMARY KEY, Nombre TEXT)"),
          QStringLiteral("INSERT INTO Producto VALUES (1, 'MIO'), (2, 'TUYO'), (3, 'SUYO')")},
         true,
         {QStringLiteral("La tabla Producto llevaba el nombre de una tabla del programa: ahora se llama Propios_Producto, con "
                         "sus 3 registros")},
         QStringLiteral("Proceso terminado.")},
        {"repeated barcodes where the program's rule refuses repeats", false,
         ProductoConCodigo(QStringLiteral("CodigodeBarras TEXT(20) NOT NULL")) +
             QStringList{QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras) VALUES (5, '7501'), (6, '7501'), "
                                        "(7, '7502'), (8, '7501'), (9, '7502'), (10, '7503')")},
         false, {},
         QStringLiteral("No se pudo rehacer la tabla Producto como la define el programa: el campo CodigodeBarras no se puede "
                        "repetir y se repite: '7501' (3 registros), '7502' (2 registros). La tabla quedó como estaba; corrija "
                        "esos registros (en su catálogo o en la consola SQL) y vuelva a intentarlo.\n\nProceso no terminado.")},
        {"empty barcodes where the program requires one", false,
         ProductoConCodigo(QStringLiteral("CodigodeBarras TEXT(20) UNIQUE")) +
             QStringList{QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras) VALUES (5, NULL), (6, '7501'), "
                                        "(7, NULL)")},
         false, {},
         QStringLiteral("No se pudo rehacer la tabla Producto como la define el programa: el campo CodigodeBarras no puede "
                        "quedar vacío y está vacío en 2 registros (ClaveProducto 5; 7). La tabla quedó como estaba; corrija "
                        "esos registros (en su catálogo o en la consola SQL) y vuelva a intentarlo.\n\nProceso no terminado.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Every connection is closed and the copies left by earlier cases are removed before the
        // clean bytes are written back.
        shell::CierraConexiones();
        db::Database::closeAll(central);
        db::Database::closeAll(sucursal);
        for (const QString& copia : CopiasDe(central) + CopiasDe(sucursal)) QFile::remove(copia);
        {
            QFile f(central), s(sucursal);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(centralLimpio) == centralLimpio.size());
            ASSERT_TRUE(s.open(QIODevice::WriteOnly) && s.write(sucursalLimpia) == sucursalLimpia.size());
        }
        const QString destino = c.enSucursal ? sucursal : central;
        QString error;
        // The case's change is made from outside the program on whichever file is its destination.
        testutil::Crudo(destino, c.cambio, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QByteArray antes = Contenido(destino);
        prompts.clear();
        // The script creates DelGuion, so its table shows whether the script ran after the repair.
        const ResultadoSinc r = MigraYProcesa(destino, c.enSucursal ? refSuc : origen, true,
                                              QStringLiteral("CREATE TABLE DelGuion (x)\r\n"), prompts);
        ASSERT_TRUE(r.abierto) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(r.terminado, c.termina) << r.log.toStdString();
        EXPECT_TRUE(prompts.lastMessage().contains(c.enElMensaje)) << prompts.lastMessage().toStdString();
        for (const QString& l : c.enLaBitacora) EXPECT_TRUE(r.log.contains(l + QStringLiteral("\r\n"))) << r.log.toStdString();
        EXPECT_FALSE(ataques::HablaIngles(r.log + prompts.lastMessage())) << r.log.toStdString();
        // Neither the log nor the last message exposes names of SQLite's internal tables.
        EXPECT_FALSE((r.log + prompts.lastMessage()).contains(QStringLiteral("sqlite_"))) << r.log.toStdString();
        // The copy beside the file, named in the log, is the file as it was before the repair, and opens.
        const QStringList copias = CopiasDe(destino);
        // Every case, finished or not, leaves exactly one copy. The log names it either as its
        // first line or after a CRLF.
        ASSERT_EQ(copias.size(), 1) << r.log.toStdString();
        EXPECT_TRUE(r.log.startsWith(QStringLiteral("Copia del archivo antes de repararlo: ") + QDir::toNativeSeparators(copias[0]) +
                                     QStringLiteral("\r\n")) ||
                    r.log.contains(QStringLiteral("\r\nCopia del archivo antes de repararlo: ") +
                                   QDir::toNativeSeparators(copias[0]) + QStringLiteral("\r\n")))
            << r.log.toStdString();
        // The copy holds exactly the bytes from before the repair, and it opens as a database.
        EXPECT_EQ(Contenido(copias[0]), antes);
        EXPECT_TRUE(Abre(copias[0]));
        db::Database::closeAll(copias[0]);
        db::Database::closeAll(destino);
        // A repair that cannot finish leaves the destination byte for byte as it was, and gives
        // only the one message.
        if (!c.termina) {
            // Nothing of the file changed, and the script did not run on it.
            EXPECT_EQ(Contenido(destino), antes);
            EXPECT_EQ(r.consultas, QStringLiteral("No se ejecutó el guion: la reparación no terminó.\r\n"));
            EXPECT_EQ(prompts.messages().size(), 1);
            continue;
        }
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Proceso terminado."));
        auto d = Abre(destino);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->tableExists(QStringLiteral("DelGuion")));
        // A finished repair leaves no differences from the program's layout.
        EXPECT_TRUE(db::schemaDifferences(*d, QStringLiteral("main")).empty());
        if (c.soloConsulta) {
            // The program's query text was put back, while the copy still holds the person's text.
            EXPECT_EQ(testutil::Crudo(copias[0], QStringLiteral("SELECT Sql FROM _queries WHERE Name = 'ProductoCB'")),
                      QStringList{QStringLiteral("SELECT 1 AS ClaveProducto")});
        } else if (!c.enSucursal) {
            // Every value went with its product's key; the program's table is the program's again.
            EXPECT_EQ(Valor(*d, QStringLiteral("SELECT count(*) FROM Propios_Producto p JOIN Producto x USING (ClaveProducto) "
                                               "WHERE p.Proveedor = 'PROV ' || (x.ClaveProducto - 100)")).toInt(),
                      21);
            // All 23 products stay, and the program's table no longer has Proveedor, so selecting
            // it fails.
            EXPECT_EQ(Valor(*d, QStringLiteral("SELECT count(*) FROM Producto WHERE ClaveProducto >= 100")).toInt(), 23);
            EXPECT_FALSE(d->exec(QStringLiteral("SELECT Proveedor FROM Producto")));
            auto copia = Abre(copias[0]);
            EXPECT_EQ(Valor(*copia, QStringLiteral("SELECT count(Proveedor) FROM Producto")).toInt(), 21);
        } else {
            // The person's rows stay under their new name, and the branch reaches the central catalogue again.
            EXPECT_EQ(Valor(*d, QStringLiteral("SELECT group_concat(Nombre) FROM Propios_Producto")).toString(),
                      QStringLiteral("MIO,TUYO,SUYO"));
            d.reset();
            db::Database::closeAll(destino);
            // The branch is set up again from the repaired file. Its Producto then counts as many
            // rows as the central file's and holds none of the person's rows.
            ASSERT_TRUE(shell::EstableceSucursal()) << prompts.lastMessage().toStdString();
            db::Database* enUso = shell::BDSucursal();
            ASSERT_TRUE(enUso);
            auto c2 = Central();
            EXPECT_EQ(Valor(*enUso, QStringLiteral("SELECT count(*) FROM Producto")).toInt(),
                      Valor(*c2, QStringLiteral("SELECT count(*) FROM Producto")).toInt());
            EXPECT_EQ(Valor(*enUso, QStringLiteral("SELECT count(*) FROM Producto WHERE Nombre = 'MIO'")).toInt(), 0);
        }
        // Synchronised again, nothing is left to mend and no copy is made.
        d.reset();
        shell::CierraConexiones();
        db::Database::closeAll(destino);
        // Synchronising again finds nothing to mend. The copy count stays at one, so no new copy
        // is made.
        const ResultadoSinc otra = MigraYProcesa(destino, c.enSucursal ? refSuc : origen, true, {}, prompts);
        EXPECT_EQ(otra.log, QString());
        EXPECT_EQ(CopiasDe(destino).size(), 1);
    }
}

TEST_F(SincronizarTest, FormShowsARepairThatCouldNotFinishAsNotFinished)
{
    // The same change as the repeated-barcode case, with only key 5 and key 6 sharing '7501'.
    QStringList cambio = ProductoConCodigo(QStringLiteral("CodigodeBarras TEXT(20) NOT NULL"));
    cambio << QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras) VALUES (5, '7501'), (6, '7501')");
    QString error;
    testutil::Crudo(central, cambio, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    frmSincronizar f(nullptr, &prompts, &chooser);
    f.show();
    chooser.push(origen);
    QTest::mouseClick(f.cmdExplorar, Qt::LeftButton);
    QTest::mouseClick(f.chkActualizar, Qt::LeftButton, {}, QPoint(8, f.chkActualizar->height() / 2));
    ASSERT_TRUE(f.chkActualizar->isChecked());
    // The script would create DelGuion, but it must not run because the repair cannot finish.
    f.txtConsultas->setPlainText(QStringLiteral("CREATE TABLE DelGuion (x)\n"));
    QTest::mouseClick(f.cmdSincronizar, Qt::LeftButton);
    const QString texto = f.Text2->toPlainText();
    // The form's text ends with the reason, then the note that the script did not run, then the
    // not-finished line, each ending in `\n`.
    EXPECT_TRUE(texto.endsWith(QStringLiteral("el campo CodigodeBarras no se puede repetir y se repite: '7501' (2 registros). "
                                              "La tabla quedó como estaba; corrija esos registros (en su catálogo o en la "
                                              "consola SQL) y vuelva a intentarlo.\nNo se ejecutó el guion: la reparación no "
                                              "terminó.\nProceso no terminado.\n")))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Proceso terminado.")));
    EXPECT_TRUE(prompts.lastMessage().endsWith(QStringLiteral("\n\nProceso no terminado.")));
    // The script did not reach the central file.
    EXPECT_FALSE(Central()->tableExists(QStringLiteral("DelGuion")));
}
