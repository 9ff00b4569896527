/*
 * Checks what an account may do in a data folder and turns each refusal into one line of a list,
 * which TextoSinAcceso then makes into a message with the advice to give. entrada resolves each
 * piece of a path whatever its letter case, and agrega asks db::accessProblem about one path and
 * adds its reason unless a listed reason already covers it. AccesoCentral, AccesoSucursal and
 * AccesoCarpetaDatos build on one another and share that list. CuentaTerminal answers with an
 * account set through PonCuentaTerminal, or else with the process's own.
 */
#include "shell/acceso_datos.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

// The entry of that name in `carpeta` whatever its letter case; the name itself when there is none.
QString entrada(const QString& carpeta, const QString& nombre) {
    const QDir d(carpeta);
    // Hidden entries are listed too, so a dotted name can still match; the first match in listing
    // order wins.
    for (const QString& e : d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (e.compare(nombre, Qt::CaseInsensitive) == 0) return d.filePath(e);
    // With no such entry the name is joined as given, so a missing file still gives a path to
    // check.
    return d.filePath(nombre);
}

// One line per reason: a folder that stops every file below it, or the journals of the files in
// it, is named once.
void agrega(QStringList& faltas, const QString& ruta, int necesita, const db::Account& cuenta) {
    const QString r = db::accessProblem(ruta, necesita, cuenta);
    if (r.isEmpty()) return;
    // A reason that begins with a listed one, or that a listed one begins with, is dropped, so the
    // first line worded for a folder also stands for the paths below it.
    for (const QString& f : faltas)
        if (r.startsWith(f) || f.startsWith(r)) return;
    faltas << r;
}

QString baseDatos(const QString& carpeta) { return entrada(carpeta, QStringLiteral("Base de datos")); }

void archivosDe(QStringList& faltas, const QString& carpeta, int necesita, const db::Account& cuenta) {
    // The folder is checked with the same need as its files.
    agrega(faltas, carpeta, necesita, cuenta);
    for (const QFileInfo& f : QDir(carpeta).entryInfoList(QDir::Files, QDir::Name)) {
        // A journal left by a write is the engine's, not a file of the shop.
        if (f.fileName().endsWith(QStringLiteral("-journal"), Qt::CaseInsensitive)) continue;
        agrega(faltas, f.filePath(), necesita, cuenta);
    }
}

// nullopt: CuentaTerminal falls back to db::currentAccount().
std::optional<db::Account> g_cuenta;

}  // namespace

db::Account CuentaTerminal() { return g_cuenta ? *g_cuenta : db::currentAccount(); }
void PonCuentaTerminal(std::optional<db::Account> otra) { g_cuenta = std::move(otra); }

QStringList AccesoCentral(const QString& carpeta, const db::Account& cuenta) {
    QStringList faltas;
    const int rw = db::Read | db::Write;
    // The data folder only needs to be readable; the folders and files below it need write as
    // well.
    agrega(faltas, carpeta, db::Read, cuenta);
    const QString base = baseDatos(carpeta);
    agrega(faltas, base, rw, cuenta);
    agrega(faltas, entrada(base, QStringLiteral("BDcodigos.db")), rw, cuenta);
    agrega(faltas, entrada(base, QStringLiteral("Datos.db")), rw, cuenta);
    return faltas;
}

QStringList AccesoSucursal(const QString& carpeta, const QString& corto, const db::Account& cuenta) {
    QStringList faltas;
    // Each level is resolved on its own, so "sucursales/ABC" on disk matches "Sucursales" and a
    // short name in another case.
    const QString suc = entrada(entrada(baseDatos(carpeta), QStringLiteral("Sucursales")), corto);
    agrega(faltas, suc, db::Read | db::Write, cuenta);
    agrega(faltas, entrada(suc, QStringLiteral("BDSucursal.db")), db::Read | db::Write, cuenta);
    return faltas;
}

QStringList AccesoCarpetaDatos(const QString& carpeta, const db::Account& cuenta) {
    QStringList faltas = AccesoCentral(carpeta, cuenta);
    const QString base = baseDatos(carpeta);
    const QString sucursales = entrada(base, QStringLiteral("Sucursales"));
    agrega(faltas, sucursales, db::Read | db::Write, cuenta);  // a new branch's folder, the print server's lock
    // Every subfolder of Sucursales/ counts as a branch. AccesoSucursal starts its own list, so
    // only exact repeats are filtered here, not the prefix overlaps agrega would drop.
    for (const QString& corto : QDir(sucursales).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& f : AccesoSucursal(carpeta, corto, cuenta))
            if (!faltas.contains(f)) faltas << f;  // a folder on the way is the same line for each
    // BDLimpias and Reports are checked even when absent, while Impresiones is checked only when
    // it is a folder.
    archivosDe(faltas, entrada(base, QStringLiteral("BDLimpias")), db::Read, cuenta);
    archivosDe(faltas, entrada(carpeta, QStringLiteral("Reports")), db::Read, cuenta);
    const QString impresiones = entrada(carpeta, QStringLiteral("Impresiones"));
    if (QFileInfo(impresiones).isDir()) archivosDe(faltas, impresiones, db::Read | db::Write, cuenta);
    return faltas;
}

QString TextoSinAcceso(const QString& carpeta, const db::Account& cuenta, const QStringList& faltas) {
    if (faltas.isEmpty()) return {};
    // An account without a name is named by its uid.
    const QString nombre = cuenta.name.isEmpty() ? QString::number(cuenta.uid) : cuenta.name;
    QString t = QStringLiteral("La cuenta %1 no puede usar la carpeta de datos %2 como la necesita una terminal:\n")
                    .arg(nombre, QDir::toNativeSeparators(carpeta));
    // Each reason gets a capital first letter and a closing period on its own indented line.
    for (const QString& f : faltas) t += QStringLiteral("  - ") + f.left(1).toUpper() + f.mid(1) + QStringLiteral(".\n");
    t += QStringLiteral("Quien administra el equipo debe darle permiso: la cuenta %1 en el grupo de la carpeta de "
                        "datos, y las carpetas y archivos de ese grupo con permiso de leer y escribir para el grupo "
                        "(por ejemplo: chgrp -R <grupo> <carpeta>; chmod -R g+rwX <carpeta>; y la carpeta con "
                        "chmod g+s para que lo nuevo quede en el mismo grupo).")
             .arg(nombre);
    return t;
}

}  // namespace shell
