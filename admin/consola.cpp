#include "admin/consola.h"

#include "platform/db/database.h"
#include "platform/db/script.h"
#include "shell/conexion.h"
#include "shell/rutinas_bd.h"

#include <QStringList>


namespace admin {

namespace {

// The statement's first word, lower case (comments and leading semicolons skipped).
QString primeraPalabra(const QString& sql)
{
    for (const QString& t : db::normalTokens(sql))
        if (t != QLatin1String(";"))
            return t.toLower();
    return {};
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
    const QString primera = primeraPalabra(sql);
    if (primera.isEmpty())
        return rechazo(QStringLiteral("Teclee la instrucción que se va a ejecutar."));
    static const QStringList permitidas = {QStringLiteral("insert"), QStringLiteral("update"),
                                           QStringLiteral("delete"), QStringLiteral("replace"),
                                           QStringLiteral("create"), QStringLiteral("drop"),
                                           QStringLiteral("alter"),  QStringLiteral("with")};
    if (!permitidas.contains(primera))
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
    switch (formaDe(*bd, sql, primera == QLatin1String("alter"))) {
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
