#pragma once
// The report window: shows the pages as they are laid out ("Generando página N..." below them
// until the last one, the page count once known), turns and zooms them, and prints the same pages through the print
// dialog. Esc closes it and stops the layout. While it prints, Esc and the close box stop the
// print instead and the window closes once the print has returned: nothing the print uses goes
// away under it, and a stopped print leaves the rest of the pages still coming.

#include <QDialog>
#include <QImage>
#include <QPrinter>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QTimer;
class QToolBar;

namespace report {

class Pages;

class Preview : public QDialog {
    Q_OBJECT
public:
    // `printerName`: the printer the pages are for, as the branch names it ("" = none named), unless
    // a source is set (setPrinterSource); the program's sending routine says where that is (see
    // printTarget) each time Imprimir is clicked.
    Preview(std::unique_ptr<Pages> pages, const QString& printerName, QWidget* parent = nullptr);
    ~Preview() override;

    Pages& pages() { return *pages_; }
    QPrinter* printer() { return printer_.get(); }
    bool printing() const { return printing_; }
    int currentPage() const { return current_; }
    void showPage(int page);
    QString status() const;

    // Where the pages go, as the sending routine says for the printer named: the print dialog on
    // a queue (saying so when it is the system's default), a question naming the file or port
    // that is no queue, or the reason nothing can be printed; then the pages, sent there.
    void printPages();
    // The printer named now: read from the source when one is set, else the one given.
    QString printerName() const { return source_ ? source_() : printerName_; }
    // Where the printer's name is read each time Imprimir is clicked (the branch's parameters,
    // which may change while the window is open).
    void setPrinterSource(std::function<QString()> source) { source_ = std::move(source); }
    // How a failed print is told: the sending routine's reason in, the message out (unset: the
    // reason as it is).
    void setFailureMessage(std::function<QString(const QString& reason)> message) { failure_ = std::move(message); }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    class View;
    void step();
    void updateLabels();
    void tellFailure(const QString& reason);

    // Shared with a print in progress, which keeps them for as long as it runs.
    std::shared_ptr<Pages> pages_;
    std::shared_ptr<QPrinter> printer_;
    QString printerName_;
    std::function<QString()> source_;
    std::function<QString(const QString&)> failure_;
    bool printing_ = false;
    std::shared_ptr<bool> stopPrint_ = std::make_shared<bool>(false);
    bool closeAfterPrint_ = false;
    int current_ = 0;
    qreal zoom_ = 1.0;
    View* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* timer_ = nullptr;
    QAction* print_ = nullptr;
};

}  // namespace report
