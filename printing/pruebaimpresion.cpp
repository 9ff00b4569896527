/*
 * Produces the two printer test prints. The fixed sample is built as bytes and sent through
 * EnviaImpresion to whatever the dialog's box names. The test ticket puts the form's code set,
 * method and printer into the shared state G(), because the decoration and sending routines read
 * them there. It then composes its text with TextoPruebaTicket and sends it by the ticket route.
 * EstadoImpresion snapshots that state when built and writes it back when destroyed, so every
 * return of imprimePrueba leaves the program's settings as they were.
 */
#include "printing/pruebaimpresion.h"

#include "platform/print/impresoras.h"
#include "platform/print/salida.h"
#include "printing/cajon.h"
#include "printing/envio.h"
#include "printing/impresoraticket.h"
#include "printing/textoticket.h"
#include "shell/estado.h"

namespace {

const QString LF = QStringLiteral("\n");

// What a test may change in the running program, put back when it ends.
class EstadoImpresion {
public:
    // The snapshot is taken here, at construction, so the guard must be created before anything it
    // covers is changed.
    EstadoImpresion()
        : codigos_(G().CodigosPTicket), cajon_(G().OpenCDrawer), metodo_(G().MetodoImpresion),
          puerto_(G().PuertoImpresora), puertoTicket_(G().PuertoTicket), impresora_(G().Printer3),
          actual_(ImpresoraActual()) {}
    // The fields are written back first; the current printer and code set are then reapplied
    // through the same setters the test used, not only as plain values.
    ~EstadoImpresion() {
        auto& g = G();
        g.CodigosPTicket = codigos_;
        g.OpenCDrawer = cajon_;
        g.MetodoImpresion = metodo_;
        g.Printer3 = impresora_;
        g.PuertoImpresora = puerto_;
        g.PuertoTicket = puertoTicket_;
        EstableceImpresoraActual(actual_);
        EstableceCodigosPTicket(codigos_);
    }
    // Copying is deleted so exactly one guard restores the snapshot; a copy would write it back a
    // second time when it went out of scope.
    EstadoImpresion(const EstadoImpresion&) = delete;
    EstadoImpresion& operator=(const EstadoImpresion&) = delete;

private:
    int codigos_, cajon_, metodo_;
    QString puerto_, puertoTicket_, impresora_, actual_;
};

}  // namespace

QByteArray MuestraEscPos() {
    const QByteArray lineas[] = {
        QByteArrayLiteral("\x1b\x40"),
        QByteArrayLiteral("\x1b\x61\x01"),
        QByteArrayLiteral("\x1b\x21\x00"),
        QByteArrayLiteral("January 14, 2002 15:00"),
        QByteArrayLiteral("\x1b\x64\x03"),
        QByteArrayLiteral("\x1b\x61\x00"),
        QByteArrayLiteral("\x1b\x21\x01"),
        QByteArrayLiteral("TM-U210B $20.00\x0a"),
        QByteArrayLiteral("TM-U210D $21.00\x0a"),
        QByteArrayLiteral("\x0a"),
        QByteArrayLiteral("\x1b\x21\x11"),
        QByteArrayLiteral("\x1b\x21\x00"),
        QByteArrayLiteral("\x1d\x56\x42\x00"),
    };
    QByteArray b;
    // Every entry gets CR LF appended, including those that already end in a line feed.
    for (const QByteArray& l : lineas) b += l + QByteArrayLiteral("\r\n");
    return b;
}

bool ImprimeMuestraEscPos(const QString& impresora, const QString& puerto, ui::Prompts& avisos) {
    QString p, d;
    // The printer becomes current only when its data are found; an unknown name leaves the current
    // printer as it was, and the test still goes to the port.
    if (ObtenerDatosImpresora(impresora, p, d)) SeleccionaImpresora(impresora);
    if (puerto.trimmed().isEmpty()) {
        avisos.message(QStringLiteral("Teclee el puerto de la impresora para la prueba (por ejemplo lpt1:)."),
                       ui::Icon::Warning);
        return false;
    }
    // The box names a queue, a port or a file as any printer of the program; a queue that takes
    // pages gets the sample drawn.
    Impresion i;
    i.documento = QStringLiteral("Prueba");
    i.bytes = MuestraEscPos();
    // Latin-1 maps each byte to one character, so the drawn text matches the raw bytes one to one.
    i.texto = QString::fromLatin1(i.bytes);
    const print::Resultado r = EnviaImpresion(puerto.trimmed(), i);
    if (!r.ok) {
        DocumentoImpreso prueba;
        prueba.documento = QStringLiteral("La prueba de impresión en %1").arg(puerto.trimmed());
        avisos.message(MensajeNoImpreso(prueba, r.error), ui::Icon::Warning);
    }
    return r.ok;
}

QString TextoPruebaTicket(const PruebaTicket& p, bool conImpresora, const QDateTime& ahora) {
    const auto& g = G();
    QString t;
    // The code set is applied here, so CodigosActuales returns the form's set rather than the
    // branch's. The change outlives this call unless a caller's guard restores it, as
    // imprimePrueba's does.
    EstableceCodigosPTicket(p.codigos);
    if (conImpresora) t += CodigosActuales().CodInicio;
    // A branch index outside 0..10 reads entry 0. For example, SucursalActual -1 or 12 prints
    // branch 0's description, address and phone.
    const int s = g.SucursalActual >= 0 && g.SucursalActual <= 10 ? g.SucursalActual : 0;
    for (const QString& linea : {g.NombreEmp, QStringLiteral("RFC:") + g.RFCEmpresa, g.DescripcionSuc[size_t(s)],
                                 g.DireccionSuc[size_t(s)], QStringLiteral("Tels:") + g.TelefonoSuc[size_t(s)]})
        t += CentraTexto(linea) + LF;
    t += QStringLiteral("F9999999") + LF;
    t += g.EncTicket + LF;
    t += QStringLiteral(" ") + LF;
    t += QStringLiteral("Fecha    : ") + ahora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + LF;
    t += QStringLiteral(" ") + LF;
    t += QStringLiteral("PARAMETROS ESTA ES UNA PRUEBA PARA VER SI LO ALINEA") + LF;
    return t;
}

namespace {

bool imprimePrueba(const PruebaTicket& p, ui::Prompts& avisos, const QDateTime& ahora) {
    // Declared before any change, so its snapshot holds the branch's own values and each return
    // below restores them.
    const EstadoImpresion guarda;
    auto& g = G();
    // The decoration routines read the set from the shared state: the form's one for this job.
    g.CodigosPTicket = p.codigos;
    const bool conImpresora = !p.impresora.isEmpty();
    // The form's printer and method, sent the way a ticket is (the guard puts the branch's back).
    g.Printer3 = p.impresora;
    g.MetodoImpresion = p.metodo;
    // Three cases are handled. A name print::NombraPuerto accepts is used as the port itself. Any
    // other non-empty name must be an installed printer, whose port is looked up. An empty name
    // uses the default printer.
    if (print::NombraPuerto(p.impresora)) {
        g.PuertoTicket = p.impresora;
    } else if (conImpresora) {
        QString puerto, driver;
        if (!ObtenerDatosImpresora(p.impresora, puerto, driver)) {
            avisos.message(print::TextoSinImpresora(p.impresora), ui::Icon::Warning);
            return false;
        }
        g.PuertoTicket = puerto;
    } else {
        EstableceImpresoraActual(QString());  // the default printer
    }
    if (conImpresora && !p.cajon) avisos.message(QStringLiteral("pulso cajon desact"));
    // The drawer opens before the lines print, as raw bytes of its own whatever the queue draws.
    if (conImpresora && p.cajon) {
        g.OpenCDrawer = 1;
        // A failed pulse returns before any text is composed or sent.
        if (!PulsoCajon(avisos)) return false;
    }
    // The shared ticket buffer is cleared first, so no text from an earlier ticket is sent with
    // the test.
    LimpiaTextoTicket();
    AgregaTextoTicket(TextoPruebaTicket(p, conImpresora, ahora));
    return EnviaPorRutaTicket(TextoTicket(), avisos);
}

}  // namespace

bool ImprimePruebaTicket(const PruebaTicket& p, ui::Prompts& avisos, const QDateTime& ahora) {
    DocumentoImpreso d;
    d.documento = QStringLiteral("La prueba de impresión");
    // The lambda uses the prompts ImprimeAvisando hands it, not avisos directly; d names the
    // document a failure message refers to.
    return ImprimeAvisando(avisos, d, [&](ui::Prompts& a) { return imprimePrueba(p, a, ahora); });
}
