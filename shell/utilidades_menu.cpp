/*
 * Menu actions that act on the shared state G(): moving the invoice number counter of the current
 * branch, reprinting an invoice or ticket by a letter and number, opening a stored PDF invoice,
 * and moving the terminal to another data folder. Dialogs go through the ui::Prompts passed in,
 * and opening a file or choosing a folder can be supplied as functions. The reprint actions live
 * in one function-local object that EstableceReimpresion replaces and AccionesReimpresionActuales
 * reads. RFactura_Click uses whichever actions it is given. CambiaDireccion ends the program once
 * the new folder is written.
 */
#include "shell/utilidades_menu.h"

#include "platform/system/system.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/rutas.h"
#include "shell/servidor_impresion.h"
#include "shell/rutinas_bd.h"
#include "shell/texto.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace shell {

namespace {

// Built on first use, this object holds the reprint actions for the whole run.
// EstableceReimpresion replaces it as a whole.
AccionesReimpresion& acciones() {
    static AccionesReimpresion a;
    return a;
}

}  // namespace

ResultadoFolio EFolioF(ui::Prompts& prompts, const db::LockWait& espera) {
    const int sucursal = G().SucursalActual;
    // The range test comes first, so DescripcionC is indexed only with a branch from 0 to 10.
    if (sucursal < 0 || sucursal > 10 || G().DescripcionC[sucursal].isEmpty() ||
        !ArchivoExiste(RutaBDSucursal(sucursal))) {
        prompts.message(QStringLiteral("No se encontraron los archivos de datos para la sucursal."),
                        ui::Icon::Critical);
        return ResultadoFolio::SinSucursal;
    }
    db::Error e;
    db::Database* bd = BDSucursal(&e);
    if (!bd) {
        MuestraErrorBD(e);
        return ResultadoFolio::Error;
    }
    // Electronic invoices keep their counter in row 8 of Folios, and printed invoices in row 1.
    const int fila = G().FacturaE ? 8 : 1;
    auto valor = bd->scalar(QStringLiteral("SELECT ValorFolio FROM Folios WHERE Numerofolio = ?"), {fila}, &e);
    if (!valor) {
        MuestraErrorBD(e);
        return ResultadoFolio::Error;
    }
    const QString respuesta = prompts.input(
        QStringLiteral("Numero actual de folio: ") + QString::number(valor->toLongLong()) +
            QStringLiteral(", Teclee el numero que sera el actual del folio, la siguiente factura se "
                           "imprimira con el folio que teclee + 1"),
        QStringLiteral("Establecer Folio."));
    // An empty answer ends the action before anything is opened for writing.
    if (respuesta.isEmpty()) return ResultadoFolio::Cancelado;
    const auto nuevo = EnteroTecleado(respuesta);
    if (!nuevo) {
        prompts.message(QString::fromUtf8("El valor que tecleó para el folio no es válido."));
        return ResultadoFolio::NoValido;
    }
    // The highest stored invoice is read inside the same write transaction as the update. A
    // cancelled wait ends the action silently, and other failures are shown.
    db::WriteTransaction tr(*bd);
    if (!tr.begin(espera, &e)) {
        if (e.kind != db::ErrorKind::Cancelled) MuestraErrorBD(e);
        return ResultadoFolio::Error;
    }
    // A new invoice takes the next number after the counter or after the highest invoice stored,
    // whichever is larger: a value below that invoice would change nothing.
    auto guardada = bd->scalar(QStringLiteral("SELECT ifnull(max(Numero), 0) FROM Venta WHERE Tipo = ?"),
                               {G().FacturaE ? QStringLiteral("E") : QStringLiteral("F")}, &e);
    if (!guardada) {
        MuestraErrorBD(e);
        return ResultadoFolio::Error;
    }
    const qint64 ultima = guardada->toLongLong();
    // An equal value is accepted. Example: with invoice 120 stored, typing 119 is refused with a
    // message naming 120 and 121, while typing 120 is accepted.
    if (*nuevo < ultima) {
        prompts.message(QString::fromUtf8("El folio no puede ser menor que %1, el número más alto de las "
                                          "facturas guardadas; la siguiente factura será la %2.")
                            .arg(ultima)
                            .arg(ultima + 1),
                        ui::Icon::Warning);
        return ResultadoFolio::MenorQueGuardado;
    }
    int cambiados = 0;
    if (!bd->exec(QStringLiteral("UPDATE Folios SET ValorFolio = ? WHERE Numerofolio = ?"), {*nuevo, fila},
                  &e, &cambiados) ||
        !tr.commit(&e)) {
        if (e.kind != db::ErrorKind::Cancelled) MuestraErrorBD(e);
        return ResultadoFolio::Error;
    }
    // The commit has already happened here. A counter row that does not exist is still reported as
    // an error, because nothing changed.
    if (cambiados == 0) {
        prompts.message(QStringLiteral("No existe el folio %1 en la tabla Folios.").arg(fila),
                        ui::Icon::Warning);
        return ResultadoFolio::Error;
    }
    prompts.message(QStringLiteral("El valor del folio quedo actualizado a ") + QString::number(*nuevo));
    return ResultadoFolio::Actualizado;
}

// Takes a letter followed by a number. Example: "f123" gives {'F', 123}. Text that is empty, that
// starts with something other than a letter, or whose remainder EnteroTecleado rejects gives
// nothing.
std::optional<Reimpresion> InterpretaReimpresion(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || !t.at(0).isLetter()) return std::nullopt;
    const auto numero = EnteroTecleado(t.mid(1));
    if (!numero) return std::nullopt;
    return Reimpresion{t.at(0).toUpper(), *numero};
}

void EstableceReimpresion(AccionesReimpresion a) { acciones() = std::move(a); }
const AccionesReimpresion& AccionesReimpresionActuales() { return acciones(); }

// An F goes to the print server as request 4 when UsarServidorImp is on, and otherwise to the
// local invoice action. Every other letter reprints a ticket. A missing or failing action is
// reported as Fallo.
ResultadoReimpresion RFactura_Click(ui::Prompts& prompts, const AccionesReimpresion& a) {
    const QString texto = prompts.input(QStringLiteral("Teclee el numero de la factura a reimprimir."),
                                        QStringLiteral("Reimpresion de Factura"));
    if (texto.isEmpty()) return ResultadoReimpresion::Nada;
    const auto r = InterpretaReimpresion(texto);
    if (!r) {
        prompts.message(QString::fromUtf8("Numero de documento no válido."));
        return ResultadoReimpresion::NoValido;
    }
    // Any letter other than F, such as "T15" or "X15", is treated as a ticket.
    const bool factura = r->letra == QLatin1Char('F');
    if (factura && G().UsarServidorImp != 0) {
        if (!a.solicitud || !a.solicitud(4, r->numero)) return ResultadoReimpresion::Fallo;
        return ResultadoReimpresion::Solicitada;
    }
    if (factura) {
        if (!a.factura || !a.factura(r->numero)) return ResultadoReimpresion::Fallo;
        return ResultadoReimpresion::Factura;
    }
    // Tickets never go to the print server, which does not serve them.
    if (!a.ticket || !a.ticket(r->numero)) return ResultadoReimpresion::Fallo;
    return ResultadoReimpresion::Ticket;
}

// The default folder is stored in G(), so later calls and other readers of CarpetaPDF see the same
// value.
QString CarpetaPDFActual() {
    if (G().CarpetaPDF.isEmpty()) G().CarpetaPDF = UnirRuta(QDir::homePath(), QStringLiteral("Output/PDFs"));
    return G().CarpetaPDF;
}

// The typed name gets the prefix CFDI inside the PDF folder: "123.pdf" is looked for as
// CFDI123.pdf. The return is the path that was opened, or "" when the name is refused, the file is
// missing or nothing opens it.
QString openFactE(ui::Prompts& prompts, const std::function<bool(const QString&)>& abre) {
    const QString carpeta = CarpetaPDFActual();
    const QString nombre = prompts.input(QStringLiteral("Teclee el numero de docto a leer."),
                                         QStringLiteral("Leer factura."), QStringLiteral("*.pdf"))
                               .trimmed();
    if (nombre.isEmpty()) return {};
    // Separators, wildcards, a colon and "..", which is rejected separately, are refused. The name
    // can therefore not reach outside the PDF folder.
    static const QRegularExpression prohibidos(QStringLiteral("[/\\\\*?:<>|\"]"));
    if (nombre.contains(prohibidos) || nombre.contains(QStringLiteral(".."))) {
        prompts.message(QString::fromUtf8("El nombre del documento no es válido: teclee solo el nombre "
                                          "del archivo, sin carpetas ni comodines."),
                        ui::Icon::Warning);
        return {};
    }
    const QString ruta = BuscaRuta(UnirRuta(carpeta, QStringLiteral("CFDI") + nombre));
    if (!QFileInfo(ruta).isFile()) {
        prompts.message(QString::fromUtf8("No se encontró el documento ") + QDir::toNativeSeparators(ruta),
                        ui::Icon::Warning);
        return {};
    }
    // The supplied opener is used when one is given. Otherwise the system opens the document.
    const bool abierto = abre ? abre(ruta) : sys::openDocument(ruta);
    if (!abierto) {
        prompts.message(QString::fromUtf8("No hay un programa que abra ") + QDir::toNativeSeparators(ruta),
                        ui::Icon::Warning);
        return {};
    }
    return ruta;
}

// The steps run in this order: choose, check the folder, confirm, write it, close the files,
// switch G(), then read the parameters again. True is returned once the folder is written, even
// when its parameters then fail to load.
bool CambiaDireccion(ui::Prompts& prompts, const std::function<QString(const QString&)>& eligeCarpeta,
                     const QString& rutaApp) {
    const QString elegida = eligeCarpeta ? eligeCarpeta(G().CarpetaDatos) : QString();
    if (elegida.isEmpty()) return false;
    const QString carpeta = SinSeparadorFinal(elegida);
    // A folder without the data files is refused before anything is written, as the start-up
    // recovery refuses it: written, every later start would go to the recovery.
    if (const QString motivo = RevisaCarpetaDatos(carpeta); !motivo.isEmpty()) {
        prompts.message(motivo + QStringLiteral(" No se cambió la carpeta de datos."), ui::Icon::Warning);
        return false;
    }
    if (prompts.question(QDir::toNativeSeparators(carpeta) +
                             QString::fromUtf8(" será la nueva carpeta de datos, continuar ?"),
                         QStringLiteral("Confirmar.")) != ui::Answer::Yes)
        return false;

    // The print server of this application folder follows the terminal to the new folder.
    QString error;
    // A failed write stops the action before any file is closed or G() is changed.
    if (!EscribeCarpetaDatos(rutaApp, carpeta, &error)) {
        prompts.message(error, ui::Icon::Critical);
        return false;
    }
    // The old folder's files are closed before CarpetaDatos changes. Files opened after this point
    // therefore come from the new folder.
    CierraArchivosDeDatos();
    G().CarpetaDatos = carpeta;
    // A folder whose data cannot be read has already been reported, and the program ends.
    if (LeerParametros()) {
        CreaLigasaBDCodigos();
        prompts.message(QString::fromUtf8("El cambio de carpeta de datos quedó hecho. Salga del programa, "
                                          "entre de nuevo y actualice las carpetas de las sucursales."));
    }
    // The program ends on both paths, whether the new folder's parameters loaded or not.
    TerminaPrograma();
    return true;
}

}  // namespace shell
