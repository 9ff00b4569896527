#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace testutil {
// Folder of the test sources (test data lives below it).
QString sourceDir();
// Folder of the built executables (helper programs started by tests).
QString binDir();
// Path of a helper executable built beside the tests.
QString helperPath(const QString& name);
// Types the text into the widget key by key, as QTest::keyClicks does for ASCII, accented letters
// and ñ included (QTest knows keys for ASCII only).
void Teclea(QWidget* w, const QString& texto);
// Runs one statement on the file through a plain SQLite connection, as another program would (no
// database layer, no guard): the rows, each its values joined by '|'; on failure the engine's text
// in *error (when given) and no rows.
QStringList Crudo(const QString& ruta, const QString& sql, QString* error = nullptr);
// Several statements in order on one such connection; the rows of the last.
QStringList Crudo(const QString& ruta, const QStringList& sql, QString* error = nullptr);
// A definition's text in plain words, read by the tests on their own (not by the data layer):
// comments and blanks between words dropped, names and keywords in capitals and unquoted, strings
// kept as written.
QString PalabrasSql(const QString& sql);
// Every table of the file whose name begins with '_' (the layer's own) but _growth (the layer's record
// of the day's first size, written as a person's statement first reaches the file), each row's values quoted by
// the engine (type and bytes), read the same plain way: equal texts are byte-identical tables.
QString CapaCruda(const QString& ruta);

// A template for QTemporaryDir whose folder another account can reach (every folder on the way
// lets others pass), for tests of several accounts: in the tests' own temporary folder when its way
// is open, else in the system's (a clone in a closed home folder). Nothing above it is changed.
QString PlantillaAlcanzable();

// Drives the modal window the next action opens: once the action's own wait runs, `pasos` gets the
// window that is modal then, and a moment after they return the window is closed if they left it
// open (a failed ASSERT inside them leaves them early), which fails the test. No modal window then fails
// the test too. The action's wait ends either way, so a failure inside a dialog ends the test.
void EnVentanaModal(std::function<void(QWidget*)> pasos);
// For a test that finds its modal window its own way: called when its steps on `ventana` are done,
// the window still open a moment later fails the test and is closed.
void CierraSiQuedaAbierta(QWidget* ventana);
// EnVentanaModal for a window of class `Ventana`; another class of modal window fails the test (and is
// closed).
template <class Ventana, class Pasos>
void EnVentanaModal(Pasos pasos) {
    EnVentanaModal([pasos](QWidget* w) {
        auto* v = qobject_cast<Ventana*>(w);
        ASSERT_NE(v, nullptr) << "the modal window is a " << w->metaObject()->className() << ", not a "
                              << Ventana::staticMetaObject.className();
        pasos(v);
    });
}
// Watches, for the life of the test program, the modal window in front: one left open longer than
// `segundos` (nothing drives it, or its driver failed before it was open) fails the running test and
// is closed, so its wait ends well before the test's time limit.
// The watch is the returned timer (the application owns it).
QObject* VigilaVentanasModales(int segundos);
}
