#include "shell/esperaesc.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <utility>
#include <vector>

namespace shell {

EsperaConEsc::EsperaConEsc() = default;

EsperaConEsc::~EsperaConEsc() { vigila(false); }

void EsperaConEsc::vigila(bool si) {
    if (si == vigilando_) return;
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (si)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
    vigilando_ = si;
}

db::LockWait EsperaConEsc::espera(std::function<void(const QString&)> estado) {
    cancelado_ = false;
    db::LockWait w;
    w.cancelled = [this] { return cancelado_; };
    // The layer shows the wait text when the file turns out busy and clears it when the wait ends.
    w.status = [this, estado = std::move(estado)](const QString& texto) {
        vigila(!texto.isEmpty());
        if (estado) estado(texto);
    };
    w.timeoutMs = -1;
    w.serveEvents = true;
    return w;
}

bool EsperaConEsc::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        // The Esc ends the wait and goes no further: it must not also close a dialog or clear a field.
        cancelado_ = true;
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}

namespace {

struct Lineas {
    std::vector<LineaEnCurso*> vivas;
    std::vector<std::function<void()>> detener;
    std::function<void()> despues;
};

Lineas& lineas() {
    static Lineas l;
    return l;
}

}  // namespace

LineaEnCurso::LineaEnCurso(std::function<void()> detener) {
    lineas().vivas.push_back(this);
    lineas().detener.push_back(std::move(detener));
}

LineaEnCurso::~LineaEnCurso() {
    Lineas& l = lineas();
    for (size_t i = 0; i < l.vivas.size(); ++i)
        if (l.vivas[i] == this) {
            l.vivas.erase(l.vivas.begin() + qsizetype(i));
            l.detener.erase(l.detener.begin() + qsizetype(i));
            break;
        }
    if (l.vivas.empty() && l.despues) {
        // From the event loop: the click that ran the statement returns first, and its window
        // closes as it asked.
        QTimer::singleShot(0, QCoreApplication::instance(), std::exchange(l.despues, {}));
    }
}

bool LineaEnCurso::Hay() { return !lineas().vivas.empty(); }

bool LineaEnCurso::DetenYDespues(std::function<void()> despues) {
    Lineas& l = lineas();
    if (l.vivas.empty()) return false;
    l.despues = std::move(despues);
    for (const auto& d : l.detener)
        if (d) d();
    return true;
}

}  // namespace shell
