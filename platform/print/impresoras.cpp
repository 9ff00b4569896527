/*
 * Asks the CUPS spooler for its queues and works out what a printer name given by the user stands
 * for: a queue, a legacy port name, a device path or URI, or a plain file. ListaImpresoras is the
 * one spooler query. BuscaImpresora, NombraPuerto and ColaDeDispositivo each filter a fresh copy
 * of its result, so every call goes back to the spooler. CausaServicio words cupsLastError, so it
 * must be read right after the failed request. EsUri, EsPuerto, EsArchivo and RutaDePuerto only
 * look at the text and share the file-URI pattern of archivoLocal.
 */
#include "impresoras.h"

#include <cups/cups.h>

#include <QRegularExpression>

#include <iterator>

namespace print {

std::vector<Impresora> ListaImpresoras(QString* error) {
    std::vector<Impresora> lista;
    ipp_t* peticion = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    // Only these attributes are asked for. Any attribute the loop below reads must be listed here,
    // or its field keeps its default.
    static const char* const atributos[] = {"printer-name", "device-uri", "printer-make-and-model",
                                            "printer-state", "printer-is-accepting-jobs",
                                            "printer-state-message"};
    ippAddStrings(peticion, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(atributos)), nullptr, atributos);
    ipp_t* respuesta = cupsDoRequest(CUPS_HTTP_DEFAULT, peticion, "/");
    // Codes up to IPP_STATUS_OK_CONFLICTING are the successful ones. Anything higher, or no
    // response at all, ends with an empty list.
    if (!respuesta || ippGetStatusCode(respuesta) > IPP_STATUS_OK_CONFLICTING) {
        // "not found" is an empty spooler, not a failure
        const bool vacio = respuesta && ippGetStatusCode(respuesta) == IPP_STATUS_ERROR_NOT_FOUND;
        if (!vacio && error)
            *error = QStringLiteral("No se pudo consultar el servicio de impresión: ") + CausaServicio() + QLatin1Char('.');
        ippDelete(respuesta);
        return lista;
    }
    Impresora actual;
    // Closes the printer being gathered. It is kept only when it got a name, then reset so the
    // next group starts from the defaults (not stopped, accepting jobs).
    auto cierra = [&] {
        if (!actual.nombre.isEmpty()) lista.push_back(actual);
        actual = Impresora{};
    };
    for (ipp_attribute_t* a = ippFirstAttribute(respuesta); a; a = ippNextAttribute(respuesta)) {
        const char* nombre = ippGetName(a);
        if (!nombre) {  // separator between printers
            cierra();
            continue;
        }
        const QByteArray n(nombre);
        if (n == "printer-state") {
            // Only the stopped state counts; idle and processing both leave detenida false.
            actual.detenida = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
            continue;
        }
        if (n == "printer-is-accepting-jobs") {
            actual.aceptaTrabajos = ippGetBoolean(a, 0) != 0;
            continue;
        }
        // The remaining requested attributes are text, and only the first value of each is taken.
        const QString valor = QString::fromUtf8(ippGetString(a, 0, nullptr));
        if (n == "printer-name") actual.nombre = valor;
        else if (n == "device-uri") actual.dispositivo = valor;
        else if (n == "printer-make-and-model") actual.driver = valor;
        else if (n == "printer-state-message") actual.mensajeEstado = valor;
    }
    // The last printer has no separator after it, so it is closed here.
    cierra();
    ippDelete(respuesta);
    return lista;
}

QString CausaServicio() {
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_FOUND: return QStringLiteral("la cola de impresión no existe");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return QStringLiteral("la cola de impresión está detenida y no acepta trabajos");
    case IPP_STATUS_ERROR_BUSY: return QStringLiteral("la impresora está ocupada");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED: return QStringLiteral("no tiene permiso para imprimir en ella");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_DEVICE:
    case IPP_STATUS_ERROR_INTERNAL:
        return QStringLiteral("el servicio de impresión no está en marcha o no responde");
    default: return QStringLiteral("el servicio de impresión rechazó la petición");
    }
}

QString TextoSinImpresora(const QString& nombre) {
    return QStringLiteral("No existe la impresora \"%1\" (ni cola de impresión ni puerto con ese nombre). "
                          "No se imprimió nada.")
        .arg(nombre);
}

bool Impresora::cruda() const {
    // The driver is compared after trimming and with case, so " Local Raw Printer " is raw but
    // "local raw printer" is not.
    return driver.trimmed().isEmpty() || driver.trimmed() == QLatin1String("Local Raw Printer");
}

std::optional<Impresora> BuscaImpresora(const QString& nombre, QString* error) {
    // An empty name never reaches the spooler, so `error` is left untouched.
    if (nombre.isEmpty()) return std::nullopt;
    for (const Impresora& i : ListaImpresoras(error))
        if (i.nombre == nombre) return i;
    return std::nullopt;
}

namespace {
// "file:///ruta" and "file://localhost/ruta" name the file "/ruta" as "file:/ruta" does.
const QRegularExpression& archivoLocal() {
    static const QRegularExpression re(QStringLiteral("^file://(localhost)?(?=/)"), QRegularExpression::CaseInsensitiveOption);
    return re;
}
}  // namespace

bool EsUri(const QString& puerto) {
    static const QRegularExpression uri(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString p = puerto.trimmed();
    return uri.match(p).hasMatch() && !archivoLocal().match(p).hasMatch();
}

bool EsPuerto(const QString& nombre) {
    const QString n = nombre.trimmed();
    if (n.isEmpty()) return false;
    // Numbers run from 1 to 99 with no leading zero, so "LPT1" and "com12:" match while "LPT0" and
    // "COM100" do not.
    static const QRegularExpression viejo(QStringLiteral("^(LPT|COM)[1-9][0-9]?:?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dispositivo(QStringLiteral("^(parallel|serial|file|usb):/"));
    // The device-scheme test is case-sensitive, unlike the legacy names.
    return viejo.match(n).hasMatch() || n.startsWith(QLatin1Char('/')) || EsUri(n) ||
           dispositivo.match(n).hasMatch();
}

bool EsArchivo(const QString& nombre) {
    const QString n = nombre.trimmed();
    return n.startsWith(QLatin1String("file:/")) || (n.startsWith(QLatin1Char('/')) && !n.startsWith(QLatin1String("/dev/")));
}

// This asks the spooler, so a queue that happens to be called "LPT1" is taken as that queue, not
// as the port.
bool NombraPuerto(const QString& nombre) { return EsPuerto(nombre) && !BuscaImpresora(nombre); }

std::optional<Impresora> ColaDeDispositivo(const QString& uri, const QString& preferida, QString* error) {
    const QString buscado = uri.trimmed();
    // A URI with a host part is matched only by exact text. Anything else is reduced to its device
    // path so that different spellings meet: "LPT1:" and a queue on "parallel:/dev/lp0" both give
    // "/dev/lp0".
    const QString ruta = EsUri(buscado) ? QString() : RutaDePuerto(buscado);
    std::optional<Impresora> primera;
    for (const Impresora& i : ListaImpresoras(error)) {
        // A queue whose own device is a host URI matches only by exact text.
        if (i.dispositivo != buscado && (ruta.isEmpty() || EsUri(i.dispositivo) || RutaDePuerto(i.dispositivo) != ruta))
            continue;
        // Queue names are never empty, so an empty `preferida` never matches and the first
        // matching queue in spooler order is returned.
        if (i.nombre == preferida) return i;
        if (!primera) primera = i;
    }
    return primera;
}

QString ImpresoraPredeterminada() {
    cups_dest_t* destinos = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    QString nombre;
    // With no name, cupsGetDest picks the default destination. The name is copied into a QString
    // before the list is freed.
    if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, destinos)) nombre = QString::fromUtf8(d->name);
    cupsFreeDests(n, destinos);
    return nombre;
}

QString RutaDePuerto(const QString& puerto) {
    QString p = puerto.trimmed();
    if (const auto local = archivoLocal().match(p); local.hasMatch()) p.replace(0, local.capturedLength(), QStringLiteral("file:"));
    static const QRegularExpression viejo(QStringLiteral("^(LPT|COM)([1-9][0-9]?):?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = viejo.match(p);
    if (m.hasMatch()) {
        // Port numbers start at 1 and device numbers at 0, so "LPT1" gives /dev/lp0 and "COM12:"
        // gives /dev/ttyS11.
        const int n = m.captured(2).toInt() - 1;
        return (m.captured(1).compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("/dev/lp%1")
                    : QStringLiteral("/dev/ttyS%1"))
            .arg(n);
    }
    // The path ends at the first "?", so "serial:/dev/ttyS0?baud=9600" gives "/dev/ttyS0". The
    // scheme must be lowercase.
    static const QRegularExpression uri(QStringLiteral("^(parallel|serial|file|usb):(/[^?]*)"));
    const auto u = uri.match(p);
    if (u.hasMatch()) return u.captured(2);
    // Anything else comes back trimmed but otherwise as written, host URIs included.
    return p;
}

}  // namespace print
