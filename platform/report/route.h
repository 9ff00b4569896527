#pragma once
// Where a report window's pages go. The window asks the program's sending routine (installed once
// at start-up by the programs, which know what each printer takes) where the branch's printer is
// and sends its pages by it; a PDF file the print dialog names is painted here by print(). The
// window depends on this, this on print(); nothing below knows the window.

#include <functional>

#include <QString>

class QPrinter;
class QWidget;

namespace report {

class Pages;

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

}  // namespace report
