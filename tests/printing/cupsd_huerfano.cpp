// A process that starts a print service of the tests' own, says its pid and folder on one line,
// and waits to be killed: the tests kill it as a time limit or a crash would, and look at what is
// left of its service.

#include "cupsd.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto* cupsd = new CupsdPrueba;  // never destroyed: this process only ever ends killed
    QString razon;
    if (!cupsd->inicia(&razon)) {
        std::printf("error %s\n", razon.toUtf8().constData());
        return 1;
    }
    std::printf("%lld %s\n", cupsd->pid(), cupsd->carpeta().toUtf8().constData());
    std::fflush(stdout);
    for (;;) ::pause();
}
