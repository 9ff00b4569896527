#pragma once
// Every print of the program leaves through Envia (or EnviaImpresion): ticket text, a drawer
// pulse, the printer dialog's sample, a page laid out for the roll (as a raster) and a report's
// pages. It finds what the printer's name stands for: a spooler queue (exact case) and the kind of
// job its driver takes, a device URI followed to the queue that has that device, a port ("LPT1:",
// a device file) written directly, or a file where a file was named as such ("file:/...", a whole
// path outside /dev; one ending in ".pdf" takes pages as a PDF). A bare word that is none of these
// is a missing printer, never a file in the working folder.
// Receipt printers are raw devices: they get bytes, and a page meant for the roll as a raster. A
// printer that takes pages gets a receipt text drawn on the 76 x 279 mm page, never receipt bytes;
// only control codes alone (a drawer pulse) go to it as raw bytes.
// The ticket's three paths, chosen by the branch parameters the way TerminaPrint does (a raw
// spooler job when MetodoImpresion is not 0, a write to the printer's port for a code set other
// than 0, or the printer object) only decide which printer and which bytes; a ticket printer named
// by a port instead of a queue always takes the port path. Every path reports failure to the
// person once and to the caller; nothing is retried.

#include "platform/print/salida.h"
#include "platform/report/report.h"
#include "platform/ui/prompts.h"

#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// One print, as each kind of printer takes it.
struct Impresion {
    QString documento = QStringLiteral("Ticket");  // the spooler job's name
    QByteArray bytes;  // what a printer that passes bytes receives (a raw queue, a port, a file)
    // The receipt text a printer that takes pages draws; with nothing to read in it (a drawer
    // pulse) the bytes go as they are to any printer.
    QString texto;
    // Pages laid out instead of a text: a printer that takes pages prints them; one that passes
    // bytes gets them as a raster when they are laid out for the roll (`rollo`) and refuses them
    // otherwise.
    const report::Request* reporte = nullptr;
    bool rollo = false;
    // Or pages already laid out (a report window's), with the print dialog's settings (copies,
    // range, sides) and the window's stop; never turned into a raster.
    report::Pages* paginas = nullptr;
    QPrinter* ajustes = nullptr;
    const bool* alto = nullptr;
    QWidget* padre = nullptr;  // for the pages' progress window
    // Sent by the printer-object path: the output put in the QPrinter's place
    // (EstableceSalidaImpresor) draws it.
    bool objeto = false;
};
// Sends `i` to `impresora` ("" = the current printer, else the spooler's default) and says nothing.
print::Resultado EnviaImpresion(const QString& impresora, const Impresion& i);
// The same, a failure told to the person (and kept for UltimoFalloImpresion).
bool Envia(const QString& impresora, const Impresion& i, ui::Prompts& avisos);
// Whether `impresora` takes a job now, asked before anything is laid out for it: a missing queue,
// a stopped one, a device URI no queue has.
print::Resultado ImpresoraDisponible(const QString& impresora);
// A report run: to a printer through EnviaImpresion ("" = the spooler's default), any other
// destination (preview, PDF) by the report layer.
bool EnviaReporte(const report::Request& r, QString* error, QWidget* padre = nullptr);
// Makes the report windows' print button send through EnviaImpresion, to where it says for the
// branch's printer name (the system's default only when the branch names none); each program
// calls it once at start-up.
void InstalaRutaReportes();
// The documents of one print (the day's sales: invoices, then tickets) while one of these lives:
// a PDF file printer keeps them all, the first replacing what the file held and each later one
// adding its pages at the end. Outside one, a document sent to a PDF file replaces it.
class ImpresionConjunta {
public:
    ImpresionConjunta();
    ~ImpresionConjunta();
    ImpresionConjunta(const ImpresionConjunta&) = delete;
    ImpresionConjunta& operator=(const ImpresionConjunta&) = delete;
};

// Starts a ticket job on the buffer: looks up the ticket printer (Printer3) and makes it current,
// keeps its port in PuertoTicket, loads the code set and appends its initialise code. Does not
// clear the buffer.
void IniciaPrint();
// True when no ticket printer is named, the named one is installed and takes jobs now, or the
// name is a port; otherwise says so. Asked before a printout is laid out and again when it goes.
bool ImpresoraTicketDisponible(ui::Prompts& avisos);
// A listing (many lines for the roll) needs a receipt printer the branch set: a named ticket
// printer, or the port of a code set. Without one it would end on whatever printer is current
// (the report printer, a roll-sized job of hundreds of pages): says so and false.
bool HayImpresoraListados(ui::Prompts& avisos);
// Sends the buffer; it keeps its text.
bool TerminaPrint(ui::Prompts& avisos);
// Sends any text by the path TerminaPrint would choose; `documento` names the spooler job.
// `crudo`: the text is control codes only (a drawer pulse) and is never drawn on a page; where
// TerminaPrint would take the printer object it goes as a raw job.
bool EnviaPorRutaTicket(const QString& texto, ui::Prompts& avisos,
                        const QString& documento = QStringLiteral("Ticket"), bool crudo = false);

// Port path when `alPuerto` is true, printer-object path otherwise. A missing port means "LPT1:";
// an empty one is set to "LPT1:" in the caller's variable; one trailing ':' is dropped. The port
// path frames the text in condensed print (0F ... CR LF 12); the printer object draws it on the
// current printer's 76 x 279 mm page, or sends it as bytes when that queue has no driver.
bool ImprimeEnPuerto(const QString& texto, QString* puerto, std::optional<bool> alPuerto,
                     ui::Prompts& avisos, const QString& documento = QStringLiteral("Ticket"));
// Spooler path: one raw job named `documento` on the current printer (drawn as a page when that
// queue takes pages).
bool ImprimeDirecto(const QString& documento, const QString& texto, ui::Prompts& avisos);

// The reason the last failed send gave, as its message said it ("" before any failure).
QString UltimoFalloImpresion();
// Runs a print holding back the warnings of its sending paths (other messages pass), so that a
// failure is said once: `aviso` gets the reason as a clause (no control codes, no final period)
// and gives the message shown ("" shows none); with `unoBasta`, a print that failed with no reason
// of a sending path after telling the person itself (a ticket that does not exist) gets no second
// message. After a success the held warnings are shown as they came.
bool ImprimeConUnAviso(ui::Prompts& avisos, const std::function<bool(ui::Prompts&)>& imprime,
                       const std::function<QString(const QString& motivo)>& aviso, bool unoBasta = true);

// The message of a failed print (platform/print): what it names and how it reads.
using print::DocumentoImpreso;
using print::MensajeNoImpreso;
using print::MotivoBreve;
// ImprimeConUnAviso saying MensajeNoImpreso on failure; a document just stored (`grabado`) is
// always told, also after a message of the print's own.
bool ImprimeAvisando(ui::Prompts& avisos, const DocumentoImpreso& d, const std::function<bool(ui::Prompts&)>& imprime);

// The printer object: by default a QPrinter on the current printer. A test (or a preview) may put
// another output in its place; nullptr restores the QPrinter. The function receives the text
// as it would be drawn and the font size in points.
using SalidaImpresor = std::function<print::Resultado(const QString& texto, int puntos)>;
void EstableceSalidaImpresor(SalidaImpresor salida);
