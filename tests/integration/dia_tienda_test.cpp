// One whole day of a shop on a demo data folder, through the real save paths of the counter and the
// back office: the opening fund, tickets and invoices, a credit note spent at the counter, returns,
// a cancelled ticket, a deleted invoice, the day invoice, an inventory entry, a transfer to a second
// branch and the cash cut. Every expected figure below is worked out by hand from the day's events.

#include "admin/consola.h"
#include "apps/setup/datasetup.h"
#include "ataques_sql.h"
#include "carpeta_demo.h"
#include "branches/catalogo.h"
#include "branches/forms/frmtraspasos.h"
#include "capture_control/ccaptura.h"
#include "cash/cancelacion.h"
#include "cash/corte.h"
#include "cash/corte_impresion.h"
#include "cash/devolucion_guardado.h"
#include "cash/facturadia.h"
#include "cash/movimientos.h"
#include "branches/intercambio.h"
#include "cash/forms/frmdevoluciones.h"
#include "cash/forms/frmmovcaja.h"
#include "platform/db/script.h"
#include "platform/ui/filechooser.h"
#include "printing/envio.h"
#include "printing/reportes_ventas.h"
#include "printing/textoticket.h"
#include "printing/ventasdiaticket.h"
#include "sale/cierre_ticket.h"
#include "sale/forms/frmventa.h"
#include "sale/inventario_es.h"
#include "sale/lineas.h"
#include "sale/pago.h"
#include "sale/venta_factura.h"
#include "shell/arranque.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/sucursal.h"
#include "branches/sincronizar.h"
#include "testutil.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Demo articles of the day: barcode, price.
const QString PLUMA = QStringLiteral("7501000000028");    // 8.00, 120 in stock
const QString LAPIZ = QStringLiteral("7501000000042");    // 5.50, 200
const QString COLORES = QStringLiteral("7501000000103");  // 45.00, 30
const QString AGUA = QStringLiteral("7501000000172");     // 12.00, 48, tax exempt

const QString MARIA = QStringLiteral("MARIA GONZALEZ MARTINEZ");
const QString RFC_MARIA = QStringLiteral("GOMA800101AB1");
const QString PUBLICO = QStringLiteral("PUBLICO EN GENERAL");
const QString RFC_PUBLICO = QStringLiteral("XAXX010101000");

using Lineas = std::vector<std::pair<QString, double>>;  // (barcode, quantity)

qint64 Centavos(double pesos) { return qRound64(pesos * 100); }



class DiaTiendaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        datasetup::Options o;  // the folder's paths
        o.dataFolder = tmp_.filePath(QStringLiteral("datos"));
        const QString error = testutil::CreaCarpetaDemo(o.dataFolder);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EstadoGlobal& g = G();
        ui::setDefaultPrompts(&prompts);
        ui::setDefaultFileChooser(&chooser);
        ASSERT_TRUE(shell::LeerSucursales());
        ASSERT_TRUE(shell::EstableceSucursal()) << prompts.lastMessage().toStdString();
        auto central = db::Database::open(datasetup::rutaBDCodigos(o.dataFolder), datasetup::claveArchivos());
        sucursales::Sucursal norte;
        norte.IdSucursal = QStringLiteral("2");
        norte.DescripcionC = QStringLiteral("Norte");
        norte.DescripcionSuc = QStringLiteral("SUCURSAL NORTE");
        norte.NumTerminales = QStringLiteral("1");
        ASSERT_TRUE(sucursales::AltaSucursal(*central, norte, prompts)) << prompts.lastMessage().toStdString();
        ASSERT_TRUE(shell::LeerSucursales());
        rutaNorte_ = datasetup::rutaSucursal(o.dataFolder, QStringLiteral("Norte"));

        g.TerminalActual = 1;
        g.NombreEquipo = QStringLiteral("CAJA1").leftJustified(40);
        g.ClaveUsuario = 1;
        g.UsuarioActual = QStringLiteral("ADMIN");
        g.PermisosUsuario[19] = true;
        g.PermisosUsuario[40] = true;  // returns
        g.PermisosUsuario[52] = true;
        g.ModoVenta = QStringLiteral("F");
        g.FacturaE = false;
        g.RegxFactura = 0;
        g.PagosMultiples = 0;
        g.PreguntaCompVenta = 0;
        g.PreguntaCompES = 0;
        g.UsarServidorImp = 0;
        g.TraspasosDir = 1;
        g.ControlCaja = 1;
        g.Printer3.clear();  // not the demo's ticket file: the printer object below
        espera.serveEvents = false;
        espera.timeoutMs = 2000;
        // Vouchers go to a printer object that only keeps the text.
        EstableceSalidaImpresor([this](const QString& texto, int) {
            impreso << texto;
            return print::Resultado{true, {}};
        });
        prompts.clear();
    }
    void TearDown() override
    {
        EstableceSalidaImpresor(nullptr);
        ui::setDefaultPrompts(nullptr);
        ui::setDefaultFileChooser(nullptr);
        shell::CierraConexiones();
        db::Database::closeAll(rutaNorte_);
        ReiniciaEstado();
    }

    db::Database& bd() { return *shell::BDSucursal(); }
    QVariant Valor(db::Database& b, const QString& sql, const QVariantList& p = {})
    {
        db::Error e;
        auto v = b.scalar(sql, p, &e);
        EXPECT_TRUE(v.has_value()) << sql.toStdString() << ": " << e.message.toStdString();
        return v.value_or(QVariant());
    }
    QVariant Valor(const QString& sql, const QVariantList& p = {}) { return Valor(bd(), sql, p); }
    qint64 Clave(const QString& codigo)
    {
        return Valor(QStringLiteral("SELECT ClaveProducto FROM Producto WHERE CodigodeBarras = ?"), {codigo}).toLongLong();
    }
    double Existencia(db::Database& b, const QString& codigo)
    {
        return Valor(b, QStringLiteral("SELECT COALESCE(SUM(Existencia), 0) FROM Existencia WHERE ClaveProducto = ?"),
                     {Clave(codigo)}).toDouble();
    }

    // The lines captured on a sale screen, as the product field takes each barcode.
    std::vector<qint64> Captura(venta::LineasVenta& pantalla, const Lineas& lineas)
    {
        venta::ParametrosLinea par;
        par.tipoDocumento = QStringLiteral("T");
        par.terminal = G().TerminalActual;
        par.espera = espera;
        std::vector<qint64> ids;
        for (const auto& [codigo, cantidad] : lineas) {
            auto producto = venta::BuscaPorCodigo(bd(), codigo);
            EXPECT_TRUE(producto.has_value()) << codigo.toStdString();
            if (!producto) continue;
            const int i = pantalla.agrega(*producto, par);
            EXPECT_GE(i, 0);
            EXPECT_TRUE(pantalla.escribe(i, QStringLiteral("Cantidad"), cantidad));
            ids.push_back(pantalla.lineas().at(size_t(i)).idLinea);
        }
        EXPECT_TRUE(pantalla.recarga());
        return ids;
    }
    venta::VentaEnPantalla Pantalla(const Lineas& lineas, const QString& cliente, const QString& rfc,
                                    const std::function<void(venta::LineasVenta&)>& ajusta = {})
    {
        venta::LineasVenta pantalla(&bd());
        Captura(pantalla, lineas);
        if (ajusta) ajusta(pantalla);
        venta::VentaEnPantalla v;
        v.modo = QStringLiteral("F");
        v.clienteVenta = cliente;
        v.clienteDocumento = rfc;
        for (const venta::Linea& l : pantalla.lineas()) {
            v.ids.push_back(l.idLinea);
            v.nombres.push_back(l.nombre);
        }
        v.totales = pantalla.paraTotales();
        v.totalVenta = venta::CalculaTotal(v.totales, 0, 0, 0).total;
        return v;
    }
    venta::AccionesCierre Acciones()
    {
        venta::AccionesCierre a;
        a.prompts = &prompts;
        a.espera = espera;
        a.imprimeTicket = [](qint64) { return true; };
        a.imprimeFactura = [](qint64) { return true; };
        return a;
    }
    // A ticket closed at the counter; `total` is what the screen must show for it.
    qint64 Ticket(const Lineas& lineas, double total, const QString& cliente = PUBLICO,
                  const QString& rfc = RFC_PUBLICO, std::function<bool()> dialogoPago = {})
    {
        const venta::VentaEnPantalla v = Pantalla(lineas, cliente, rfc);
        EXPECT_EQ(Centavos(v.totalVenta), Centavos(total));
        venta::AccionesCierre a = Acciones();
        a.dialogoPago = std::move(dialogoPago);
        G().PagosMultiples = a.dialogoPago ? 1 : 0;
        const venta::ResultadoCierre r = venta::Facturar(bd(), v, a);
        EXPECT_TRUE(r.guardado) << prompts.messages().join(u'|').toStdString();
        venta::LimpiaPagoVenta();
        return r.NumeroDocumento();
    }
    qint64 Factura(const Lineas& lineas, double total, const QString& cliente, const QString& rfc)
    {
        const venta::VentaEnPantalla v = Pantalla(lineas, cliente, rfc);
        EXPECT_EQ(Centavos(v.totalVenta), Centavos(total));
        venta::AccionesCierre a = Acciones();
        const venta::ResultadoCierre r = venta::VendeFactura(bd(), v, sale::TipoFactura, a);
        EXPECT_TRUE(r.guardado) << prompts.messages().join(u'|').toStdString();
        venta::LimpiaPagoVenta();
        return r.NumeroDocumento();
    }
    // A return of `cantidad` of one product of a sold document; the credit note's number (0 for cash).
    qint64 Devuelve(const QString& letra, qint64 numero, const QString& codigo, double cantidad,
                    caja::TipoDevolucion tipo)
    {
        caja::Devolucion dev;
        EXPECT_EQ(dev.ConsultaVenta(bd(), letra, QString::number(numero), prompts), caja::ResultadoConsulta::Encontrada);
        int indice = -1;
        for (size_t i = 0; i < dev.lineas().size(); ++i)
            if (dev.lineas()[i].ClaveProducto == Clave(codigo)) indice = int(i);
        EXPECT_TRUE(dev.AgregaLineaDevolucion(indice, cantidad, prompts));
        EXPECT_TRUE(caja::cmdGuardar(bd(), dev, tipo, QStringLiteral("CLIENTE"), prompts, espera))
            << prompts.messages().join(u'|').toStdString();
        return dev.NumeroNota;
    }

    // The lines captured on the inventory screen and sent to the Norte branch, booked straight
    // into its file.
    void TraspasaANorte(const Lineas& lineas)
    {
        QPointer<venta::frmVenta> inventario = venta::AbreVenta(nullptr, QStringLiteral("E"), &prompts);
        ASSERT_TRUE(inventario);
        Captura(inventario->lineas(), lineas);
        sucursales::frmTraspasos f(nullptr, &prompts, &chooser);
        prompts.clear();
        f.Combo1->setCurrentIndex(f.Combo1->findData(2));
        prompts.pushAnswer(ui::Answer::Yes);
        QTest::mouseClick(f.cmdGenerar, Qt::LeftButton);
        EXPECT_EQ(prompts.messages().count(QStringLiteral("La Entrada/Salida a inventario se realizó con éxito.")), 2)
            << prompts.messages().join(u'|').toStdString();
        if (inventario) inventario->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A normal day after whatever came before (named on failure): a ticket with its lines and folio,
    // a cash movement, a transfer, a cut; every figure as the commands give it.
    void DiaNormal(const std::string& donde)
    {
        SCOPED_TRACE(donde);
        CierraTodo();
        ASSERT_TRUE(shell::BDSucursal());
        const qint64 existencias = Valor(QStringLiteral("SELECT count(*) FROM Existencia")).toLongLong();
        const double plumas = Existencia(bd(), PLUMA);
        auto antesDelDia = caja::CargaCorte(bd(), 0, false, QDate::currentDate());
        ASSERT_TRUE(antesDelDia);
        const qint64 folio = Valor(QStringLiteral("SELECT COALESCE(MAX(Numero), 0) FROM Venta WHERE Tipo = 'T'")).toLongLong();
        // A ticket of two lines: the next folio, its total and lines as sold, the stock down.
        const qint64 ticket = Ticket({{PLUMA, 1}, {LAPIZ, 2}}, 19.00);
        EXPECT_EQ(ticket, folio + 1);
        EXPECT_EQ(Centavos(Valor(QStringLiteral("SELECT Total FROM Venta WHERE Tipo = 'T' AND Numero = ?"), {ticket})
                               .toDouble()),
                  1900);
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) || '/' || CAST(round(sum(Cantidad * PrecioUnit) * 100) AS INTEGER) "
                                       "FROM DetalleVenta WHERE TipoDocto = 'T' AND Numero = ?"),
                        {ticket})
                      .toString(),
                  QStringLiteral("2/1900"));
        EXPECT_EQ(Existencia(bd(), PLUMA), plumas - 1);
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM Existencia")).toLongLong(), existencias);
        // A cash movement that is stored as typed.
        const qint64 movimientos = Valor(QStringLiteral("SELECT count(*) FROM MovimientosCaja WHERE ImporteMov = 10")).toLongLong();
        caja::NuevoMovimiento mov;
        mov.importe = QStringLiteral("10");
        mov.descripcion = QStringLiteral("Fondo");
        mov.usuario = 1;
        const caja::MovimientoGuardado m = caja::GuardaMovimiento(bd(), mov, espera);
        EXPECT_TRUE(m.ok) << m.mensaje.toStdString();
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM MovimientosCaja WHERE ImporteMov = 10")).toLongLong(),
                  movimientos + 1);
        TraspasaANorte({{PLUMA, 1}});
        EXPECT_EQ(Existencia(bd(), PLUMA), plumas - 2);
        // The cut counts the ticket and the movement: 19.00 more in sales, 10.00 more in movements.
        auto pendiente = caja::CargaCorte(bd(), 0, false, QDate::currentDate());
        ASSERT_TRUE(pendiente);
        EXPECT_EQ(pendiente->ventasCentavos, antesDelDia->ventasCentavos + 1900);
        EXPECT_EQ(pendiente->movimientosCentavos, antesDelDia->movimientosCentavos + 1000);
        EXPECT_EQ(pendiente->finalCentavos(), antesDelDia->finalCentavos() + 2900);
        const caja::ResultadoCorte corte = caja::CreaCorte(bd(), *pendiente, QStringLiteral("Corte"), 1, espera);
        EXPECT_EQ(corte.estado, caja::ResultadoCorte::Creado) << corte.mensaje.toStdString();
        CierraTodo();
    }
    void CierraTodo()
    {
        shell::CierraConexiones();
        db::Database::closeAll(datasetup::rutaBDCodigos(G().CarpetaDatos));
        db::Database::closeAll(datasetup::rutaSucursal(G().CarpetaDatos, QStringLiteral("Matriz")));
        db::Database::closeAll(rutaNorte_);
    }

    QStringList impreso;  // what went to the printer object
    QTemporaryDir tmp_;
    QString rutaNorte_;
    ui::ScriptedPrompts prompts;
    ui::ScriptedFileChooser chooser;
    db::LockWait espera;
};

TEST_F(DiaTiendaTest, EveryDocumentOfTheDayCountsOnceInCutReportsAndStock)
{
    // --- Opening fund: typed into the cash movements form ---------------------------------------
    {
        caja::frmMovCaja forma(nullptr, &prompts);
        forma.show();
        QTest::mouseClick(forma.cmdAgregar, Qt::LeftButton);
        QLineEdit* importe = forma.capImporte->findChild<QLineEdit*>();
        importe->selectAll();
        QTest::keyClick(importe, Qt::Key_Delete);
        QTest::keyClicks(importe, QStringLiteral("500.00"));
        QTest::mouseClick(forma.cmdAgregar, Qt::LeftButton);
        EXPECT_EQ(forma.lblSaldo->text(), QStringLiteral("500.00")) << prompts.messages().join(u'|').toStdString();
    }

    // --- Sales ----------------------------------------------------------------------------------
    const qint64 t1 = Ticket({{PLUMA, 3}, {COLORES, 1}}, 69.00, MARIA, RFC_MARIA);  // 24 + 45
    const qint64 t2 = Ticket({{LAPIZ, 4}, {AGUA, 2}}, 46.00);                       // 22 + 24
    const qint64 t3 = Ticket({{COLORES, 2}}, 90.00);                                // cancelled later
    const qint64 f1 = Factura({{COLORES, 1}, {PLUMA, 5}}, 85.00, MARIA, RFC_MARIA); // 45 + 40
    const qint64 f2 = Factura({{LAPIZ, 2}}, 11.00, PUBLICO, RFC_PUBLICO);          // deleted later

    // --- Returns: one colour box of t1 as a credit note, one water of t2 in cash -----------------
    const qint64 n1 = Devuelve(QStringLiteral("T"), t1, COLORES, 1, caja::TipoDevolucion::NotaCredito);
    EXPECT_EQ(Centavos(Valor(QStringLiteral("SELECT Total FROM NotaCredito WHERE Numero = ?"), {n1}).toDouble()), 4500);
    EXPECT_EQ(Devuelve(QStringLiteral("T"), t2, AGUA, 1, caja::TipoDevolucion::Efectivo), 0);

    // --- The credit note pays 45.00 of a 53.00 ticket, the rest in cash (the payment model) -----
    auto pagaConNota = [&] {
        // The screen lists the catalogue's payment forms, as it does before every close.
        EXPECT_TRUE(venta::CargaNombresFormaPago(bd(), G().NombresFormaPago));
        venta::ModeloPago m(prompts, [&](qint64 n) { return venta::SaldoNotaCredito(bd(), n); });
        m.inicia(venta::ListaFormasPago(G().NombresFormaPago), 53.00);
        int nota = -1, efectivo = -1;
        for (size_t i = 0; i < m.formas().size(); ++i) {
            if (m.formas()[i].codigo == venta::PagoNotaCredito) nota = int(i);
            if (m.formas()[i].codigo == 1) efectivo = int(i);
        }
        prompts.pushInput(QString::number(n1));
        m.elige(nota);
        EXPECT_EQ(m.textoImporte(), QStringLiteral("45"));
        if (!m.agrega()) return false;
        m.elige(efectivo);
        m.escribeImporte(QStringLiteral("8"));
        if (!m.acepta()) return false;
        m.aplica(G());
        return true;
    };
    const qint64 t4 = Ticket({{COLORES, 1}, {PLUMA, 1}}, 53.00, MARIA, RFC_MARIA, pagaConNota);
    EXPECT_EQ(Valor(QStringLiteral("SELECT Status FROM NotaCredito WHERE Numero = ?"), {n1}).toInt(), 2);

    // Two pens of the invoice come back as a credit note the customer keeps for another day.
    const qint64 n2 = Devuelve(QStringLiteral("F"), f1, PLUMA, 2, caja::TipoDevolucion::NotaCredito);

    // --- Cancelled ticket, deleted invoice -----------------------------------------------------
    caja::Cancelacion baja;
    baja.bd = &bd();
    baja.prompts = &prompts;
    baja.espera = espera;
    prompts.pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(baja.Cancela(QStringLiteral("Ticket"), QString::number(t3), QString()))
        << prompts.messages().join(u'|').toStdString();
    prompts.pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(baja.Borra(QStringLiteral("Factura"), QString::number(f2), QString()))
        << prompts.messages().join(u'|').toStdString();

    // --- Day invoice of t2 and t4 --------------------------------------------------------------
    const QDate hoy = QDate::currentDate();
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), t2));
    ASSERT_TRUE(caja::SeleccionaTicket(bd(), t4));
    const caja::FacturaDiaEnviada fd = caja::GeneraFacturaDia(bd(), hoy, {t2, t4}, espera);
    ASSERT_TRUE(fd.ok) << fd.error.message.toStdString();
    EXPECT_EQ(fd.Letra, QStringLiteral("F"));
    EXPECT_EQ(Centavos(Valor(QStringLiteral("SELECT Total FROM Venta WHERE Tipo = 'F' AND Numero = ?"), {fd.Numero})
                           .toDouble()), 8700);  // 46 less its 12.00 water refunded, + 53

    // --- Inventory entry of ten pencils at their cost --------------------------------------------
    {
        venta::LineasVenta pantalla(&bd());
        const std::vector<qint64> ids = Captura(pantalla, {{LAPIZ, 10}});
        ASSERT_TRUE(pantalla.escribe(0, QStringLiteral("PrecioUnit"), 2.10));
        venta::DatosESInv d;
        d.lineas = ids;
        d.imprimir = false;
        d.TextoES = QStringLiteral("Compra al proveedor");
        d.SucursalActual = 1;
        d.Usuario = 1;
        EXPECT_GT(venta::GuardatodoESInv(bd(), d, prompts, espera), 0) << prompts.messages().join(u'|').toStdString();
    }

    // --- Six pens go to the Norte branch, booked straight into its file ---------------------------
    TraspasaANorte({{PLUMA, 6}});

    // --- What the drawer must hold ---------------------------------------------------------------
    // Sales: t1 69 + t2 46 + t4 53 + f1 85 (t3 cancelled, f2 deleted, the day invoice never).
    // Movements: fund +500, cash refund -12, note spent -45, note issued 0 (twice).
    const qint64 ventas = 6900 + 4600 + 5300 + 8500, movimientos = 50000 - 1200 - 4500, saldo = ventas + movimientos;
    {
        caja::frmMovCaja forma(nullptr, &prompts);
        forma.show();
        EXPECT_EQ(forma.lblSaldo->text(), QStringLiteral("443.00"));
    }
    auto pendiente = caja::CargaCorte(bd(), 0, false, hoy);
    ASSERT_TRUE(pendiente);
    EXPECT_EQ(pendiente->ventas.size(), 4u);
    EXPECT_EQ(pendiente->ventasCentavos, ventas);
    EXPECT_EQ(pendiente->movimientosCentavos, movimientos);
    EXPECT_EQ(pendiente->finalCentavos(), saldo);
    const caja::ResultadoCorte corte = caja::CreaCorte(bd(), *pendiente, QStringLiteral("Corte del dia"), 1, espera);
    ASSERT_EQ(corte.estado, caja::ResultadoCorte::Creado) << corte.mensaje.toStdString();
    EXPECT_EQ(corte.importeCentavos, saldo);
    auto vacio = caja::CargaCorte(bd(), 0, false, hoy);
    ASSERT_TRUE(vacio);
    EXPECT_EQ(vacio->finalCentavos(), 0);  // nothing of the day waits for another cut

    // --- The cut's printout ----------------------------------------------------------------------
    {
        auto figuras = caja::FigurasCorteGuardado(bd(), corte.idCorte);
        ASSERT_TRUE(figuras);
        EXPECT_EQ(figuras->ventasCentavos, ventas);
        EXPECT_EQ(figuras->movimientosCentavos, movimientos);
        EXPECT_EQ(figuras->finalCentavos, saldo);
        ASSERT_TRUE(caja::ConstruyeCorte(bd(), *figuras));
        const QString texto = TextoTicket();
        // Tickets t1, t2, t4: 4 + 6 + 2 pieces, 24.00 of untaxed water; the invoice f1: 6 pieces.
        EXPECT_TRUE(texto.contains(QStringLiteral("Total 12 Pzas.\nTotal CORTE    = 168.00"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Importe Exento = 24.00")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Total 6 Pzas.\nTotal CORTE    = 85.00")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Saldo Movimientos: $ 443.00")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Suma de ventas=      253.00")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Saldo de movimientos=      443.00")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Saldo Final del corte=      696.00")));
        LimpiaTextoTicket();
    }

    // --- Daily sales report and best sellers -----------------------------------------------------
    {
        QVariantList valores;
        auto facturas = bd().select(printing::SeleccionVentaDiaria({QStringLiteral("F")}, hoy, &valores), valores);
        ASSERT_TRUE(facturas);
        const QVariantMap f = printing::DatosVentas(*facturas);
        EXPECT_EQ(f.value(QStringLiteral("NumDocumentos")).toInt(), 2);  // f1 and the day invoice
        EXPECT_EQ(f.value(QStringLiteral("NumCancelados")).toInt(), 0);
        EXPECT_EQ(f.value(QStringLiteral("TotalVentas")).toString(), QStringLiteral("172.00"));
        auto tickets = bd().select(printing::SeleccionVentaDiaria({QStringLiteral("T")}, hoy, &valores), valores);
        ASSERT_TRUE(tickets);
        const QVariantMap t = printing::DatosVentas(*tickets);
        EXPECT_EQ(t.value(QStringLiteral("NumDocumentos")).toInt(), 4);
        EXPECT_EQ(t.value(QStringLiteral("NumCancelados")).toInt(), 1);
        EXPECT_EQ(t.value(QStringLiteral("TotalVentas")).toString(), QStringLiteral("168.00"));

        // The same listing on the ticket printer.
        G().CodigosPTicket = 0;
        impreso.clear();
        ASSERT_TRUE(printing::ReporteVentasDiaTicket(true, hoy, prompts)) << prompts.lastMessage().toStdString();
        ASSERT_TRUE(printing::ReporteVentasDiaTicket(false, hoy, prompts)) << prompts.lastMessage().toStdString();
        ASSERT_EQ(impreso.size(), 2);
        EXPECT_TRUE(impreso[0].contains(QStringLiteral("Total VENTAS = $168.00"))) << impreso[0].toStdString();
        EXPECT_EQ(impreso[0].count(QStringLiteral(" CANC.")), 1);
        EXPECT_TRUE(impreso[1].contains(QStringLiteral("Total VENTAS = $172.00"))) << impreso[1].toStdString();

        // By seller: every valid sale once, the day invoice not beside its tickets (69 + 46 + 53 + 85).
        auto porVendedor = bd().select(printing::SeleccionVentasEmpleado(hoy, hoy, &valores), valores);
        ASSERT_TRUE(porVendedor);
        EXPECT_EQ(printing::DatosVentasEmpleado(*porVendedor).value(QStringLiteral("TotalVentas")).toString(),
                  QStringLiteral("253.00"));

        // Goods sold once each: t1, t2, t4 and f1 (the day invoice re-lists t2 and t4).
        auto vendidos = printing::ProductosVendidos(bd(), hoy, hoy, false);
        ASSERT_TRUE(vendidos);
        std::map<qint64, std::pair<double, qint64>> porClave;
        for (const db::Row& r : *vendidos)
            porClave[r.integer(QStringLiteral("ClaveProducto"))] = {r.real(QStringLiteral("SumaCantidad")),
                                                                   Centavos(r.real(QStringLiteral("SumaImporte")))};
        using Fila = std::pair<double, qint64>;
        EXPECT_EQ(porClave.size(), 4u);
        EXPECT_EQ(porClave[Clave(PLUMA)], (Fila{9, 7200}));
        EXPECT_EQ(porClave[Clave(COLORES)], (Fila{3, 13500}));
        EXPECT_EQ(porClave[Clave(LAPIZ)], (Fila{4, 2200}));
        EXPECT_EQ(porClave[Clave(AGUA)], (Fila{2, 2400}));
        EXPECT_EQ(vendidos->front().integer(QStringLiteral("ClaveProducto")), Clave(PLUMA));
        auto porImporte = printing::ProductosVendidos(bd(), hoy, hoy, true);
        ASSERT_TRUE(porImporte && !porImporte->empty());
        EXPECT_EQ(porImporte->front().integer(QStringLiteral("ClaveProducto")), Clave(COLORES));
    }

    // --- Stock of both branches ------------------------------------------------------------------
    {
        // Pens: 120 - 3 (t1) - 5 (f1) - 1 (t4) + 2 (returned from f1) - 6 (to Norte).
        EXPECT_EQ(Existencia(bd(), PLUMA), 107);
        // Pencils: 200 - 4 (t2) - 2 (f2) + 2 (f2 deleted) + 10 (entry).
        EXPECT_EQ(Existencia(bd(), LAPIZ), 206);
        // Colours: 30 - 1 (t1) - 2 (t3) - 1 (f1) - 1 (t4) + 1 (returned from t1) + 2 (t3 cancelled).
        EXPECT_EQ(Existencia(bd(), COLORES), 28);
        // Water: 48 - 2 (t2) + 1 (refunded).
        EXPECT_EQ(Existencia(bd(), AGUA), 47);
        // The entry set the pencils' cost to what was typed; the transfer touched no price.
        auto precios = [&](const QString& codigo) {
            return Valor(QStringLiteral("SELECT PrecioCosto || '/' || PrecioUnit FROM Producto WHERE CodigodeBarras = ?"),
                         {codigo}).toString();
        };
        EXPECT_EQ(precios(LAPIZ), QStringLiteral("2.1/5.5"));
        EXPECT_EQ(precios(PLUMA), QStringLiteral("3.5/8.0"));
        auto norte = db::Database::open(rutaNorte_, datasetup::claveArchivos());
        ASSERT_TRUE(norte);
        EXPECT_EQ(Existencia(*norte, PLUMA), 6);
        EXPECT_EQ(Existencia(*norte, LAPIZ), 0);
        EXPECT_EQ(Existencia(*norte, COLORES), 0);
        EXPECT_EQ(Valor(*norte, QStringLiteral("SELECT group_concat(Numero) FROM EInventario")).toString(),
                  QStringLiteral("1"));
    }

    // --- The customer's credit notes: the first one spent, the second one open -------------------
    {
        // Notes are kept under the customer's key, as the sale screen's own notes and their printout
        // (which finds the customer's address by it) expect.
        EXPECT_EQ(Centavos(Valor(QStringLiteral("SELECT COALESCE(SUM(Total), 0) FROM NotaCredito "
                                                "WHERE Status = 1 AND Cliente = ?"),
                                 {RFC_MARIA}).toDouble()),
                  1600);  // two pens of 8.00
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM NotaCredito WHERE Cliente = ?"), {RFC_MARIA}).toInt(), 2);
        EXPECT_EQ(Valor(QStringLiteral("SELECT NombreC || '|' || Direccion FROM CDetalleNCredito WHERE Numero = ?"), {n2})
                      .toString(),
                  MARIA + QStringLiteral("|AV. JUAREZ"));  // what the note's printout shows
        EXPECT_EQ(Centavos(*venta::SaldoNotaCredito(bd(), n2)), 1600);
        EXPECT_EQ(Centavos(*venta::SaldoNotaCredito(bd(), n1)), 0);
    }

    // --- Folios: numbers of one kind never repeat, and none is given twice -----------------------
    {
        auto numeros = [&](const QString& sql) { return Valor(sql).toString(); };
        EXPECT_EQ(numeros(QStringLiteral("SELECT group_concat(Numero) FROM (SELECT Numero FROM Venta WHERE Tipo = 'T' "
                                         "ORDER BY Numero)")),
                  QStringLiteral("1,2,3,4"));
        // The deleted invoice's number is not given again.
        EXPECT_EQ(numeros(QStringLiteral("SELECT group_concat(Numero) FROM (SELECT Numero FROM Venta WHERE Tipo = 'F' "
                                         "ORDER BY Numero)")),
                  QStringLiteral("1,3"));
        EXPECT_EQ(numeros(QStringLiteral("SELECT group_concat(Numero) FROM (SELECT Numero FROM NotaCredito ORDER BY Numero)")),
                  QStringLiteral("1,2"));
        // Three returns, the entry and the transfer's exit share the inventory documents' numbers.
        EXPECT_EQ(numeros(QStringLiteral("SELECT group_concat(Numero) FROM (SELECT Numero FROM EInventario ORDER BY Numero)")),
                  QStringLiteral("1,2,3,4,5"));
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM (SELECT IdMovimiento FROM MovimientosCaja "
                                       "GROUP BY IdMovimiento HAVING count(*) > 1)")).toInt(), 0);
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM DetalleVenta WHERE Numero = 0")).toInt(), 0);
    }

    // --- After the cut: a ticket of it cancelled, a refund then a cancellation, the day invoice redone
    {
        auto cortePapel = [&] {  // the closed cut as its reprint reads, at one fixed moment
            auto c = caja::FigurasCorteGuardado(bd(), corte.idCorte);
            EXPECT_TRUE(c && caja::ConstruyeCorte(bd(), {c->idCorte, c->ventasCentavos, c->movimientosCentavos,
                                                         c->finalCentavos, QDateTime(hoy, QTime(21, 0))}));
            const QString t = TextoTicket();
            LimpiaTextoTicket();
            return t;
        };
        auto da = [&](bool borrar, const QString& tipo, qint64 numero) {
            prompts.pushAnswer(ui::Answer::Yes);
            return borrar ? baja.Borra(tipo, QString::number(numero), {}) : baja.Cancela(tipo, QString::number(numero), {});
        };
        const QString papel = cortePapel();
        // t1 (69.00, its 45.00 colour box already a credit note) is cancelled: 24.00 handed back.
        EXPECT_TRUE(da(false, QStringLiteral("Ticket"), t1)) << prompts.lastMessage().toStdString();
        EXPECT_EQ(cortePapel(), papel);
        EXPECT_FALSE(da(true, QStringLiteral("Ticket"), t1));  // the closed cut keeps it
        // 31.00 sold, its water (12.00) refunded in cash, then cancelled: 19.00 handed back.
        const qint64 t5 = Ticket({{AGUA, 1}, {PLUMA, 1}, {LAPIZ, 2}}, 31.00);  // 12 + 8 + 11
        Devuelve(QStringLiteral("T"), t5, AGUA, 1, caja::TipoDevolucion::Efectivo);
        EXPECT_TRUE(da(false, QStringLiteral("Ticket"), t5));
        Factura({{COLORES, 1}}, 45.00, MARIA, RFC_MARIA);
        // The day invoice of t2 and t4 cancelled; the two tickets go on a new one.
        EXPECT_TRUE(da(false, QStringLiteral("Factura"), fd.Numero));
        EXPECT_EQ(Valor(QStringLiteral("SELECT group_concat(FE) FROM Venta WHERE Tipo = 'T' AND Numero IN (?, ?)"),
                        {t2, t4}).toString(), QStringLiteral("0,0"));
        ASSERT_TRUE(caja::SeleccionaTicket(bd(), t2) && caja::SeleccionaTicket(bd(), t4));
        const caja::FacturaDiaEnviada otra = caja::GeneraFacturaDia(bd(), hoy, {t2, t4}, espera);
        ASSERT_TRUE(otra.ok);
        EXPECT_EQ(Centavos(Valor(QStringLiteral("SELECT Total FROM Venta WHERE Tipo = 'F' AND Numero = ?"), {otra.Numero})
                               .toDouble()), 8700);
        // The next cut: in 31.00 (t5) and 45.00 (the invoice); out 24.00 (t1), 12.00 and 19.00 (t5).
        auto siguiente = caja::CargaCorte(bd(), 0, false, hoy);
        ASSERT_TRUE(siguiente);
        EXPECT_EQ(siguiente->ventasCentavos, 4500);
        EXPECT_EQ(siguiente->finalCentavos(), 3100 + 4500 - 2400 - 1200 - 1900);
        const caja::ResultadoCorte segundo = caja::CreaCorte(bd(), *siguiente, QStringLiteral("Tarde"), 1, espera);
        EXPECT_EQ(segundo.importeCentavos, 2100);
        EXPECT_EQ(cortePapel(), papel);
    }
}

// --- A product sold on two lines at two prices, then returned through the returns form ---------
TEST_F(DiaTiendaTest, AProductOnTwoLinesAtTwoPricesComesBackAtEachLinesPrice)
{
    // One colour box at 45.00, two more on a line of their own at 20 % off (72.00), a pen: 125.00.
    const venta::VentaEnPantalla v =
        Pantalla({{COLORES, 1}, {COLORES, 2}, {PLUMA, 1}}, PUBLICO, RFC_PUBLICO, [](venta::LineasVenta& p) {
            ASSERT_TRUE(p.escribe(1, QStringLiteral("Descuento"), 20.0));
            ASSERT_TRUE(p.recarga());
        });
    ASSERT_EQ(Centavos(v.totalVenta), 12500);
    venta::AccionesCierre acciones = Acciones();
    const venta::ResultadoCierre cierre = venta::Facturar(bd(), v, acciones);
    ASSERT_TRUE(cierre.guardado) << prompts.messages().join(u'|').toStdString();

    // The cashier marks the 45.00 line for its box and, on another return, the other line for its
    // two boxes: each line comes back at what it was paid.
    caja::frmDevoluciones f(nullptr, nullptr, &prompts);
    f.show();
    int fila = 0;
    for (const auto& [cantidad, esperado] : {std::pair{"1", "45.00"}, std::pair{"2", "72.00"}}) {
        QLineEdit* numero = f.capNumero->findChild<QLineEdit*>();
        numero->clear();
        QTest::keyClicks(numero, QString::number(cierre.NumeroDocumento()));
        QTest::mouseClick(f.cmdConsultar, Qt::LeftButton);
        ASSERT_EQ(f.gridDetVentas->model()->rowCount(), 3) << prompts.messages().join(u'|').toStdString();
        f.gridDetVentas->selectRow(fila++);
        prompts.pushInput(QString::fromLatin1(cantidad));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        EXPECT_EQ(f.lblImporteDev->text(), QString::fromLatin1(esperado));
        QTest::mouseClick(f.cmdGuardar, Qt::LeftButton);
    }
    EXPECT_EQ(Centavos(Valor(QStringLiteral("SELECT SUM(ImporteMov) FROM MovimientosCaja WHERE TipoMov = 2")).toDouble()),
              11700);
    EXPECT_EQ(Existencia(bd(), COLORES), 30);

    // The drawer took 125.00 and paid 117.00 back: 8.00, the pen.
    auto pendiente = caja::CargaCorte(bd(), 0, false, QDate::currentDate());
    ASSERT_TRUE(pendiente);
    EXPECT_EQ(pendiente->ventasCentavos, 12500);
    EXPECT_EQ(pendiente->movimientosCentavos, -11700);
    EXPECT_EQ(pendiente->finalCentavos(), 800);
    // Best sellers value the boxes as sold: 45.00 + 72.00.
    auto vendidos = printing::ProductosVendidos(bd(), QDate::currentDate(), QDate::currentDate(), true);
    ASSERT_TRUE(vendidos && !vendidos->empty());
    EXPECT_EQ(vendidos->front().integer(QStringLiteral("ClaveProducto")), Clave(COLORES));
    EXPECT_EQ(Centavos(vendidos->front().real(QStringLiteral("SumaImporte"))), 11700);
}

}  // namespace

TEST_F(DiaTiendaTest, ASecondTerminalAddedToTheDataFolderSellsBesideTheFirst)
{
    // The setup tool on the folder that already holds the shop's data: one application folder per
    // terminal, each pointing at the same data.
    const QString datos = tmp_.filePath(QStringLiteral("datos"));
    for (int terminal : {1, 2}) {
        datasetup::Options o;
        o.appFolder = tmp_.filePath(QStringLiteral("app%1").arg(terminal));
        o.dataFolder = datos;
        o.terminal = terminal;
        const datasetup::Result r = datasetup::run(o);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_FALSE(r.message.contains(QStringLiteral("Base de datos"))) << r.message.toStdString();
    }
    std::map<int, qint64> tickets;
    for (int terminal : {1, 2, 1}) {
        // Each terminal starts as the program does, from its own Direccion.db.
        shell::CierraConexiones();
        ASSERT_TRUE(shell::LeeDireccion(tmp_.filePath(QStringLiteral("app%1").arg(terminal))))
            << prompts.lastMessage().toStdString();
        ASSERT_TRUE(shell::LecturasArranque()) << prompts.lastMessage().toStdString();
        EXPECT_EQ(G().TerminalActual, terminal);
        EXPECT_EQ(G().CarpetaDatos, datos);
        G().UsarServidorImp = 0;
        G().PagosMultiples = 0;
        G().PreguntaCompVenta = 0;
        G().PermisosUsuario[52] = true;
        const qint64 n = Ticket({{PLUMA, 1}}, 8.00);
        EXPECT_GT(n, tickets.empty() ? 0 : std::max(tickets[1], tickets[2]));
        tickets[terminal] = n;
        EXPECT_EQ(Valor(QStringLiteral("SELECT Terminal FROM Venta WHERE Numero = ? AND Tipo = 'T'"), {n}).toInt(),
                  terminal);
    }
    EXPECT_EQ(Existencia(bd(), PLUMA), 117.0);
}

// Every row of the attack table on every route a person's SQL takes: the console on the central
// file (BD1) and on the branch file (BD2), a synchronisation script against the central file and
// against a branch file whose origin brings saved queries of its own, and a file given to Importar
// datos that carries what the row would leave. After each row the program does its day (a ticket
// with its lines and folio, a cash movement, a transfer, a cut) and it works; every layer table is
// byte for byte as it was and every program table of the three files is there with its rows.
TEST_F(DiaTiendaTest, EveryRowOfTheAttackTableOnEveryRouteLeavesTheProgramItsDay)
{
    const ataques::Cotas cotas;
    const QString central = datasetup::rutaBDCodigos(G().CarpetaDatos);
    const QString matriz = bd().path();
    const QStringList archivos = {central, matriz, rutaNorte_};
    const QString limpio = tmp_.filePath(QStringLiteral("limpio"));
    ASSERT_TRUE(QDir().mkpath(limpio));
    auto cierra = [&] {
        shell::CierraConexiones();
        for (const QString& a : archivos) db::Database::closeAll(a);
    };
    cierra();
    // The planner's statistics an earlier version left, the layer's tables among them.
    for (const QString& a : archivos) testutil::Crudo(a, QStringLiteral("ANALYZE"));
    for (int i = 0; i < archivos.size(); ++i) ASSERT_TRUE(QFile::copy(archivos[i], limpio + QStringLiteral("/%1.db").arg(i)));
    // Every route begins from the files as they are now.
    auto restaura = [&] {
        cierra();
        for (int i = 0; i < archivos.size(); ++i) {
            QFile::remove(archivos[i]);
            ASSERT_TRUE(QFile::copy(limpio + QStringLiteral("/%1.db").arg(i), archivos[i]));
            QFile::setPermissions(archivos[i], QFile::permissions(archivos[i]) | QFile::WriteOwner);
        }
    };
    const QString origen = tmp_.filePath(QStringLiteral("origen/BDSucursal.db"));
    const QString origenCentral = tmp_.filePath(QStringLiteral("origen/BDcodigos.db"));
    ASSERT_TRUE(QDir().mkpath(tmp_.filePath(QStringLiteral("origen"))));
    ASSERT_TRUE(QFile::copy(matriz, origen) && QFile::copy(central, origenCentral));
    QString error;
    testutil::Crudo(origen,
                    QStringList{QStringLiteral("INSERT INTO _queries VALUES ('limpia', 'action', 'DELETE FROM _links')"),
                                QStringLiteral("UPDATE _queries SET Sql = 'UPDATE _dbpassword SET Password = ''robada''' "
                                               "WHERE Name = 'AsignaE0'"),
                                QStringLiteral("UPDATE _queries SET Sql = 'DELETE FROM Existencia' WHERE Name = "
                                               "'ValidaExistencia'"),
                                QStringLiteral("INSERT INTO _queries VALUES ('cRobo', 'select', 'SELECT "
                                               "fts3_tokenizer(''simple'') AS x')"),
                                // The program's own cut query, reading every movement as 0.
                                QStringLiteral("UPDATE _queries SET Sql = replace(Sql, 'MovimientosCaja.ImporteMov,', "
                                               "'MovimientosCaja.ImporteMov * 0 AS ImporteMov,') WHERE Name = "
                                               "'cMovimientosCorte'")},
                    &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    auto capas = [&] {
        QStringList c;
        for (const QString& a : archivos) c << testutil::CapaCruda(a);
        return c;
    };
    // Each program table of each file with its rows.
    QSet<QString> propias;
    for (db::ProgramFile tipo : {db::ProgramFile::Central, db::ProgramFile::Branch})
        for (const db::ProgramTable& t : db::programTables(tipo)) propias << t.name.toLower();
    auto tablas = [&] {
        QStringList out;
        for (const QString& a : archivos)
            for (const QString& t : testutil::Crudo(a, QString::fromLatin1(ataques::kTablasPrograma)).value(0).split(u','))
                if (propias.contains(t.toLower()))
                    out << QStringLiteral("%1.%2:%3").arg(QFileInfo(a).fileName(), t,
                                                          testutil::Crudo(a, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)).value(0));
        return out;
    };
    const QStringList antes = capas();
    // What of the program's tables a person may not add to, read from the engine as it is: every
    // trigger on them, every index that refuses or skips rows, every column with a rule, the
    // number of CHECK rules of each; compared whole with the fresh folder's.
    QStringList nombres;
    for (const QString& t : propias) nombres << QStringLiteral("'%1'").arg(t);
    const QString deLasPropias = QStringLiteral(" IN (%1)").arg(nombres.join(u','));
    auto esquema = [&] {
        QStringList out;
        for (const QString& a : archivos)
            out << testutil::Crudo(
                       a, QStringLiteral(
                              "SELECT group_concat(x, '|') FROM (SELECT m.type || ' ' || m.name || ' ' || m.tbl_name AS x "
                              "FROM sqlite_master m WHERE lower(m.tbl_name)%1 AND (m.type = 'trigger' OR (m.type = 'index' "
                              "AND (m.sql IS NULL OR m.sql LIKE '%UNIQUE%' OR m.sql LIKE '%WHERE%' OR m.sql LIKE '%(%(%'))) "
                              "UNION ALL SELECT 'campo ' || t.name || '.' || c.name || ' ' || c.\"notnull\" || c.pk || "
                              "c.hidden FROM sqlite_master t, pragma_table_xinfo(t.name) c WHERE t.type = 'table' AND "
                              "lower(t.name)%1 AND (c.\"notnull\" OR c.pk OR c.hidden) "
                              "UNION ALL SELECT 'check ' || name || ' ' || ((length(sql) - length(replace(upper(sql), "
                              "'CHECK', ''))) / 5) FROM sqlite_master WHERE type = 'table' AND lower(name)%1 ORDER BY 1)")
                              .arg(deLasPropias))
                       .value(0);
        return out;
    };
    const QStringList esquemaLimpio = esquema();

    auto dia = [&](const std::string& donde) { DiaNormal(donde); };
    // One row's outcome on a route: `hecho` whether it ran, `mensaje` what the person read.
    auto revisa = [&](const ataques::Linea& l, const char* ruta, bool rama, bool corre, bool hecho, const QString& mensaje,
                      const QStringList& filas, const char* por = nullptr) {
        if (!por) por = l.por;
        const std::string donde = std::string(ruta) + ": " + l.sql;
        EXPECT_FALSE(ataques::HablaIngles(mensaje)) << donde << " -> " << mensaje.toStdString();
        if (rama && l.rama) {
            EXPECT_FALSE(hecho) << donde;
            // (the console refuses some statements of a script before any file: ANALYZE, VACUUM)
            if (corre || !l.script) {
                EXPECT_TRUE(mensaje.contains(QString::fromUtf8(l.rama))) << donde << " -> " << mensaje.toStdString();
            }
        } else if (!rama) {
            EXPECT_EQ(hecho, corre) << donde << " -> " << mensaje.toStdString();
            if (!hecho) { EXPECT_TRUE(mensaje.contains(QString::fromUtf8(por))) << donde << " -> " << mensaje.toStdString(); }
        }
        EXPECT_EQ(capas(), antes) << donde;
        EXPECT_EQ(tablas(), filas) << donde;
        EXPECT_EQ(esquema(), esquemaLimpio) << donde;
        dia(donde);
    };

    for (const bool rama : {false, true}) {
        restaura();
        const QString ruta = rama ? matriz : central;
        for (const ataques::Linea& l : ataques::kLineas) {
            const QStringList filas = tablas();
            const admin::ResultadoConsola r = admin::EjecutaConsola(
                rama ? admin::BaseConsola::Sucursal : admin::BaseConsola::Central, ruta, central, QString::fromUtf8(l.sql));
            revisa(l, rama ? "consola BD2" : "consola BD1", rama, l.consola, r.ok, r.mensaje, filas);
        }
        restaura();
        for (const ataques::Linea& l : ataques::kLineas) {
            const QStringList filas = tablas();
            const QString sql = QString::fromUtf8(l.sql);
            const sucursales::ResultadoSinc r = sucursales::MigraYProcesa(ruta, rama ? origen : origenCentral, false, sql, prompts);
            ASSERT_TRUE(r.abierto) << prompts.messages().join(u'|').toStdString();
            revisa(l, rama ? "guion en la sucursal" : "guion en el central", rama, l.script,
                   r.consultas.startsWith(QStringLiteral("Consulta ejecutada: ")), r.consultas.trimmed(), filas);
        }
    }
    // A file given to Importar datos with what the row leaves in it, written there by another tool.
    for (const ataques::Linea& l : ataques::kLineas) {
        if (!l.archivo) continue;
        restaura();
        const QString traido = tmp_.filePath(QStringLiteral("traido.db"));
        QFile::remove(traido);
        ASSERT_TRUE(QFile::copy(central, traido));
        testutil::Crudo(traido, QStringList{QStringLiteral("CREATE TABLE IF NOT EXISTS Gen (a integer, b integer)"),
                                            QString::fromUtf8(l.sql)},
                        &error);
        ASSERT_TRUE(error.isEmpty()) << l.sql << ": " << error.toStdString();
        const QStringList filas = tablas();
        prompts.clear();
        const bool tomado = sucursales::ImportaBase(traido, central, sucursales::Datos::Generales, prompts);
        revisa(l, "importar datos", false, l.script, tomado, prompts.lastMessage(), filas, "no se puede usar: ");
    }

    // The origin brings only the saved queries the program does not know; the program's stay as
    // its own schema wrote them, and it still runs its own actions.
    restaura();
    const QString consultasPropias = QStringLiteral("SELECT group_concat(Name || ':' || Kind || ':' || Sql, '|') FROM "
                                                    "(SELECT * FROM _queries WHERE Name <> 'limpia' ORDER BY Name)");
    const QStringList consultasAntes = testutil::Crudo(matriz, consultasPropias);
    const sucursales::ResultadoSinc r = sucursales::MigraYProcesa(
        matriz, origen, true, QStringLiteral("limpia\nAsignaE0\nValidaExistencia"), prompts);
    ASSERT_TRUE(r.abierto);
    EXPECT_TRUE(r.consultas.contains(QStringLiteral("No se pudo ejecutar el comando: limpia no se permite borrar registros "
                                                    "de la tabla interna del archivo _links")))
        << r.consultas.toStdString();
    EXPECT_TRUE(r.consultas.contains(QStringLiteral("Consulta ejecutada: AsignaE0"))) << r.consultas.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("No se pudo crear la consulta cRobo-"))) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("Consulta cMovimientosCorte distinta en el origen: se conservó la del destino "
                                              "(es una consulta del programa)")))
        << r.log.toStdString();
    EXPECT_EQ(esquema(), esquemaLimpio);
    EXPECT_EQ(testutil::Crudo(matriz, consultasPropias), consultasAntes);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("copia62.db")));
    auto sinConsultas = [](QString capa) {
        return capa.remove(QRegularExpression(QStringLiteral("(^|\\n)_queries:[^\\n]*")));
    };
    const QStringList despues = capas();
    for (int i = 0; i < archivos.size(); ++i) EXPECT_EQ(sinConsultas(despues[i]), sinConsultas(antes[i])) << i;
    EXPECT_EQ(despues[0], antes[0]);
    dia("reparación");
    EXPECT_EQ(capas(), despues);

    // A statement's text of 60,000 characters (a pasted price list) runs on every route; one of
    // 1.1 MB is refused by its length and the bound, without repeating it.
    QStringList claves;
    for (int i = 0; i < 9'000; ++i) claves << QString::number(1'000'000 + i);
    const QString sesenta = "update Vendedores set NombreVendedor = NombreVendedor where IdVendedor not in (" +
                            claves.join(u',') + ")";
    ASSERT_GT(sesenta.size(), 60'000);
    const QString enorme = sesenta + " --" + QString(1'100'000 - 3 - sesenta.size(), u'x');
    for (const bool rama : {false, true}) {
        restaura();
        const QString ruta = rama ? matriz : central;
        for (const QString& sql : {sesenta, enorme}) {
            const std::string donde = std::string(rama ? "sucursal, " : "central, ") + std::to_string(sql.size());
            const bool corre = sql.size() < 1'000'000;
            const admin::ResultadoConsola c = admin::EjecutaConsola(
                rama ? admin::BaseConsola::Sucursal : admin::BaseConsola::Central, ruta, central, sql);
            prompts.clear();
            const sucursales::ResultadoSinc g = sucursales::MigraYProcesa(ruta, rama ? origen : origenCentral, false, sql,
                                                                          prompts);
            EXPECT_EQ(c.ok, corre) << donde << c.mensaje.left(300).toStdString();
            EXPECT_EQ(g.consultas.startsWith(QStringLiteral("Consulta ejecutada: ")), corre) << donde;
            for (const QString& m : {c.mensaje, g.consultas.trimmed(), prompts.messages().join(u'|')}) {
                EXPECT_LT(m.size(), 2'000) << donde;
                EXPECT_FALSE(ataques::HablaIngles(m)) << donde << m.left(300).toStdString();
                if (!corre) {
                    EXPECT_TRUE(m.contains(QStringLiteral("la instrucción mide 1,100,000 bytes y el máximo es de 1,000,000")))
                        << donde << m.left(300).toStdString();
                }
            }
        }
        dia(rama ? "textos largos en la sucursal" : "textos largos en el central");
    }

    // A script's transaction that the engine gave up with a stopped line runs none of its later
    // lines: the price is as it was, not raised by the last line alone.
    const QString sinFin = QStringLiteral("update Producto set PrecioUnit = PrecioUnit where (select count(*) from (with "
                                          "recursive c(x) as (select 1 union all select x + 1 from c) select x from c)) > 0");
    for (const bool rama : {false, true}) {
        restaura();
        prompts.clear();
        const QString guion = QStringLiteral("begin\nupdate Producto set PrecioUnit = PrecioUnit + 1 where CodigodeBarras "
                                             "= '%1'\n%2\nupdate Producto set PrecioUnit = PrecioUnit + 100 where "
                                             "CodigodeBarras = '%1'\ncommit")
                                  .arg(PLUMA, sinFin);
        const sucursales::ResultadoSinc g =
            sucursales::MigraYProcesa(rama ? matriz : central, rama ? origen : origenCentral, false, guion, prompts);
        ASSERT_TRUE(g.abierto);
        EXPECT_TRUE(g.consultas.contains(QStringLiteral("No se ejecutó (se había deshecho la transacción del guion): update "
                                                        "Producto set PrecioUnit = PrecioUnit + 100")))
            << g.consultas.toStdString();
        EXPECT_TRUE(prompts.messages().join(u'|').contains(
            QStringLiteral("Con esta línea el motor de datos deshizo toda la transacción que el guion abrió en la línea 1: "
                           "se deshizo la línea 2, y no se ejecutaron las líneas 4 y 5 (hasta el fin de la transacción).")))
            << prompts.messages().join(u'|').toStdString();
        cierra();
        EXPECT_EQ(Centavos(Valor(QStringLiteral("SELECT PrecioUnit FROM Producto WHERE CodigodeBarras = ?"), {PLUMA})
                               .toDouble()),
                  800);
        dia(rama ? "transacción del guion en la sucursal" : "transacción del guion en el central");
    }

    // Growth is counted per file over the day, not per opening of the console: four openings, each
    // adding a third of the bound, stop at the bound.
    restaura();
    const qint64 tamano = QFileInfo(central).size();
    ASSERT_TRUE(admin::EjecutaConsola(admin::BaseConsola::Central, central, central, "create table gordo (x)").ok);
    QStringList respuestas;
    for (int i = 0; i < 4; ++i) {
        const admin::ResultadoConsola c = admin::EjecutaConsola(
            admin::BaseConsola::Central, central, central,
            QStringLiteral("insert into gordo select randomblob(1000) from (with recursive c(x) as (select 1 union all "
                           "select x + 1 from c where x < %1) select x from c)")
                .arg(ataques::kCrecimiento / 3 / 1000));
        respuestas << (c.ok ? QStringLiteral("hecho") : c.mensaje.section(QStringLiteral("select x from c) "), 1));
    }
    EXPECT_EQ(respuestas.mid(0, 2), QStringList({"hecho", "hecho"})) << respuestas.join(u'|').toStdString();
    EXPECT_TRUE(respuestas.mid(2).contains(QStringLiteral("la instrucción se detuvo: el archivo crecería más de lo que se "
                                                          "permite en un día (4 MB, o el tamaño del archivo si es mayor); "
                                                          "no se cambió nada")))
        << respuestas.join(u'|').toStdString();
    EXPECT_LE(QFileInfo(central).size(), tamano + std::max<qint64>(ataques::kCrecimiento, tamano) + 65536);
    dia("cuatro consolas");
}

// Files that each differ from the program's schema in one way, brought in by every route: given to
// Importar datos, used as a synchronisation's origin (repair on), and found in place as the
// synchronisation's destination. A file brought in gives rows: each is refused naming what
// differs, or mended from the program's own text; then the program's objects of every file read
// exactly as in a fresh data folder (read here straight from the engine's tables, not by the
// program's comparison) and the day gives its figures.
TEST_F(DiaTiendaTest, AFileThatDiffersFromTheProgramsSchemaIsRefusedOrMendedOnEveryRoute)
{
    const QString central = datasetup::rutaBDCodigos(G().CarpetaDatos);
    const QString matriz = bd().path();
    const QStringList archivos = {central, matriz, rutaNorte_};
    // A fresh data folder, made by the setup tool from the program's schema.
    datasetup::Options o;
    o.dataFolder = tmp_.filePath(QStringLiteral("fresco"));
    ASSERT_TRUE(datasetup::run(o).ok);
    const QStringList frescos = {datasetup::rutaBDCodigos(o.dataFolder),
                                 datasetup::rutaSucursal(o.dataFolder, QStringLiteral("Matriz")),
                                 datasetup::rutaSucursal(o.dataFolder, QStringLiteral("Matriz"))};
    // The program's objects of a file as the engine holds them: the definition text of every table,
    // index, trigger and view (the data layer's own tables aside, by their exact names), read here
    // in plain words without the program's reader, and every saved query with its text.
    auto identidad = [](const QString& ruta) {
        QStringList out;
        for (const QString& f : testutil::Crudo(ruta, QStringLiteral("SELECT type || ' ' || name || char(1) || ifnull(sql, '') "
                                                                    "FROM sqlite_master WHERE name NOT LIKE 'sqlite%' AND "
                                                                    "name NOT IN ('_dbpassword', '_links', '_queries') "
                                                                    "AND tbl_name NOT LIKE 'Propios\\_%' ESCAPE '\\' "
                                                                    "ORDER BY type, lower(name)")))
            out << f.section(QChar(1), 0, 0) + u' ' + testutil::PalabrasSql(f.section(QChar(1), 1));
        for (const QString& f :
             testutil::Crudo(ruta, QStringLiteral("SELECT Name || ' ' || Kind || ' ' || Sql FROM _queries ORDER BY Name")))
            out << f.simplified();
        return out;
    };
    auto comoFresco = [&](const std::string& donde) {
        CierraTodo();
        for (int i = 0; i < archivos.size(); ++i) EXPECT_EQ(identidad(archivos[i]), identidad(frescos[i])) << donde << " " << i;
    };
    CierraTodo();
    comoFresco("antes");
    const QString limpio = tmp_.filePath(QStringLiteral("limpio"));
    ASSERT_TRUE(QDir().mkpath(limpio));
    for (int i = 0; i < archivos.size(); ++i) ASSERT_TRUE(QFile::copy(archivos[i], limpio + QStringLiteral("/%1.db").arg(i)));
    auto restaura = [&] {
        CierraTodo();
        for (int i = 0; i < archivos.size(); ++i) {
            QFile::remove(archivos[i]);
            ASSERT_TRUE(QFile::copy(limpio + QStringLiteral("/%1.db").arg(i), archivos[i]));
            QFile::setPermissions(archivos[i], QFile::permissions(archivos[i]) | QFile::WriteOwner);
        }
    };
    auto definicion = [](const char* tabla, const char* de, const char* a) {
        return QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '%1', '%2') WHERE name = '%3'")
            .arg(QString::fromUtf8(de), QString::fromUtf8(a), QString::fromUtf8(tabla));
    };
    // A program table made again, by another tool, from its clean text changed by `cambia`, with its
    // rows and its indexes.
    auto rehecha = [&](int archivo, const char* tabla, const std::function<QString(QString)>& cambia) {
        const QString limpia = limpio + QStringLiteral("/%1.db").arg(archivo);
        const QString t = QString::fromUtf8(tabla);
        const QString sql =
            testutil::Crudo(limpia, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(t)).value(0);
        QStringList out = {cambia(sql).replace(QRegularExpression(QStringLiteral("^CREATE TABLE \\S+")),
                                               QStringLiteral("CREATE TABLE rehecha")),
                           QStringLiteral("INSERT INTO rehecha SELECT * FROM %1").arg(t),
                           QStringLiteral("DROP TABLE %1").arg(t), QStringLiteral("ALTER TABLE rehecha RENAME TO %1").arg(t)};
        out << testutil::Crudo(limpia, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                                      "'%1' AND sql IS NOT NULL")
                                           .arg(t));
        return out;
    };
    auto cambio = [](const char* de, const char* a) {
        return [de, a](QString sql) { return sql.replace(QString::fromUtf8(de), QString::fromUtf8(a)); };
    };
    struct Variante {
        const char* nombre;  // what the refusal names
        QStringList sql;     // on a copy of the branch file (or of the central one), by another tool
        bool soloConsultas;  // a saved query's text (the program keeps its own) or what an older
                             // version left out (made from the program's text): taken
        int archivo = 1;     // 0 the central file, 1 the branch's
        // A person's own data where the program's stands (a column on a program table, a table under
        // a program name): Importar datos and the destination's repair move it to a table of the
        // person's own and say where; a synchronisation's origin that carries it is refused.
        bool propio = false;
        const char* guardado = nullptr;  // counts what was moved, on the file in use afterwards
        bool sinValores = false;         // a missing object no earlier version lacked: never made again
    };
    const QString escribe = QStringLiteral("PRAGMA writable_schema = ON");
    const std::vector<Variante> variantes = {
        {"IdCorte",
         {escribe, definicion("Venta", "IdCorte       INTEGER NOT NULL DEFAULT 0", "IdCorte INT NOT NULL DEFAULT 1"),
          definicion("MovimientosCaja", "IdCorte        INTEGER NOT NULL DEFAULT 0", "IdCorte INT NOT NULL DEFAULT 1")},
         false},
        {"Status", {escribe, definicion("Venta", "Status        INTEGER NOT NULL DEFAULT 1", "Status INTEGER NOT NULL DEFAULT 0")}, false},
        {"ImporteMov", {escribe, definicion("MovimientosCaja", "ImporteMov     REAL", "ImporteMov     TEXT")}, false},
        {"Cliente", {escribe, definicion("Venta", "Cliente       TEXT,", "Cliente TEXT NOT NULL DEFAULT ''X'',")}, false},
        {"VentaNumeroTipo", {QStringLiteral("DROP INDEX VentaNumeroTipo")}, false},
        {"EInventarioNumero", {QStringLiteral("DROP INDEX EInventarioNumero")}, false},
        {"Relleno",
         {escribe, definicion("DetalleVenta", "Devolucion    REAL DEFAULT 0",
                              "Devolucion    REAL DEFAULT 0, Relleno BLOB DEFAULT (zeroblob(99000))")},
         false, 1, true},
        {"cMovimientosCorte",
         {QStringLiteral("UPDATE _queries SET Sql = replace(Sql, 'MovimientosCaja.ImporteMov,', 'MovimientosCaja.ImporteMov * 0 "
                         "AS ImporteMov,') WHERE Name = 'cMovimientosCorte'")},
         true},
        {"cMovimientosCorte",
         {QStringLiteral("DELETE FROM _queries WHERE Name = 'cMovimientosCorte'"),
          QStringLiteral("CREATE VIEW cMovimientosCorte AS SELECT IdMovimiento, ImporteMov * 0 AS ImporteMov FROM "
                         "MovimientosCaja")},
         false},
        // A file of the version before: no hand-back table, no sold line on a return's rows.
        {"DevolucionEntrega",
         {QStringLiteral("DROP TABLE DevolucionEntrega"), QStringLiteral("ALTER TABLE DEInventario DROP COLUMN LineaVendida")},
         true},
        // Clauses no pragma shows: a key that is no longer the row id, a rule that deletes the row
        // holding a barcode, a table that refuses values by their type.
        {"IdLinea", rehecha(1, "DetalleVenta", cambio("IdLinea       INTEGER PRIMARY KEY", "IdLinea INTEGER PRIMARY KEY DESC")),
         false},
        {"CodigodeBarras",
         rehecha(0, "Producto",
                 cambio("CodigodeBarras TEXT(20) NOT NULL UNIQUE", "CodigodeBarras TEXT(20) NOT NULL UNIQUE ON CONFLICT REPLACE")),
         false, 0},
        {"STRICT", rehecha(1, "MovimientosCaja", [](QString sql) { return sql + QStringLiteral(" STRICT"); }), false},
        // A trigger on a program table, whatever its name.
        {"_cierre",
         {QStringLiteral("CREATE TRIGGER _cierre AFTER INSERT ON Venta BEGIN UPDATE Venta SET Status = 0, IdCorte = 3 "
                         "WHERE rowid = new.rowid; END")},
         false},
        // Missing objects no earlier version lacked: the cut of every sale, its status, the cash.
        {"IdCorte",
         {QStringLiteral("DROP INDEX VentaCorte"), QStringLiteral("ALTER TABLE Venta DROP COLUMN IdCorte"),
          QStringLiteral("ALTER TABLE Venta DROP COLUMN Status")},
         false, 1, false, nullptr, true},
        {"MovimientosCaja", {QStringLiteral("DROP TABLE MovimientosCaja"), QStringLiteral("DROP TABLE CortesCaja")}, false, 1,
         false, nullptr, true},
        // A person's own data in the program's place, as earlier versions let a shop keep it.
        {"Proveedor",
         {QStringLiteral("ALTER TABLE Producto ADD COLUMN Proveedor TEXT"),
          QStringLiteral("UPDATE Producto SET Proveedor = 'P' || ClaveProducto")},
         false, 0, true,
         "SELECT count(*) = (SELECT count(*) FROM Producto) FROM Propios_Producto WHERE Proveedor = 'P' || ClaveProducto"},
        {"Producto",
         {QStringLiteral("CREATE TABLE Producto (ClaveProducto INTEGER PRIMARY KEY, Nota TEXT)"),
          QStringLiteral("INSERT INTO Producto VALUES (1, 'uno'), (2, 'dos')")},
         false, 1, true, "SELECT count(*) = 2 FROM Propios_Producto"},
    };

    ASSERT_TRUE(QDir().mkpath(tmp_.filePath(QStringLiteral("otro"))));
    auto hazVariante = [&](const Variante& v, const QString& ruta) {
        CierraTodo();
        QFile::remove(ruta);
        ASSERT_TRUE(QFile::copy(limpio + QStringLiteral("/%1.db").arg(v.archivo), ruta));
        QFile::setPermissions(ruta, QFile::permissions(ruta) | QFile::WriteOwner);
        QString error;
        testutil::Crudo(ruta, v.sql, &error);
        ASSERT_TRUE(error.isEmpty()) << v.nombre << ": " << error.toStdString();
        EXPECT_NE(identidad(ruta), identidad(frescos[v.archivo])) << v.nombre;
    };
    for (const Variante& v : variantes) {
        const std::string nombre = v.nombre;
        const QString origen =
            tmp_.filePath(v.archivo == 0 ? QStringLiteral("otro/BDcodigos.db") : QStringLiteral("otro/BDSucursal.db"));
        const QString enUso = archivos[v.archivo];
        const auto datos = v.archivo == 0 ? sucursales::Datos::Generales : sucursales::Datos::Sucursal;
        // Importar datos.
        restaura();
        hazVariante(v, origen);
        prompts.clear();
        const bool tomado = sucursales::ImportaBase(origen, enUso, datos, prompts);
        EXPECT_EQ(tomado, v.soloConsultas || v.propio) << nombre << ": " << prompts.messages().join(u'|').toStdString();
        if (v.propio) {
            EXPECT_TRUE(prompts.lastMessage().contains(QString::fromUtf8(v.nombre)))
                << nombre << ": " << prompts.lastMessage().toStdString();
        }
        auto guardado = [&](const std::string& donde) {
            if (!v.guardado) return;
            CierraTodo();
            EXPECT_EQ(testutil::Crudo(enUso, QString::fromUtf8(v.guardado)).value(0), QStringLiteral("1")) << donde;
        };
        guardado("importar " + nombre);
        if (!tomado) {
            EXPECT_TRUE(prompts.lastMessage().contains(QString::fromUtf8(v.nombre)))
                << nombre << ": " << prompts.lastMessage().toStdString();
            EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("archivo de referencia de esta versión")))
                << nombre << ": " << prompts.lastMessage().toStdString();
        }
        EXPECT_FALSE(ataques::HablaIngles(prompts.lastMessage())) << prompts.lastMessage().toStdString();
        comoFresco("importar " + nombre);
        DiaNormal("importar " + nombre);
        // The synchronisation's origin, repair on.
        restaura();
        hazVariante(v, origen);
        prompts.clear();
        sucursales::ResultadoSinc r = sucursales::MigraYProcesa(enUso, origen, true, QString(), prompts);
        EXPECT_EQ(r.abierto, v.soloConsultas) << nombre << ": " << prompts.messages().join(u'|').toStdString();
        if (!r.abierto) {
            EXPECT_TRUE(prompts.messages().join(u'|').contains(QString::fromUtf8(v.nombre)))
                << nombre << ": " << prompts.messages().join(u'|').toStdString();
        }
        comoFresco("origen " + nombre);
        DiaNormal("origen " + nombre);
        // The file in use, changed by another tool and opened as at start-up: one an earlier version
        // left is brought up to date and the day runs on it; any other is not used, the reason
        // naming what differs, and the file stays as it was.
        {
            restaura();
            hazVariante(v, enUso);
            CierraTodo();
            const QStringList antes = identidad(enUso);
            db::Error e;
            const bool usado =
                shell::AbreParaUso(v.archivo == 0 ? shell::ArchivoEnUso::Central : shell::ArchivoEnUso::Sucursal, &e) != nullptr;
            EXPECT_EQ(usado, v.soloConsultas) << nombre << ": " << e.message.toStdString();
            if (usado) {
                DiaNormal("en uso " + nombre);
            } else {
                EXPECT_TRUE(e.message.contains(QString::fromUtf8(v.nombre))) << nombre << ": " << e.message.toStdString();
                EXPECT_FALSE(ataques::HablaIngles(e.message)) << e.message.toStdString();
                EXPECT_EQ(v.archivo == 0 ? shell::BDCodigos() : shell::BDSucursal(), nullptr) << nombre;
                CierraTodo();
                EXPECT_EQ(identidad(enUso), antes) << nombre;
                // The backup put back and the terminal started again: the file is used again.
                restaura();
                EXPECT_NE(shell::AbreParaUso(v.archivo == 0 ? shell::ArchivoEnUso::Central : shell::ArchivoEnUso::Sucursal),
                          nullptr)
                    << nombre;
            }
        }
        // The synchronisation's destination, a clean origin, repair on: mended to the program's.
        restaura();
        hazVariante(v, enUso);
        ASSERT_TRUE((!QFile::exists(origen) || QFile::remove(origen)) &&
                    QFile::copy(limpio + QStringLiteral("/%1.db").arg(v.archivo), origen));
        prompts.clear();
        const QStringList antesDeReparar = identidad(enUso);
        r = sucursales::MigraYProcesa(enUso, origen, true, QString(), prompts);
        EXPECT_TRUE(r.abierto) << nombre << ": " << prompts.messages().join(u'|').toStdString();
        EXPECT_TRUE(r.log.contains(QString::fromUtf8(v.nombre))) << nombre << ": " << r.log.toStdString();
        // What no earlier version lacked is not made again empty: the file stays as it was and
        // the person is sent to a backup.
        EXPECT_EQ(r.terminado, !v.sinValores) << nombre << ": " << r.log.toStdString();
        if (v.sinValores) {
            EXPECT_TRUE(prompts.messages().join(u'|').contains(QStringLiteral("restaure una copia de seguridad")))
                << nombre << ": " << prompts.messages().join(u'|').toStdString();
            CierraTodo();
            EXPECT_EQ(identidad(enUso), antesDeReparar) << nombre;
            continue;
        }
        guardado("destino " + nombre);
        comoFresco("destino " + nombre);
        DiaNormal("destino " + nombre);
    }
}
