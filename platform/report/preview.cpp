/*
 * A non-modal report window that lays out its pages a piece at a time and prints them. The
 * constructor lays out until the first page exists, then a zero-interval timer keeps calling
 * step() while the window is on screen. View draws only the current page, caches its image until
 * refresh(), and sizes itself to the page at the current zoom. printPages asks printTarget where
 * the pages go, then shows the print dialog or a question, and hands the shared pages, printer and
 * stop flag to printChosen or printRouted. Esc or the close box during a print only raises that
 * stop flag.
 */
#include "platform/report/preview.h"

#include "platform/report/pages.h"
#include "platform/report/route.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

// One page on a grey ground, drawn at the window's zoom.
class Preview::View : public QWidget {
public:
    explicit View(Preview* owner) : QWidget(owner), owner_(owner) {}

    // The screen's logical DPI scaled by the zoom: 96 DPI at zoom 1.25 draws the page at 120 DPI.
    qreal dpi() const { return logicalDpiX() * owner_->zoom_; }

    // Dropping the cached image makes the next paintEvent render the current page again at the new
    // DPI. The widget is the page's pixel size plus a 12-pixel border on each side.
    void refresh() {
        image_ = QImage();
        const QSize s = owner_->pages_->pixelSize(dpi());
        setFixedSize(s + QSize(2 * kBorder, 2 * kBorder));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        // With no page laid out yet, only the grey ground is drawn.
        if (owner_->pages_->count() == 0)
            return;
        // The page is rendered once per refresh(), not on every repaint.
        if (image_.isNull())
            image_ = owner_->pages_->image(owner_->current_, dpi());
        // A dark shadow 4 pixels down and right, drawn first so the page covers all of it except
        // its lower and right edges.
        p.fillRect(QRect(QPoint(kBorder + 4, kBorder + 4), image_.size()), QColor(0x40, 0x40, 0x40));
        p.drawImage(kBorder, kBorder, image_);
    }

private:
    static constexpr int kBorder = 12;
    Preview* owner_;
    QImage image_;
};

Preview::Preview(std::unique_ptr<Pages> pages, const QString& printerName, QWidget* parent)
    : QDialog(parent), pages_(std::move(pages)), printer_(std::make_shared<QPrinter>(QPrinter::HighResolution)),
      printerName_(printerName) {
    // The window deletes itself when closed, which is why printPages watches it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowModality(Qt::NonModal);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* bar = new QToolBar(this);
    print_ = bar->addAction(QStringLiteral("Imprimir..."), this, [this] { printPages(); });
    print_->setObjectName(QStringLiteral("imprimir"));
    bar->addSeparator();
    bar->addAction(QStringLiteral("|<"), this, [this] { showPage(0); })->setToolTip(QStringLiteral("Primera página"));
    bar->addAction(QStringLiteral("<"), this, [this] { showPage(current_ - 1); })
        ->setToolTip(QStringLiteral("Página anterior"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pagina"));
    pageLabel_->setMinimumWidth(pageLabel_->fontMetrics().horizontalAdvance(QStringLiteral("Página 00000 de 00000")));
    pageLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(pageLabel_);
    bar->addAction(QStringLiteral(">"), this, [this] { showPage(current_ + 1); })
        ->setToolTip(QStringLiteral("Página siguiente"));
    bar->addAction(QStringLiteral(">|"), this, [this] { showPage(pages_->count() - 1); })
        ->setToolTip(QStringLiteral("Última página"));
    bar->addSeparator();
    bar->addAction(QStringLiteral("Acercar"), this, [this] {
        // Each click multiplies the zoom by 1.25 (1.0, 1.25, 1.5625...), capped at 4.0; Alejar
        // divides by 1.25 down to 0.25.
        zoom_ = std::min(4.0, zoom_ * 1.25);
        view_->refresh();
    });
    bar->addAction(QStringLiteral("Alejar"), this, [this] {
        zoom_ = std::max(0.25, zoom_ / 1.25);
        view_->refresh();
    });

    view_ = new View(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("estado"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);
    layout->addWidget(status_);
    resize(900, 860);

    // A page of the window is about a screen wide at 100 %.
    zoom_ = 1.0;
    // An interval of 0 runs step() whenever the event loop is idle, so layout goes on without
    // blocking the window.
    timer_ = new QTimer(this);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] { step(); });
    // The first page before the window shows, the rest while it is on screen.
    while (pages_->count() == 0 && !pages_->layOut(50)) {
    }
    view_->refresh();
    updateLabels();
    // The timer runs only while pages are left to lay out.
    if (!pages_->finished())
        timer_->start();
}

Preview::~Preview() = default;

void Preview::step() {
    const int before = pages_->count();
    // Lays out a further bounded portion per tick. When it finishes, the view is refreshed; when
    // this tick produced the first page, the view is refreshed so it stops being empty.
    const bool finished = pages_->layOut(40);
    if (finished) {
        timer_->stop();
        view_->refresh();  // the page count in the footer is final now
    } else if (before == 0 && pages_->count() > 0) {
        view_->refresh();
    }
    updateLabels();
}

QString Preview::status() const { return status_->text(); }

void Preview::updateLabels() {
    // "de M" once the layout knows the count, never an estimate that changes as it runs.
    if (pages_->finished()) {
        pageLabel_->setText(QStringLiteral("Página %1 de %2").arg(current_ + 1).arg(pages_->count()));
        status_->clear();
    } else {
        pageLabel_->setText(QStringLiteral("Página %1").arg(current_ + 1));
        // With 3 pages laid out, the footer reads "Generando página 4...".
        status_->setText(QStringLiteral("Generando página %1...").arg(pages_->count() + 1));
    }
    status_->setVisible(!pages_->finished());
}

void Preview::showPage(int page) {
    // With no pages, count() - 1 is -1, so max(0, ...) keeps the range at [0, 0]. An unchanged
    // page returns early, so there is no re-render and no scroll reset.
    page = std::clamp(page, 0, std::max(0, pages_->count() - 1));
    if (page == current_)
        return;
    current_ = page;
    view_->refresh();
    // A newly shown page starts at its top.
    scroll_->verticalScrollBar()->setValue(0);
    updateLabels();
}

void Preview::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageDown:
        showPage(current_ + 1);
        return;
    case Qt::Key_PageUp:
        showPage(current_ - 1);
        return;
    case Qt::Key_Home:
        // Home and End without Ctrl fall through to QDialog's own handling.
        if (e->modifiers() & Qt::ControlModifier) {
            showPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) {
            showPage(pages_->count() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void Preview::reject() {
    // Esc during a print stops it instead of closing the window.
    if (printing_) {
        *stopPrint_ = true;
        return;
    }
    QDialog::reject();
}

void Preview::closeEvent(QCloseEvent* e) {
    if (printing_) {
        // The print runs in this window's call stack: it stops, and the window closes after it.
        *stopPrint_ = true;
        closeAfterPrint_ = true;
        // The window stays open; printPages closes it once the print has returned.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void Preview::tellFailure(const QString& reason) {
    // The failure_ callback, when set, turns the reason into the full message.
    QMessageBox::critical(this, windowTitle(), failure_ ? failure_(reason) : reason);
}

void Preview::printPages() {
    // Guards against a second print started from a nested event loop while a dialog is open.
    if (printing_)
        return;
    // Asked each time: the branch may name another printer, the queue may have stopped, the file's
    // folder gone, since the window opened or printed last.
    const QString printerName = this->printerName();
    const PrintTarget target = printTarget(printerName);
    if (target.kind == PrintTarget::Kind::Refused) {
        tellFailure(target.error);
        return;
    }
    // These flags are set before any dialog runs, because Esc or the close box may arrive during
    // the dialog's event loop.
    printing_ = true;
    print_->setEnabled(false);
    *stopPrint_ = false;
    closeAfterPrint_ = false;
    // The window may be deleted during the dialogs' event loops. The local shared_ptr copies keep
    // pages, the printer and the stop flag alive for the print.
    const QPointer<Preview> self(this);
    const std::shared_ptr<Pages> pages = pages_;
    const std::shared_ptr<bool> stop = stopPrint_;
    const bool elsewhere = target.kind == PrintTarget::Kind::Elsewhere;
    // What is no queue gets every page once, with settings of its own: the dialog's printer keeps
    // what the person chose there.
    const std::shared_ptr<QPrinter> printer =
        elsewhere ? std::make_shared<QPrinter>(QPrinter::HighResolution) : printer_;
    printer->setDocName(windowTitle());
    bool accepted = false;
    if (elsewhere) {
        // The print dialog lists queues only: the person is told where the pages go instead.
        QPointer<QMessageBox> box = new QMessageBox(
            QMessageBox::Question, windowTitle(),
            QStringLiteral("%1 se imprimirá en %2.")
                .arg(windowTitle().isEmpty() ? QStringLiteral("El reporte") : windowTitle(), target.where),
            QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("destino"));
        QPushButton* yes = box->addButton(QStringLiteral("Imprimir"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        box->setDefaultButton(yes);
        box->exec();
        // Printing goes on only if the window and the box still exist, Imprimir was clicked, and
        // no stop came meanwhile.
        accepted = self && box && box->clickedButton() == yes && !*stopPrint_;
        delete box;
    } else {
        if (!target.queue.isEmpty())
            printer->setPrinterName(target.queue);
        // On the heap and watched: its event loop must not be the one that frees it.
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), this);
        // The page range the dialog offers runs from 1 to the expected count, at least 1.
        dialog->setMinMax(1, std::max(1, pages->expected()));
        if (!target.note.isEmpty()) {
            dialog->setWindowTitle(QStringLiteral("Imprimir en la impresora predeterminada"));
            auto* note = new QLabel(target.note, dialog);
            note->setObjectName(QStringLiteral("aviso"));
            note->setWordWrap(true);
            // The note is shown only when the dialog's layout is a box layout.
            if (auto* box = qobject_cast<QBoxLayout*>(dialog->layout()))
                box->insertWidget(0, note);
        }
        accepted = dialog->exec() == QDialog::Accepted && self && !*stopPrint_;
        delete dialog;
    }
    QString error;
    // ok is true when nothing was sent (refused, stopped or window gone), so no failure is told.
    const bool ok = !accepted || !self ||
                    (elsewhere ? printRouted(printerName, *pages, printer.get(), &error, this, stop.get())
                               : printChosen(*pages, printer.get(), &error, this, stop.get()));
    // The window was deleted during the print, so no member may be touched.
    if (!self)
        return;
    printing_ = false;
    print_->setEnabled(true);
    // An empty error means the print was stopped, and stopping is not reported as a failure.
    if (!ok && !error.isEmpty())
        tellFailure(error);
    // A stopped print leaves the rest of the layout to this window.
    if (pages->finished())
        timer_->stop();
    else
        timer_->start();
    // The print may have advanced the layout, so the page and labels are redrawn.
    view_->refresh();
    updateLabels();
    // Now that printing_ is false, close() goes through closeEvent normally.
    if (closeAfterPrint_)
        close();
}

}  // namespace report
