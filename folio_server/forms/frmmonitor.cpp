/*
 * Shows the folio monitor's state and lets the operator change the branch it serves. The
 * constructor builds the widgets, wires the buttons and the checkbox, and redraws the window from
 * Monitor's state on each cambio signal. The output destination comes from the PDF folder when one
 * is set, otherwise from the checkbox, and is pushed to the monitor whenever either changes. A
 * change of branch takes a folder choice, its validation, the branch number and its validation,
 * and a confirmation before Monitor::CambiaRuta runs.
 */
#include "folio_server/forms/frmmonitor.h"

#include "platform/ui/filechooser.h"
#include "shell/rutas.h"

#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvex {

// prompts_ holds a reference, so the Prompts object must outlive the window.
frmMonitor::frmMonitor(const QString& rutaDireccion, ui::Prompts& prompts, QWidget* parent)
    : QWidget(parent), prompts_(prompts), monitor_(rutaDireccion, prompts) {
    setWindowTitle(QStringLiteral("Monitor de Folios."));
    cmdBuscar = new QPushButton(QStringLiteral("Cambiar Ruta...."), this);
    cmdCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    lblAdm = new QLineEdit(QStringLiteral("Administrando..."), this);
    lblAdm->setReadOnly(true);
    lblFolios = new QLabel(QStringLiteral("Folios:"), this);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chkimpresora = new QCheckBox(QStringLiteral("Impresión directa a impresora."), this);
    chkimpresora->setChecked(true);
    Label1 = new QLabel(QStringLiteral("..."), this);
    Label2 = new QLabel(QStringLiteral("Label2"), this);
    lblPendientes = new QLabel(this);
    List1 = new QListWidget(this);

    auto* botones = new QHBoxLayout;
    botones->addWidget(cmdBuscar);
    botones->addStretch();
    botones->addWidget(cmdCerrar);
    auto* estado = new QHBoxLayout;
    estado->addWidget(Label1, 1);
    estado->addWidget(lblPendientes);
    estado->addWidget(Label2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblAdm);
    l->addWidget(lblFolios);
    l->addWidget(DBGrid1, 2);
    l->addWidget(chkimpresora);
    l->addLayout(estado);
    l->addWidget(List1, 1);
    l->addLayout(botones);
    resize(520, 480);

    // cmdBuscar_Click chooses the folder through elige_, which opens a folder chooser starting at
    // `inicio`.
    elige_ = [this](const QString& inicio, const QString& titulo) {
        return ui::QtFileChooser(this).folder(titulo, inicio);
    };
    monitor_.setVentana(this);
    connect(cmdBuscar, &QPushButton::clicked, this, [this] { cmdBuscar_Click(); });
    connect(cmdCerrar, &QPushButton::clicked, this, [this] { cmdCerrar_Click(); });
    connect(chkimpresora, &QCheckBox::toggled, this, [this] { actualizaDestino(); });
    connect(&monitor_, &Monitor::cambio, this, [this] { refresca(); });
    // Runs once here, so the monitor has a destination from the start: the printer, because the
    // box starts checked.
    actualizaDestino();
    definecol1();
}

void frmMonitor::setCarpetaPdf(const QString& carpeta) {
    carpetaPdf_ = carpeta;
    actualizaDestino();
}

// A PDF folder overrides the checkbox; clearing it with an empty string hands control back to the
// box.
void frmMonitor::actualizaDestino() {
    DestinoFactura d;
    if (!carpetaPdf_.isEmpty()) {
        d.destino = report::Destination::Pdf;
        d.carpetaPdf = carpetaPdf_;
    } else {
        d.destino = chkimpresora->isChecked() ? report::Destination::Printer
                                              : report::Destination::Preview;
    }
    monitor_.setDestino(d);
}

void frmMonitor::definecol1() {
    DBGrid1->setColumnCount(3);
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("NumeroFolio"), QStringLiteral("ValorFolio"), QStringLiteral("Descripcion")});
    // The narrow number columns of the old grid (500 and 950 twips), widened to fit their titles.
    const QFontMetrics fm(DBGrid1->horizontalHeader()->font());
    // The old widths give 500/15 = 33 and 950/15 = 63 pixels; each column takes the larger of that
    // and its title's width plus 16.
    DBGrid1->setColumnWidth(0, std::max(500 / 15, fm.horizontalAdvance(QStringLiteral("NumeroFolio")) + 16));
    DBGrid1->setColumnWidth(1, std::max(950 / 15, fm.horizontalAdvance(QStringLiteral("ValorFolio")) + 16));
    DBGrid1->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->horizontalHeader()->setSectionsMovable(false);
    DBGrid1->verticalHeader()->setVisible(false);
}

void frmMonitor::refresca() {
    const EstadoMonitor& e = monitor_.estado();
    // Without an open branch the line keeps its last text, such as the folder just chosen in
    // cmdBuscar_Click.
    if (monitor_.sucursal())
        lblAdm->setText(e.CarpetaSucursal + QStringLiteral(" en ") + e.CarpetaBase);
    Label1->setText(monitor_.aviso());
    Label2->setText(QString::number(e.ContadorTicks));
    lblPendientes->setText(QStringLiteral("En espera: %1").arg(monitor_.Pendientes()));
    const QStringList& log = monitor_.log();
    // Only lines past lineasMostradas_ are added, so each refresh appends new log entries without
    // repeating old ones.
    for (; lineasMostradas_ < log.size(); ++lineasMostradas_) List1->addItem(log.at(lineasMostradas_));

    // Row count follows the folio list; cells are reused and their text is set only when it
    // changed. Only the first three values of each row are shown.
    const db::Rows folios = monitor_.Folios();
    DBGrid1->setRowCount(static_cast<int>(folios.size()));
    for (int i = 0; i < static_cast<int>(folios.size()); ++i) {
        for (int c = 0; c < 3; ++c) {
            const QString t = folios[static_cast<size_t>(i)].value(c).toString();
            QTableWidgetItem* it = DBGrid1->item(i, c);
            if (!it) DBGrid1->setItem(i, c, it = new QTableWidgetItem);
            if (it->text() != t) it->setText(t);
        }
    }
}

void frmMonitor::cmdBuscar_Click() {
    const EstadoMonitor& e = monitor_.estado();
    // The data folder itself is chosen (the one that holds "Base de datos" and "Reports"), and it
    // must hold a readable central file before the branch is asked for.
    const QString elegida = elige_(e.CarpetaBase, QStringLiteral("Carpeta de datos a administrar."));
    if (elegida.isEmpty()) return;  // cancelled: nothing changes
    // Cleans the path and drops any trailing separator before it is shown, validated or stored.
    const QString carpeta = shell::SinSeparadorFinal(QDir::cleanPath(elegida));
    // Shows the chosen folder at once, even if the check below then refuses it.
    lblAdm->setText(QDir::toNativeSeparators(carpeta));
    const QString aviso = ValidaCarpetaDatos(carpeta);
    if (!aviso.isEmpty()) {
        prompts_.message(aviso, ui::Icon::Critical, windowTitle());
        return;
    }
    // Offers the current branch number as the default answer.
    const QString tecleado = prompts_.input(QStringLiteral("Teclee el número de sucursal a administrar"),
                                            QStringLiteral("Número de sucursal."),
                                            QString::number(e.NumSucursal));
    // An empty or cancelled answer leaves everything as it was.
    if (tecleado.trimmed().isEmpty()) return;
    int n = 0;
    QString error;
    if (!ValidaNumeroSucursal(tecleado, &n, &error)) {
        prompts_.message(error, ui::Icon::Warning, windowTitle());
        return;
    }
    // Anything but Yes leaves the monitor untouched.
    if (prompts_.question(QStringLiteral("Se va intentar establecer la nueva ruta a administrar, continuar ?"),
                          QStringLiteral("Confirmar.")) != ui::Answer::Yes)
        return;
    monitor_.CambiaRuta(carpeta, n);
    // Redraws at once so the new branch shows without waiting for the monitor's next signal.
    refresca();
}

void frmMonitor::cmdCerrar_Click() { close(); }

}  // namespace tarvex
