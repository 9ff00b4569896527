// The cash cut printout, byte for byte for code sets 0, 1 and 3 (the expected bytes are kept in
// data/; CASH_REGENERA=1 rewrites them: check them before keeping), its rules read off the text,
// the sending failures, and the job on a real raw queue of a cupsd of the test's own.

#include "movimientos_datos.h"

#include "capture_control/ccaptura.h"
#include "cash/cancelacion.h"
#include "cash/corte.h"
#include "cash/corte_impresion.h"
#include "catalogs/productos.h"
#include "cash/forms/frmcortescaja.h"
#include "cupsd.h"
#include "platform/print/codepage850.h"
#include "printing/impresoraticket.h"
#include "printing/textoticket.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cups/cups.h>

using namespace caja;

namespace {

// A fixed print time keeps the printed bytes identical from run to run.
const QDateTime kImpreso(QDate(2026, 12, 9), QTime(21, 5, 30));

class CortePapel : public DatosCaja {
protected:
    // The company, branch and address texts carry accented letters and a literal "[ENTER]" marker,
    // so every printed header exercises the code page conversion.
    void SetUp() override
    {
        DatosCaja::SetUp();
        EstadoGlobal& g = G();
        g.NombreEmp = QStringLiteral("ABARROTES LA ESPAÑOLA");
        g.RFCEmpresa = QStringLiteral("CPE010203AB4");
        g.DescripcionSuc[1] = QStringLiteral("SUCURSAL CENTRO");
        g.DireccionSuc[1] = QStringLiteral("Av. Juárez 12[ENTER]Col. Centro");
        g.TelefonoSuc[1] = QStringLiteral("555-0101");
        EstableceImpresoraActual(QString());
        Productos();
    }
    // 9002 has an empty description and prints under its name TORTILLA, while 9001's long
    // description prints cut to "CAFE SOLUBLE 200G".
    void Productos()
    {
        for (const auto& [clave, codigo, nombre, descripcion] :
             {std::tuple{9001, "A100", "CAFE", "CAFE SOLUBLE 200G EN FRASCO"}, std::tuple{9002, "B200", "TORTILLA", ""},
              std::tuple{9003, "C300", "JABON", "JABON DE TOCADOR"}})
            ASSERT_TRUE(bd()->exec("INSERT INTO Producto (ClaveProducto, CodigodeBarras, Nombre, Descripcion) VALUES (?,?,?,?)",
                                   {clave, codigo, nombre, descripcion}));
    }
    // Status 1 is an active document and 0 a cancelled one; descFact is the document's general
    // discount percent, and every document gets the same fixed date.
    void Documento(qint64 numero, const QString& tipo, double total, int status, qint64 corte, double descFact = 0)
    {
        ASSERT_TRUE(bd()->exec("INSERT INTO Venta (Numero, Tipo, Fecha, Total, Status, IdCorte, Descuento) VALUES (?,?,?,?,?,?,?)",
                               {numero, tipo, "2026-12-09 10:00:00", total, status, corte, descFact}));
    }
    // desc is the line's discount percent and iva its tax rate; a rate of 0 makes the line count
    // as exempt.
    void Linea(qint64 numero, const QString& tipo, int clave, double cantidad, double precio, double desc, int iva)
    {
        ASSERT_TRUE(bd()->exec("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, PrecioUnit, Descuento, Iva) "
                               "VALUES (?,?,?,?,?,?,?)",
                               {numero, tipo, clave, cantidad, precio, desc, iva}));
    }
    // Inserts by column position: id, observation, a fixed date, the value 1 and the stored final
    // amount.
    void Corte(qint64 id, const QString& obs, double importe)
    {
        ASSERT_TRUE(bd()->exec("INSERT INTO CortesCaja VALUES (?, ?, '2026-12-09 21:00:00', 1, ?)", {id, obs, importe}));
    }
    // Cut 1: a ticket with a discounted line and 2.5 pieces, a ticket cancelled after the cut, an
    // electronic invoice of the ticket's number with a general discount, two movements and a
    // cancelled one.
    void CorteCompleto()
    {
        // 3 x 12.50 = 37.50 less 10 % gives 33.75, plus 2.5 x 4.00 = 10.00, makes 43.75.
        Documento(1, "T", 43.75, 1, 1);
        Linea(1, "T", 9001, 3, 12.5, 10, 16);
        Linea(1, "T", 9002, 2.5, 4, 0, 0);
        Documento(3, "T", 20, 0, 1);
        Linea(3, "T", 9002, 1, 20, 0, 0);
        // 2 x 50.00 = 100.00 less its 5 % general discount gives 95.00.
        Documento(1, "E", 95, 1, 1, 5);
        Linea(1, "E", 9003, 2, 50, 0, 16);
        Movimiento(1, MovEntrada, 100, 1, 1, 1, "FONDO DE CAJA");
        Movimiento(2, MovSalida, 30, 1, 1, 1, "PAGO DE GARRAFONES DE AGUA");
        Movimiento(3, MovEntrada, 999, 0, 1, 1, "CANCELADO");
        // 228.75 is sales 43.75 + 20 + 95 = 158.75 plus movements 100 - 30 = 70; the cancelled 999
        // movement is left out.
        Corte(1, "TURNO 1", 228.75);
    }
    // A cut that fails to load yields a default CorteImpreso and a failed expectation, so the test
    // goes on and reports both.
    CorteImpreso Guardado(qint64 id)
    {
        auto c = FigurasCorteGuardado(*bd(), id);
        EXPECT_TRUE(c);
        CorteImpreso r = c.value_or(CorteImpreso{});
        r.impreso = kImpreso;
        return r;
    }
    // The code set is a global read while the text is built, so it must be set before
    // ConstruyeCorte; the text becomes code page 850 bytes to match the stored files.
    QByteArray Construye(const CorteImpreso& c, int juego)
    {
        G().CodigosPTicket = juego;
        db::Error e;
        EXPECT_TRUE(ConstruyeCorte(*bd(), c, &e)) << e.message.toStdString();
        return print::aCp850(TextoTicket());
    }
};

// The expected files live in the directory given by the CASH_TEST_DATA macro.
QString RutaDatos(const QString& nombre) { return QDir(QStringLiteral(CASH_TEST_DATA)).filePath(nombre); }

// With CASH_REGENERA set the bytes are written and nothing is compared, so the test passes
// whatever was built.
void ComparaConArchivo(const QByteArray& bytes, const QString& nombre)
{
    QFile f(RutaDatos(nombre));
    if (qEnvironmentVariableIsSet("CASH_REGENERA")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nombre.toStdString();
    const QByteArray esperado = f.readAll();
    EXPECT_EQ(bytes, esperado) << nombre.toStdString() << " got:\n" << bytes.toStdString();
}

QStringList Lineas() { return TextoTicket().split(u'\n'); }

}  // namespace

TEST_F(CortePapel, WholeCutsByteForByte)
{
    CorteCompleto();
    // The same stored cut is compared once per code set against its own file.
    for (int juego : {0, 1, 3})
        ComparaConArchivo(Construye(Guardado(1), juego), QStringLiteral("corte_juego%1.bin").arg(juego));

    // Cut 2 has a ticket and no invoice, so its file shows the printout without the invoice part.
    Documento(9, "T", 15, 1, 2);
    Linea(9, "T", 9003, 1, 15, 0, 16);
    Corte(2, "TARDE", 15);
    ComparaConArchivo(Construye(Guardado(2), 0), QStringLiteral("corte_sin_facturas_juego0.bin"));

    // The pending cut prints cut 00000 with the figures on screen.
    Documento(11, "T", 14.5, 1, 0);
    // 2 x 7.25 = 14.50 plus a 50.00 movement, both in the pending cut (IdCorte 0).
    Linea(11, "T", 9001, 2, 7.25, 0, 16);
    Movimiento(4, MovEntrada, 50);
    const auto p = CargaCorte(*bd(), 0, false);
    ASSERT_TRUE(p);
    // The braces fill CorteImpreso in order: cut 0, sales and movements in cents, the final in
    // cents, and the fixed print time.
    ComparaConArchivo(Construye({0, p->ventasCentavos, p->movimientosCentavos, p->finalCentavos(), kImpreso}, 3),
                      QStringLiteral("corte_pendiente_juego3.bin"));
}

TEST_F(CortePapel, DocumentsPiecesExemptAmountAndMovementsReadAsTheScreenCounts)
{
    CorteCompleto();
    Construye(Guardado(1), 0);
    const QStringList l = Lineas();
    auto tiene = [&l](const QString& s) { return l.contains(s); };
    // Fractions kept; the discounted line and its discount; a ticket cancelled after the cut prints
    // as the cut took it.
    EXPECT_TRUE(tiene("(3)00001      37.50 CAFE SOLUBLE 200G")) << TextoTicket().toStdString();
    // The discounted line prints its 10 % and the amount after it: 37.50 less 3.75 is 33.75.
    EXPECT_TRUE(tiene("-Desc. al prod. 10% = 33.75"));
    EXPECT_TRUE(tiene("(2.5)00001      10.00 TORTILLA"));
    EXPECT_TRUE(tiene("TOTAL Venta: 00001 $43.75 "));
    EXPECT_TRUE(tiene("(1)00003      20.00 TORTILLA"));
    EXPECT_TRUE(tiene("TOTAL Venta: 00003 $20.00 "));
    // 3 + 2.5 + 1 = 6.5 pieces of the tickets, the cancelled ticket 3 included; the invoice's 2
    // pieces are not part of it.
    EXPECT_TRUE(tiene("Total 6.5 Pzas."));
    // 43.75 + 20.00 = 63.75, the ticket total without the invoice.
    EXPECT_TRUE(tiene("Total CORTE    = 63.75"));
    // The exempt amount is 10.00 + 20.00 of the two tax-free lines, and it must appear exactly
    // once.
    EXPECT_EQ(l.count("Importe Exento = 30.00"), 1);
    // The electronic invoice is on the paper, apart from the ticket of its number.
    EXPECT_TRUE(tiene("FACTURAS. IdCorte: 00001 TURNO 1 "));
    EXPECT_TRUE(tiene("-Desc: 00001= 5% 5.00"));  // 5 % of the 100.00 of its lines, not of what was paid
    EXPECT_TRUE(tiene("TOTAL Venta: 00001 $95.00 "));
    EXPECT_TRUE(tiene("Total CORTE    = 95.00"));
    // Active movements only, out of the drawer negative.
    EXPECT_TRUE(tiene("0001     100.00 ADMIN FONDO DE CAJA"));
    // Whole descriptions: "Cancelacion V:T90" must not print as "Cancelacion V:T".
    EXPECT_TRUE(tiene("0002     -30.00 ADMIN PAGO DE GARRAFONES DE AGUA"));
    // The movement with status 0 does not appear anywhere in the text.
    EXPECT_FALSE(TextoTicket().contains("CANCELADO"));
    // 100.00 - 30.00 = 70.00.
    EXPECT_TRUE(tiene("Saldo Movimientos: $ 70.00"));
    // The summary of a stored cut is its own: sales 158.75, movements 70, stored 228.75.
    EXPECT_TRUE(tiene("Saldo de movimientos=       70.00"));
    // The six newlines after the final line are part of the expected text.
    EXPECT_TRUE(TextoTicket().contains("Saldo Final del corte=      228.75\n\n\n\n\n\n"));
    EXPECT_TRUE(TextoTicket().contains("Suma de ventas=      158.75"));
}

TEST_F(CortePapel, TheExemptAmountIsWhatWasChargedForTheExemptLines)
{
    // 2 x 10.00 less 10 % on the line and 10 % on the ticket: 16.20 charged.
    Documento(20, "T", 16.20 + 9, 1, 5, 10);
    Linea(20, "T", 9002, 2, 10, 10, 0);
    Linea(20, "T", 9001, 1, 10, 0, 16);
    Corte(5, "X", 25.20);
    Construye(Guardado(5), 0);
    EXPECT_TRUE(Lineas().contains("Importe Exento = 16.20")) << TextoTicket().toStdString();
}

TEST_F(CortePapel, AClosedCutReprintsUnchangedAfterOneOfItsTicketsIsCancelled)
{
    // Tickets of 25.00 and 10.00 plus a 100.00 movement give a pending final of 135.00.
    Documento(7, "T", 25, 1, 0);
    Linea(7, "T", 9002, 2.5, 10, 0, 0);
    Documento(8, "T", 10, 1, 0);
    Linea(8, "T", 9001, 1, 10, 0, 16);
    Movimiento(1, MovEntrada, 100);
    const auto pendiente = CargaCorte(*bd(), 0, false);
    ASSERT_TRUE(pendiente);
    db::LockWait espera;
    // Events are not served while waiting for the lock, since no window is involved.
    espera.serveEvents = false;
    const ResultadoCorte corte = CreaCorte(*bd(), *pendiente, "TURNO", 1, espera);
    ASSERT_EQ(corte.estado, ResultadoCorte::Creado);
    const QByteArray antes = Construye(Guardado(corte.idCorte), 0);
    // The reprint after the cancellation must equal the bytes printed before it.
    ASSERT_EQ(CancelaDocumento(*bd(), 7, "T", espera), Baja::Hecha);
    EXPECT_EQ(Construye(Guardado(corte.idCorte), 0), antes);
    // Nor when a product it sold leaves the catalogue.
    ASSERT_TRUE(catalogos::BorraProducto(*bd(), 9002));
    EXPECT_EQ(Construye(Guardado(corte.idCorte), 0), antes);
    EXPECT_TRUE(antes.contains("Saldo Final del corte=      135.00"));
    // The 25.00 handed back leaves the drawer in the pending cut.
    EXPECT_EQ(CargaCorte(*bd(), 0, false)->finalCentavos(), -2500);
}

// An F and an E document with the same number 5 each print their own total line, and the cut adds
// them to 40.00.
TEST_F(CortePapel, APaperAndAnElectronicInvoiceOfOneNumberNeverMerge)
{
    Documento(5, "F", 10, 1, 3);
    Linea(5, "F", 9001, 1, 10, 0, 16);
    Documento(5, "E", 30, 1, 3);
    Linea(5, "E", 9001, 1, 30, 0, 16);
    Corte(3, "X", 40);
    Construye(Guardado(3), 0);
    EXPECT_EQ(Lineas().count("TOTAL Venta: 00005 $10.00 ") + Lineas().count("TOTAL Venta: 00005 $30.00 "), 2)
        << TextoTicket().toStdString();
    EXPECT_TRUE(Lineas().contains("Total CORTE    = 40.00"));
}

TEST_F(CortePapel, AnUnknownQueueSendsNothingAndPrintingWritesNothing)
{
    CorteCompleto();
    // The snapshot joins the status and cut id of every sale, movement and cut, so any write by
    // the failed print shows as a difference.
    const QString antes = Valor("SELECT group_concat(Numero || Tipo || Status || IdCorte) FROM Venta").toString() +
                          Valor("SELECT group_concat(IdMovimiento || EstatusMov || IdCorte) FROM MovimientosCaja").toString() +
                          Valor("SELECT group_concat(IdCorte || ImporteCorte) FROM CortesCaja").toString();
    // Method 1 sends to a queue by name; for a queue that does not exist ImprimeCorte returns
    // false with one message naming it and leaves the ticket text empty.
    G().Printer3 = QStringLiteral("NoInstalada");
    G().MetodoImpresion = 1;
    EXPECT_FALSE(ImprimeCorte(*bd(), Guardado(1), prompts));
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().contains("NoInstalada"));
    EXPECT_TRUE(TextoTicket().isEmpty());
    const QString despues = Valor("SELECT group_concat(Numero || Tipo || Status || IdCorte) FROM Venta").toString() +
                            Valor("SELECT group_concat(IdMovimiento || EstatusMov || IdCorte) FROM MovimientosCaja").toString() +
                            Valor("SELECT group_concat(IdCorte || ImporteCorte) FROM CortesCaja").toString();
    EXPECT_EQ(antes, despues);
}

namespace {

// Shares one test cupsd with a raw queue whose device is a local socket listener, so the bytes a
// job carries can be read back.
class CorteCups : public CortePapel {
protected:
    // Runs once per suite; when cupsd is not installed the reason becomes a skip, any other
    // failure is kept in errorInicio, and listo turns true only once the queue pointing at the
    // listener's port was added.
    static void SetUpTestSuite()
    {
        cupsd = new CupsdPrueba;
        oyente = new OyenteSocket;
        QString razon;
        if (!cupsd->inicia(&razon)) {
            if (razon.startsWith(QStringLiteral("cupsd is not installed"))) omision = razon;
            else errorInicio = razon;
            return;
        }
        listo = cupsd->agregaColaCruda(QStringLiteral("TicketsCorte"),
                                       QStringLiteral("socket://127.0.0.1:%1").arg(oyente->puerto()), &errorInicio);
    }
    static void TearDownTestSuite()
    {
        delete oyente;
        delete cupsd;
    }
    // Skips when cupsd is absent and fails when the queue could not be made; code set 1 matches
    // the stored corte_juego1.bin.
    void SetUp() override
    {
        if (!omision.isEmpty()) GTEST_SKIP() << omision.toStdString();
        ASSERT_TRUE(listo) << errorInicio.toStdString();
        CortePapel::SetUp();
        G().Printer3 = QStringLiteral("TicketsCorte");
        G().MetodoImpresion = 1;
        G().CodigosPTicket = 1;
    }
    // Titles of the jobs the queue took.
    static QStringList Trabajos()
    {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "TicketsCorte", 0, CUPS_WHICHJOBS_ALL);
        QStringList t;
        for (int i = 0; i < n; ++i) t << QString::fromUtf8(jobs[i].title);
        cupsFreeJobs(n, jobs);
        return t;
    }

    // Static so that the daemon and listener outlive each test and are deleted once in
    // TearDownTestSuite.
    static inline CupsdPrueba* cupsd = nullptr;
    static inline OyenteSocket* oyente = nullptr;
    static inline bool listo = false;
    static inline QString omision, errorInicio;
};

}  // namespace

TEST_F(CorteCups, TheQueueReceivesTheJobCorteByteForByte)
{
    CorteCompleto();
    // espera(0, 0) returns what the listener got so far without waiting, which gives the baseline
    // count.
    const size_t antes = oyente->espera(0, 0).size();
    ASSERT_TRUE(ImprimeCorte(*bd(), Guardado(1), prompts)) << prompts.messages().join("|").toStdString();
    // Sending empties the ticket text.
    EXPECT_TRUE(TextoTicket().isEmpty());
    const auto recibidos = oyente->espera(antes + 1);
    ASSERT_EQ(recibidos.size(), antes + 1) << cupsd->bitacora().toStdString();
    QFile f(RutaDatos(QStringLiteral("corte_juego1.bin")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The job must equal the stored code set 1 file byte for byte.
    EXPECT_EQ(recibidos.back(), f.readAll());
    EXPECT_TRUE(Trabajos().contains("Corte")) << Trabajos().join("|").toStdString();
}

TEST_F(CorteCups, CreatingACutAndAnsweringYesPrintsIt)
{
    // Sales 75.00 plus movements 20.00 + 5.00 give the expected final 100.00 and the movement
    // balance 25.00.
    GuardaVenta(*bd(), 21, "T", QDate::currentDate().toString(Qt::ISODate) + " 09:00:00", 75);
    Movimiento(1, MovEntrada, 20);
    Movimiento(2, MovEntrada, 5, 1, 0, 1, "NO EN EL CORTE", QDate::currentDate().toString(Qt::ISODate) + " 08:00:00");
    // With the drawer pulse off, the only message expected is "pulso cajon desact".
    G().OpenCDrawer = 0;
    const size_t antes = oyente->espera(0, 0).size();
    frmCortesCaja forma(nullptr, &prompts);
    forma.show();
    QLineEdit* obs = forma.capObservacion->findChild<QLineEdit*>();
    QTest::keyClicks(obs, "NOCHE");
    // The two queued Yes answers go to the create question and then to the print question.
    prompts.pushAnswer(ui::Answer::Yes);  // create
    prompts.pushAnswer(ui::Answer::Yes);  // print
    QTest::mouseClick(forma.cmdAgregar, Qt::LeftButton);
    const auto recibidos = oyente->espera(antes + 1);
    ASSERT_EQ(recibidos.size(), antes + 1) << prompts.messages().join("|").toStdString();
    const QByteArray job = recibidos.back();
    EXPECT_TRUE(job.contains("TICKETS. IdCorte: 00001 NOCHE \n")) << job.toStdString();
    EXPECT_TRUE(job.contains("Saldo Final del corte=      100.00"));
    EXPECT_TRUE(job.contains("Saldo Movimientos: $ 25.00"));
    EXPECT_EQ(prompts.messages(), QStringList{"pulso cajon desact"});

    // Printing the cut again from the past list sends the same figures.
    forma.IdCorteActual = 1;
    QTest::mouseClick(forma.cmdImprimir, Qt::LeftButton);
    const auto otra = oyente->espera(antes + 2);
    ASSERT_EQ(otra.size(), antes + 2);
    EXPECT_TRUE(otra.back().contains("Saldo Final del corte=      100.00"));
}

TEST_F(CorteCups, WithoutATicketPrinterNothingIsSent)
{
    CorteCompleto();
    // With no ticket printer set, the message reports the cut as stored but not printed and tells
    // how to reprint it.
    G().Printer3.clear();
    const size_t antes = oyente->espera(0, 0).size();
    EXPECT_FALSE(ImprimeCorte(*bd(), Guardado(1), prompts));
    EXPECT_EQ(prompts.messages(),
              QStringList{"El corte 1 quedó grabado, pero no se imprimió: no hay impresora de tickets ni impresora "
                          "predeterminada. Reimprímalo desde Cortes anteriores: doble clic en el corte 1 y luego Imprimir."});
    EXPECT_TRUE(TextoTicket().isEmpty());
    // The half-second wait gives a stray job time to arrive before the listener count is checked
    // again.
    QTest::qWait(500);
    EXPECT_EQ(oyente->espera(0, 0).size(), antes);
}

// Accented texts (the company's, a branch's, a stored movement's) reach the printer as code page
// 850 in every code set and on every route, converted once: the bytes a file printer gets read
// back as the texts themselves, with no letter dropped or doubled.
TEST_F(CortePapel, AccentedTextsReachThePrinterInCodePage850InEveryCodeSet)
{
    CorteCompleto();
    const QStringList textos = {QStringLiteral("Aplicacion de Nota de crédito:00007"),
                                QStringLiteral("Devolución a Nota crédito Ñandú"), QStringLiteral("PAGO AL SEÑOR MÜLLER ¿SÍ?")};
    for (int i = 0; i < textos.size(); ++i) Movimiento(10 + i, MovEntrada, 1, 1, 1, 1, textos[i]);
    G().DescripcionSuc[1] = QStringLiteral("SUCURSAL JOSÉ MARÍA");
    // Printer3 is set to a file path, so each code set writes its printout to that file, removed
    // before each round.
    G().Printer3 = dir.filePath(QStringLiteral("corte.txt"));
    for (int juego = 0; juego <= 3; ++juego) {
        SCOPED_TRACE(juego);
        QFile::remove(G().Printer3);
        G().CodigosPTicket = juego;
        ASSERT_TRUE(ImprimeCorte(*bd(), Guardado(1), prompts)) << prompts.messages().join(u'|').toStdString();
        QFile f(G().Printer3);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The é of "crédito" must arrive as the single code page 850 byte 0x82.
        EXPECT_TRUE(bytes.contains("Nota de cr\x82" "dito:00007")) << bytes.toStdString();
        // Reading the bytes back as code page 850 must give each text unchanged, with no letter
        // lost or doubled.
        const QString leido = print::desdeCp850(bytes);
        for (const QString& t : textos) EXPECT_TRUE(leido.contains(t)) << t.toStdString();
        EXPECT_TRUE(leido.contains(QStringLiteral("SUCURSAL JOSÉ MARÍA")));
        // A 0xC3 byte would be the lead byte of a UTF-8 accented letter, which must never reach
        // the file.
        EXPECT_FALSE(bytes.contains("\xc3")) << "UTF-8 reached the printer";
    }
}
