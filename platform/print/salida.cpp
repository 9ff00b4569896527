/*
 * Sends output to wherever a printer name points and reports the outcome as a Resultado with a
 * Spanish message. ConsultaImpresora decides what the name is: either a spooler queue, judged by
 * ConsultaCola from its state and driver, or a port name with no queue of that name, accepted
 * untested until written. Raw bytes and files go to a queue through EnviaTrabajoCrudo and
 * EnviaArchivo, pages are drawn by ImprimeTexto, and a port's device or file is written with
 * EscribeEnDispositivo. Each queue path, once the job is accepted, ends in ConfirmaTrabajo, which
 * cancels a job the queue holds. TextoVisible and lineasAlineadas share the ESC and GS parameter
 * tables to strip printer commands, and MotivoBreve feeds MensajeNoImpreso.
 */
#include "salida.h"

#include "impresoras.h"

#include "platform/db/access.h"

#include <cups/cups.h>

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace print {

namespace {

// Words an errno from opening or writing a device. A number with no wording of its own is shown as
// the number.
QString causaSistema(int numero) {
    switch (numero) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return QStringLiteral("no existe el dispositivo o no está conectado");
    case EACCES:
    case EPERM: return QStringLiteral("no tiene permiso para usar el dispositivo");
    case EBUSY: return QStringLiteral("la impresora está ocupada");
    case EISDIR: return QStringLiteral("es una carpeta, no un dispositivo");
    case EIO: return QStringLiteral("la impresora no respondió (¿apagada, desconectada o sin papel?)");
    case EAGAIN:
    case ETIMEDOUT: return QStringLiteral("la impresora no responde");
    case ENOSPC: return QStringLiteral("no queda espacio en el dispositivo");
    case EROFS: return QStringLiteral("el dispositivo es de solo lectura");
    default: return QStringLiteral("error del sistema número %1").arg(numero);
    }
}

// The same for a plain file (a port redirected to a file): a file, its folder and its disk, never
// "the device"; a refusal names the file or folder that stops this account, with its owner, group
// and mode.
QString causaArchivo(const QString& ruta, int numero) {
    switch (numero) {
    // With O_CREAT a missing file is made, so ENOENT here points to the missing folder, which is
    // named as an absolute path.
    case ENOENT: return QStringLiteral("no existe la carpeta %1").arg(QFileInfo(ruta).absolutePath());
    case EACCES:
    case EPERM: {
        // The text from db::fileWriteProblem, when it is not empty, replaces the generic refusal.
        const QString quien = db::fileWriteProblem(ruta);
        return quien.isEmpty() ? QStringLiteral("no tiene permiso para escribir en el archivo") : quien;
    }
    case EISDIR: return QStringLiteral("es una carpeta, no un archivo");
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    // Any other number takes the device wording.
    default: return causaSistema(numero);
    }
}

}  // namespace

QString TextoErrorSistema(int numero) { return causaSistema(numero); }

Destino ConsultaImpresora(const QString& nombre) {
    Destino d;
    d.nombre = nombre;
    QString error;
    const auto cola = BuscaImpresora(nombre, &error);
    // The port reading applies only when no queue has the name. A port name is accepted even when
    // the spooler could not be asked.
    if (!cola && EsPuerto(nombre)) {
        // A port is written when the job goes; its device is asked then.
        d.puerto = true;
        d.disponible = {true, {}};
        return d;
    }
    if (!cola) {
        // A non-empty `error` means the spooler could not be reached, and that is reported instead
        // of "no such printer".
        d.disponible = {false, error.isEmpty()
                                   ? TextoSinImpresora(nombre)
                                   : error};
        return d;
    }
    return ConsultaCola(*cola);
}

Destino ConsultaCola(const Impresora& cola) {
    Destino d;
    d.nombre = cola.nombre;
    // Only a raw queue takes bytes; any queue with a driver takes pages. A stopped queue is
    // reported as stopped even when it also refuses jobs.
    d.toma = cola.cruda() ? Toma::Bytes : Toma::Paginas;
    // The spooler's own note on the state ("Paused") is English and adds nothing to the state.
    if (cola.detenida)
        d.disponible = {false, QStringLiteral("La cola de impresión %1 está detenida. No se imprimió nada.").arg(cola.nombre)};
    else if (!cola.aceptaTrabajos)
        d.disponible = {false, QStringLiteral("La cola de impresión %1 no acepta trabajos. No se imprimió nada.").arg(cola.nombre)};
    else
        d.disponible = {true, {}};
    return d;
}

QString TextoSinPaginas(const QString& nombre) {
    return QStringLiteral("La impresora %1 es de tickets y no imprime páginas. No se imprimió nada.").arg(nombre);
}

// The checks are the same as in ConsultaImpresora, so a port name passes here.
Resultado RevisaCola(const QString& impresora) { return ConsultaImpresora(impresora).disponible; }

Resultado AdmitePaginas(const QString& impresora) {
    const Destino d = ConsultaImpresora(impresora);
    if (!d.disponible.ok) return d.disponible;
    // A port never takes pages, whatever toma holds.
    if (d.puerto || d.toma != Toma::Paginas)
        return {false, TextoSinPaginas(impresora)};
    return {true, {}};
}

Resultado ConfirmaTrabajo(const QString& impresora, int trabajo) {
    const QByteArray cola = impresora.toUtf8();
    cups_job_t* trabajos = nullptr;
    // Only this user's active jobs on this queue are listed (myjobs is 1).
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, cola.constData(), 1, CUPS_WHICHJOBS_ACTIVE);
    int id = 0;
    ipp_jstate_t estado = IPP_JSTATE_PENDING;
    for (int i = 0; i < n; ++i)
        if (trabajo > 0 ? trabajos[i].id == trabajo : trabajos[i].id > id) {
            id = trabajos[i].id;
            estado = trabajos[i].state;
        }
    cupsFreeJobs(n, trabajos);
    if (id <= 0) return {true, {}};  // printed already
    // A job still pending also counts as held when the queue has since stopped or stopped
    // accepting, because RevisaCola asks the spooler again.
    const bool retenido = estado == IPP_JSTATE_HELD || estado == IPP_JSTATE_STOPPED || !RevisaCola(impresora).ok;
    if (!retenido) return {true, {}};
    // The held job is cancelled so it cannot print later when the queue resumes, which keeps the
    // message that nothing was printed true.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, cola.constData(), id, 0);
    return {false, QStringLiteral("La cola de impresión %1 se detuvo antes de imprimir el trabajo. No se imprimió nada.")
                       .arg(impresora)};
}

namespace {

// Parameter bytes of the ESC/POS commands the code sets and the samples use; an unknown command
// is taken to have none.
int parametrosEsc(QChar c) {
    // The count tells TextoVisible and lineasAlineadas how many bytes after the command letter to
    // skip; for example, ESC a n skips one.
    switch (c.unicode()) {
    case 'p': return 3;
    case 'c': return 2;
    case 'a': case '!': case 'M': case 'd': case 'E': case 'G': case '-': case 't': case 'R':
    case 'J': case 'e': case '3': case 'V': case 'r': case ' ': case '{': case 'U': return 1;
    default: return 0;
    }
}

int parametrosGs(QChar c, QStringView resto) {
    switch (c.unicode()) {
    // GS V takes one byte, or two when it begins with 'A' or 'B'.
    case 'V': return !resto.isEmpty() && (resto[0] == u'A' || resto[0] == u'B') ? 2 : 1;
    case 'L': case 'W': return 2;
    case 'v':  // raster image: "0", mode, width in bytes and height in dots, then the dots
        // A width of 48 bytes (resto[2] 48, resto[3] 0) and a height of 100 dots (resto[4] 100,
        // resto[5] 0) give 6 + 48 × 100 = 4806 characters to skip.
        if (resto.size() >= 6) return 6 + (resto[2].unicode() + 256 * resto[3].unicode()) *
                                          (resto[4].unicode() + 256 * resto[5].unicode());
        // A header cut short swallows the rest of the text.
        return int(resto.size());
    default: return 1;
    }
}

}  // namespace

// Builds the text a person would see on the receipt. ESC and GS sequences are removed whole, and
// other control characters except newline are dropped.
QString TextoVisible(const QString& texto) {
    QString visible;
    visible.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // An ESC or GS as the very last character has no command letter, so it falls through and
        // is dropped as a control character.
        if ((c == QChar(0x1b) || c == QChar(0x1d)) && i + 1 < texto.size()) {
            const QChar orden = texto[i + 1];
            const QStringView resto = QStringView(texto).mid(i + 2);
            const int n = c == QChar(0x1b) ? parametrosEsc(orden) : parametrosGs(orden, resto);
            // Steps past the command letter and its parameters, clamped so that a short sequence
            // at the end cannot run past the text.
            i += 1 + std::min<qsizetype>(n, resto.size());
            continue;
        }
        // Tabs and carriage returns are dropped along with the other control characters.
        if (c.unicode() >= 0x20 || c == QLatin1Char('\n')) visible.append(c);
    }
    return visible;
}

// Turns a full failure message into a clause that can follow a colon. For example, "La impresora
// está ocupada. No se imprimió nada." becomes "la impresora está ocupada".
QString MotivoBreve(QString motivo) {
    motivo = TextoVisible(motivo).simplified();
    for (const QString& fin : {QStringLiteral("No se imprimió nada."), QStringLiteral("No se abrió el cajón.")})
        if (motivo.endsWith(fin)) motivo = motivo.left(motivo.size() - fin.size()).trimmed();
    while (motivo.endsWith(QLatin1Char('.'))) motivo.chop(1);
    // Only a capital followed by a lowercase letter is lowered, so an initialism such as "USB"
    // keeps its case.
    if (motivo.size() > 1 && motivo[0].isUpper() && motivo[1].isLower()) motivo[0] = motivo[0].toLower();
    return motivo;
}

QString MensajeNoImpreso(const DocumentoImpreso& d, const QString& motivo) {
    // With documento "la factura", grabado "se guardó" and falla "no se imprimió", this gives "la
    // factura se guardó, pero no se imprimió", which is then capitalised and followed by ": ", the
    // short cause and a full stop.
    QString texto = d.documento.isEmpty() ? d.falla
                    : d.grabado.isEmpty() ? d.documento + QLatin1Char(' ') + d.falla
                                          : d.documento + QLatin1Char(' ') + d.grabado + QStringLiteral(", pero ") + d.falla;
    if (!texto.isEmpty()) texto[0] = texto[0].toUpper();
    const QString causa = MotivoBreve(motivo);
    texto += causa.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + causa + QStringLiteral(".");
    // The reprint hint is added only when grabado is set.
    if (!d.grabado.isEmpty() && !d.reimpresion.isEmpty()) texto += QLatin1Char(' ') + d.reimpresion;
    return texto;
}

Resultado EnviaTrabajoCrudo(const QString& impresora, const QString& trabajo,
                            const QByteArray& bytes) {
    // A stopped or refusing queue is rejected before any job is created.
    if (const Resultado r = RevisaCola(impresora); !r.ok) return r;
    const QByteArray nombre = impresora.toUtf8();
    const QByteArray titulo = trabajo.toUtf8();
    // The job is built in four steps that must run in this order: create the job, start the
    // document, write the bytes, finish the document.
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, nombre.constData(), titulo.constData(), 0, nullptr);
    if (id <= 0)
        return {false, QStringLiteral("No se pudo crear el trabajo en la impresora %1: %2")
                           .arg(impresora, CausaServicio())};
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nombre.constData(), id, titulo.constData(),
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        // The cause is read before the cancel, because the cancel sets cupsLastError anew.
        const QString e = CausaServicio();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nombre.constData(), id, 0);
        return {false, QStringLiteral("No se pudo enviar el trabajo a la impresora %1: %2").arg(impresora, e)};
    }
    // Empty bytes skip the write, but the document is still finished, so an empty job is sent.
    if (!bytes.isEmpty() &&
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) !=
            HTTP_STATUS_CONTINUE) {
        const QString e = CausaServicio();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, nombre.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nombre.constData(), id, 0);
        return {false, QStringLiteral("No se pudo enviar el trabajo a la impresora %1: %2").arg(impresora, e)};
    }
    // Codes above IPP_STATUS_OK_CONFLICTING mean the spooler refused the finished document.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, nombre.constData()) > IPP_STATUS_OK_CONFLICTING)
        return {false, QStringLiteral("La impresora %1 no aceptó el trabajo: %2").arg(impresora, CausaServicio())};
    // An accepted job still fails if the queue holds it.
    return ConfirmaTrabajo(impresora, id);
}

QByteArray MedioDePagina(const QPageSize& tamano) {
    // The three named sizes get their IPP media names. Any other size is sent as a custom size in
    // whole millimetres; for example, an 80 × 200 mm page gives "Custom.80x200mm".
    switch (tamano.id()) {
    case QPageSize::A4: return "iso_a4_210x297mm";
    case QPageSize::Legal: return "na_legal_8.5x14in";
    case QPageSize::Letter: return "na_letter_8.5x11in";
    default: {
        const QSizeF mm = tamano.size(QPageSize::Millimeter);
        return QStringLiteral("Custom.%1x%2mm").arg(qRound(mm.width())).arg(qRound(mm.height())).toLatin1();
    }
    }
}

Resultado EnviaArchivo(const QString& impresora, const QString& archivo, const QString& trabajo,
                       const std::vector<std::pair<QByteArray, QByteArray>>& opciones) {
    cups_option_t* lista = nullptr;
    int n = 0;
    // cupsAddOption returns the new count, which must be carried into the next call and into
    // cupsFreeOptions.
    for (const auto& [nombre, valor] : opciones) n = cupsAddOption(nombre.constData(), valor.constData(), n, &lista);
    // No queue check comes first here; a refusal shows up as a job id that is not positive.
    const int id = cupsPrintFile(impresora.toUtf8().constData(), QFile::encodeName(archivo).constData(),
                                 trabajo.toUtf8().constData(), n, lista);
    cupsFreeOptions(n, lista);
    if (id <= 0)
        return {false, QStringLiteral("La impresora %1 no aceptó el trabajo: %2. No se imprimió nada.")
                           .arg(impresora, CausaServicio())};
    return ConfirmaTrabajo(impresora, id);
}

Resultado EscribeEnDispositivo(const QString& ruta, const QByteArray& bytes) {
    // open(2) rather than QFile: a device is never created or truncated, only written; a plain
    // file outside /dev (a port redirected to a file) is made when missing, as every file the
    // programs make is made, and appended to.
    const bool archivo = !ruta.startsWith(QLatin1String("/dev/"));
    const QString que = archivo ? QStringLiteral("el archivo") : QStringLiteral("el puerto");
    auto causa = [&](int numero) { return archivo ? causaArchivo(ruta, numero) : causaSistema(numero); };
    // O_CREAT is set only for a file, so a missing device fails to open instead of being made.
    // O_NOCTTY keeps a serial port from becoming the process's controlling terminal.
    const int banderas = O_WRONLY | O_APPEND | O_NOCTTY | (archivo ? O_CREAT : 0);
    const int fd = archivo ? db::openFile(ruta, banderas)
                           : ::open(QFile::encodeName(ruta).constData(), banderas | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before any Qt call can change it.
        const int numero = errno;
        return {false, QStringLiteral("No se pudo abrir %1 %2: %3").arg(que, ruta, causa(numero))};
    }
    qsizetype hecho = 0;
    // Loops until every byte is written, because write can take only part of the buffer. An
    // interrupted call is retried.
    while (hecho < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + hecho, size_t(bytes.size() - hecho));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes is worded as EIO, and errno is read before close can change
            // it.
            const QString e = causa(n < 0 ? errno : EIO);
            ::close(fd);
            return {false, QStringLiteral("No se pudo escribir en %1 %2: %3").arg(que, ruta, e)};
        }
        hecho += n;
    }
    // close can report a deferred write error, so its failure is reported rather than ignored.
    if (::close(fd) != 0) {
        const int numero = errno;
        return {false, QStringLiteral("No se pudo cerrar %1 %2: %3").arg(que, ruta, causa(numero))};
    }
    return {true, {}};
}

namespace {

// The visible lines of a receipt text, each with the alignment the printer gives it: 0 left,
// 1 centred, 2 right, as the last ESC a before or on the line said. A line keeps the alignment its
// first character was printed with, the way the printer lays out a whole line at once.
std::vector<std::pair<QString, int>> lineasAlineadas(const QString& texto) {
    std::vector<std::pair<QString, int>> lineas;
    int alineacion = 0;
    for (const QString& linea : texto.split(QLatin1Char('\n'))) {
        QString visible;
        int propia = alineacion;
        for (qsizetype i = 0; i < linea.size(); ++i) {
            const QChar c = linea[i];
            if ((c == QChar(0x1b) || c == QChar(0x1d)) && i + 1 < linea.size()) {
                const QChar orden = linea[i + 1];
                const QStringView resto = QStringView(linea).mid(i + 2);
                if (c == QChar(0x1b) && orden == QLatin1Char('a') && !resto.isEmpty()) {
                    const ushort n = resto[0].unicode();
                    // The parameter may be the digit or the raw byte, so both "1" and byte 1
                    // centre the text.
                    alineacion = n == '1' || n == 1 ? 1 : n == '2' || n == 2 ? 2 : 0;
                    // A change made before any visible character also applies to this line; a
                    // later change applies only to the lines after it.
                    if (visible.isEmpty()) propia = alineacion;
                }
                const int n = c == QChar(0x1b) ? parametrosEsc(orden) : parametrosGs(orden, resto);
                i += 1 + std::min<qsizetype>(n, resto.size());
                continue;
            }
            // No newline test is needed, because the text was already split on newlines.
            if (c.unicode() >= 0x20) visible.append(c);
        }
        lineas.emplace_back(visible, propia);
    }
    return lineas;
}

}  // namespace

Resultado ImprimeTexto(QPrinter& impresora, const QString& texto, int puntos) {
    // Only output to a native queue is checked and confirmed; output to a file skips both.
    const bool aCola = impresora.outputFormat() == QPrinter::NativeFormat;
    if (aCola)
        if (const Resultado r = AdmitePaginas(impresora.printerName()); !r.ok) return r;
    QPainter pintor;
    if (!pintor.begin(&impresora)) {
        // A printer without a name (none set, no default one) is left out, never said as a hole.
        const QString donde = impresora.printerName().isEmpty() ? impresora.outputFileName() : impresora.printerName();
        return {false, donde.isEmpty() ? QStringLiteral("No se pudo iniciar la impresión.")
                                       : QStringLiteral("No se pudo iniciar la impresión en %1.").arg(donde)};
    }
    QFont fuente = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fuente.setPointSize(puntos);
    pintor.setFont(fuente);
    // y starts one line down because drawText places the text on its baseline.
    const int alto = pintor.fontMetrics().lineSpacing();
    const int fondo = int(impresora.pageLayout().paintRectPixels(impresora.resolution()).height());
    const int ancho = int(impresora.pageLayout().paintRectPixels(impresora.resolution()).width());
    int y = alto;
    for (const auto& [visible, alineacion] : lineasAlineadas(texto)) {
        // The check comes before drawing. With a line spacing of 20 and a page height of 100,
        // lines land at 20 to 100, and the sixth line starts a new page at 20.
        if (y > fondo) {
            if (!impresora.newPage()) {
                pintor.end();
                return {false, QStringLiteral("No se pudo pasar a la página siguiente.")};
            }
            y = alto;
        }
        // The free space is clamped at zero, so a line wider than the page starts at the left edge
        // in every alignment.
        const int libre = std::max(0, ancho - pintor.fontMetrics().horizontalAdvance(visible));
        pintor.drawText(alineacion == 1 ? libre / 2 : alineacion == 2 ? libre : 0, y, visible);
        y += alto;
    }
    if (!pintor.end()) return {false, QStringLiteral("No se pudo terminar la impresión.")};
    // No job id is known here, so ConfirmaTrabajo checks the latest active job of this user on the
    // queue.
    return aCola ? ConfirmaTrabajo(impresora.printerName()) : Resultado{true, {}};
}

}  // namespace print
