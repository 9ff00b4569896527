#include "platform/report/progress.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QWindow>
#include <QMutex>
#include <QProgressDialog>
#include <QThread>

#include <memory>
#include <vector>

namespace report {
namespace {

// Esc stops the work, as the button does, whichever way the key reaches the dialog.
class ProgressDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    void reject() override { cancel(); }
};

RunCancel*& currentRun() {
    static RunCancel* run = nullptr;
    return run;
}

bool isInput(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// Whether `o` is the window `w` or inside it.
bool within(QObject* o, QWidget* w) {
    if (auto* widget = qobject_cast<QWidget*>(o))
        return widget == w || w->isAncestorOf(widget);
    if (auto* window = qobject_cast<QWindow*>(o))
        return window == w->windowHandle();
    return false;
}

}  // namespace

RunCancel::RunCancel() : outer_(currentRun()) {
    currentRun() = this;
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

RunCancel::~RunCancel() {
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    currentRun() = outer_;
}

RunCancel* RunCancel::current() { return currentRun(); }

void RunCancel::serve() {
    ++serving_;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --serving_;
}

bool RunCancel::check() {
    if (!stopped_)
        serve();
    return stopped_;
}

bool RunCancel::eventFilter(QObject* watched, QEvent* event) {
    if (serving_ == 0 || !isInput(event->type()))
        return QObject::eventFilter(watched, event);
    // A window of its own that the run did not open (a question asked meanwhile) takes its keys.
    QWidget* modal = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget() : nullptr;
    if (modal && !qobject_cast<QProgressDialog*>(modal))
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The Esc stops the run and goes no further: no shortcut takes it, no window closes on it.
        if (type == QEvent::KeyPress)
            stopped_ = true;
        event->accept();
        return true;
    }
    // The wait window takes its clicks (its Cancelar); input meant for any other window is refused,
    // a shortcut's key too.
    if (modal && within(watched, modal))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride)
        event->accept();
    return true;
}

Progress::Progress(QWidget* parent, const bool* stop, int delayMs, Qt::WindowModality modality)
    : parent_(parent), hadParent_(parent != nullptr), stop_(stop), delayMs_(delayMs), modality_(modality) {
    clock_.start();
}

Progress::~Progress() { delete dialog_; }

bool Progress::stopped() const {
    const RunCancel* run = RunCancel::current();
    return (stop_ && *stop_) || (hadParent_ && !parent_) || (dialog_ && dialog_->wasCanceled()) ||
           (run && run->stopped());
}

bool Progress::show(const QString& label, int value, int maximum) {
    if (stopped())
        return false;
    if (!dialog_ && clock_.elapsed() >= delayMs_ && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        dialog_ = new ProgressDialog(parent_);
        dialog_->setWindowTitle(QStringLiteral("Reporte"));
        dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
        dialog_->setWindowModality(modality_);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    if (dialog_) {
        dialog_->setMaximum(maximum > 0 ? std::max(maximum, value) : 0);
        dialog_->setValue(maximum > 0 ? value : 0);
        dialog_->setLabelText(label);
    }
    // Until the modal dialog shows, what is clicked or typed waits: once it shows, the input meant
    // for the other windows is refused instead of running after the work. Inside a report run the
    // run serves it: its Esc is read at once, the rest refused.
    if (RunCancel* run = RunCancel::current()) {
        run->serve();
        if (dialog_ && dialog_->wasCanceled())
            run->stop();
    } else {
        QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    return !stopped();
}

namespace {

// Threads left running after a stop, until they end. Never freed: at exit one may still run.
std::vector<std::unique_ptr<QThread>>& leftRunning() {
    static auto* left = new std::vector<std::unique_ptr<QThread>>;
    return *left;
}

QMutex& leftMutex() {
    static QMutex m;
    return m;
}

}  // namespace

bool waitOrLeave(std::unique_ptr<QThread> thread, int ms) {
    const bool ended = !thread || thread->wait(QDeadlineTimer(ms));
    QMutexLocker lock(&leftMutex());
    std::erase_if(leftRunning(), [](const std::unique_ptr<QThread>& t) { return t->isFinished(); });
    if (!ended) leftRunning().push_back(std::move(thread));
    return ended;
}

bool runAside(const QString& label, const std::function<void(const std::atomic<bool>& stop)>& work,
              QWidget* parent, const std::function<void()>& onStop) {
    // What the thread uses is its own: it may outlive this call.
    struct Aside {
        std::atomic<bool> stop{false};
        std::function<void(const std::atomic<bool>&)> work;
    };
    auto aside = std::make_shared<Aside>();
    aside->work = work;
    std::unique_ptr<QThread> thread(QThread::create([aside] { aside->work(aside->stop); }));
    thread->start();
    Progress progress(parent, nullptr, 300);
    QElapsedTimer sinceStop;
    while (!thread->wait(QDeadlineTimer(20))) {
        if (aside->stop) {
            if (sinceStop.elapsed() >= kStopWaitMs) {
                waitOrLeave(std::move(thread), 0);
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } else if (!progress.show(label, 0, 0)) {
            aside->stop = true;
            sinceStop.start();
            if (onStop)
                onStop();
        }
    }
    return !aside->stop;
}

}  // namespace report
