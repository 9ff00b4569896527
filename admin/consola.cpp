#include "admin/consola.h"

#include "platform/db/database.h"
#include "shell/conexion.h"
#include "shell/rutinas_bd.h"

#include <QStringList>


namespace admin {

namespace {

// The words and names of a statement, lower case, with strings and comments skipped and quoted
// names unquoted.
QStringList palabras(const QString& sql)
{
    QStringList out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const int fin = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar cierre = c == u'[' ? QChar(u']') : c;
            QString nombre;
            ++i;
            while (i < n) {
                if (sql.at(i) == cierre) {
                    if (cierre != u']' && i + 1 < n && sql.at(i + 1) == cierre) {
                        nombre += cierre;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                nombre += sql.at(i++);
            }
            if (c != u'\'')
                out << nombre.toLower();
        } else if (c.isLetterOrNumber() || c == u'_') {
            const int ini = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'_' || sql.at(i) == u'$'))
                ++i;
            out << sql.mid(ini, i - ini).toLower();
        } else {
            ++i;
        }
    }
    return out;
}

// SQLite's own reading of the text: more than one statement, or one that returns rows.
enum class Forma { Una, Varias, ConFilas, NoCompila };
Forma formaDe(db::Database& bd, const QString& sql, bool alter)
{
    const db::Database::TextShape forma = bd.shapeOf(sql);
    if (forma.failed)
        return forma.statements > 0 ? Forma::Varias : Forma::NoCompila;
    if (forma.statements > 1)
        return Forma::Varias;
    // An ALTER that adds a column with a rule checks the rows with a query of its own, whose
    // columns the engine lends the statement: it returns none.
    return forma.returnsRows && !alter ? Forma::ConFilas : Forma::Una;
}

ResultadoConsola rechazo(const QString& m) { return {false, m}; }

}  // namespace

bool EsClaveConsola(const QString& tecleado) { return tecleado == QLatin1String("brinque"); }

ResultadoConsola EjecutaConsola(BaseConsola base, const QString& ruta, const QString& rutaCentral,
                                const QString& sql, const db::LockWait& espera, db::UserSqlSession* sesion)
{
    if (base == BaseConsola::Ninguna)
        return rechazo(QStringLiteral("Elija la base de datos (BD1 o BD2) en la que se ejecuta la instrucción."));
    const QStringList p = palabras(sql);
    if (p.isEmpty())
        return rechazo(QStringLiteral("Teclee la instrucción que se va a ejecutar."));
    static const QStringList permitidas = {QStringLiteral("insert"), QStringLiteral("update"),
                                           QStringLiteral("delete"), QStringLiteral("replace"),
                                           QStringLiteral("create"), QStringLiteral("drop"),
                                           QStringLiteral("alter"),  QStringLiteral("with")};
    if (!permitidas.contains(p.first()))
        return rechazo(QStringLiteral("La consola solo ejecuta instrucciones que cambian datos o tablas "
                                      "(no consultas, transacciones, ATTACH, DETACH, PRAGMA ni VACUUM)."));

    db::OpenOptions op;
    op.password = shell::ClaveArchivos();
    op.attachLinks = base == BaseConsola::Sucursal;
    op.centralPath = rutaCentral;
    db::Error e;
    auto bd = db::Database::open(ruta, op, &e);
    if (!bd)
        return rechazo(QStringLiteral("No se pudo abrir la base de datos ") + ruta + QStringLiteral(": ") + e.message);
    switch (formaDe(*bd, sql, p.first() == QLatin1String("alter"))) {
    case Forma::Varias:
        return rechazo(QStringLiteral("Teclee una sola instrucción: la consola no ejecuta varias a la vez."));
    case Forma::ConFilas:
        return rechazo(QStringLiteral("La consola no ejecuta instrucciones que devuelven registros."));
    case Forma::Una:
    case Forma::NoCompila:  // the run below reports SQLite's reason
        break;
    }
    // The runner's own transaction holds the statement and what it leaves is checked before it
    // stays; SQLite itself keeps it off the layer's own tables (password, links, saved queries),
    // however it names them. The failure comes back in the runner's words, the statement named.
    if (!shell::ProcesaSQLPersona(*bd, sql, db::UserSql::Console, &e, espera, sesion))
        return rechazo(e.message);
    return {true, {}};
}

}  // namespace admin
