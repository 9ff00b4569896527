// Line adjustments of the sale screen: the discount, quantity and unit-price prompts, the options
// and price lists, the line and generic-product texts, the line details and the generic products.

#include "shell/rutinas_bd.h"
#include "capture_control/ccaptura.h"
#include "sale/ajustes.h"
#include "sale/detalles.h"
#include "sale/forms/frmventa.h"
#include "sale/genericos.h"
#include "shell/descripcion_linea.h"
#include "shell/estado.h"
#include "shell/permisos.h"
#include "shell/texto.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

namespace venta {

namespace {

QString Numero(double v)
{
    // Fifteen significant digits in 'g' form give the prompt defaults without trailing zeros: 12.5
    // shows as "12.5", not "12.500000". An integral value such as 3 shows as "3".
    return QString::number(v, 'g', 15);
}

}  // namespace

// Returns -1 for a line of a recalled document. Otherwise it returns whatever LineaActual gives,
// which is also -1 when the grid has no current row. Every prompt and list below checks for -1
// before writing.
int frmVenta::LineaParaEditar() const
{
    // The lines of a recalled document are what it stored: no prompt or list edits them.
    const int fila = LineaActual();
    return lineas_.guardada(fila) ? -1 : fila;
}

void frmVenta::RedibujaLinea(int fila)
{
    // The model is refreshed before selecting, so the index it builds matches the current line
    // count.
    modeloLineas_->refresca();
    // When lines were removed, the selection falls back to the last line. With no lines left,
    // count()-1 is -1, and SeleccionaLinea ignores that.
    SeleccionaLinea(fila < lineas_.count() ? fila : lineas_.count() - 1);
}

void frmVenta::DescuentoProducto()
{
    // A stored line is refused here, but fila can still be -1 when no row is current. The prompt
    // then shows an empty default, and the rule gets 0 as the line's previous discount.
    if (lineas_.count() == 0 || lineas_.guardada(LineaActual()))
        return;
    const int fila = LineaParaEditar();
    const Linea* l = fila >= 0 ? &lineas_.lineas()[size_t(fila)] : nullptr;
    const QString respuesta =
        prompts().input(QStringLiteral("Teclee el descuento en porcentaje 1-100:"),
                        QStringLiteral("Descuento %"), l ? Numero(l->descuento) : QString());
    // An empty answer leaves the line and the totals untouched.
    if (respuesta.isEmpty())
        return;
    // The rule weighs the typed percentage against the invoice maximum and permission 41. It
    // returns a message to show, a value to write, or neither.
    const Ajuste a = DescuentoLinea(respuesta, l ? l->lDesc : 0, G().MaxDescuentoFact,
                                    shell::TienePermiso(41, false));
    if (!a.mensaje.isEmpty()) {
        prompts().message(a.mensaje, ui::Icon::None);
        capCodigoBarras->SetFocus();
        return;
    }
    if (a.escribe) {
        if (fila < 0) {
            prompts().message(QStringLiteral("Seleccione el producto."), ui::Icon::None);
            return;
        }
        db::Error e;
        // A failed write that carries no message is silent. The line is redrawn either way, so the
        // grid shows what is stored.
        if (!lineas_.escribe(fila, QStringLiteral("Descuento"), a.valor, &e) && !e.message.isEmpty())
            prompts().message(e.message, ui::Icon::None);
        RedibujaLinea(fila);
    }
    // Runs both when a value was written and when the rule chose not to write. Passing true
    // computes the breakdown tooltip before the total text.
    ActualizaTotales(true);
    capCodigoBarras->SetFocus();
}

// Returns false when the rule gave a message, or when the write failed with a message; callers
// then skip their own total update. A failed write with an empty message still returns true.
bool frmVenta::AplicaAjusteLinea(int fila, const QString& columna, const Ajuste& a)
{
    if (!a.mensaje.isEmpty()) {
        prompts().message(a.mensaje, ui::Icon::None);
        capCodigoBarras->SetFocus();
        return false;
    }
    if (a.escribe) {
        db::Error e;
        const bool escrito = lineas_.escribe(fila, columna, a.valor, &e);
        // The redraw comes before the error check, so a refused value is replaced in the grid by
        // the stored one.
        RedibujaLinea(fila);
        if (!escrito && !e.message.isEmpty()) {
            // The line keeps what it had, and the total box shows the lines as they are.
            ActualizaTotales();
            prompts().message(e.message, ui::Icon::None);
            capCodigoBarras->SetFocus();
            return false;
        }
    }
    return true;
}

void frmVenta::AplicaCantidad()
{
    if (lineas_.count() == 0)
        return;
    const int fila = LineaParaEditar();
    if (fila < 0)
        return;
    const Linea& l = lineas_.lineas()[size_t(fila)];
    const QString respuesta = prompts().input(QStringLiteral("Teclee la cantidad a aplicar:"),
                                              QStringLiteral("Cantidad"), Numero(l.cantidad));
    // The answer is passed on even when empty; CantidadLinea decides what that means. Entry mode
    // ("E") and permissions 48 and 49 are the other inputs it weighs.
    const Ajuste a = CantidadLinea(respuesta, modo_ == QLatin1String("E"),
                                   shell::TienePermiso(48, false), shell::TienePermiso(49, false));
    if (!AplicaAjusteLinea(fila, QStringLiteral("Cantidad"), a))
        return;
    ActualizaTotales();
    // The barcode field can be disabled (a recalled ticket disables it), so focus goes there only
    // when it is enabled.
    if (capCodigoBarras->Enabled())
        capCodigoBarras->SetFocus();
}

void frmVenta::AplicaPUnit()
{
    if (lineas_.count() == 0)
        return;
    const int fila = LineaParaEditar();
    if (fila < 0)
        return;
    const Linea& l = lineas_.lineas()[size_t(fila)];
    const QString respuesta =
        prompts().input(QStringLiteral("Teclee el PRECIO UNITARIO a aplicar:"),
                        QStringLiteral("Precio Unitario."), Numero(l.precioUnit));
    // Only the answer and whether the screen is in entry mode decide the unit price; no permission
    // is checked here.
    const Ajuste a = PrecioUnitLinea(respuesta, modo_ == QLatin1String("E"));
    if (!AplicaAjusteLinea(fila, QStringLiteral("PrecioUnit"), a))
        return;
    ActualizaTotales();
    capCodigoBarras->SetFocus();
}

void frmVenta::ActualizaPU()
{
    // While Procesando is set, MarcaLinea and AgregaProducto return at once, so the per-line
    // writes do not re-mark the grid or accept a scan halfway through.
    Procesando = true;
    for (int i = 0; i < lineas_.count(); ++i) {
        db::Error e;
        // Each line's PrecioUnit is reset to its pPrecioUnitD. A failed write is ignored and the
        // loop goes on with the next line.
        lineas_.escribe(i, QStringLiteral("PrecioUnit"), lineas_.lineas()[size_t(i)].pPrecioUnitD, &e);
    }
    // A single refresh after the loop, rather than one per line.
    modeloLineas_->refresca();
    Procesando = false;
}

// A text prompt on the current line: the answer's rule decides what is stored and what is said.
static void TextoDeLinea(frmVenta& f, LineasVenta& lineas, int fila, const QString& columna,
                         const Ajuste& a)
{
    // The message is shown even when the rule also writes, so a notice can accompany a stored
    // text. Write errors are not reported.
    if (!a.mensaje.isEmpty())
        f.prompts().message(a.mensaje, ui::Icon::None);
    if (a.escribe) {
        db::Error e;
        // The text form of the adjustment is stored, not its numeric value.
        lineas.escribe(fila, columna, a.texto, &e);
    }
}

bool frmVenta::PideTextoDeLinea(const QString& columna, const QString& pregunta,
                                const QString& titulo, const QString& defecto,
                                Ajuste (*regla)(const QString&))
{
    const int fila = LineaParaEditar();
    if (lineas_.count() == 0 || fila < 0)
        return false;
    // The raw answer, empty included, goes to the rule; the rule alone decides whether anything is
    // stored.
    const Ajuste a = regla(prompts().input(pregunta, titulo, defecto));
    TextoDeLinea(*this, lineas_, fila, columna, a);
    // The line is redrawn whether or not anything was written.
    RedibujaLinea(fila);
    // Reports whether the rule chose to write, not whether the write succeeded.
    return a.escribe;
}

void frmVenta::EstableceObservacion()
{
    const int fila = LineaParaEditar();
    if (lineas_.count() == 0 || fila < 0)
        return;
    // The current observation is offered as the default, or the word "Observacion" when it is
    // empty.
    const QString actual = lineas_.lineas()[size_t(fila)].observacion;
    PideTextoDeLinea(QStringLiteral("Observacion"),
                     QStringLiteral("Teclee la observación o SN (hasta 120 caracteres):"),
                     QStringLiteral("Obs:"),
                     actual.isEmpty() ? QStringLiteral("Observacion") : actual, ObservacionLinea);
    capCodigoBarras->SetFocus();
}

void frmVenta::EstPUnitProductoVenta()
{
    // The answer, as PrecioVentaES shapes it, is stored in the Observacion column. Focus returns
    // to the barcode field only when the rule chose to write.
    if (PideTextoDeLinea(QStringLiteral("Observacion"),
                         QStringLiteral("Teclee el precio a establecer como precio de venta:"),
                         QString(), QStringLiteral("0.0"), PrecioVentaES))
        capCodigoBarras->SetFocus();
}

void frmVenta::EstableceDescripcion()
{
    PideTextoDeLinea(QStringLiteral("Observacion"),
                     QStringLiteral("Teclee la DESCRIPCIÓN del producto (hasta 60 caracteres):"),
                     QStringLiteral("Descripción."), QStringLiteral("Descripción"),
                     DescripcionGenerico);
}

void frmVenta::EstableceModelo()
{
    // The model goes to Descripcion2; the description prompt above writes Observacion.
    PideTextoDeLinea(QStringLiteral("Descripcion2"),
                     QStringLiteral("Teclee el MODELO/NOMBRE del producto (hasta 20 caracteres):"),
                     QStringLiteral("Modelo:"), QStringLiteral("Modelo"), ModeloGenerico);
}

void frmVenta::ProductoGenericoCapturado()
{
    // The line just captured is the generic product.
    const int fila = agregada_;
    // Runs only when GenAgregar is 1, the row is still in range, and its code is a generic one.
    if (G().GenAgregar != 1 || fila < 0 || fila >= lineas_.count()
        || !shell::EsGenerico(lineas_.lineas()[size_t(fila)].codigo, {}))
        return;
    // The prompts run in a fixed order: description, unit price, model. The sequence is reset
    // first.
    secuencia_.reinicia();
    EstableceDescripcion();
    AplicaPUnit();
    EstableceModelo();
    // The prompts can move the grid's focus, so the current row is highlighted again.
    ResaltaLinea();
}

void frmVenta::AgregaGenericos()
{
    db::Database* bd = base();
    if (!bd)
        return;
    db::Error e;
    // Failure is reported both when the call returns false and when it returns true but leaves an
    // error set.
    if (!venta::AgregaGenericos(*bd, lineas_.lineas(), ivaPantalla_, &e) || !e.ok())
        prompts().message(QStringLiteral("No se pudieron dar de alta los productos genéricos: ")
                              + shell::TextoErrorBD(e),
                          ui::Icon::Critical);
}

QString frmVenta::TextoDetalles(int fila) const
{
    // Out-of-range rows give an empty text, so the detail box is simply cleared.
    if (fila < 0 || fila >= lineas_.count())
        return {};
    // The details come from the line's stored row, filtered by the detail kinds that are switched
    // on.
    return venta::TextoDetalles(lineas_.lineas()[size_t(fila)].fila, detallesActivos_);
}

// --- options list and price list ---

void frmVenta::construyeOpciones()
{
    // The option texts here must match the comparisons in OpcionElegida character for character; a
    // mismatch makes an option do nothing.
    lstOpciones = new QListWidget(this);
    lstOpciones->setObjectName(QStringLiteral("lstOpciones"));
    lstOpciones->addItems({QStringLiteral("ESTABLECER CANTIDAD"),
                           QStringLiteral("ESTABLECER TIPOCAMBIO US"),
                           QStringLiteral("ELEGIR PRECIO1,PRECIO2,PRECIO3"),
                           QStringLiteral("ESTABLECER OBSERVACION")});
    lstOpciones->setGeometry(20, 20, 280, 90);
    lstOpciones->hide();
    lstPrecios = new QListWidget(this);
    lstPrecios->setObjectName(QStringLiteral("lstPrecios"));
    lstPrecios->setGeometry(310, 20, 220, 70);
    lstPrecios->hide();
    // Both clicked and activated are connected, so the mouse and the keyboard both choose.
    connect(lstOpciones, &QListWidget::itemClicked, this, &frmVenta::OpcionElegida);
    connect(lstOpciones, &QListWidget::itemActivated, this, &frmVenta::OpcionElegida);
    connect(lstPrecios, &QListWidget::itemClicked, this, &frmVenta::PrecioElegido);
    connect(lstPrecios, &QListWidget::itemActivated, this, &frmVenta::PrecioElegido);
    // Keys pressed in either list reach frmVenta's event filter.
    lstOpciones->installEventFilter(this);
    lstPrecios->installEventFilter(this);
}

void frmVenta::OpcionElegida(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString opcion = item->text();
    // The list is hidden before the chosen action runs its prompt.
    lstOpciones->hide();
    if (opcion == QLatin1String("ESTABLECER CANTIDAD")) {
        AplicaCantidad();
    } else if (opcion == QLatin1String("ESTABLECER TIPOCAMBIO US")) {
        TipoCambioDolar();
    } else if (opcion == QLatin1String("ELEGIR PRECIO1,PRECIO2,PRECIO3")) {
        // Permission 46 guards both the price list and the document observation; the quantity and
        // exchange-rate options have no check here.
        if (shell::TienePermiso(46, false))
            MuestraPrecios();
    } else if (opcion == QLatin1String("ESTABLECER OBSERVACION")) {
        if (shell::TienePermiso(46, false))
            ObservacionDelDocumento();
    }
}

void frmVenta::TipoCambioDolar()
{
    const QString respuesta =
        prompts().input(QStringLiteral("Teclea el tipo de cambio del Dolar:"),
                        QStringLiteral("Tipo de cambio."), Numero(G().TiposCambio[2]));
    if (db::Database* bd = base()) {
        db::Error e;
        QString mensaje;
        // Three outcomes: a new rate is copied into the shared settings, a message explains a
        // refused answer, or a database error is shown. With no database, nothing is done.
        if (const auto nuevo = ActualizaTipoCambio(*bd, respuesta, &e, &mensaje))
            G().TiposCambio[2] = *nuevo;
        else if (!mensaje.isEmpty())
            prompts().message(mensaje, ui::Icon::Information);
        else if (!e.ok())
            prompts().message(QStringLiteral("No se pudo guardar el tipo de cambio: ") + shell::TextoErrorBD(e),
                              ui::Icon::Critical);
    }
    capCodigoBarras->SetFocus();
}

void frmVenta::ObservacionDelDocumento()
{
    // Whatever the prompt returns replaces the observation, an empty answer included. Saving a
    // quotation stores this text.
    observacionDocumento_ = prompts().input(QStringLiteral("Teclee la observacion: "),
                                            QStringLiteral("Establecer observacion."),
                                            observacionDocumento_);
}

void frmVenta::MuestraPrecios()
{
    // Cleared first, so a refused call leaves no entries from an earlier line.
    lstPrecios->clear();
    const int fila = LineaParaEditar();
    if (lineas_.count() == 0 || fila < 0) {
        lstPrecios->hide();
        return;
    }
    const db::Row& r = lineas_.lineas()[size_t(fila)].fila;
    // Each item reads, for example, "Precio2= 1,234.50", built from the row's Precio1 to Precio3
    // columns.
    for (int n = 1; n <= 3; ++n)
        lstPrecios->addItem(QStringLiteral("Precio%1= ").arg(n)
                            + shell::Formato(r.real(QStringLiteral("Precio%1").arg(n)),
                                             QStringLiteral("#,###,###.00")));
    lstPrecios->show();
    lstPrecios->raise();
    // The focus moves to the list, so arrow keys and Enter choose from it.
    lstPrecios->setFocus();
}

void frmVenta::PrecioElegido(QListWidgetItem* item)
{
    const int fila = LineaParaEditar();
    if (item && fila >= 0) {
        // This relies on the item text built in MuestraPrecios starting with the seven-letter
        // column name.
        const QString columna = item->text().left(7);  // "Precio1", "Precio2" or "Precio3"
        const QVariant precio = lineas_.lineas()[size_t(fila)].fila.value(columna);
        // A null or zero price leaves the line's unit price as it was.
        if (!precio.isNull() && precio.toDouble() != 0) {
            db::Error e;
            lineas_.escribe(fila, QStringLiteral("PrecioUnit"), precio.toDouble(), &e);
            RedibujaLinea(fila);
        }
    }
    // The total is recomputed and the list hidden even when nothing was chosen. Only the total
    // text is updated, not its tooltip.
    txtTotal->setText(CalculaTotal(0, 0));
    lstPrecios->hide();
}

}  // namespace venta
