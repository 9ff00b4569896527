/*
 * Keeps one page route and one target route for the whole program in function-local statics, which
 * setPrintRoute replaces together. printTarget and printRouted defer to them and fall back when
 * they are empty. printChosen paints PDF output itself and hands every other printer to the route.
 */
#include "platform/report/route.h"

#include "platform/report/print.h"

#include <QPrinter>

namespace report {

namespace {
PrintRoute& printRoute() {
    static PrintRoute route;
    return route;
}
TargetRoute& targetRoute() {
    static TargetRoute target;
    return target;
}
}  // namespace

void setPrintRoute(PrintRoute route, TargetRoute target) {
    printRoute() = std::move(route);
    targetRoute() = std::move(target);
}

PrintTarget printTarget(const QString& printer) {
    if (targetRoute())
        return targetRoute()(printer);
    PrintTarget t;
    t.queue = printer;
    return t;
}

bool printRouted(const QString& printer, Pages& pages, QPrinter* settings, QString* error, QWidget* parent,
                 const bool* stop) {
    if (printRoute())
        return printRoute()(printer, pages, settings, error, parent, stop);
    if (error)
        *error = QStringLiteral("La impresión no está disponible en esta ventana. No se imprimió nada.");
    return false;
}

bool printChosen(Pages& pages, QPrinter* printer, QString* error, QWidget* parent, const bool* stop) {
    // A PDF file named in the dialog prints even when no route is installed, since it never
    // reaches printRouted.
    if (printer->outputFormat() == QPrinter::PdfFormat)
        return print(pages, printer, error, parent, stop);
    return printRouted(printer->printerName(), pages, printer, error, parent, stop);
}

}  // namespace report
