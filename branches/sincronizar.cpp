#include "branches/sincronizar.h"

#include "branches/archivos.h"
#include "branches/catalogo.h"
#include "branches/mantenimiento.h"
#include "branches/reparacion.h"
#include "platform/db/database.h"
#include "platform/db/script.h"
#include "platform/ui/prompts.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/rutas.h"
#include "shell/rutinas_bd.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace sucursales {

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool mismo(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString tipoNormal(QString t) {
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    return t.replace(blancos, QString()).toUpper();
}

// The origin's definition of the table with every column only the destination has added after the
// origin's columns, so a rebuild to it loses no column.
QString definicionUnida(const QString& sqlOrigen, const QString& sqlDestino, const std::vector<db::FieldInfo>& origen) {
    int a = 0, c = 0, ad = 0, cd = 0;
    const QStringList partes = db::tableDefinitionParts(sqlOrigen, &a, &c);
    const QStringList propias = db::tableDefinitionParts(sqlDestino, &ad, &cd);
    QStringList extra;
    for (const QString& p : propias) {
        if (db::isTableConstraint(p)) continue;
        const QString n = db::definitionPartName(p);
        bool esta = false;
        for (const db::FieldInfo& f : origen) esta = esta || mismo(f.name, n);
        if (!esta) extra << p;
    }
    if (extra.isEmpty() || a < 0 || c < 0) return sqlOrigen;
    QStringList columnas, restricciones;
    for (const QString& p : partes) (db::isTableConstraint(p) ? restricciones : columnas) << p;
    return sqlOrigen.left(a + 1) + (columnas + extra + restricciones).join(QStringLiteral(", ")) + sqlOrigen.mid(c);
}

struct Indice {
    QString nombre, sql;
};

std::vector<Indice> indicesExplicitos(db::Database& bd, const QString& tabla) {
    std::vector<Indice> out;
    auto filas = bd.select(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND "
                                          "tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL"),
                           {tabla});
    if (filas)
        for (const db::Row& f : *filas) out.push_back({f.text(QStringLiteral("name")), f.text(QStringLiteral("sql"))});
    return out;
}

bool tieneIndice(db::Database& bd, const QString& nombre) {
    auto n = bd.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'index' AND name = ? "
                                      "COLLATE NOCASE"),
                       {nombre});
    return n && n->toInt() > 0;
}

const db::FieldInfo* campo(const std::vector<db::FieldInfo>& campos, const QString& nombre) {
    for (const db::FieldInfo& f : campos)
        if (mismo(f.name, nombre)) return &f;
    return nullptr;
}

struct Archivos {
    std::unique_ptr<db::Database> destino, origen;
};

// Both files open, sound and not the same, or what was refused and nothing. A file that does not
// open gives the two messages of an opening failure; one that opened and is not used, one message
// saying what was refused and what to do.
bool abre(const QString& destino, const QString& origen, Archivos& a, ui::Prompts& p, bool soloFilas = false) {
    auto falla = [&](const QString& razon) {
        p.message(QStringLiteral("Error al abrir la base de datos. "), ui::Icon::Critical);
        p.message(razon, ui::Icon::Critical);
        a = {};
        return false;
    };
    auto rechaza = [&](const QString& razon) {
        p.message(razon, ui::Icon::Critical);
        a = {};
        return false;
    };
    if (origen.trimmed().isEmpty() || destino.trimmed().isEmpty())
        return rechaza(QStringLiteral("Falta el archivo de origen o el de destino: elija el archivo de referencia con "
                                      "Explorar..."));
    const QFileInfo fo(origen), fd(destino);
    if (fo.exists() && fd.exists() && fo.canonicalFilePath() == fd.canonicalFilePath())
        return rechaza(QStringLiteral("El origen y el destino son el mismo archivo: elija como origen el archivo de "
                                      "referencia, no el que está en uso."));
    db::Error e;
    auto noAbre = [&](const QString& ruta) {
        return falla(QStringLiteral("No se pudo abrir el archivo %1: %2.").arg(QDir::toNativeSeparators(ruta), RazonApertura(e)));
    };
    a.origen = AbreArchivo(origen, &e, true);
    if (!a.origen) return noAbre(origen);
    db::OpenOptions od;
    od.password = shell::ClaveArchivos();
    od.centralPath = EsArchivoSucursal(destino) ? shell::RutaBDCodigos() : QString();
    od.attachLinks = EsArchivoSucursal(destino);
    od.createViews = false;
    a.destino = db::Database::open(destino, od, &e);
    if (!a.destino) return noAbre(destino);
    for (db::Database* bd : {a.origen.get(), a.destino.get()}) {
        auto r = bd->scalar(QStringLiteral("PRAGMA main.quick_check"), {}, &e);
        if (!r) return noAbre(bd->path());
        if (r->toString() != QLatin1String("ok"))
            return rechaza(QStringLiteral("No se usó el archivo %1: está dañado (la revisión de su estructura encontró "
                                          "errores). %2")
                               .arg(QDir::toNativeSeparators(bd->path()),
                                    bd == a.origen.get()
                                        ? QStringLiteral("Use otro archivo de referencia.")
                                        : QStringLiteral("Restaure una copia de respaldo del archivo antes de sincronizar.")));
    }
    // What the origin brings is a person's input: its program objects must read as the program makes
    // them (beyond what an older version left) and its own must compile under the guard, before
    // anything of it reaches the destination.
    // A catalog copy takes rows alone, over the columns both files have: the origin's definitions
    // reach nothing there.
    const db::ProgramFile tipo = EsArchivoSucursal(origen) ? db::ProgramFile::Branch : db::ProgramFile::Central;
    QStringList difiere;
    if (!soloFilas)
        for (const db::SchemaDifference& d : db::schemaDifferences(*a.origen, QStringLiteral("main"), tipo))
            if (!db::olderVersion(d)) difiere << d.words;
    if (const QString mal = difiere.isEmpty() ? db::UserSqlGuard::faultsOf(*a.origen, tipo, false)
                                              : difiere.join(QStringLiteral("; "));
        !mal.isEmpty())
        return rechaza(QStringLiteral("No se usó el archivo de origen %1: %2. Nada se cambió en el destino. Use como "
                                      "origen un archivo de referencia hecho por esta versión del programa, sin cambios "
                                      "hechos fuera de él (por ejemplo, el de una carpeta de datos nueva).")
                           .arg(QDir::toNativeSeparators(origen), mal));
    return true;
}

class Comparador {
public:
    Comparador(db::Database& destino, db::Database& origen, bool repara, ui::Prompts& p)
        : d_(destino), o_(origen), repara_(repara), p_(p) {}
    QString log;
    // False once a step of the repair could not be done; `motivos` says why, in the person's words.
    bool terminado = true;
    QStringList motivos;

    void ComparaBases() {
        // The program's tables are what the program's own schema makes: compared with it, and
        // mended from its text, never from the origin's definitions.
        const auto tipo = db::programFileOf(d_, QStringLiteral("main"));
        if (tipo) ComparaConPrograma(*tipo);
        if (!terminado) return;  // a repair that stopped goes no further
        const auto propias = d_.tables();
        for (const db::TableInfo& t : o_.tables()) {
            if (tipo && esDelPrograma(*tipo, t.name)) continue;
            shell::PonEstado(2, QStringLiteral("Buscando tabla ") + t.name + QStringLiteral(".."));
            bool existe = false;
            for (const db::TableInfo& x : propias) existe = existe || mismo(x.name, t.name);
            if (!existe) {
                linea(QStringLiteral("Falta tabla ") + t.name);
                if (repara_) CreaTabla(t);
            } else if (!t.linked) {
                ComparaTabla(t.name);
            }
        }
        ProcesaConsultasGuardadas();
    }

private:
    void linea(const QString& texto) { log += texto + CRLF; }

    // A step of the repair that could not be done: logged, and the process does not finish.
    void falla(const QString& texto) {
        linea(texto);
        motivos << texto;
        if (terminado && hecho_)
            motivos << QStringLiteral("Lo que la reparación ya hizo queda en el archivo; la copia %1 lo tiene como estaba.")
                           .arg(QDir::toNativeSeparators(copia_));
        terminado = false;
    }

    // The file as it stands, copied beside itself before the first step that rebuilds or removes
    // anything of it; the copy is named in the log. False (and the process stops) when no copy could
    // be kept.
    bool Respaldo() {
        if (!copia_.isEmpty()) return true;
        QString razon;
        copia_ = CopiaAntesDeReparar(d_, &razon);
        if (copia_.isEmpty()) {
            falla(QStringLiteral("No se reparó el archivo: %1. Sin esa copia no se cambia nada.").arg(razon));
            return false;
        }
        linea(QStringLiteral("Copia del archivo antes de repararlo: ") + QDir::toNativeSeparators(copia_));
        return true;
    }

    static bool esDelPrograma(db::ProgramFile tipo, const QString& tabla) {
        for (const db::ProgramTable& t : db::programTables(tipo))
            if (mismo(t.name, tabla)) return true;
        return false;
    }

    bool Ejecuta(const QStringList& sql, db::Error& e) {
        for (const QString& s : sql)
            if (!d_.exec(s, QVariantList{}, &e)) return false;
        return true;
    }

    // One mend of the destination in its own transaction, kept only when it leaves no difference
    // from the program's schema that was not there before it.
    bool Paso(const std::function<bool(db::Error&)>& cambio, const QString& fallo) {
        // Every step changes the file: the copy is the file as it was before the first of them.
        if (!Respaldo()) return false;
        QStringList antes;
        for (const db::SchemaDifference& d : db::schemaDifferences(d_, QStringLiteral("main"), tipo_)) antes << d.words;
        db::Error e;
        db::WriteTransaction tr(d_);
        bool bien = tr.begin({}, &e) && cambio(e);
        if (bien)
            for (const db::SchemaDifference& d : db::schemaDifferences(d_, QStringLiteral("main"), tipo_))
                if (!antes.contains(d.words)) {
                    e = {db::ErrorKind::Other, 0, d.words};
                    bien = false;
                    break;
                }
        if (bien) bien = tr.commit(&e);
        if (!bien) {
            tr.rollback();
            falla(fallo + u'-' + TextoDelError(e));
        }
        hecho_ = hecho_ || bien;
        return bien;
    }

    // Every difference of the destination from a fresh file of its kind, logged; with repair each
    // mended from the program's own text. A person's own column on a program table goes with its
    // values to a table of the person's own, a person's table under a program name is renamed, and
    // the file is copied beside itself before anything is rebuilt or removed.
    void ComparaConPrograma(db::ProgramFile tipo) {
        tipo_ = tipo;
        using D = db::SchemaDifference;
        const std::vector<D> diferencias = db::schemaDifferences(d_, QStringLiteral("main"), tipo);
        const LoPropio propio = LoPropioEn(diferencias, tipo);
        if (repara_) {
            // A program table or column no earlier version lacked was taken out of the file: made
            // again it would be empty or hold its default (sales already cut back in the pending
            // cut, cancelled ones valid again). Only a backup holds what it held: nothing is changed.
            QStringList sinValores;
            for (const D& d : diferencias)
                if (d.how == D::How::Missing && !db::olderVersion(d) &&
                    (d.object == D::Object::Table || d.object == D::Object::Column))
                    sinValores << (d.object == D::Object::Table
                                       ? QStringLiteral("la tabla ") + nombreEnPrograma(tipo, d.table)
                                       : QStringLiteral("el campo %1 de la tabla %2").arg(d.name, nombreEnPrograma(tipo, d.table)));
            if (!sinValores.isEmpty()) {
                for (const D& d : diferencias) linea(d.words);
                falla(QStringLiteral("No se reparó el archivo: le falta %1, que ninguna versión anterior del programa dejó "
                                     "fuera; hacerlo de nuevo no devuelve lo que tenía. No se cambió nada: restaure una "
                                     "copia de seguridad del archivo.")
                          .arg(sinValores.join(QStringLiteral(", "))));
                return;
            }
        }
        QStringList rehacer;  // tables rebuilt to the program's definition, in the order found
        std::vector<D> indices;  // indexes mended once the tables are
        auto aRehacer = [&](const QString& t) {
            if (!rehacer.contains(t)) rehacer << t;
        };
        for (const D& d : diferencias) {
            if (!terminado) return;
            if (d.object == D::Object::Query) continue;  // below, with the origin's queries
            const QString tabla = nombreEnPrograma(tipo, d.table);
            switch (d.object) {
            case D::Object::Table:
                if (d.how == D::How::Missing) {
                    linea(QStringLiteral("Falta tabla ") + tabla);
                    if (repara_)
                        Paso([&](db::Error& e) { return Ejecuta(db::programObjectSql(tipo, d), e); },
                             QStringLiteral("No se pudo crear la tabla ") + tabla);
                } else {
                    linea(d.words);
                    if (d.how == D::How::Changed) aRehacer(tabla);
                    if (repara_ && EsDeLoPropio(d, tipo) && Respaldo()) {
                        QString hecho, razon;
                        if (RenombraTablaPropia(d_, d.name, &hecho, &razon)) {
                            linea(hecho);
                            hecho_ = true;
                        } else {
                            falla(razon);
                        }
                    }
                }
                break;
            case D::Object::Column:
                if (d.how == D::How::Missing) {
                    linea(QStringLiteral("Falta registro ") + d.name + QStringLiteral(" en tabla ") + tabla);
                    // ALTER TABLE puts a column last: one the program writes before others comes with
                    // a rebuild of its table to the program's definition.
                    if (repara_ && !ultimoCampo(tipo, tabla, d.name)) {
                        aRehacer(tabla);
                        break;
                    }
                    if (repara_)
                        Paso([&](db::Error& e) { return Ejecuta(db::programObjectSql(tipo, d), e); },
                             QStringLiteral("No se pudo agregar registro ") + d.name + QStringLiteral(" en ") + tabla);
                } else {
                    linea(d.words);
                    aRehacer(tabla);
                }
                break;
            case D::Object::Index: {
                // A UNIQUE rule of the table's definition is told by its words, not the engine's name for it.
                const bool regla = d.name.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive);
                linea(d.how == D::How::Missing && !regla
                          ? QStringLiteral("Falta indice ") + d.name + QStringLiteral(" en tabla ") + tabla
                          : d.words);
                if (!repara_) break;
                // A UNIQUE rule of the table's definition is no index of its own: the table is rebuilt.
                if (regla) {
                    aRehacer(tabla);
                    break;
                }
                // After the rebuilds: an index may stand on a column a rebuild brings back.
                indices.push_back(d);
                break;
            }
            case D::Object::Trigger:
            case D::Object::View:
                linea(d.words);
                if (repara_ &&
                    Paso([&](db::Error& e) {
                        return d_.exec(QStringLiteral("DROP %1 main.\"%2\"")
                                           .arg(d.object == D::Object::View ? QStringLiteral("VIEW") : QStringLiteral("TRIGGER"),
                                                QString(d.name).replace(u'"', QStringLiteral("\"\""))),
                                       QVariantList{}, &e);
                    }, QStringLiteral("No se pudo quitar ") + d.name))
                    linea(QStringLiteral("Se quitó %1 %2; su definición queda en la copia del archivo")
                              .arg(d.object == D::Object::View ? QStringLiteral("la vista") : QStringLiteral("el disparador"), d.name));
                break;
            case D::Object::Query:
                break;
            }
        }
        if (!repara_ || !terminado) return;
        for (const QString& tabla : rehacer) {
            if (!Respaldo()) return;
            // One rebuild to the program's definition: every row stays in the columns the program
            // has, and a person's own columns go with their values to a table of the person's own.
            QStringList hecho;
            QString razon;
            const auto suyos = propio.campos.find(tabla);
            if (!RehazTablaDelPrograma(d_, tipo, tabla, suyos == propio.campos.end() ? QStringList() : suyos->second, &hecho,
                                       &razon)) {
                falla(razon);
                return;
            }
            hecho_ = true;
            for (const QString& h : hecho) linea(h);
        }
        for (const D& d : indices) {
            if (!Paso([&](db::Error& e) {
                    // A changed or a person's index goes (a rebuild may have taken it already with a
                    // person's column); the program's own is made again from its text.
                    D falta = d;
                    falta.how = D::How::Missing;
                    QStringList sql = db::programObjectSql(tipo, falta);
                    if (d.how != D::How::Missing)
                        sql.prepend(QStringLiteral("DROP INDEX IF EXISTS main.\"%1\"").arg(QString(d.name).replace(u'"', QStringLiteral("\"\""))));
                    return Ejecuta(sql, e);
                }, QStringLiteral("No se pudo rehacer el indice ") + d.name + QStringLiteral(" en ") + nombreEnPrograma(tipo, d.table)))
                return;
            if (d.how == D::How::Extra)
                linea(QStringLiteral("Se quitó el índice %1 de la tabla %2; su definición queda en la copia del archivo")
                          .arg(d.name, nombreEnPrograma(tipo, d.table)));
            else if (d.how == D::How::Changed)
                linea(QStringLiteral("Índice %1 rehecho como lo define el programa").arg(d.name));
        }
    }

    static bool ultimoCampo(db::ProgramFile tipo, const QString& tabla, const QString& campo) {
        for (const db::ProgramTable& t : db::programTables(tipo))
            if (mismo(t.name, tabla)) return !t.columns.isEmpty() && mismo(t.columns.last(), campo);
        return true;
    }

    static QString nombreEnPrograma(db::ProgramFile tipo, const QString& tabla) {
        for (const db::ProgramTable& t : db::programTables(tipo))
            if (mismo(t.name, tabla)) return t.name;
        return tabla;
    }

    void CreaTabla(const db::TableInfo& t) {
        if (t.linked) {
            p_.message(QStringLiteral("Al parecer hace falta un link de la tabla: ") + t.name, ui::Icon::Warning);
            return;
        }
        db::Error e;
        db::WriteTransaction tr(d_);
        bool bien = tr.begin({}, &e) && db::Database::createTableLike(o_, d_, t.name, &e);
        if (bien && mismo(t.name, QStringLiteral("Monedas"))) {
            QStringList columnas;
            for (const db::FieldInfo& f : o_.fields(t.name)) columnas << f.name;
            bien = db::Database::copyRows(o_, d_, t.name, columnas, &e);
        }
        if (bien) bien = tr.commit(&e);
        if (!bien) {
            tr.rollback();
            falla(QStringLiteral("No se pudo crear la tabla ") + t.name + u'-' + TextoDelError(e));
        }
    }

    void ComparaTabla(const QString& tabla) {
        const auto deOrigen = o_.fields(tabla);
        const auto propios = d_.fields(tabla);
        std::vector<const db::FieldInfo*> faltan;
        QStringList distintos;
        for (const db::FieldInfo& f : deOrigen) {
            const db::FieldInfo* aqui = campo(propios, f.name);
            if (!aqui) {
                linea(QStringLiteral("Falta registro ") + f.name + QStringLiteral(" en tabla ") + tabla);
                faltan.push_back(&f);
            } else if (tipoNormal(aqui->type) != tipoNormal(f.type)) {
                linea(QStringLiteral("Falta registro ") + f.name + QStringLiteral(" en tabla ") + tabla +
                      QStringLiteral(" Tipo: ") + f.type);
                distintos << f.name;
            }
        }
        std::vector<Indice> indices;
        for (const Indice& ix : indicesExplicitos(o_, tabla))
            if (!tieneIndice(d_, ix.nombre)) {
                linea(QStringLiteral("Falta indice ") + ix.nombre + QStringLiteral(" en tabla ") + tabla);
                indices.push_back(ix);
            }
        if (!repara_) return;
        db::Error e;
        if (!distintos.isEmpty()) {
            if (!Respaldo()) return;
            // One rebuild to the origin's definition, the destination's own columns kept: every row stays.
            const QString sql = definicionUnida(o_.tableSql(tabla), d_.tableSql(tabla), deOrigen);
            if (d_.rebuildTable(tabla, sql, &e)) {
                hecho_ = true;
                for (const QString& n : distintos) linea(QStringLiteral("registro CREADO ") + n);
                faltan.clear();  // the origin's definition brought them
            } else {
                for (const QString& n : distintos)
                    falla(QStringLiteral("No se pudo agregar registro ") + n + QStringLiteral(" en ") + tabla + u'-' + TextoDelError(e));
                return;
            }
        }
        if (faltan.empty() && indices.empty()) return;
        db::WriteTransaction tr(d_);
        if (!tr.begin({}, &e)) {
            falla(QStringLiteral("No se pudo modificar la tabla ") + tabla + u'-' + TextoDelError(e));
            return;
        }
        for (const db::FieldInfo* f : faltan)
            if (!d_.addField(tabla, *f, &e)) {
                tr.rollback();
                falla(QStringLiteral("No se pudo agregar registro ") + f->name + QStringLiteral(" en ") + tabla + u'-' + TextoDelError(e));
                return;
            }
        for (const Indice& ix : indices)
            if (!d_.exec(ix.sql, QVariantList{}, &e)) {
                tr.rollback();
                falla(QStringLiteral("No se pudo agregar el indice ") + ix.nombre + QStringLiteral(" en ") + tabla + u'-' + TextoDelError(e));
                return;
            }
        if (!tr.commit(&e)) {
            tr.rollback();
            falla(QStringLiteral("No se pudo modificar la tabla ") + tabla + u'-' + TextoDelError(e));
        }
    }

    // The origin brings only the queries the destination lacks and the program does not know: a
    // query the destination holds stays as it is, and a program's own query is never taken from a
    // file (a missing one is made again from the program's own text). The log says which it kept
    // and why.
    void ProcesaConsultasGuardadas() {
        // The destination's own program queries read as the program writes them.
        if (tipo_)
            for (const db::SchemaDifference& d : db::schemaDifferences(d_, QStringLiteral("main"), tipo_)) {
                if (d.object != db::SchemaDifference::Object::Query) continue;
                const auto propia = db::ownQuery(d.name);
                if (!propia) continue;
                linea(d.words);
                if (!repara_) continue;
                // A changed text is replaced: the copy keeps it.
                if (d.how == db::SchemaDifference::How::Changed && !Respaldo()) return;
                db::Error e;
                if (d_.createQuery(propia->name, propia->kind, propia->sql, &e)) {
                    hecho_ = hecho_ || d.how == db::SchemaDifference::How::Changed;
                    linea(QStringLiteral("Consulta %1 puesta con el texto del programa").arg(propia->name));
                } else
                    falla(QStringLiteral("No se pudo crear la consulta ") + propia->name + u'-' + TextoDelError(e));
            }
        for (const db::SavedQuery& q : o_.savedQueries()) {
            const auto aqui = d_.savedQuery(q.name);
            if (aqui && aqui->kind == q.kind && aqui->sql.trimmed() == q.sql.trimmed()) continue;
            const auto propia = db::ownQuery(q.name);
            if (aqui) {
                linea(QStringLiteral("Consulta %1 distinta en el origen: se conservó la del destino (%2)")
                          .arg(q.name, propia ? QStringLiteral("es una consulta del programa")
                                              : QStringLiteral("solo se agregan las consultas que faltan")));
                continue;
            }
            linea(QStringLiteral("Falta consulta ") + q.name);
            if (!repara_) continue;
            db::Error e;
            if (propia) {
                if (d_.createQuery(propia->name, propia->kind, propia->sql, &e))
                    linea(QStringLiteral("Consulta %1 creada con el texto del programa, no con el del origen").arg(q.name));
                else
                    falla(QStringLiteral("No se pudo crear la consulta ") + q.name + u'-' + TextoDelError(e));
                continue;
            }
            // The origin's text is a person's input: its view is compiled under the same guard as a
            // script line, and an action is guarded when it runs. One refused is the origin's, not
            // a repair of the destination left undone: it is logged and the process goes on.
            db::UserSqlGuard guarda(d_, db::UserSql::Script);
            if (!d_.createQuery(q.name, q.kind, q.sql, &e))
                linea(QStringLiteral("No se pudo crear la consulta ") + q.name + u'-' + TextoDelError(e));
        }
    }

    db::Database& d_;
    db::Database& o_;
    bool repara_;
    ui::Prompts& p_;
    std::optional<db::ProgramFile> tipo_;
    QString copia_;  // the copy kept before the first rebuild or removal, "" until then
    bool hecho_ = false;  // a step of the repair changed the file
};

}  // namespace

bool EsArchivoSucursal(const QString& ruta) {
    return QFileInfo(ruta).fileName().compare(QLatin1String("BDSucursal.db"), Qt::CaseInsensitive) == 0;
}

QString EstableceDestino(const QString& origen, const QString& sucursalSinc) {
    return EsArchivoSucursal(origen) ? RutaArchivoSucursal(sucursalSinc) : shell::RutaBDCodigos();
}

QStringList ListaCatalogosSinc(const QString& destino) {
    if (EsArchivoSucursal(destino))
        return {QStringLiteral("Existencia"), QStringLiteral("Venta"), QStringLiteral("DetalleVenta")};
    return {QStringLiteral("Producto"),     QStringLiteral("Cliente"),      QStringLiteral("Categoria"),
            QStringLiteral("FormasdePago"), QStringLiteral("Proveedores"),  QStringLiteral("TipoProducto"),
            QStringLiteral("Permisos"),     QStringLiteral("UsuarioPermiso")};
}

ResultadoSinc MigraYProcesa(const QString& destino, const QString& origen, bool repara, const QString& script,
                            ui::Prompts& p, const db::LockWait& espera) {
    ResultadoSinc r;
    CierraBD(destino);
    Archivos a;
    if (!abre(destino, origen, a, p)) return r;
    r.abierto = true;
    Comparador c(*a.destino, *a.origen, repara, p);
    c.ComparaBases();
    r.log = c.log;
    r.terminado = c.terminado;
    if (!r.terminado) {
        // The script was written for the file as the repair would leave it: it does not run on one
        // the repair could not finish.
        if (!script.trimmed().isEmpty())
            r.consultas = QStringLiteral("No se ejecutó el guion: la reparación no terminó.") + CRLF;
        shell::PonEstado(2, QString());
        p.message(c.motivos.join(u'\n') + QStringLiteral("\n\n") + r.Final(), ui::Icon::Critical);
        return r;
    }
    // The script through the one routine that runs a person's script: each line on its own, a
    // transaction the script wrote all or nothing; growth counted per file over the program's day.
    const shell::ResultadoGuion g = shell::EjecutaGuion(*a.destino, script, espera);
    r.consultas = g.bitacora;
    shell::PonEstado(2, QString());
    if (const QString aviso = g.Aviso(); !aviso.isEmpty()) p.message(aviso, ui::Icon::Warning);
    p.message(r.Final(), ui::Icon::None);
    return r;
}

ResultadoSinc CopiaCatalogos(const QString& destino, const QString& origen, const QStringList& tablas, ui::Prompts& p) {
    ResultadoSinc r;
    CierraBD(destino);
    Archivos a;
    if (!abre(destino, origen, a, p, true)) return r;
    r.abierto = true;
    for (const QString& t : tablas) {
        shell::PonEstado(2, QStringLiteral("Procesando copia de ") + t + QStringLiteral(".."));
        if (!a.origen->tableExists(t)) {
            r.log += QStringLiteral("Falta tabla ") + t + QStringLiteral(" en el origen") + CRLF;
            continue;
        }
        QStringList comunes;
        const auto propios = a.destino->fields(t);
        for (const db::FieldInfo& f : a.origen->fields(t))
            if (campo(propios, f.name)) comunes << f.name;
        // The rows the destination keeps when emptied are not brought again.
        const Condicion quedan = FilasQueQuedan(t);
        db::Error e;
        db::WriteTransaction tr(*a.destino);
        bool bien = tr.begin({}, &e) && BorraCatalogo(*a.destino, t, &e) &&
                    db::Database::copyRows(*a.origen, *a.destino, t, comunes, &e,
                                           quedan.sql.isEmpty() ? QString() : QStringLiteral("Not (") + quedan.sql + u')',
                                           quedan.params) &&
                    tr.commit(&e);
        if (!bien) {
            tr.rollback();
            r.log += QStringLiteral("No se pudo copiar la tabla ") + t + u'-' +
                     TextoDelError(e) + CRLF;
        } else {
            r.log += QStringLiteral("Catálogo copiado ") + t + CRLF;
        }
    }
    shell::PonEstado(2, QString());
    p.message(QStringLiteral("Proceso terminado."), ui::Icon::None);
    return r;
}

}  // namespace sucursales
