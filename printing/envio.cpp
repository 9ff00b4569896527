#include "printing/envio.h"

#include "platform/db/access.h"
#include "platform/print/codepage850.h"
#include "platform/print/impresoras.h"
#include "platform/print/raster.h"
#include "platform/report/pages.h"
#include "platform/report/pdfjoin.h"
#include "platform/report/print.h"
#include "platform/report/route.h"
#include "printing/impresoraticket.h"
#include "printing/paginarollo.h"
#include "printing/textoticket.h"
#include "shell/estado.h"

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const QString kPuertoPredeterminado = QStringLiteral("LPT1:");

SalidaImpresor& salidaImpresor() {
    static SalidaImpresor s;
    return s;
}

const QString kSinImpresora =
    QStringLiteral("No hay impresora de tickets ni impresora predeterminada. No se imprimió nada.");

QString& ultimoFallo() {
    static QString motivo;
    return motivo;
}

// Every failure of a sending path is told here, so the last reason is known to ImprimeConUnAviso.
void falla(ui::Prompts& avisos, const QString& motivo, const QString& mensaje) {
    ultimoFallo() = motivo;
    avisos.message(mensaje, ui::Icon::Warning);
}

// Holds back the warnings of a print so its failure is said once; other messages pass.
class AvisosRetenidos : public ui::Prompts {
public:
    explicit AvisosRetenidos(ui::Prompts& otro) : otro_(otro) {}
    void message(const QString& text, ui::Icon icon, const QString& title) override {
        if (icon == ui::Icon::Warning || icon == ui::Icon::Critical) {
            retenidos.append({text, icon, title});
        } else {
            otro_.message(text, icon, title);
            ++dichos;
        }
    }
    ui::Answer question(const QString& text, const QString& title, bool cancel, bool defaultNo) override {
        return otro_.question(text, title, cancel, defaultNo);
    }
    QString input(const QString& prompt, const QString& title, const QString& def) override {
        return otro_.input(prompt, title, def);
    }
    struct Mensaje {
        QString texto;
        ui::Icon icono;
        QString titulo;
    };
    QList<Mensaje> retenidos;
    int dichos = 0;  // messages that went through

private:
    ui::Prompts& otro_;
};

// The queue the printer-object and spooler paths use: the current printer, else the default one.
QString colaActual() {
    const QString cola = ImpresoraActual();
    return cola.isEmpty() ? print::ImpresoraPredeterminada() : cola;
}

// The receipt page of the printer object.
const QPageSize& paginaTicket() {
    static const QPageSize tamano(QSizeF(76, 279), QPageSize::Millimeter, QStringLiteral("Ticket"));
    return tamano;
}

// What a printer's name stands for.
struct Salida {
    enum Clase { Cola, Dispositivo, Archivo } clase = Cola;
    QString nombre;  // the queue, or the path written
    print::Toma toma = print::Toma::Bytes;
    print::Resultado disponible{true, {}};
};

Salida deCola(const print::Impresora& cola) {
    const print::Destino d = print::ConsultaCola(cola);
    return {Salida::Cola, cola.nombre, d.toma, d.disponible};
}

Salida resuelve(const QString& impresora, bool objeto = false) {
    Salida s;
    const QString nombre = impresora.trimmed().isEmpty() ? colaActual() : impresora;
    if (nombre.isEmpty()) {
        // The printer object a test (or a preview) put in place of the queue draws the page.
        if (objeto && salidaImpresor()) s.toma = print::Toma::Paginas;
        else s.disponible = {false, kSinImpresora};
        return s;
    }
    QString error;
    if (const auto cola = print::BuscaImpresora(nombre, &error)) return deCola(*cola);
    if (!print::EsPuerto(nombre)) {
        s.disponible = {false, error.isEmpty() ? print::TextoSinImpresora(nombre)
                                               : QStringLiteral("No se pudo buscar la impresora \"%1\". %2").arg(nombre, error)};
        return s;
    }
    // A device a queue drives is that queue's: a device URI only the spooler reaches, and a device
    // file of a queue that takes pages or is stopped is not written behind its back.
    error.clear();
    const auto cola = print::ColaDeDispositivo(nombre, ImpresoraActual(), &error);
    if (print::EsUri(nombre)) {
        if (cola) return deCola(*cola);
        s.disponible = {false, error.isEmpty() ? QStringLiteral("Ninguna cola de impresión usa el dispositivo %1. "
                                                                "No se imprimió nada.").arg(nombre)
                                               : error};
        return s;
    }
    if (cola && (!cola->cruda() || cola->detenida || !cola->aceptaTrabajos)) return deCola(*cola);
    s.nombre = print::RutaDePuerto(nombre);
    s.clase = print::EsArchivo(nombre) ? Salida::Archivo : Salida::Dispositivo;
    if (s.clase == Salida::Archivo && s.nombre.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        s.toma = print::Toma::Paginas;
    // A file's folder is asked before anything is laid out or announced: a missing one would fail
    // only once the pages were made.
    if (s.clase == Salida::Archivo)
        if (const QString carpeta = QFileInfo(s.nombre).absolutePath(); !QFileInfo(carpeta).isDir())
            s.disponible = {false, QStringLiteral("No existe la carpeta %1 del archivo %2. No se imprimió nada.")
                                       .arg(carpeta, s.nombre)};
    return s;
}

const QString kSinPreparar = QStringLiteral("No se pudo preparar el trabajo de impresión.");

// Pages refused where `nombre` leads: a plain file is named as the file it is, never a printer.
QString sinPaginas(const Salida& s, const QString& nombre) {
    if (s.clase == Salida::Archivo)
        return QStringLiteral("El archivo %1 no es un PDF: guarda tickets y no imprime páginas. No se imprimió nada.")
            .arg(s.nombre);
    return print::TextoSinPaginas(nombre);
}

// The PDF files a joint print (ImpresionConjunta) has written so far.
struct Conjunta {
    int abiertas = 0;
    QSet<QString> escritos;
};
Conjunta& conjunta() {
    static Conjunta c;
    return c;
}

// One document into the PDF file `ruta`, which `escribe` writes into the file it is given: alone,
// or the first of a joint print, it replaces the file; each later one of that print adds its pages
// at the end, joined beside the file and put in its place whole (a failure leaves what it held).
print::Resultado escribePdf(const QString& ruta, const QString& titulo,
                            const std::function<print::Resultado(const QString& archivo)>& escribe) {
    Conjunta& c = conjunta();
    const QString clave = QFileInfo(ruta).absoluteFilePath();
    if (c.abiertas == 0 || !c.escritos.contains(clave) || !QFileInfo(ruta).isFile()) {
        const print::Resultado r = escribe(ruta);
        if (r.ok && c.abiertas > 0) c.escritos.insert(clave);
        return r;
    }
    QTemporaryDir tmp;
    if (!tmp.isValid()) return {false, kSinPreparar};
    const QString nuevo = tmp.filePath(QStringLiteral("documento.pdf"));
    if (const print::Resultado r = escribe(nuevo); !r.ok) return r;
    const QString noSeAgrego = QStringLiteral("No se pudieron agregar las páginas al archivo PDF %1. No se imprimió nada.").arg(ruta);
    QTemporaryFile unido(ruta + QStringLiteral(".XXXXXX"));
    if (!unido.open()) return {false, noSeAgrego};
    unido.close();
    if (!report::joinPdf({ruta, nuevo}, unido.fileName(), titulo)) return {false, noSeAgrego};
    // The joined file is a new one: made as every file is, whoever made the one it replaces.
    if (!db::giveNewFileMode(unido.fileName())) return {false, noSeAgrego};
    if (std::rename(QFile::encodeName(unido.fileName()).constData(), QFile::encodeName(ruta).constData()) != 0)
        return {false, noSeAgrego};
    unido.setAutoRemove(false);
    return {true, {}};
}

// A receipt text drawn on the printer object's 76 x 279 mm page, the condensed-print code on a line
// of its own: into the PDF file named, or into one sent whole to the queue at that size.
print::Resultado dibujaPagina(const Salida& s, const Impresion& i) {
    const QString pagina = QString(QChar(0x0f)) + QLatin1Char('\n') + i.texto + QLatin1Char('\n');
    if (const SalidaImpresor& propia = salidaImpresor()) return propia(pagina, TamanoFuenteTicket());
    auto dibuja = [&](const QString& archivo) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(archivo);
        impresora.setPageLayout(QPageLayout(paginaTicket(), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        impresora.setDocName(i.documento);
        impresora.setCreator(QStringLiteral("Quorvel"));
        return print::ImprimeTexto(impresora, pagina, TamanoFuenteTicket());
    };
    if (s.clase == Salida::Archivo) return escribePdf(s.nombre, i.documento, dibuja);
    QTemporaryDir tmp;
    if (!tmp.isValid()) return {false, kSinPreparar};
    const QString archivo = tmp.filePath(QStringLiteral("ticket.pdf"));
    const print::Resultado r = dibuja(archivo);
    if (!r.ok) return r;
    // The roll's page as it is: a driver without that size puts it on its sheet unscaled.
    return print::EnviaArchivo(s.nombre, archivo, i.documento,
                               {{"media", print::MedioDePagina(paginaTicket())}, {"print-scaling", "none"}});
}

// Laid-out pages on a printer that takes pages (a queue with a driver, a PDF file), with the
// settings in `impresora` (copies, range, sides).
print::Resultado imprimePaginas(const Salida& s, report::Pages& paginas, QPrinter& impresora, QWidget* padre,
                                const bool* alto = nullptr) {
    auto imprime = [&]() -> print::Resultado {
        QString error;
        // An empty reason: the person stopped it.
        if (!report::print(paginas, &impresora, &error, padre, alto)) return {false, error};
        return {true, {}};
    };
    if (s.clase == Salida::Archivo) {
        return escribePdf(s.nombre, impresora.docName(), [&](const QString& archivo) {
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(archivo);
            impresora.setCreator(QStringLiteral("Quorvel"));
            return imprime();
        });
    }
    if (impresora.printerName() != s.nombre) impresora.setPrinterName(s.nombre);
    return imprime();
}

// A report's pages, laid out here.
print::Resultado imprimeReporte(const Salida& s, const report::Request& r, QWidget* padre) {
    report::Rendered hecho;
    QString error;
    if (!report::render(r, &hecho, &error)) return {false, error};
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setDocName(r.title);
    impresora.setCopyCount(std::max(1, r.copies));
    report::Pages paginas(hecho);
    return imprimePaginas(s, paginas, impresora, padre);
}

const QString kSinPredeterminada = QStringLiteral("No hay una impresora predeterminada para el reporte.");

// Where a report window's pages go for the printer the branch names (report::PrintTarget): the
// system's default only when it names none.
report::PrintTarget destinoDePaginas(const QString& impresora) {
    report::PrintTarget t;
    QString nombre = impresora;
    if (nombre.trimmed().isEmpty()) {
        nombre = print::ImpresoraPredeterminada();
        if (nombre.isEmpty()) {
            t.kind = report::PrintTarget::Kind::Refused;
            t.error = kSinPredeterminada;
            return t;
        }
        t.note = QStringLiteral("La sucursal no tiene impresora para este reporte: se imprimirá en la impresora "
                                "predeterminada del sistema, %1.").arg(nombre);
    }
    const Salida s = resuelve(nombre);
    if (!s.disponible.ok || s.toma != print::Toma::Paginas) {
        t.kind = report::PrintTarget::Kind::Refused;
        t.error = s.disponible.ok ? sinPaginas(s, nombre) : s.disponible.error;
    } else if (s.clase == Salida::Cola && s.nombre == nombre) {
        t.queue = nombre;
    } else {
        // A PDF file, or a queue named by its device: the pages go there as they are.
        t.kind = report::PrintTarget::Kind::Elsewhere;
        t.where = s.clase == Salida::Archivo ? QStringLiteral("el archivo %1").arg(s.nombre)
                                             : QStringLiteral("la impresora %1 (%2)").arg(s.nombre, nombre);
    }
    return t;
}

}  // namespace

ImpresionConjunta::ImpresionConjunta() { ++conjunta().abiertas; }

ImpresionConjunta::~ImpresionConjunta() {
    if (--conjunta().abiertas == 0) conjunta().escritos.clear();
}

print::Resultado ImpresoraDisponible(const QString& impresora) { return resuelve(impresora).disponible; }

print::Resultado EnviaImpresion(const QString& impresora, const Impresion& i) {
    const Salida s = resuelve(impresora, i.objeto);
    if (!s.disponible.ok) return s.disponible;
    const bool paraLeer = i.reporte || i.paginas || !print::TextoVisible(i.texto).trimmed().isEmpty();
    if (s.nombre.isEmpty() && !paraLeer) return {false, kSinImpresora};
    if (s.toma == print::Toma::Paginas) {
        if (i.paginas) return imprimePaginas(s, *i.paginas, *i.ajustes, i.padre, i.alto);
        if (paraLeer) return i.reporte ? imprimeReporte(s, *i.reporte, i.padre) : dibujaPagina(s, i);
        // A PDF file has no drawer to open.
        if (s.clase == Salida::Archivo) return {true, {}};
    }
    if (i.paginas || (i.reporte && !i.rollo))
        return {false, sinPaginas(s, impresora.isEmpty() ? s.nombre : impresora)};
    QByteArray bytes = i.bytes;
    if (i.reporte) {
        report::Rendered hecho;
        QString error;
        if (!report::render(*i.reporte, &hecho, &error)) return {false, error};
        bytes = PaginaParaImpresoraCruda(hecho, print::PuntosDeRollo(76));
    }
    if (s.clase == Salida::Cola) return print::EnviaTrabajoCrudo(s.nombre, i.documento, bytes);
    return print::EscribeEnDispositivo(s.nombre, bytes);
}

bool Envia(const QString& impresora, const Impresion& i, ui::Prompts& avisos) {
    const print::Resultado r = EnviaImpresion(impresora, i);
    if (!r.ok) falla(avisos, r.error, r.error);
    return r.ok;
}

bool EnviaReporte(const report::Request& r, QString* error, QWidget* padre) {
    if (r.destination != report::Destination::Printer) return report::run(r, error, padre);
    const QString impresora = r.printer.isEmpty() ? print::ImpresoraPredeterminada() : r.printer;
    print::Resultado hecho{false, kSinPredeterminada};
    if (!impresora.isEmpty()) {
        Impresion i;
        i.documento = r.title.isEmpty() ? QStringLiteral("Reporte") : r.title;
        i.reporte = &r;
        i.padre = padre;
        hecho = EnviaImpresion(impresora, i);
    }
    if (!hecho.ok && error) *error = hecho.error;
    return hecho.ok;
}

void InstalaRutaReportes() {
    report::setPrintRoute(
        [](const QString& impresora, report::Pages& paginas, QPrinter* ajustes, QString* error, QWidget* padre,
           const bool* alto) {
            Impresion i;
            i.documento = ajustes->docName().isEmpty() ? QStringLiteral("Reporte") : ajustes->docName();
            i.paginas = &paginas;
            i.ajustes = ajustes;
            i.alto = alto;
            i.padre = padre;
            const print::Resultado r = EnviaImpresion(impresora, i);
            if (!r.ok && error) *error = r.error;
            return r.ok;
        },
        destinoDePaginas);
}

// The ticket printer must exist when one is named: a job for a missing printer is never sent to
// whatever printer happened to be current.
bool ImpresoraTicketDisponible(ui::Prompts& avisos) {
    const QString nombre = G().Printer3;
    if (nombre.isEmpty()) return true;
    const print::Resultado r = ImpresoraDisponible(nombre);
    if (!r.ok) falla(avisos, r.error, r.error);
    return r.ok;
}

bool HayImpresoraListados(ui::Prompts& avisos) {
    if (!G().Printer3.isEmpty() || (G().MetodoImpresion == 0 && G().CodigosPTicket != 0)) return true;
    avisos.message(QStringLiteral("No hay una impresora de tickets configurada. El listado no se imprimió."),
                   ui::Icon::Warning);
    return false;
}

void EstableceSalidaImpresor(SalidaImpresor salida) { salidaImpresor() = std::move(salida); }

void IniciaPrint() {
    QString driver;
    QString puerto;
    // A printer that is not installed leaves no port behind: the port path must not write to the
    // previous printer's device.
    if (ObtenerDatosImpresora(G().Printer3, puerto, driver)) G().PuertoTicket = puerto;
    else if (print::EsPuerto(G().Printer3)) G().PuertoTicket = G().Printer3;
    else if (!G().Printer3.isEmpty()) G().PuertoTicket.clear();
    EstableceCodigosPTicket(G().CodigosPTicket);
    AgregaTextoTicket(CodigosActuales().CodInicio);
}

bool EnviaPorRutaTicket(const QString& texto, ui::Prompts& avisos, const QString& documento, bool crudo) {
    if (!ImpresoraTicketDisponible(avisos)) return false;
    if (print::NombraPuerto(G().Printer3)) {
        QString puerto = G().Printer3;
        return ImprimeEnPuerto(texto, &puerto, true, avisos, documento);
    }
    if (G().MetodoImpresion != 0) return ImprimeDirecto(documento, texto, avisos);
    if (G().CodigosPTicket != 0) return ImprimeEnPuerto(texto, &G().PuertoTicket, true, avisos, documento);
    // Control codes on their own (a drawer pulse) mean nothing drawn on a page.
    if (crudo) return ImprimeDirecto(documento, texto, avisos);
    return ImprimeEnPuerto(texto, nullptr, std::nullopt, avisos, documento);
}

bool TerminaPrint(ui::Prompts& avisos) { return EnviaPorRutaTicket(TextoTicket(), avisos); }

bool ImprimeEnPuerto(const QString& texto, QString* puerto, std::optional<bool> alPuerto,
                     ui::Prompts& avisos, const QString& documento) {
    Impresion i;
    i.documento = documento;
    i.texto = texto;
    if (!alPuerto.value_or(false)) {
        i.bytes = print::aCp850(texto);
        i.objeto = true;
        return Envia(QString(), i, avisos);
    }
    QString nombre = kPuertoPredeterminado;
    if (puerto) {
        if (puerto->isEmpty()) *puerto = kPuertoPredeterminado;
        nombre = *puerto;
    }
    if (nombre.endsWith(QLatin1Char(':'))) nombre.chop(1);
    i.bytes = '\x0f' + print::aCp850(texto) + "\r\n\x12";
    return Envia(nombre, i, avisos);
}

bool ImprimeDirecto(const QString& documento, const QString& texto, ui::Prompts& avisos) {
    Impresion i;
    i.documento = documento;
    i.texto = texto;
    i.bytes = print::aCp850(texto);
    return Envia(QString(), i, avisos);
}

QString UltimoFalloImpresion() { return ultimoFallo(); }

bool ImprimeConUnAviso(ui::Prompts& avisos, const std::function<bool(ui::Prompts&)>& imprime,
                       const std::function<QString(const QString& motivo)>& aviso, bool unoBasta) {
    AvisosRetenidos retenidos(avisos);
    ultimoFallo().clear();
    const bool ok = imprime(retenidos);
    if (ok) {
        for (const auto& m : retenidos.retenidos) avisos.message(m.texto, m.icono, m.titulo);
        return true;
    }
    QString motivo = ultimoFallo();
    if (motivo.isEmpty() && !retenidos.retenidos.isEmpty()) motivo = retenidos.retenidos.front().texto;
    // A print that ended on a message of its own with no sending path's reason ("No se encontró
    // datos del ticket 99") has said its failure: a second message would repeat it.
    if (unoBasta && motivo.isEmpty() && retenidos.dichos > 0) return false;
    if (const QString texto = aviso(MotivoBreve(motivo)); !texto.isEmpty()) avisos.message(texto, ui::Icon::Warning);
    return false;
}

bool ImprimeAvisando(ui::Prompts& avisos, const DocumentoImpreso& d, const std::function<bool(ui::Prompts&)>& imprime) {
    // A document just stored is always told as stored, with the way to print it again.
    return ImprimeConUnAviso(
        avisos, imprime, [&d](const QString& motivo) { return MensajeNoImpreso(d, motivo); }, d.grabado.isEmpty());
}
