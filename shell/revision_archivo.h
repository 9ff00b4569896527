#pragma once
// What a central or branch file opened for use holds against a fresh file of its kind: nothing, what
// an earlier version of the program left out (made here from the program's own text), or other
// differences that keep the file from being used. The texts the person reads for each.

#include "platform/db/script.h"

#include <QString>
#include <QStringList>

namespace shell {

struct RevisionArchivo {
    bool usable = true;
    QStringList hecho;        // what an earlier version lacked and was made (in the person's words)
    QStringList diferencias;  // what keeps the file from use (in the person's words)
};

// Compares the main file of `bd` with a fresh file of `tipo`. When every difference is what an earlier
// version left out, makes it and compares again; a file that differs in anything else is not touched.
RevisionArchivo RevisaArchivo(db::Database& bd, db::ProgramFile tipo);

// One message each: the file named, every line, and (for a refused file) how to mend it.
QString TextoPuestoAlDia(const QString& ruta, const QStringList& hecho);
QString TextoArchivoRechazado(const QString& ruta, const QStringList& diferencias);

}  // namespace shell
