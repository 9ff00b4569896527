/*
 * Builds and runs the returns window. The header picks a ticket or invoice and its number. The
 * first tab shows the sold lines above the lines marked for return, with their total, and the
 * second tab lists products already returned from that sale. Each action hands the work to the
 * Devolucion held in dev_ and then redraws from it: MuestraVenta redraws the sale and its earlier
 * returns, and MuestraPendientes redraws the marked lines. The database and prompts fall back to
 * the program's own when none are passed, and closing with marked lines asks before the capture is
 * dropped.
 */
#include "cash/forms/frmdevoluciones.h"

#include "capture_control/ccaptura.h"
#include "cash/devolucion_comprobante.h"
#include "cash/devolucion_guardado.h"
#include "cash/forms/devolucion_controles.h"
#include "platform/ui/prompts.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/forms/formas.h"
#include "shell/avisos.h"
#include "shell/forms/midi.h"
#include "shell/menu.h"
#include "shell/texto.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace caja {

namespace {

// Column widths below are written in twips and divided by this to get pixels: 900 becomes 60
// pixels, 1000 becomes 66 after integer division, and 1500 becomes 100.
constexpr int TwipsPorPixel = 15;
// Grouping pattern handed to shell::Formato for every amount cell and for the return total label.
const QString FormatoMonto = QStringLiteral("#,###,##0.00");

QStandardItem* Texto(const QString& t) { return new QStandardItem(t); }
// Amounts and quantities are right-aligned so their digits line up down the column.
QStandardItem* Monto(double v) {
    auto* i = new QStandardItem(shell::Formato(v, FormatoMonto));
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}
QStandardItem* Cantidad(double v) {
    // The 'g' format with 15 significant digits drops needless decimals, so 3.0 shows as "3" and
    // 2.5 as "2.5".
    auto* i = new QStandardItem(QString::number(v, 'g', 15));
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// Selects the grid's row, or its last one when the row is past the end.
void Selecciona(QTableView* g, int fila) {
    // Example: with 5 rows a request for row 7 selects row 4, and a negative row is raised to 0;
    // an empty grid gets no selection at all.
    const int n = g->model()->rowCount();
    if (n == 0) return;
    g->selectRow(qBound(0, fila, n - 1));
}

}  // namespace

frmDevoluciones::frmDevoluciones(QWidget* parent, db::Database* bd, ui::Prompts* prompts)
    : QWidget(parent), bd_(bd), prompts_(prompts) {
    setObjectName(QStringLiteral("frmDevoluciones"));
    setWindowTitle(QStringLiteral("Devoluciones."));

    auto* raiz = new QVBoxLayout(this);
    auto* cabeza = new QGridLayout();
    raiz->addLayout(cabeza);
    cmbEstatus = new QComboBox(this);
    cmbEstatus->setObjectName(QStringLiteral("cmbEstatus"));
    cmbEstatus->addItems({QStringLiteral("Ticket"), QStringLiteral("Factura")});
    capNumero = kestril::CreaCampoCaptura(this, QStringLiteral("capNumero"), QStringLiteral("Número de documento:"), 10);
    cmdConsultar = new QPushButton(QStringLiteral("&Consultar"), this);
    cmdConsultar->setObjectName(QStringLiteral("cmdConsultar"));
    capCausa = kestril::CreaCampoCaptura(this, QStringLiteral("capCausa"), QString::fromUtf8("Causa de la devolución:"), 100);
    capCausa->setToolTip(QString::fromUtf8("Explica la causa de la devolución."));
    cmbTipoDevolucion = new QComboBox(this);
    cmbTipoDevolucion->setObjectName(QStringLiteral("cmbTipoDevolucion"));
    cmbTipoDevolucion->addItems({QString::fromUtf8("Devolución a Nota crédito"),
                                 QString::fromUtf8("Devolución a EFECTIVO")});
    cabeza->addWidget(new QLabel(QStringLiteral("Tipo Docto:"), this), 0, 0);
    cabeza->addWidget(cmbEstatus, 1, 0);
    // The number and cause fields each span both header rows, and the cause column is the one that
    // stretches with the window.
    cabeza->addWidget(capNumero, 0, 1, 2, 1);
    cabeza->addWidget(cmdConsultar, 1, 2);
    cabeza->addWidget(capCausa, 0, 3, 2, 1);
    cabeza->addWidget(new QLabel(QString::fromUtf8("Devolución como:"), this), 0, 4);
    cabeza->addWidget(cmbTipoDevolucion, 1, 4);
    cabeza->setColumnStretch(3, 1);

    auto* datos = new QGridLayout();
    raiz->addLayout(datos);
    auto etiqueta = [this](const char* nombre) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nombre));
        return l;
    };
    lblNombreCliente = etiqueta("lblNombreCliente");
    lblDescuentoVenta = etiqueta("lblDescuentoVenta");
    lblFechaventa = etiqueta("lblFechaventa");
    lblImporteventa = etiqueta("lblImporteventa");
    datos->addWidget(lblNombreCliente, 0, 0);
    datos->addWidget(lblDescuentoVenta, 0, 1);
    datos->addWidget(lblFechaventa, 1, 0);
    datos->addWidget(lblImporteventa, 1, 1);

    modeloVentas_ = new QStandardItemModel(this);
    modeloDevolucion_ = new QStandardItemModel(this);
    modeloDevueltos_ = new QStandardItemModel(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    raiz->addWidget(SSTab1, 1);

    auto* captura = new QWidget(SSTab1);
    auto* c = new QVBoxLayout(captura);
    gridDetVentas = RejillaLectura(captura, QStringLiteral("gridDetVentas"), modeloVentas_);
    c->addWidget(new QLabel(QStringLiteral("Productos de la venta:"), captura));
    c->addWidget(gridDetVentas, 1);
    auto* marcas = new QHBoxLayout();
    Command1 = new QPushButton(QStringLiteral("Marcar"), captura);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QString::fromUtf8("Marca el producto seleccionado de nuestra lista de productos en la "
                                           "compra, para devolución."));
    Command3 = new QPushButton(QStringLiteral("Desmarcar"), captura);
    Command3->setObjectName(QStringLiteral("Command3"));
    marcas->addWidget(Command1);
    marcas->addWidget(Command3);
    marcas->addStretch(1);
    c->addLayout(marcas);
    gridDetDevolucion = RejillaLectura(captura, QStringLiteral("gridDetDevolucion"), modeloDevolucion_);
    c->addWidget(gridDetDevolucion, 1);
    lblImporteDev = new QLabel(captura);
    lblImporteDev->setObjectName(QStringLiteral("lblImporteDev"));
    auto* totales = new QHBoxLayout();
    totales->addStretch(1);
    totales->addWidget(new QLabel(QString::fromUtf8("Importe de la devolución:"), captura));
    totales->addWidget(lblImporteDev);
    c->addLayout(totales);
    SSTab1->addTab(captura, QStringLiteral("Devolución"));

    auto* anteriores = new QWidget(SSTab1);
    auto* a = new QVBoxLayout(anteriores);
    GridProductosDevueltos = RejillaLectura(anteriores, QStringLiteral("GridProductosDevueltos"), modeloDevueltos_);
    a->addWidget(GridProductosDevueltos);
    SSTab1->addTab(anteriores, QStringLiteral("Productos devueltos"));

    auto* botones = new QHBoxLayout();
    raiz->addLayout(botones);
    auto boton = [this, botones](const char* nombre, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        botones->addWidget(b);
        return b;
    };
    cmdNuevo = boton("cmdNuevo", QStringLiteral("&Nueva Devolucion"));
    cmdGuardar = boton("cmdGuardar", QStringLiteral("&Guardar"));
    cmdBuscar = boton("cmdBuscar", QStringLiteral("&Buscar"));
    botones->addStretch(1);
    cmdCerrar = boton("cmdCerrar", QStringLiteral("&Regresar"));

    connect(cmdConsultar, &QPushButton::clicked, this, [this] { ConsultaVenta(); });
    // Pressing Enter in the number field runs the same query as the Consultar button.
    connect(capNumero, &CCaptura::Enter, this, [this] { ConsultaVenta(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(cmdNuevo, &QPushButton::clicked, this, [this] { NuevaDevolucion(); });
    connect(cmdGuardar, &QPushButton::clicked, this, [this] { cmdGuardar_Click(); });
    connect(cmdBuscar, &QPushButton::clicked, this, [this] { cmdBuscar_Click(); });
    // Regresar only closes the window, so the confirmation in closeEvent still applies.
    connect(cmdCerrar, &QPushButton::clicked, this, [this] { close(); });

    // Headers are set before any rows exist so the grids have their columns when FormatoGrids
    // applies widths; the two Muestra calls then draw whatever dev_ holds at construction.
    FormatoGrids();
    MuestraVenta();
    MuestraPendientes();
}

// Can still return null when no branch file is open, so every caller checks the result before
// using it.
db::Database* frmDevoluciones::bd() const { return bd_ ? bd_ : shell::BDSucursal(); }
ui::Prompts& frmDevoluciones::prompts() const { return prompts_ ? *prompts_ : ui::defaultPrompts(); }

void frmDevoluciones::ConsultaVenta() {
    db::Database* b = bd();
    if (b) {
        // The lookup letter is derived from the document type text, the electronic-invoice setting
        // in G() and the typed number, and that letter is what dev_ queries with.
        const QString letra =
            LetraConsulta(*b, cmbEstatus->currentText(), G().FacturaE, capNumero->Text(), prompts());
        dev_.ConsultaVenta(*b, letra, capNumero->Text(), prompts());
    } else {
        // Without a branch file the capture is reset before the error is shown, so the form never
        // keeps a previous sale on screen.
        dev_.NuevaDevolucion();
        prompts().message(QStringLiteral("No se encontraron los archivos de datos para la sucursal."),
                          ui::Icon::Critical);
    }
    // After any lookup, found or not, the form returns to the first tab and redraws both the sale
    // and the marked lines.
    SSTab1->setCurrentIndex(0);
    MuestraVenta();
    MuestraPendientes();
}

void frmDevoluciones::NuevaDevolucion() {
    dev_.NuevaDevolucion();
    MuestraVenta();
    MuestraPendientes();
}

void frmDevoluciones::Command1_Click() {
    // Nothing can be marked before a sale has been loaded.
    if (dev_.lineas().empty()) return;
    const QModelIndex actual = gridDetVentas->currentIndex();
    // With no current cell, the first sold line is the one offered for marking.
    const int fila = actual.isValid() ? actual.row() : 0;
    // Only the marked-lines grid and its total are redrawn, and only when MarcaLinea reports a
    // change.
    if (dev_.MarcaLinea(fila, prompts())) MuestraPendientes();
}

void frmDevoluciones::Command3_Click() {
    const QModelIndex actual = gridDetDevolucion->currentIndex();
    if (!actual.isValid() || dev_.pendientes().empty()) return;
    const int fila = actual.row();
    // After removal the same row index is selected again, so the following line becomes current.
    // Example: removing row 2 of 3 leaves 2 rows, and qBound picks row 1.
    if (dev_.QuitaLineaDevolucion(fila)) {
        MuestraPendientes();
        Selecciona(gridDetDevolucion, fila);
    }
}

void frmDevoluciones::cmdGuardar_Click() {
    db::Database* b = bd();
    // Saving needs both a branch file and write permission on "mDevoluciones"; otherwise nothing
    // is attempted.
    if (!b || !shell::PuedeEscribir(QStringLiteral("mDevoluciones"), prompts())) return;
    esc_.reinicia();
    // The lock wait writes its progress to status slot 2 and gives up after 30000 ms, that is 30
    // seconds.
    db::LockWait espera = esc_.espera([](const QString& t) { shell::PonEstado(2, t); });
    espera.timeoutMs = 30000;
    // The button stays disabled for the length of the call and is enabled again whatever the
    // outcome.
    cmdGuardar->setEnabled(false);
    // The return kind comes from the combo's text through TipoDevolucionDe, so the item texts set
    // in the constructor must stay in step with it.
    caja::cmdGuardar(*b, dev_, TipoDevolucionDe(cmbTipoDevolucion->currentText()), capCausa->Text(), prompts(),
                     espera);
    cmdGuardar->setEnabled(true);
    MuestraVenta();
    MuestraPendientes();
}

void frmDevoluciones::cmdBuscar_Click() {
    // Reprints an already saved return; without a branch file the click does nothing.
    if (db::Database* b = bd()) ReimprimeDevolucion(*b, prompts());
}

void frmDevoluciones::MuestraVenta() {
    lblNombreCliente->setText(dev_.EtiquetaCliente());
    lblDescuentoVenta->setText(dev_.EtiquetaDescuento());
    lblFechaventa->setText(dev_.EtiquetaFecha());
    lblImporteventa->setText(dev_.EtiquetaImporte());

    // Each redraw empties the model and rebuilds it in the order dev_ gives, then selects the
    // first sold line.
    modeloVentas_->removeRows(0, modeloVentas_->rowCount());
    for (const LineaVendida& l : dev_.lineas())
        modeloVentas_->appendRow({Texto(l.Nombre), Texto(l.Descripcion), Cantidad(l.Cantidad),
                                  Monto(l.PrecioUnit), Monto(l.Importe)});
    Selecciona(gridDetVentas, 0);

    modeloDevueltos_->removeRows(0, modeloDevueltos_->rowCount());
    // Rows of earlier returns are read by column name, and the order here must match the nine
    // headers set in FormatoGrids.
    for (const db::Row& f : dev_.devueltos())
        modeloDevueltos_->appendRow(
            {Texto(f.text(QStringLiteral("ClaveProducto"))), Texto(f.text(QStringLiteral("PDescripcion"))),
             Texto(f.text(QStringLiteral("Nombre"))), Texto(f.text(QStringLiteral("Numero"))),
             Texto(f.text(QStringLiteral("NombreUsuario"))), Texto(f.text(QStringLiteral("Descripcion"))),
             Cantidad(f.real(QStringLiteral("Cantidad"))), Monto(f.real(QStringLiteral("PrecioUnit"))),
             Monto(f.real(QStringLiteral("Importe")))});
    for (QTableView* g : {gridDetVentas, GridProductosDevueltos}) shell::GridLegible(g);
    shell::CabeEnArea(this);
}

void frmDevoluciones::MuestraPendientes() {
    modeloDevolucion_->removeRows(0, modeloDevolucion_->rowCount());
    for (const LineaDevolucion& p : dev_.pendientes())
        modeloDevolucion_->appendRow({Texto(p.Nombre), Texto(p.Descripcion), Cantidad(p.Cantidad),
                                      Monto(p.PUnitario), Monto(p.ImporteCentavos() / 100.0)});
    shell::GridLegible(gridDetDevolucion);
    lblImporteDev->setText(shell::Formato(dev_.Total(), FormatoMonto));
    shell::CabeEnArea(this);
}

void frmDevoluciones::FormatoGrids() {
    const auto encabezados = [](QStandardItemModel* m, const QStringList& t) { m->setHorizontalHeaderLabels(t); };
    encabezados(modeloVentas_, {QStringLiteral("Nombre"), QString::fromUtf8("Descripción"),
                                QStringLiteral("Cantidad"), QStringLiteral("Precio"), QStringLiteral("Importe")});
    encabezados(modeloDevolucion_, {QStringLiteral("Nombre"), QString::fromUtf8("Descripción"),
                                    QStringLiteral("Cantidad"), QStringLiteral("Precio"),
                                    QStringLiteral("Importe")});
    encabezados(modeloDevueltos_, {QStringLiteral("Clave"), QString::fromUtf8("Descripción"),
                                   QStringLiteral("Nombre"), QStringLiteral("Entrada"), QStringLiteral("Usuario"),
                                   QStringLiteral("Concepto"), QStringLiteral("Cantidad"),
                                   QStringLiteral("Precio"), QStringLiteral("Importe")});
    // Columns 2 to 4 hold quantity, price and amount in both first-tab grids; in the
    // returned-products grid the same three are columns 6 to 8.
    for (QTableView* g : {gridDetVentas, gridDetDevolucion}) {
        g->setColumnWidth(2, 900 / TwipsPorPixel);
        g->setColumnWidth(3, 1000 / TwipsPorPixel);
        g->setColumnWidth(4, 1500 / TwipsPorPixel);
    }
    GridProductosDevueltos->setColumnWidth(6, 900 / TwipsPorPixel);
    GridProductosDevueltos->setColumnWidth(7, 1000 / TwipsPorPixel);
    GridProductosDevueltos->setColumnWidth(8, 1500 / TwipsPorPixel);
    for (QTableView* g : {gridDetVentas, gridDetDevolucion, GridProductosDevueltos})
        shell::GridLegible(g);
}

void frmDevoluciones::Activacion() {
    SSTab1->setCurrentIndex(0);
    // Index 1 is the second item added in the constructor.
    cmbTipoDevolucion->setCurrentIndex(1);
    capNumero->SetFocus();
}

void frmDevoluciones::ConectaActivacion(QMdiArea* area) {
    // A null area, or the one already connected, is ignored so repeated calls never add a second
    // connection.
    if (!area || area_ == area) return;
    area_ = area;
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* activa) {
        // The MDI area reports the activated subwindow, which is this form's parent when it is
        // shown inside the MDI area, so activations of other windows are ignored.
        if (activa && activa == parentWidget()) Activacion();
    });
}

void frmDevoluciones::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Activacion runs on every show, not only the first one.
    Activacion();
}

void frmDevoluciones::closeEvent(QCloseEvent* e) {
    // Confirmation is asked only when lines are marked; any answer other than Yes keeps the window
    // open.
    if (!dev_.pendientes().empty() &&
        prompts().question(QString::fromUtf8("Desea cancelar la captura de la Devolución.?")) != ui::Answer::Yes) {
        e->ignore();
        return;
    }
    // An accepted close clears the capture, so the form holds no marked lines after it is closed.
    dev_.NuevaDevolucion();
    e->accept();
}

frmDevoluciones* AbreDevoluciones(shell::MIDI* midi) {
    auto* forma = shell::Forma<frmDevoluciones>();
    // With the main window the form is tied to its MDI area and shown inside it; without one it
    // opens as its own top-level window.
    if (midi) {
        forma->ConectaActivacion(midi->areaMDI());
        midi->MuestraEnMDI(forma);
    } else {
        forma->show();
        forma->activateWindow();
    }
    // Both paths end by putting focus on the number field with the first tab and the cash refund
    // selected.
    forma->Activacion();
    return forma;
}

}  // namespace caja
