/*
 * Checks a central or branch file against a fresh file of its kind before it is used.
 * RevisaArchivo sorts the schema differences into those an earlier version left out and all
 * others. It makes the left-out objects only when nothing else differs, then compares again.
 * ApruebaParaUso runs that check and shows what was made in an information message. It returns the
 * refusal text for the caller to show, or an empty string to approve. A static flag set by
 * ComparaArchivosEnUso can skip the comparison entirely. TextoPuestoAlDia and
 * TextoArchivoRechazado build the person's texts, with one indented dash line for each item.
 */
#include "shell/revision_archivo.h"

#include "platform/ui/prompts.h"
#include "shell/rutinas_bd.h"

#include <QDir>

namespace shell {

namespace {

QString lineas(const QStringList& l) {
    QString t;
    // For {"a", "b"}, the result is "\n  - a.\n  - b.".
    for (const QString& s : l) t += QStringLiteral("\n  - ") + s + u'.';
    return t;
}

bool& compara() {
    // On by default; the flag is shared by every later call to ApruebaParaUso.
    static bool c = true;
    return c;
}

}  // namespace

void ComparaArchivosEnUso(bool c) { compara() = c; }

QString ApruebaParaUso(db::Database& bd, db::ProgramFile tipo, const QString& ruta, ui::Prompts& p) {
    // With the comparison off, every file is approved without being read.
    if (!compara()) return {};
    const RevisionArchivo r = RevisaArchivo(bd, tipo);
    if (!r.usable) return TextoArchivoRechazado(ruta, r.diferencias, tipo);
    // A file that needed nothing made gets no message; one that was brought up to date is still
    // approved.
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
            // Remembers whether a stored query was among the missing objects, so that queries are
            // rewritten only when needed.
            consultas = consultas || d.object == db::SchemaDifference::Object::Query;
        }
    }
    // Either something besides missing objects differs, so the file is left untouched, or nothing
    // differs at all. In both cases `hecho` is emptied, so no "made" message follows.
    if (!r.diferencias.isEmpty() || r.hecho.isEmpty()) {
        r.usable = r.diferencias.isEmpty();
        r.hecho.clear();
        return r;
    }
    db::Error e;
    // Program objects are added first; queries are put only when one was missing. Either failure
    // stops the update.
    if (!db::addProgramObjects(bd, tipo, QString(), &e) || (consultas && !db::putProgramQueries(bd, tipo, &e))) {
        r.usable = false;
        // On failure, the objects that were to be made become the reasons for refusal, followed by
        // the engine's error.
        r.diferencias = r.hecho;
        r.diferencias << QStringLiteral("no se pudo poner al día: %1").arg(TextoErrorBD(e));
        r.hecho.clear();
        return r;
    }
    // What the program made must leave the file as a fresh one reads.
    for (const db::SchemaDifference& d : db::schemaDifferences(bd, main, tipo)) r.diferencias << d.words;
    // Usable only if the second comparison finds nothing; `hecho` is kept so the caller can still
    // say what was made.
    r.usable = r.diferencias.isEmpty();
    return r;
}

QString TextoPuestoAlDia(const QString& ruta, const QStringList& hecho) {
    return QStringLiteral("El archivo %1 venía de una versión anterior del programa y se puso al día con lo que esta "
                          "versión usa:")
               .arg(QDir::toNativeSeparators(ruta)) +
           lineas(hecho);
}

QString TextoArchivoRechazado(const QString& ruta, const QStringList& diferencias, db::ProgramFile tipo) {
    const QString archivo = QDir::toNativeSeparators(ruta);
    if (tipo == db::ProgramFile::Central)
        // Users, grants and the catalogue live in it: no terminal of this data folder can start on
        // it, so the only ways left are those outside it.
        return QStringLiteral("El archivo %1 no es como lo hace esta versión del programa y no se usará:").arg(archivo) +
               lineas(diferencias) +
               QStringLiteral("\nEn él están los usuarios, sus permisos y el catálogo de productos: sin él ninguna "
                              "terminal de esta carpeta de datos puede entrar al programa. Para repararlo, quien "
                              "administra el sistema puede restaurar un respaldo del archivo, o usar Sincronizar (en "
                              "Sucursales) desde un equipo que trabaje con otra carpeta de datos, con este archivo como "
                              "destino y un archivo de referencia de esta versión del programa como origen, casilla "
                              "Actualizar. Después vuelva a iniciar el programa.");
    // A branch file: the terminal keeps running, but this file is not sold on until it is
    // repaired.
    return QStringLiteral("El archivo %1 no es como lo hace esta versión del programa y no se usará para vender:")
               .arg(archivo) +
           lineas(diferencias) +
           QStringLiteral("\nMientras tanto nada se vende ni se escribe en él. Para repararlo, quien administra el "
                          "sistema puede entrar al programa y usar Sincronizar (en Sucursales) con un archivo de "
                          "referencia de esta versión del programa como origen, casilla Actualizar, o restaurar un "
                          "respaldo del archivo. Reparado, se vuelve a vender en él sin reiniciar el programa.");
}

}  // namespace shell
