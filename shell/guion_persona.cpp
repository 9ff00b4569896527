// A person's own SQL: one statement under the guard (ProcesaSQLPersona) and a script of them, one a
// line (EjecutaGuion), with the transactions the script writes and their bound.
#include "shell/rutinas_bd.h"

#include "platform/db/script.h"
#include "shell/avisos.h"
#include "shell/estado.h"

namespace shell {

namespace {

// The first `n` words of a statement, lower case, as the data layer's one reader of SQL reads them
// (comments and blanks skipped, a quoted name unquoted); the words end at the first sign or string.
QStringList PrimerasPalabras(const QString& sql, int n) {
    QStringList out;
    for (const QString& t : db::normalTokens(sql)) {
        if (out.size() >= n) break;
        const QChar c = t.isEmpty() ? QChar() : t.front();
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$')) break;
        out << t.toLower();
    }
    return out;
}

// A line of a script that opens, ends or marks a transaction of the person's own, or VACUUM (which
// runs outside any), by its first word: SQLite's grammar makes it so. It runs as it stands; the
// guard decides what it may do, and each line inside the transaction was checked as it ran.
bool EsControl(const QString& sql) {
    static const QStringList control = {QStringLiteral("begin"),     QStringLiteral("commit"),  QStringLiteral("end"),
                                        QStringLiteral("rollback"),  QStringLiteral("savepoint"),
                                        QStringLiteral("release"),   QStringLiteral("vacuum")};
    const QStringList p = PrimerasPalabras(sql, 1);
    return !p.isEmpty() && control.contains(p.first());
}

// The statement itself. A saved query's name alone runs that query: its text came with the file,
// as a person's statement does (the program's own actions run the program's text).
bool EjecutaTexto(db::Database& bd, const QString& sql, db::Error& e) {
    const QString nombre = sql.trimmed();
    if (!nombre.contains(u' ') && bd.hasQuery(nombre)) return bd.runAction(nombre, {}, &e);
    return bd.exec(sql, {}, &e);
}

// The engine's failure in the program's words; the guard's refusals and stops, a busy file and a
// cancelled wait already are.
void EnPalabras(db::Error& e, bool refusedByGuard) {
    const bool propio = refusedByGuard || e.kind == db::ErrorKind::Busy || e.kind == db::ErrorKind::Closed ||
                        e.kind == db::ErrorKind::Cancelled || e.code == 0;
    if (!propio) e.message = TextoMotor(e.message, e.code);
}

// One statement under the guard; with `revisa`, what it left is checked as it ends. False (and
// `e` in the person's words) when refused, stopped, failed or when what it left would break the
// program; the caller undoes it.
bool BajoGuarda(db::Database& bd, const QString& sql, db::UserSql clase, const db::LockWait& espera,
                db::UserSqlSession* sesion, bool revisa, db::Error& e, bool& detenida) {
    db::UserSqlGuard guarda(bd, clase, espera, sesion);
    bool ok = EjecutaTexto(bd, sql, e);
    if (ok && revisa) ok = guarda.check(&e);
    if (!ok) {
        guarda.explain(&e);
        detenida = guarda.stopped();
        EnPalabras(e, !guarda.refused().isEmpty());
    }
    return ok;
}

// The line in a transaction of the program's own, so what it leaves is checked before it stays.
bool EnTransaccionPropia(db::Database& bd, const QString& sql, db::UserSql clase, const db::LockWait& espera,
                         db::UserSqlSession* sesion, db::Error& e, bool& detenida) {
    db::WriteTransaction propia(bd);
    if (!propia.begin({}, &e)) {
        EnPalabras(e, false);
        return false;
    }
    if (!BajoGuarda(bd, sql, clase, espera, sesion, true, e, detenida)) return false;
    if (propia.commit(&e)) return true;
    EnPalabras(e, false);
    return false;
}

// The line inside a transaction the script began: a failed line alone is undone, the rest of the
// transaction stays. When the engine gives up the whole transaction (an interrupt, a full disk),
// the script's runner tells what that undid (EjecutaGuion).
bool EnPuntoDeRetorno(db::Database& bd, const QString& sql, db::UserSql clase, const db::LockWait& espera,
                      db::UserSqlSession* sesion, db::Error& e, bool& detenida) {
    if (!bd.exec(QStringLiteral("SAVEPOINT persona"), QVariantList{}, &e)) {
        EnPalabras(e, false);
        return false;
    }
    const bool ok = BajoGuarda(bd, sql, clase, espera, sesion, true, e, detenida);
    if (bd.autocommit()) {
        detenida = false;  // nothing to add: the runner tells the transaction's end
        return ok;
    }
    if (!ok) bd.exec(QStringLiteral("ROLLBACK TO persona"));
    bd.exec(QStringLiteral("RELEASE persona"));
    return ok;
}

// A statement as a message quotes it: a long one by its beginning and its length.
QString Extracto(const QString& sql) {
    constexpr qsizetype kMostrado = 300;
    if (sql.size() <= kMostrado) return sql;
    return sql.left(200) + QStringLiteral("... (%L1 caracteres)").arg(sql.size());
}

}  // namespace

bool ProcesaSQLPersona(db::Database& bd, const QString& sql, db::UserSql clase, db::Error* error,
                       const db::LockWait& espera, db::UserSqlSession* sesion) {
    db::Error e;
    if (const QString largo = db::UserSqlGuard::textTooLong(sql); !largo.isEmpty()) {
        // Neither the status bar nor the message carries the whole text.
        if (error) *error = {db::ErrorKind::Other, 0, QStringLiteral("No se pudo ejecutar el comando: ") + largo};
        return false;
    }
    PonEstado(2, QStringLiteral("Procesando ") + Extracto(sql) + QStringLiteral(".."));
    bool ok;
    bool detenida = false;  // the guard stopped it: what that undid is told
    if (clase == db::UserSql::Script && EsControl(sql)) {
        ok = BajoGuarda(bd, sql, clase, espera, sesion, false, e, detenida);
    } else if (bd.autocommit()) {
        ok = EnTransaccionPropia(bd, sql, clase, espera, sesion, e, detenida);
    } else {
        ok = EnPuntoDeRetorno(bd, sql, clase, espera, sesion, e, detenida);
    }
    if (detenida) e.message += QStringLiteral("; no se cambió nada");
    PonEstado(2, QString());
    if (error) *error = ok ? db::Error{} : e;
    if (!ok && error) error->message = QStringLiteral("No se pudo ejecutar el comando: ") + Extracto(sql) + u' ' + e.message;
    return ok;
}

namespace {

// Line numbers as a person reads them: "4", "4 y 6", "2, 4 y 6", a run of three or more "2 a 9".
QString ListaLineas(const QList<int>& lineas) {
    QStringList partes;
    for (qsizetype i = 0; i < lineas.size();) {
        qsizetype j = i;
        while (j + 1 < lineas.size() && lineas[j + 1] == lineas[j] + 1) ++j;
        if (j - i >= 2) {
            partes << QStringLiteral("%1 a %2").arg(lineas[i]).arg(lineas[j]);
        } else {
            for (qsizetype k = i; k <= j; ++k) partes << QString::number(lineas[k]);
        }
        i = j + 1;
    }
    if (partes.size() == 1) return partes.first();
    const QString ultima = partes.takeLast();
    return partes.join(QStringLiteral(", ")) + QStringLiteral(" y ") + ultima;
}

// "se deshizo la línea 4" / "se deshicieron las líneas 4 y 6", with the verb given both ways.
QString Lineas(const QList<int>& lineas, const QString& una, const QString& varias) {
    return (lineas.size() == 1 ? una + QStringLiteral(" la línea ") : varias + QStringLiteral(" las líneas ")) +
           ListaLineas(lineas);
}

// How a control line of a script touches the transaction it opened: the one that opens it (BEGIN,
// or a SAVEPOINT outside any) and the one that ends it (COMMIT, END, ROLLBACK without TO, the
// RELEASE of the savepoint that opened it).
bool TerminaTransaccion(const QString& sql, const QString& puntoQueLaAbrio) {
    const QStringList p = PrimerasPalabras(sql, 4);
    if (p.isEmpty()) return false;
    if (p[0] == QLatin1String("commit") || p[0] == QLatin1String("end")) return true;
    if (p[0] == QLatin1String("rollback")) return !p.contains(QStringLiteral("to"));
    if (p[0] == QLatin1String("release") && !puntoQueLaAbrio.isEmpty()) {
        const QString nombre = p.value(1) == QLatin1String("savepoint") ? p.value(2) : p.value(1);
        return nombre == puntoQueLaAbrio;
    }
    return false;
}

}  // namespace

QString ResultadoGuion::Aviso() const {
    if (fallas.isEmpty()) return {};
    const QString cabeza = fallas.size() == 1
                               ? QStringLiteral("No se pudo ejecutar 1 de las %1 líneas del guion:\n").arg(lineas)
                               : QStringLiteral("No se pudieron ejecutar %1 de las %2 líneas del guion:\n")
                                     .arg(fallas.size())
                                     .arg(lineas);
    return cabeza + fallas.join(u'\n');
}

ResultadoGuion EjecutaGuion(db::Database& bd, const QString& guion, const db::LockWait& espera,
                            db::UserSqlSession* sesion) {
    static const QString CRLF = QStringLiteral("\r\n");
    ResultadoGuion r;
    const QStringList texto = QString(guion).replace(CRLF, QStringLiteral("\n")).split(u'\n');
    // The transaction the script opened: its first line, the savepoint that opened it (when one
    // did), its lines done, and how many failed in it (each undone alone).
    int abiertaEn = 0;
    QString punto;
    QList<int> hechasEnElla;
    int fallidasEnElla = 0;
    // After the engine gave that transaction up, its lines up to its end are not run.
    bool saltando = false;
    QList<int> saltadas;
    qsizetype avisoSaltadas = -1;       // the failure that tells them, completed as they are known
    qsizetype finEnBitacora = 0;        // where that failure's text ends in the log
    QString despues;  // what the failure that tells the skipped lines says after them
    auto cierraSaltadas = [&](const QString& fin) {
        if (avisoSaltadas < 0) return;
        QString cola;
        if (!saltadas.isEmpty()) cola = QStringLiteral(", y ") + Lineas(saltadas, QStringLiteral("no se ejecutó"),
                                                                       QStringLiteral("no se ejecutaron"));
        cola += fin + u'.' + despues;
        despues.clear();
        r.bitacora.insert(finEnBitacora, cola);
        r.fallas[avisoSaltadas] += cola;
        avisoSaltadas = -1;
    };
    for (int i = 0; i < texto.size(); ++i) {
        const QString linea = texto[i].trimmed();
        if (linea.isEmpty()) continue;
        ++r.lineas;
        const int numero = i + 1;
        if (saltando) {
            saltadas << numero;
            r.bitacora += QStringLiteral("No se ejecutó (se había deshecho la transacción del guion): ") +
                          Extracto(linea) + CRLF;
            if (TerminaTransaccion(linea, punto)) {
                saltando = false;
                cierraSaltadas(QStringLiteral(" (hasta el fin de la transacción)"));
                abiertaEn = 0;
            }
            continue;
        }
        const bool abierta = !bd.autocommit();
        const bool control = EsControl(linea);
        // The script's transaction has held the files past its bound (before this line, or while
        // it ran): it is undone whole, this line and the rest of it do not run, and one message
        // says where it got to.
        auto excedida = [&] {
            if (!bd.autocommit()) bd.exec(QStringLiteral("ROLLBACK"));
            const db::UserSqlBounds b = db::UserSqlGuard::bounds();
            QString falla = QStringLiteral("se deshizo la transacción que el guion abrió en la línea %1: tuvo ocupados "
                                           "los archivos más de %L2 segundos, el máximo de una transacción (las demás "
                                           "terminales esperan hasta %L3)")
                                .arg(abiertaEn)
                                .arg(double(b.transactionMs) / 1000.0, 0, 'g', 3)
                                .arg(db::kOtherTerminalsWaitMs / 1000);
            if (!hechasEnElla.isEmpty())
                falla += QStringLiteral("; ") + Lineas(hechasEnElla, QStringLiteral("se deshizo"),
                                                       QStringLiteral("se deshicieron"));
            r.bitacora += falla;
            finEnBitacora = r.bitacora.size();
            r.bitacora += CRLF;
            r.fallas << QStringLiteral("Línea %1: ").arg(numero) + falla;
            avisoSaltadas = r.fallas.size() - 1;
            saltadas = {numero};
            despues = QStringLiteral(" Divida el guion en transacciones más cortas (varios BEGIN ... COMMIT).");
            saltando = !TerminaTransaccion(linea, punto);
            if (!saltando) {
                cierraSaltadas(QStringLiteral(" (hasta el fin de la transacción)"));
                abiertaEn = 0;
            }
        };
        if (abierta && db::UserSqlGuard::transactionOver(bd)) {
            excedida();
            continue;
        }
        db::Error e;
        if (ProcesaSQLPersona(bd, linea, db::UserSql::Script, &e, espera, sesion)) {
            r.bitacora += QStringLiteral("Consulta ejecutada: ") + Extracto(linea) + CRLF;
            if (!abierta && !bd.autocommit()) {
                abiertaEn = numero;
                const QStringList p = PrimerasPalabras(linea, 2);
                punto = p.value(0) == QLatin1String("savepoint") ? p.value(1) : QString();
                hechasEnElla.clear();
                fallidasEnElla = 0;
            } else if (abierta && !bd.autocommit()) {
                if (!control) hechasEnElla << numero;
            } else if (abierta && bd.autocommit()) {
                const bool guardada = !PrimerasPalabras(linea, 1).contains(QStringLiteral("rollback"));
                if (guardada && fallidasEnElla > 0)
                    r.bitacora += (fallidasEnElla == 1
                                       ? QStringLiteral("Se guardó la transacción del guion sin la línea que falló en "
                                                        "ella: se deshizo sola y lo demás quedó.")
                                       : QStringLiteral("Se guardó la transacción del guion sin las %1 líneas que "
                                                        "fallaron en ella: cada una se deshizo sola y lo demás quedó.")
                                             .arg(fallidasEnElla)) +
                                  CRLF;
                abiertaEn = 0;
            }
            continue;
        }
        if (abierta && db::UserSqlGuard::transactionOver(bd)) {
            excedida();
            continue;
        }
        QString falla = e.message;
        if (abierta && bd.autocommit() && !control) {
            // The engine gave up the whole transaction with this line: what it held is undone, and
            // the lines up to its end would run on their own, outside the transaction the person
            // wrote, so they do not run.
            falla += QStringLiteral(". Con esta línea el motor de datos deshizo toda la transacción que el guion abrió "
                                    "en la línea %1: ")
                         .arg(abiertaEn);
            falla += hechasEnElla.isEmpty() ? QStringLiteral("no se había hecho nada en ella")
                                            : Lineas(hechasEnElla, QStringLiteral("se deshizo"),
                                                     QStringLiteral("se deshicieron"));
            saltando = true;
            saltadas.clear();
        } else if (abierta) {
            ++fallidasEnElla;
        }
        r.bitacora += falla;
        finEnBitacora = r.bitacora.size();
        r.bitacora += CRLF;
        r.fallas << QStringLiteral("Línea %1: ").arg(numero) + falla;
        if (saltando) avisoSaltadas = r.fallas.size() - 1;
        if (e.kind == db::ErrorKind::Cancelled) {
            r.cancelado = true;
            for (int j = i + 1; j < texto.size(); ++j)
                if (!texto[j].trimmed().isEmpty()) saltadas << j + 1, ++r.lineas;
            if (saltando) cierraSaltadas(QStringLiteral(" (se canceló el guion)"));
            r.bitacora += QStringLiteral("Se canceló el guion: las líneas siguientes no se ejecutaron.") + CRLF;
            saltando = false;
            break;
        }
    }
    if (saltando) cierraSaltadas(QStringLiteral(" (el guion terminó sin cerrarla)"));
    if (!bd.autocommit()) {
        bd.exec(QStringLiteral("ROLLBACK"));
        r.bitacora += (hechasEnElla.isEmpty()
                           ? QStringLiteral("El guion abrió una transacción en la línea %1 y no la terminó: se deshizo.")
                                 .arg(abiertaEn)
                           : QStringLiteral("El guion abrió una transacción en la línea %1 y no la terminó: se deshizo, "
                                            "y con ella ")
                                     .arg(abiertaEn) +
                                 Lineas(hechasEnElla, QStringLiteral("se deshizo"), QStringLiteral("se deshicieron")) +
                                 u'.') +
                      CRLF;
    }
    return r;
}

}  // namespace shell
