/*
 * Tests the shell start-up: reading the machine row in Direccion.db, then the company, branch,
 * seller and currency data in the central database, then the branch's Parametros row. Each test
 * gets a fresh folder tree from Carpetas and scripted prompts. It then checks the global state
 * from G(), the messages shown and whether ProgramaTerminado() reports that the program ended.
 * Most stopping cases expect a message that names the file at fault. ArranqueOtraCuenta re-runs
 * the start as another account of the same group to check permission messages. ParametrosSucursal
 * calls EstableceSucursal on its own to check each parameter's conversion and the print server
 * start.
 */
#include "fixture.h"

#include "platform/system/system.h"
#include "platform/ui/filechooser.h"
#include "platform/ui/prompts.h"
#include "shell/acceso_datos.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/sucursal.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace shell;

// Base fixture: each test gets its own Carpetas tree, prompts routed to a scripted queue, and
// every menu toggle the start-up makes recorded by name.
class ArranqueQuorvel : public ::testing::Test {
protected:
    void SetUp() override { prepara(); }
    // Called again inside a test to run another case on the same tree. It clears answers and
    // messages and resets the shell through usaCarpetas, but the files on disk keep any change the
    // earlier case made.
    void prepara() {
        p.clear();
        usaCarpetas(c);
        ui::setDefaultPrompts(&p);
        // The last on or off value given for each menu name is kept, so tests can read it after
        // the start.
        avisos().menu = [this](const QString& n, bool on) { menus[n] = on; };
    }
    // Closes the shell's connections and detaches the scripted prompts so nothing is shared with
    // the next test.
    void TearDown() override {
        CierraConexiones();
        ui::setDefaultPrompts(nullptr);
    }
    // The two start-up stages in order; the second runs only when the first succeeds, so a bad
    // machine row never reaches the database reads.
    bool arranca() { return LeeDireccion(c.app) && LecturasArranque(); }
    // The program ended with one message that names the file.
    void terminoNombrando(const QString& archivo) {
        EXPECT_TRUE(ProgramaTerminado());
        ASSERT_FALSE(p.messages().isEmpty());
        // Messages show paths with native separators, so the expected path is converted the same
        // way before the search.
        EXPECT_TRUE(p.lastMessage().contains(QDir::toNativeSeparators(archivo)))
            << p.lastMessage().toStdString();
    }
    // Temporary tree with app and data folders; built by the default constructor with terminal 3,
    // branch 0 and seeded databases.
    Carpetas c;
    ui::ScriptedPrompts p;
    QMap<QString, bool> menus;
};

// Default tree: terminal 3, branch 0, and a central database holding branch rows 0 and 11.
TEST_F(ArranqueQuorvel, ReadsTerminalBranchCompanySellersCurrenciesAndParameters) {
    ASSERT_TRUE(arranca()) << p.lastMessage().toStdString();
    const auto& g = G();
    EXPECT_FALSE(ProgramaTerminado());
    EXPECT_EQ(g.TerminalActual, 3);
    EXPECT_EQ(g.SucursalActual, 0);
    EXPECT_EQ(g.CarpetaDatos, c.datos);
    EXPECT_EQ(g.DescripcionC[0], "Centro");
    // The address text keeps the "[ENTER]" marker as stored; it is not turned into a line break.
    EXPECT_EQ(g.DireccionSuc[0], QString::fromUtf8("Av. Juárez 10[ENTER]Centro"));
    EXPECT_EQ(g.DescripcionSuc[0], "Sucursal Centro");
    // The branch database path is the data folder, "Base de datos/Sucursales", the branch's short
    // description, then BDSucursal.db.
    EXPECT_EQ(g.ArchivoBDSucursal, c.datos + "/Base de datos/Sucursales/Centro/BDSucursal.db");
    EXPECT_EQ(g.ArchivoBDCodigos, c.datos + "/Base de datos/BDcodigos.db");
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(g.DescripcionC[i], "") << i;  // branch 11 is skipped
    EXPECT_EQ(g.NombreEmp, "Abarrotes La Esperanza");
    EXPECT_EQ(g.RFCEmpresa, "ABC010101XY9");
    EXPECT_EQ(g.RegxFactura, 12);  // "12 renglones"
    EXPECT_TRUE(g.CreditoEmpresa);
    EXPECT_TRUE(menus.value("Vcredito") && menus.value("PreciosCredito") && menus.value("Cuentas"));
    EXPECT_EQ(g.MaxVendedor, 7);
    // Seller names are fitted to 20 characters: the 25-character stored name keeps its first 20,
    // and the four-letter name is padded with spaces.
    EXPECT_EQ(g.NombresVendedor[3], QString::fromUtf8("Ana María Guadalupe "));
    EXPECT_EQ(g.NombresVendedor[7], QString("Luis").leftJustified(20));
    // Seller 2 has no row, so its slot stays empty.
    EXPECT_EQ(g.NombresVendedor[2], "");
    EXPECT_DOUBLE_EQ(g.TiposCambio[2], 17.25);
    // Currency 0 has no row in Monedas, so its rate stays zero.
    EXPECT_DOUBLE_EQ(g.TiposCambio[0], 0.0);
    EXPECT_EQ(g.PorcentajeIVA, 16);
    EXPECT_EQ(g.Printer3, "Ticket");
    EXPECT_EQ(g.tecla6ticket, 117);
    EXPECT_EQ(g.TFuente, 10);
    EXPECT_TRUE(menus.value("mCajonDinero"));
    // A full start with the seeded data shows no message at all.
    EXPECT_TRUE(p.messages().isEmpty()) << p.lastMessage().toStdString();
    // Panel 3 in capitals; the paths keep their letters.
    EXPECT_EQ(UltimoEstado(3), c.datos.toUpper());
    // Panel 2 is left empty by the start.
    EXPECT_EQ(UltimoEstado(2), "");
}

// A stored root ending in "//" is reduced to the plain folder before any path is built from it.
TEST_F(ArranqueQuorvel, ADataRootWithTrailingSeparatorsGivesSinglePaths) {
    c.escribeDir(c.datos + "//", 3, 0);
    ASSERT_TRUE(arranca());
    EXPECT_EQ(G().CarpetaDatos, c.datos);
    EXPECT_FALSE(G().ArchivoBDSucursal.contains("//"));
    EXPECT_EQ(G().PorcentajeIVA, 16);
}

// Terminal 1, branch 5: with no Sucursales row the parameters keep their defaults (IVA 0, font
// size 9), yet the start goes on.
TEST_F(ArranqueQuorvel, ABranchWithoutRowKeepsTheParameterDefaults) {
    c.escribeDir(c.datos, 1, 5);
    ASSERT_TRUE(arranca());
    EXPECT_EQ(G().DescripcionC[5], "");
    EXPECT_EQ(G().PorcentajeIVA, 0);
    EXPECT_EQ(G().TFuente, 9);
    EXPECT_FALSE(ProgramaTerminado());
}

// Seller id 250 is added and the currency table emptied. Each problem gives its warning, sellers
// first, and the start still succeeds.
TEST_F(ArranqueQuorvel, SellersAndCurrenciesThatCannotBeReadOnlyWarn) {
    auto cen = c.central();
    cen->exec("INSERT INTO Vendedores VALUES (250, 'Fuera')");
    cen->exec("DELETE FROM Monedas");
    cen.reset();
    ASSERT_TRUE(arranca());
    EXPECT_EQ(p.messages(), QStringList({"No se encontro datos vendedores",
                                         QString::fromUtf8("Error al leer el catálogo de monedas.")}));
    EXPECT_FALSE(ProgramaTerminado());
    EXPECT_DOUBLE_EQ(G().TiposCambio[2], 0.0);
}

// The stored data folder does not exist, so the start offers to repoint it. A new folder is
// written only after the exact lowercase word and a chosen folder that holds data.
TEST_F(ArranqueQuorvel, DataPathRecoveryOnlyWithTheExactWordAndAFolderThatHoldsData) {
    const QString malo = c.tmp.filePath("no existe");
    c.escribeDir(malo, 3, 0);
    // Scripted chooser installed as the default; it is released at the end of the test.
    ui::ScriptedFileChooser elige;
    ui::setDefaultFileChooser(&elige);

    // No: ends without asking for the word.
    p.pushAnswer(ui::Answer::No);
    EXPECT_FALSE(arranca());
    EXPECT_TRUE(ProgramaTerminado());
    // Only the yes/no question was asked, with the recovery text built for the bad path.
    ASSERT_EQ(p.asked().size(), 1u);
    EXPECT_EQ(p.asked()[0].text, TextoRecuperacion(malo));

    // The word in capitals: ends, nothing changed, no folder asked for.
    prepara();
    p.pushAnswer(ui::Answer::Yes);
    p.pushInput("PIRX");
    EXPECT_FALSE(arranca());
    EXPECT_TRUE(ProgramaTerminado());
    // The last prompt's title shows the word was asked for, and the capitals were refused.
    EXPECT_EQ(p.asked().back().title, "Clave.");
    EXPECT_EQ(c.dirDireccion(), malo);
    EXPECT_TRUE(elige.asked().empty());

    // The word, then the chooser cancelled: nothing written.
    prepara();
    p.pushAnswer(ui::Answer::Yes);
    p.pushInput("pirx");
    EXPECT_FALSE(arranca());
    EXPECT_TRUE(ProgramaTerminado());
    EXPECT_EQ(c.dirDireccion(), malo);
    ASSERT_EQ(elige.asked().size(), 1u);
    EXPECT_EQ(elige.asked()[0].kind, ui::ScriptedFileChooser::Folder);

    // A folder without data is refused with the reason and the chooser comes again; the data folder
    // chosen next is written, the person is told where it now points, and the program ends.
    prepara();
    // The chooser is cleared by hand, since prepara does not touch it.
    elige.clear();
    const QString vacia = c.tmp.filePath("vacia");
    ASSERT_TRUE(QDir().mkpath(vacia));
    elige.push(vacia);
    // A trailing slash on the chosen folder is not written, as the dirDireccion check below shows.
    elige.push(c.datos + "/");
    p.pushAnswer(ui::Answer::Yes);
    p.pushInput("pirx");
    EXPECT_FALSE(arranca());
    EXPECT_TRUE(ProgramaTerminado());
    EXPECT_EQ(elige.asked().size(), 2u);
    EXPECT_EQ(c.dirDireccion(), c.datos);
    const QStringList m = p.messages();
    // At least three messages: the refusal naming the empty folder, the new data path, and the
    // closing note.
    ASSERT_GE(m.size(), 3);
    EXPECT_TRUE(m[0].contains(QDir::toNativeSeparators(vacia))) << m[0].toStdString();
    EXPECT_EQ(m[m.size() - 2], QString::fromUtf8("La carpeta de datos es ahora: ") + QDir::toNativeSeparators(c.datos));
    EXPECT_EQ(m.back(), "Cambio hecho. Ejecute de nuevo el programa.");
    // No message shows the internal name "capDCorta".
    for (const QString& t : m) EXPECT_FALSE(t.contains("capDCorta")) << t.toStdString();
    int preguntas = 0;
    // Since prepara cleared the prompts, this counts only the last step: one yes/no question
    // despite two chooser rounds.
    for (const auto& a : p.asked()) preguntas += a.kind == ui::ScriptedPrompts::Asked::Question;
    EXPECT_EQ(preguntas, 1);
    ui::setDefaultFileChooser(nullptr);
}

// Each bad Dir value stops the start with exactly one message naming Direccion.db. For the
// terminal these are null, 300 and text; for the branch they are null, 11, -1 and 2.5. The missing
// file is checked last.
TEST_F(ArranqueQuorvel, UnusableMachineRowStopsInOrder) {
    const QString dir = c.app + "/Direccion.db";
    // QVariant lets a case store null, text or a real in columns meant for integers.
    struct Caso { QVariant terminal, sucursal; };
    for (const Caso& k : {Caso{QVariant(), 0}, Caso{300, 0}, Caso{"tres", 0}, Caso{3, QVariant()}, Caso{3, 11},
                          Caso{3, -1}, Caso{3, 2.5}}) {
        prepara();
        c.escribeDir(c.datos, k.terminal, k.sucursal);
        EXPECT_FALSE(arranca());
        terminoNombrando(dir);
        EXPECT_EQ(p.messages().size(), 1);
    }
    prepara();
    QFile::remove(dir);
    EXPECT_FALSE(arranca());
    terminoNombrando(dir);
}

// Three central-database faults, each stopping with the central file named. The first sets a null
// company name, and its message also names the field. The second removes the Empresa row.
TEST_F(ArranqueQuorvel, MissingCompanyDataStopsInOrder) {
    const QString central = c.datos + "/Base de datos/BDcodigos.db";
    c.central()->exec("UPDATE Empresa SET NombreEmp = NULL");
    EXPECT_FALSE(arranca());
    terminoNombrando(central);
    EXPECT_TRUE(p.lastMessage().contains("NombreEmp"));

    prepara();
    c.central()->exec("DELETE FROM Empresa");
    EXPECT_FALSE(arranca());
    terminoNombrando(central);

    prepara();
    // The earlier DELETE persists, so this becomes the only Empresa row; the stop now comes from
    // branch 0's null description.
    c.central()->exec("INSERT INTO Empresa(NumSucursales, Direccion, RFC, NombreEmp) VALUES ('1', 'x', 'y', 'z')");
    c.central()->exec("UPDATE Sucursales SET DescripcionC = NULL WHERE IdSucursal = 0");
    EXPECT_FALSE(arranca());
    terminoNombrando(central);
}

// Each case breaks a fresh branch database with one statement and moves it into Centro's place, so
// only that fault is met.
TEST_F(ArranqueQuorvel, UnreadableParametersStopInOrder) {
    const QString archivo = c.datos + "/Base de datos/Sucursales/Centro/BDSucursal.db";
    auto prueba = [&](const char* sql, const char* campo) {
        prepara();
        c.creaSucursal(0, "Centro2");  // a clean copy to break
        auto s = c.sucursal("Centro2");
        ASSERT_TRUE(s->exec(sql)) << sql;
        s.reset();
        // Connections are closed before the file is replaced, so no open handle holds the old
        // file.
        CierraConexiones();
        QFile::remove(archivo);
        ASSERT_TRUE(QFile::rename(c.datos + "/Base de datos/Sucursales/Centro2/BDSucursal.db", archivo));
        EXPECT_FALSE(arranca()) << sql;
        terminoNombrando(archivo);
        if (campo) { EXPECT_TRUE(p.lastMessage().contains(campo)) << p.lastMessage().toStdString(); }
    };
    prueba("UPDATE Parametros SET IVA = NULL", "IVA");
    prueba("UPDATE Parametros SET Ajuste = NULL", "Ajuste");
    // Out-of-range values stop the start too: 300 for MaxDescuentoFact and 40000 for EspT.
    prueba("UPDATE Parametros SET MaxDescuentoFact = 300", "MaxDescuentoFact");
    prueba("UPDATE Parametros SET EspT = 40000", "EspT");
    prueba("ALTER TABLE Parametros DROP COLUMN TFuente", "TFuente");
    // With no row or no table, the message is only checked for the file name.
    prueba("DELETE FROM Parametros", nullptr);
    prueba("DROP TABLE Parametros", nullptr);
    // A file that is no database at all.
    prepara();
    CierraConexiones();
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A plain text file with content, so it is not empty and not a database.
    f.write("esto no es una base de datos, solo texto suficiente para no parecer vacio");
    f.close();
    EXPECT_FALSE(arranca());
    terminoNombrando(archivo);
}

// Another account of the shop's group, as the start-up sees it: the mode bits decide, whoever runs
// the test (root included).
class ArranqueOtraCuenta : public ArranqueQuorvel {
protected:
    void SetUp() override {
        ArranqueQuorvel::SetUp();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(c.datos).constData(), &st), 0);
        // The account's uid is one above the data folder's owner and it shares that folder's
        // group, so access rests on the group and other bits.
        otra.uid = st.st_uid + 1;
        otra.name = "caja2";
        otra.groups = {quint32(st.st_gid)};
        // The shop's layout: folders rwxrwsr-x, files rw-rw-r--, all of one group, the way in open.
        // Up to the test's own temporary folder, whose way is open: nothing above it is changed.
        const QString arriba = QFileInfo(c.tmp.path()).absolutePath();
        // Walks from the data folder up to, but not including, the temporary folder's parent (or
        // root), adding execute for group and others on each folder.
        for (QString f = c.datos; f != arriba && f != "/"; f = QFileInfo(f).absolutePath())
            QFile::setPermissions(f, QFile::permissions(f) | QFile::ExeOther | QFile::ExeGroup);
        // Every entry below the data folder, hidden ones included, gets 02775 for folders and 0664
        // for files.
        QDirIterator it(c.datos, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            ::chmod(QFile::encodeName(f).constData(), QFileInfo(f).isDir() ? 02775 : 0664);
        }
        // From here the start-up judges file access as this account.
        PonCuentaTerminal(otra);
    }
    void TearDown() override {
        // The account is reset before the base TearDown closes connections.
        PonCuentaTerminal(std::nullopt);
        ArranqueQuorvel::TearDown();
    }
    db::Account otra;
};

// Each case removes one right from one path. It expects one message giving the reason, the path,
// the account, the advice and the closing text, then restores the mode.
TEST_F(ArranqueOtraCuenta, AFileTheAccountCannotUseStopsTheStartNamingItWhyAndWhatToAsk) {
    ASSERT_TRUE(arranca()) << p.lastMessage().toStdString();
    const QString base = c.datos + "/Base de datos";
    const struct {
        QString ruta;
        int modo;
        const char* razon;
    } casos[] = {
        {base + "/BDcodigos.db", 0644, "no puede escribir en el archivo"},
        {base + "/Sucursales/Centro/BDSucursal.db", 0600, "no puede leer ni escribir el archivo"},
        // Every write makes its journal beside the file.
        {base + "/Sucursales/Centro", 02755, "no puede crear archivos en la carpeta"},
        {c.datos, 0700, "no puede entrar en la carpeta"},
    };
    for (const auto& k : casos) {
        prepara();
        const QByteArray r = QFile::encodeName(k.ruta);
        // The mode to restore is the layout SetUp gave every entry.
        const mode_t antes = QFileInfo(k.ruta).isDir() ? 02775 : 0664;
        ASSERT_EQ(::chmod(r.constData(), mode_t(k.modo)), 0);
        EXPECT_FALSE(arranca()) << k.ruta.toStdString();
        ::chmod(r.constData(), antes);
        EXPECT_TRUE(ProgramaTerminado());
        ASSERT_EQ(p.messages().size(), 1) << p.messages().join("\n").toStdString();
        const QString m = p.lastMessage();
        // The message puts the reason, a space, the native path and an opening parenthesis in that
        // order.
        EXPECT_TRUE(m.contains(QString("%1 %2 (").arg(k.razon, QDir::toNativeSeparators(k.ruta)))) << m.toStdString();
        EXPECT_TRUE(m.contains("La cuenta caja2")) << m.toStdString();
        EXPECT_TRUE(m.contains("Quien administra el equipo debe darle permiso")) << m.toStdString();
        EXPECT_TRUE(m.contains("chmod -R g+rwX")) << m.toStdString();
        EXPECT_TRUE(m.endsWith(kTerminaSinPermiso)) << m.toStdString();
        // The underlying open-error text is not passed on to the person.
        EXPECT_FALSE(m.contains("unable to open")) << m.toStdString();
    }
    // Outside the group the same files say so; in it, with the group's rights, the start goes on.
    prepara();
    // A group the files do not belong to: the other bits (read-only on files) apply, and the
    // central file is refused for writing.
    otra.groups = {otra.groups.front() + 1};
    PonCuentaTerminal(otra);
    EXPECT_FALSE(arranca());
    EXPECT_TRUE(p.lastMessage().contains("no puede escribir en el archivo " + QDir::toNativeSeparators(base + "/BDcodigos.db")))
        << p.lastMessage().toStdString();
}

// Runs EstableceSucursal alone on a prepared state after writing chosen values into Parametros.
class ParametrosSucursal : public ArranqueQuorvel {
protected:
    // Writes the values and closes connections so they are read anew. It clears messages, sets the
    // data folder and branch 0, then requires EstableceSucursal to succeed.
    void establece(const QVariantMap& v) {
        c.parametros(v);
        CierraConexiones();
        p.clear();
        G().CarpetaDatos = c.datos;
        G().DescripcionC[0] = "Centro";
        G().SucursalActual = 0;
        ASSERT_TRUE(EstableceSucursal()) << p.lastMessage().toStdString();
    }
};

// FacturaE "2" reads false, EspT "11.5" rounds to 12, and a number followed by text keeps its
// number. Null reals read 0, and "2abc" gives list 2.
TEST_F(ParametrosSucursal, EachFieldWithItsConversion) {
    establece({{"FacturaE", "2"}, {"MaxDescuentoFact", 10.5}, {"EspT", "11.5"}, {"VentasaTicket", "3.7 pzas"},
               {"CotizacionaTicket", QVariant()}, {"Printer1", QVariant()}, {"ListaPrecioDef", "2abc"}});
    const auto& g = G();
    EXPECT_FALSE(g.FacturaE);
    EXPECT_EQ(g.MaxDescuentoFact, 10);  // halves to even
    EXPECT_EQ(g.EspT, 12);
    EXPECT_DOUBLE_EQ(g.VentasaTicket.toDouble(), 3.7);
    EXPECT_DOUBLE_EQ(g.CotizacionaTicket.toDouble(), 0.0);
    EXPECT_EQ(g.Printer1, "");
    EXPECT_EQ(g.ListaPrecioDef, 2);
    // Fields not set keep the seed row's values.
    EXPECT_EQ(g.Driver, "winspool");
    EXPECT_EQ(g.PrefijoFact, "A");
    EXPECT_EQ(g.BDefault, 2);
    EXPECT_EQ(UltimoEstado(2), "");

    // "1.0" reads as true; a null FacturaE as false.
    establece({{"FacturaE", "1.0"}});
    EXPECT_TRUE(G().FacturaE);
    establece({{"FacturaE", QVariant()}, {"ControlCaja", 0}});
    EXPECT_FALSE(G().FacturaE);
    // ControlCaja 0 turns the cash-drawer menu off; the lookup defaults to true, so an unrecorded
    // menu would fail.
    EXPECT_FALSE(menus.value("mCajonDinero", true));
}

// A Parametros row from elsewhere may leave the texts empty: they read as "".
TEST_F(ParametrosSucursal, NullDriverAndPrefixReadAsEmpty) {
    establece({{"Driver", QVariant()}, {"PrefijoFact", QVariant()}});
    EXPECT_EQ(G().Driver, "");
    EXPECT_EQ(G().PrefijoFact, "");
    EXPECT_TRUE(p.messages().isEmpty()) << p.messages().join('|').toStdString();
}

// A null BDefault gives 0 and a warning. With MNombre and MDescripcion both 0, MNombre is forced
// to 1.
TEST_F(ParametrosSucursal, NoDefaultSearchWarnsAndNameColumnIsForcedOn) {
    establece({{"BDefault", QVariant()}, {"MDescripcion", 0}, {"MNombre", 0}});
    EXPECT_EQ(G().BDefault, 0);
    EXPECT_EQ(p.lastMessage(), "No hay definida una busqueda en la pantalla de ventas por default, definalo en la "
                               "pantalla de parametros.");
    EXPECT_EQ(G().MNombre, 1);
    EXPECT_EQ(G().MDescripcion, 0);

    // With a default search and the description column on, there is no warning and MNombre stays
    // 0.
    establece({{"BDefault", 1}, {"MDescripcion", 1}, {"MNombre", 0}});
    EXPECT_TRUE(p.messages().isEmpty());
    EXPECT_EQ(G().MNombre, 0);
    EXPECT_EQ(G().MDescripcion, 1);
}

TEST_F(ParametrosSucursal, ThePrintServerStartsOncePerDataFolderAndBranch) {
    // The fake server appends one line per start to arranques.txt and keeps running while the
    // "corre" file exists.
    c.servidorFalso();
    QFile corre(c.app + "/corre");
    ASSERT_TRUE(corre.open(QIODevice::WriteOnly));
    corre.close();
    establece({{"UsarServidorImp", 1}});
    // A second set-up for the same folder and branch does not start it again.
    establece({{"UsarServidorImp", 1}});
    EXPECT_EQ(c.arranquesServidor(), 1);

    // The server was closed: the next branch set-up starts it again.
    QFile::remove(c.app + "/corre");
    // Removing "corre" makes the script end; this waits up to 4 seconds (200 × 20 ms) for
    // terminados.txt.
    for (int i = 0; i < 200 && !QFile::exists(c.app + "/terminados.txt"); ++i) QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(c.app + "/terminados.txt"));
    QThread::msleep(200);  // the script ends after its last line
    establece({{"UsarServidorImp", 1}});
    QThread::msleep(200);
    EXPECT_EQ(c.arranquesServidor(), 2);
    // The start log is cleared so the next count begins at zero.
    QFile::remove(c.app + "/arranques.txt");

    // Another process already serves the folder and branch: nothing is started.
    OlvidaServidoresIniciados();
    QLockFile candado(sys::printServerLockPath(c.datos, 0));
    ASSERT_TRUE(candado.tryLock(0));
    // The lock is held here, so the start is refused; the folder with a trailing slash still maps
    // to that same lock.
    EXPECT_FALSE(IniciaServidorImpresion(c.datos + "/", 0));
    candado.unlock();
    // Once unlocked the start goes through, and the count is 1 because the log was cleared.
    EXPECT_TRUE(IniciaServidorImpresion(c.datos, 0));
    EXPECT_EQ(c.arranquesServidor(), 1);

    // No program: the counter is told, in Spanish, where the server should be.
    OlvidaServidoresIniciados();
    // With the script removed, the set-up still succeeds but shows one message naming the expected
    // program path.
    QFile::remove(c.app + "/Plovix/tarvex");
    establece({{"UsarServidorImp", 1}});
    ASSERT_EQ(p.messages().size(), 1) << p.messages().join("|").toStdString();
    EXPECT_TRUE(p.messages()[0].startsWith("No se pudo iniciar el servidor de impresión: no está el programa "))
        << p.messages()[0].toStdString();
    EXPECT_TRUE(p.messages()[0].contains("/Plovix/tarvex"));
    QString motivo;
    // The optional third argument receives the reason for the failure.
    EXPECT_FALSE(IniciaServidorImpresion(c.datos, 0, &motivo));
    EXPECT_FALSE(motivo.isEmpty());
}
