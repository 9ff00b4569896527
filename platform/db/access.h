#pragma once
// Who may use a data file, and the mode a new one gets.
//
// Several accounts (one per terminal, often of one group) share a data folder. A file made here is
// made as the folder is: its mode is what the maker's umask leaves of rw-rw-rw-, and in a folder
// that passes its group on (setgid) the file has the folder's group. Whether an account can read or
// write a file is told in Spanish with the file's owner, group and mode, so the person knows what
// to change.

#include <QList>
#include <QString>

#include <optional>

namespace db {

// An account as the file system sees it: its user id and every group it belongs to.
struct Account {
    quint32 uid = 0;
    QList<quint32> groups;  // the primary group first
    QString name;           // for the messages
    // This very process: the system itself answers (ACLs, read-only mounts), not the mode bits alone.
    bool self = false;
};

// The account this process runs as.
Account currentAccount();
// The account of that login name or number; nullopt when the system has none.
std::optional<Account> accountNamed(const QString& nameOrUid);

enum Need { Read = 1, Write = 2 };

// Why `who` cannot use `path` as `need` says, in Spanish, naming the first file or folder that stops
// it and its owner, group and mode; "" when it can. Every folder on the way must let it pass. A file
// to write needs its folder writable too: every write makes its journal beside the file. A folder
// to write is one where files are made. For another account the mode bits decide (root passes all).
QString accessProblem(const QString& path, int need, const Account& who);

// The mode a new file gets: rw-rw-rw- less the umask, as a new folder gets rwxrwxrwx less it.
quint32 newFileMode();
// Opens `path` with open(2)'s `flags` the one way the programs make a file: one made here (O_CREAT)
// gets the mode of a new file and, in a folder that passes its group on, the folder's group. A
// data file, a printer's port redirected to a file, any file a tool writes. The descriptor, or -1
// with errno set.
int openFile(const QString& path, int flags);
// Why this account cannot write into the plain file `path` (or make it in its folder), in Spanish,
// naming the file or folder that stops it with its owner, group and mode; "" when nothing does.
QString fileWriteProblem(const QString& path);
// Gives a file made under another mode (a copy keeps its source's, a temporary file is private)
// the mode of a new file, and the group of its folder when the folder passes its group on.
bool giveNewFileMode(const QString& path, QString* error = nullptr);

}  // namespace db
