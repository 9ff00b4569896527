#pragma once
// What a central or branch file opened for use holds against a fresh file of its kind: nothing, what
// an earlier version of the program left out (made here from the program's own text), or other
// differences that keep the file from being used. The texts the person reads for each.

#include "platform/db/script.h"

#include <QString>
#include <QStringList>

namespace ui {
class Prompts;
}

namespace shell {

struct RevisionArchivo {
    bool usable = true;
    QStringList hecho;        // what an earlier version lacked and was made (in the person's words)
    QStringList diferencias;  // what keeps the file from use (in the person's words)
};

// Compares the main file of `bd` with a fresh file of `tipo`. When every difference is what an earlier
// version left out, makes it and compares again; a file that differs in anything else is not touched.
RevisionArchivo RevisaArchivo(db::Database& bd, db::ProgramFile tipo);

// The one routine every opening of a central or branch file for use passes through (the shared
// handles at start-up, a change of branch, a new data folder; another branch's file a transfer
// writes into): RevisaArchivo, and what was made told through `p` in one message. "" when the file
// may be used, else the message that refuses it (the caller shows it and leaves the file alone).
QString ApruebaParaUso(db::Database& bd, db::ProgramFile tipo, const QString& ruta, ui::Prompts& p);
// The comparison on (the default) or off: folders of tests made of small SQL of their own, not of
// the program's schema, turn it off.
void ComparaArchivosEnUso(bool compara);

// One message each: the file named, every line, and (for a refused file) how to mend it: a branch
// file from this terminal, which goes on without selling on it; the central file, on which no
// terminal of the folder starts, from outside it.
QString TextoPuestoAlDia(const QString& ruta, const QStringList& hecho);
QString TextoArchivoRechazado(const QString& ruta, const QStringList& diferencias, db::ProgramFile tipo);

}  // namespace shell
