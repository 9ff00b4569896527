// A central or branch file changed outside the program, opened for use as the start-up and a change
// of branch open it: what an earlier version left out is made and said; any other
// difference refuses the file with one Spanish message naming the object and how to mend it, and
// nothing is sold on it. A refused branch file leaves the program running: the person logs in, the
// selling windows say why and write nothing, and a synchronisation's repair makes it sell again.

#include "apps/setup/datasetup.h"
#include "branches/forms/frmsincronizar.h"
#include "branches/forms/frmsucursales.h"
#include "branches/forms/menus.h"
#include "branches/sincronizar.h"
#include "capture_control/ccaptura.h"
#include "carpeta_demo.h"
#include "cash/forms/menus.h"
#include "platform/ui/filechooser.h"
#include "platform/ui/prompts.h"
#include "sale/cierre_ticket.h"
#include "sale/forms/frmventa.h"
#include "sale/totales.h"
#include "sale/venta_factura.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/forms/formas.h"
#include "shell/forms/menuprincipal.h"
#include "shell/forms/midi.h"
#include "shell/revision_archivo.h"
#include "shell/sucursal.h"
#include "testutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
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
        ui::setDefaultFileChooser(&elige);
        ComparaArchivosEnUso(true);
    }
    void TearDown() override {
        CierraConexiones();
        ui::setDefaultPrompts(nullptr);
        ui::setDefaultFileChooser(nullptr);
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
    // The program as a person starts it: its main window with the sale and branch menus wired, and
    // a login that lets the administrator in.
    std::unique_ptr<MIDI> abreVentana(int* logins) {
        qputenv("QUORVEL_HOME", app.toUtf8());
        CierraConexiones();
        ReiniciaEstado();
        ReiniciaAvisos();
        p.clear();
        auto m = std::make_unique<MIDI>();
        venta::ConectaMenusVenta(m.get());
        caja::ConectaMenusCaja(m.get());
        sucursales::ConectaMenusSucursales(m.get());
        ConectaMenu(m.get());
        MIDI::AsignaLogin([logins] {
            ++*logins;
            EstadoGlobal& g = G();
            g.UsuarioActual = QStringLiteral("ADMIN");
            g.ClaveUsuario = 1;
            g.PermisosUsuario.fill(true);
        });
        m->resize(1024, 768);
        m->show();
        return m;
    }
    // The screen's lines closed as a ticket, paid as they come; the ticket's number, 0 when not saved.
    qint64 cierraTicket(venta::frmVenta& f) {
        venta::VentaEnPantalla v;
        v.modo = QStringLiteral("F");
        v.clienteVenta = QStringLiteral("PUBLICO EN GENERAL");
        v.clienteDocumento = QStringLiteral("XAXX010101000");
        for (const venta::Linea& l : f.lineas().lineas()) {
            v.ids.push_back(l.idLinea);
            v.nombres.push_back(l.nombre);
        }
        v.totales = f.lineas().paraTotales();
        v.totalVenta = venta::CalculaTotal(v.totales, 0, 0, 0).total;
        venta::AccionesCierre a;
        a.prompts = &p;
        a.imprimeTicket = [](qint64) { return true; };
        a.imprimeFactura = [](qint64) { return true; };
        G().PagosMultiples = 0;
        db::Database* bd = BDSucursal();
        if (!bd) return 0;
        const venta::ResultadoCierre r = venta::Facturar(*bd, v, a);
        venta::LimpiaPagoVenta();
        return r.guardado ? r.NumeroDocumento() : 0;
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
        // The advice matches what the program then allows: a branch file is mended from this
        // terminal, which goes on; the central file, on which no terminal of the folder starts, from
        // outside it.
        const bool central = QFileInfo(ruta).fileName() == QFileInfo(this->central()).fileName();
        EXPECT_EQ(m.contains(QStringLiteral("no se usará para vender")), !central) << m.toStdString();
        EXPECT_EQ(m.contains(QStringLiteral("entrar al programa y usar Sincronizar")), !central) << m.toStdString();
        EXPECT_EQ(m.contains(QStringLiteral("otra carpeta de datos")), central) << m.toStdString();
        EXPECT_EQ(m.contains(QStringLiteral("El programa termina.")), central) << m.toStdString();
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
    ui::ScriptedFileChooser elige;
};

TEST_F(ArchivosEnUso, AFreshFolderStartsWithoutAWord) {
    ASSERT_TRUE(arranca()) << p.messages().join("\n").toStdString();
    EXPECT_TRUE(p.messages().isEmpty()) << p.messages().join("\n").toStdString();
    EXPECT_FALSE(ProgramaTerminado());
    EXPECT_NE(BDSucursal(), nullptr);
}

TEST_F(ArchivosEnUso, ABranchFileChangedOutsideIsRefusedOrBroughtUpToDateAtStartUp) {
    // A reference file of this version, as the administrator brings it for the synchronisation.
    const QString referencia = tmp.filePath(QStringLiteral("referencia/BDSucursal.db"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(referencia).absolutePath()));
    Escribe(referencia, limpiaSucursal);
    int mendados = 0;
    for (const Cambio& c : CambiosSucursal()) {
        SCOPED_TRACE(c.nombre);
        CierraConexiones();
        db::Database::closeAll(sucursal());
        Escribe(sucursal(), limpiaSucursal);
        Cambia(sucursal(), c);
        const QString antes = Huella(sucursal());
        if (c.anterior) {
            const bool arranco = arranca();
            unMensajeQueNombra(sucursal(), c);
            EXPECT_TRUE(arranco) << c.nombre;
            EXPECT_FALSE(ProgramaTerminado()) << c.nombre;
            db::Database* bd = BDSucursal();
            ASSERT_NE(bd, nullptr) << c.nombre;
            EXPECT_EQ(bd->scalar(c.comprueba).value_or(QVariant()).toInt(), 1) << c.nombre;
            deNuevoSinDecirNada(c);
            continue;
        }
        // The program starts to its main window: the one message, then the login.
        int logins = 0;
        std::unique_ptr<MIDI> m = abreVentana(&logins);
        ASSERT_TRUE(m->Carga()) << p.messages().join("\n").toStdString();
        EXPECT_EQ(logins, 1);
        EXPECT_FALSE(ProgramaTerminado());
        unMensajeQueNombra(sucursal(), c);
        const QString rechazo = p.lastMessage();
        nadaLoUsa(ArchivoEnUso::Sucursal, rechazo);
        // The windows that sell or write on the branch file say why, with the same reason, and do
        // not open: the sale screen and its documents, inventory entries and exits, returns, cash
        // movements and cuts.
        for (const char* item : {"Facturar", "Cotizaciones", "NotaCredito", "PEInventario", "mDevoluciones",
                                 "mCajonDinero", "mCortesCaja", "CancelarF", "nFacturarVentas"}) {
            p.clear();
            const qsizetype ventanas = m->areaMDI()->subWindowList().size();
            m->Ejecuta(QString::fromLatin1(item));
            EXPECT_EQ(p.messages(), QStringList{rechazo}) << item;
            EXPECT_EQ(m->areaMDI()->subWindowList().size(), ventanas) << item;
            QWidget* venta = FormaCargada(QStringLiteral("frmVenta"));
            EXPECT_TRUE(!venta || !venta->isVisible()) << item;
        }
        // The branch catalogue, where Sincronizar is, opens for the administrator.
        p.clear();
        m->Ejecuta(QStringLiteral("Sucursales"));
        EXPECT_NE(FormaCargada(QStringLiteral("frmSucursales")), nullptr) << p.messages().join("\n").toStdString();
        EXPECT_TRUE(p.messages().isEmpty()) << p.messages().join("\n").toStdString();
        // The sale window, reached all the same (the start form's keys), says why once, writes no
        // line and closes; the program goes on.
        p.clear();
        {
            QPointer<venta::frmVenta> f = venta::AbreVenta(nullptr, QStringLiteral("T"), &p);
            if (f) {
                QTest::keyClicks(f->cajaCodigo, QStringLiteral("7501000000134"));
                QTest::keyClick(f->cajaCodigo, Qt::Key_Return);
                EXPECT_EQ(f->lineas().count(), 0);
            }
            QTest::qWait(20);
            EXPECT_TRUE(!f || !f->isVisible());
            EXPECT_EQ(p.messages().count(rechazo), 1) << p.messages().join("\n").toStdString();
            EXPECT_FALSE(ProgramaTerminado());
            if (f) f->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        CierraConexiones();
        EXPECT_EQ(Huella(sucursal()).toStdString(), antes.toStdString()) << c.nombre << ": a refused file is left as it was";

        // The synchronisation's repair with the reference file; when it passes, this terminal sells
        // on it without restarting. Every other row through the window, as the administrator does it
        // (Sucursales, Sincronizar, Explorar..., Actualizar, Sincronizar): the window compares the
        // file again at once and says so; the others by the call alone, and the next opening of the
        // file compares it again.
        const bool porLaVentana = (&c - CambiosSucursal().data()) % 2 == 0;
        bool paso = false;
        p.clear();
        if (porLaVentana) {
            auto* catalogo = qobject_cast<sucursales::frmSucursales*>(FormaCargada(QStringLiteral("frmSucursales")));
            ASSERT_NE(catalogo, nullptr);
            ASSERT_EQ(catalogo->capDCorta->Text().toUpper(), QStringLiteral("MATRIZ"));
            QTest::mouseClick(catalogo->cmdSincronizar, Qt::LeftButton);
            auto* sinc = qobject_cast<sucursales::frmSincronizar*>(FormaCargada(QStringLiteral("frmSincronizar")));
            ASSERT_NE(sinc, nullptr);
            elige.push(referencia);
            QTest::mouseClick(sinc->cmdExplorar, Qt::LeftButton);
            EXPECT_EQ(QFileInfo(sinc->txtDestino->text()).absoluteFilePath(), QFileInfo(sucursal()).absoluteFilePath());
            QTest::mouseClick(sinc->chkActualizar, Qt::LeftButton, {}, QPoint(8, sinc->chkActualizar->height() / 2));
            ASSERT_TRUE(sinc->chkActualizar->isChecked());
            QTest::mouseClick(sinc->cmdSincronizar, Qt::LeftButton);
            EXPECT_TRUE(sinc->Text2->toPlainText().contains(QStringLiteral("Proceso terminado.")))
                << p.messages().join("\n").toStdString();
            paso = p.messages().join(u'|').contains(QStringLiteral("vuelve a usarlo para vender"));
            sinc->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            const sucursales::ResultadoSinc r = sucursales::MigraYProcesa(sucursal(), referencia, true, QString(), p);
            EXPECT_TRUE(r.abierto) << p.messages().join("\n").toStdString();
        }
        p.clear();
        db::Error e;
        const bool mendado = BDSucursal(&e) != nullptr;
        if (porLaVentana) {
            EXPECT_EQ(paso, mendado);
        }
        // Every one of these the repair mends: a rebuild to the program's definition, a trigger taken
        // away (kept in the copy), a person's table under a program name renamed.
        EXPECT_TRUE(mendado) << c.nombre << ": " << e.message.toStdString();
        {
            QPointer<venta::frmVenta> f = venta::AbreVenta(nullptr, QStringLiteral("T"), &p);
            ASSERT_TRUE(f) << c.nombre;
            QTest::keyClicks(f->cajaCodigo, QStringLiteral("7501000000134"));
            QTest::keyClick(f->cajaCodigo, Qt::Key_Return);
            if (mendado) {
                ++mendados;
                EXPECT_FALSE(ArchivoRechazado(sucursal()));
                EXPECT_EQ(f->lineas().count(), 1) << p.messages().join("\n").toStdString();
                const qint64 ticket = cierraTicket(*f);
                EXPECT_GT(ticket, 0) << p.messages().join("\n").toStdString();
                EXPECT_EQ(BDSucursal()->scalar(QStringLiteral("SELECT count(*) FROM Venta WHERE Tipo = 'T' AND Numero = ? "
                                                              "AND Status = 1"), {ticket})
                              .value_or(QVariant())
                              .toInt(),
                          1);
            } else {
                // Still not as this version makes it: said again, with what still differs, and
                // nothing written.
                EXPECT_TRUE(e.message.contains(QStringLiteral("no se usará para vender"))) << e.message.toStdString();
                EXPECT_EQ(f->lineas().count(), 0);
            }
            // Its lines were sold here, not through its own keys: the window goes without asking.
            delete f.data();
        }
        m.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Restored from its backup, it is used again.
        CierraConexiones();
        db::Database::closeAll(sucursal());
        Escribe(sucursal(), limpiaSucursal);
        deNuevoSinDecirNada(c);
    }
    EXPECT_GE(mendados, 2);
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
