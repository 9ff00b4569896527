// One counter terminal run by a shop's account, for the tests of several accounts on one data
// folder (started by the test as that account, with that account's umask):
//   schema_caja_cuenta <branch file> <file password> <terminal> <printer file>...
// Stores a one-line ticket of terminal <terminal> as the counter does, then prints its text through
// the program's one sending routine on each printer file in turn (a port redirected to a file).
// Says on its output "venta <n>" once the sale is stored, "impreso <file>" or "no impreso <file>:
// <message>" for each print, and "otras <n>": the sales of the other terminals it reads.
// Exits 0 once the sale is stored and the others' read; 3 when the branch file cannot be opened
// (the message on its error output), 4 when the sale is not stored, 5 when the others' cannot be read.

#include "printing/envio.h"
#include "sale/documentos.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "uso: %s <archivo> <clave> <terminal> <impresora>...\n", argv[0]);
        return 2;
    }
    const int terminal = args[3].toInt();
    db::Error e;
    auto bd = db::Database::open(args[1], args[2], &e);
    if (!bd) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        return 3;
    }
    db::LockWait espera;
    espera.timeoutMs = 30000;

    sale::DocumentoPorGuardar doc;
    {
        db::WriteTransaction tr(*bd);
        if (!tr.begin(espera, &e, db::WriteScope::MainFile) ||
            !bd->exec(QStringLiteral("INSERT INTO DetalleVenta (Numero, TipoDocto, ClaveProducto, Cantidad, PrecioUnit, "
                                     "Terminal) VALUES (0, 'T', 1, 1, 10, ?)"),
                      {QString::number(terminal)}, &e)) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message));
            return 4;
        }
        doc.Lineas.push_back(bd->lastInsertId());
        doc.Total = 10;
        if (!tr.commit(&e)) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message));
            return 4;
        }
    }
    sale::PorGuardar g;
    g.Clase = sale::ClaseDocumento::Ticket;
    g.Encabezado.Terminal = terminal;
    g.Encabezado.Cliente = QStringLiteral("XAXX010101000");
    g.Encabezado.FormaPagoSel[1] = 1;
    g.Encabezado.ImportesPago[1] = doc.Total;
    g.Documentos.push_back(doc);
    const sale::Guardado r = sale::GuardaDocumento(*bd, g, espera);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error.message));
        return 4;
    }
    std::printf("venta %lld\n", static_cast<long long>(r.NumeroDocumento()));

    for (int i = 4; i < args.size(); ++i) {
        Impresion t;
        t.texto = QStringLiteral("TICKET %1 DE LA TERMINAL %2\n").arg(r.NumeroDocumento()).arg(terminal);
        t.bytes = t.texto.toLatin1();
        const print::Resultado p = EnviaImpresion(args[i], t);
        if (p.ok) std::printf("impreso %s\n", qPrintable(args[i]));
        else std::printf("no impreso %s: %s\n", qPrintable(args[i]), qPrintable(p.error));
    }

    const auto otras = bd->scalar(QStringLiteral("SELECT COUNT(*) FROM Venta WHERE Terminal <> ?"), {terminal}, &e);
    if (!otras) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        return 5;
    }
    std::printf("otras %lld\n", otras->toLongLong());
    return 0;
}
