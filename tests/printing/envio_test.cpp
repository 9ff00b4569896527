// The sending paths and the drawer without a spooler: the port path into a file, the printer
// object through a captured output, and the failures that must print nothing.

#include "avisos.h"
#include "platform/print/codepage850.h"
#include "platform/print/impresoras.h"
#include "platform/print/salida.h"
#include "printing/cajon.h"
#include "printing/envio.h"
#include "printing/impresoraticket.h"
#include "printing/textoticket.h"
#include "shell/estado.h"
#include "pdftext.h"
#include "ventademo.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class EnvioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // no spooler answers here: every queue is "not installed"
        cupsSetServer("127.0.0.1:1");
        ReiniciaEstado();
        EstableceImpresoraActual(QString());
        EstableceSalidaImpresor(nullptr);
        LimpiaTextoTicket();
        ASSERT_TRUE(dir.isValid());
        puerto = dir.filePath(QStringLiteral("lp0"));
        G().CodigosPTicket = 1;
        G().PuertoTicket = puerto;
        G().OpenCDrawer = 1;
    }
    void TearDown() override { EstableceSalidaImpresor(nullptr); }
    QTemporaryDir dir;
    QString puerto;
    AvisosRegistrados avisos;
};

TEST_F(EnvioTest, RutaDePuertoEscribeElTicketEntreCondensados) {
    IniciaPrint();
    AgregaTextoTicket(QStringLiteral("Niño ÑU\n"));
    ASSERT_TRUE(TerminaPrint(avisos)) << avisos.mensajes.join("|").toStdString();
    EXPECT_EQ(lee(puerto), QByteArray("\x0f\x1b@Ni\xa4o \xa5U\n\r\n\x12"));
    // the buffer keeps its text after the send
    EXPECT_EQ(TextoTicket(), QString(QChar(0x1b)) + QStringLiteral("@Niño ÑU\n"));
    EXPECT_TRUE(avisos.mensajes.isEmpty());
}

TEST_F(EnvioTest, PulsosDeCajonSonTrabajosAparteYNoTocanElTicket) {
    G().NTimesCajon = 2;
    AgregaTextoTicket(QStringLiteral("ticket a medio hacer"));
    ASSERT_TRUE(EnviaPulsosdeCajon(avisos));
    const QByteArray pulso("\x0f\x1b@\x1bp0\x19\xfa\r\n\x12");
    EXPECT_EQ(lee(puerto), pulso + pulso);
    EXPECT_EQ(TextoTicket(), QStringLiteral("ticket a medio hacer"));

    // drawer off: nothing sent, one message for all the pulses
    QFile::remove(puerto);
    G().OpenCDrawer = 0;
    G().NTimesCajon = 3;
    EXPECT_FALSE(EnviaPulsosdeCajon(avisos));
    EXPECT_EQ(avisos.mensajes, QStringList{QStringLiteral("pulso cajon desact")});
    EXPECT_FALSE(QFile::exists(puerto));
}

TEST_F(EnvioTest, CajonPorPuertoDirecto) {
    ASSERT_TRUE(AbreCajonPorPuerto(puerto, avisos));
    EXPECT_EQ(lee(puerto), QByteArray("\x1bP1"));
    EXPECT_FALSE(AbreCajonPorPuerto(dir.filePath("no/hay/puerto"), avisos));
    ASSERT_FALSE(avisos.mensajes.isEmpty());
    EXPECT_TRUE(avisos.mensajes.last().contains(QStringLiteral("no/hay/puerto")));
}

TEST_F(EnvioTest, PuertoQueNoAbreAvisaYDevuelveFalso) {
    G().PuertoTicket = dir.filePath(QStringLiteral("falta/lp0:"));
    AgregaTextoTicket(QStringLiteral("X"));
    EXPECT_FALSE(TerminaPrint(avisos));
    ASSERT_EQ(avisos.mensajes.size(), 1);
    // A port redirected to a file is a file: its missing folder is said before anything is sent;
    // one trailing ':' is dropped before the port is opened.
    EXPECT_EQ(avisos.mensajes[0], QStringLiteral("No existe la carpeta %1 del archivo %2. No se imprimió nada.")
                                      .arg(dir.filePath(QStringLiteral("falta")), dir.filePath(QStringLiteral("falta/lp0"))));

    // an empty port becomes the first parallel port, in the caller's variable too
    G().PuertoTicket.clear();
    avisos.mensajes.clear();
    TerminaPrint(avisos);
    EXPECT_EQ(G().PuertoTicket, QStringLiteral("LPT1:"));
    if (!QFile::exists(QStringLiteral("/dev/lp0"))) {
        ASSERT_EQ(avisos.mensajes.size(), 1);
        EXPECT_TRUE(avisos.mensajes[0].contains(QStringLiteral("/dev/lp0")));
    }
}

// A printer that takes pages (here a PDF file named as the ticket printer) gets the ticket drawn on
// the roll's 76 x 279 mm page, the lines the code set centres still centred, whatever the path.
TEST_F(EnvioTest, UnTicketDibujadoSaleDelTamanoDelRolloYCentrado) {
    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
    G().Printer3 = pdf;
    for (int metodo : {0, 1}) {
        SCOPED_TRACE(metodo);
        QFile::remove(pdf);
        G().MetodoImpresion = metodo;
        G().CodigosPTicket = 3;
        LimpiaTextoTicket();
        IniciaPrint();
        AgregaTextoTicket(CentraTexto(QStringLiteral("CENTRADO")) + QStringLiteral("\n"));
        QString izquierda = QStringLiteral("IZQUIERDA");
        AgregaTextoTicket(AlineaIzquierda(izquierda) + QStringLiteral("\n"));
        ASSERT_TRUE(TerminaPrint(avisos)) << avisos.mensajes.join("|").toStdString();
        EXPECT_NEAR(reporttest::pdfPageWidthPt(pdf), 76 / 25.4 * 72, 1);
        const QStringList lineas = reporttest::pdfText(pdf).split(QLatin1Char('\n'));
        const auto sangria = [&](const QString& palabra) -> qsizetype {
            for (const QString& l : lineas)
                if (l.contains(palabra)) return l.indexOf(palabra);
            return -1;
        };
        EXPECT_EQ(sangria(QStringLiteral("IZQUIERDA")), 0) << lineas.join("|").toStdString();
        EXPECT_GT(sangria(QStringLiteral("CENTRADO")), 4) << lineas.join("|").toStdString();
    }
    EXPECT_TRUE(avisos.mensajes.isEmpty());
}

TEST_F(EnvioTest, LosErroresDelSistemaSeDicenSoloEnEspanol) {
    // A device is a device, a plain file a file.
    const struct {
        QString puerto;
        QString dice;
        int numero;
    } casos[] = {
        {QStringLiteral("/dev/quorvel-no-existe-lp0"),
         QStringLiteral("No se pudo abrir el puerto /dev/quorvel-no-existe-lp0: no existe el dispositivo o no está "
                        "conectado"),
         ENOENT},
        {dir.path(), QStringLiteral("No se pudo abrir el archivo %1: es una carpeta, no un archivo").arg(dir.path()),
         EISDIR},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.puerto.toStdString());
        avisos.mensajes.clear();
        G().PuertoTicket = c.puerto;
        LimpiaTextoTicket();
        AgregaTextoTicket(QStringLiteral("X"));
        EXPECT_FALSE(TerminaPrint(avisos));
        ASSERT_EQ(avisos.mensajes.size(), 1);
        EXPECT_TRUE(avisos.mensajes[0].startsWith(c.dice)) << avisos.mensajes[0].toStdString();
        EXPECT_FALSE(avisos.mensajes[0].contains(QString::fromLocal8Bit(std::strerror(c.numero))));
    }
    EXPECT_TRUE(print::TextoErrorSistema(EACCES).startsWith(QStringLiteral("no tiene permiso")));
    EXPECT_TRUE(print::TextoErrorSistema(EBUSY).startsWith(QStringLiteral("la impresora está ocupada")));
    EXPECT_TRUE(print::TextoErrorSistema(ENXIO).startsWith(QStringLiteral("no existe el dispositivo")));
}

TEST_F(EnvioTest, ImpresoraNoInstaladaNoImprimeNada) {
    G().Printer3 = QStringLiteral("TicketsCaja1");
    IniciaPrint();  // the printer is not found: the old port must not be used
    AgregaTextoTicket(QStringLiteral("X"));
    EXPECT_FALSE(TerminaPrint(avisos));
    ASSERT_EQ(avisos.mensajes.size(), 1);
    EXPECT_TRUE(avisos.mensajes[0].contains(QStringLiteral("\"TicketsCaja1\"")));
    EXPECT_FALSE(QFile::exists(puerto));

    G().PuertoTicket = puerto;  // even with a port left from before
    G().NTimesCajon = 2;
    avisos.mensajes.clear();
    EXPECT_FALSE(ImprimeTicketVenta(ventaDemo(), avisos));
    EXPECT_EQ(avisos.mensajes.size(), 1);
    EXPECT_FALSE(EnviaPulsosdeCajon(avisos));
    EXPECT_FALSE(SoloabreCajon(avisos));
    EXPECT_FALSE(QFile::exists(puerto));
}

TEST_F(EnvioTest, EligeLaRutaComoTerminaPrint) {
    QString recibido;
    int puntos = 0;
    EstableceSalidaImpresor([&](const QString& t, int p) {
        recibido = t;
        puntos = p;
        return print::Resultado{true, {}};
    });
    // no control codes and no spooler method: the printer object, condensed code on its own line
    G().CodigosPTicket = 0;
    IniciaPrint();
    AgregaTextoTicket(QStringLiteral("LINEA\n"));
    ASSERT_TRUE(TerminaPrint(avisos));
    EXPECT_EQ(recibido, QStringLiteral("\x0f\nLINEA\n\n"));
    EXPECT_EQ(puntos, 9);
    EXPECT_FALSE(QFile::exists(puerto));

    // the spooler method comes first, whatever the code set; with no spooler it says so
    G().MetodoImpresion = 1;
    G().CodigosPTicket = 2;
    recibido.clear();
    EXPECT_FALSE(TerminaPrint(avisos));
    EXPECT_EQ(avisos.mensajes.last(),
              QStringLiteral("No hay impresora de tickets ni impresora predeterminada. No se imprimió nada."));
    EXPECT_TRUE(recibido.isEmpty());
    EXPECT_FALSE(QFile::exists(puerto));

    // a failing printer object is reported, not taken for a printed ticket
    G().MetodoImpresion = 0;
    G().CodigosPTicket = 0;
    EstableceSalidaImpresor([](const QString&, int) {
        return print::Resultado{false, QStringLiteral("sin papel")};
    });
    EXPECT_FALSE(TerminaPrint(avisos));
    // the reason alone: never the printout's text
    EXPECT_EQ(avisos.mensajes.last(), QStringLiteral("sin papel"));
}

TEST(Puertos, NombresViejosYUris) {
    EXPECT_EQ(print::RutaDePuerto("LPT1"), QStringLiteral("/dev/lp0"));
    EXPECT_EQ(print::RutaDePuerto("COM2:"), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(print::RutaDePuerto("lpt3"), QStringLiteral("/dev/lp2"));
    EXPECT_EQ(print::RutaDePuerto("serial:/dev/ttyUSB0?baud=9600"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(print::RutaDePuerto("file:/tmp/t.prn"), QStringLiteral("/tmp/t.prn"));
    EXPECT_EQ(print::RutaDePuerto("/dev/usb/lp0"), QStringLiteral("/dev/usb/lp0"));
    // A file is one file however the URI writes it; a host other than this machine is the
    // spooler's to reach.
    struct Caso {
        const char* nombre;
        const char* ruta;
        bool uri, archivo;
    };
    for (const Caso& c : {Caso{"file:/tmp/t.pdf", "/tmp/t.pdf", false, true},
                          Caso{"file:///tmp/t.pdf", "/tmp/t.pdf", false, true},
                          Caso{"file://localhost/tmp/t.pdf", "/tmp/t.pdf", false, true},
                          Caso{" file:///tmp/t.prn ", "/tmp/t.prn", false, true},
                          Caso{"/tmp/t.pdf", "/tmp/t.pdf", false, true},
                          Caso{"file://servidor/tmp/t.pdf", nullptr, true, true},
                          Caso{"socket://10.0.0.5:9100", nullptr, true, false},
                          Caso{"usb://EPSON/TM-T20", nullptr, true, false}}) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(print::EsUri(c.nombre), c.uri);
        EXPECT_EQ(print::EsArchivo(c.nombre), c.archivo);
        EXPECT_TRUE(print::EsPuerto(c.nombre));
        if (c.ruta) {
            EXPECT_EQ(print::RutaDePuerto(c.nombre), QString::fromLatin1(c.ruta));
        }
    }
}

// A ticket printer named "file:///..." writes that file as "file:/..." does, each ticket after the
// one before.
TEST_F(EnvioTest, UnArchivoNombradoFileTresBarrasEsElMismoArchivo) {
    const QString ruta = dir.filePath(QStringLiteral("tickets.txt"));
    Impresion i;
    i.bytes = "UNO\n";
    for (const QString& nombre : {QStringLiteral("file://") + ruta, QStringLiteral("file:") + ruta,
                                  QStringLiteral("file://localhost") + ruta}) {
        const print::Resultado r = EnviaImpresion(nombre, i);
        ASSERT_TRUE(r.ok) << nombre.toStdString() << ": " << r.error.toStdString();
        EXPECT_TRUE(ImpresoraDisponible(nombre).ok) << nombre.toStdString();
    }
    EXPECT_EQ(lee(ruta), QByteArray("UNO\nUNO\nUNO\n"));
}

// The documents of one print sent to a PDF file printer are all in it, in order; the next print
// starts the file again.
TEST_F(EnvioTest, UnaImpresionConjuntaGuardaCadaDocumentoEnElPdf) {
    const QString ruta = dir.filePath(QStringLiteral("salida.pdf"));
    auto envia = [&](const QString& texto) {
        Impresion i;
        i.texto = texto;
        i.bytes = texto.toLatin1();
        const print::Resultado r = EnviaImpresion(QStringLiteral("file://") + ruta, i);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
    };
    auto paginas = [&] { return reporttest::pdfText(ruta).split(QLatin1Char('\f'), Qt::SkipEmptyParts); };
    {
        const ImpresionConjunta una;
        envia(QStringLiteral("PRIMERO"));
        envia(QStringLiteral("SEGUNDO"));
        {
            const ImpresionConjunta dentro;  // within the same print
            envia(QStringLiteral("TERCERO"));
        }
        const QStringList p = paginas();
        ASSERT_EQ(p.size(), 3) << p.join("|").toStdString();
        EXPECT_TRUE(p[0].contains("PRIMERO"));
        EXPECT_TRUE(p[1].contains("SEGUNDO"));
        EXPECT_TRUE(p[2].contains("TERCERO"));
    }
    // Outside a joint print, and in the next one, a document replaces the file.
    envia(QStringLiteral("CUARTO"));
    ASSERT_EQ(paginas().size(), 1);
    {
        const ImpresionConjunta otra;
        envia(QStringLiteral("QUINTO"));
        const QStringList p = paginas();
        ASSERT_EQ(p.size(), 1);
        EXPECT_TRUE(p[0].contains("QUINTO"));
    }
    // Nothing of the joining is left beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("salida.pdf")});
}

}  // namespace
