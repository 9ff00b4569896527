/*
 * Runs maintenance tasks on one branch's database file, plus the confirmation text and task names
 * shown around them. ProcesaSucursal checks that the file exists, asks once for confirmation, then
 * runs each marked task in task-number order. Most tasks open the branch file through abreSucursal
 * and run inside their own write transaction, so a failing task leaves earlier ones committed and
 * later ones still run. Link renewal and compaction close the files instead. Product recovery
 * works on the central file. The helpers run their statements in the caller's transaction and stop
 * at the first error.
 */
#include "branches/mantenimiento.h"

#include "branches/archivos.h"
#include "platform/ui/prompts.h"
#include "shell/avisos.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/revision_archivo.h"
#include "shell/rutas.h"
#include "shell/rutinas_bd.h"

#include <QDir>
#include <QFileInfo>

namespace sucursales {

namespace {

const char kNoExiste[] = "El Archivo de sucursal no existe.";
// Used as a bound parameter, so the same value is kept both by FilasQueQuedan and by
// InicializarInicio.
const char kClienteMostrador[] = "XAXX010101000";

// Statements in order; the first that fails stops the task (its transaction is rolled back).
bool corre(db::Database& bd, std::initializer_list<const char*> sentencias, db::Error* error) {
    // Each entry goes to shell::ProcesaSQL as written with no parameters, whether it is a full
    // statement or a bare name such as "ValidaExistencia"; the error it fills is the one the
    // caller shows.
    for (const char* s : sentencias)
        if (!shell::ProcesaSQL(bd, QString::fromUtf8(s), {}, error)) return false;
    return true;
}

// Returns nullptr with the error filled in either of its two refusal cases, so callers only need
// to check the pointer and show e.message.
std::unique_ptr<db::Database> abreSucursal(const QString& ruta, db::Error* e) {
    // The file is opened with the shared file password and linked to the central codes file; views
    // are not created on this opening.
    db::OpenOptions op;
    op.password = shell::ClaveArchivos();
    op.centralPath = shell::RutaBDCodigos();
    op.createViews = false;
    auto bd = db::Database::open(ruta, op, e);
    // Without the central file the linked tables would answer "no such table" one by one.
    if (bd && bd->centralPath().isEmpty()) {
        if (e) *e = {db::ErrorKind::NotFound, 0, QStringLiteral("No se encontró el archivo central ") + shell::RutaBDCodigos()};
        return nullptr;
    }
    // A branch file is used as any opening for use does: compared with the program's first; one that
    // differs is not written (a trigger of its own would run), and the message says how to mend it.
    if (bd) {
        if (const QString rechazo = shell::ApruebaParaUso(*bd, db::ProgramFile::Branch, ruta, ui::defaultPrompts());
            !rechazo.isEmpty()) {
            if (e) *e = {db::ErrorKind::Other, 0, rechazo};
            return nullptr;
        }
    }
    return bd;
}

// Tells which tasks write to the catalogs in the central file rather than the branch's own. For
// example, Borrar Catalogos with "Producto" gives true, and with "Cuentas" it gives false.
bool cambiaCentral(int tarea, const QString& catalogo) {
    if (tarea == CatalogosT)
        return catalogo != QLatin1String("Cuentas");
    return tarea == RecuperaProductosT || tarea == PasaTemporalesT || tarea == InicializarT;
}

}  // namespace

QString NombreTarea(int tarea) {
    // Indexed by task number; the empty entry at index 0 keeps the numbering starting at 1.
    // Numbers outside 1..kTareas give an empty string.
    static const char* nombres[] = {"",
                                    "Inicializa Existencias a Cero.",
                                    "Borrar Historial de Ventas.",
                                    "Borrar Historial de Ventas Crédito.",
                                    "Actualizar rutas de las ligas a la base central.",
                                    "Borrar Catalogos.",
                                    "Recuperar CatProductos Anteriores.",
                                    "Valida Existencias.",
                                    "Compactar Base.",
                                    "Traspaso de Existencias y Precio usados temp. EXP",
                                    "Inicializar"};
    return tarea >= 1 && tarea <= kTareas ? QString::fromUtf8(nombres[tarea]) : QString();
}

const QStringList& ListaCatalogos() {
    static const QStringList l = {QStringLiteral("Todos"),     QStringLiteral("Producto"),  QStringLiteral("Cliente"),
                                  QStringLiteral("Proveedores"), QStringLiteral("Categoria"), QStringLiteral("Cuentas")};
    return l;
}

// Lists every marked task, adding the chosen catalog to Borrar Catalogos. Tasks that change the
// central catalogs are listed again in a second paragraph, which is left out when there are none.
// For example, marking only Borrar Catalogos with "Cuentas" gives a single line and no central
// paragraph.
QString TextoConfirmacion(const QString& corto, const Seleccion& s) {
    QStringList lineas, centrales;
    for (int t = 1; t <= kTareas; ++t) {
        if (!s.marcada[t]) continue;
        QString linea = QStringLiteral("- ") + NombreTarea(t);
        if (t == CatalogosT) linea += QStringLiteral(" (") + s.catalogo + u')';
        lineas << linea;
        if (cambiaCentral(t, s.catalogo)) centrales << QStringLiteral("- ") + NombreTarea(t);
    }
    QString texto = QStringLiteral("Se realizarán estos procesos en la sucursal %1:\n%2").arg(corto, lineas.join(u'\n'));
    if (!centrales.isEmpty())
        texto += QStringLiteral("\n\nEstos cambian los catálogos centrales, los mismos para todas las sucursales:\n") +
                 centrales.join(u'\n');
    return texto + QStringLiteral("\n\n¿Desea continuar?");
}

bool InicializaExistencias(db::Database& bd, db::Error* error) {
    // The stock counts are zeroed before the transfer documents are removed. Both run in the
    // caller's transaction, so a failure in BorraTraspasos leaves the zeroing to be undone by that
    // caller.
    return corre(bd, {"Update Existencia Set Existencia=0"}, error) && BorraTraspasos(bd, error);
}

// What returns stored of how their money went back goes with their documents (a file made before
// the table has none).
static bool BorraEntregasDevolucion(db::Database& bd, db::Error* error) {
    return !bd.tableExists(QStringLiteral("DevolucionEntrega")) || corre(bd, {"Delete From DevolucionEntrega"}, error);
}

// FilasQueQuedan has no rule for these tables, so every row of the headers, details and return
// deliveries is deleted. Each BorraCatalogo call also posts its own status message.
bool BorraTraspasos(db::Database& bd, db::Error* error) {
    return BorraCatalogo(bd, QStringLiteral("DEInventario"), error) && BorraCatalogo(bd, QStringLiteral("EInventario"), error) &&
           BorraEntregasDevolucion(bd, error);
}

// Folio counters 0 to 3 restart at 1 and counters 6 to 8 restart at 0; the rest are left as they
// are.
bool BorraHistorialVentas(db::Database& bd, db::Error* error) {
    // The print queue goes too: the server would wait for invoices that no longer exist.
    return corre(bd,
                 {"Delete From Venta", "Delete From DetalleVenta", "Delete From NotaCredito", "Delete From DNotaCredito",
                  "Update Folios set ValorFolio=1 where NumeroFolio=0 Or NumeroFolio = 1 Or NumeroFolio=2 or NumeroFolio=3",
                  "Update Folios set ValorFolio=0 where NumeroFolio=6 or  NumeroFolio=7 Or NumeroFolio=8 ",
                  "Delete From MovimientosCaja", "Delete From CortesCaja", "Delete From EInventario",
                  "Delete From DEInventario", "Delete From Solicitafolios"},
                 error) &&
           BorraEntregasDevolucion(bd, error);
}

bool BorrahistCredito(db::Database& bd, db::Error* error) {
    return corre(bd, {"Delete from Cuentas", "Delete from CuentasMovto"}, error);
}

bool BorraCatalogos(db::Database& bd, db::Error* error) {
    for (int i = 1; i < ListaCatalogos().size(); ++i)
        if (!BorraCatalogo(bd, ListaCatalogos()[i], error)) return false;
    return true;
}

// Deletes all rows of one table except those FilasQueQuedan keeps. The name is trimmed and
// double-quoted, with inner quotes doubled. For example, "Producto" gives: Delete from "Producto"
// Where Not (ClaveProducto = 1). An empty name is also reported to the person; a missing table
// only fails through the error.
bool BorraCatalogo(db::Database& bd, const QString& tabla, db::Error* error) {
    const QString t = tabla.trimmed();
    if (t.isEmpty()) {
        ui::defaultPrompts().message(QStringLiteral("El nombre del catálogo es invalido."), ui::Icon::None);
        return db::fail(error, db::ErrorKind::Other, QStringLiteral("El nombre del catálogo es invalido."));
    }
    if (!bd.tableExists(t))
        return db::fail(error, db::ErrorKind::NoSuchTable, QStringLiteral("No existe la tabla %1.").arg(t));
    QString sql = QStringLiteral("Delete from \"%1\"").arg(QString(t).replace(u'"', QStringLiteral("\"\"")));
    const Condicion quedan = FilasQueQuedan(t);
    if (!quedan.sql.isEmpty()) sql += QStringLiteral(" Where Not (") + quedan.sql + u')';
    const QVariantList& p = quedan.params;
    // The keep condition's parameters, such as the counter-sale RFC for Cliente, are bound here
    // and never pasted into the text.
    if (!shell::ProcesaSQL(bd, sql, p, error)) return false;
    // Movements without their account would be counted by nobody and shown by nothing.
    if (t.compare(QLatin1String("Cuentas"), Qt::CaseInsensitive) == 0 &&
        !shell::ProcesaSQL(bd, QStringLiteral("Delete from CuentasMovto"), {}, error))
        return false;
    // Posted only after both deletions succeed.
    shell::PonEstado(2, QStringLiteral("Catálogo Borrado ") + t);
    return true;
}

// Table names are compared case-insensitively. An empty condition means no row is kept.
Condicion FilasQueQuedan(const QString& tabla) {
    // Loose articles, the default category and the counter-sale customer.
    if (tabla.compare(QLatin1String("Producto"), Qt::CaseInsensitive) == 0) return {QStringLiteral("ClaveProducto = 1"), {}};
    if (tabla.compare(QLatin1String("Categoria"), Qt::CaseInsensitive) == 0) return {QStringLiteral("ClaveCategoria = 0"), {}};
    if (tabla.compare(QLatin1String("Cliente"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("RFC = ?"), {QString::fromLatin1(kClienteMostrador)}};
    return {};
}

bool ValidaExistencias(db::Database& bd, db::Error* error) {
    // The three names run in this order, and the status line is set only when all of them succeed.
    if (!corre(bd, {"ValidaExistencia", "AsignaE0", "AjusteEx"}, error)) return false;
    shell::PonEstado(2, QStringLiteral("Actualización terminada."));
    return true;
}

bool PasaTemporales(db::Database& bd, db::Error* error) {
    // After consPasaTemp runs, every product's Precio1 and Descripcion2 are cleared, not only the
    // products it touched.
    return corre(bd, {"consPasaTemp", "Update Producto set Precio1=0, Descripcion2=''"}, error);
}

// Keeps product 1, categories up to 2, branch 1 and staff numbers up to 4. Every supplier is
// deleted. Customers are kept when their RFC is 'V' or the counter-sale one.
bool InicializarInicio(db::Database& bd, db::Error* error) {
    if (!corre(bd,
               {"Delete from Producto Where ClaveProducto<>1 ", "Delete from Categoria Where ClaveCategoria >2 ",
                "Delete from Proveedores  "},
               error))
        return false;
    // Run apart from the batch because it needs the counter-sale RFC bound as a parameter.
    if (!shell::ProcesaSQL(bd, QStringLiteral("Delete from Cliente Where RFC<>'V' And RFC<>?"),
                           {QString::fromLatin1(kClienteMostrador)}, error))
        return false;
    // A deleted user's permissions go with him, so a new user of that number starts without them.
    return corre(bd,
                 {"Delete from Sucursales Where IdSucursal<>1 ", "Delete from Personal Where ClavePersonal>4 ",
                  "Delete from UsuarioPermiso Where IdUsuario Not In (Select ClavePersonal From Personal)",
                  "Update Empresa set NumSucursales=1, Credito=0,RFC='XXXXXXXXXXXXX', RegxFactura= 0 Where SucursalDefault=1 ",
                  "Update Empresa set Credito=1 "},
                 error);
}

// Works on the central file at rutaCentral, under its own transaction, and not on the branch's. It
// fails with the same message when RProducto is missing or has no rows, and both checks happen
// before Producto is touched.
bool RestauraProductos(const QString& rutaCentral, db::Error* error) {
    auto bd = AbreArchivo(rutaCentral, error);
    if (!bd) return false;
    const QString sin = QStringLiteral("No hay respaldo de productos para recuperar.");
    if (!bd->tableExists(QStringLiteral("RProducto"))) return db::fail(error, db::ErrorKind::NoSuchTable, sin);
    QStringList comunes;
    const auto respaldo = bd->fields(QStringLiteral("RProducto"));
    // Only columns both tables share, matched case-insensitively and quoted with Producto's
    // spelling, are copied back. Producto columns the backup lacks take their defaults.
    for (const db::FieldInfo& f : bd->fields(QStringLiteral("Producto")))
        for (const db::FieldInfo& r : respaldo)
            if (r.name.compare(f.name, Qt::CaseInsensitive) == 0) comunes << u'"' + f.name + u'"';
    db::WriteTransaction t(*bd);
    if (!t.begin({}, error)) return false;
    auto n = bd->scalar(QStringLiteral("SELECT count(*) FROM RProducto"), {}, error);
    if (!n) return false;
    if (n->toInt() == 0) return db::fail(error, db::ErrorKind::Other, sin);
    const QString columnas = comunes.join(QStringLiteral(", "));
    if (!shell::ProcesaSQL(*bd, QStringLiteral("Delete From Producto"), {}, error) ||
        !shell::ProcesaSQL(*bd, QStringLiteral("INSERT INTO Producto (%1) SELECT %1 FROM RProducto").arg(columnas), {}, error))
        return false;
    return t.commit(error);
}

// Tells the caller whether the run will close the branch file, since link renewal and compaction
// both do.
bool CierraArchivos(const Seleccion& s) { return s.marcada[LigasT] || s.marcada[CompactaT]; }

bool ProcesaSucursal(const Sucursal& suc, const Seleccion& s, ui::Prompts& p) {
    const QString ruta = RutaArchivoSucursal(suc.DescripcionC);
    // Checked before asking anything, so a missing file never reaches the confirmation.
    if (suc.DescripcionC.trimmed().isEmpty() || !QFileInfo(ruta).isFile()) {
        p.message(QString::fromUtf8(kNoExiste), ui::Icon::Warning);
        return false;
    }
    bool alguna = false;
    for (int t = 1; t <= kTareas; ++t) alguna = alguna || s.marcada[t];
    // With no task marked there is no question, and the run ends at once with the success message.
    if (alguna && p.question(TextoConfirmacion(suc.DescripcionC, s), QStringLiteral("Confirmar."), false, true) !=
                      ui::Answer::Yes)
        return false;

    QStringList fallidas;
    // Records the failed task. A message is shown only when there is a reason, so failures that
    // have already reported themselves are only listed at the end.
    auto falla = [&](int t, const QString& razon) {
        fallidas << NombreTarea(t);
        if (!razon.isEmpty())
            p.message(QStringLiteral("No se realizó el proceso \"%1\": %2").arg(NombreTarea(t), razon), ui::Icon::Critical);
    };
    for (int t = 1; t <= kTareas; ++t) {
        if (!s.marcada[t]) continue;
        if (t == LigasT) {
            // Our own connection is closed first. A failure is only added to the list, with no
            // message here.
            CierraBD(ruta);
            if (!RenuevaLigas(ruta, p)) fallidas << NombreTarea(t);
            continue;
        }
        if (t == CompactaT) {
            // Nobody of ours may hold either file while it is rewritten.
            CierraBD(ruta);
            db::Database::closeAll(shell::RutaBDCodigos());
            const QString central = shell::RutaBDCodigos();
            const bool b1 = shell::CompactaBaseDatos(QFileInfo(ruta).path(), QFileInfo(ruta).fileName());
            // Both files are compacted even when the branch's compaction fails, because b2 is
            // computed regardless of b1.
            const bool b2 = shell::CompactaBaseDatos(QFileInfo(central).path(), QFileInfo(central).fileName());
            if (!b1 || !b2) fallidas << NombreTarea(t);  // the compaction has said why
            continue;
        }
        db::Error e;
        if (t == RecuperaProductosT) {
            // Restores into the central file; the branch file is never opened for this task.
            if (!RestauraProductos(shell::RutaBDCodigos(), &e)) falla(t, e.message);
            continue;
        }
        // Needs both the selected branch and the active one to be branch 1.
        if (t == InicializarT && (NumeroSucursal(suc.IdSucursal) != 1 || G().SucursalActual != 1)) {
            falla(t, QStringLiteral("solo se hace en la sucursal 1, y con la sucursal 1 como la activa"));
            continue;
        }
        if (t == CatalogosT && !ListaCatalogos().contains(s.catalogo)) {
            falla(t, QStringLiteral("El nombre del catálogo es invalido."));
            continue;
        }
        // A new connection is opened for each task, so a refused or missing file is reported once
        // per marked task.
        auto bd = abreSucursal(ruta, &e);
        if (!bd) {
            falla(t, e.message);
            continue;
        }
        db::WriteTransaction tr(*bd);
        bool bien = tr.begin({}, &e);
        if (bien) {
            switch (t) {
            case InicializaExistenciasT: bien = InicializaExistencias(*bd, &e); break;
            case HistorialVentasT: bien = BorraHistorialVentas(*bd, &e); break;
            case HistorialCreditoT: bien = BorrahistCredito(*bd, &e); break;
            case CatalogosT:
                bien = s.catalogo == ListaCatalogos().front() ? BorraCatalogos(*bd, &e) : BorraCatalogo(*bd, s.catalogo, &e);
                break;
            case ValidaExistenciasT: bien = ValidaExistencias(*bd, &e); break;
            case PasaTemporalesT: bien = PasaTemporales(*bd, &e); break;
            case InicializarT: bien = InicializarInicio(*bd, &e); break;
            default: break;
            }
        }
        // A failed begin, task or commit all lead to a rollback of this task only; later tasks
        // still run.
        if (bien) bien = tr.commit(&e);
        if (!bien) {
            tr.rollback();
            falla(t, e.message);
        }
    }
    if (fallidas.isEmpty()) {
        shell::PonEstado(2, QStringLiteral("Ok.."));
        p.message(QStringLiteral("Proceso concluido."), ui::Icon::None);
        return true;
    }
    shell::PonEstado(2, QString());
    p.message(QStringLiteral("Proceso concluido. No se realizaron: ") + fallidas.join(QStringLiteral(", ")),
              ui::Icon::Warning);
    return false;
}

bool BorraPendientes(const QString& corto, ui::Prompts& p) {
    const QString ruta = RutaArchivoSucursal(corto);
    if (corto.trimmed().isEmpty() || !QFileInfo(ruta).isFile()) {
        p.message(QString::fromUtf8(kNoExiste), ui::Icon::Warning);
        return false;
    }
    // Asked every time, because the deletion covers every terminal of the branch.
    if (p.question(QStringLiteral("Se borrarán los productos pendientes (sin documento) de todas las terminales de la "
                                  "sucursal %1. ¿Desea continuar?").arg(corto),
                   QStringLiteral("Confirmar."), false, true) != ui::Answer::Yes)
        return false;
    db::Error e;
    auto bd = abreSucursal(ruta, &e);
    bool bien = bd != nullptr;
    if (bien) {
        db::WriteTransaction tr(*bd);
        // Both names run in one transaction, so either both take effect or, if commit is never
        // reached, neither is committed.
        bien = tr.begin({}, &e) && corre(*bd, {"dDetalleVenta", "DVenta"}, &e) && tr.commit(&e);
    }
    if (!bien) {
        p.message(QStringLiteral("No se borraron los pendientes: ") + e.message, ui::Icon::Critical);
        return false;
    }
    p.message(QStringLiteral("ok en ") + corto, ui::Icon::None);
    return true;
}

}  // namespace sucursales
