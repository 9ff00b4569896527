/*
 * Helpers for the test programs: finding test data and built helpers, typing text into widgets,
 * reading an SQLite file through a bare connection, reducing SQL text to words, and driving or
 * watching modal windows. Each Crudo call opens and closes its own connection, and CapaCruda
 * builds on it with three queries per table. The modal helpers act through timers on the
 * application's event loop, so they run only while a modal exec() or another loop is spinning.
 * EnVentanaModal passes the window on to CierraSiQuedaAbierta, while VigilaVentanasModales polls
 * every second on its own.
 */
#include "testutil.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QVariant>
#include <QTest>

#include <memory>

#include <cstdio>
#include <sys/stat.h>

#include <sqlite3.h>

namespace testutil {
QString sourceDir() {
    const QString env = qEnvironmentVariable("QUORVEL_TEST_DATA");
    return env.isEmpty() ? QStringLiteral(QUORVEL_TESTS_SOURCE_DIR_FALLBACK) : env;
}
QString PlantillaAlcanzable() {
    auto abierta = [](QString f) {
        // Walks from the absolute path up to "/", each step moving to the parent folder.
        for (f = QDir(f).absolutePath();; f = QFileInfo(f).absolutePath()) {
            struct stat st {};
            // Each folder on the way, the starting one included, must exist and let others search
            // it; a missing folder or a closed one ends the walk with false.
            if (::stat(QFile::encodeName(f).constData(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
            if (f == QLatin1String("/")) return true;
        }
    };
    const QString nombre = QStringLiteral("/%1-XXXXXX").arg(QCoreApplication::applicationName());
    // For example, with a closed temporary folder and an application named "t", the result is
    // P_tmpdir + "/t-XXXXXX".
    return (abierta(QDir::tempPath()) ? QDir::tempPath() : QStringLiteral(P_tmpdir)) + nombre;
}

QString binDir() {
    const QString env = qEnvironmentVariable("QUORVEL_BIN");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() : env;
}
QString helperPath(const QString& name) { return QDir(binDir()).filePath(name); }
// The key comes from the upper-case code point and the text from the character itself, so 'a'
// sends Qt::Key_A with text "a", and 'ñ' sends the key for Ñ with text "ñ".
void Teclea(QWidget* w, const QString& texto) {
    for (const QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

QString PalabrasSql(const QString& sql)
{
    QStringList palabras;
    QString actual;
    auto corta = [&] {
        if (!actual.isEmpty()) palabras << actual.toUpper();
        actual.clear();
    };
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // The inner loop stops on the newline, and the outer ++i steps past it.
        if (sql.mid(i, 2) == QLatin1String("--")) {
            corta();
            while (i < sql.size() && sql[i] != u'\n') ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            corta();
            const int fin = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = fin < 0 ? int(sql.size()) : fin + 1;
        } else if (c == u'\'') {
            corta();
            const int fin = int(sql.indexOf(u'\'', i + 1));  // a doubled quote reads as two strings, alike
            // The string keeps its quotes and its case.
            palabras << sql.mid(i, fin < 0 ? -1 : fin - i + 1);
            i = fin < 0 ? int(sql.size()) : fin;
        } else if (c == u'"' || c == u'`' || c == u'[') {
            corta();
            const int fin = int(sql.indexOf(c == u'[' ? QChar(u']') : c, i + 1));
            // Quoted names lose their quotes and go to capitals, so "t", `t`, [t] and t all read
            // as T.
            palabras << sql.mid(i + 1, fin < 0 ? -1 : fin - i - 1).toUpper();
            i = fin < 0 ? int(sql.size()) : fin;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'.') {
            actual += c;
        } else {
            corta();
            // Each punctuation mark is a word of its own: "create table t(a int) -- x" gives
            // "CREATE TABLE T ( A INT )".
            if (!c.isSpace()) palabras << QString(c);
        }
    }
    corta();
    return palabras.join(u' ');
}

QStringList Crudo(const QString& ruta, const QString& sql, QString* error) {
    return Crudo(ruta, QStringList{sql}, error);
}
QStringList Crudo(const QString& ruta, const QStringList& instrucciones, QString* error) {
    // Another program's connection: the engine itself, none of the layer's rules.
    QStringList filas;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open can still hand back a handle, so it is closed as well.
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_close(h);
        return filas;
    }
    // Waits up to five seconds for locks held by other connections before a statement fails as
    // busy.
    sqlite3_busy_timeout(h, 5000);
    if (error) error->clear();
    auto texto = [](sqlite3_stmt* st, int i) {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i)).toString();
        case SQLITE_NULL: return QString();
        default: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        }
    };
    for (const QString& sql : instrucciones) {
        // Cleared for each statement, so only the last statement's rows are returned.
        filas.clear();
        sqlite3_stmt* st = nullptr;
        const QByteArray u = sql.toUtf8();
        int rc = sqlite3_prepare_v2(h, u.constData(), int(u.size()), &st, nullptr);
        if (rc == SQLITE_OK && st) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                QStringList v;
                for (int i = 0; i < sqlite3_column_count(st); ++i) v << texto(st, i);
                filas << v.join(u'|');
            }
        }
        sqlite3_finalize(st);
        // A failing statement stops the ones after it.
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            if (error) *error = QString::fromUtf8(sqlite3_errmsg(h));
            break;
        }
    }
    sqlite3_close(h);
    return filas;
}
QString CapaCruda(const QString& ruta) {
    QString out;
    // _growth is left out: the layer writes there the day's first size as a person's statement first
    // reaches the file (the growth bound), and no person's statement reads or writes it.
    for (const QString& t : Crudo(ruta, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                       "substr(name, 1, 1) = '_' AND name <> '_growth' ORDER BY name"))) {
        QStringList columnas;
        // quote() writes each value as an SQL literal, so the integer 1, the text '1' and a blob
        // give different texts.
        for (const QString& c : Crudo(ruta, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t)))
            columnas << QStringLiteral("quote(\"%1\")").arg(c);
        out += t + u':';
        for (const QString& f : Crudo(ruta, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                                                .arg(columnas.join(QStringLiteral(" || ',' || ")), t)))
            out += f.toUtf8().toHex() + u';';
        out += u'\n';
    }
    return out;
}

namespace {

QString Describe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->windowTitle());
}

// Closes a modal window the way its person would: a dialog is rejected (Esc), any other window closed.
void Cierra(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else w->close();
}

}  // namespace

void EnVentanaModal(std::function<void(QWidget*)> pasos) {
    // A zero-delay timer fires only once the action's own event loop is spinning, which by then
    // has the window open.
    QTimer::singleShot(0, [pasos = std::move(pasos)] {
        // A QPointer, so that steps which delete the window leave it null and the later check is
        // skipped.
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal window was open";
            return;
        }
        pasos(modal);
        if (modal) CierraSiQuedaAbierta(modal);
    });
}

void CierraSiQuedaAbierta(QWidget* ventana) {
    // A window may go a moment after its last click (a queued close): what is still open then was
    // left open.
    QTimer::singleShot(200, ventana, [ventana] {
        if (!ventana->isVisible()) return;
        ADD_FAILURE() << Describe(ventana).toStdString() << " was still open after its steps: closed";
        Cierra(ventana);
    });
}

QObject* VigilaVentanasModales(int segundos) {
    struct Visto {
        QPointer<QWidget> modal;
        QElapsedTimer desde;
    };
    auto visto = std::make_shared<Visto>();
    // Parented to the application, so it lives until deleted or until the application ends.
    auto* vigia = new QTimer(qApp);
    QObject::connect(vigia, &QTimer::timeout, [visto, segundos] {
        QWidget* modal = QApplication::activeModalWidget();
        // A new modal window, or none, restarts the clock; a window must be seen on consecutive
        // ticks before its time counts.
        if (modal != visto->modal.data()) {
            visto->modal = modal;
            visto->desde.start();
            return;
        }
        if (modal && visto->desde.elapsed() > segundos * 1000LL) {
            ADD_FAILURE() << Describe(modal).toStdString() << " stayed open " << segundos << " s: closed";
            Cierra(modal);
            // Restarting the clock means a window that does not close is tried again every
            // `segundos`.
            visto->desde.start();
        }
    });
    vigia->start(1000);
    return vigia;
}
}
