// A central or branch file changed outside the program, opened for use as the start-up and a change
// of branch open it: what an earlier version left out is made and said; any other
// difference refuses the file with one Spanish message naming the object and how to mend it, and
// nothing is sold on it.

#include "apps/setup/datasetup.h"
#include "branches/forms/frmsucursales.h"
#include "capture_control/ccaptura.h"
#include "carpeta_demo.h"
#include "platform/ui/filechooser.h"
#include "platform/ui/prompts.h"
#include "sale/forms/frmventa.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/revision_archivo.h"
#include "shell/sucursal.h"
#include "testutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace shell;

namespace {

// One change made to a file by another program (a technician's sqlite3, a backup of another version).
struct Cambio {
    const char* nombre;
    QStringList sql;
    bool anterior;            // what an earlier version of the program left: made and said
    QStringList nombrados;    // what the message names
    QString comprueba = {};   // after the start-up, a row of this statement shows the file was brought up to date
};

QString Resumen(const QByteArray& contenido) {
    return QString::fromLatin1(QCryptographicHash::hash(contenido, QCryptographicHash::Sha256).toHex());
}

QString Huella(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? Resumen(f.readAll()) : QString();
}

const std::vector<Cambio>& CambiosSucursal() {
    static const std::vector<Cambio> c = {
        {"Venta.Status con valor por omisión 0",
         {QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'Status        INTEGER NOT NULL DEFAULT 1', "
                         "'Status INTEGER NOT NULL DEFAULT 0') WHERE name = 'Venta'")},
         false,
         {QStringLiteral("Status"), QStringLiteral("Venta")}},
        {"un disparador que pone en cero cada movimiento de caja",
         {QStringLiteral("CREATE TRIGGER ceros AFTER INSERT ON MovimientosCaja BEGIN UPDATE MovimientosCaja SET "
                         "ImporteMov = 0 WHERE IdMovimiento = NEW.IdMovimiento; END")},
         false,
         {QStringLiteral("ceros")}},
        {"una tabla Producto dentro del archivo de la sucursal",
         {QStringLiteral("CREATE TABLE Producto (ClaveProducto INTEGER PRIMARY KEY, CodigodeBarras TEXT, Nombre TEXT)")},
         false,
         {QStringLiteral("Producto")}},
        {"NOT NULL agregado a Venta.ObsVenta",
         {QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'ObsVenta      TEXT,', "
                         "'ObsVenta TEXT NOT NULL DEFAULT '''',') WHERE name = 'Venta'")},
         false,
         {QStringLiteral("ObsVenta"), QStringLiteral("Venta")}},
        // Nothing is made in a file that is refused for something else.
        {"un archivo de la versión anterior que además lleva un disparador",
         {QStringLiteral("DROP TABLE DevolucionEntrega"),
          QStringLiteral("CREATE TRIGGER sin_corte AFTER INSERT ON Venta BEGIN UPDATE Venta SET IdCorte = 3 "
                         "WHERE rowid = NEW.rowid; END")},
         false,
         {QStringLiteral("sin_corte")}},
        {"un archivo de la versión anterior, sin DevolucionEntrega ni DEInventario.LineaVendida",
         {QStringLiteral("DROP TABLE DevolucionEntrega"), QStringLiteral("ALTER TABLE DEInventario DROP COLUMN LineaVendida")},
         true,
         {QStringLiteral("DevolucionEntrega"), QStringLiteral("LineaVendida")},
         QStringLiteral("SELECT count(*) FROM pragma_table_info('DEInventario') WHERE name = 'LineaVendida' "
                        "AND (SELECT count(*) FROM sqlite_master WHERE name = 'DevolucionEntrega') = 1")},
    };
    return c;
}

const std::vector<Cambio>& CambiosCentral() {
    static const std::vector<Cambio> c = {
        {"Producto.IVA con valor por omisión 0",
         {QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'IVA            INTEGER NOT NULL DEFAULT 16', "
                         "'IVA INTEGER NOT NULL DEFAULT 0') WHERE name = 'Producto'")},
         false,
         {QStringLiteral("IVA"), QStringLiteral("Producto")}},
        {"un disparador sobre Producto",
         {QStringLiteral("CREATE TRIGGER precio_cero AFTER INSERT ON Producto BEGIN UPDATE Producto SET PrecioUnit = 0 "
                         "WHERE ClaveProducto = NEW.ClaveProducto; END")},
         false,
         {QStringLiteral("precio_cero")}},
        {"una consulta guardada con el texto de otra versión",
         {QStringLiteral("UPDATE _queries SET Sql = 'SELECT 1' WHERE rowid = (SELECT MIN(rowid) FROM _queries)")},
         true,
         {},
         QStringLiteral("SELECT 1")},
    };
    return c;
}

class ArchivosEnUso : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        datos = tmp.filePath(QStringLiteral("datos"));
        app = tmp.filePath(QStringLiteral("app"));
        const QString error = testutil::CreaCarpetaDemo(datos);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(QDir().mkpath(app));
        db::Error e;
        auto d = db::Database::create(app + QStringLiteral("/Direccion.db"), {}, &e);
        ASSERT_TRUE(d) << e.message.toStdString();
        ASSERT_TRUE(d->exec(QStringLiteral("CREATE TABLE Dir (Direccion TEXT, Terminal INTEGER, Sucursal INTEGER)")));
        ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO Dir VALUES (?, 1, 1)"), {datos}));
        d.reset();
        // A pristine copy of each file, to change one way per row.
        limpiaSucursal = Lee(sucursal());
        limpiaCentral = Lee(central());
        ui::setDefaultPrompts(&p);
        ComparaArchivosEnUso(true);
    }
    void TearDown() override {
        CierraConexiones();
        ui::setDefaultPrompts(nullptr);
    }
    QString central() const { return datasetup::rutaBDCodigos(datos); }
    QString sucursal(const QString& corto = QStringLiteral("Matriz")) const {
        return datasetup::rutaSucursal(datos, corto);
    }
    static QByteArray Lee(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Escribe(const QString& ruta, const QByteArray& contenido) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenido);
    }
    static void Cambia(const QString& ruta, const Cambio& c) {
        QString error;
        testutil::Crudo(ruta, c.sql, &error);
        ASSERT_TRUE(error.isEmpty()) << c.nombre << ": " << error.toStdString();
    }
    // The program as it starts: Direccion.db, the central file, the branch's parameters.
    bool arranca() {
        qputenv("QUORVEL_HOME", app.toUtf8());
        CierraConexiones();
        ReiniciaEstado();
        ReiniciaAvisos();
        p.clear();
        return LeeDireccion(app) && LecturasArranque();
    }
    // One Spanish message naming the file and each object, and how to mend it.
    void unMensajeQueNombra(const QString& ruta, const Cambio& c) {
        ASSERT_EQ(p.messages().size(), 1) << c.nombre << "\n" << p.messages().join("\n").toStdString();
        const QString m = p.lastMessage();
        if (qEnvironmentVariableIsSet("MUESTRA")) qInfo().noquote() << m;
        EXPECT_TRUE(m.contains(QDir::toNativeSeparators(ruta))) << c.nombre << "\n" << m.toStdString();
        for (const QString& n : c.nombrados) EXPECT_TRUE(m.contains(n)) << c.nombre << ": " << n.toStdString() << "\n" << m.toStdString();
        if (c.anterior) {
            EXPECT_TRUE(m.contains(QStringLiteral("versión anterior del programa y se puso al día"))) << m.toStdString();
            return;
        }
        EXPECT_TRUE(m.contains(QStringLiteral("no se usará para vender"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("Sincronizar"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("archivo de referencia de esta versión"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("restaurar un respaldo"))) << m.toStdString();
        for (const char* ingles : {"constraint", "no such", "failed", "NULL constraint", "error"})
            EXPECT_FALSE(m.contains(QLatin1String(ingles), Qt::CaseSensitive)) << ingles << "\n" << m.toStdString();
    }
    // Nothing of the program reaches the file: the shared handle, a report's reader.
    void nadaLoUsa(ArchivoEnUso cual, const QString& mensaje) {
        db::Error e;
        if (cual == ArchivoEnUso::Sucursal) {
            EXPECT_EQ(BDSucursal(&e), nullptr);
            EXPECT_EQ(e.message, mensaje);
            db::Error l;
            EXPECT_EQ(LectorBDSucursal()(&l), nullptr);
            EXPECT_EQ(l.message, mensaje);
        } else {
            EXPECT_EQ(BDCodigos(&e), nullptr);
            EXPECT_EQ(e.message, mensaje);
        }
    }
    void deNuevoSinDecirNada(const Cambio& c) {
        ASSERT_TRUE(arranca()) << c.nombre << "\n" << p.messages().join("\n").toStdString();
        EXPECT_TRUE(p.messages().isEmpty()) << c.nombre << "\n" << p.messages().join("\n").toStdString();
    }
    QTemporaryDir tmp{testutil::PlantillaAlcanzable()};
    QString datos, app;
    QByteArray limpiaSucursal, limpiaCentral;
    ui::ScriptedPrompts p;
};

TEST_F(ArchivosEnUso, AFreshFolderStartsWithoutAWord) {
    ASSERT_TRUE(arranca()) << p.messages().join("\n").toStdString();
    EXPECT_TRUE(p.messages().isEmpty()) << p.messages().join("\n").toStdString();
    EXPECT_FALSE(ProgramaTerminado());
    EXPECT_NE(BDSucursal(), nullptr);
}

TEST_F(ArchivosEnUso, ABranchFileChangedOutsideIsRefusedOrBroughtUpToDateAtStartUp) {
    for (const Cambio& c : CambiosSucursal()) {
        CierraConexiones();
        db::Database::closeAll(sucursal());
        Escribe(sucursal(), limpiaSucursal);
        Cambia(sucursal(), c);
        const QString antes = Huella(sucursal());
        const bool arranco = arranca();
        unMensajeQueNombra(sucursal(), c);
        if (c.anterior) {
            EXPECT_TRUE(arranco) << c.nombre;
            EXPECT_FALSE(ProgramaTerminado()) << c.nombre;
            db::Database* bd = BDSucursal();
            ASSERT_NE(bd, nullptr) << c.nombre;
            EXPECT_EQ(bd->scalar(c.comprueba).value_or(QVariant()).toInt(), 1) << c.nombre;
            deNuevoSinDecirNada(c);
            continue;
        }
        EXPECT_FALSE(arranco) << c.nombre;
        EXPECT_TRUE(ProgramaTerminado()) << c.nombre;
        EXPECT_TRUE(p.lastMessage().endsWith(QStringLiteral("El programa termina."))) << p.lastMessage().toStdString();
        const QString rechazo = p.lastMessage().chopped(int(QStringLiteral("\nEl programa termina.").size()));
        nadaLoUsa(ArchivoEnUso::Sucursal, rechazo);
        // The sale window, were it reached, sells nothing on it: it says why, and the scan writes no line.
        p.clear();
        QPointer<venta::frmVenta> f = venta::AbreVenta(nullptr, QStringLiteral("T"), &p);
        ASSERT_TRUE(f) << c.nombre;
        QTest::keyClicks(f->cajaCodigo, QStringLiteral("7501000000134"));
        QTest::keyClick(f->cajaCodigo, Qt::Key_Return);
        EXPECT_TRUE(p.messages().join(u'|').contains(rechazo)) << p.messages().join("\n").toStdString();
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CierraConexiones();
        EXPECT_EQ(Huella(sucursal()).toStdString(), antes.toStdString()) << c.nombre << ": a refused file is left as it was";
        // Restored from its backup, it is used again.
        db::Database::closeAll(sucursal());
        Escribe(sucursal(), limpiaSucursal);
        deNuevoSinDecirNada(c);
    }
}

TEST_F(ArchivosEnUso, ACentralFileChangedOutsideIsRefusedOrBroughtUpToDateAtStartUp) {
    for (const Cambio& c : CambiosCentral()) {
        CierraConexiones();
        db::Database::closeAll(central());
        Escribe(central(), limpiaCentral);
        Cambia(central(), c);
        const QString antes = Huella(central());
        const bool arranco = arranca();
        unMensajeQueNombra(central(), c);
        if (c.anterior) {
            EXPECT_TRUE(arranco) << c.nombre;
            EXPECT_FALSE(ProgramaTerminado()) << c.nombre;
            deNuevoSinDecirNada(c);
            continue;
        }
        EXPECT_FALSE(arranco) << c.nombre;
        EXPECT_TRUE(ProgramaTerminado()) << c.nombre;
        nadaLoUsa(ArchivoEnUso::Central, p.lastMessage().chopped(int(QStringLiteral("\nEl programa termina.").size())));
        CierraConexiones();
        EXPECT_EQ(Huella(central()).toStdString(), antes.toStdString()) << c.nombre;
        db::Database::closeAll(central());
        Escribe(central(), limpiaCentral);
        deNuevoSinDecirNada(c);
    }
}

// A change of branch to a file changed outside, made with the branch catalogue's button: refused,
// the branch before goes on working; the file of an earlier version is brought up to date and becomes
// the active one.
TEST_F(ArchivosEnUso, AChangeOfBranchComparesTheFileItTakes) {
    QString error;
    ASSERT_TRUE(datasetup::createBranch(datos, QStringLiteral("Norte"), 2, &error)) << error.toStdString();
    {
        auto c = db::Database::open(central(), datasetup::claveArchivos());
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->exec(QStringLiteral("INSERT OR IGNORE INTO Sucursales (IdSucursal, DescripcionSuc, DescripcionC) "
                                           "VALUES (2, 'SUCURSAL NORTE', 'Norte')")));
    }
    const QString norte = sucursal(QStringLiteral("Norte"));
    const QByteArray limpiaNorte = Lee(norte);
    ASSERT_TRUE(arranca()) << p.messages().join("\n").toStdString();
    EstadoGlobal& g = G();
    g.UsuarioActual = QStringLiteral("ADMIN");  // a person is logged in: the program goes on
    g.PermisosUsuario.fill(true);
    ui::ScriptedFileChooser archivos;
    for (const Cambio& c : CambiosSucursal()) {
        // Back on the first branch, as the person works.
        g.SucursalActual = 1;
        CierraConexiones();
        ASSERT_TRUE(EstableceSucursal());
        db::Database::closeAll(norte);
        Escribe(norte, limpiaNorte);
        Cambia(norte, c);
        const QString antes = Huella(norte);

        sucursales::frmSucursales f(nullptr, &p, &archivos);
        f.show();
        for (int i = 0; i < f.Registros() && f.capDCorta->Text().compare(QLatin1String("Norte"), Qt::CaseInsensitive); ++i)
            QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {},
                              f.grid->visualRect(f.grid->model()->index(i, 0)).center());
        ASSERT_EQ(f.capDCorta->Text().toUpper(), QStringLiteral("NORTE"));
        p.clear();
        QTest::mouseClick(f.cmdCambiaSuc, Qt::LeftButton);
        if (c.anterior) {
            EXPECT_EQ(g.SucursalActual, 2) << c.nombre;
            EXPECT_EQ(f.lblSucA->text().toUpper(), QStringLiteral("NORTE"));
            ASSERT_EQ(p.messages().size(), 2) << p.messages().join("\n").toStdString();
            EXPECT_TRUE(p.messages().first().contains(QStringLiteral("se puso al día"))) << p.messages().join("\n").toStdString();
            for (const QString& n : c.nombrados) EXPECT_TRUE(p.messages().first().contains(n)) << n.toStdString();
            EXPECT_EQ(BDSucursal()->scalar(c.comprueba).value_or(QVariant()).toInt(), 1) << c.nombre;
            continue;
        }
        ASSERT_EQ(p.messages().size(), 1) << c.nombre << "\n" << p.messages().join("\n").toStdString();
        const QString m = p.lastMessage();
        EXPECT_TRUE(m.contains(QDir::toNativeSeparators(norte))) << m.toStdString();
        for (const QString& n : c.nombrados) EXPECT_TRUE(m.contains(n)) << c.nombre << ": " << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("Sincronizar"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("El programa termina"))) << m.toStdString();
        EXPECT_FALSE(ProgramaTerminado());
        // The branch before goes on working; the refused file is left as it was.
        EXPECT_EQ(g.SucursalActual, 1) << c.nombre;
        EXPECT_EQ(f.lblSucA->text(), QStringLiteral("Matriz"));
        ASSERT_NE(BDSucursal(), nullptr);
        EXPECT_EQ(QFileInfo(BDSucursal()->path()).absoluteFilePath(), QFileInfo(sucursal()).absoluteFilePath());
        CierraConexiones();
        EXPECT_EQ(Huella(norte).toStdString(), antes.toStdString()) << c.nombre;
    }
}

}  // namespace
