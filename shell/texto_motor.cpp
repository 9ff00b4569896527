// The engine's failures in the person's words: its English texts become Spanish sentences
// (TextoMotor), and a failed write is told by its kind (TextoErrorBD, MuestraErrorBD), a repeated key
// by the column that repeats.
#include "shell/rutinas_bd.h"

#include "shell/rutinas_bd_internas.h"
#include "shell/texto.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace shell {

namespace {
// A failure of the engine whose text the program does not know, told by its kind alone.
QString KindText(int codigo) {
    // Only the low byte of the code is compared, so an extended code keeps the text of its base
    // kind: 522 & 0xff is 10, and it reads as the disk failure. Any value not listed, 0 included,
    // takes the default sentence.
    switch (codigo & 0xff) {
    case 1: return QStringLiteral("el motor de datos no aceptó la instrucción");
    case 5: case 6: return QStringLiteral("otra terminal está usando el archivo");
    case 7: return QStringLiteral("no hay memoria suficiente");
    case 8: return QStringLiteral("el archivo de datos es de solo lectura");
    case 9: return QStringLiteral("se interrumpió la instrucción");
    case 10: return QStringLiteral("falló la lectura o escritura del disco");
    case 11: case 26: return QStringLiteral("el archivo de datos está dañado");
    case 13: return QStringLiteral("el disco está lleno");
    case 14: return QStringLiteral("no se pudo abrir el archivo de datos");
    case 18: return QStringLiteral("un texto o un valor es demasiado grande");
    case 19: return QStringLiteral("un valor no cumple las reglas de la tabla");
    case 20: return QStringLiteral("el tipo del valor no corresponde al campo");
    case 23: return QStringLiteral("no está permitido");
    default: return QStringLiteral("el motor de datos no pudo ejecutar la instrucción");
    }
}
}  // namespace

// The text is trimmed first. A view's, trigger's or index's failure is unwrapped, and its inner
// text is translated by a recursive call with the same code. Otherwise the rules are tried in
// table order and the first full match wins. When no rule matches, KindText gives a sentence from
// the code alone, so the engine's English is never returned.
QString TextoMotor(const QString& motor, int codigo) {
    struct Regla {
        const char* patron;
        // Each %N is replaced by capture N of the pattern, and a rule here uses at most three.
        const char* texto;  // %1, %2... are the pattern's captures
    };
    // Every pattern is anchored with ^ and $, so it must match the whole trimmed text. Order
    // matters because the first match is taken. The broad rules come last, such as "(.*) is not a
    // function" and "(.*) may not be used in (.*)", so the specific texts are found first. For
    // example, "table T may not be modified" is caught before the dropped/altered/indexed rule.
    static const Regla reglas[] = {
        {R"re(^near "(.*)": syntax error$)re", "hay un error de sintaxis cerca de \"%1\""},
        {R"re(^incomplete input$)re", "la instrucción está incompleta"},
        {R"re(^no such table: (.*)$)re", "no existe la tabla %1"},
        {R"re(^no such column: (.*)$)re", "no existe el campo %1"},
        {R"re(^no such view: (.*)$)re", "no existe la vista %1"},
        {R"re(^no such index: (.*)$)re", "no existe el índice %1"},
        {R"re(^no such trigger: (.*)$)re", "no existe el disparador %1"},
        {R"re(^no such function: (.*)$)re", "no existe la función %1"},
        {R"re(^no such collation sequence: (.*)$)re", "no existe el orden %1"},
        {R"re(^table (.*) already exists$)re", "ya existe la tabla %1"},
        {R"re(^view (.*) already exists$)re", "ya existe la vista %1"},
        {R"re(^index (.*) already exists$)re", "ya existe el índice %1"},
        {R"re(^trigger (.*) already exists$)re", "ya existe el disparador %1"},
        {R"re(^there is already (?:another )?(?:table|index|view|trigger) (?:or index )?(?:with the name|named|with this name:) (.*)$)re",
         "ya existe un objeto llamado %1"},
        {R"re(^duplicate column name: (.*)$)re", "el campo %1 ya existe"},
        {R"re(^table (.*) may not be modified$)re", "la tabla %1 no se puede modificar"},
        {R"re(^table (.*) may not be (?:dropped|altered|indexed)$)re", "la tabla %1 es del motor y no se puede cambiar"},
        {R"re(^object name reserved for internal use: (.*)$)re", "el nombre %1 es del motor de datos"},
        {R"re(^cannot modify (.*) because it is a view$)re", "%1 es una vista y no se puede cambiar"},
        {R"re(^UNIQUE constraint failed: (.*)$)re", "el valor ya existe en %1 y no se puede repetir"},
        {R"re(^NOT NULL constraint failed: (.*)$)re", "el campo %1 no puede quedar vacío"},
        {R"re(^CHECK constraint failed: (.*)$)re", "un valor no cumple la regla %1"},
        {R"re(^FOREIGN KEY constraint failed$)re", "falta el registro al que se hace referencia"},
        {R"re(^table (.*) has (\d+) columns but (\d+) values were supplied$)re",
         "la tabla %1 tiene %2 campos y se dieron %3 valores"},
        {R"re(^(\d+) values for (\d+) columns$)re", "se dieron %1 valores para %2 campos"},
        {R"re(^datatype mismatch$)re", "el tipo del valor no corresponde al campo"},
        {R"re(^cannot VACUUM from within a transaction$)re", "no se puede compactar el archivo dentro de una transacción"},
        {R"re(^not authorized$)re", "no está permitido"},
        {R"re(^no such module: (.*)$)re", "no se permite la tabla virtual del módulo %1: el programa no usa tablas virtuales"},
        {R"re(^unsafe use of (.*)\(\)$)re", "no se permite la función %1 en una vista o un disparador"},
        {R"re(^wrong number of arguments to function (.*)\(\)$)re", "la función %1 recibió otro número de valores"},
        {R"re(^misuse of (?:aggregate|window) function (.*)\(\)$)re", "la función %1 no se puede usar ahí"},
        {R"re(^string or blob too big$)re", "un texto o un valor es demasiado grande"},
        {R"re(^Expression tree is too large \(maximum depth (\d+)\)$)re", "la expresión es demasiado compleja (más de %1 niveles)"},
        {R"re(^too many terms in compound SELECT$)re", "la consulta une demasiadas partes"},
        {R"re(^too many (?:columns|arguments).*$)re", "la instrucción tiene demasiados campos o valores"},
        {R"re(^too many levels of trigger recursion$)re", "los disparadores se llaman demasiadas veces entre sí"},
        {R"re(^too many SQL variables$)re", "la instrucción tiene demasiados parámetros"},
        {R"re(^statement too long$)re", "la instrucción es demasiado larga"},
        {R"re(^unrecognized token: (.*)$)re", "no se reconoce %1"},
        {R"re(^interrupted$)re", "se interrumpió la instrucción"},
        {R"re(^out of memory$)re", "no hay memoria suficiente"},
        {R"re(^(.*) is not a function$)re", "%1 no es una función"},
        {R"re(^output file already exists$)re", "el archivo de destino ya existe"},
        {R"re(^database or disk is full$)re", "el disco está lleno"},
        {R"re(^disk I/O error$)re", "falló la lectura o escritura del disco"},
        {R"re(^attempt to write a readonly database$)re", "el archivo de datos es de solo lectura"},
        {R"re(^database is locked$)re", "otra terminal está usando el archivo"},
        {R"re(^unable to open database file$)re", "no se pudo abrir el archivo de datos"},
        {R"re(^file is not a database$)re", "el archivo no es una base de datos"},
        {R"re(^cannot commit - no transaction is active$)re", "no hay una transacción abierta que guardar (COMMIT)"},
        {R"re(^cannot rollback - no transaction is active$)re", "no hay una transacción abierta que deshacer (ROLLBACK)"},
        {R"re(^cannot start a transaction within a transaction$)re",
         "ya hay una transacción abierta: termínela (COMMIT o ROLLBACK) antes de abrir otra"},
        {R"re(^no such savepoint: (.*)$)re", "no existe el punto de retorno %1 (SAVEPOINT)"},
        {R"re(^cannot (?:commit|rollback) transaction - SQL statements in progress$)re",
         "otra instrucción sigue leyendo el archivo; intente de nuevo"},
        {R"re(^malformed JSON$)re", "el texto no es JSON válido"},
        {R"re(^JSON path error near '(.*)'$)re", "la ruta de JSON tiene un error cerca de '%1'"},
        {R"re(^(json_\w+)\(\) needs an odd number of arguments$)re", "la función %1 necesita un número impar de valores"},
        {R"re(^(json_\w+)\(\) requires an even number of arguments$)re", "la función %1 necesita un número par de valores"},
        {R"re(^(json_\w+)\(\) labels must be TEXT$)re", "en la función %1 los nombres deben ser textos"},
        {R"re(^JSON cannot hold BLOB values$)re", "un valor JSON no puede llevar datos binarios (BLOB)"},
        {R"re(^integer overflow$)re",
         "un número entero pasó del mayor que se puede guardar (9,223,372,036,854,775,807)"},
        {R"re(^table (.*) has no column named (.*)$)re", "la tabla %1 no tiene el campo %2"},
        {R"re(^ambiguous column name: (.*)$)re", "el campo %1 está en más de una tabla: escriba tabla.campo"},
        {R"re(^sub-select returns (\d+) columns - expected (\d+)$)re", "la subconsulta devuelve %1 campos y se esperaba %2"},
        {R"re(^row value misused$)re", "una lista de valores entre paréntesis está donde no se puede usar"},
        {R"re(^parser stack overflow$)re", "la instrucción anida demasiados paréntesis"},
        {R"re(^hex literal too big: (.*)$)re", "el número hexadecimal %1 es demasiado grande"},
        {R"re(^(\d+)\w* (?:ORDER|GROUP) BY term out of range - should be between 1 and (\d+)$)re",
         "el término %1 de ORDER BY o GROUP BY debe ser un número de 1 a %2"},
        {R"re(^(\d+)\w* (?:ORDER|GROUP) BY term does not match any column in the result set$)re",
         "el término %1 de ORDER BY no es ninguno de los campos de la consulta"},
        {R"re(^a GROUP BY clause is required before HAVING$)re", "HAVING necesita un GROUP BY antes"},
        {R"re(^misuse of aliased aggregate (.*)$)re", "el total %1 no se puede usar ahí"},
        {R"re(^no tables specified$)re", "la consulta no nombra ninguna tabla"},
        {R"re(^circular reference: (.*)$)re", "la consulta %1 se refiere a sí misma"},
        {R"re(^cannot drop (?:PRIMARY KEY|UNIQUE) column: "?([^"]*)"?$)re",
         "no se puede quitar el campo %1: es la clave de la tabla o no se puede repetir"},
        {R"re(^cannot drop column "?([^"]*)"?: no other columns exist$)re",
         "no se puede quitar el campo %1: es el único de la tabla"},
        {R"re(^Cannot add a (NOT NULL|PRIMARY KEY|UNIQUE) column.*$)re",
         "no se puede agregar a una tabla con registros un campo con la regla %1 sin un valor por omisión"},
        {R"re(^Cannot add a column with non-constant default$)re",
         "no se puede agregar un campo cuyo valor por omisión no es fijo"},
        {R"re(^cannot VACUUM - SQL statements in progress$)re", "no se puede compactar el archivo mientras otra instrucción lo lee"},
        {R"re(^database (?:table|schema) is locked(?:: .*)?$)re", "otra instrucción está usando la tabla; intente de nuevo"},
        {R"re(^LIKE or GLOB pattern too complex$)re", "el patrón de LIKE o GLOB es demasiado largo"},
        {R"re(^(.*) may not be used (?:in|within) (.*)$)re", "%1 no se puede usar en esa parte de la instrucción"},
    };
    // The table is compiled once, on the first call, as a function-local static. The vector keeps
    // the order of the table, so matching priority is the same as in reglas.
    static const std::vector<std::pair<QRegularExpression, QString>> compiladas = [] {
        std::vector<std::pair<QRegularExpression, QString>> v;
        for (const Regla& r : reglas)
            v.emplace_back(QRegularExpression(QString::fromUtf8(r.patron)), QString::fromUtf8(r.texto));
        return v;
    }();
    // Trimming lets a trailing newline or space still satisfy the $ anchors.
    const QString texto = motor.trimmed();
    // A view's, trigger's or index's own failure is one of the engine's texts too, after a rename or
    // a dropped column when the change is what broke it.
    static const QRegularExpression dentro(
        QStringLiteral(R"re(^error in (view|trigger|index) (\S+?)(?: after (rename|drop column))?: (.*)$)re"));
    // Example: "error in view v1 after rename: no such column: a" becomes "la vista v1 dejaría de
    // funcionar con el nombre nuevo: no existe el campo a". The part after the colon is translated
    // by the same rules.
    if (const QRegularExpressionMatch m = dentro.match(texto); m.hasMatch()) {
        // The pattern admits only view, trigger or index, so anything that is not view or trigger
        // is index.
        const QString objeto = m.captured(1) == QLatin1String("view")      ? QStringLiteral("la vista %1")
                               : m.captured(1) == QLatin1String("trigger") ? QStringLiteral("el disparador %1")
                                                                           : QStringLiteral("el índice %1");
        // Capture 3 is empty when the text has no "after ..." part. The change then adds nothing
        // to the sentence.
        const QString cambio = m.captured(3) == QLatin1String("rename")        ? QStringLiteral(" con el nombre nuevo")
                               : m.captured(3) == QLatin1String("drop column") ? QStringLiteral(" sin el campo")
                                                                               : QString();
        // The multi-argument arg fills %1, %2 and %3 in a single pass. A '%' that appears inside
        // the object's name or the inner text is not taken as another placeholder.
        return QStringLiteral("%1 dejaría de funcionar%2: %3")
            .arg(objeto.arg(m.captured(2)), cambio, TextoMotor(m.captured(4), codigo));
    }
    for (const auto& [patron, espanol] : compiladas) {
        const QRegularExpressionMatch m = patron.match(texto);
        if (!m.hasMatch()) continue;
        QString out = espanol;
        // The captures are replaced from the highest index down, so replacing %1 cannot consume
        // the start of %10. A rule with no captures returns its text unchanged.
        for (int i = m.lastCapturedIndex(); i >= 1; --i) out.replace(u'%' + QString::number(i), m.captured(i));
        return out;
    }
    // No rule matched, so the code alone chooses the sentence.
    return KindText(codigo);
}

// Returns the bare column names of a repeated-key failure. Example: "UNIQUE constraint failed:
// Articulos.Codigo, Articulos.Sucursal" gives {"Codigo", "Sucursal"}. The list is empty for any
// other kind of failure, for a message that does not name columns, and for code 0, which is a text
// the program already replaced.
QStringList ColumnasDuplicadas(const db::Error& error) {
    QStringList columnas;
    if (error.kind != db::ErrorKind::DuplicateKey || error.code == 0) return columnas;
    // The pattern is not anchored at the start and ignores case. Any "... constraint failed: "
    // prefix therefore yields the list.
    static const QRegularExpression re(QStringLiteral("constraint failed: (.*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(error.message.trimmed());
    if (!m.hasMatch()) return columnas;
    // Empty pieces between commas are dropped. section(u'.', -1) keeps the text after the last
    // dot, and a name without a dot is kept whole.
    for (const QString& c : m.captured(1).split(u',', Qt::SkipEmptyParts))
        columnas << c.trimmed().section(u'.', -1);
    return columnas;
}

// The repeated-key text is replaced with the caller's sentence only when that column, in any case,
// is among the repeated ones. With code set to 0, ColumnasDuplicadas then returns nothing. A
// second call therefore returns false and leaves the first sentence in place.
bool NombraDuplicado(db::Error& error, const QString& columna, const QString& texto) {
    if (!ColumnasDuplicadas(error).contains(columna, Qt::CaseInsensitive)) return false;
    // Code 0 marks the text as the program's own (db::fail does the same).
    error.code = 0;
    error.message = texto;
    return true;
}

QString TextoErrorBD(const db::Error& error) {
    // A program text with code 0 is shown as it is. With code 0 and an empty message, the error is
    // told by its kind below.
    if (error.code == 0 && !error.message.isEmpty()) return error.message;
    // The capture ends at the first space. The table prefix is then cut, so MensajeRequerido
    // receives only the column name.
    static const QRegularExpression nulo(QStringLiteral("NOT NULL constraint failed: ([^ ]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    switch (error.kind) {
    case db::ErrorKind::None:
        return {};
    // Example: with the columns Codigo and Sucursal, the sentence ends in " Se repite: Codigo,
    // Sucursal.". When the message names no column, the fixed sentence is returned alone.
    case db::ErrorKind::DuplicateKey: {
        QString texto = QStringLiteral("Hay un valor que no se permite duplicar como el codigo de barras, compruebe sus "
                                       "campos.");
        const QStringList columnas = ColumnasDuplicadas(error);
        if (!columnas.isEmpty()) texto += QStringLiteral(" Se repite: ") + columnas.join(QStringLiteral(", ")) + u'.';
        return texto;
    }
    // Only a NOT NULL failure names its field. Every other rule violation gets the general
    // sentence.
    case db::ErrorKind::Constraint: {
        const QRegularExpressionMatch m = nulo.match(error.message);
        if (m.hasMatch()) return MensajeRequerido(m.captured(1).section(u'.', -1));
        return QString::fromUtf8("El valor que tecleo para el campo no es válido. No se grabo el cambio.");
    }
    case db::ErrorKind::Busy:
        return QString::fromUtf8("Otra terminal está usando el archivo; intente de nuevo en un momento.");
    case db::ErrorKind::Cancelled:
        return QString::fromUtf8("Se canceló la espera; no se grabó nada.");
    case db::ErrorKind::NotFound:
    case db::ErrorKind::NoSuchTable:
        return QString::fromUtf8("No se encontró el archivo o la tabla de datos que se necesita.");
    case db::ErrorKind::Corrupt:
        return QString::fromUtf8("El archivo de datos está dañado o no es una base de datos.");
    case db::ErrorKind::WrongPassword:
        return QString::fromUtf8("La contraseña del archivo de datos no es la correcta.");
    case db::ErrorKind::Closed:
        return QString::fromUtf8("El archivo de datos se cerró; vuelva a abrir la ventana.");
    case db::ErrorKind::Denied:  // the layer names the file and the rights it lacks
        return QString::fromUtf8("No se pudo leer o grabar en la base de datos: ") + error.message + u'.';
    // An Other failure without a message breaks out of the switch to the general sentence.
    case db::ErrorKind::Other:
        // What the engine said, in the program's words (TextoMotor never passes its English on).
        if (!error.message.isEmpty())
            return QString::fromUtf8("No se pudo leer o grabar en la base de datos: ") + TextoMotor(error.message, error.code) + u'.';
        break;
    }
    // Reached by Other with an empty message, and by any kind the switch does not list.
    return QString::fromUtf8("No se pudo leer o grabar en la base de datos.");
}

// Shows exactly the text TextoErrorBD builds for the same error.
void MuestraErrorBD(const db::Error& error) { detalle::muestra(TextoErrorBD(error)); }

}  // namespace shell
