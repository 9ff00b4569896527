#pragma once
// Waiting on long report work without freezing the program: a modal "Generando..." or "Leyendo..."
// dialog with "Cancelar" (Esc too) once the work has taken a moment, and work run on a thread of
// its own while this thread keeps painting its windows.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QProgressDialog;
class QThread;
class QWidget;

namespace report {

// A report run's cancel, from the moment its parameters are accepted to its last document's last
// page (a menu item of two documents holds one over both). While the run serves its events (each
// step's check(), every Progress and runAside meanwhile) an Esc anywhere in the program stops it,
// whether a wait window shows yet or not, and whatever else is clicked or typed outside the wait
// window is refused, as that window refuses it once it shows. Outside those moments the keys go
// where they go; an Esc typed between two steps waits for the next one. Runs inside a run share
// the outer one (current()).
class RunCancel : public QObject {
public:
    RunCancel();
    ~RunCancel() override;
    RunCancel(const RunCancel&) = delete;
    RunCancel& operator=(const RunCancel&) = delete;

    // Serves the pending events as said above; true once the run must stop.
    bool check();
    bool stopped() const { return stopped_; }
    void stop() { stopped_ = true; }
    // The run this thread is in, nullptr when none.
    static RunCancel* current();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Progress;
    void serve();

    RunCancel* outer_ = nullptr;
    int serving_ = 0;
    std::atomic<bool> stopped_{false};
};

// For work done in steps on this thread: each step calls show(), which serves pending events.
// Inside a report run (RunCancel) it stops with the run, and its own Cancelar stops the run.
class Progress {
public:
    // `stop`: a flag the caller's window sets to stop the work (may be null). When `parent` is
    // given and goes away while the work runs, the work stops as well. `modality`: the dialog keeps
    // input from every window (the default), or from none, for a window that stays in charge of
    // its own work (its Esc and its close box set `stop`).
    explicit Progress(QWidget* parent, const bool* stop = nullptr, int delayMs = 500,
                      Qt::WindowModality modality = Qt::ApplicationModal);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Shows `label` with value of maximum (maximum 0: a busy bar) once the delay has passed;
    // false once the work must stop.
    bool show(const QString& label, int value, int maximum);
    bool stopped() const;

private:
    QPointer<QWidget> parent_;
    bool hadParent_ = false;
    const bool* stop_ = nullptr;
    int delayMs_;
    Qt::WindowModality modality_;
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer clock_;
};

// How long a stopped thread is waited for before it is left to end on its own.
inline constexpr int kStopWaitMs = 2000;

// Runs `work` on a thread of its own and waits for it while this thread serves its events (the
// windows already open keep painting and laying out). Input waits until the modal dialog with
// `label` shows (after a moment), which then keeps it from every other window, so nothing clicked
// meanwhile runs afterwards; inside a report run (RunCancel) the run serves the input instead, so
// an Esc typed before the dialog shows stops the work too. Esc or "Cancelar" sets the flag `work`
// receives and calls `onStop` once on this thread (to break off what `work` waits on, a query);
// `work` is then waited for kStopWaitMs at most, and one still running is left to end on its own
// (waitOrLeave). So the
// thread keeps a copy of `work`, which must hold what it uses (by value or shared), never refer to
// the caller's locals. `work` must not touch widgets nor this thread's database connections. True
// when it was not stopped.
bool runAside(const QString& label, const std::function<void(const std::atomic<bool>& stop)>& work,
              QWidget* parent = nullptr, const std::function<void()>& onStop = {});

// Waits up to `ms` for `thread` to end; a thread still running is kept (never destroyed while it
// runs) and let go by a later call once it has ended. True when it ended within the wait.
bool waitOrLeave(std::unique_ptr<QThread> thread, int ms = kStopWaitMs);

}  // namespace report
