// Several accounts share a data folder: what the setup makes follows the maker's umask and the
// folder's group, a new terminal is told what its account cannot use, and the terminals of two
// accounts of one group sell, read each other's sales and print into each other's printer files.

#include "schema_fixture.h"

#include "shell/acceso_datos.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct stat estado(const QString& ruta) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(ruta).constData(), &st), 0) << ruta.toStdString();
    return st;
}

// A group the files would not get unless the folder passes it on: root can give any; another
// account one of its supplementary groups, or its own when it has none.
gid_t grupoDeLaTienda() {
    if (::geteuid() == 0) return 65534;
    gid_t grupos[64];
    const int n = ::getgroups(64, grupos);
    for (int i = 0; i < n; ++i)
        if (grupos[i] != ::getegid()) return grupos[i];
    return ::getegid();
}

class UmaskFijo {
public:
    explicit UmaskFijo(mode_t m) : antes_(::umask(m)) {}
    ~UmaskFijo() { ::umask(antes_); }

private:
    mode_t antes_;
};

TEST_F(DataFolderTest, EveryFileMadeFollowsTheUmaskAndTheSetgidFoldersGroup) {
    // Templates that are read-only where they ship from: their mode must not travel with them.
    const QString plantillas = QDir(tmp.path()).filePath(QStringLiteral("plantillas-solo-lectura"));
    ASSERT_TRUE(QDir().mkpath(plantillas));
    for (const QString& f : QDir(options.templatesDir).entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(QDir(options.templatesDir).filePath(f), QDir(plantillas).filePath(f)));
        ASSERT_EQ(::chmod(QFile::encodeName(QDir(plantillas).filePath(f)).constData(), 0444), 0);
    }
    const gid_t grupo = grupoDeLaTienda();
    for (const mode_t mascara : {mode_t(002), mode_t(007), mode_t(022), mode_t(027)}) {
        SCOPED_TRACE(mascara);
        const QString tienda = QDir(tmp.path()).filePath(QStringLiteral("tienda-%1").arg(mascara, 3, 8, QLatin1Char('0')));
        ASSERT_TRUE(QDir().mkpath(tienda));
        const QByteArray t = QFile::encodeName(tienda);
        ASSERT_EQ(::chown(t.constData(), uid_t(-1), grupo), 0);
        ASSERT_EQ(::chmod(t.constData(), 02775), 0);

        datasetup::Options o = options;
        o.appFolder = QDir(tienda).filePath(QStringLiteral("app"));
        o.dataFolder = QDir(tienda).filePath(QStringLiteral("datos"));
        o.templatesDir = plantillas;
        o.demo = true;  // its printer folder too
        {
            UmaskFijo u(mascara);
            const datasetup::Result r = datasetup::run(o);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            // A later branch, made the way the branch catalogue makes one.
            QString error;
            ASSERT_TRUE(datasetup::createBranch(o.dataFolder, QStringLiteral("Norte"), 2, &error)) << error.toStdString();
            // A template added to the folder afterwards.
            ASSERT_TRUE(QFile::remove(QDir(datasetup::rutaReportes(o.dataFolder)).filePath(QStringLiteral("Factura.html"))));
            ASSERT_TRUE(datasetup::addMissingTemplates(o.dataFolder, plantillas, nullptr, &error)) << error.toStdString();
        }
        QStringList vistos;
        QDirIterator it(tienda, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString ruta = it.next();
            const struct stat st = estado(ruta);
            if (S_ISLNK(st.st_mode)) continue;  // the print server is a link to the built one
            vistos << QDir(tienda).relativeFilePath(ruta);
            EXPECT_EQ(st.st_gid, grupo) << ruta.toStdString();
            if (S_ISDIR(st.st_mode))
                EXPECT_EQ(st.st_mode & 07777, (02777 & ~mascara)) << ruta.toStdString();
            else
                EXPECT_EQ(st.st_mode & 07777, (0666 & ~mascara)) << ruta.toStdString();
        }
        for (const char* f : {"datos/Base de datos/BDcodigos.db", "datos/Base de datos/Datos.db",
                              "datos/Base de datos/BDLimpias/SucursalL.db", "datos/Base de datos/BDLimpias/Limpia.db",
                              "datos/Base de datos/Sucursales/Matriz/BDSucursal.db",
                              "datos/Base de datos/Sucursales/Norte/BDSucursal.db", "datos/Reports/Factura.html",
                              "datos/Reports/Cotizacion.html", "datos/Impresiones", "app/Direccion.db"})
            EXPECT_TRUE(vistos.contains(QString::fromUtf8(f))) << f;
        // No temporary copy of a branch file is left behind.
        for (const QString& v : vistos) EXPECT_FALSE(v.endsWith(QStringLiteral(".tmp"))) << v.toStdString();
    }
}

// The shop's layout: folders rwxrwsr-x and files rw-rw-r--, one group, every folder on the way open.
// `tope` is the test's own temporary folder: nothing above it is changed.
void carpetaDeGrupo(const QString& carpeta, const QString& tope) {
    const QString arriba = QFileInfo(QDir::cleanPath(tope)).absolutePath();
    for (QString f = QDir::cleanPath(carpeta); f != arriba && f != QStringLiteral("/"); f = QFileInfo(f).absolutePath())
        ::chmod(QFile::encodeName(f).constData(), estado(f).st_mode | 0011);
    QDirIterator it(carpeta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    ::chmod(QFile::encodeName(carpeta).constData(), 02775);
    while (it.hasNext()) {
        const QString f = it.next();
        ::chmod(QFile::encodeName(f).constData(), QFileInfo(f).isDir() ? 02775 : 0664);
    }
}

TEST_F(DataFolderTest, ANewTerminalIsToldEveryFileItsAccountCannotUseBeforeItIsAdded) {
    const QString d = QDir::cleanPath(options.dataFolder);
    QString error;
    ASSERT_TRUE(datasetup::createBranch(d, QStringLiteral("Norte"), 2, &error)) << error.toStdString();
    carpetaDeGrupo(d, tmp.path());
    const struct stat st = estado(datasetup::rutaBDCodigos(d));
    // Another account of the folder's group: the mode bits decide, whoever runs the test.
    db::Account caja;
    caja.uid = st.st_uid + 1;
    caja.name = QStringLiteral("caja2");
    caja.groups = {quint32(st.st_gid)};
    EXPECT_EQ(shell::AccesoCarpetaDatos(d, caja), QStringList());

    const QString base = d + QStringLiteral("/Base de datos");
    const struct {
        QString ruta;
        mode_t modo;
        const char* razon;
    } casos[] = {
        {base + QStringLiteral("/BDcodigos.db"), 0644, "no puede escribir en el archivo"},
        {base + QStringLiteral("/Datos.db"), 0600, "no puede leer ni escribir el archivo"},
        // Every branch, not only the one this terminal starts in.
        {base + QStringLiteral("/Sucursales/Norte/BDSucursal.db"), 0640, "no puede escribir en el archivo"},
        {base + QStringLiteral("/Sucursales/Norte"), 02755, "no puede crear archivos en la carpeta"},
        // A new branch's folder and the print server's lock go there.
        {base + QStringLiteral("/Sucursales"), 02755, "no puede crear archivos en la carpeta"},
        {base + QStringLiteral("/BDLimpias/SucursalL.db"), 0600, "no puede leer el archivo"},
        {d + QStringLiteral("/Reports/Factura.html"), 0620, "no puede leer el archivo"},
        {d + QStringLiteral("/Reports"), 02700, "no puede entrar en la carpeta"},
        {base, 02770 & ~0010, "no puede entrar en la carpeta"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.ruta.toStdString());
        const QByteArray r = QFile::encodeName(k.ruta);
        const mode_t antes = estado(k.ruta).st_mode & 07777;
        ASSERT_EQ(::chmod(r.constData(), k.modo), 0);
        const QStringList faltas = shell::AccesoCarpetaDatos(d, caja);
        ::chmod(r.constData(), antes);
        ASSERT_EQ(faltas.size(), 1) << faltas.join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(faltas.front().startsWith(QStringLiteral("la cuenta caja2 %1 %2 (dueño ")
                                                  .arg(QString::fromUtf8(k.razon), k.ruta)))
            << faltas.front().toStdString();
        EXPECT_TRUE(faltas.front().endsWith(QStringLiteral(")"))) << faltas.front().toStdString();
    }
    // Outside the group, the group's rights are not its own.
    caja.groups = {quint32(st.st_gid) + 1};
    const QStringList fuera = shell::AccesoCarpetaDatos(d, caja);
    EXPECT_TRUE(fuera.join(u'\n').contains(QStringLiteral("no puede escribir en el archivo %1/BDcodigos.db").arg(base)))
        << fuera.join(u'\n').toStdString();

    // The tool says it for the account it is told, before it says the terminal was added.
    datasetup::Options o = options;
    o.appFolder = QDir(tmp.path()).filePath(QStringLiteral("app-nobody"));
    o.terminal = 4;
    o.cuenta = QStringLiteral("nobody");
    if (!db::accountNamed(o.cuenta)) GTEST_SKIP() << "this machine has no account nobody";
    datasetup::Result r = datasetup::addTerminal(o);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const qsizetype dice = r.message.indexOf(QStringLiteral("La cuenta nobody no puede usar la carpeta de datos"));
    const qsizetype agregada = r.message.indexOf(QStringLiteral("Terminal 4 agregada"));
    EXPECT_GE(dice, 0) << r.message.toStdString();
    EXPECT_LT(dice, agregada) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("no puede escribir en el archivo %1/BDcodigos.db").arg(base)))
        << r.message.toStdString();
    EXPECT_TRUE(r.warning.contains(QStringLiteral("Quien administra el equipo debe darle permiso")));

    o.appFolder = QDir(tmp.path()).filePath(QStringLiteral("app-nadie"));
    o.cuenta = QStringLiteral("cuenta-que-no-existe-en-este-equipo");
    r = datasetup::addTerminal(o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("No existe la cuenta"))) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(o.appFolder));

    // Its own account: nothing to say when it can use everything; root is told to name the account.
    o.appFolder = QDir(tmp.path()).filePath(QStringLiteral("app-propia"));
    o.cuenta.clear();
    r = datasetup::addTerminal(o);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    if (::geteuid() == 0)
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Los permisos se revisaron para la cuenta root"))) << r.message.toStdString();
    else
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Terminal 4 agregada"))) << r.message.toStdString();
}


// What a terminal run as another account said, and how it ended.
struct Corrida {
    int codigo = -1;  // its exit code; -1 when it did not end by itself
    QString salida;   // its output and error output, as they came
};

// Runs the terminal helper (copied where every account reaches it: the tests' clone may be in a
// closed home folder) as account `uid` of the one group `gid`, under umask `mascara`. The child
// takes the account with plain system calls between fork and exec.
Corrida comoCuenta(const QString& programa, uid_t uid, gid_t gid, mode_t mascara, const QStringList& args) {
    QList<QByteArray> textos{QFile::encodeName(programa)};
    for (const QString& a : args) textos << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) return {};
    const pid_t p = ::fork();
    if (p == 0) {
        const gid_t grupos[1] = {gid};
        ::dup2(tubo[1], 1);
        ::dup2(tubo[1], 2);
        if (::syscall(SYS_setgroups, 1, grupos) != 0 || ::syscall(SYS_setresgid, gid, gid, gid) != 0 ||
            ::syscall(SYS_setresuid, uid, uid, uid) != 0 || ::chdir("/") != 0)
            ::_exit(126);
        ::umask(mascara);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(tubo[1]);
    Corrida c;
    QByteArray leido;
    char bloque[4096];
    for (ssize_t n; (n = ::read(tubo[0], bloque, sizeof bloque)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        leido.append(bloque, n);
    }
    ::close(tubo[0]);
    int estado = 0;
    while (p > 0 && ::waitpid(p, &estado, 0) < 0 && errno == EINTR) {
    }
    if (p > 0 && WIFEXITED(estado)) c.codigo = WEXITSTATUS(estado);
    c.salida = QString::fromUtf8(leido);
    return c;
}

// Two counter accounts of the shop's group and one outside it, as the system knows them: by number
// alone (no login is needed to run as one).
constexpr uid_t kCaja1 = 61001, kCaja2 = 61002, kFuera = 61003;
constexpr gid_t kTienda = 61000, kOtroGrupo = 61009;

// The shop's recipe: one group, a setgid data folder that keeps other accounts out, the data made
// by the setup. Each account's terminal then runs under its own umask: each stores a sale, reads
// the other's, and prints its ticket into a printer file the other made (a port redirected to a
// file). Those files are made as every file is (rw-rw-rw- less the maker's umask, the folder's
// group): where the umask leaves the group no write (022, 027) the second account's print fails
// with a Spanish message naming the file it cannot write, and its sale is kept all the same. An
// account outside the group is told it cannot enter the folder, whatever the umask.
TEST_F(DataFolderTest, TwoAccountsOfTheGroupSellReadEachOthersSalesAndPrintIntoEachOthersFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run a terminal as another account";
    const QString helper = testutil::helperPath(QStringLiteral("schema_caja_cuenta"));
    ASSERT_TRUE(QFileInfo::exists(helper)) << helper.toStdString();
    // The test's folder lets every account pass (its own is private); the shop's folder keeps them out.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), estado(tmp.path()).st_mode | 0011), 0);
    const QString programa = QDir(tmp.path()).filePath(QStringLiteral("caja_cuenta"));
    ASSERT_TRUE(QFile::copy(helper, programa));
    ASSERT_EQ(::chmod(QFile::encodeName(programa).constData(), 0755), 0);
    // The build's shared libraries go beside it (the build's own folder may be closed to the accounts).
    const QDir libs(QFileInfo(helper).dir().filePath(QStringLiteral("../lib")));
    for (const QFileInfo& l : libs.entryInfoList({QStringLiteral("lib*.so*")}, QDir::Files)) {
        const QString copia = QDir(tmp.path()).filePath(l.fileName());
        ASSERT_TRUE(QFile::copy(l.absoluteFilePath(), copia)) << copia.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(copia).constData(), 0644), 0);
    }

    for (const mode_t mascara : {mode_t(002), mode_t(007), mode_t(022), mode_t(027)}) {
        const QString m = QStringLiteral("%1").arg(mascara, 3, 8, QLatin1Char('0'));
        SCOPED_TRACE("umask " + m.toStdString());
        const QString tienda = QDir(tmp.path()).filePath(QStringLiteral("cuentas-") + m);
        ASSERT_TRUE(QDir().mkpath(tienda));
        ASSERT_EQ(::chown(QFile::encodeName(tienda).constData(), uid_t(-1), kTienda), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(tienda).constData(), 02770), 0);
        datasetup::Options o = options;
        o.appFolder = QDir(tienda).filePath(QStringLiteral("app"));
        o.dataFolder = QDir(tienda).filePath(QStringLiteral("datos"));
        o.demo = true;  // its printer folder too
        {
            UmaskFijo u(002);
            const datasetup::Result r = datasetup::run(o);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
        }
        const QString sucursal = datasetup::rutaSucursal(o.dataFolder, QStringLiteral("Matriz"));
        const QString impresiones = QDir(o.dataFolder).filePath(QStringLiteral("Impresiones"));
        ASSERT_TRUE(QFileInfo(impresiones).isDir());
        const QString dePrimera = QDir(impresiones).filePath(QStringLiteral("caja1.txt"));
        const QString deSegunda = QDir(impresiones).filePath(QStringLiteral("caja2.txt"));
        const QStringList base{sucursal, datasetup::claveArchivos()};

        // The first account prints first into its own file; the second makes its own and prints
        // into the first's; the first then prints into the second's.
        const Corrida uno = comoCuenta(programa, kCaja1, kTienda, mascara, base + QStringList{"1", dePrimera});
        ASSERT_EQ(uno.codigo, 0) << uno.salida.toStdString();
        EXPECT_TRUE(uno.salida.contains("impreso " + dePrimera)) << uno.salida.toStdString();
        const Corrida dos = comoCuenta(programa, kCaja2, kTienda, mascara, base + QStringList{"2", deSegunda, dePrimera});
        ASSERT_EQ(dos.codigo, 0) << dos.salida.toStdString();
        const Corrida tres = comoCuenta(programa, kCaja1, kTienda, mascara, base + QStringList{"1", deSegunda});
        ASSERT_EQ(tres.codigo, 0) << tres.salida.toStdString();

        // Every sale kept; each account read the other's.
        EXPECT_TRUE(dos.salida.contains("otras 1\n")) << dos.salida.toStdString();
        EXPECT_TRUE(tres.salida.contains("otras 1\n")) << tres.salida.toStdString();
        EXPECT_EQ(count(*open(sucursal, datasetup::claveArchivos()), QStringLiteral("SELECT COUNT(*) FROM Venta")), 3);

        // The printer files are made as any file: the maker's umask, the folder's group.
        for (const auto& [archivo, dueno] : {std::pair{dePrimera, kCaja1}, std::pair{deSegunda, kCaja2}}) {
            const struct stat st = estado(archivo);
            EXPECT_EQ(st.st_mode & 07777, 0666 & ~mascara) << archivo.toStdString();
            EXPECT_EQ(st.st_gid, kTienda) << archivo.toStdString();
            EXPECT_EQ(st.st_uid, dueno) << archivo.toStdString();
        }
        QFile primera(dePrimera), segunda(deSegunda);
        ASSERT_TRUE(primera.open(QIODevice::ReadOnly) && segunda.open(QIODevice::ReadOnly));
        const QByteArray enPrimera = primera.readAll(), enSegunda = segunda.readAll();
        EXPECT_TRUE(enPrimera.contains("DE LA TERMINAL 1\n"));
        EXPECT_TRUE(enSegunda.contains("DE LA TERMINAL 2\n"));
        if (!(mascara & 020)) {
            EXPECT_TRUE(dos.salida.contains("impreso " + dePrimera)) << dos.salida.toStdString();
            EXPECT_TRUE(tres.salida.contains("impreso " + deSegunda)) << tres.salida.toStdString();
            EXPECT_TRUE(enPrimera.contains("DE LA TERMINAL 2\n"));
            EXPECT_TRUE(enSegunda.contains("DE LA TERMINAL 1\n"));
        } else {
            // Told which file, whose it is and its mode; never "the device".
            const QString modo = mascara == 022 ? QStringLiteral("rw-r--r--") : QStringLiteral("rw-r-----");
            for (const auto& [c, archivo, quien, dueno] :
                 {std::tuple{dos, dePrimera, kCaja2, kCaja1}, std::tuple{tres, deSegunda, kCaja1, kCaja2}}) {
                const QString dice = QStringLiteral("no impreso %1: No se pudo abrir el archivo %1: la cuenta %2 no puede "
                                                    "escribir en el archivo %1 (dueño %3, grupo %4, permisos %5)")
                                         .arg(archivo).arg(quien).arg(dueno).arg(kTienda).arg(modo);
                EXPECT_TRUE(c.salida.contains(dice)) << c.salida.toStdString();
                EXPECT_FALSE(c.salida.contains("dispositivo")) << c.salida.toStdString();
            }
            EXPECT_FALSE(enPrimera.contains("DE LA TERMINAL 2\n"));
            EXPECT_FALSE(enSegunda.contains("DE LA TERMINAL 1\n"));
        }

        // Outside the group: the folder keeps it out, said in Spanish, nothing stored.
        const Corrida fuera = comoCuenta(programa, kFuera, kOtroGrupo, mascara, base + QStringList{"3", dePrimera});
        EXPECT_EQ(fuera.codigo, 3) << fuera.salida.toStdString();
        EXPECT_TRUE(fuera.salida.contains(QStringLiteral("la cuenta %1 no puede entrar en la carpeta %2").arg(kFuera).arg(tienda)))
            << fuera.salida.toStdString();
        EXPECT_EQ(count(*open(sucursal, datasetup::claveArchivos()), QStringLiteral("SELECT COUNT(*) FROM Venta")), 3);
    }
}

}  // namespace

namespace {

// Runs the setup tool's work as account `cuenta` in a child process (root only: the child takes the
// account's ids), so that it needs no program the account can reach; what it says, or nullopt when
// that cannot be done here.
std::optional<QString> setupComo(const db::Account& cuenta, const datasetup::Options& o) {
    if (::geteuid() != 0) return std::nullopt;
    int tubo[2];
    if (::pipe(tubo) != 0) return std::nullopt;
    const pid_t hijo = ::fork();
    if (hijo < 0) {
        ::close(tubo[0]);
        ::close(tubo[1]);
        return std::nullopt;
    }
    if (hijo == 0) {
        ::close(tubo[0]);
        const gid_t g = gid_t(cuenta.groups.value(0));
        const uid_t u = uid_t(cuenta.uid);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(g, g, g) != 0 || ::setresuid(u, u, u) != 0) ::_exit(3);
        const QByteArray dicho = datasetup::run(o).message.toUtf8();
        for (qsizetype hecho = 0; hecho < dicho.size();) {
            const ssize_t n = ::write(tubo[1], dicho.constData() + hecho, size_t(dicho.size() - hecho));
            if (n <= 0) break;
            hecho += n;
        }
        ::_exit(0);
    }
    ::close(tubo[1]);
    QByteArray dicho;
    char b[4096];
    for (ssize_t n; (n = ::read(tubo[0], b, sizeof b)) > 0;) dicho.append(b, n);
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return std::nullopt;
    return QString::fromUtf8(dicho).trimmed();
}

}  // namespace

// Root makes terminals and data folders for the shop's accounts: what is made for an account is
// that account's (its application folder, so the terminal can write its folder change), a data folder
// made for it names what it cannot use, and a data folder the account running the tool cannot look
// into is named, not taken for an empty one.
TEST_F(DataFolderTest, SetupForAnotherAccountHandsItItsFilesAndNamesWhatItCannotUse) {
    const auto nobody = db::accountNamed(QStringLiteral("nobody"));
    if (!nobody) GTEST_SKIP() << "this machine has no account nobody";
    const bool root = ::geteuid() == 0;
    const uid_t dueno = root ? uid_t(nobody->uid) : ::geteuid();
    const gid_t grupo = root ? gid_t(nobody->groups.value(0)) : ::getegid();

    struct Caso {
        const char* nombre;
        bool datosNuevos;  // a new data folder beside the application folder
        bool vacia = false;  // the application folder made empty beforehand
        bool pasaGrupo = false;  // made in a folder that passes its group on (root only)
    };
    for (const Caso& c : {Caso{"terminal de una carpeta existente", false}, Caso{"carpeta de datos nueva", true},
                          Caso{"carpeta vacía hecha antes", false, true},
                          Caso{"en una carpeta que pasa su grupo", false, false, true}}) {
        SCOPED_TRACE(c.nombre);
        if (c.pasaGrupo && !root) continue;
        datasetup::Options o = options;
        const QString arriba = QDir(tmp.path()).filePath(QString::fromUtf8(c.nombre));
        ASSERT_TRUE(QDir().mkpath(arriba));
        // The shop's group stays on what is made there, as on every file made in it.
        const gid_t deLaTienda = 61000;
        if (c.pasaGrupo) {
            ASSERT_EQ(::chown(QFile::encodeName(arriba).constData(), uid_t(-1), deLaTienda), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(arriba).constData(), 02775), 0);
        }
        if (c.vacia) {
            ASSERT_TRUE(QDir().mkpath(arriba + QStringLiteral("/caja3/quorvel")));
            ASSERT_EQ(::chown(QFile::encodeName(arriba + QStringLiteral("/caja3")).constData(), dueno, grupo), 0);
        }
        o.appFolder = arriba + QStringLiteral("/caja3/quorvel");  // two folders made
        o.terminal = 5;
        o.cuenta = QStringLiteral("nobody");
        if (c.datosNuevos) o.dataFolder = arriba + QStringLiteral("/datos");
        const datasetup::Result r = datasetup::run(o);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        for (const QString& f : {QStringLiteral("/caja3"), QStringLiteral("/caja3/quorvel"),
                                 QStringLiteral("/caja3/quorvel/Direccion.db"), QStringLiteral("/caja3/quorvel/Plovix"),
                                 QStringLiteral("/caja3/quorvel/Plovix/Direccion.db")}) {
            const struct stat st = estado(arriba + f);
            EXPECT_EQ(st.st_uid, dueno) << f.toStdString();
            EXPECT_EQ(st.st_gid, c.pasaGrupo ? deLaTienda : grupo) << f.toStdString();
        }
        if (QFileInfo::exists(o.appFolder + QStringLiteral("/Plovix/tarvex"))) {
            EXPECT_EQ(estado(o.appFolder + QStringLiteral("/Plovix/tarvex")).st_uid, dueno);
        }
        // The folder it was made in stays whose it was.
        EXPECT_EQ(estado(arriba).st_uid, ::geteuid());
        if (c.datosNuevos && root) {
            // Root's new data folder under umask 022 is root's: the account is told before "Listo.".
            const qsizetype dice = r.message.indexOf(QStringLiteral("La cuenta nobody no puede usar la carpeta de datos"));
            EXPECT_GE(dice, 0) << r.message.toStdString();
            EXPECT_LT(dice, r.message.indexOf(QStringLiteral("Listo."))) << r.message.toStdString();
            EXPECT_TRUE(r.message.contains(QStringLiteral("BDcodigos.db"))) << r.message.toStdString();
        }
    }

    // A link the account placed along the way is not followed: nothing is made behind it.
    if (root) {
        const QString cerrada = QDir(tmp.path()).filePath(QStringLiteral("de root"));
        const QString enlace = QDir(tmp.path()).filePath(QStringLiteral("enlace"));
        ASSERT_TRUE(QDir().mkpath(cerrada));
        ASSERT_EQ(::symlink(QFile::encodeName(cerrada).constData(), QFile::encodeName(enlace).constData()), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(enlace).constData(), dueno, grupo), 0);
        datasetup::Options o = options;
        o.appFolder = enlace + QStringLiteral("/quorvel");
        o.terminal = 6;
        o.cuenta = QStringLiteral("nobody");
        const datasetup::Result r = datasetup::run(o);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("pasa por el enlace"))) << r.message.toStdString();
        EXPECT_TRUE(QDir(cerrada).isEmpty());
    }

    // A data folder, its "Base de datos" or a folder above it that the running account cannot enter:
    // named, nothing made.
    const QString datos = QDir::cleanPath(options.dataFolder);
    const QString base = datos + QStringLiteral("/Base de datos");
    const QString tope = tmp.path();
    ASSERT_EQ(::chmod(QFile::encodeName(tope).constData(), 0755), 0);
    for (const QString& carpeta : {datos, base, tope}) {
        SCOPED_TRACE(carpeta.toStdString());
        const QByteArray r = QFile::encodeName(carpeta);
        const mode_t antes = estado(carpeta).st_mode & 07777;
        std::optional<QString> dicho;
        if (root) {
            ASSERT_EQ(::chmod(r.constData(), 0700), 0);
            datasetup::Options soloDatos = options;  // as the tool given only --datos
            soloDatos.appFolder.clear();
            dicho = setupComo(*nobody, soloDatos);
        } else {
            ASSERT_EQ(::chmod(r.constData(), 0), 0);
            dicho = datasetup::run(options).message;
        }
        ::chmod(r.constData(), antes);
        if (!dicho) GTEST_SKIP() << "the tool cannot be run as another account here";
        EXPECT_TRUE(dicho->startsWith(QStringLiteral("No se puede usar la carpeta de datos %1").arg(options.dataFolder)))
            << dicho->toStdString();
        EXPECT_TRUE(dicho->contains(QStringLiteral("no puede entrar en la carpeta %1").arg(carpeta)) ||
                    dicho->contains(QStringLiteral("no puede ver el contenido de la carpeta %1").arg(carpeta)))
            << dicho->toStdString();
        EXPECT_FALSE(dicho->contains(QStringLiteral("No se pudo crear"))) << dicho->toStdString();
    }
}
