/*
 * Moves stock between branches: an exit saved in the origin branch is read back and checked
 * (LeeSalidaTraspaso), then either copied into a one-document transfer file
 * (GeneraArchivoTraspaso) that the receiving branch books with AplicaTraspaso, or booked straight
 * into the destination branch's file (TraspasoDirecto). Both routes book through registraEntrada,
 * which writes the entry and its key in TraspasosRecibidos together. A duplicate entry is refused
 * at three levels: that key (or an older entry of the same document) in the receiving file, a
 * TraspasoAplicado mark kept inside the transfer file itself, and a scan of the other branch files
 * on this machine. Branch numbers run from 1 to 10 and are named through the global DescripcionC
 * table.
 */
#include "branches/traspasos.h"

#include "branches/archivos.h"
#include "branches/catalogo.h"
#include "platform/db/script.h"
#include "platform/ui/prompts.h"
#include "sale/inventario_es.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/revision_archivo.h"
#include "shell/texto.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace sucursales {

namespace {

// Short name of branch n from the global table; any number outside 0..10, such as a bad sucDestino
// read from a file, gives an empty name instead of indexing past the table.
QString corto(int n) { return n >= 0 && n <= 10 ? G().DescripcionC[n] : QString(); }

// The entry of a transfer into a branch file, booked from its (product, quantity) pairs; its key
// is recorded in the same transaction. The entry's number, -1, or venta::kYaRegistrado.
qint64 registraEntrada(db::Database& bd, const std::vector<std::pair<qint64, double>>& lineas, int origen,
                       int destino, const QString& texto, const QString& docto, const QString& clave,
                       const QString& fechaSalida, ui::Prompts& p) {
    // Sign 1 and the transfer data (origin, destination, the document text) describe the entry to
    // GuardatodoESInv; the registra callback below runs with the new entry's number inside that
    // booking's transaction.
    venta::DatosESInv d;
    d.signo = 1;
    d.imprimir = false;
    d.TextoES = texto;
    d.SucursalTraspaso = origen;
    d.SucursalActual = destino;
    d.Usuario = G().ClaveUsuario;
    d.traspaso = venta::DatosESInv::DatosTraspaso{origen, destino, 4, docto, {}};
    d.traspaso->registra = [&](db::Database& b, qint64 numero, db::Error* e) {
        // Files made before the record was kept get it on their first transfer, as the program's
        // schema defines it, inside this transaction.
        if (!b.tableExists(QStringLiteral("TraspasosRecibidos")) &&
            !db::addProgramObjects(b, db::ProgramFile::Branch, QStringLiteral("TraspasosRecibidos"), e))
            return false;
        // Checked again inside the booking, since another terminal may have booked the same key
        // after the caller's own check; a hit ends the callback with DuplicateKey instead of
        // writing a second key.
        const auto ya = TraspasoRegistrado(b, docto, clave, fechaSalida, e);
        if (!ya) return false;
        if (*ya)
            return db::fail(e, db::ErrorKind::DuplicateKey,
                            QStringLiteral("El traspaso %1 ya se registró en esta sucursal.").arg(docto));
        // Entrada keeps the entry's number so that TraspasoRegistrado can leave out, in its
        // older-entry check, entries already tied to some key; Fecha is the moment of booking.
        return b.exec(QStringLiteral("INSERT INTO TraspasosRecibidos (Clave, Docto, Entrada, Fecha) VALUES (?, ?, ?, ?)"),
                      {clave, docto, numero, shell::FechaHoraISO(QDateTime::currentDateTime())}, e);
    };
    return venta::GuardatodoESInv(bd, lineas, d, p, {});
}

// A branch by its short name, by its number when it has none.
QString nombre(int n) { return corto(n).isEmpty() ? QString::number(n) : corto(n); }

// The other branch (not the origin, not `activa`) whose file already holds the transfer's entry:
// its number, 0 when none, -1 with the reason when a branch file cannot be read.
int RecibidoEnOtraSucursal(const QString& docto, const QString& clave, const QString& fecha, int origen, int activa,
                           QString* razon) {
    // Only branches with a short name and a file present on this disk are seen; a branch whose
    // data lives in another folder is skipped silently.
    for (int i = 1; i <= 10; ++i) {
        if (i == origen || i == activa || corto(i).isEmpty()) continue;
        const QString ruta = RutaArchivoSucursal(corto(i));
        if (!QFileInfo(ruta).isFile()) continue;
        db::Error e;
        auto bd = AbreArchivo(ruta, &e, true);
        std::optional<bool> ya;
        if (bd) ya = TraspasoRegistrado(*bd, docto, clave, fecha, &e);
        // The handle is dropped before the next file is opened or the result returned, so at most
        // one other branch file is held at a time.
        bd.reset();
        // A file that cannot be read stops the scan with -1 instead of being skipped, so an
        // unknown state is never taken as "not booked".
        if (!ya) {
            *razon = QStringLiteral("no se pudo revisar el archivo de la sucursal %1 (%2)").arg(corto(i), RazonApertura(e));
            return -1;
        }
        if (*ya) return i;
    }
    return 0;
}

// The three-argument arg fills every %3, so the active branch's name appears in all three places;
// e.g. docto "TR 2-57", destino "3", activa "4" asks whether to apply TR 2-57 in 4 and warns
// against also applying it in 3.
QString PreguntaOtraSucursal(const QString& docto, const QString& destino, const QString& activa) {
    return QStringLiteral("El traspaso %1 se hizo para la sucursal %2 y la sucursal activa es %3. Desea aplicarlo en %3 ?"
                          "\n\nSi lo aplica en %3, ninguna otra copia de este archivo debe aplicarse en %2: la "
                          "mercancía entraría dos veces.")
        .arg(docto, destino, activa);
}

QString TextoAplicadoEn(const QString& sucursal, const QString& docto) {
    return QStringLiteral("Este traspaso ya se aplicó en la sucursal %1 (documento %2).").arg(sucursal, docto);
}

// The transfer file records in itself which branch booked it: a file carries its own state to any
// branch, whatever data folder that branch keeps.
const char kAplicado[] = "CREATE TABLE IF NOT EXISTS TraspasoAplicado (Sucursal INTEGER NOT NULL, Nombre TEXT, "
                         "Fecha TEXT)";

// What a transfer file says about who booked it; sucursal 0 stands for a file no branch has
// marked.
struct Aplicado {
    int sucursal = 0;  // 0: no branch booked the file
    QString nombre;
};

// The first mark by rowid is the one that counts; a file without the table, or with the table
// empty, reads as unbooked, and nullopt comes only from a failed read.
std::optional<Aplicado> LeeAplicado(db::Database& archivo, db::Error* e) {
    if (!archivo.tableExists(QStringLiteral("TraspasoAplicado"))) return Aplicado{};
    auto f = archivo.selectOne(QStringLiteral("SELECT Sucursal, Nombre FROM TraspasoAplicado ORDER BY rowid LIMIT 1"), {},
                               e);
    if (!f) return std::nullopt;
    if (f->empty()) return Aplicado{};
    return Aplicado{int(f->integer(QStringLiteral("Sucursal"))), f->text(QStringLiteral("Nombre"))};
}

// Who booked the file at `ruta`, read on a handle of its own; nullopt with the reason.
std::optional<Aplicado> AplicadoEn(const QString& ruta, QString* razon) {
    // The handle lives only inside the block; closeAll then drops any cached handle on the file,
    // so the file can later be marked or replaced.
    db::Error e;
    std::optional<Aplicado> a;
    {
        auto archivo = AbreArchivo(ruta, &e, true);
        if (archivo) a = LeeAplicado(*archivo, &e);
    }
    db::Database::closeAll(ruta);
    if (!a) *razon = RazonApertura(e);
    return a;
}

// Marks the file as booked by branch `activa` before the branch's own file is written: a kill
// between the two leaves a file this branch may still book and every other branch refuses, never
// one two branches book. The mark another branch left first is returned (nothing written); the
// branch's own mark is kept. `marcado` tells whether this call wrote it.
std::optional<Aplicado> MarcaAplicado(const QString& ruta, int activa, bool* marcado, QString* razon) {
    // Creating the table, reading the first mark and inserting this branch's mark happen in one
    // write transaction, so two branches marking the same file cannot both find it unbooked. When
    // a mark already exists nothing is committed: the existing mark is returned and `marcado`
    // stays false, whether it names this branch or another. A failed insert or commit leaves
    // nullopt and the reason.
    db::Error e;
    std::optional<Aplicado> a;
    *marcado = false;
    {
        auto archivo = AbreArchivo(ruta, &e);
        if (archivo) {
            db::WriteTransaction t(*archivo);
            if (t.begin({}, &e) && archivo->exec(QString::fromLatin1(kAplicado), {}, &e)) {
                a = LeeAplicado(*archivo, &e);
                if (a && a->sucursal == 0) {
                    a = Aplicado{activa, nombre(activa)};
                    if (!archivo->exec(QStringLiteral("INSERT INTO TraspasoAplicado (Sucursal, Nombre, Fecha) VALUES (?, ?, ?)"),
                                       {activa, a->nombre, shell::FechaHoraISO(QDateTime::currentDateTime())}, &e) ||
                        !t.commit(&e))
                        a.reset();
                    else
                        *marcado = true;
                }
            }
        }
    }
    db::Database::closeAll(ruta);
    if (!a) *razon = RazonApertura(e);
    return a;
}

// Takes back the mark this branch wrote when its booking wrote nothing: the file may be booked
// again, here or where it belongs.
void QuitaAplicado(const QString& ruta, int activa) {
    // Removes only this branch's rows, so a mark left by another branch is untouched; the result
    // of the delete is not checked.
    db::Error e;
    {
        auto archivo = AbreArchivo(ruta, &e);
        if (archivo) archivo->exec(QStringLiteral("DELETE FROM TraspasoAplicado WHERE Sucursal = ?"), {activa}, &e);
    }
    db::Database::closeAll(ruta);
}

}  // namespace

// Every named branch except the active one, as (number, description) pairs in number order, for
// the choice of destination.
std::vector<std::pair<int, QString>> Destinos() {
    std::vector<std::pair<int, QString>> out;
    for (int i = 1; i <= 10; ++i)
        if (i != G().SucursalActual && !G().DescripcionC[i].isEmpty()) out.emplace_back(i, G().DescripcionC[i]);
    return out;
}

// E.g. origin named Centro, destination named Norte, at 14:05:09 gives "Traspaso de Centro hacia
// Norte. 14:05:09".
QString TextoTraspaso(int origen, int destino, const QTime& hora) {
    return QStringLiteral("Traspaso de ") + corto(origen) + QStringLiteral(" hacia ") + corto(destino) +
           QStringLiteral(". ") + hora.toString(QStringLiteral("HH:mm:ss"));
}

// E.g. a day formatted yyyyMMdd, origin 1, destination 3, exit 57 gives "T" + that day +
// "_1_3_57.db"; the chained arg calls fill %1 to %4 in order.
QString NombreArchivoTraspaso(const QDate& dia, int origen, int destino, qint64 salida) {
    return QStringLiteral("T%1_%2_%3_%4.db").arg(dia.toString(QStringLiteral("yyyyMMdd"))).arg(origen).arg(destino).arg(salida);
}

// E.g. origin 2, exit 57 gives "TR 2-57"; LeeSalidaTraspaso requires an exit's stored Docto to
// equal this text.
QString DoctoTraspaso(int origen, qint64 salida) { return QStringLiteral("TR %1-%2").arg(origen).arg(salida); }

// The exit's Fecha text follows the document after a space, so two exits that share a number keep
// different keys.
QString ClaveTraspaso(int origen, qint64 salida, const QString& fechaSalida) {
    return DoctoTraspaso(origen, salida) + u' ' + fechaSalida;
}

// `razon` may be null; every refusal returns nullopt and, when it is given, the reason.
std::optional<SalidaTraspaso> LeeSalidaTraspaso(db::Database& bd, qint64 numero, int origen, QString* razon) {
    auto no = [&](const QString& r) {
        if (razon) *razon = r;
        return std::optional<SalidaTraspaso>();
    };
    db::Error e;
    auto h = bd.selectOne(QStringLiteral("SELECT * FROM EInventario WHERE Numero = ?"), {numero}, &e);
    if (!h) return no(e.message);
    if (h->empty()) return no(QStringLiteral("no existe el documento %1").arg(numero));
    SalidaTraspaso s;
    s.numero = numero;
    s.docto = DoctoTraspaso(origen, numero);
    // An ordinary entry or exit, or the entry of a transfer received, would make goods twice.
    if (h->integer(QStringLiteral("DescribeMovto")) != 3 || h->text(QStringLiteral("Docto")) != s.docto ||
        h->integer(QStringLiteral("sucOrigen")) != origen)
        return no(QStringLiteral("el documento %1 no es una salida por traspaso de esta sucursal").arg(numero));
    s.destino = int(h->integer(QStringLiteral("sucDestino")));
    s.fecha = h->text(QStringLiteral("Fecha"));
    s.texto = h->text(QStringLiteral("Descripcion"));
    auto lineas = LeeDetalleOrigen(bd, numero, &e);
    if (!lineas) return no(e.message);
    // An exit without lines is refused, since its file or direct entry would book nothing.
    if (lineas->empty()) return no(QStringLiteral("la salida no tiene productos"));
    s.lineas = std::move(*lineas);
    return s;
}

// An empty result means the exit may be sent again to `destino`; otherwise it is the message to
// show.
QString RevisaReenvio(db::Database& bd, qint64 salida, int origen, int destino) {
    QString razon;
    const auto s = LeeSalidaTraspaso(bd, salida, origen, &razon);
    if (!s) return QStringLiteral("Solo se puede enviar de nuevo una salida por traspaso guardada: ") + razon + u'.';
    if (s->destino != destino)
        return QStringLiteral("La salida %1 es un traspaso hacia %2: elija esa sucursal para enviarla de nuevo.")
            .arg(salida).arg(corto(s->destino));
    return {};
}

// Two checks: the exact key in TraspasosRecibidos when that table exists, then, for files booked
// before keys were kept, rows of the same Docto with DescribeMovto 4 whose Fecha is not earlier
// than the exit's.
std::optional<bool> TraspasoRegistrado(db::Database& bd, const QString& docto, const QString& clave,
                                       const QString& fechaSalida, db::Error* error) {
    const bool registro = bd.tableExists(QStringLiteral("TraspasosRecibidos"));
    if (registro) {
        auto n = bd.scalar(QStringLiteral("SELECT count(*) FROM TraspasosRecibidos WHERE Clave = ?"), {clave}, error);
        if (!n) return std::nullopt;
        if (n->toInt() > 0) return true;
    }
    // An entry cannot come before its exit: an older one of the same document was another exit
    // that had the same number.
    QString sql = QStringLiteral("SELECT count(*) FROM EInventario WHERE Docto = ? AND DescribeMovto = 4 AND "
                                 "COALESCE(Fecha, '') >= ?");
    // Entries already tied to a key belong to another transfer (this key was not found), so they
    // are left out of the older check.
    if (registro) sql += QStringLiteral(" AND Numero NOT IN (SELECT Entrada FROM TraspasosRecibidos WHERE Entrada IS NOT NULL)");
    // A null Fecha is compared as an empty text, so such a row counts only when fechaSalida is
    // empty too.
    auto n = bd.scalar(sql, {docto, fechaSalida}, error);
    if (!n) return std::nullopt;
    return n->toInt() > 0;
}

// The (product, quantity) pairs in OrdenCap order; an exit without lines gives an empty vector,
// not nullopt.
std::optional<std::vector<std::pair<qint64, double>>> LeeDetalleOrigen(db::Database& bd, qint64 numero,
                                                                        db::Error* error) {
    auto filas = bd.select(QStringLiteral("SELECT ClaveProducto, Cantidad FROM DEInventario WHERE Numero = ? "
                                          "ORDER BY OrdenCap"),
                           {numero}, error);
    if (!filas) return std::nullopt;
    std::vector<std::pair<qint64, double>> out;
    for (const db::Row& f : *filas)
        out.emplace_back(f.integer(QStringLiteral("ClaveProducto")), f.real(QStringLiteral("Cantidad")));
    return out;
}

// Builds the file under a temporary name from the clean template, copies the two tables' structure
// and only the rows of this exit, stamps the origin in Traspaso, and moves it into place; returns
// the final path, or empty after a message.
QString GeneraArchivoTraspaso(db::Database& origen, qint64 salida, int sucOrigen, int sucDestino,
                              const QString& carpeta, const QDate& dia, ui::Prompts& p) {
    const QString archivo = QDir(carpeta).filePath(NombreArchivoTraspaso(dia, sucOrigen, sucDestino, salida));
    QString razon;
    if (!LeeSalidaTraspaso(origen, salida, sucOrigen, &razon)) {
        p.message(QStringLiteral("No se generó el archivo del traspaso: ") + razon + u'.', ui::Icon::Warning);
        return {};
    }
    if (QFileInfo::exists(archivo)) {
        // A file already booked keeps saying where: a fresh copy over it would enter again.
        QString porQue;
        // A file already marked as booked is never overwritten; one whose mark cannot be read
        // falls through to the question below.
        const auto marca = AplicadoEn(archivo, &porQue);
        if (marca && marca->sucursal != 0) {
            p.message(TextoAplicadoEn(marca->nombre, DoctoTraspaso(sucOrigen, salida)), ui::Icon::Warning);
            return {};
        }
        if (p.question(QStringLiteral("El archivo destino ya existe, desea continuar ?")) != ui::Answer::Yes) return {};
    }
    // Working on a temporary name means a half-built file never sits at the final path; falla
    // closes every handle on it before removing it.
    const QString t = NombreTemporal(archivo);
    auto falla = [&](const QString& razon) {
        db::Database::closeAll(t);
        QFile::remove(t);
        p.message(QStringLiteral("No se generó el archivo del traspaso (la salida %1 quedó guardada en esta sucursal): %2")
                      .arg(salida).arg(razon),
                  ui::Icon::Critical);
        return QString();
    };
    if (!CopiaPlantillaLimpia(t)) return falla(QStringLiteral("no se pudo copiar la plantilla Limpia.db"));
    {
        db::Error e;
        auto copia = AbreArchivo(t, &e);
        if (!copia) return falla(e.message);
        for (const char* tabla : {"EInventario", "DEInventario"}) {
            const QString nombre = QString::fromLatin1(tabla);
            QStringList columnas;
            // The column list comes from the origin's table, so the copy carries every column the
            // origin has.
            for (const db::FieldInfo& f : origen.fields(nombre)) columnas << f.name;
            if (!db::Database::createTableLike(origen, *copia, nombre, &e) ||
                !db::Database::copyRows(origen, *copia, nombre, columnas, &e, QStringLiteral("Numero = ?"), {salida}))
                return falla(e.message);
        }
        int filas = 0;
        // The origin's number goes into Traspaso, where LeeArchivoTraspaso reads it back; exactly
        // one header row must change, else the exit was not copied.
        if (!copia->exec(QStringLiteral("UPDATE EInventario SET Traspaso = ?"), {sucOrigen}, &e, &filas)) return falla(e.message);
        if (filas != 1) return falla(QStringLiteral("no se encontró la salida %1").arg(salida));
    }
    // All handles on the temporary file are closed before Sincroniza and Reemplaza work on it.
    db::Database::closeAll(t);
    QString error;
    if (!Sincroniza(t) || !Reemplaza(t, archivo, &error)) return falla(error);
    p.message(QStringLiteral("El archivo del traspaso se ha generado en ") + QDir::toNativeSeparators(archivo),
              ui::Icon::None);
    return archivo;
}

// Opens the received file and requires both tables, exactly one header and at least one line; each
// line's quantity must be above zero and its product must exist in this branch's Producto table
// (`aqui`), else nullopt with the reason.
std::optional<ArchivoTraspaso> LeeArchivoTraspaso(const QString& ruta, db::Database& aqui, QString* razon) {
    auto no = [&](const QString& r) {
        if (razon) *razon = r;
        return std::optional<ArchivoTraspaso>();
    };
    db::Error e;
    auto bd = AbreArchivo(ruta, &e);
    if (!bd) {
        return no(RazonApertura(e));
    }
    for (const char* t : {"EInventario", "DEInventario"})
        if (!TablaPropia(*bd, QString::fromLatin1(t)))
            return no(QStringLiteral("el archivo no tiene la tabla %1").arg(QString::fromLatin1(t)));
    auto enc = bd->select(QStringLiteral("SELECT * FROM EInventario"), {}, &e);
    if (!enc) return no(e.message);
    if (enc->size() != 1) return no(QStringLiteral("el archivo debe tener un solo documento y tiene %1").arg(enc->size()));
    const db::Row& h = enc->front();
    ArchivoTraspaso a;
    a.origen = int(h.integer(QStringLiteral("Traspaso")));
    a.destino = int(h.integer(QStringLiteral("sucDestino")));
    a.salida = h.integer(QStringLiteral("Numero"));
    a.fecha = h.text(QStringLiteral("Fecha"));
    a.texto = h.text(QStringLiteral("Descripcion"));
    a.docto = h.text(QStringLiteral("Docto"));
    // A header with no Docto gets the one the origin and exit number would give, e.g. "TR 2-57".
    if (a.docto.isEmpty()) a.docto = DoctoTraspaso(a.origen, a.salida);
    auto lineas = LeeDetalleOrigen(*bd, h.integer(QStringLiteral("Numero")), &e);
    if (!lineas) return no(e.message);
    if (lineas->empty()) return no(QStringLiteral("el documento no tiene productos"));
    for (const auto& [clave, cantidad] : *lineas) {
        // Written as !(x > 0) so a NaN quantity is refused along with 0 and negatives.
        if (!(cantidad > 0)) return no(QStringLiteral("el producto %1 tiene una cantidad no válida (%2)").arg(clave).arg(cantidad));
        auto n = aqui.scalar(QStringLiteral("SELECT count(*) FROM Producto WHERE ClaveProducto = ?"), {clave}, &e);
        if (!n) return no(e.message);
        if (n->toInt() == 0) return no(QStringLiteral("el producto %1 no está en el catálogo de productos").arg(clave));
    }
    a.lineas = std::move(*lineas);
    return a;
}

// Order of checks: the path, this branch's file, the file's contents, this branch is not the
// origin, the key here, the file's mark, the other branch files, the questions, then the mark
// before the booking.
bool AplicaTraspaso(const QString& ruta, ui::Prompts& p) {
    if (ruta.trimmed().isEmpty() || !QFileInfo(ruta).isFile()) {
        p.message(QStringLiteral("No se encontró el archivo, o error en la ruta de archivo."), ui::Icon::Warning);
        return false;
    }
    db::Error e;
    db::Database* aqui = shell::BDSucursal(&e);
    if (!aqui) {
        p.message(QStringLiteral("No se pudo abrir el archivo de la sucursal activa: ") + e.message, ui::Icon::Critical);
        return false;
    }
    QString razon;
    const auto a = LeeArchivoTraspaso(ruta, *aqui, &razon);
    if (!a) {
        p.message(QStringLiteral("No se puede aplicar el archivo de traspaso: ") + razon + u'.', ui::Icon::Warning);
        return false;
    }
    const int activa = G().SucursalActual;
    if (a->origen == activa) {
        p.message(QStringLiteral("La sucursal activa no es la que corresponde a recibir el traspaso, cambie la sucursal "
                                 "activa en 'Catalogos' y luego 'Sucursales'."),
                  ui::Icon::Warning);
        return false;
    }
    const QString clave = ClaveTraspaso(a->origen, a->salida, a->fecha);
    auto yaAplicado = [&] {
        p.message(QStringLiteral("Este traspaso ya se aplicó en esta sucursal (documento %1).").arg(a->docto), ui::Icon::Warning);
        return false;
    };
    const auto ya = TraspasoRegistrado(*aqui, a->docto, clave, a->fecha, &e);
    if (!ya) {
        p.message(QStringLiteral("No se puede aplicar el archivo de traspaso: ") + e.message, ui::Icon::Critical);
        return false;
    }
    // A transfer already booked here stops with a message; yaAplicado returns false.
    if (*ya) return yaAplicado();
    // Goods sent to the wrong branch are booked where they arrived, once the person says so; a
    // transfer enters one branch only, so one already booked at another branch enters nowhere else:
    // the file says where it was booked, and the branch files on this machine say where it was
    // booked before files kept that.
    auto noSePuede = [&](const QString& r) {
        p.message(QStringLiteral("No se puede aplicar el archivo de traspaso: ") + r + u'.', ui::Icon::Critical);
        return false;
    };
    auto enOtra = [&](const QString& sucursal) {
        p.message(TextoAplicadoEn(sucursal, a->docto), ui::Icon::Warning);
        return false;
    };
    // A mark naming this branch passes: an earlier run may have marked and then been stopped
    // before booking.
    const auto marca = AplicadoEn(ruta, &razon);
    if (!marca) return noSePuede(razon);
    if (marca->sucursal != 0 && marca->sucursal != activa) return enOtra(marca->nombre);
    const int otra = RecibidoEnOtraSucursal(a->docto, clave, a->fecha, a->origen, activa, &razon);
    if (otra < 0) return noSePuede(razon);
    if (otra > 0) return enOtra(nombre(otra));
    // A copy of the file made before this booking carries no mark: where the destination keeps its
    // data in another folder nothing here can reach it, so the person is told.
    if (a->destino != activa && p.question(PreguntaOtraSucursal(a->docto, nombre(a->destino), nombre(activa))) !=
                                    ui::Answer::Yes)
        return false;
    if (p.question(QStringLiteral("Se procesará el traspaso ") + a->texto + QStringLiteral(", desea seguir ?")) !=
        ui::Answer::Yes)
        return false;
    bool marcado = false;
    // The mark is written before the branch file so the file is claimed first; a mark by another
    // branch found at this point, written since the check above, still refuses.
    const auto duena = MarcaAplicado(ruta, activa, &marcado, &razon);
    if (!duena) return noSePuede(razon);
    if (duena->sucursal != activa) return enOtra(duena->nombre);
    const qint64 n = registraEntrada(*aqui, a->lineas, a->origen, activa, a->texto, a->docto, clave, a->fecha, p);
    if (n == venta::kYaRegistrado) return yaAplicado();
    // The mark is taken back only when this call wrote it and the key is confirmed absent; when
    // that check itself fails the mark stays.
    if (n == -1 && marcado) {
        // Nothing entered here (the booking rolled back): the file is free again.
        const auto entro = TraspasoRegistrado(*aqui, a->docto, clave, a->fecha, &e);
        if (entro && !*entro) QuitaAplicado(ruta, activa);
    }
    return n != -1;
}

// From the active (origin) branch, the entry is written straight into the destination's file on
// this machine; there is no transfer file, so only the key in that file guards against a second
// entry.
bool TraspasoDirecto(qint64 salida, int destino, ui::Prompts& p) {
    const int origen = G().SucursalActual;
    auto falla = [&](const QString& razon) {
        p.message(QStringLiteral("No se registró la entrada en la sucursal %1 (la salida %2 quedó guardada en esta "
                                 "sucursal; presione \"&Generar\" para intentarlo de nuevo): %3")
                      .arg(corto(destino)).arg(salida).arg(razon),
                  ui::Icon::Critical);
        return false;
    };
    db::Error e;
    db::Database* aqui = shell::BDSucursal(&e);
    if (!aqui) return falla(e.message);
    QString razon;
    const auto salidaT = LeeSalidaTraspaso(*aqui, salida, origen, &razon);
    if (!salidaT) return falla(razon);
    if (salidaT->destino != destino)
        return falla(QStringLiteral("la salida %1 es un traspaso hacia %2").arg(salida).arg(corto(salidaT->destino)));

    const QString ruta = RutaArchivoSucursal(corto(destino));
    // The short name is checked as well, since an unnamed destination gives no file path to use.
    if (corto(destino).isEmpty() || !QFileInfo(ruta).isFile()) return falla(QStringLiteral("no existe su archivo de datos"));
    db::OpenOptions op;
    op.password = shell::ClaveArchivos();
    op.centralPath = shell::RutaBDCodigos();
    op.createViews = false;
    // Opened with the shared file password and the central path, and without views, before the
    // approval below.
    auto alla = db::Database::open(ruta, op, &e);
    if (!alla) return falla(e.message);
    // The other branch's file is used here as its own terminal uses it: compared first.
    if (const QString no = shell::ApruebaParaUso(*alla, db::ProgramFile::Branch, ruta, p); !no.isEmpty())
        return falla(no);
    const QString& docto = salidaT->docto;
    const QString clave = ClaveTraspaso(origen, salida, salidaT->fecha);
    auto yaEsta = [&] {
        p.message(QStringLiteral("El traspaso %1 ya está registrado en la sucursal %2.").arg(docto, corto(destino)),
                  ui::Icon::None);
        return true;
    };
    const auto ya = TraspasoRegistrado(*alla, docto, clave, salidaT->fecha, &e);
    if (!ya) return falla(e.message);
    // Already registered counts as success: the message is informational and the call returns
    // true.
    if (*ya) return yaEsta();
    const qint64 n = registraEntrada(*alla, salidaT->lineas, origen, destino, salidaT->texto, docto, clave,
                                     salidaT->fecha, p);
    if (n == venta::kYaRegistrado) return yaEsta();
    // Any other failed booking reports that the exit stays saved here, so the person can try again
    // with Generar.
    if (n == -1) return falla(QStringLiteral("no se pudo guardar la entrada"));
    return true;
}

}  // namespace sucursales
