/*
 * Fits the tables of a database file to the program's own definitions while keeping what the file
 * added of its own. ReglasDelPrograma learns a table's key, unique sets, required fields and types
 * by building the program's table in a scratch database. RazonesDeLasFilas uses those rules to
 * explain, before anything changes, which rows would break them. LoPropioEn collects the extra
 * columns and the clashing extra tables from the schema differences. ApartaLoPropio first renames
 * each clashing table and then rebuilds each program table, moving filled extra columns into a
 * side table named by NombrePropio. Each table is handled in its own transaction, and the run
 * stops at the first failure, leaving earlier tables committed.
 */
#include "branches/reparacion.h"

#include "branches/archivos.h"
#include "platform/db/access.h"
#include "shell/rutinas_bd.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace sucursales {

namespace {

// Quotes an identifier for SQL, doubling inner quotes: a"b becomes "a""b".
QString cita(const QString& nombre) { return u'"' + QString(nombre).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

bool mismo(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString citas(const QStringList& nombres) {
    QStringList out;
    for (const QString& n : nombres) out << cita(n);
    return out.join(QStringLiteral(", "));
}

// The program's name of one of its tables of either kind, "" when it has none of that name.
QString nombreDelPrograma(const QString& tabla, std::optional<db::ProgramFile> soloDe = std::nullopt) {
    // Central tables are searched before branch tables. soloDe limits the search to one kind of
    // file, and the result keeps the program's spelling.
    for (db::ProgramFile k : {db::ProgramFile::Central, db::ProgramFile::Branch}) {
        if (soloDe && *soloDe != k) continue;
        for (const db::ProgramTable& t : db::programTables(k))
            if (mismo(t.name, tabla)) return t.name;
    }
    return {};
}

// What the program's definition of a table asks of its rows, read by the engine from a fresh table
// made of the program's own text: its key, each set of fields that may not repeat, the fields that
// may not be empty, and each field's declared type.
struct Reglas {
    QStringList clave;
    std::vector<QStringList> unicos;
    QStringList requeridos;
    QStringList campos;
    std::map<QString, QString> tipos;  // field in lower case -> declared type
};

// Results are cached for the whole process, keyed by the kind prefix plus the lower-case name. A
// failed build is cached too, with no fields, which RehazTablaDelPrograma treats as "no
// definition". The returned reference stays valid because std::map never moves its elements on
// insertion.
const Reglas& ReglasDelPrograma(db::ProgramFile tipo, const QString& tabla) {
    static std::map<QString, Reglas> hechas;
    const QString llave = (tipo == db::ProgramFile::Central ? QStringLiteral("c\t") : QStringLiteral("s\t")) + tabla.toLower();
    if (const auto it = hechas.find(llave); it != hechas.end()) return it->second;
    Reglas r;
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("programa.db"));
    if (auto bd = db::Database::create(ruta)) {
        // Pretends the table is missing so that programObjectSql returns exactly the statements
        // that create it.
        db::SchemaDifference falta{};
        falta.object = db::SchemaDifference::Object::Table;
        falta.how = db::SchemaDifference::How::Missing;
        falta.table = tabla.toLower();
        falta.name = tabla;
        bool bien = true;
        for (const QString& sql : db::programObjectSql(tipo, falta)) bien = bien && bd->exec(sql);
        if (bien) {
            for (const db::FieldInfo& f : bd->fields(tabla)) {
                r.campos << f.name;
                r.tipos[f.name.toLower()] = f.type;
                if (f.primaryKey) r.clave << f.name;
                if (f.notNull) r.requeridos << f.name;
            }
            // The key is the first unique set, and a unique index on exactly the key's columns is
            // not added a second time.
            if (!r.clave.isEmpty()) r.unicos.push_back(r.clave);
            for (const db::IndexInfo& ix : bd->indexes(tabla))
                if (ix.unique && ix.columns != r.clave) r.unicos.push_back(ix.columns);
        }
        // The scratch database is closed here, before the temporary directory is removed at the
        // end of the scope.
        bd.reset();
        db::Database::closeAll(ruta);
    }
    return hechas[llave] = r;
}

QString valorEnPalabras(const QVariant& v) {
    // Gives NULL as "(vacío)", strings in single quotes and anything else as its text. For
    // example, abc becomes 'abc' and 5 stays 5.
    if (v.isNull()) return QStringLiteral("(vacío)");
    if (v.typeId() == QMetaType::QString) return u'\'' + v.toString() + u'\'';
    return v.toString();
}

bool existeCampo(const std::vector<db::FieldInfo>& campos, const QString& nombre) {
    for (const db::FieldInfo& f : campos)
        if (mismo(f.name, nombre)) return true;
    return false;
}

// Why the rows of `tabla` cannot take the program's definition, in the person's words, "" when they
// can: the values repeated where a rule refuses repeats, the rows whose required field is empty.
QString RazonesDeLasFilas(db::Database& bd, const QString& tabla, const Reglas& reglas) {
    const std::vector<db::FieldInfo> hay = bd.fields(tabla);
    QStringList razones;
    constexpr int kMuestra = 10;
    // A unique set is checked only when the file has all its fields. Rows with NULL in any of them
    // are excluded, since SQLite does not count NULLs as repeats.
    for (const QStringList& unico : reglas.unicos) {
        bool todos = true;
        for (const QString& c : unico) todos = todos && existeCampo(hay, c);
        if (!todos) continue;
        QStringList noVacios;
        for (const QString& c : unico) noVacios << cita(c) + QStringLiteral(" IS NOT NULL");
        auto filas = bd.select(QStringLiteral("SELECT %1, count(*) AS Veces FROM main.%2 WHERE %3 GROUP BY %1 HAVING "
                                              "count(*) > 1 ORDER BY 1")
                                   .arg(citas(unico), cita(tabla), noVacios.join(QStringLiteral(" AND "))));
        if (!filas || filas->empty()) continue;
        QStringList valores;
        for (int i = 0; i < int(filas->size()) && i < kMuestra; ++i) {
            const db::Row& f = (*filas)[i];
            QStringList partes;
            for (int c = 0; c < int(unico.size()); ++c) partes << valorEnPalabras(f.value(c));
            valores << QStringLiteral("%1 (%2 registros)")
                           .arg(unico.size() == 1 ? partes.front() : u'(' + partes.join(QStringLiteral(", ")) + u')')
                           .arg(f.integer(QStringLiteral("Veces")));
        }
        // Only the first ten values are listed. For example, 13 repeated values give ten entries
        // followed by "y 3 más".
        if (int(filas->size()) > kMuestra) valores << QStringLiteral("y %1 más").arg(int(filas->size()) - kMuestra);
        razones << (unico.size() == 1
                        ? QStringLiteral("el campo %1 no se puede repetir y se repite: %2")
                        : QStringLiteral("los campos %1 juntos no se pueden repetir y se repiten: %2"))
                       .arg(unico.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
    }
    // The rows are named by the program's key where the file has it, else by their place.
    QStringList clave;
    // Key fields the file lacks are dropped, so the rows are named by rowid only when none of the
    // program's key fields exist in the file.
    for (const QString& c : reglas.clave)
        if (existeCampo(hay, c)) clave << c;
    for (const QString& campo : reglas.requeridos) {
        if (!existeCampo(hay, campo)) continue;
        auto filas = bd.select(QStringLiteral("SELECT %1 FROM main.%2 WHERE %3 IS NULL ORDER BY 1")
                                   .arg(clave.isEmpty() ? QStringLiteral("rowid") : citas(clave), cita(tabla), cita(campo)));
        if (!filas || filas->empty()) continue;
        QStringList cuales;
        for (int i = 0; i < int(filas->size()) && i < kMuestra; ++i) {
            QStringList partes;
            for (int c = 0; c < (*filas)[i].count(); ++c) partes << valorEnPalabras((*filas)[i].value(c));
            cuales << partes.join(QStringLiteral(", "));
        }
        if (int(filas->size()) > kMuestra) cuales << QStringLiteral("y %1 más").arg(int(filas->size()) - kMuestra);
        // The count reported is every empty row, even though at most ten are listed.
        razones << QStringLiteral("el campo %1 no puede quedar vacío y está vacío en %2 %3 (%4 %5)")
                       .arg(campo)
                       .arg(filas->size())
                       .arg(filas->size() == 1 ? QStringLiteral("registro") : QStringLiteral("registros"))
                       .arg(clave.isEmpty() ? QStringLiteral("por su lugar en la tabla:") : clave.join(QStringLiteral(", ")),
                            cuales.join(QStringLiteral("; ")));
    }
    return razones.join(QStringLiteral("; "));
}

// `registros`: the reason names rows the person can correct.
QString noSePudoRehacer(const QString& tabla, const QString& porque, bool registros = true) {
    // registros is false when the reason is an engine error rather than rows, so the person is not
    // asked to correct records.
    return QStringLiteral("No se pudo rehacer la tabla %1 como la define el programa: %2. La tabla quedó como estaba%3")
        .arg(tabla, porque,
             registros ? QStringLiteral("; corrija esos registros (en su catálogo o en la consola SQL) y vuelva a intentarlo.")
                       : QStringLiteral("."));
}

// A declared type the engine read from a file, written again only when it is a plain one.
QString tipoSimple(const QString& tipo) {
    // Accepts a name with an optional size, such as "VARCHAR(50)" or "DECIMAL(10, 2)". Anything
    // else returns empty, so the column is declared without a type.
    static const QRegularExpression simple(
        QStringLiteral("^[A-Za-z][A-Za-z0-9 ]*(\\(\\s*\\d+(\\s*,\\s*\\d+)?\\s*\\))?$"));
    return simple.match(tipo.trimmed()).hasMatch() ? tipo.trimmed() : QString();
}

}  // namespace

// Code 0 marks a message written by this program, which is shown as it is; other codes are put
// into words by shell::TextoMotor.
QString TextoDelError(const db::Error& e) { return e.code == 0 ? e.message : shell::TextoMotor(e.message, e.code); }

// Tries Propios_Tabla, then Propios_Tabla_2, Propios_Tabla_3 and so on. A name counts as taken
// when any schema object (index, view or trigger as well) has it, compared case-insensitively.
QString NombrePropio(db::Database& bd, const QString& tabla) {
    const QString base = QStringLiteral("Propios_") + tabla;
    for (int i = 1;; ++i) {
        const QString n = i == 1 ? base : QStringLiteral("%1_%2").arg(base).arg(i);
        auto hay = bd.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE name = ? COLLATE NOCASE"), {n});
        if (hay && hay->toInt() == 0 && !bd.tableExists(n)) return n;
    }
}

// Returns the copy's path, or empty with razon filled; razon must point to a string. The name is
// the file path plus ".antes-" and a timestamp, with -2, -3 and so on added while that name
// already exists.
QString CopiaAntesDeReparar(db::Database& bd, QString* razon) {
    const QString ruta = bd.path();
    const QString base = ruta + QStringLiteral(".antes-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copia = base;
    for (int i = 2; QFileInfo::exists(copia); ++i) copia = QStringLiteral("%1-%2").arg(base).arg(i);
    db::Error e;
    // While the read lasts no terminal can commit to the file: the copy is one committed state.
    auto lectura = bd.read(QStringLiteral("SELECT count(*) FROM main.sqlite_master"), {}, &e);
    if (!lectura) {
        *razon = QStringLiteral("no se pudo leer el archivo para copiarlo (%1)").arg(TextoDelError(e));
        return {};
    }
    QString mal;
    // The copy is flushed to disk and given new-file permissions before the read is released. A
    // partial copy is removed on any failure.
    const bool bien = QFile::copy(ruta, copia) && Sincroniza(copia) && db::giveNewFileMode(copia, &mal);
    lectura->finish();
    if (!bien) {
        QFile::remove(copia);
        *razon = QStringLiteral("no se pudo guardar la copia %1%2").arg(QDir::toNativeSeparators(copia),
                                                                          mal.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(mal));
        return {};
    }
    return copia;
}

// Counts only Extra differences. An extra column belongs to the file when its table is a program
// table of this kind. An extra table belongs to it when its name is a program table only of the
// other kind, such as a central table's name found in a branch file.
bool EsDeLoPropio(const db::SchemaDifference& d, db::ProgramFile tipo) {
    using D = db::SchemaDifference;
    if (d.how != D::How::Extra) return false;
    if (d.object == D::Object::Column) return !nombreDelPrograma(d.table, tipo).isEmpty();
    // A table of the file's own under a name the program gives a table (of either kind of file).
    return d.object == D::Object::Table && nombreDelPrograma(d.name, tipo).isEmpty() && !nombreDelPrograma(d.name).isEmpty();
}

// Columns are grouped under the program's spelling of the table name, so one rebuild covers all of
// a table's extra columns.
LoPropio LoPropioEn(const std::vector<db::SchemaDifference>& diferencias, db::ProgramFile tipo) {
    LoPropio out;
    for (const db::SchemaDifference& d : diferencias) {
        if (!EsDeLoPropio(d, tipo)) continue;
        if (d.object == db::SchemaDifference::Object::Column)
            out.campos[nombreDelPrograma(d.table, tipo)] << d.name;
        else
            out.tablas << d.name;
    }
    return out;
}

// The program's definition is required first, and the rows are checked before the transaction
// begins. Inside one transaction the extra columns are saved, the table is rebuilt and the change
// is committed; any failure rolls back all of it, including the side table, and fills razon. For
// example, with 3 Producto rows having Color set, Propios_Producto gets the key fields plus Color
// and those 3 rows.
bool RehazTablaDelPrograma(db::Database& bd, db::ProgramFile tipo, const QString& tabla, const QStringList& propios,
                           QStringList* hecho, QString* razon) {
    const Reglas& reglas = ReglasDelPrograma(tipo, tabla);
    const QString definicion = db::programTableSql(tipo, tabla);
    if (definicion.isEmpty() || reglas.campos.isEmpty()) {
        *razon = QStringLiteral("No se pudo rehacer la tabla %1: el programa no tiene su definición.").arg(tabla);
        return false;
    }
    // What would stop the rows from taking the definition is told before anything changes.
    if (const QString porque = RazonesDeLasFilas(bd, tabla, reglas); !porque.isEmpty()) {
        *razon = noSePudoRehacer(tabla, porque);
        return false;
    }
    const std::vector<db::FieldInfo> hay = bd.fields(tabla);
    // The person's table is keyed by the program's key, else by a set of fields the program keeps
    // apart, else by every field of the program's.
    QStringList clave = reglas.clave;
    // A table with no program key is keyed by its first unique set, or by all of its fields when
    // it has none.
    if (clave.isEmpty() && !reglas.unicos.empty()) clave = reglas.unicos.front();
    if (clave.isEmpty()) clave = reglas.campos;
    QStringList lineas;
    db::Error e;
    db::WriteTransaction tr(bd);
    bool bien = tr.begin({}, &e);
    if (bien && !propios.isEmpty()) {
        QStringList conValor;
        for (const QString& c : propios) conValor << cita(c) + QStringLiteral(" IS NOT NULL");
        const QString donde = conValor.join(QStringLiteral(" OR "));
        const auto conValores =
            bd.scalar(QStringLiteral("SELECT count(*) FROM main.%1 WHERE %2").arg(cita(tabla), donde), {}, &e);
        bien = conValores.has_value();
        const bool uno = propios.size() == 1;
        const QString cuales = QStringLiteral("%1 %2 de la tabla %3 no %4 del programa")
                                   .arg(uno ? QStringLiteral("El campo") : QStringLiteral("Los campos"),
                                        propios.join(QStringLiteral(", ")), tabla,
                                        uno ? QStringLiteral("es") : QStringLiteral("son"));
        // When no row has a value in any extra column, no side table is made.
        if (bien && conValores->toLongLong() == 0) {
            // Columns no row filled hold nothing to keep: they go with the rebuild, and the log says so.
            lineas << cuales + QStringLiteral(" y no %1 valores: se %2")
                                   .arg(uno ? QStringLiteral("tenía") : QStringLiteral("tenían"),
                                        uno ? QStringLiteral("quitó") : QStringLiteral("quitaron"));
        } else if (bien) {
            QStringList presentes;  // the key's fields the file has (one the file lacks is empty for all)
            for (const QString& c : clave)
                if (existeCampo(hay, c)) presentes << c;
            const QString nueva = NombrePropio(bd, tabla);
            QStringList definiciones;
            for (const QString& c : presentes)
                definiciones << (cita(c) + u' ' + tipoSimple(reglas.tipos.at(c.toLower()))).trimmed();
            for (const db::FieldInfo& f : hay)
                if (propios.contains(f.name, Qt::CaseInsensitive))
                    definiciones << (cita(f.name) + u' ' + tipoSimple(f.type)).trimmed();
            // The side table gets a primary key only when the file has every key field in the
            // program's order. Otherwise it gets a plain index, because key fields the file lacks
            // would make the values repeat.
            const bool esClave = !reglas.clave.isEmpty() && presentes == reglas.clave;
            if (esClave) definiciones << QStringLiteral("PRIMARY KEY (%1)").arg(citas(presentes));
            int filas = 0;
            bien = bd.exec(QStringLiteral("CREATE TABLE main.%1 (%2)").arg(cita(nueva), definiciones.join(QStringLiteral(", "))),
                           QVariantList{}, &e) &&
                   (esClave || presentes.isEmpty() ||
                    bd.exec(QStringLiteral("CREATE INDEX main.%1 ON %2 (%3)")
                                .arg(cita(nueva + QStringLiteral("_Clave")), cita(nueva), citas(presentes)),
                            QVariantList{}, &e)) &&
                   bd.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM main.%3 WHERE %4")
                               .arg(cita(nueva), citas(presentes + propios), cita(tabla), donde),
                           QVariantList{}, &e, &filas);
            if (bien)
                lineas << cuales + QStringLiteral(": se %1 con sus valores (%2 %3) a la tabla %4, con la clave %5")
                                       .arg(uno ? QStringLiteral("movió") : QStringLiteral("movieron"))
                                       .arg(filas)
                                       .arg(filas == 1 ? QStringLiteral("registro") : QStringLiteral("registros"), nueva,
                                            presentes.join(QStringLiteral(", ")));
        }
    }
    bien = bien && bd.rebuildTable(tabla, definicion, &e) && tr.commit(&e);
    if (!bien) {
        tr.rollback();
        *razon = noSePudoRehacer(tabla, TextoDelError(e), false);
        return false;
    }
    *hecho << lineas << QStringLiteral("Tabla %1 rehecha como la define el programa").arg(tabla);
    return true;
}

// The rename and the count happen in one transaction. filas is set only when the count succeeds,
// and a failure leaves the table under its old name.
bool RenombraTablaPropia(db::Database& bd, const QString& tabla, QString* hecho, QString* razon) {
    const QString nueva = NombrePropio(bd, tabla);
    db::Error e;
    db::WriteTransaction tr(bd);
    std::optional<QVariant> filas;
    const bool bien = tr.begin({}, &e) &&
                      bd.exec(QStringLiteral("ALTER TABLE main.%1 RENAME TO %2").arg(cita(tabla), cita(nueva)), QVariantList{}, &e) &&
                      (filas = bd.scalar(QStringLiteral("SELECT count(*) FROM main.%1").arg(cita(nueva)), {}, &e)) &&
                      tr.commit(&e);
    if (!bien) {
        tr.rollback();
        *razon = QStringLiteral("No se pudo cambiar el nombre de la tabla %1, que lleva el nombre de una tabla del programa: "
                                "%2. La tabla quedó como estaba.")
                     .arg(tabla, TextoDelError(e));
        return false;
    }
    const qint64 n = filas->toLongLong();
    *hecho = QStringLiteral("La tabla %1 llevaba el nombre de una tabla del programa: ahora se llama %2, con sus %3 %4")
                 .arg(tabla, nueva)
                 .arg(n)
                 .arg(n == 1 ? QStringLiteral("registro") : QStringLiteral("registros"));
    return true;
}

bool ApartaLoPropio(db::Database& bd, db::ProgramFile tipo, QStringList* hecho, QString* razon) {
    // Clashing tables are renamed before any rebuild, so a program table's name is free before
    // that table is touched. hecho gathers one line for each change made, including those from
    // steps that finished before a failure.
    const LoPropio propio = LoPropioEn(db::schemaDifferences(bd, QStringLiteral("main"), tipo), tipo);
    for (const QString& t : propio.tablas) {
        QString linea;
        if (!RenombraTablaPropia(bd, t, &linea, razon)) return false;
        *hecho << linea;
    }
    for (const auto& [tabla, campos] : propio.campos)
        if (!RehazTablaDelPrograma(bd, tipo, tabla, campos, hecho, razon)) return false;
    return true;
}

}  // namespace sucursales
