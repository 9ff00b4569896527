#pragma once
// Esc anywhere in the program gives up a wait for the branch file. While a wait handed out by
// espera() is running (the file is busy), the object watches every key press of the application;
// an Esc ends the wait and goes no further. Outside a wait every key reaches the screen as usual.
//
//   EsperaConEsc esc_;   // e.g. a member of the form
//   auto r = sale::GuardaDocumento(bd, guardar, esc_.espera(mostrarEnBarra));
//
// Every form that writes (the sale screen, the catalogues) waits through one of these, so a busy
// file shows itself, lets the window repaint and can be left with Esc.
//
// The object must outlive every wait that uses its espera().

#include "platform/db/database.h"

#include <QObject>

#include <functional>

namespace shell {

class EsperaConEsc : public QObject {
public:
    EsperaConEsc();
    ~EsperaConEsc() override;

    bool cancelado() const { return cancelado_; }
    void reinicia() { cancelado_ = false; }

    // A wait with no time limit that ends when Esc is pressed; `estado` shows the wait text (and ""
    // when it ends), e.g. in the main window's status bar.
    db::LockWait espera(std::function<void(const QString&)> estado = {});

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void vigila(bool si);

    bool cancelado_ = false;
    bool vigilando_ = false;
};

// A person's statement running in a window (the console's, a synchronisation script's line): the
// statement runs inside the click that started it, with the window served meanwhile, so a log-out
// asked then (a click on Terminar sesión) must not close the window nor its file under the
// statement. While one of these lives, the log-out asks it to stop (`detener`, which the window's
// cancel then reads) and runs once the last has ended, after the click has returned.
class LineaEnCurso {
public:
    explicit LineaEnCurso(std::function<void()> detener);
    ~LineaEnCurso();
    LineaEnCurso(const LineaEnCurso&) = delete;
    LineaEnCurso& operator=(const LineaEnCurso&) = delete;

    static bool Hay();
    // Asks every running line to stop and runs `despues` from the event loop once the last has
    // ended; false (and `despues` run at once by the caller's choice) when none runs.
    static bool DetenYDespues(std::function<void()> despues);
};

}  // namespace shell
