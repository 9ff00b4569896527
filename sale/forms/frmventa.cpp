/*
 * Builds and runs the sales screen for invoices, credit sales, quotations, inventory entries and
 * credit notes; the mode string in G().ModoVenta decides which controls show and what saving does.
 * The constructor builds the widgets and signals in construye, then FormLoad applies the mode and,
 * for a quotation, takes its number in a write transaction, and IniciaDatos binds the line and
 * product sets to the branch database. Methods share G() values (mode, pick, payment) and the
 * flags Procesando and cabeceraGuardada_, which decide whether closing or a new document deletes
 * unsaved lines. Activacion takes the customer, guarantor or product picks handed over through G()
 * when this window becomes the active MDI child. AbreVenta keeps one sales screen open at a time.
 */
#include "sale/forms/frmventa.h"
#include "shell/rutinas_bd.h"

#include "capture_control/ccaptura.h"
#include "sale/detalles.h"
#include "sale/documentos.h"
#include "sale/forms/cierre_venta.h"
#include "sale/forms/frmfacturar.h"
#include "sale/venta_factura.h"
#include "sale/folios.h"
#include "sale/pago.h"
#include "sale/teclas.h"
#include "sale/totales.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/permisos.h"
#include "shell/forms/formas.h"
#include "shell/forms/menuprincipal.h"
#include "shell/forms/midi.h"
#include "shell/texto.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace venta {

namespace {

// Widths are given in twips, as the screen was designed.
int Twips(int t)
{
    // Integer division truncates, e.g. 1905 twips give 127 pixels.
    return t / 15;
}

// What a line field needs to show `texto` whole: the text, its margins and the frame.
int AnchoTexto(const QLineEdit& campo, const QString& texto)
{
    const QMargins m = campo.textMargins();
    const int marco = campo.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &campo);
    // The frame is counted on both sides and 8 more pixels are added as slack.
    return campo.fontMetrics().horizontalAdvance(texto) + m.left() + m.right() + 2 * marco + 8;
}

}  // namespace

// Unknown codes give an empty title; AbreVenta compares the open screen's title with this caption
// to refuse a second mode while one is open.
QString CaptionVenta(const QString& modo)
{
    if (modo == QLatin1String("F"))
        return QStringLiteral("Facturación.");
    if (modo == QLatin1String("VC"))
        return QStringLiteral("Venta a crédito.");
    if (modo == QLatin1String("C"))
        return QStringLiteral("Cotizaciones.");
    if (modo == QLatin1String("E"))
        return QStringLiteral("Entradas a inventario.");
    if (modo == QLatin1String("N"))
        return QStringLiteral("Nota de crédito.");
    return {};
}

// --- the form ---

frmVenta::frmVenta(QWidget* parent, db::Database* base, ui::Prompts* prompts)
    : QWidget(parent), base_(base), prompts_(prompts)
{
    // The same name AbreVenta passes to shell::FormaCargada to find an open sales screen.
    setObjectName(QStringLiteral("frmVenta"));
    // FormLoad sets up and hides controls, so they must exist first.
    construye();
    FormLoad();
    // Another window (the day invoice, a return) may have taken invoice numbers meanwhile.
    shell::AlCerrarseUnaForma(this, [this] { LeeFolioFactura(); });
}

// Shows the last number counter row 1 gave; with no database or a missing row the label keeps its
// text.
void frmVenta::LeeFolioFactura()
{
    // The quotation screen shows its own number, taken as it opened.
    if (modo_ == QLatin1String("C")) {
        // NumeroDocumento is above zero only once FormLoad took the quotation number; before that
        // the label is left as it was.
        if (NumeroDocumento > 0)
            lblRem->setText(sale::TextoRem(sale::ClaseDocumento::Cotizacion, G().PrefijoFact, NumeroDocumento));
        return;
    }
    if (db::Database* bd = base())
        if (auto folio = sale::ValorFolio(*bd, 1))
            lblRem->setText(sale::TextoRemInicial(*folio));
}

frmVenta::~frmVenta() = default;

// The database handed to the constructor wins; otherwise the branch database, which may be null,
// so every caller checks.
db::Database* frmVenta::base()
{
    if (base_)
        return base_;
    return shell::BDSucursal();
}

ui::Prompts& frmVenta::prompts()
{
    return prompts_ ? *prompts_ : ui::defaultPrompts();
}

// Builds top to bottom: customer bar, lines grid, details box, capture row, products grid,
// buttons. The signals are connected only after every widget they touch exists.
void frmVenta::construye()
{
    auto* raiz = new QVBoxLayout(this);

    auto* arriba = new QHBoxLayout;
    lblCliente = new QLabel(QStringLiteral("....."), this);
    lblRem = new QLabel(this);
    cmdCliente = new QPushButton(QStringLiteral("C&liente"), this);
    lblAval = new QLabel(QStringLiteral("Aval:"), this);
    capAval = new QLineEdit(this);
    capAval->setReadOnly(true);
    arriba->addWidget(cmdCliente);
    arriba->addWidget(lblCliente, 1);
    arriba->addWidget(lblAval);
    arriba->addWidget(capAval);
    arriba->addWidget(lblRem);
    raiz->addLayout(arriba);

    DBGrid1 = new QTableView(this);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The model keeps a pointer to lineas_, a member of this form, so it lives as long as the
    // model.
    modeloLineas_ = new ModeloLineas(&lineas_, this);
    DBGrid1->setModel(modeloLineas_);
    QFont cabecera = DBGrid1->horizontalHeader()->font();
    cabecera.setPointSize(10);
    DBGrid1->horizontalHeader()->setFont(cabecera);
    QFont cuerpo = DBGrid1->font();
    // Point size from G().TFuente, 9 when it is zero or negative.
    cuerpo.setPointSize(G().TFuente > 0 ? G().TFuente : 9);
    DBGrid1->setFont(cuerpo);
    raiz->addWidget(DBGrid1, 2);

    txtDetalles = new QTextEdit(this);
    txtDetalles->setReadOnly(true);
    txtDetalles->setMaximumHeight(Twips(1905));
    raiz->addWidget(txtDetalles);

    auto* medio = new QGridLayout;
    lblCodigo = new QLabel(this);
    Label2 = new QLabel(QStringLiteral("Código:"), this);
    QString error;
    QWidget* campo = KestrilCreaControl(kestril::kClaseCCaptura, this, &error);
    capCodigoBarras = static_cast<CCaptura*>(campo);
    capCodigoBarras->setObjectName(QStringLiteral("capCodigoBarras"));
    capCodigoBarras->setMaxLength(0);
    capCodigoBarras->setCaption(QString());
    // The inner line edit of the capture control, used by Timer2 to select the code; the timer's
    // slot checks it for null.
    cajaCodigo = capCodigoBarras->findChild<QLineEdit*>();
    chkDetalles = new QCheckBox(QStringLiteral("Detalles"), this);
    chkSumarinventario = new QCheckBox(QStringLiteral("Sumar a inventario"), this);
    // Checked to match sumarInventario_, which FormLoad sets to true.
    chkSumarinventario->setChecked(true);
    Label3 = new QLabel(QStringLiteral("Descuento %"), this);
    capDescuento = new QLineEdit(QStringLiteral("0"), this);
    capDescuento->setMaximumWidth(60);
    cmbDescuento = new QComboBox(this);
    cmbDescuento->addItems({QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("10"),
                            QStringLiteral("15"), QStringLiteral("20")});
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Kept out of the tab order, so the keyboard stays on the code field.
    Combo1->setFocusPolicy(Qt::NoFocus);
    txtTotal = new QLineEdit(this);
    txtTotal->setReadOnly(true);
    txtTotal->setAlignment(Qt::AlignRight);
    QFont grande = txtTotal->font();
    grande.setPointSize(16);
    grande.setBold(true);
    txtTotal->setFont(grande);
    // Wide enough for the largest total a document may have, every digit shown.
    txtTotal->setMinimumWidth(AnchoTexto(*txtTotal, FormatoTotal(-(shell::kNumeroMaximo - 0.01))));
    lblCProductos = new QLabel(this);
    medio->addWidget(lblCodigo, 0, 0);
    medio->addWidget(Label2, 0, 1);
    medio->addWidget(chkDetalles, 0, 2);
    medio->addWidget(chkSumarinventario, 0, 3);
    medio->addWidget(lblCProductos, 0, 4);
    medio->addWidget(capCodigoBarras, 1, 0, 1, 3);
    medio->addWidget(Label3, 1, 3);
    auto* desc = new QHBoxLayout;
    desc->addWidget(capDescuento);
    desc->addWidget(cmbDescuento);
    medio->addLayout(desc, 1, 4);
    medio->addWidget(txtTotal, 1, 5);
    medio->addWidget(Combo1, 0, 5);
    raiz->addLayout(medio);

    DBGrid2 = new QTableView(this);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid2->verticalHeader()->setDefaultSectionSize(20);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    modeloProductos_ = new ModeloProductos(&productos_, this);
    DBGrid2->setModel(modeloProductos_);
    raiz->addWidget(DBGrid2, 2);

    auto* botones = new QHBoxLayout;
    cmdNuevo = new QPushButton(QStringLiteral("&Nuevo"), this);
    cmdBuscar = new QPushButton(QStringLiteral("&Buscar"), this);
    cmdBorrarP = new QPushButton(QStringLiteral("B&orrar"), this);
    cmdFacturar = new QPushButton(QStringLiteral("&Facturar"), this);
    cmdFacturaE = new QPushButton(QStringLiteral("Factura &E"), this);
    cmdTicket = new QPushButton(QStringLiteral("&Ticket"), this);
    cmdActInv = new QPushButton(QStringLiteral("&Actualizar inventario"), this);
    cmdCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    for (QPushButton* b : {cmdNuevo, cmdBuscar, cmdBorrarP, cmdFacturar, cmdFacturaE, cmdTicket,
                           cmdActInv, cmdCerrar}) {
        // Buttons take no focus when clicked, so typing keeps going to the code field.
        b->setFocusPolicy(Qt::NoFocus);
        botones->addWidget(b);
    }
    raiz->addLayout(botones);

    Timer1 = new QTimer(this);
    // Timer1 fires once, 500 ms after it is started, and runs BuscaProducto; Timer2 selects the
    // typed code 12.5 s after it is started.
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    Timer2 = new QTimer(this);
    Timer2->setSingleShot(true);
    Timer2->setInterval(12500);
    construyeOpciones();

    // Events.
    connect(cmdCliente, &QPushButton::clicked, this, &frmVenta::cmdCliente_Click);
    connect(cmdCerrar, &QPushButton::clicked, this, &frmVenta::cmdCerrar_Click);
    connect(cmdBorrarP, &QPushButton::clicked, this, &frmVenta::cmdBorrarP_Click);
    connect(cmdNuevo, &QPushButton::clicked, this, &frmVenta::cmdNuevo_Click);
    connect(cmdFacturar, &QPushButton::clicked, this, &frmVenta::cmdFacturar_Click);
    connect(cmdFacturaE, &QPushButton::clicked, this, &frmVenta::cmdFacturaE_Click);
    connect(cmdTicket, &QPushButton::clicked, this, &frmVenta::cmdTicket_Click);
    connect(cmdActInv, &QPushButton::clicked, this, &frmVenta::cmdActInv_Click);
    connect(cmdBuscar, &QPushButton::clicked, this, &frmVenta::cmdBuscar_Click);
    connect(capCodigoBarras, &CCaptura::Change, this, &frmVenta::CambioCodigo);
    // A direct connection runs TeclaCodigo inside the emit, so the key is handled before the
    // capture control goes on.
    connect(capCodigoBarras, &CCaptura::KeyDown, this, &frmVenta::TeclaCodigo,
            Qt::DirectConnection);
    connect(Timer1, &QTimer::timeout, this, &frmVenta::BuscaProducto);
    connect(Timer2, &QTimer::timeout, this, [this] {
        if (cajaCodigo)
            cajaCodigo->selectAll();
    });
    // When NumDefDetalles is 0 the details are read from the database on each click, then the box
    // is resized and shows the current line's details.
    connect(chkDetalles, &QCheckBox::clicked, this, [this] {
        if (G().NumDefDetalles == 0)
            if (db::Database* bd = base())
                CargaDetalles(*bd);
        AjustaDetalles();
        txtDetalles->setPlainText(TextoDetalles(LineaActual()));
        capCodigoBarras->SetFocus();
    });
    connect(chkSumarinventario, &QCheckBox::clicked, this,
            [this] { sumarInventario_ = chkSumarinventario->isChecked(); });
    // The discount is read when it is complete (Enter, leaving the field, a save), never while
    // the person is still typing it: what is typed after stays in this field.
    connect(capDescuento, &QLineEdit::returnPressed, this, [this] {
        if (AplicaDescuentoEscrito())
            capCodigoBarras->SetFocus();
    });
    // Leaving the field applies the discount too.
    connect(capDescuento, &QLineEdit::editingFinished, this, &frmVenta::AplicaDescuentoEscrito);
    // A value picked from the list is copied into the field and applied by the same step as a
    // typed one.
    connect(cmbDescuento, &QComboBox::activated, this, [this](int) {
        capDescuento->setText(cmbDescuento->currentText());
        AplicaDescuentoEscrito();
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { MarcaLinea(); });
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this] { prompts().message(QStringLiteral("Datos detallados"), ui::Icon::None); });
    // seleccionGrid_ marks that the product came from the grid, not from a typed code.
    connect(DBGrid2, &QTableView::clicked, this, [this] { seleccionGrid_ = true; });
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] {
        seleccionGrid_ = true;
        selprod();
    });
    // While Procesando is set the product cursor is not moved, but selprod still runs.
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& actual) {
                if (!Procesando && actual.isValid())
                    productos_.move(actual.row());
                selprod();
            });
    // Double clicks, releases and keys on these widgets are handled in eventFilter.
    capCodigoBarras->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(lblCodigo), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(lblCProductos), static_cast<QWidget*>(capAval),
                       static_cast<QWidget*>(DBGrid1), static_cast<QWidget*>(DBGrid2)})
        w->installEventFilter(this);
}

void frmVenta::FormLoad()
{
    // AbreVenta sets G().ModoVenta before the form is created; the value is copied here once.
    modo_ = G().ModoVenta;
    // 1-3: private state and the controls that start hidden.
    sumarInventario_ = true;
    ivaPantalla_ = venta::IVAPantalla(G().PorcentajeIVA);
    intervaloBase_ = intervaloBusqueda_ = 450;
    modoBusqueda_ = 0;
    textoBuscado_.clear();
    // The received amount in G() starts at "0" for each opened screen.
    G().ImporteRecibido = QStringLiteral("0");
    // These start hidden; the mode's branch and the discount setting below show them again.
    chkSumarinventario->setVisible(false);
    CerrandoVenta = 0;
    G().CondicionPagoSel = 0;
    capDescuento->setVisible(false);
    Label3->setVisible(false);
    cmbDescuento->setVisible(false);
    CargarFormasdePago();
    lblAval->setVisible(false);
    capAval->setVisible(false);
    cmdActInv->setVisible(false);
    // 6-7.
    recuperado_ = false;
    // May close the window or end the program when the branch database cannot be opened.
    IniciaDatos();
    G().CodigoProductoSel.clear();
    // Unset keys take the branch parameters' defaults: Ctrl, Alt, T (ticket) and Ctrl, Alt, D.
    auto tecla = [](int valor, int defecto) { return valor != 0 ? valor : defecto; };
    secuencia_ = SecuenciaTeclas(tecla(G().tecla1ticket, 17), tecla(G().tecla2ticket, 18),
                                 tecla(G().tecla3ticket, 84), tecla(G().tecla4ticket, 17),
                                 tecla(G().tecla5ticket, 18), tecla(G().tecla6ticket, 68));
    detallesActivos_ = true;
    // 8: the mode's own set-up. The electronic invoice is a sale of mode F alone, and there it
    // takes the place of the paper invoice when the branch issues electronic invoices.
    cmdFacturaE->setVisible(modo_ == QLatin1String("F") && G().FacturaE);
    if (modo_ == QLatin1String("F")) {
        cmdFacturar->setVisible(!G().FacturaE);
    } else if (modo_ == QLatin1String("VC")) {
        // A credit sale shows the guarantor and saves through cmdActInv, relabelled Guardar.
        lblAval->setVisible(true);
        capAval->setVisible(true);
        cmdNuevo->setEnabled(false);
        cmdFacturar->setEnabled(false);
        cmdTicket->setVisible(false);
        cmdActInv->setVisible(true);
        cmdActInv->setText(QStringLiteral("Guardar"));
    } else if (modo_ == QLatin1String("C")) {
        cmdFacturar->setEnabled(false);
        cmdNuevo->setEnabled(false);
        cmdTicket->setEnabled(false);
        cmdActInv->setVisible(true);
        cmdActInv->setText(QStringLiteral("Genera Cotización"));
        // TipoDocumento "C" tells BorraProd that the lines carry the quotation number.
        TipoDocumento = QStringLiteral("C");
        clienteDocumento_ = QStringLiteral("XAXX010101000");
        // The quotation number is taken as the screen opens.
        if (db::Database* bd = base()) {
            db::Error e;
            sale::Documento doc;
            // The header is built from the current state, then the customer and payment are
            // overwritten.
            sale::DatosEncabezado datos = sale::EncabezadoDesdeEstado();
            // A quotation is addressed to the general public and carries no payment: the amounts
            // of the last sale must not be stored with it.
            datos.Cliente = clienteDocumento_;
            datos.ImportesPago = {};
            // Number and header are stored in one write transaction; when ObtenerFCot or commit
            // fails it is rolled back, NumeroDocumento keeps its earlier value and the screen
            // opens anyway.
            if (bd->beginWrite({}, &e)) {
                if (sale::ObtenerFCot(*bd, 1, datos, doc, &e) && bd->commit(&e)) {
                    NumeroDocumento = doc.NumeroDocumento;
                    LeeFolioFactura();
                    // The quotation is stored from here on: its lines are kept when the
                    // screen closes.
                    cabeceraGuardada_ = true;
                } else
                    bd->rollback();
            }
            // Shown for an error from beginWrite, ObtenerFCot or commit alike.
            if (!e.ok())
                prompts().message(QStringLiteral("No se pudo tomar el número de cotización: ")
                                      + shell::TextoErrorBD(e),
                                  ui::Icon::Critical);
        }
    } else if (modo_ == QLatin1String("E")) {
        cmdFacturar->setEnabled(false);
        cmdNuevo->setEnabled(false);
        cmdBuscar->setEnabled(false);
        cmdCliente->setEnabled(false);
        cmdActInv->setVisible(true);
        chkSumarinventario->setVisible(shell::TienePermiso(53, false));
    } else if (modo_ == QLatin1String("N")) {
        cmdFacturar->setEnabled(false);
        cmdNuevo->setEnabled(false);
        cmdBuscar->setEnabled(false);
        cmdActInv->setVisible(true);
        cmdActInv->setText(QStringLiteral("Guardar Nota"));
    }
    // 9-11.
    const bool verDescuento = G().VerDesctoVenta == 1;
    capDescuento->setVisible(verDescuento);
    Label3->setVisible(verDescuento);
    cmbDescuento->setVisible(verDescuento);
    Procesando = false;
    // Inventory entries use their own grid columns.
    if (modo_ == QLatin1String("E"))
        FormatoGridES();
    else
        FormatoGrid();
    AjustaDetalles();
    ActualizaTotales();
}

// Runs on load and for each new document: resets the pick, the customer and the per-document
// flags.
void frmVenta::IniciaDatos()
{
    modoBusqueda_ = G().BDefault;
    seleccionGrid_ = false;
    lblCliente->setText(QStringLiteral("....."));
    db::Database* bd = base();
    if (!bd) {
        db::Error e;
        // Asked again, this time for the error, to show why the branch file could not be opened.
        shell::BDSucursal(&e);
        // A branch file refused for use: its one message, and the window closes; the program goes
        // on, for the file to be mended from here.
        if (QString rechazo; shell::ArchivoRechazado(shell::RutaBDSucursal(G().SucursalActual), &rechazo)) {
            prompts().message(rechazo, ui::Icon::Critical, QStringLiteral("Archivo de la sucursal"));
            // The close is queued to the event loop, so it happens after the constructor has
            // returned.
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
        prompts().message(
            QStringLiteral("Error al leer datos sucursal, cheque la sucursal por default en "
                           "Parametros de empresa y ejecute una actualizacion de rutas o generacion "
                           "de archivos. ")
                + shell::TextoErrorBD(e),
            ui::Icon::Critical);
        if (shell::TienePermiso(9, false))
            shell::Establecerutaerr();
        // Any other failure to open the branch file ends the program, after the path fix for users
        // holding permission 9.
        shell::TerminaPrograma();
        return;
    }
    // Both sets are bound to the database before the line set is emptied.
    lineas_.setDatabase(bd);
    productos_.setDatabase(bd);
    lineas_.nuevo();
    modeloLineas_->refresca();
    // Product look-up: one step back, then the step lands on the default mode. The set already
    // read is kept while the catalogue is as it was; the stock it shows is read afresh.
    modoBusqueda_ = ModoAntesDeDefault(G().BDefault);
    EstableceBusqueda(!productos_.vigente());
    // An empty catalogue only warns; the screen stays open.
    if (productos_.count() == 0)
        prompts().message(QStringLiteral("El catálogo de productos esta vacío."),
                          ui::Icon::Information);
    LeeFolioFactura();
    FormatoGridP();
    ColocaMTeclas();
    G().SeleccionCatalogo.clear();
    // Quotations keep the same generic customer FormLoad gives them; other modes start with none.
    clienteDocumento_ = modo_ == QLatin1String("C") ? QStringLiteral("XAXX010101000") : QString();
    avalDocumento_.clear();
    ClienteVenta.clear();
    desglosaIVA_ = false;
    // FormLoad's quotation branch runs after this and sets it back to true once the quotation is
    // stored.
    cabeceraGuardada_ = false;
}

void frmVenta::cargaformasdepago()
{
    if (db::Database* bd = base()) {
        db::Error e;
        // Fills G().NombresFormaPago; a failure is reported and loading goes on.
        if (!CargaNombresFormaPago(*bd, G().NombresFormaPago, &e))
            prompts().message(QStringLiteral("Error al leer las formas de pago: ") + shell::TextoErrorBD(e),
                              ui::Icon::Critical);
    }
}

void frmVenta::CargarFormasdePago()
{
    cargaformasdepago();
    Combo1->clear();
    // Each payment form shows its name and carries its code as item data.
    for (const FormaPago& f : ListaFormasPago(G().NombresFormaPago))
        Combo1->addItem(f.nombre, f.codigo);
}

void frmVenta::BorraProd()
{
    // While set, closing, a new document and product-grid cursor moves are held off.
    Procesando = true;
    db::Error e;
    // Only a quotation's own lines carry its number; after any other document was stored,
    // NumeroDocumento is that document's number and its lines must stay.
    const qint64 pendiente =
        modo_ == QLatin1String("C") && TipoDocumento == QLatin1String("C") ? NumeroDocumento : 0;
    lineas_.borraTodas(pendiente, &e);
    modeloLineas_->refresca();
    Procesando = false;
}

// Each mode has its own key help; an unknown mode leaves panel 2 as it was. Only mode F replaces
// the tooltip.
void frmVenta::ColocaMTeclas()
{
    QString texto;
    QString tooltip = tooltipTeclas_;
    if (modo_ == QLatin1String("VC")) {
        texto = QStringLiteral("F2-Busq F5-Crédito F7-Cant F8-Desc F9-TipoPago F4-Observ");
    } else if (modo_ == QLatin1String("F")) {
        texto = QStringLiteral(
            "F2-Busq Ctrl+F1-Opciones F7-Cant F8-Desc F9-TipoPago F4-Observ F12-Ticket");
        tooltip = QStringLiteral(
            "F2-Cambiar Busqueda F8-Descuento F9-TipoPago F4-Observaciones F12 Ticket");
    } else if (modo_ == QLatin1String("E")) {
        texto = QStringLiteral("F2-Busq F7-Cant F4-Establecer Precio Venta");
    } else if (modo_ == QLatin1String("C")) {
        texto = QStringLiteral("F2-Busq F7-Cant F8-Desc F9-Observ");
    } else if (modo_ == QLatin1String("N")) {
        texto = QStringLiteral("F2-Busq F7-Cant F8-Desc F9-Observ F10-PUnit");
    } else {
        return;
    }
    textoTeclas_ = texto;
    tooltipTeclas_ = tooltip;
    shell::PonEstado(2, texto);
    if (auto* midi = qobject_cast<shell::MIDI*>(window())) {
        if (QLabel* panel = midi->etiquetaPanel(2))
            panel->setToolTip(tooltip);
    }
    emit teclasCambiadas(texto, tooltip);
}

// VAT is broken down only for a chosen customer whose key, the part of G().SeleccionCatalogo
// before ';', has 12 or more characters and is not the generic one; e.g. "ABC;Juan" gives a
// 3-character key, so no breakdown. The total is recomputed only when a customer is set.
void frmVenta::CambioCliente()
{
    if (clienteDocumento_.isEmpty() || clienteDocumento_ == QLatin1String(".....")) {
        desglosaIVA_ = false;
    } else {
        const QString clave = G().SeleccionCatalogo.section(QLatin1Char(';'), 0, 0);
        desglosaIVA_ = !(clave.size() < 12 || clienteDocumento_ == QLatin1String("XAXX010101000"));
        txtTotal->setText(CalculaTotal(0, 0));
    }
    if (modo_ == QLatin1String("E"))
        FormatoGridES();
    else
        FormatoGrid();
}

void frmVenta::cmdCliente_Click()
{
    // 2 makes Activacion read the next pick as the customer.
    TipoSeleccion = 2;
    shell::EligeCliente();
}

// Asks only with lines that no save stored; Yes deletes them and allows closing, No keeps the
// screen and returns focus.
bool frmVenta::ConfirmaCierre()
{
    if (lineas_.count() > 0 && !cabeceraGuardada_) {
        if (prompts().question(QStringLiteral("Los datos de sus productos no han sido aplicados, "
                                              "desea continuar ?"),
                               QStringLiteral("Confirmar."))
            != ui::Answer::Yes) {
            capCodigoBarras->SetFocus();
            return false;
        }
        BorraProd();
    }
    return true;
}

// Closing the MDI frame also closes the form, whose closeEvent runs its own checks.
void frmVenta::cmdCerrar_Click()
{
    if (Procesando)
        return;  // a sale is being stored
    if (!ConfirmaCierre())
        return;
    // The frame of the main window closes with the form.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// Order: refuse while storing or when the person keeps the lines, mark closing, stop both timers
// so no search or selection fires afterwards, then restore the status panels only if the close was
// accepted.
void frmVenta::closeEvent(QCloseEvent* e)
{
    // A sale being stored, or pending lines the person wants to keep.
    if (Procesando || !ConfirmaCierre()) {
        e->ignore();
        return;
    }
    CerrandoVenta = 1;
    Timer1->stop();
    Timer2->stop();
    QWidget::closeEvent(e);
    if (!e->isAccepted())
        return;
    // The key help and the ticket notice describe this screen: they go with it.
    if (!textoTeclas_.isEmpty() && shell::UltimoEstado(2) == textoTeclas_) {
        shell::PonEstado(2, QString());
        if (auto* midi = qobject_cast<shell::MIDI*>(window()))
            if (QLabel* panel = midi->etiquetaPanel(2))
                panel->setToolTip(QString());
    }
    // Panel 3 goes back to its earlier text only if nothing replaced this screen's text meanwhile.
    if (estado3Previo_ && shell::UltimoEstado(3) == estado3_)
        shell::PonEstado(3, *estado3Previo_);
}

// Panel 3 remembers what it showed before this screen's first write; empty text restores it. E.g.
// panel shows "X", a call with "Ticket" saves "X" and shows "Ticket", a later empty call shows "X"
// again.
void frmVenta::PonEstadoVenta(int panel, const QString& texto)
{
    if (panel != 3) {
        shell::PonEstado(panel, texto);
        return;
    }
    if (!estado3Previo_)
        estado3Previo_ = shell::UltimoEstado(3);
    estado3_ = texto.isEmpty() ? *estado3Previo_ : texto;
    shell::PonEstado(3, estado3_);
}

void frmVenta::FaltaGuardado(const QString& que)
{
    prompts().message(que + QStringLiteral(": el guardado de este documento aún no está disponible."),
                      ui::Icon::Information);
    capCodigoBarras->SetFocus();
}

// The save commands: each one keeps its own slot; the documents are stored by their own paths.
// VenderPantalla and TicketPantalla run the discount field's step themselves.
void frmVenta::cmdFacturar_Click() { VenderPantalla(*this, sale::TipoFactura); }
// The electronic invoice runs the same sale path as the paper one, with its own document type.
void frmVenta::cmdFacturaE_Click() { VenderPantalla(*this, sale::TipoFacturaE); }
void frmVenta::cmdTicket_Click() { TicketPantalla(*this); }

void frmVenta::cmdNuevo_Click()
{
    // A new document may lose unsaved lines: the question is asked only when lines exist, no save
    // stored them and some are this document's own.
    if (Procesando)
        return;  // a sale is being stored
    // Only lines of this document that no save has stored are lost; a recalled document's stay.
    if (lineas_.count() > 0 && !cabeceraGuardada_ && lineas_.hayPropias()
        && prompts().question(QStringLiteral("Los datos de sus productos no han sido facturados y "
                                             "los perdera, desea continuar ?"),
                              QStringLiteral("Confirmar."))
               != ui::Answer::Yes) {
        capCodigoBarras->SetFocus();
        return;
    }
    // The recall ends before the lines are deleted and the payment is cleared.
    TerminaRecuperacion();
    BorraProd();
    // The payment of the last document goes with it: seller, condition, amount received, slots.
    LimpiaPagoVenta();
    lblRem->clear();
    // An open payment dialog, a direct child, has its received amount and change reset to 0.
    if (auto* dialogo = findChild<frmFacturar*>(QString(), Qt::FindDirectChildrenOnly)) {
        dialogo->txtcantidadp->setText(QStringLiteral("0"));
        dialogo->txtcambio->setText(QStringLiteral("0"));
    }
    PonDescuento(0);
    cmbDescuento->setCurrentIndex(0);
    // Resets the data and, in every mode but C, cabeceraGuardada_.
    IniciaDatos();
    // A new document: capture, delete, discount, recall, sell and client again, as far as the
    // screen's mode has them.
    cmdBorrarP->setEnabled(true);
    capCodigoBarras->setEnabled(true);
    capDescuento->setEnabled(true);
    // E.g. in mode VC search and client are enabled and invoicing is disabled, as FormLoad left
    // it.
    cmdBuscar->setEnabled(modo_ != QLatin1String("E") && modo_ != QLatin1String("N"));
    cmdFacturar->setEnabled(modo_ == QLatin1String("F"));
    cmdCliente->setEnabled(modo_ != QLatin1String("E"));
    ActualizaTotales();
    capCodigoBarras->SetFocus();
}

// Runs when this window becomes active again: clears the kept-search mark, refreshes the date menu
// text and takes any pick handed over in G().
void frmVenta::Activacion()
{
    mantenerBusqueda_ = false;
    QFont f = lblCodigo->font();
    f.setUnderline(false);
    lblCodigo->setFont(f);
    if (auto* midi = qobject_cast<shell::MIDI*>(window()))
        if (QAction* fecha = midi->accion(QStringLiteral("mnFecha")))
            fecha->setText(shell::FechaLarga(QDate::currentDate()));
    // With capture disabled the picks stay in G() for a later activation.
    if (!capCodigoBarras->Enabled()) {
        prompts().message(QStringLiteral("No esta en modo de captura, salga y vuelva a entrar a la "
                                         "pantalla."),
                          ui::Icon::None);
        return;
    }
    capCodigoBarras->SetFocus();
    AjustaDetalles();
    // Each pick is one value handed to this screen and taken once, whatever closed in between: the
    // customer (or guarantor) the screen asked for, and a product the catalogue handed over; one
    // never waits behind the other.
    const QString sel = G().SeleccionCatalogo;
    // A pick reads "key;name", e.g. "ABC;Juan" gives key "ABC" and name "Juan"; without ';'
    // nothing is taken.
    const int corte = sel.indexOf(QLatin1Char(';'));
    // 3 marks a guarantor pick, 2 a customer pick.
    if (TipoSeleccion == 3) {
        if (corte >= 0) {
            capAval->setText(sel.mid(corte + 1));
            avalDocumento_ = sel.left(corte);
        }
    } else if (TipoSeleccion == 2) {
        if (corte >= 0) {
            ClienteVenta = sel.mid(corte + 1);
            clienteDocumento_ = sel.left(corte);
            lblCliente->setText(ClienteVenta);
            CambioCliente();
        }
    }
    if (!G().CodigoProductoSel.isEmpty()) {
        // A product the catalogue handed over is taken once: any later activation (another
        // window closing) must not put it, or a code of this screen's own, in the field again.
        PonCodigo(G().CodigoProductoSel);
        G().CodigoProductoSel.clear();
        seleccionGrid_ = false;
    }
    capCodigoBarras->SetFocus();
    // While the customer picker is still in sight the person may choose again there: the pick
    // stays open, so the customer chosen last is the one the sale keeps.
    if (!SeleccionEnCurso())
        TipoSeleccion = 0;
}

// True only while a customer or guarantor pick is pending and frmClientes is loaded with it and
// its frame both visible.
bool frmVenta::SeleccionEnCurso() const
{
    if (TipoSeleccion != 2 && TipoSeleccion != 3)
        return false;
    QWidget* picker = shell::FormaCargada(QStringLiteral("frmClientes"));
    if (!picker)
        return false;
    // Inside the MDI area the frame is its subwindow; otherwise the picker itself.
    QWidget* marco = qobject_cast<QMdiSubWindow*>(picker->parentWidget()) ? picker->parentWidget() : picker;
    // A picker closing (its close box, Esc) is hidden before its frame goes: the pick is over.
    return marco->isVisible() && picker->isVisible();
}

// Activacion runs only when this window's subwindow becomes active after another one was; e.g.
// from frmClientes back to this screen it runs, a second activation of the same window does not.
void frmVenta::ConectaActivacion(QMdiArea* area)
{
    if (!area)
        return;
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* activa) {
        if (!activa)
            return;  // the main window lost the focus (a dialog): nothing changes here
        auto* propia = qobject_cast<QMdiSubWindow*>(parentWidget());
        const QMdiSubWindow* antes = ultimaActiva_;
        ultimaActiva_ = activa;
        if (activa == propia && antes != propia)
            Activacion();
    });
}

// Double click on the code label toggles keeping the search mode, shown by underline; on Label2 it
// moves the capture area up; releases on the products count and guarantor field show the save
// button's state or open the guarantor picker.
bool frmVenta::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == lblCodigo) {
            mantenerBusqueda_ = !mantenerBusqueda_;
            QFont f = lblCodigo->font();
            f.setUnderline(mantenerBusqueda_);
            lblCodigo->setFont(f);
            return true;
        }
        if (o == Label2) {
            // Details on, the capture area moves up into the details box's place.
            chkDetalles->setChecked(true);
            AjustaDetalles();
            txtDetalles->setPlainText(TextoDetalles(LineaActual()));
            txtDetalles->setVisible(false);
            detallesArriba_ = true;
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == lblCProductos) {
            prompts().message(cmdActInv->isEnabled() ? QStringLiteral("Verdadero")
                                                     : QStringLiteral("Falso"),
                              ui::Icon::None);
            return true;
        }
        if (o == capAval) {
            TipoSeleccion = 3;
            shell::EligeCliente();
            return true;
        }
    }
    // A key the code field's box left unused comes up to the field: the rules have seen it already.
    if (o == capCodigoBarras && e->type() == QEvent::KeyPress)
        return true;
    // Escape hides the options list; losing focus hides the lists unless the focus went to the
    // price list.
    if (o == lstOpciones || o == lstPrecios) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape
            && o == lstOpciones) {
            lstOpciones->hide();
            capCodigoBarras->SetFocus();
            return true;
        }
        if (e->type() == QEvent::FocusOut) {
            if (o == lstOpciones && !lstPrecios->hasFocus())
                lstOpciones->hide();
            if (o == lstPrecios || !lstPrecios->hasFocus())
                lstPrecios->hide();
        }
        return QWidget::eventFilter(o, e);
    }
    if (e->type() == QEvent::KeyPress && (o == DBGrid1 || o == DBGrid2)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter on the products grid picks the product, with ProductoPendiente set to 1 only while
        // selprod runs.
        if (o == DBGrid2 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            seleccionGrid_ = true;
            G().ProductoPendiente = 1;
            selprod();
            G().ProductoPendiente = 0;
            return true;
        }
        // Other grid keys go through TeclaAbajo and are consumed only when it handled them.
        const int codigo = CodigoTecla(k->key());
        if (codigo != 0 && TeclaAbajo(codigo))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

// --- opening from the main menu ---

frmVenta* AbreVenta(shell::MIDI* midi, const QString& modo, ui::Prompts* prompts)
{
    // At most one sales screen: an open one with another title refuses, one with the same title is
    // brought forward.
    ui::Prompts& p = prompts ? *prompts : ui::defaultPrompts();
    const QString caption = CaptionVenta(modo);
    if (auto* abierta = qobject_cast<frmVenta*>(shell::FormaCargada(QStringLiteral("frmVenta")))) {
        if (abierta->windowTitle() != caption) {
            p.message(QStringLiteral("Cierre la pantalla de ") + abierta->windowTitle()
                          + QStringLiteral(" antes de entrar a este proceso."),
                      ui::Icon::None);
            return nullptr;
        }
        G().ModoVenta = modo;
        abierta->setWindowTitle(caption);
        if (midi && qobject_cast<QMdiSubWindow*>(abierta->parentWidget()))
            midi->MuestraEnMDI(abierta);  // to the front
        else
            abierta->activateWindow();
        return abierta;
    }
    // The branch file must exist before the form is created.
    if (!QFile::exists(shell::RutaBDSucursal(G().SucursalActual))) {
        p.message(QStringLiteral("No se encontraron los archivos de datos para la sucursal."),
                  ui::Icon::Critical);
        return nullptr;
    }
    // Set before the form is created here.
    G().ModoVenta = modo;
    auto* forma = shell::Forma<frmVenta>();
    forma->setWindowTitle(caption);
    if (midi) {
        // Connected before showing, so the first activation already runs Activacion.
        forma->ConectaActivacion(midi->areaMDI());
        midi->MuestraEnMDI(forma);
    } else
        forma->show();
    forma->capCodigoBarras->SetFocus();
    return forma;
}

// Four menu entries each open one mode; the inventory entry opens mode E only for users with
// permission 14.
void ConectaMenusVenta(shell::MIDI* midi)
{
    if (!midi)
        return;
    const std::pair<const char*, const char*> items[] = {
        {"Facturar", "F"}, {"Vcredito", "VC"}, {"Cotizaciones", "C"}, {"NotaCredito", "N"}};
    for (const auto& [item, modo] : items) {
        const QString m = QString::fromLatin1(modo);
        midi->AsignaAccion(QString::fromLatin1(item), [midi, m] { AbreVenta(midi, m); });
    }
    midi->AsignaAccion(QStringLiteral("PEInventario"), [midi] {
        if (shell::TienePermiso(14, false))
            AbreVenta(midi, QStringLiteral("E"));
    });
    ConectaUtilidadesMenu(midi);
}

}  // namespace venta
