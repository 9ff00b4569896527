/*
 * Builds the modal printer-choice dialog and hands its result back through the shared
 * G().ImpresoraElegida. The constructor lays out the boxes, fills the list from
 * print::ListaImpresoras with nothing picked, and only then wires the signals. Picking a queue
 * fills the name, driver and port from ObtenerDatosImpresora and points the sample box at that
 * queue. Seleccionar stores the name box's text and accepts; Cerrar clears the name and rejects.
 * Elige clears the name before exec, so a dialog closed any other way also returns "".
 */
#include "printing/forms/frmSelectPrinter.h"

#include "platform/print/impresoras.h"
#include "platform/ui/prompts.h"
#include "printing/impresoraticket.h"
#include "printing/pruebaimpresion.h"
#include "shell/estado.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectPrinter::frmSelectPrinter(QWidget* parent, ui::Prompts* avisos) : QDialog(parent), prompts_(avisos) {
    setObjectName(QStringLiteral("frmSelectPrinter"));
    setWindowTitle(QStringLiteral("Seleccionar impresora."));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    CboImpresoras = new QComboBox(this);
    CboImpresoras->setObjectName(QStringLiteral("CboImpresoras"));
    // Plain boxes: a queue name keeps its letter case, which the spooler tells apart.
    auto caja = [this](const char* nombre, bool soloLectura) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nombre));
        t->setMaxLength(250);
        t->setReadOnly(soloLectura);
        return t;
    };
    capNombre = caja("capNombre", false);
    capDriver = caja("capDriver", true);
    capPuerto = caja("capPuerto", true);
    Text2 = caja("Text2", false);
    Text2->setText(QStringLiteral("lpt1:"));
    f->addRow(QStringLiteral("Impresoras:"), CboImpresoras);
    f->addRow(QStringLiteral("Nombre de la Impresora:"), capNombre);
    f->addRow(QStringLiteral("Driver de la Impresora:"), capDriver);
    f->addRow(QStringLiteral("Puerto de la Impresora:"), capPuerto);
    raiz->addLayout(f);
    auto* prueba = new QHBoxLayout;
    cmdPrueba = new QPushButton(QStringLiteral("Prueba"), this);
    prueba->addWidget(Text2, 1);
    prueba->addWidget(cmdPrueba);
    raiz->addLayout(prueba);
    auto* botones = new QHBoxLayout;
    cmdSelect = new QPushButton(QStringLiteral("&Seleccionar"), this);
    Command1 = new QPushButton(QStringLiteral("&Cerrar"), this);
    botones->addStretch();
    // With autoDefault off, Enter typed in an editable box presses no button, so the dialog does
    // not accept or close while a name or sample target is being typed.
    for (QPushButton* b : {cmdSelect, Command1, cmdPrueba}) b->setAutoDefault(false);
    botones->addWidget(cmdSelect);
    botones->addWidget(Command1);
    raiz->addLayout(botones);

    // Load: every queue of the spooler, in its order; a spooler out of reach is told once.
    QString error;
    const auto lista = print::ListaImpresoras(&error);
    for (const print::Impresora& i : lista) CboImpresoras->addItem(i.nombre);
    if (lista.empty() && !error.isEmpty())
        prompts().message(QStringLiteral("No se pudo leer la lista de impresoras: ") + error, ui::Icon::Warning);
    // The first addItem made item 0 current; clearing that leaves every box empty until the person
    // picks. The signal is connected only after this, so loading fills nothing.
    CboImpresoras->setCurrentIndex(-1);

    connect(CboImpresoras, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A cleared selection reports -1 and is ignored, so the boxes keep what they showed.
        if (i >= 0)
            CboImpresoras_Click();
    });
    connect(cmdSelect, &QPushButton::clicked, this, &frmSelectPrinter::cmdSelect_Click);
    connect(Command1, &QPushButton::clicked, this, &frmSelectPrinter::Command1_Click);
    connect(cmdPrueba, &QPushButton::clicked, this, &frmSelectPrinter::cmdPrueba_Click);
}

// A dialog built with a null Prompts sends its messages to the default prompts.
ui::Prompts& frmSelectPrinter::prompts() const { return prompts_ ? *prompts_ : ui::defaultPrompts(); }

void frmSelectPrinter::CboImpresoras_Click() {
    const QString nombre = CboImpresoras->currentText();
    QString puerto, driver;
    ObtenerDatosImpresora(nombre, puerto, driver);
    capNombre->setText(nombre);
    capDriver->setText(driver);
    capPuerto->setText(puerto);
    // The sample goes to the printer picked, by the kind of job its queue takes.
    Text2->setText(nombre);
}

void frmSelectPrinter::cmdSelect_Click() {
    // The editable name box, not the list, is the result, so a name typed by hand or edited after
    // picking is what the caller gets.
    G().ImpresoraElegida = capNombre->text();
    accept();
}

void frmSelectPrinter::Command1_Click() {
    G().ImpresoraElegida.clear();
    reject();
}

// The two boxes are read separately, so an edited sample target sends the sample elsewhere than
// the name shown.
void frmSelectPrinter::cmdPrueba_Click() { ImprimeMuestraEscPos(capNombre->text(), Text2->text(), prompts()); }

QString frmSelectPrinter::Elige(QWidget* parent, ui::Prompts* avisos) {
    // Cleared before exec, so Esc or the window's close button, which reject without passing
    // through Command1_Click, still return "".
    G().ImpresoraElegida.clear();
    frmSelectPrinter d(parent, avisos);
    d.exec();
    return G().ImpresoraElegida;
}
