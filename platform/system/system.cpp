/*
 * Thin wrappers over Qt's host services. The display mode lives only in the file-static g_mode:
 * each changeDisplayMode overwrites size and depth and bumps the count, recordedDisplayMode
 * returns a copy, and resetDisplayMode zeroes all four fields. The print-server paths trim
 * trailing separators before appending their fixed names, and isLockHeld probes the lock without
 * keeping it.
 */
#include "platform/system/system.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

namespace sys {

namespace {
DisplayMode g_mode;
}

QString computerName() { return QSysInfo::machineHostName(); }

void changeDisplayMode(int width, int height, int bitsPerPixel) {
    g_mode.width = width;
    g_mode.height = height;
    g_mode.bitsPerPixel = bitsPerPixel;
    ++g_mode.changes;
}

DisplayMode recordedDisplayMode() { return g_mode; }
void resetDisplayMode() { g_mode = {}; }

bool openDocument(const QString& pathOrUrl) {
    // An existing path becomes a file URL, so a character such as '#' in a local name is not read
    // as URL syntax.
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

bool startDetached(const QString& program, const QStringList& args,
                   const QProcessEnvironment& extraEnv, const QString& workingDir, qint64* pid) {
    const QFileInfo fi(program);
    if (!fi.isFile() || !fi.isExecutable()) return false;
    QProcess p;
    p.setProgram(fi.absoluteFilePath());
    p.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // insert replaces, so an extraEnv entry wins over an inherited variable of the same name.
    for (const QString& k : extraEnv.keys()) env.insert(k, extraEnv.value(k));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDir.isEmpty() ? fi.absolutePath() : workingDir);
    p.setStandardInputFile(QProcess::nullDevice());
    return p.startDetached(pid);
}

QString printServerLockPath(const QString& dataFolder, int branch) {
    QString d = dataFolder;
    while (d.size() > 1 && (d.endsWith(u'/') || d.endsWith(u'\\'))) d.chop(1);
    return d + QStringLiteral("/Base de datos/Sucursales/tarvex-%1.lock").arg(branch);
}

QString printServerReportPath(const QString& serverFolder) {
    QString d = serverFolder;
    while (d.size() > 1 && (d.endsWith(u'/') || d.endsWith(u'\\'))) d.chop(1);
    return d + QStringLiteral("/tarvex-termino.txt");
}

bool isLockHeld(const QString& lockPath) {
    if (!QFileInfo::exists(lockPath)) return false;
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0);  // only a dead owner makes it stale
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Only a refusal because another owner holds the lock counts as held; a permission or unknown
    // error reads as not held.
    return lock.error() == QLockFile::LockFailedError;
}

}  // namespace sys
