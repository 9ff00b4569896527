// Export and import of whole files and of the product list over a real data folder.

#include "apps/setup/datasetup.h"
#include "branches/intercambio.h"
#include "fixture.h"
#include "platform/db/script.h"
#include "shell/sucursal.h"
#include "testutil.h"
#include "shell/conexion.h"
#include "shell/estado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace sucursales;
using suctest::SucursalesTest;

namespace {

// Replaces the file's contents with the given bytes. A failed open ends only this helper through
// the fatal assertion, so the calling test goes on and fails later on the file's contents.
void Escribe(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

}  // namespace

// A path ending in a separator, or the bare '/tmp', is taken as a folder and gets the item's fixed
// name plus '.db'. A path with no extension gets '.db' appended, as '/tmp/copia' becomes
// '/tmp/copia.db'. An existing '.DB' extension is kept as written, whatever its case.
TEST(RutaDeTrabajoTest, AFolderGetsTheItemsNameAndEveryPathItsExtension)
{
    EXPECT_EQ(RutaDeTrabajo(QStringLiteral("/tmp/"), Datos::Generales), QStringLiteral("/tmp/Datos Generales.db"));
    EXPECT_EQ(RutaDeTrabajo(QStringLiteral("/tmp"), Datos::Sucursal), QStringLiteral("/tmp/Datos de la sucursal.db"));
    EXPECT_EQ(RutaDeTrabajo(QStringLiteral("/tmp/copia"), Datos::Generales), QStringLiteral("/tmp/copia.db"));
    EXPECT_EQ(RutaDeTrabajo(QStringLiteral("/tmp/copia.DB"), Datos::Generales), QStringLiteral("/tmp/copia.DB"));
}

TEST_F(SucursalesTest, WholeExportIsTheCommittedStateWhileAnotherConnectionWrites)
{
    const QString destino = QDir(Carpeta()).filePath(QStringLiteral("copia.db"));
    auto otra = Central();
    // The other connection opens a write transaction and changes Empresa without committing, so
    // the export runs while an uncommitted change is pending.
    ASSERT_TRUE(otra->beginWrite());
    ASSERT_TRUE(otra->exec(QStringLiteral("UPDATE Empresa SET NombreEmp = 'SIN GUARDAR'")));
    EXPECT_TRUE(ExportaBase(datasetup::rutaBDCodigos(Carpeta()), destino, prompts)) << prompts.lastMessage().toStdString();
    // The rollback happens only after the export. 'SIN GUARDAR' missing from the copy therefore
    // shows the copy took the committed state, not the pending one.
    otra->rollback();
    // RevisaArchivo returns an empty string when the file passes as a file of the given kind.
    EXPECT_EQ(RevisaArchivo(destino, Datos::Generales), QString());
    auto copia = Abre(destino);
    EXPECT_NE(Valor(*copia, QStringLiteral("SELECT NombreEmp FROM Empresa")).toString(), QStringLiteral("SIN GUARDAR"));
    // Both the test's handle and every pooled connection to the copy are closed before the folder
    // is listed. Any companion file still present after that was left by the export.
    copia.reset();
    db::Database::closeAll(destino);
    EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("copia.db*")}, QDir::Files), QStringList{QStringLiteral("copia.db")});

    // An existing target is replaced only after Yes.
    const QByteArray antes = Contenido(destino);
    // No answer is queued. The question about replacing the existing target is therefore not
    // answered Yes, the export reports failure, and the next checks confirm the target's bytes are
    // untouched.
    prompts.clear();
    EXPECT_FALSE(ExportaBase(Ruta(QStringLiteral("Matriz")), destino, prompts));
    EXPECT_EQ(prompts.asked().back().text, QStringLiteral("El archivo destino ya existe, desea continuar ?"));
    EXPECT_EQ(Contenido(destino), antes);
    // With Yes queued, the same export replaces the central copy with the branch file. The copy
    // then passes the check as a branch file (Datos::Sucursal).
    prompts.pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(ExportaBase(Ruta(QStringLiteral("Matriz")), destino, prompts));
    EXPECT_EQ(RevisaArchivo(destino, Datos::Sucursal), QString());
}

TEST_F(SucursalesTest, WholeExportNeverReplacesTheFileItCopies)
{
    // Put in place of the file in use, the copy would leave every terminal that has it open writing
    // into the file taken away.
    const QString central = datasetup::rutaBDCodigos(Carpeta());
    auto otra = Central();
    // Yes is queued so that any refusal below comes from the same-file check and not from
    // declining the overwrite question.
    prompts.pushAnswer(ui::Answer::Yes);
    EXPECT_FALSE(ExportaBase(central, central, prompts));
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("mismo archivo"))) << prompts.lastMessage().toStdString();
    // The other connection opened before the attempt can still write, and a fresh connection reads
    // its value back. This shows the central file was neither swapped out nor rewritten under it.
    ASSERT_TRUE(otra->exec(QStringLiteral("UPDATE Empresa SET NombreEmp = 'DESPUES'")));
    otra.reset();
    db::Database::closeAll(central);
    auto nueva = Central();
    EXPECT_EQ(Valor(*nueva, QStringLiteral("SELECT NombreEmp FROM Empresa")).toString(), QStringLiteral("DESPUES"));
}

TEST_F(SucursalesTest, WholeImportRefusesForeignDamagedAndBusyFilesLeavingTheTargetAsItWas)
{
    const QString central = datasetup::rutaBDCodigos(Carpeta());
    const QString sucursal = Ruta(QStringLiteral("Matriz"));
    const QString texto = QDir(Carpeta()).filePath(QStringLiteral("texto.db"));
    // Writing 25 bytes 100 times gives 2500 bytes of plain text that is not a database at all.
    Escribe(texto, QByteArray("no soy una base de datos\n").repeated(100));
    const QString danado = QDir(Carpeta()).filePath(QStringLiteral("danado.db"));
    {
        QByteArray b = Contenido(central);
        // Only bytes from offset 4096 on are changed, one byte in every seven. The file keeps its
        // original start and is corrupted further in.
        for (int i = 4096; i < b.size(); i += 7) b[i] = char(0x5a);
        Escribe(danado, b);
    }
    const QString otraClave = QDir(Carpeta()).filePath(QStringLiteral("otraclave.db"));
    {
        // This file uses a create argument of its own and holds tables named like program tables.
        // Each of those tables has only a single column x.
        auto d = db::Database::create(otraClave, QStringLiteral("otra"));
        ASSERT_TRUE(d);
        for (const char* t : {"Personal", "Producto", "Sucursales", "Empresa"})
            ASSERT_TRUE(d->exec(QStringLiteral("CREATE TABLE %1 (x)").arg(QString::fromLatin1(t))));
    }
    // All pooled connections to the new file are closed so it is complete on disk before it is
    // offered for import.
    db::Database::closeAll(otraClave);
    const QString copiaCentral = QDir(Carpeta()).filePath(QStringLiteral("central.db"));
    const QString copiaSucursal = QDir(Carpeta()).filePath(QStringLiteral("sucursal.db"));
    // Valid files of each kind are copied so the cases below can offer a good file of the wrong
    // kind: a branch file as general data, and the central file as branch data.
    ASSERT_TRUE(QFile::copy(central, copiaCentral));
    ASSERT_TRUE(QFile::copy(sucursal, copiaSucursal));

    // The shell's own connections are closed before the byte snapshots are taken, so the program
    // itself holds neither target while importing.
    shell::CierraConexiones();
    const QByteArray centralAntes = Contenido(central), sucursalAntes = Contenido(sucursal);
    struct Caso {
        QString archivo;
        Datos d;
    } casos[] = {
        {texto, Datos::Generales},        {danado, Datos::Generales},        {otraClave, Datos::Generales},
        {copiaSucursal, Datos::Generales}, {copiaCentral, Datos::Sucursal},  {texto, Datos::Sucursal},
        {QDir(Carpeta()).filePath(QStringLiteral("no-hay.db")), Datos::Generales}, {central, Datos::Generales},
    };
    // Each case offers its file to the target of its kind: the central file for Datos::Generales
    // and the Matriz branch file for Datos::Sucursal. The cases include a missing file and the
    // central file offered onto itself.
    for (const Caso& c : casos) {
        prompts.clear();
        const QString destino = c.d == Datos::Generales ? central : sucursal;
        EXPECT_FALSE(ImportaBase(c.archivo, destino, c.d, prompts)) << c.archivo.toStdString();
        EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("No se importó"))) << c.archivo.toStdString();
    }
    // Retiene keeps central open from another connection. The otherwise valid copy is then refused
    // as a file in use in another terminal.
    auto otro = Retiene(central);
    prompts.clear();
    EXPECT_FALSE(ImportaBase(copiaCentral, central, Datos::Generales, prompts));
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("en uso en otra terminal")));
    Suelta(*otro);

    // After every refusal both targets are byte-identical to before. No '.bak' was made, and no
    // temporary file is left beside central.
    EXPECT_EQ(Contenido(central), centralAntes);
    EXPECT_EQ(Contenido(sucursal), sucursalAntes);
    EXPECT_FALSE(QFileInfo::exists(central + QStringLiteral(".bak")));
    EXPECT_EQ(QDir(QFileInfo(central).path()).entryList({QStringLiteral("*.tmp*")}, QDir::Files), QStringList());
}

TEST_F(SucursalesTest, WholeImportPutsTheFileInPlaceAndKeepsTheOldOne)
{
    const QString sucursal = Ruta(QStringLiteral("Matriz"));
    const QString copia = QDir(Carpeta()).filePath(QStringLiteral("respaldo.db"));
    ASSERT_TRUE(QFile::copy(sucursal, copia));
    {
        auto c = Abre(copia);
        // IVA = 8 marks the incoming copy, so the file in place can be told apart from the one it
        // replaced.
        ASSERT_TRUE(c->exec(QStringLiteral("UPDATE Parametros SET IVA = 8")));
    }
    db::Database::closeAll(copia);
    // Sale 99 exists only in the live branch file. It must be gone from the new file and present
    // in the '.bak' kept of the old one.
    ASSERT_TRUE(shell::BDSucursal()->exec(QStringLiteral("INSERT INTO Venta (Numero, Tipo) VALUES (99, 'T')")));
    // A read-only file brought from elsewhere becomes a file of the shared folder, writable by its group.
    ASSERT_TRUE(QFile::setPermissions(copia, QFile::ReadOwner));
    const mode_t mascara = ::umask(002);
    EXPECT_TRUE(ImportaBase(copia, sucursal, Datos::Sucursal, prompts)) << prompts.lastMessage().toStdString();
    ::umask(mascara);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(sucursal).constData(), &st), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits that
    // st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    auto ahora = Abre(sucursal);
    EXPECT_EQ(Valor(*ahora, QStringLiteral("SELECT IVA FROM Parametros")).toInt(), 8);
    EXPECT_EQ(Valor(*ahora, QStringLiteral("SELECT count(*) FROM Venta WHERE Numero = 99")).toInt(), 0);
    auto viejo = Abre(sucursal + QStringLiteral(".bak"));
    EXPECT_EQ(Valor(*viejo, QStringLiteral("SELECT count(*) FROM Venta WHERE Numero = 99")).toInt(), 1);
}

TEST_F(SucursalesTest, ProductListRoundTripKeepsTheOldListInTheBackup)
{
    auto central = Central();
    // Together with the product row the data folder already holds, these two make the three rows
    // counted in the exported list.
    ASSERT_TRUE(central->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre, PrecioUnit) "
                                             "VALUES (2, '750001', 'LAPIZ', 5), (3, '750002', 'GOMA', 6)")));
    // The file name is 'P' followed by the given date's year, month and day digits in the chosen
    // folder.
    const QString archivo = ExportaProductos(Carpeta(), QDate(2026, 12, 9), prompts);
    ASSERT_EQ(archivo, QDir(Carpeta()).filePath(QStringLiteral("P20261209.db"))) << prompts.lastMessage().toStdString();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("El archivo destino se ha generado en ") + QDir::toNativeSeparators(archivo));
    {
        auto p = Abre(archivo);
        EXPECT_EQ(Valor(*p, QStringLiteral("SELECT count(*) FROM Producto")).toInt(), 3);
        // The list travels with the central table's definition: its key and unique barcode.
        EXPECT_FALSE(p->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras) VALUES (9, '750001')")));
        // Product 2's price goes from 5 to 7 and product 3 is deleted. These edits show up in
        // central after the import.
        ASSERT_TRUE(p->exec(QStringLiteral("UPDATE Producto SET PrecioUnit = 7 WHERE ClaveProducto = 2")));
        ASSERT_TRUE(p->exec(QStringLiteral("DELETE FROM Producto WHERE ClaveProducto = 3")));
    }
    db::Database::closeAll(archivo);

    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    ASSERT_TRUE(ImportaProductos(archivo, prompts)) << prompts.lastMessage().toStdString();
    // Producto now mirrors the list: two rows and the new price. RProducto holds all three rows of
    // the previous list, with product 2 still at 5.
    EXPECT_EQ(Valor(*central, QStringLiteral("SELECT PrecioUnit FROM Producto WHERE ClaveProducto = 2")).toDouble(), 7.0);
    EXPECT_EQ(Valor(*central, QStringLiteral("SELECT count(*) FROM Producto")).toInt(), 2);
    EXPECT_EQ(Valor(*central, QStringLiteral("SELECT count(*) FROM RProducto")).toInt(), 3);
    EXPECT_EQ(Valor(*central, QStringLiteral("SELECT PrecioUnit FROM RProducto WHERE ClaveProducto = 2")).toDouble(), 5.0);
    // Keys and defaults of Producto stay.
    EXPECT_FALSE(central->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras) VALUES (2, 'X')")));
    ASSERT_TRUE(central->exec(QStringLiteral("INSERT INTO Producto (ClaveProducto, CodigodeBarras) VALUES (10, 'X')")));
    EXPECT_EQ(Valor(*central, QStringLiteral("SELECT Unidad FROM Producto WHERE ClaveProducto = 10")).toString(),
              QStringLiteral("Pza"));

    // A second export on the same day asks before replacing.
    prompts.clear();
    // With no answer queued, the replace question is not answered Yes and the export returns an
    // empty path.
    EXPECT_EQ(ExportaProductos(Carpeta(), QDate(2026, 12, 9), prompts), QString());
    EXPECT_EQ(prompts.asked().back().text, QStringLiteral("El archivo destino ya existe, desea continuar ?"));
}

TEST_F(SucursalesTest, ProductImportRefusalsChangeNothing)
{
    auto central = Central();
    const QString dir = Carpeta();
    // Builds a candidate list file with datasetup::claveArchivos(), runs its CREATE and an
    // optional fill, then closes every connection to it so the import sees it complete.
    auto lista = [&](const QString& nombre, const QString& crea, const QString& llena) {
        const QString r = QDir(dir).filePath(nombre);
        auto d = db::Database::create(r, datasetup::claveArchivos());
        EXPECT_TRUE(d && d->exec(crea)) << nombre.toStdString();
        if (!llena.isEmpty()) {
            EXPECT_TRUE(d->exec(llena)) << nombre.toStdString();
        }
        d.reset();
        db::Database::closeAll(r);
        return r;
    };
    // Key 2 appears twice.
    const QString repetida = lista(QStringLiteral("repetida.db"),
                                   QStringLiteral("CREATE TABLE Producto (ClaveProducto INTEGER, CodigodeBarras TEXT, Nombre TEXT)"),
                                   QStringLiteral("INSERT INTO Producto VALUES (1, 'VARIOS', 'A'), (2, 'B1', 'B'), (2, 'B2', 'C')"));
    // Barcode 'B1' appears on two keys.
    const QString codigo = lista(QStringLiteral("codigo.db"),
                                 QStringLiteral("CREATE TABLE Producto (ClaveProducto INTEGER, CodigodeBarras TEXT)"),
                                 QStringLiteral("INSERT INTO Producto VALUES (1, 'VARIOS'), (2, 'B1'), (3, 'B1')"));
    const QString vacia = lista(QStringLiteral("vacia.db"),
                                QStringLiteral("CREATE TABLE Producto (ClaveProducto INTEGER, CodigodeBarras TEXT)"), {});
    // Producto lacks the CodigodeBarras column.
    const QString sinCampo = lista(QStringLiteral("sincampo.db"), QStringLiteral("CREATE TABLE Producto (ClaveProducto INTEGER)"),
                                   QStringLiteral("INSERT INTO Producto VALUES (1)"));
    const QString sinTabla = lista(QStringLiteral("sintabla.db"), QStringLiteral("CREATE TABLE Otra (x)"), {});
    const QString texto = QDir(dir).filePath(QStringLiteral("texto.db"));
    Escribe(texto, QByteArray("hola\n").repeated(500));

    const QByteArray antes = Contenido(datasetup::rutaBDCodigos(dir));
    // Beyond the built files, the cases are a text file, a 'lista.txt' that was never created, and
    // a whole branch file.
    for (const QString& archivo : {repetida, codigo, vacia, sinCampo, sinTabla, texto,
                                   QDir(dir).filePath(QStringLiteral("lista.txt")),
                                   Ruta(QStringLiteral("Matriz"))}) {
        prompts.clear();
        // Yes is queued each time, so every refusal comes from checking the file and not from
        // declining to go on.
        prompts.pushAnswer(ui::Answer::Yes);
        EXPECT_FALSE(ImportaProductos(archivo, prompts)) << archivo.toStdString();
        // Each refusal shows exactly one message.
        EXPECT_EQ(prompts.messages().size(), 1) << archivo.toStdString();
    }
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    // The never-created 'lista.txt' is offered once more to check the exact error it gives.
    ImportaProductos(QDir(dir).filePath(QStringLiteral("lista.txt")), prompts);
    EXPECT_EQ(prompts.lastMessage(),
              QStringLiteral("Error IP01. El archivo Origen debe ser un archivo de Base de datos de Sucursal."));
    // Central is byte-identical after all eight refusals.
    EXPECT_EQ(Contenido(datasetup::rutaBDCodigos(dir)), antes);
}

// A backup made by an earlier version that let a shop add its own column to a program table, or keep
// a table under a program's name, is taken: what is the person's goes to a table of their own, and
// they are told where. Any other difference still refuses the file, naming it.
TEST_F(SucursalesTest, WholeImportTakesABackupWithAPersonsOwnColumnOrTableAndSaysWhereItWent)
{
    const QString central = datasetup::rutaBDCodigos(Carpeta());
    const QString sucursal = Ruta(QStringLiteral("Matriz"));
    // Adds a Proveedor column and 21 rows keyed 100 to 120. For i = 0 that is key 100, barcode
    // '75100' and Proveedor 'PROV 100', which lets the check join each moved value to its key.
    QStringList proveedores = {QStringLiteral("ALTER TABLE Producto ADD COLUMN Proveedor TEXT(30)")};
    for (int i = 0; i < 21; ++i)
        proveedores << QStringLiteral("INSERT OR REPLACE INTO Producto (ClaveProducto, CodigodeBarras, Proveedor) VALUES (%1, '75%1', "
                                      "'PROV %1')")
                           .arg(100 + i);
    struct Caso {
        const char* nombre;
        Datos d;
        QStringList cambio;  // made on the backup by another tool
        bool entra;
        QString mensaje;  // the message the person reads
        const char* revisa = nullptr;  // then, on the file in place: a query and what it reads
        const char* lee = nullptr;
    };
    // The first three cases are taken: a filled column moved out, a same-named table renamed, and
    // an empty column dropped. The fourth also changes IVA's stored definition through
    // writable_schema and must be refused, naming that field.
    const Caso casos[] = {
        {"a person's column filled for 21 products", Datos::Generales, proveedores, true,
         QStringLiteral("El archivo %1 traía datos propios en el lugar de los del programa; se importaron así:\n"
                        "El campo Proveedor de la tabla Producto no es del programa: se movió con sus valores (21 registros) "
                        "a la tabla Propios_Producto, con la clave ClaveProducto\n"
                        "Tabla Producto rehecha como la define el programa"),
         "SELECT count(*) FROM Propios_Producto JOIN Producto USING (ClaveProducto) WHERE Proveedor = 'PROV ' || "
         "ClaveProducto",
         "21"},
        {"a table under a program name in a branch backup", Datos::Sucursal,
         {QStringLiteral("CREATE TABLE Producto (Clave INTEGER, Nombre TEXT)"),
          QStringLiteral("INSERT INTO Producto VALUES (1, 'MIO'), (2, 'TUYO')")},
         true,
         QStringLiteral("El archivo %1 traía datos propios en el lugar de los del programa; se importaron así:\n"
                        "La tabla Producto llevaba el nombre de una tabla del programa: ahora se llama Propios_Producto, "
                        "con sus 2 registros"),
         "SELECT group_concat(Nombre) FROM Propios_Producto", "MIO,TUYO"},
        {"a person's column no row filled", Datos::Sucursal,
         {QStringLiteral("ALTER TABLE DetalleVenta ADD COLUMN Nota TEXT")},
         true,
         QStringLiteral("El archivo %1 traía datos propios en el lugar de los del programa; se importaron así:\n"
                        "El campo Nota de la tabla DetalleVenta no es del programa y no tenía valores: se quitó\n"
                        "Tabla DetalleVenta rehecha como la define el programa"),
         "SELECT count(*) FROM sqlite_master WHERE name LIKE 'Propios_DetalleVenta%'", "0"},
        {"a person's column beside a changed program column", Datos::Generales,
         proveedores + QStringList{QStringLiteral("PRAGMA writable_schema = ON"),
                                   QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'IVA            INTEGER NOT "
                                                  "NULL DEFAULT 16', 'IVA INTEGER NOT NULL DEFAULT 0') WHERE name = "
                                                  "'Producto'")},
         false, QStringLiteral("el campo IVA de la tabla Producto del archivo respaldo.db no es como la hace el programa")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Closes the shell's connections before each case, so the targets can be copied and
        // replaced.
        shell::CierraConexiones();
        const QString destino = c.d == Datos::Generales ? central : sucursal;
        const QString respaldo = QDir(Carpeta()).filePath(QStringLiteral("respaldo.db"));
        // QFile::copy does not overwrite an existing file, so the previous case's backup is
        // removed first.
        QFile::remove(respaldo);
        ASSERT_TRUE(QFile::copy(destino, respaldo));
        QString error;
        // Crudo applies the case's statements directly to the backup. Any failure is reported in
        // error and stops the case.
        testutil::Crudo(respaldo, c.cambio, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QByteArray respaldoAntes = Contenido(respaldo), destinoAntes = Contenido(destino);
        prompts.clear();
        EXPECT_EQ(ImportaBase(respaldo, destino, c.d, prompts), c.entra) << prompts.lastMessage().toStdString();
        // When the expected text has a placeholder, it is filled with the backup's path in native
        // separators, which is how the message names the file.
        EXPECT_TRUE(prompts.lastMessage().contains(c.mensaje.contains(QStringLiteral("%1"))
                                                       ? c.mensaje.arg(QDir::toNativeSeparators(respaldo))
                                                       : c.mensaje))
            << prompts.lastMessage().toStdString();
        EXPECT_EQ(Contenido(respaldo), respaldoAntes);  // the file brought in is only read
        db::Database::closeAll(destino);
        // A refused file leaves the target byte-identical, and there is nothing more to check.
        if (!c.entra) {
            EXPECT_EQ(Contenido(destino), destinoAntes);
            continue;
        }
        auto d = Abre(destino);
        ASSERT_TRUE(d);
        // After import, the file in place shows no differences from the program's definition of
        // the 'main' schema.
        EXPECT_TRUE(db::schemaDifferences(*d, QStringLiteral("main")).empty());
        EXPECT_EQ(Valor(*d, QString::fromUtf8(c.revisa)).toString(), QString::fromUtf8(c.lee));
        if (c.d == Datos::Generales) {
            EXPECT_FALSE(d->exec(QStringLiteral("SELECT Proveedor FROM Producto")));
        } else {
            // The branch connections are closed and re-established. Producto read through the
            // branch connection then has key 1 and none of the backup's own 'MIO' rows.
            d.reset();
            db::Database::closeAll(destino);
            // The branch reaches the central catalogue again.
            ASSERT_TRUE(shell::EstableceSucursal()) << prompts.lastMessage().toStdString();
            EXPECT_EQ(Valor(*shell::BDSucursal(), QStringLiteral("SELECT count(*) FROM Producto WHERE Nombre = 'MIO'")).toInt(), 0);
            EXPECT_EQ(Valor(*shell::BDSucursal(), QStringLiteral("SELECT count(*) FROM Producto WHERE ClaveProducto = 1")).toInt(), 1);
        }
    }
}
