/*
 * Tells, for this process or any named account, whether a path can be read or written, and gives
 * new files the mode and group their folder implies. currentAccount and accountNamed build the
 * Account that problemOf checks against. problemOf walks every folder from the root, then the
 * target itself. The mode bits decide for another account; for this process the kernel is asked,
 * so ACLs and read-only mounts count. openFile and giveNewFileMode rest on newFileMode, which is
 * taken from the umask.
 */
#include "platform/db/access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace db {

namespace {

QByteArray local(const QString& path) { return QFile::encodeName(path); }

QString userName(quint32 uid) {
    if (const passwd* p = ::getpwuid(uid)) return QString::fromLocal8Bit(p->pw_name);
    return QString::number(uid);
}

QString groupName(quint32 gid) {
    if (const group* g = ::getgrgid(gid)) return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

// Bit i is tested as 0400>>i, so slot 0 is the owner's read and slot 8 is others' execute: mode
// 0750 gives "rwxr-x---". A setgid folder shows s or S in the group's execute slot, so 02750 gives
// "rwxr-s---".
QString modeText(mode_t m) {
    QString s = QStringLiteral("---------");
    const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (m & (0400 >> i)) s[i] = QLatin1Char(letters[i]);
    if (m & S_ISGID) s[5] = (m & S_IXGRP) ? u's' : u'S';
    return s;
}

// The permission bits that apply to `who` on a file of this owner and group (rwx as 4, 2, 1).
int bitsFor(const struct stat& st, const Account& who) {
    // Only one class applies and the owner's wins: on mode 0460 the owner gets 4 (read only), even
    // when also in the file's group.
    if (st.st_uid == who.uid) return (st.st_mode >> 6) & 7;
    if (who.groups.contains(quint32(st.st_gid))) return (st.st_mode >> 3) & 7;
    return st.st_mode & 7;
}

bool may(const QByteArray& path, const struct stat& st, int wanted, const Account& who) {
    // For this process the kernel answers with the effective ids (AT_EACCESS). Otherwise root
    // passes everything, and every wanted bit must be present: wanted 6 against bits 4 fails.
    if (who.self) return ::faccessat(AT_FDCWD, path.constData(), wanted, AT_EACCESS) == 0;
    if (who.uid == 0) return true;
    return (bitsFor(st, who) & wanted) == wanted;
}

QString describe(const QString& path, const struct stat& st) {
    return QStringLiteral("%1 (dueño %2, grupo %3, permisos %4)")
        .arg(QDir::toNativeSeparators(path), userName(st.st_uid), groupName(st.st_gid), modeText(st.st_mode));
}

QString accountText(const Account& who) {
    return QStringLiteral("la cuenta %1").arg(who.name.isEmpty() ? QString::number(who.uid) : who.name);
}

// The umask as the kernel keeps it, read without changing it.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint m = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mode_t(m);
            }
    }
    // Fallback when /proc cannot be read: the umask can only be read by setting it, so it is set
    // to 022 and put back at once.
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}

QList<quint32> groupsOf(const char* name, gid_t primary) {
    QList<quint32> out{quint32(primary)};
    // 64 slots are tried first; when there are more groups the list is resized and asked again. A
    // second failure leaves only the primary group.
    int n = 64;
    std::vector<gid_t> list(n);
    if (::getgrouplist(name, primary, list.data(), &n) < 0) {  // n now says how many there are
        list.resize(size_t(n));
        if (::getgrouplist(name, primary, list.data(), &n) < 0) n = 0;
    }
    for (int i = 0; i < n; ++i)
        if (!out.contains(quint32(list[size_t(i)]))) out << quint32(list[size_t(i)]);
    return out;
}

}  // namespace

Account currentAccount() {
    Account a;
    a.uid = ::geteuid();
    // The effective group goes first, since getgroups may leave it out; duplicates are skipped.
    a.groups << ::getegid();
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> list(static_cast<size_t>(n));
        const int got = ::getgroups(n, list.data());
        for (int i = 0; i < got; ++i)
            if (!a.groups.contains(quint32(list[size_t(i)]))) a.groups << quint32(list[size_t(i)]);
    }
    a.name = userName(a.uid);
    a.self = true;
    return a;
}

std::optional<Account> accountNamed(const QString& nameOrUid) {
    bool numero = false;
    const uint uid = nameOrUid.toUInt(&numero);
    const passwd* p = numero ? ::getpwuid(uid) : ::getpwnam(nameOrUid.toLocal8Bit().constData());
    if (!p) return std::nullopt;
    Account a;
    a.uid = p->pw_uid;
    a.name = QString::fromLocal8Bit(p->pw_name);
    a.groups = groupsOf(p->pw_name, p->pw_gid);
    // Only a named non-root account that is this process's effective user counts as self. It then
    // takes the process's real group list. Root stays not self so it passes on the uid==0 rule.
    a.self = a.uid == ::geteuid() && a.uid != 0;
    if (a.self) a = currentAccount();
    return a;
}

namespace {
// accessProblem's answer; `journal`: a file to write needs its folder writable too.
QString problemOf(const QString& path, int need, const Account& who, bool journal) {
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    // A missing file is not a matter of rights; one behind a folder this account cannot enter is.
    const bool seen = ::stat(local(full).constData(), &st) == 0;
    // Any stat failure other than EACCES (a missing file, say) is not a matter of rights, so the
    // answer is "".
    if (!seen && errno != EACCES) return {};
    const QString quien = accountText(who);

    // Every folder on the way must let the account pass; `folder` ends as the file's own.
    const QStringList parts = full.split(u'/', Qt::SkipEmptyParts);
    QString folder = QStringLiteral("/");
    // folder is checked before it is extended, and the last part is never added. For
    // /srv/datos/a.db the checks are /, /srv and /srv/datos, and folder ends as /srv/datos. A
    // folder that cannot be stat'ed is passed over.
    for (int i = 0; i < parts.size(); ++i) {
        struct stat d {};
        if (::stat(local(folder).constData(), &d) == 0 && !may(local(folder), d, X_OK, who))
            return QStringLiteral("%1 no puede entrar en la carpeta %2").arg(quien, describe(folder, d));
        if (i + 1 < parts.size()) folder = QDir(folder).filePath(parts[i]);
    }
    // Every folder passed, yet the file itself could not be stat'ed: nothing to name.
    if (!seen) return {};

    const QByteArray p = local(full);
    // For a folder, entering comes first; Read means listing it and Write means making files in
    // it.
    if (S_ISDIR(st.st_mode)) {
        if (!may(p, st, X_OK, who))
            return QStringLiteral("%1 no puede entrar en la carpeta %2").arg(quien, describe(full, st));
        if ((need & Read) && !may(p, st, R_OK, who))
            return QStringLiteral("%1 no puede ver el contenido de la carpeta %2").arg(quien, describe(full, st));
        if ((need & Write) && !may(p, st, W_OK, who))
            return QStringLiteral("%1 no puede crear archivos en la carpeta %2").arg(quien, describe(full, st));
        return {};
    }
    // A right not asked for counts as had, so only the missing ones are named.
    const bool lee = !(need & Read) || may(p, st, R_OK, who);
    const bool escribe = !(need & Write) || may(p, st, W_OK, who);
    if (!lee && !escribe)
        return QStringLiteral("%1 no puede leer ni escribir el archivo %2").arg(quien, describe(full, st));
    if (!lee) return QStringLiteral("%1 no puede leer el archivo %2").arg(quien, describe(full, st));
    if (!escribe) return QStringLiteral("%1 no puede escribir en el archivo %2").arg(quien, describe(full, st));
    // The folder needs both write and enter, because the journal file is created beside the
    // database.
    if ((need & Write) && journal) {
        struct stat d {};
        if (::stat(local(folder).constData(), &d) == 0 && !may(local(folder), d, W_OK | X_OK, who))
            return QStringLiteral("%1 no puede crear archivos en la carpeta %2, donde cada escritura en %3 hace su "
                                  "archivo -journal")
                .arg(quien, describe(folder, d), QFileInfo(full).fileName());
    }
    return {};
}
}  // namespace

QString accessProblem(const QString& path, int need, const Account& who) { return problemOf(path, need, who, true); }

// With umask 022 this gives 0644; with 002 it gives 0664.
quint32 newFileMode() { return 0666 & ~currentUmask(); }

int openFile(const QString& path, int flags) {
    // The kernel takes the umask off rw-rw-rw- and gives a setgid folder's group: newFileMode().
    return ::open(local(path).constData(), flags | O_CLOEXEC, 0666);
}

QString fileWriteProblem(const QString& path) {
    // A file there is written alone (no journal beside it); a missing one is made in its folder.
    const Account self = currentAccount();
    // An existing file is checked alone. A missing one has its folder checked for Write, which for
    // a folder means making files.
    if (QFileInfo::exists(path)) return problemOf(path, Write, self, false);
    return problemOf(QFileInfo(path).absolutePath(), Write, self, false);
}

bool giveNewFileMode(const QString& path, QString* error) {
    const QByteArray p = local(path);
    auto falla = [&](const char* what) {
        if (error)
            *error = QStringLiteral("No se pudo %1 del archivo %2: %3")
                         .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path),
                              QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    // Each failure builds its message from errno right after the failing call, so the text names
    // that call's error.
    if (::chmod(p.constData(), mode_t(newFileMode())) != 0) return falla("poner los permisos");
    struct stat f {}, d {};
    const QByteArray carpeta = local(QFileInfo(path).absolutePath());
    // The group is changed only when the folder is setgid and the groups differ; uid -1 keeps the
    // owner. If either stat fails, the group step is skipped and true is returned.
    if (::stat(p.constData(), &f) == 0 && ::stat(carpeta.constData(), &d) == 0 && (d.st_mode & S_ISGID) &&
        f.st_gid != d.st_gid && ::chown(p.constData(), uid_t(-1), d.st_gid) != 0)
        return falla("poner el grupo de la carpeta");
    return true;
}

}  // namespace db
