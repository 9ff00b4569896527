#include "shell/revision_archivo.h"

#include "platform/ui/prompts.h"

#include <QDir>

namespace shell {

namespace {

QString lineas(const QStringList& l) {
    QString t;
    for (const QString& s : l) t += QStringLiteral("\n  - ") + s + u'.';
    return t;
}

bool& compara() {
    static bool c = true;
    return c;
}

}  // namespace

void ComparaArchivosEnUso(bool c) { compara() = c; }

QString ApruebaParaUso(db::Database& bd, db::ProgramFile tipo, const QString& ruta, ui::Prompts& p) {
    if (!compara()) return {};
    const RevisionArchivo r = RevisaArchivo(bd, tipo);
    if (!r.usable) return TextoArchivoRechazado(ruta, r.diferencias);
    if (!r.hecho.isEmpty()) p.message(TextoPuestoAlDia(ruta, r.hecho), ui::Icon::Information);
    return {};
}

RevisionArchivo RevisaArchivo(db::Database& bd, db::ProgramFile tipo) {
    RevisionArchivo r;
    const QString main = QStringLiteral("main");
    bool consultas = false;
    for (const db::SchemaDifference& d : db::schemaDifferences(bd, main, tipo)) {
        if (!db::olderVersion(d)) {
            r.diferencias << d.words;
        } else {
            r.hecho << d.words;
            consultas = consultas || d.object == db::SchemaDifference::Object::Query;
        }
    }
    if (!r.diferencias.isEmpty() || r.hecho.isEmpty()) {
        r.usable = r.diferencias.isEmpty();
        r.hecho.clear();
        return r;
    }
    db::Error e;
    if (!db::addProgramObjects(bd, tipo, QString(), &e) || (consultas && !db::putProgramQueries(bd, tipo, &e))) {
        r.usable = false;
        r.diferencias = r.hecho;
        r.diferencias << QStringLiteral("no se pudo poner al día: %1").arg(e.message);
        r.hecho.clear();
        return r;
    }
    // What the program made must leave the file as a fresh one reads.
    for (const db::SchemaDifference& d : db::schemaDifferences(bd, main, tipo)) r.diferencias << d.words;
    r.usable = r.diferencias.isEmpty();
    return r;
}

QString TextoPuestoAlDia(const QString& ruta, const QStringList& hecho) {
    return QStringLiteral("El archivo %1 venía de una versión anterior del programa y se puso al día con lo que esta "
                          "versión usa:")
               .arg(QDir::toNativeSeparators(ruta)) +
           lineas(hecho);
}

QString TextoArchivoRechazado(const QString& ruta, const QStringList& diferencias) {
    return QStringLiteral("El archivo %1 no es como lo hace esta versión del programa y no se usará para vender:")
               .arg(QDir::toNativeSeparators(ruta)) +
           lineas(diferencias) +
           QStringLiteral("\nPara repararlo, quien administra el sistema puede usar Sincronizar (en Sucursales) con un "
                          "archivo de referencia de esta versión del programa, o restaurar un respaldo del archivo.");
}

}  // namespace shell
