#pragma once
// One report run: a template file, the rows of a query, named values, a window title and where it
// goes (a preview window, a printer, a PDF file).
//
// Templates are HTML with Mustache tags, laid out by QTextDocument. Besides the body a template may
// hold, anywhere in the file:
//   <!--page size="Letter" margins="15,12,15,12"-->  size Letter, Legal, A4 or Roll76 (a 76 mm roll,
//                                                   one page as long as the content); margins in
//                                                   millimetres: top, right, bottom, left
//   <!--header--> ... <!--/header-->                 repeated at the top of every page
//   <!--footer--> ... <!--/footer-->                 repeated at the bottom of every page
// The body sees: every named value by its name; the rows as `filas` (each row's fields by name);
// `hay_filas`; `titulo`; whatever the caller puts in `data` (groups, totals). The header and footer
// see the named values, `titulo`, `hay_filas` and the single values of `data` (no lists), with
// `pagina` and `paginas`. Amounts (reals) come formatted "###,##0.00" and dates "dd/mm/yyyy";
// {{name}} escapes the text for HTML.
//
// This run is the top of the report layer, which goes one way, each part on those below it: the
// page types (rendered.h); the layout into pages (pages.h); the print of those pages (print.h);
// where a window's pages go by the program's sending routine (route.h); the report window that
// shows and prints them (preview.h); and this run, which reads the
// template and opens the windows or writes the PDF file (a printer is the sending routine's).

#include "platform/db/database.h"
#include "platform/report/formulas.h"
#include "platform/report/memory.h"
#include "platform/report/print.h"
#include "platform/report/rendered.h"
#include "platform/report/route.h"
#include "platform/report/totals.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

class QDialog;
class QWidget;

namespace report {

enum class Destination { Preview, Printer, Pdf };

struct Request {
    QString templatePath;  // letter case of the folders and the file does not matter
    QString title;         // window title (and the print job's name)
    Formulas formulas;
    db::Rows rows;
    QVariantMap data;  // more values for the template: groups, totals
    Destination destination = Destination::Preview;
    QString printer;   // printer name as the branch gives it; "" = the default printer
    // For a preview window: where the branch's printer is read each time Imprimir is clicked, so a
    // printer corrected meanwhile (in the branch's parameters) is the one used; unset: `printer`.
    std::function<QString()> printerNow;
    QString pdfPath;   // for Destination::Pdf
    int copies = 1;
    // How a failed print from the window is told: the reason in, the message out (naming the
    // document and how to print it again); unset: the reason as it is.
    std::function<QString(const QString& reason)> failureMessage;
};

// The path as it is on disk, each folder and the file matched without regard to case; "" when
// there is no such file.
QString findFile(const QString& path);

// Every name the template at `path` reads, anywhere in it and inside each of its sections (empty
// when it cannot be read): the fields a report's lines need to carry (see OnlyFields).
FieldsRead fieldsRead(const QString& path);

// "No se encontro el archivo: " + path.
QString missingFileMessage(const QString& path);

// Reads the template and checks that it fills in. False with a message when the template is
// missing, cannot be read or does not parse.
bool render(const Request& request, Rendered* out, QString* error = nullptr);

// Runs the report to a preview window or a PDF file; a printer is the program's sending routine's
// (printing/), which knows what each printer takes, and is refused here. A preview window opens
// without blocking (several may be open at once) with its first pages while the rest are laid out,
// and closes by itself; its pages go where that routine says for `printer` (see printTarget): the
// system's default printer only when `printer` is "". False with a Spanish message on failure; false with
// an empty message when the person stopped it.
bool run(const Request& request, QString* error = nullptr, QWidget* parent = nullptr);

// Preview windows currently open. Each one opens a little below and to the right of the one
// opened before it, and those still open when the program quits are closed first, their layout
// stopped and waited for.
QList<QDialog*> openPreviews();

}  // namespace report
