// Tarvex: prints the paper invoices the terminals of one branch queue, in number order.

#include "folio_server/configuracion.h"
#include "platform/db/access.h"
#include "folio_server/forms/frmmonitor.h"
#include "platform/ui/al_frente.h"
#include "platform/ui/terminacion.h"
#include "platform/ui/traducciones.h"
#include "platform/system/system.h"
#include "printing/envio.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <fcntl.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tarvex"));
    ui::CargaTraduccionesQt(&app);
    // The machine's shutdown ends it also while its retry question waits for the operator.
    ui::TerminaAPeticionDelSistema();
    // A report window's print button sends by the same routine as every other print.
    InstalaRutaReportes();
    ui::QtPrompts prompts;
    // A terminal starts the server minimised, behind the counter's window.
    const bool iniciadoPorTerminal = qEnvironmentVariableIntValue("TARVEX_MINIMIZADO") == 1;
    tarvex::frmMonitor frm(tarvex::RutaDireccion(tarvex::CarpetaPrograma()), prompts);
    prompts.setParent(&frm);
    // Its questions (a failed print: retry?) come in front of the counter's window.
    ui::PreguntasAlFrente(true);
    // Invoices as PDF files in a folder instead of the printer (checks without a printer).
    frm.setCarpetaPdf(qEnvironmentVariable("TARVEX_PDF"));

    // Another server already serves this data folder and branch: leave it alone, quietly.
    QString falla;
    const tarvex::Arranque arranque = frm.monitor().IniciaMonitor(&falla, iniciadoPorTerminal);
    if (arranque == tarvex::Arranque::YaAtendida) return 0;
    if (arranque == tarvex::Arranque::Falla) {
        // A server that cannot serve ends. It says why where the terminal that started it looks
        // (it has no one at its window: a terminal starts it minimised) and, started by hand, on
        // its window too.
        QFile informe;
        const int fd = db::openFile(sys::printServerReportPath(tarvex::CarpetaPrograma()), O_WRONLY | O_CREAT | O_TRUNC);
        if (fd >= 0 && informe.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) informe.write(falla.toUtf8());
        informe.close();
        QTextStream(stderr) << falla << "\n";
        if (!iniciadoPorTerminal && !ui::TerminacionPedida())
            prompts.message(falla, ui::Icon::Critical, QStringLiteral("Monitor de Folios."));
        return 2;
    }
    if (ui::TerminacionPedida()) return 0;
    frm.monitor().ArrancaTimer();
    if (iniciadoPorTerminal)
        frm.showMinimized();
    else
        frm.show();
    // A request to end that came while the window was being shown.
    if (ui::TerminacionPedida()) return 0;
    return app.exec();
}
