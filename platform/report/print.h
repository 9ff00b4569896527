#pragma once
// Laid-out pages to a printer or a PDF file: the pages a template's layout made, painted on the
// printer's pages (in parts, by several threads, for a long report) and sent to its queue whole.

#include <functional>

#include <QString>

class QPrinter;
class QWidget;

namespace report {

class Pages;
struct Rendered;

// Lays the filled template out on the printer's pages and paints them. Returns the page count.
int paint(const Rendered& rendered, QPrinter* printer);

// Lays out and paints every page on the printer (the pages in its print range), showing
// "Generando página N..." while the pages are laid out and "Generando página N de M..." while they
// are painted, once it takes more than half a second; Esc stops it. A printer queue gets the job
// only once every page is painted, so a stopped run sends nothing. `*stop` set true (by the window
// that started it) stops it too, as does the parent window going away; with `stop` given the
// progress keeps no window from its input, so that window's close box reaches it while it prints.
// False with a Spanish message on failure; false with an empty message when stopped.
// A run of 24 pages or more is painted by several threads at once, each into a part of the file,
// the parts joined in order.
bool print(Pages& pages, QPrinter* printer, QString* error, QWidget* parent = nullptr,
           const bool* stop = nullptr);
// From how many pages on print() paints in parts; 24 unless changed (tests take every report
// through the parts).
void setPaintInPartsFrom(int pages);

// Pages for a printer the person chose (the report window's print dialog) leave through the
// program's sending routine, which knows what each printer takes; it is installed once at start-up.
// It gets the printer's name, the pages and the dialog's settings (copies, range, sides) and
// answers as print() does.
using PrintRoute = std::function<bool(const QString& printer, Pages& pages, QPrinter* settings, QString* error,
                                      QWidget* parent, const bool* stop)>;
// Where the pages of a report window go for the printer name it was given, as that routine says
// before anything is shown: a queue the print dialog opens on (`note` says why it is not the one
// named: the system's default where the branch names none), somewhere that is no queue and takes
// the pages as they come (a PDF file, a queue reached by its device; `where` says it in words), or
// nowhere (`error`, the routine's own message).
struct PrintTarget {
    enum class Kind { Queue, Elsewhere, Refused };
    Kind kind = Kind::Queue;
    QString queue;
    QString note;
    QString where;
    QString error;
};
using TargetRoute = std::function<PrintTarget(const QString& printer)>;
void setPrintRoute(PrintRoute route, TargetRoute target);
// The installed routine's answer for `printer`; none installed: the print dialog on `printer`
// as it is named.
PrintTarget printTarget(const QString& printer);
// The pages to `printer` by the installed routine, with `settings` (copies, range, sides); none
// installed: refused, nothing sent.
bool printRouted(const QString& printer, Pages& pages, QPrinter* settings, QString* error, QWidget* parent = nullptr,
                 const bool* stop = nullptr);
// The pages to the printer the dialog chose: a PDF file named there by print(), a printer by the
// installed route (none installed: refused, nothing sent).
bool printChosen(Pages& pages, QPrinter* printer, QString* error, QWidget* parent = nullptr,
                 const bool* stop = nullptr);

// Sets the printer's page size and margins for the template (a roll is sized to its content).
void preparePrinter(const Rendered& rendered, QPrinter* printer);

}  // namespace report
