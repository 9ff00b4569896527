/*
 * Tests the shell's database routines against a fresh branch file from the Carpetas fixture:
 * single statements and their status text, the insert helpers for cash movements, credit notes and
 * inventory entries, next-number lookups, reading and summing fields, date criteria, searches,
 * copying and compacting files, the Spanish wording of engine errors, and scripts with their own
 * transactions. Every RutinasBD test starts from usaCarpetas, scripted prompts that record each
 * message instead of showing it, and the branch connection for branch 0 "Centro". TearDown closes
 * the shared connections and unsets the prompts, so each test opens its own. The tests that change
 * the UserSqlGuard bounds or clock set them back at their end.
 */
#include "shell/texto.h"
#include "fixture.h"

#include "platform/ui/prompts.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/rutinas_bd.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace shell;

// Fixture shared by the tests that work on the current branch's file; the free TEST cases below
// need no folders or connection.
class RutinasBD : public ::testing::Test {
protected:
    // usaCarpetas runs first so the program points at the fixture's folders; the shared state is
    // then filled with the data folder and branch 0 "Centro" before BDSucursal is asked for the
    // branch connection.
    void SetUp() override {
        usaCarpetas(c);
        ui::setDefaultPrompts(&p);
        G().CarpetaDatos = c.datos;
        G().SucursalActual = 0;
        G().DescripcionC[0] = QStringLiteral("Centro");
        suc = BDSucursal();
        // Every test here writes to or reads from this connection, so a missing one stops the test
        // at once.
        ASSERT_NE(suc, nullptr);
    }
    // Closing the connections before unsetting the prompts leaves no open file or recorded prompts
    // behind for the next test's fresh folders.
    void TearDown() override {
        CierraConexiones();
        ui::setDefaultPrompts(nullptr);
    }
    Carpetas c;
    ui::ScriptedPrompts p;
    // Not deleted by the fixture; TearDown releases it through CierraConexiones, and it must not
    // be used after any CierraConexiones call in a test.
    db::Database* suc = nullptr;
};

// ProcesaSQL comes in two forms, one taking a connection and one a file path; both return false on
// failure and, outside a transaction, show one message.
TEST_F(RutinasBD, ProcesaSQLReportsAFailureAndReturnsIt) {
    EXPECT_FALSE(ProcesaSQL(*suc, QStringLiteral("INSERT INTO NoExiste VALUES (1)")));
    ASSERT_EQ(p.messages().size(), 1);
    EXPECT_TRUE(p.lastMessage().startsWith(QStringLiteral("No se pudo ejecutar el comando: INSERT INTO NoExiste VALUES (1) ")));
    // Status panel 2 keeps the statement with "Procesando" while it runs; a failure leaves that
    // text in place, where a success replaces it with "Ok ".
    EXPECT_EQ(UltimoEstado(2), QStringLiteral("Procesando INSERT INTO NoExiste VALUES (1).."));

    // Cleared so the message counts below belong only to the path form.
    p.clear();
    // The path form binds its parameter list; the 7 is read back through the fixture's own
    // connection below.
    EXPECT_TRUE(ProcesaSQL(c.sucursal()->path(), QStringLiteral("UPDATE Parametros SET EspT = ?"), {7}));
    EXPECT_TRUE(p.messages().isEmpty());
    EXPECT_EQ(UltimoEstado(2), QStringLiteral("Ok "));
    EXPECT_EQ(suc->scalar(QStringLiteral("SELECT EspT FROM Parametros"))->toInt(), 7);

    // A file that is not there is a failure too, not a silent success.
    EXPECT_FALSE(ProcesaSQL(c.datos + QStringLiteral("/nada.db"), QStringLiteral("DELETE FROM x")));
    // Still one message: the successful update added none, so this one is the missing file's.
    EXPECT_EQ(p.messages().size(), 1);
}

// A WriteTransaction is open around every insert, so each helper must write inside it and see the
// rows the earlier ones left uncommitted.
TEST_F(RutinasBD, InsertsKeepQuotesAndNumberMovementsInsideTheCallersTransaction) {
    db::WriteTransaction t(*suc);
    ASSERT_TRUE(t.begin());
    // The apostrophes in the description are meant to be stored exactly as given.
    auto id1 = InsertaMovCaja(*suc, 120.5, 2, QStringLiteral("Pago con nota 'N-5' de O'Hara"), 4);
    auto id2 = InsertaMovCajaCorte(*suc, QDateTime(QDate(2026, 12, 9), QTime(10, 30)), 50, 1,
                                   QStringLiteral("Fondo"), 1, 0, 4);
    // Both helpers return the number they gave the new movement, empty on failure.
    ASSERT_TRUE(id1 && id2);
    // Numbers come from the rows already there: 1 for the first movement, and 2 for the second,
    // which sees the first though it is not committed yet.
    EXPECT_EQ(*id1, 1);
    EXPECT_EQ(*id2, 2);
    // The client text with a quote and a semicolon comes back unchanged at the check below, so it
    // is bound as a value and not spliced into the statement.
    ASSERT_TRUE(InsertaNotaCredito(*suc, 5, 2.5, QDateTime(QDate(2026, 12, 9), QTime()), 120.5, 0, 3,
                                   QStringLiteral("D'Angelo; DROP TABLE Venta"), 16, 1, 17, QStringLiteral("it's")));
    // The true passed here is read back as IVA 1.
    ASSERT_TRUE(InsertaDetalleNotaCredito(*suc, 5, 1001, 1.5, 80.333, true, 12.75));
    ASSERT_TRUE(InsertaEInventario(*suc, 9, QDateTime(QDate(2026, 12, 9), QTime()), QStringLiteral("Devolución 'A'"),
                                   1, 4, 0, 0, 0, 3, QStringLiteral("N-5")));
    // Only after the commit are the rows read back through the same connection.
    ASSERT_TRUE(t.commit());

    auto mov = suc->selectOne(QStringLiteral("SELECT * FROM MovimientosCaja WHERE IdMovimiento = 1"));
    EXPECT_EQ(mov->text("DescripcionMov"), QStringLiteral("Pago con nota 'N-5' de O'Hara"));
    // EstatusMov and IdCorte are not among the arguments given; the helper writes them as 1 and 0.
    EXPECT_EQ(mov->integer("EstatusMov"), 1);
    EXPECT_EQ(mov->integer("IdCorte"), 0);
    auto corte = suc->selectOne(QStringLiteral("SELECT * FROM MovimientosCaja WHERE IdMovimiento = 2"));
    // A movement date keeps its time as "yyyy-MM-dd HH:mm:ss", while the credit note's date is
    // stored as the day alone.
    EXPECT_EQ(corte->text("FechaMov"), QStringLiteral("2026-12-09 10:30:00"));
    auto nota = suc->selectOne(QStringLiteral("SELECT * FROM NotaCredito"));
    EXPECT_EQ(nota->text("Cliente"), QStringLiteral("D'Angelo; DROP TABLE Venta"));
    EXPECT_EQ(nota->text("Fecha"), QStringLiteral("2026-12-09"));
    EXPECT_EQ(suc->scalar(QStringLiteral("SELECT IVA FROM DNotaCredito"))->toInt(), 1);
    // Discounts keep their fraction.
    EXPECT_DOUBLE_EQ(nota->real("Descuento"), 2.5);
    EXPECT_DOUBLE_EQ(suc->scalar(QStringLiteral("SELECT Descuento FROM DNotaCredito"))->toDouble(), 12.75);
    EXPECT_EQ(suc->scalar(QStringLiteral("SELECT Descripcion FROM EInventario"))->toString(),
              QString::fromUtf8("Devolución 'A'"));

    // A duplicate number outside a transaction is shown once and written nowhere.
    p.clear();
    // Number 5 was already written above, so this insert fails on its key; outside a transaction
    // the failure is shown once, and the count stays at 1.
    EXPECT_FALSE(InsertaNotaCredito(*suc, 5, 0, QDateTime(QDate(2026, 12, 9), QTime()), 1, 0, 3, {}, 16, 1, 0, {}));
    EXPECT_EQ(p.messages().size(), 1);
    EXPECT_EQ(suc->scalar(QStringLiteral("SELECT COUNT(*) FROM NotaCredito"))->toInt(), 1);

    // EInventario already holds Numero 9 from the insert above, so this plain exec fails on the
    // duplicate.
    db::Error e;
    EXPECT_FALSE(suc->exec(QStringLiteral("INSERT INTO EInventario(Numero) VALUES (9)"), {}, &e));
    // The duplicate-key wording names the repeated column, here "Numero".
    MuestraErrorBD(e);
    EXPECT_EQ(p.lastMessage(), QStringLiteral("Hay un valor que no se permite duplicar como el codigo de barras, "
                                              "compruebe sus campos. Se repite: Numero."));
}

// Inside a save's write transaction a failure must not open a message box (it would hold the lock
// over every terminal until someone clicks): it comes back to the caller, who rolls back and tells it.
TEST_F(RutinasBD, FailuresInsideATransactionComeBackWithoutAMessage) {
    // These two rows are there so the same numbers fail as duplicates inside the transaction
    // below.
    ASSERT_TRUE(InsertaNotaCredito(*suc, 5, 0, QDateTime(QDate(2026, 12, 9), QTime()), 1, 0, 3, {}, 16, 1, 0, {}));
    ASSERT_TRUE(InsertaEInventario(*suc, 9, QDateTime(), {}, 1, 4, 0, 0, 0, 3, {}));
    // Cleared so any message from the block below would show up in the checks.
    p.clear();
    {
        // The transaction is never committed: leaving the block undoes it, which the count after
        // the block checks.
        db::WriteTransaction t(*suc);
        ASSERT_TRUE(t.begin());
        ASSERT_TRUE(InsertaMovCaja(*suc, 10, 1, QStringLiteral("antes"), 4));
        db::Error e;
        // The error's kind and message are handed back through the last argument instead of a
        // message box.
        EXPECT_FALSE(InsertaNotaCredito(*suc, 5, 0, QDateTime(), 1, 0, 3, {}, 16, 1, 0, {}, &e));
        EXPECT_EQ(e.kind, db::ErrorKind::DuplicateKey);
        EXPECT_TRUE(e.message.startsWith(QStringLiteral("No se pudo ejecutar el comando: INSERT INTO NotaCredito")));
        // Reset so the next check sees only the inventory insert's failure.
        e = {};
        EXPECT_FALSE(InsertaEInventario(*suc, 9, QDateTime(), {}, 1, 4, 0, 0, 0, 3, {}, &e));
        EXPECT_FALSE(e.ok());
        EXPECT_FALSE(ProcesaSQL(*suc, QStringLiteral("UPDATE NoExiste SET x = 1")));
        // The path form stays silent too while this connection holds the transaction.
        EXPECT_FALSE(ProcesaSQL(suc->path(), QStringLiteral("UPDATE NoExiste SET x = 1")));
        EXPECT_TRUE(p.messages().isEmpty());
        EXPECT_TRUE(p.asked().empty());
        // The transaction is still the caller's to roll back.
        EXPECT_TRUE(suc->inTransaction());
    }
    // Zero rows: the movement written as "antes" went with the uncommitted transaction.
    EXPECT_EQ(suc->scalar(QStringLiteral("SELECT COUNT(*) FROM MovimientosCaja"))->toInt(), 0);

    // The same failure outside a transaction is shown, and still returned.
    db::Error e;
    // With an error argument given and no transaction open, the failure is both shown and
    // returned.
    EXPECT_FALSE(ProcesaSQL(*suc, QStringLiteral("UPDATE NoExiste SET x = 1"), {}, &e));
    EXPECT_EQ(p.messages().size(), 1);
    EXPECT_FALSE(e.ok());
}

// ObtenerSiguienteId gives one more than the largest value it finds; an empty table gives 1.
TEST_F(RutinasBD, ObtenerSiguienteIdCountsNullAsZeroAndRoundsHalvesToEven) {
    EXPECT_EQ(ObtenerSiguienteId(*suc, "IdMovimiento", "MovimientosCaja"), 1);
    suc->exec(QStringLiteral("INSERT INTO NotaCredito(Numero, Total, Status) VALUES (1, NULL, 1), (2, 120.50, 1), "
                             "(3, 121.50, 1)"));
    // The second argument may be a whole SELECT; its only row has a NULL Total, read as 0, giving
    // 1.
    EXPECT_EQ(ObtenerSiguienteId(*suc, "Total", "SELECT Total FROM NotaCredito WHERE Numero = 1"), 1);
    // The "*" form reads one value of the branch file: 120.50 comes back as 121 (120 once the caller
    // takes the 1 off), 121.50 as 123.
    EXPECT_EQ(ObtenerSiguienteId("Total", "*Select Notacredito.Total from Notacredito where status=1 and Numero=?",
                                 {2}), 121);
    EXPECT_EQ(ObtenerSiguienteId("Total", "*Select Total from Notacredito where Numero=?", {3}), 123);
    // A leading backslash names a table of the branch file: NotaCredito's largest Numero is 3
    // here, so the answer is 4.
    EXPECT_EQ(ObtenerSiguienteId("Numero", "\\NotaCredito"), 4);
    // A plain table name is looked up in the central file; the 8 follows from the fixture's
    // sellers, whose largest IdVendedor is 7.
    EXPECT_EQ(ObtenerSiguienteId("IdVendedor", "Vendedores"), 8);  // the central file
    db::Error e;
    // An unknown table gives no value and fills the error instead.
    EXPECT_FALSE(ObtenerSiguienteId("x", "NoHay", {}, &e).has_value());
    EXPECT_FALSE(e.ok());
}

// LeerCampo reads one field of a row as text; SumaCampo adds one field over rows;
// ArmaCriterioFechas builds a WHERE fragment with its bound dates.
TEST_F(RutinasBD, LeerCampoSumaCampoAndTheDateCriterion) {
    auto filas = suc->select(QStringLiteral("SELECT * FROM Parametros"));
    ASSERT_TRUE(filas && filas->size() == 1);
    const db::Row& f = filas->front();
    EXPECT_EQ(LeerCampo(f, "IVA"), "16");
    bool ok = true;
    // A field that is not in the row gives an empty text, sets the flag to false and shows a
    // message naming it.
    EXPECT_EQ(LeerCampo(f, "NoEsCampo", &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(p.lastMessage().startsWith(QString::fromUtf8("Error. No se encontró campo NoEsCampo")));

    suc->exec(QStringLiteral("INSERT INTO MovimientosCaja(IdMovimiento, ImporteMov, DescripcionMov) VALUES "
                             "(1, 10.25, 'a'), (2, NULL, 'b'), (3, 0.1, 'c'), (4, 0.2, 'd')"));
    auto movs = *suc->select(QStringLiteral("SELECT * FROM MovimientosCaja"));
    // NULL counts as zero: 10.25 + 0 + 0.1 + 0.2 = 10.55, compared with a tolerance since 0.1 and
    // 0.2 are not exact in binary.
    EXPECT_NEAR(*SumaCampo(movs, "ImporteMov"), 10.55, 1e-9);
    // No rows at all sum to zero rather than failing.
    EXPECT_EQ(*SumaCampo({}, "ImporteMov"), 0.0);
    p.clear();
    // A text field cannot be summed: no value comes back and a message names the field.
    EXPECT_FALSE(SumaCampo(movs, "DescripcionMov").has_value());
    EXPECT_EQ(p.lastMessage(), QStringLiteral("Error al sumar campo DescripcionMov"));
    EXPECT_FALSE(SumaCampo(movs, "NoHay").has_value());

    const QDate d1(2026, 12, 31), d2(2027, 1, 2);
    // Kind 1 covers the first day alone: from 2026-12-31 up to, but not including, the next day,
    // 2027-01-01; the second date is not used.
    const CriterioFechas dia = ArmaCriterioFechas(d1, d2, "Fecha", 1);
    EXPECT_EQ(dia.sql, "(Fecha >= ?) and (Fecha < ?)");
    EXPECT_EQ(dia.params, (QVariantList{"2026-12-31", "2027-01-01"}));
    // Kind 0 means no date filter: both the text and the parameters are empty, so the caller adds
    // no condition.
    EXPECT_TRUE(ArmaCriterioFechas(d1, d2, "Fecha", 0).sql.isEmpty());
    EXPECT_TRUE(ArmaCriterioFechas(d1, d2, "Fecha", 0).params.isEmpty());
    // Stored date-times of the last day fall inside the range, the day after does not, nor a day
    // before the first; the range crosses the year.
    suc->exec(QStringLiteral("INSERT INTO NotaCredito(Numero, Fecha) VALUES (1, '2027-01-02 23:59:00'), "
                             "(2, '2027-01-03'), (3, '2026-12-30 23:59:59'), (4, '2026-12-31')"));
    // Kind 2 runs from the first date up to the day after the second, 2027-01-03, excluded; stored
    // texts compare as strings, so '2027-01-02 23:59:00' is inside and '2027-01-03' is not.
    const CriterioFechas rango = ArmaCriterioFechas(d1, d2, "Fecha", 2);
    // Rows 1 and 4 fall in the range, giving 2; row 3 is a second before the first day.
    EXPECT_EQ(suc->scalar("SELECT COUNT(*) FROM NotaCredito WHERE " + rango.sql, rango.params)->toInt(), 2);
    // Only row 4, dated 2026-12-31, is inside the single day.
    EXPECT_EQ(suc->scalar("SELECT COUNT(*) FROM NotaCredito WHERE " + dia.sql, dia.params)->toInt(), 1);
}

// BuscaRegistros narrows the base SELECT by one field and returns 1 on success or 0 on failure,
// filling the rows either way.
TEST_F(RutinasBD, BuscaRegistrosFiltersByTheKindOfTheField) {
    auto* cen = BDCodigos();
    ASSERT_NE(cen, nullptr);
    cen->exec(QStringLiteral("INSERT INTO Producto VALUES (3, '750100', 'Azúcar 1kg', 30), (1, '750_1', 'Arroz', 20), "
                             "(2, '7501%', 'Frijol', 25)"));
    db::Rows r;
    const QString base = QStringLiteral("SELECT * FROM Producto");
    // An empty value filters nothing, so all three products come back.
    EXPECT_EQ(BuscaRegistros(*cen, base, "ClaveProducto", "", &r), 1);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].integer("ClaveProducto"), 1);
    EXPECT_EQ(BuscaRegistros(*cen, base, "CodigodeBarras", "750_", &r), 1);
    ASSERT_EQ(r.size(), 1u);  // "_" is a plain character, not a wildcard
    EXPECT_EQ(r[0].text("Nombre"), "Arroz");
    // The two barcodes that begin with 7501 match; "%" in the stored code makes no difference.
    EXPECT_EQ(BuscaRegistros(*cen, base, "CodigodeBarras", "7501", &r), 1);
    EXPECT_EQ(r.size(), 2u);
    // A number field is compared whole: "2" finds Frijol only.
    EXPECT_EQ(BuscaRegistros(*cen, base, "ClaveProducto", "2", &r), 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text("Nombre"), "Frijol");
    // The quote in the value does not break the search; nothing matches, and the call still
    // succeeds.
    EXPECT_EQ(BuscaRegistros(*cen, base, "Nombre", "O'Brien", &r), 1);
    EXPECT_TRUE(r.empty());
    // A word where a number goes: reported, and the whole base list comes back.
    p.clear();
    EXPECT_EQ(BuscaRegistros(*cen, base, "ClaveProducto", "abc", &r), 0);
    EXPECT_EQ(r.size(), 3u);
    EXPECT_TRUE(p.lastMessage().startsWith(QString::fromUtf8("No se pudo ejecutar la búsqueda: ClaveProducto, abc\r\n")));
}

// CopiaTablaABase adds one table's rows from one file to another; CompactaBaseDatos rewrites a
// file given its folder and name.
TEST_F(RutinasBD, CopiaTablaAppendsAndCompactaRefusesAFileInUse) {
    c.creaSucursal(1, QStringLiteral("Norte"));
    const QString norte = c.sucursal(QStringLiteral("Norte"))->path();
    suc->exec(QStringLiteral("INSERT INTO MovimientosCaja(IdMovimiento, ImporteMov) VALUES (1, 5), (2, 6)"));
    // The shared connections are closed before the files are copied; suc is not used again in this
    // test.
    CierraConexiones();
    EXPECT_TRUE(CopiaTablaABase(c.sucursal()->path(), norte, "MovimientosCaja"));
    // The new Norte file's movements come only from the copy: 5 + 6 = 11.
    EXPECT_EQ(c.sucursal("Norte")->scalar("SELECT SUM(ImporteMov) FROM MovimientosCaja")->toDouble(), 11.0);
    // A table the source does not have makes the copy fail.
    EXPECT_FALSE(CopiaTablaABase(c.sucursal()->path(), norte, "NoHay"));

    const QString carpeta = QFileInfo(norte).absolutePath();
    // The folder ends in a slash and the name is in lower case here; the call succeeds and the two
    // rows are kept.
    EXPECT_TRUE(CompactaBaseDatos(carpeta + "/", "bdsucursal.db"));
    EXPECT_EQ(c.sucursal("Norte")->scalar("SELECT COUNT(*) FROM MovimientosCaja")->toInt(), 2);

    // Another connection (another terminal) in the middle of a write: refused, file intact.
    {
        sqlite3* otra = nullptr;
        // A second connection opened straight through SQLite, standing for another terminal.
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(norte).constData(), &otra, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, and the uncommitted insert keeps the file
        // in the middle of a write.
        ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(otra, "INSERT INTO MovimientosCaja(IdMovimiento) VALUES (3)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        p.clear();
        // The refusal is reported with a message saying the file is in use.
        EXPECT_FALSE(CompactaBaseDatos(carpeta, "BDSucursal.db"));
        EXPECT_TRUE(p.lastMessage().contains(QString::fromUtf8("en uso")));
        // Rolled back, so row 3 never reaches the file.
        sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(otra);
    }
    // Still two rows: the refused compaction left the file as it was.
    EXPECT_EQ(c.sucursal("Norte")->scalar("SELECT COUNT(*) FROM MovimientosCaja")->toInt(), 2);
}

// The engine's own text never reaches the person: a required field is named, the rest told in Spanish.
TEST_F(RutinasBD, ErrorsAreToldInThePersonsWords) {
    // Each case pairs an error as the data layer reports it with the exact text the person should
    // read.
    const struct {
        db::Error error;
        QString esperado;
    } casos[] = {
        {{db::ErrorKind::Constraint, 1299, QStringLiteral("NOT NULL constraint failed: Categoria.Descripcion")},
         MensajeRequerido(QStringLiteral("Descripcion"))},
        {{db::ErrorKind::Other, 1, QStringLiteral("near \"FORM\": syntax error")},
         QString::fromUtf8("No se pudo leer o grabar en la base de datos: hay un error de sintaxis cerca de \"FORM\".")},
        {{db::ErrorKind::Other, 13, QStringLiteral("database or disk is full")},
         QString::fromUtf8("No se pudo leer o grabar en la base de datos: el disco está lleno.")},
        {{db::ErrorKind::Other, 1, QStringLiteral("some text the program never saw")},
         QString::fromUtf8("No se pudo leer o grabar en la base de datos: el motor de datos no aceptó la instrucción.")},
        {{db::ErrorKind::Other, 18, QStringLiteral("a text of a later engine")},
         QString::fromUtf8("No se pudo leer o grabar en la base de datos: un texto o un valor es demasiado grande.")},
        {{db::ErrorKind::Other, 1, QStringLiteral("no such module: fts4")},
         QString::fromUtf8("No se pudo leer o grabar en la base de datos: no se permite la tabla virtual del módulo fts4: "
                           "el programa no usa tablas virtuales.")},
        {{db::ErrorKind::NotFound, 0, QStringLiteral("El registro ya no existe.")}, QStringLiteral("El registro ya no existe.")},
    };
    // Each error is checked twice: the text TextoErrorBD builds and the message MuestraErrorBD
    // shows must be the same.
    for (const auto& c : casos) {
        EXPECT_EQ(TextoErrorBD(c.error), c.esperado);
        p.clear();
        MuestraErrorBD(c.error);
        EXPECT_EQ(p.lastMessage(), c.esperado);
    }
}

// A stored object that a change would break is named in Spanish with the change, never with the
// engine's English words around it.
TEST(TextoMotorTest, AnObjectBrokenByAChangeIsNamedWithTheChange) {
    // Each engine text names a view, index or trigger that a rename, a dropped column or nothing
    // at all would break; the Spanish keeps the object's name and turns the reason into words.
    const std::pair<const char*, const char*> casos[] = {
        {"error in view CDetalleNCredito after rename: no such table: main.NotaCredito",
         "la vista CDetalleNCredito dejaría de funcionar con el nombre nuevo: no existe la tabla main.NotaCredito"},
        {"error in index ProductoNombre after drop column: no such column: Nombre",
         "el índice ProductoNombre dejaría de funcionar sin el campo: no existe el campo Nombre"},
        {"error in trigger t9: no such table: main.f9", "el disparador t9 dejaría de funcionar: no existe la tabla main.f9"},
        {"error in view v after rename: near \"x\": syntax error",
         "la vista v dejaría de funcionar con el nombre nuevo: hay un error de sintaxis cerca de \"x\""},
    };
    // Every case is passed with the generic error code, so only the text tells them apart.
    for (const auto& [motor, espanol] : casos)
        EXPECT_EQ(shell::TextoMotor(QString::fromUtf8(motor), SQLITE_ERROR).toStdString(), std::string(espanol)) << motor;
}

// The engine's own failures, as the engine words them today, each in the program's words with its
// reason: never the English, nor only "the engine did not accept the statement".
TEST_F(RutinasBD, TheEnginesFailuresAreToldWithTheirReason) {
    // A real table and a view over its precio column, so dropping that column fails because of the
    // view.
    ASSERT_TRUE(suc->exec(QStringLiteral("CREATE TABLE precios (clave INTEGER, precio REAL)")));
    ASSERT_TRUE(suc->exec(QStringLiteral("INSERT INTO precios VALUES (1, 10)")));
    ASSERT_TRUE(suc->exec(QStringLiteral("CREATE VIEW vp AS SELECT precio FROM precios")));
    // Each statement fails against this file, and the engine's own message and code are passed to
    // TextoMotor.
    const struct {
        const char* sql;
        const char* dicho;
    } casos[] = {
        {"COMMIT", "no hay una transacción abierta que guardar (COMMIT)"},
        {"ROLLBACK", "no hay una transacción abierta que deshacer (ROLLBACK)"},
        {"SELECT json('{malo')", "el texto no es JSON válido"},
        {"SELECT json_extract('{}', 'a')", "la ruta de JSON tiene un error cerca de 'a'"},
        {"SELECT json_object('a')", "la función json_object necesita un número par de valores"},
        {"SELECT sum(x) FROM (SELECT 9223372036854775807 AS x UNION ALL SELECT 1)",
         "un número entero pasó del mayor que se puede guardar (9,223,372,036,854,775,807)"},
        {"INSERT INTO precios (nada) VALUES (1)", "la tabla precios no tiene el campo nada"},
        {"SELECT clave FROM precios a, precios b", "el campo clave está en más de una tabla: escriba tabla.campo"},
        {"SELECT (SELECT 1, 2)", "la subconsulta devuelve 2 campos y se esperaba 1"},
        {"SELECT * FROM precios ORDER BY 5", "el término 1 de ORDER BY o GROUP BY debe ser un número de 1 a 2"},
        {"ALTER TABLE precios ADD COLUMN z NOT NULL",
         "no se puede agregar a una tabla con registros un campo con la regla NOT NULL sin un valor por omisión"},
        {"ALTER TABLE precios DROP COLUMN precio", "la vista vp dejaría de funcionar sin el campo: no existe el campo precio"},
        {"CREATE TABLE precios (x)", "ya existe la tabla precios"},
        {"ROLLBACK TO nadie", "no existe el punto de retorno nadie (SAVEPOINT)"},
    };
    for (const auto& c : casos) {
        db::Error e;
        // The statement must fail first, so that e holds the engine's text and code.
        EXPECT_FALSE(suc->exec(QString::fromUtf8(c.sql), {}, &e)) << c.sql;
        EXPECT_EQ(TextoMotor(e.message, e.code), QString::fromUtf8(c.dicho)) << c.sql << ": " << e.message.toStdString();
    }
    // A transaction is opened here so that a second BEGIN fails as nested.
    ASSERT_TRUE(suc->exec(QStringLiteral("BEGIN")));
    db::Error e;
    EXPECT_FALSE(suc->exec(QStringLiteral("BEGIN"), {}, &e));
    EXPECT_EQ(TextoMotor(e.message, e.code),
              QStringLiteral("ya hay una transacción abierta: termínela (COMMIT o ROLLBACK) antes de abrir otra"));
    // Rolled back so the connection is back in autocommit before TearDown.
    ASSERT_TRUE(suc->exec(QStringLiteral("ROLLBACK")));
}

namespace {

// Cancelled at the given call of the progress handler (0: never).
db::LockWait CanceladaEn(int llamada) {
    // serveEvents is off so the wait runs without the event loop in a test.
    db::LockWait w;
    w.serveEvents = false;
    // The counter lives in a shared pointer so every copy of the returned LockWait counts on the
    // same number; with 1000, the 1000th call cancels.
    auto n = std::make_shared<int>(0);
    if (llamada > 0) w.cancelled = [n, llamada] { return ++*n >= llamada; };
    return w;
}

}  // namespace

// A script is all or nothing where it wrote a transaction: once the engine gives the transaction up
// with a line (stopped at a bound, cancelled), its later lines up to the transaction's end do not
// run on their own, and the one message says what was undone and what did not run. A line that
// fails alone inside the transaction is undone alone; lines outside any run on their own.
TEST_F(RutinasBD, AScriptsTransactionTheEngineGaveUpRunsNoLaterLineOfIt) {
    // precios is made fresh in this test; SubePrecios is saved as an action query so a script can
    // run it by name.
    ASSERT_TRUE(suc->exec(QStringLiteral("CREATE TABLE precios (clave INTEGER, precio REAL)")));
    ASSERT_TRUE(suc->createQuery(QStringLiteral("SubePrecios"), QStringLiteral("action"),
                                 QStringLiteral("UPDATE precios SET precio = precio + 1")));
    // The bounds are kept to be set back after the cases; the step bound makes the recursive
    // insert below stop instead of running forever.
    const db::UserSqlBounds antes = db::UserSqlGuard::bounds();
    db::UserSqlBounds cotas = antes;
    cotas.steps = 2'000'000;
    db::UserSqlGuard::setBounds(cotas);
    // The recursive CTE has no end condition, so this insert only ever ends at the step bound or
    // at a cancel.
    const QString sinFin = QStringLiteral("insert into precios select count(*), 0 from (with recursive c(x) as (select 1 "
                                          "union all select x + 1 from c) select x from c)");
    const struct {
        QString guion;
        int cancelaEn;
        const char* precios;  // clave:precio after the script
        QString falla;        // the message's line for the failure ("" when none failed)
        const char* bitacora; // words the log holds
    } casos[] = {
        {"begin\nupdate precios set precio = precio + 1\n" + sinFin +
             "\nupdate precios set precio = precio + 100\ncommit\nupdate precios set precio = precio + 1000 where clave = 2",
         0, "1:10,2:1020",
         "Línea 3: No se pudo ejecutar el comando: " + sinFin +
             " la instrucción se detuvo: pasó de 2,000,000 pasos del motor de datos sin terminar. Con esta línea el motor "
             "de datos deshizo toda la transacción que el guion abrió en la línea 1: se deshizo la línea 2, y no se "
             "ejecutaron las líneas 4 y 5 (hasta el fin de la transacción).",
         "No se ejecutó (se había deshecho la transacción del guion): update precios set precio = precio + 100\r\n"},
        // Opened by a savepoint, ended by its release; a ROLLBACK TO inside does not end it.
        {"\r\nsavepoint uno\r\nupdate precios set precio = 0\r\nupdate precios set precio = 5 where clave = 1\r\n" + sinFin +
             "\r\nrollback to uno\r\nupdate precios set precio = 7\r\nrelease uno\r\nupdate precios set precio = precio + 2",
         0, "1:12,2:22",
         "Línea 5: No se pudo ejecutar el comando: " + sinFin +
             " la instrucción se detuvo: pasó de 2,000,000 pasos del motor de datos sin terminar. Con esta línea el motor "
             "de datos deshizo toda la transacción que el guion abrió en la línea 2: se deshicieron las líneas 3 y 4, y no "
             "se ejecutaron las líneas 6 a 8 (hasta el fin de la transacción).",
         "Consulta ejecutada: update precios set precio = precio + 2"},
        // Its words read through comments, quotes and letter case: the savepoint that opened it is
        // the one its release names.
        {"savepoint \"Uno\" -- abre\nupdate precios set precio = 0\n" + sinFin +
             "\nupdate precios set precio = 7\n/* fin */ release [uno]\nupdate precios set precio = precio + 2",
         0, "1:12,2:22",
         "Línea 3: No se pudo ejecutar el comando: " + sinFin +
             " la instrucción se detuvo: pasó de 2,000,000 pasos del motor de datos sin terminar. Con esta línea el motor "
             "de datos deshizo toda la transacción que el guion abrió en la línea 1: se deshizo la línea 2, y no se "
             "ejecutaron las líneas 4 y 5 (hasta el fin de la transacción).",
         "Consulta ejecutada: update precios set precio = precio + 2"},
        // Never closed: every line after the one that gave it up is skipped.
        {"begin\nupdate precios set precio = 1\n" + sinFin + "\nupdate precios set precio = 3", 0, "1:10,2:20",
         "Línea 3: No se pudo ejecutar el comando: " + sinFin +
             " la instrucción se detuvo: pasó de 2,000,000 pasos del motor de datos sin terminar. Con esta línea el motor "
             "de datos deshizo toda la transacción que el guion abrió en la línea 1: se deshizo la línea 2, y no se "
             "ejecutó la línea 4 (el guion terminó sin cerrarla).",
         ""},
        // Cancelled inside it: the rest of the script does not run.
        {"update precios set precio = 11 where clave = 1\nbegin\n" + sinFin + "\ncommit\nupdate precios set precio = 0", 1000,
         "1:11,2:20",
         "Línea 3: No se pudo ejecutar el comando: " + sinFin +
             " la instrucción se detuvo porque usted la canceló. Con esta línea el motor de datos deshizo toda la "
             "transacción que el guion abrió en la línea 2: no se había hecho nada en ella, y no se ejecutaron las líneas "
             "4 y 5 (se canceló el guion).",
         "Se canceló el guion: las líneas siguientes no se ejecutaron."},
        // A line that fails alone is undone alone, and the transaction keeps the rest.
        {"begin\nupdate precios set precio = 30 where clave = 1\nupdate precios sett precio = 0\ncommit", 0, "1:30,2:20",
         "Línea 3: No se pudo ejecutar el comando: update precios sett precio = 0 hay un error de sintaxis cerca de "
         "\"sett\"",
         "Se guardó la transacción del guion sin la línea que falló en ella: se deshizo sola y lo demás quedó."},
        // A saved action's name runs inside the script's transaction as any line does.
        {"begin\nSubePrecios\ncommit", 0, "1:11,2:21", "", "Consulta ejecutada: SubePrecios\r\nConsulta ejecutada: commit"},
        {"commit", 0, "1:10,2:20",
         "Línea 1: No se pudo ejecutar el comando: commit no hay una transacción abierta que guardar (COMMIT)", ""},
    };
    // Every case starts from the same two rows, 1:10 and 2:20.
    for (const auto& c : casos) {
        ASSERT_TRUE(suc->exec(QStringLiteral("DELETE FROM precios")));
        ASSERT_TRUE(suc->exec(QStringLiteral("INSERT INTO precios VALUES (1, 10), (2, 20)")));
        // CanceladaEn(0) never cancels; only the case with 1000 stops by cancel.
        const ResultadoGuion r = EjecutaGuion(*suc, c.guion, CanceladaEn(c.cancelaEn));
        const std::string donde = c.guion.toStdString();
        // Prices are cast to integers so the comparison does not depend on how REAL values print.
        EXPECT_EQ(suc->scalar(QStringLiteral("SELECT group_concat(clave || ':' || precio) FROM (SELECT clave, "
                                             "CAST(precio AS INTEGER) AS precio FROM precios ORDER BY clave)"))
                      ->toString(),
                  QString::fromUtf8(c.precios))
            << donde << "\n" << r.bitacora.toStdString();
        // Whatever the script did, no transaction may be left open on the connection afterwards.
        EXPECT_TRUE(suc->autocommit());
        const QString falla = c.falla;
        EXPECT_EQ(r.fallas, falla.isEmpty() ? QStringList() : QStringList{falla})
            << donde << "\n" << r.fallas.join(u'\n').toStdString();
        EXPECT_TRUE(r.bitacora.contains(QString::fromUtf8(c.bitacora))) << donde << "\n" << r.bitacora.toStdString();
        // The result marks a cancel exactly in the case that asked for one.
        EXPECT_EQ(r.cancelado, c.cancelaEn > 0);
        if (!falla.isEmpty()) {
            // With a single failure, Aviso starts with the count of 1 out of all the script's
            // lines.
            EXPECT_EQ(r.Aviso(), QStringLiteral("No se pudo ejecutar 1 de las %1 líneas del guion:\n").arg(r.lineas) + falla);
        }
    }
    // Several failures are counted as such.
    const ResultadoGuion r = EjecutaGuion(*suc, QStringLiteral("commit\nupdate precios set precio = 1\nrollback"));
    EXPECT_TRUE(r.Aviso().startsWith(QStringLiteral("No se pudieron ejecutar 2 de las 3 líneas del guion:\nLínea 1: ")))
        << r.Aviso().toStdString();
    // The default bounds are back for the tests after this one.
    db::UserSqlGuard::setBounds(antes);
}

namespace {
// Fake clock shared with UserSqlGuard through setClock; each read moves it one millisecond.
qint64 relojGuion = 0;
qint64 avanzaUnMs() { return ++relojGuion; }
}  // namespace

// A script's transaction holds the files for at most its bound, counted from its BEGIN: past it the
// transaction is undone whole and one message names the line it reached and suggests splitting;
// the lines after its end run on their own. The clock moves a millisecond at each read, so where
// the bound falls is the same on every run.
TEST_F(RutinasBD, AScriptsTransactionPastItsBoundIsUndoneAndToldOnce) {
    // Two rows: clave 1 takes the updates inside the transaction, clave 2 the one after its end.
    ASSERT_TRUE(suc->exec(QStringLiteral("CREATE TABLE precios (clave INTEGER PRIMARY KEY, precio REAL)")));
    ASSERT_TRUE(suc->exec(QStringLiteral("INSERT INTO precios VALUES (1, 10), (2, 20)")));
    const db::UserSqlBounds antes = db::UserSqlGuard::bounds();
    // The default transaction bound is 10,000 ms against the 30,000 ms the other terminals wait.
    EXPECT_EQ(antes.transactionMs, 10'000);  // a third of the other terminals' wait
    EXPECT_EQ(db::kOtherTerminalsWaitMs, 30'000);
    db::UserSqlBounds cotas = antes;
    // With a 100 ms bound and one millisecond per clock read, the transaction passes its bound
    // somewhere in the middle of its 50 updates.
    cotas.transactionMs = 100;
    db::UserSqlGuard::setBounds(cotas);
    db::UserSqlGuard::setClock(&avanzaUnMs);
    QStringList lineas = {QStringLiteral("begin")};
    for (int i = 0; i < 50; ++i) lineas << QStringLiteral("update precios set precio = precio + 1 where clave = 1");
    lineas << QStringLiteral("commit") << QStringLiteral("update precios set precio = 99 where clave = 2");
    const ResultadoGuion r = EjecutaGuion(*suc, lineas.join(u'\n'));
    EXPECT_TRUE(suc->autocommit());
    EXPECT_EQ(suc->scalar(QStringLiteral("SELECT group_concat(precio) FROM precios"))->toString(), "10.0,99.0");
    ASSERT_EQ(r.fallas.size(), 1) << r.fallas.join(u'\n').toStdString();
    static const QRegularExpression forma(QStringLiteral(
        R"(^Línea (\d+): se deshizo la transacción que el guion abrió en la línea 1: tuvo ocupados los archivos más de 0\.1 )"
        R"(segundos, el máximo de una transacción \(las demás terminales esperan hasta 30\); se deshicieron las líneas 2 )"
        R"(a (\d+), y no se ejecutaron las líneas (\d+) a 52 \(hasta el fin de la transacción\)\. Divida el guion en )"
        R"(transacciones más cortas \(varios BEGIN \.\.\. COMMIT\)\.$)"));
    const QRegularExpressionMatch m = forma.match(r.fallas.first());
    ASSERT_TRUE(m.hasMatch()) << r.fallas.first().toStdString();
    const int alcanzada = m.captured(1).toInt();
    EXPECT_GT(alcanzada, 3);
    EXPECT_LT(alcanzada, 50);
    EXPECT_EQ(m.captured(2).toInt(), alcanzada - 1);
    EXPECT_EQ(m.captured(3).toInt(), alcanzada);
    // The count covers all 53 lines of the script.
    EXPECT_EQ(r.Aviso(), QStringLiteral("No se pudo ejecutar 1 de las 53 líneas del guion:\n") + r.fallas.first());
    EXPECT_TRUE(r.bitacora.endsWith(QStringLiteral("Consulta ejecutada: update precios set precio = 99 where clave = 2\r\n")));
    // Within its bound the same transaction is kept whole.
    cotas.transactionMs = 1'000'000;
    db::UserSqlGuard::setBounds(cotas);
    const ResultadoGuion bien = EjecutaGuion(*suc, lineas.join(u'\n'));
    EXPECT_TRUE(bien.fallas.isEmpty()) << bien.fallas.join(u'\n').toStdString();
    EXPECT_EQ(suc->scalar(QStringLiteral("SELECT group_concat(precio) FROM precios"))->toString(), "60.0,99.0");
    // The real clock and the default bounds are restored for the tests after this one.
    db::UserSqlGuard::setClock(nullptr);
    db::UserSqlGuard::setBounds(antes);
}
