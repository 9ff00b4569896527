/*
 * Runs a private CUPS daemon for tests and plays the printer on a loopback socket. `inicia` makes
 * the folder through `preparaCarpeta` (with its outside guard), writes both configuration files,
 * forks the daemon and polls its port; only after that can the queue calls go to it, since
 * `cupsSetServer` points the CUPS client at it. `OyenteSocket` accepts one connection at a time on
 * its own thread and stores each closed connection's bytes as one job, which `espera` hands out
 * under the same mutex. Teardown stops the daemon before the folder goes and then closes the
 * guard's pipe.
 */
#include "cupsd.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Port 0 lets the kernel choose; `getsockname` reads the chosen port back into `asignado`. Returns
// the listening descriptor, or -1 with nothing left open.
int escuchaLocal(int puerto, int* asignado) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int uno = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(puerto));
    socklen_t largo = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &largo) != 0) {
        ::close(fd);
        return -1;
    }
    if (asignado) *asignado = ntohs(a.sin_port);
    return fd;
}

// True only when every byte went out; a short write counts as failure.
bool escribe(const QString& ruta, const QByteArray& texto) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
}

// The account a daemon started by root runs its backends and filters as (named in its settings so
// that it is the one asked below); none when the daemon runs as the caller, who owns its folder.
struct CuentaFiltros {
    uid_t uid = 0;
    gid_t gid = 0;
    QByteArray usuario, grupo;
};

// Only root's daemon switches its backends to another account, so an effective uid other than 0,
// or no `lp` entry, gives none. Without a group entry, the group is written as its number.
std::optional<CuentaFiltros> CuentaDeLosFiltros() {
    if (::geteuid() != 0) return std::nullopt;
    const passwd* u = ::getpwnam("lp");
    if (!u) return std::nullopt;
    CuentaFiltros c;
    c.uid = u->pw_uid;
    c.gid = u->pw_gid;
    c.usuario = u->pw_name;
    const group* g = ::getgrgid(c.gid);
    c.grupo = g ? QByteArray(g->gr_name) : QByteArray::number(c.gid);
    return c;
}

// Whether the account gets through every folder on the way to `ruta`, asked as that account by a
// child process (the account's groups as the daemon gives them: its own group only).
bool Alcanza(const QString& ruta, const CuentaFiltros& c) {
    // The child changes its ids, so it needs the path already encoded before `fork`.
    const QByteArray r = QFile::encodeName(ruta);
    const pid_t p = ::fork();
    if (p < 0) return false;
    if (p == 0) {
        // plain system calls only between fork and _exit: the other threads' locks stayed behind
        const gid_t grupos[1] = {c.gid};
        // Groups, gid and uid go in that order, because after the uid changes the process may no
        // longer change the others. Exit code 2 means it could not become the account, and that
        // also reads as unreachable.
        if (::syscall(SYS_setgroups, 1, grupos) != 0 || ::syscall(SYS_setresgid, c.gid, c.gid, c.gid) != 0 ||
            ::syscall(SYS_setresuid, c.uid, c.uid, c.uid) != 0)
            ::_exit(2);
        ::_exit(::access(r.constData(), X_OK) == 0 ? 0 : 1);
    }
    int estado = 0;
    // An interrupted wait is retried; anything other than a normal exit with 0 is false.
    while (::waitpid(p, &estado, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

// A guard in a session of its own, so that nothing that stops the test process and its children
// stops it: it reads the daemon's pid from the pipe, then waits for the pipe's end (the test
// process closed it or ended), for the daemon to be gone (10 s at most), and removes the folder.
// Returns our end of the pipe, or -1.
int IniciaGuardia(const QString& carpeta) {
    // Shell logic: it reads the pid line, then `read _` blocks until the pipe ends. It polls the
    // pid 100 times at 0.1 s, which is the 10 s limit, and then removes `$1`.
    static const char kGuion[] =
        "read pid; read _; n=0; "
        "while [ -n \"$pid\" ] && [ $n -lt 100 ] && kill -0 \"$pid\" 2>/dev/null; do sleep 0.1; n=$((n+1)); done; "
        "rm -rf -- \"$1\"";
    const QByteArray c = QFile::encodeName(carpeta);
    // The second "sh" becomes `$0`, so the folder is passed as `$1`.
    const char* argumentos[] = {"sh", "-c", kGuion, "sh", c.constData(), nullptr};
    int tubo[2];
    // Both ends are close-on-exec, so the shell keeps only the read end it gets through `dup2`
    // onto stdin. If it inherited the write end as well, it would never see the pipe end.
    if (::pipe2(tubo, O_CLOEXEC) != 0) return -1;
    const pid_t p = ::fork();
    // The first child starts a new session and forks again so that the guard is not our child; we
    // reap the intermediate child at once, which leaves no zombie.
    if (p == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        // Stdout and stderr go to /dev/null, so the guard writes nothing into the test's output.
        const int nulo = ::open("/dev/null", O_RDWR);
        ::dup2(tubo[0], 0);
        ::dup2(nulo, 1);
        ::dup2(nulo, 2);
        ::execv("/bin/sh", const_cast<char* const*>(argumentos));
        ::_exit(127);
    }
    ::close(tubo[0]);
    // The read end belongs to the guard alone; if the fork failed, the write end is closed too.
    if (p < 0) {
        ::close(tubo[1]);
        return -1;
    }
    while (::waitpid(p, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The caller keeps this descriptor open for the folder's whole life; closing it, or the
    // process ending, lets the guard go on.
    return tubo[1];
}

// Whether the child `pid` has ended (and is reaped).
bool Termino(pid_t pid) {
    // `ECHILD` also counts as ended, meaning the pid was already reaped or is no child of ours, so
    // callers never wait forever on it.
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
}

}  // namespace

// The kernel picks the port and the socket is closed again right away; gives 0 when no socket
// could be made.
int PuertoLibre() {
    int p = 0;
    const int fd = escuchaLocal(0, &p);
    if (fd >= 0) ::close(fd);
    return p;
}

OyenteSocket::OyenteSocket() {
    // If no socket was made, no thread starts, and `espera` just times out with nothing.
    fd_ = escuchaLocal(0, &puerto_);
    if (fd_ >= 0) hilo_ = std::thread([this] { corre(); });
}

OyenteSocket::~OyenteSocket() {
    // The thread checks `alto_` at least every 100 ms through its poll timeouts, so the join ends
    // within about that time.
    alto_ = true;
    if (hilo_.joinable()) hilo_.join();
    if (fd_ >= 0) ::close(fd_);
}

void OyenteSocket::corre() {
    while (!alto_) {
        pollfd p{fd_, POLLIN, 0};
        // The timeout keeps the loop coming back to `alto_` even when nobody connects.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        QByteArray datos;
        char bufer[4096];
        // The bytes of one connection are read until the peer closes, so one job from a backend
        // becomes one entry.
        while (!alto_) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 100) <= 0) continue;
            const ssize_t n = ::read(c, bufer, sizeof bufer);
            // A read of 0 is the backend closing its side, which ends the job; an error ends it
            // the same way.
            if (n <= 0) break;
            datos.append(bufer, n);
        }
        ::close(c);
        // The job is stored even when it is empty or was cut short by `alto_`.
        std::lock_guard<std::mutex> l(m_);
        recibidos_.push_back(datos);
    }
}

std::vector<QByteArray> OyenteSocket::espera(size_t n, int msMaximo) {
    // The list holds every job since the listener started, not only new ones, so callers count
    // entries from an earlier size. With `msMaximo` 0 the deadline has already passed and the
    // current list comes back at once, as in `espera(0, 0)`.
    QDeadlineTimer limite(msMaximo);
    while (!limite.hasExpired()) {
        {
            std::lock_guard<std::mutex> l(m_);
            if (recibidos_.size() >= n) return recibidos_;
        }
        QThread::msleep(50);
    }
    std::lock_guard<std::mutex> l(m_);
    return recibidos_;
}

CupsdPrueba::CupsdPrueba(const QString& base) : base_(base) {}

CupsdPrueba::~CupsdPrueba() {
    // The daemon stops first so that it writes nothing into a folder being removed. Then the
    // folder is removed, and only then is the guard released; it finds the pid gone and runs its
    // `rm` on a path that no longer exists.
    deten();
    dir_.reset();
    if (guardia_ >= 0) ::close(guardia_);
}

void CupsdPrueba::deten() {
    // A daemon that never started, or already stopped, has `pid_` 0, which makes stopping twice
    // harmless.
    if (pid_ <= 0) return;
    const pid_t pid = pid_t(pid_);
    ::kill(pid, SIGTERM);
    // It gets 5 s after SIGTERM, checked every 20 ms, before SIGKILL and a blocking wait.
    QDeadlineTimer limite(5000);
    while (!Termino(pid) && !limite.hasExpired()) QThread::msleep(20);
    if (!Termino(pid)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid_ = 0;
}

bool CupsdPrueba::preparaCarpeta(QString* razon) {
    // For example, an application named "pruebas" gets folders such as "/pruebas-XXXXXX", where
    // `QTemporaryDir` replaces the X's.
    const QString nombre = QStringLiteral("/%1-XXXXXX").arg(QCoreApplication::applicationName());
    const QString base = base_.isEmpty() ? QDir::tempPath() : base_;
    QStringList probadas;
    // The system's own temporary folder is the way out when the daemon's account cannot reach `base`.
    for (const QString& lugar : {base, QStringLiteral(P_tmpdir)}) {
        // A folder that cannot be made ends the search at once, without trying the next place.
        dir_ = std::make_unique<QTemporaryDir>(lugar + nombre);
        if (!dir_->isValid()) {
            *razon = QStringLiteral("no temporary folder in ") + lugar;
            return false;
        }
        // the daemon's account reads the spool and the drivers' files below it
        ::chmod(QFile::encodeName(dir_->path()).constData(), 0755);
        // When there is no filter account the daemon runs as the caller, so the first place is
        // taken without asking.
        const auto cuenta = CuentaDeLosFiltros();
        if (!cuenta || Alcanza(dir_->path(), *cuenta)) {
            // The guard starts only once the folder is final, and it removes that folder however
            // the test process ends.
            guardia_ = IniciaGuardia(dir_->path());
            if (guardia_ < 0) {
                *razon = QStringLiteral("the folder's guard did not start");
                return false;
            }
            return true;
        }
        probadas << lugar;
    }
    // Neither place was reachable, so the folder made last is removed again.
    dir_.reset();
    *razon = QStringLiteral("the print service's account (lp) reaches none of: ") + probadas.join(QStringLiteral(", "));
    return false;
}

QString CupsdPrueba::servidor() const { return QStringLiteral("127.0.0.1:%1").arg(puerto_); }

QString CupsdPrueba::bitacora() const {
    if (!dir_) return QString();
    QFile f(QDir(dir_->path()).filePath(QStringLiteral("log/error_log")));
    // Only the last 4000 bytes are kept, so failure messages stay short.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
}

bool CupsdPrueba::inicia(QString* razon) {
    // Only these system folders are searched, not `PATH`. Callers tell a skip from a failure by
    // the start of the "not installed" reason.
    const QString cupsd = QStandardPaths::findExecutable(
        QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                  QStringLiteral("/sbin")});
    if (cupsd.isEmpty()) {
        *razon = QStringLiteral("cupsd is not installed (package cups)");
        return false;
    }
    if (!preparaCarpeta(razon)) return false;
    const QDir d(dir_->path());
    // `tmp` gets mode 01777 so that backends running under another account can write temporary
    // files there.
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log"}) d.mkpath(QLatin1String(sub));
    ::chmod(QFile::encodeName(d.filePath("tmp")).constData(), 01777);
    puerto_ = PuertoLibre();

    // Access is open to everyone on the loopback port and needs no authentication, so the
    // `/admin/` requests below are taken from any local user. A retry limit of 0 keeps a failed
    // job from being tried again.
    const QByteArray conf = QStringLiteral(
        "LogLevel debug\n"
        "Listen 127.0.0.1:%1\n"
        "Browsing No\n"
        "WebInterface No\n"
        "DefaultAuthType None\n"
        "JobRetryLimit 0\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                .arg(puerto_)
                                .toUtf8();
    // Every path the daemon writes sits inside the test's folder. `FileDevice Yes` lets queues use
    // `file:` devices, which the port tests need.
    QByteArray archivos = QStringLiteral(
        "ServerRoot %1/etc\n"
        "RequestRoot %1/spool\n"
        "TempDir %1/tmp\n"
        "CacheDir %1/cache\n"
        "StateDir %1/state\n"
        "ErrorLog %1/log/error_log\n"
        "AccessLog %1/log/access_log\n"
        "PageLog %1/log/page_log\n"
        "Printcap %1/etc/printcap\n"
        "FileDevice Yes\n"
        "Sandboxing Relaxed\n")
                                    .arg(dir_->path())
                                    .toUtf8();
    // started by root, the daemon runs its backends as this account, the one asked above
    if (const auto cuenta = CuentaDeLosFiltros()) archivos += "User " + cuenta->usuario + "\nGroup " + cuenta->grupo + "\n";
    const QString rutaConf = d.filePath(QStringLiteral("etc/cupsd.conf"));
    const QString rutaArchivos = d.filePath(QStringLiteral("etc/cups-files.conf"));
    if (!escribe(rutaConf, conf) || !escribe(rutaArchivos, archivos)) {
        *razon = QStringLiteral("cannot write the cupsd configuration");
        return false;
    }
    // The daemon is our child, asked to end when this process does (an abort, a test's time limit).
    const QByteArray programa = QFile::encodeName(cupsd), c = QFile::encodeName(rutaConf),
                     a = QFile::encodeName(rutaArchivos),
                     salida = QFile::encodeName(d.filePath(QStringLiteral("log/stdout"))),
                     errores = QFile::encodeName(d.filePath(QStringLiteral("log/stderr")));
    // `-f` keeps the daemon in the foreground as our direct child, so `waitpid` and `Termino` see
    // it end.
    const char* argumentos[] = {programa.constData(), "-f", "-c", c.constData(), "-s", a.constData(), nullptr};
    const pid_t padre = ::getpid();
    const pid_t hijo = ::fork();
    // Asked in the child: the signal on the parent's death covers a test process that is killed
    // without running destructors.
    if (hijo == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before `prctl`, the signal would never come, so the child quits
        // instead of running on its own.
        if (::getppid() != padre) ::_exit(127);
        ::dup2(::open("/dev/null", O_RDONLY), 0);
        ::dup2(::open(salida.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        ::dup2(::open(errores.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        ::execv(programa.constData(), const_cast<char* const*>(argumentos));
        ::_exit(127);
    }
    if (hijo < 0) {
        *razon = QStringLiteral("cupsd did not start");
        return false;
    }
    pid_ = hijo;
    const QByteArray linea = QByteArray::number(pid_) + '\n';
    // The guard reads this line first; until the pipe then ends, it waits for this pid to be gone.
    if (::write(guardia_, linea.constData(), size_t(linea.size())) != linea.size()) {
        *razon = QStringLiteral("the folder's guard is gone");
        return false;
    }
    const QByteArray servidor = this->servidor().toUtf8();
    // From here on, every CUPS call in this process, queue lookups and prints included, goes to
    // this daemon.
    cupsSetServer(servidor.constData());
    QDeadlineTimer limite(15000);
    while (!limite.hasExpired()) {
        // Each attempt waits at most 200 ms, and there is a pause of 100 ms between attempts, for
        // up to 15 s in all.
        http_t* h = httpConnect2("127.0.0.1", puerto_, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 200, nullptr);
        if (h) {
            httpClose(h);
            return true;
        }
        // A daemon that exits during startup is reported with its stderr and log, not only after
        // the whole timeout.
        if (Termino(pid_t(pid_))) {
            pid_ = 0;
            QFile e(d.filePath(QStringLiteral("log/stderr")));
            e.open(QIODevice::ReadOnly);
            *razon = QStringLiteral("cupsd stopped: ") + QString::fromUtf8(e.readAll()) + bitacora();
            return false;
        }
        QThread::msleep(100);
    }
    *razon = QStringLiteral("cupsd does not answer: ") + bitacora();
    return false;
}

bool CupsdPrueba::agregaColaCruda(const QString& nombre, const QString& dispositivo, QString* error) {
    return agregaCola(nombre, dispositivo, QString(), error);
}

bool CupsdPrueba::agregaColaDeDriver(const QString& nombre, const QString& dispositivo, const QString& ppd,
                                     QString* error) {
    // A "drv:" name is sent as the model for the spooler to build; anything else is read as a PPD
    // file and sent with the request.
    if (ppd.startsWith(QLatin1String("drv:"))) return agregaCola(nombre, dispositivo, QString(), error, ppd);
    return agregaCola(nombre, dispositivo, ppd, error);
}

bool CupsdPrueba::agregaCola(const QString& nombre, const QString& dispositivo, const QString& ppd,
                             QString* error, const QString& modelo) {
    ipp_t* p = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    const QByteArray uri = QStringLiteral("ipp://localhost/printers/%1").arg(nombre).toUtf8();
    const QByteArray disp = dispositivo.toUtf8();
    ippAddString(p, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(p, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, disp.constData());
    // The queue is created already accepting jobs and idle, so jobs print without a separate
    // enable step.
    ippAddBoolean(p, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(p, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    const QByteArray nombreModelo = modelo.toUtf8();
    if (!modelo.isEmpty()) ippAddString(p, IPP_TAG_PRINTER, IPP_TAG_NAME, "ppd-name", nullptr, nombreModelo.constData());
    const QByteArray archivo = QFile::encodeName(ppd);
    // A PPD path is sent as the request body; a raw queue sends none.
    ippDelete(cupsDoFileRequest(CUPS_HTTP_DEFAULT, p, "/admin/", ppd.isEmpty() ? nullptr : archivo.constData()));
    // Statuses up to `IPP_STATUS_OK_CONFLICTING` are the successful ones; anything past them is a
    // failure.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        if (error) *error = QString::fromUtf8(cupsLastErrorString()) + "\n" + bitacora();
        return false;
    }
    return true;
}

namespace {

// The least a PPD needs for CUPS to take PDF pages for the device unchanged (no filter program).
const char kPpdPaginas[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PAGINAS.PPD\"\n*Manufacturer: \"Pruebas\"\n"
    "*Product: \"(Paginas)\"\n*ModelName: \"Impresora de paginas\"\n*ShortNickName: \"Impresora de paginas\"\n"
    "*NickName: \"Impresora de paginas\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
    "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
    "*TTRasterizer: Type42\n*cupsVersion: 2.4\n*cupsFilter: \"application/pdf 0 -\"\n"
    "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: Letter\n*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n*OpenUI *PageRegion/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: Letter\n*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n*DefaultImageableArea: Letter\n*ImageableArea Letter/US Letter: \"0 0 612 792\"\n"
    "*DefaultPaperDimension: Letter\n*PaperDimension Letter/US Letter: \"612 792\"\n";

}  // namespace

bool CupsdPrueba::agregaColaConDriver(const QString& nombre, const QString& dispositivo, QString* error) {
    // The PPD is written again into the daemon's folder on each call, so it goes away together
    // with that folder.
    const QString ppd = QDir(carpeta()).filePath(QStringLiteral("paginas.ppd"));
    if (!escribe(ppd, QByteArray(kPpdPaginas))) {
        if (error) *error = QStringLiteral("cannot write the PPD");
        return false;
    }
    return agregaCola(nombre, dispositivo, ppd, error);
}

bool CupsdPrueba::detenCola(const QString& nombre, bool detener, QString* error) {
    // A paused queue keeps accepting jobs but holds them until it is resumed.
    ipp_t* p = ippNewRequest(detener ? IPP_OP_PAUSE_PRINTER : IPP_OP_RESUME_PRINTER);
    const QByteArray uri = QStringLiteral("ipp://localhost/printers/%1").arg(nombre).toUtf8();
    ippAddString(p, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, p, "/admin/"));
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        if (error) *error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    return true;
}

CupsdSuite::CupsdSuite(const std::vector<std::pair<QString, QString>>& colas) {
    QString razon;
    if (!cupsd.inicia(&razon)) {
        // only a missing cupsd skips; a daemon that does not start is a failure
        if (razon.startsWith(QStringLiteral("cupsd is not installed"))) omision = razon;
        else error = razon;
        return;
    }
    for (const auto& [nombre, dispositivo] : colas) {
        QString d = dispositivo;
        d.replace(QStringLiteral("{oyente}"), QString::number(oyente.puerto()));
        d.replace(QStringLiteral("{carpeta}"), cupsd.carpeta());
        // The first queue that fails leaves its message in `error` and `listo` false; the queues
        // after it are not made.
        if (!cupsd.agregaColaCruda(nombre, d, &error)) return;
    }
    listo = true;
}

QString CupsdSuite::ruta(const QString& archivo) const { return QDir(cupsd.carpeta()).filePath(archivo); }
