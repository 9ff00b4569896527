#include "printing/reporte.h"

#include "platform/report/progress.h"
#include "platform/report/records.h"
#include "platform/report/totals.h"
#include "platform/ui/sesion.h"
#include "printing/envio.h"
#include "shell/conexion.h"
#include "shell/estado.h"
#include "shell/rutinas_bd.h"

#include <QDialog>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace printing {
namespace {

report::Request& ultima() {
    static report::Request r;
    return r;
}

quint64& corridas() {
    static quint64 n = 0;
    return n;
}

bool& guardaFilas() {
    static bool guarda = false;
    return guarda;
}

// The run whose request ultima() holds.
quint64& ultimaCorrida() {
    static quint64 n = 0;
    return n;
}

// What a report window's failed print names: the caller's document, else the report by its title.
print::DocumentoImpreso MensajeDeVentana(const SolicitudReporte& s) {
    print::DocumentoImpreso d = s.documento;
    if (d.documento.isEmpty())
        d.documento = s.titulo.trimmed().isEmpty() ? QStringLiteral("El reporte")
                                                   : QStringLiteral("El reporte \"%1\"").arg(s.titulo.trimmed());
    if (d.grabado.isEmpty() || d.reimpresion.isEmpty())
        d.reimpresion = QStringLiteral("Puede imprimir de nuevo con Imprimir... de esta ventana.");
    return d;
}

}  // namespace

report::Formulas& FormulasReporte() {
    static report::Formulas f;
    return f;
}

void LimpiaFormulas() {
    FormulasReporte().clear();
}

void BorraFormulas() {
    FormulasReporte().clear();
}

bool ExisteArchivo(const QString& ruta, ui::Prompts& prompts) {
    if (!report::findFile(ruta).isEmpty())
        return true;
    prompts.message(report::missingFileMessage(ruta), ui::Icon::None);
    return false;
}

QString RutaPlantilla(const QString& archivo) {
    const QString ruta = QDir(shell::RutaReportes()).filePath(archivo);
    const QString enDisco = report::findFile(ruta);
    return enDisco.isEmpty() ? ruta : enDisco;
}

QString ColumnasLeidas(const QStringList& necesarias, const QStringList& otras, const QStringList& plantillas) {
    QSet<QString> muestran;
    for (const QString& p : plantillas) muestran.unite(report::fieldsRead(RutaPlantilla(p)).all);
    QStringList columnas = necesarias;
    for (const QString& c : otras)
        if (muestran.contains(c) && !columnas.contains(c)) columnas << c;
    return columnas.join(QStringLiteral(", "));
}

void EstableceImpresoraReporte(report::Request& solicitud, const QString& dispositivo) {
    if (!dispositivo.isEmpty())
        solicitud.printer = dispositivo;
}

std::optional<db::Rows> LeeEnPartes(db::Database& bd, const LectorBD& lector, const QString& sql,
                                    const QVariantList& valores, const QString& columna, const QString& numeros,
                                    db::Error* error) {
    const auto todos = bd.select(numeros, valores, error);
    if (!todos) return std::nullopt;
    const qsizetype cuantos = qsizetype(todos->size());
    const int partes = lector ? report::partsFor(cuantos, 4000) : 1;
    auto con = [&](const QString& condicion) { return QString(sql).replace(QStringLiteral("%1"), condicion); };
    if (partes == 1) return bd.select(con(QStringLiteral("1 = 1")), valores, error);
    // Each part from its first number up to the next part's: together they take every row, whatever
    // was saved between the readings.
    std::vector<QVariant> cortes;
    for (int k = 1; k < partes; ++k) cortes.push_back(todos->at(size_t(cuantos * k / partes)).value(0));
    auto parte = [&](int k, QString* condicion, QVariantList* suyos) {
        *suyos = valores;
        QStringList c;
        if (k > 0) {
            c << columna + QStringLiteral(" >= ?");
            *suyos << cortes[size_t(k - 1)];
        }
        if (k < partes - 1) {
            c << columna + QStringLiteral(" < ?");
            *suyos << cortes[size_t(k)];
        }
        *condicion = c.join(QStringLiteral(" AND "));
    };
    std::vector<std::optional<db::Rows>> leidas(static_cast<size_t>(partes));
    std::vector<db::Error> errores(static_cast<size_t>(partes));
    // The first part here on `bd`, each other one on a thread and a handle of its own, which it
    // opens, closes and alone uses; a cancel of the read reaches it as it reaches `bd`.
    LecturaEnCurso* enCurso = LecturaEnCurso::actual();
    report::inParts(partes, partes, [&](int k, qsizetype, qsizetype) {
        db::Error* e = &errores[size_t(k)];
        auto cancelada = [&] {
            db::fail(e, db::ErrorKind::Cancelled, QStringLiteral("Se canceló la lectura del reporte."));
        };
        // A stop before the part's query starts: no handle opened, no row read.
        if (enCurso && enCurso->parada()) return cancelada();
        std::unique_ptr<db::Database> suya;
        if (k > 0 && !(suya = lector(e))) return;
        db::Database& esta = k > 0 ? *suya : bd;
        if (k > 0 && enCurso && !enCurso->empieza(&esta)) return cancelada();
        QString condicion;
        QVariantList suyos;
        parte(k, &condicion, &suyos);
        leidas[size_t(k)] = esta.select(con(condicion), suyos, e);
        if (k > 0 && enCurso)
            enCurso->termina(&esta);
    });
    db::Rows filas;
    for (int k = 0; k < partes; ++k) {
        if (!leidas[size_t(k)]) {
            if (error) *error = errores[size_t(k)];
            return std::nullopt;
        }
        db::Rows& suyas = *leidas[size_t(k)];
        if (filas.empty()) {
            filas = std::move(suyas);
        } else {
            filas.reserve(filas.size() + suyas.size());
            std::move(suyas.begin(), suyas.end(), std::back_inserter(filas));
        }
        suyas = {};
    }
    return filas;
}

namespace {
thread_local LecturaEnCurso* enEsteHilo = nullptr;
}  // namespace

bool LecturaEnCurso::empieza(db::Database* bd, const std::atomic<bool>& parar) {
    if (parar)
        return false;
    return empieza(bd);
}

bool LecturaEnCurso::empieza(db::Database* bd) {
    // The flag first: a stop from now on reaches the handle whenever it comes.
    bd->stopWhen(&parada_);
    std::lock_guard<std::mutex> lock(m_);
    if (parada_) {
        bd->stopWhen(nullptr);
        return false;
    }
    bds_.push_back(bd);
    return true;
}

void LecturaEnCurso::termina(db::Database* bd) {
    bd->stopWhen(nullptr);
    std::lock_guard<std::mutex> lock(m_);
    std::erase(bds_, bd);
}

void LecturaEnCurso::interrumpe() {
    // A part that has not begun yet does not begin; each handle reads the flag before and while
    // it steps, and the one stepping now stops at once.
    std::lock_guard<std::mutex> lock(m_);
    parada_ = true;
    for (db::Database* bd : bds_)
        bd->interrupt();
}

LecturaEnCurso* LecturaEnCurso::actual() { return enEsteHilo; }

LecturaEnCurso::EnEsteHilo::EnEsteHilo(LecturaEnCurso* l) : antes(enEsteHilo) { enEsteHilo = l; }

LecturaEnCurso::EnEsteHilo::~EnEsteHilo() { enEsteHilo = antes; }

struct LecturaAdelantada::Estado {
    SolicitudReporte s;
    report::FieldsRead campos;
    std::function<std::unique_ptr<db::Database>(db::Error*)> lector;
    LecturaEnCurso lectura;
    std::atomic<bool> parar{false};
    std::mutex m;
    std::condition_variable cv;
    bool listo = false;
    Hecho hecho;

    void corre(const std::atomic<bool>& parar);
};

void LecturaAdelantada::prepara(const SolicitudReporte& s) {
    e_ = std::make_shared<Estado>();
    e_->s = s;
    e_->s.adelanto = nullptr;
    e_->campos = report::fieldsRead(RutaPlantilla(s.archivo));
    if (!s.filas && (s.lectura || !s.sql.isEmpty()))
        e_->lector = shell::LectorBDSucursal();
}

void LecturaAdelantada::corre(const std::atomic<bool>& parar) { e_->corre(parar); }

void LecturaAdelantada::Estado::corre(const std::atomic<bool>& parar) {
    Hecho h;
    if (s.filas) {
        h.filas = std::move(*s.filas);
    } else if (lector) {
        db::Error err;
        const auto bd = lector(&err);
        if (!bd) {
            h.fallo = QStringLiteral("No se pudo abrir la base de datos de la sucursal: ") + shell::TextoErrorBD(err);
        } else if (lectura.empieza(bd.get(), parar)) {
            std::optional<db::Rows> rows;
            {
                const LecturaEnCurso::EnEsteHilo suya(&lectura);
                rows = s.lectura ? s.lectura(*bd, &err) : bd->select(s.sql, s.valores, &err);
            }
            lectura.termina(bd.get());
            if (!parar && !rows)
                h.fallo = QStringLiteral("No se pudieron leer los datos del reporte: ") + shell::TextoErrorBD(err);
            else if (rows)
                h.filas = std::move(*rows);
        }
    }
    if (!parar && h.fallo.isEmpty()) {
        h.sinDatos = h.filas.empty() && !s.avisoSinDatos.isEmpty();
        if (!h.sinDatos && s.datos) {
            // The lines made of the rows carry only the fields the template shows.
            const report::OnlyFields soloLeidos(campos);
            s.datos(h.filas, h.datos);
            // The window keeps the lines as records, and the maps they were made as go now.
            report::Records::compact(h.datos);
        }
    }
    std::lock_guard<std::mutex> lock(m);
    hecho = std::move(h);
    listo = true;
    cv.notify_all();
}

void LecturaAdelantada::empieza(const SolicitudReporte& s) {
    prepara(s);
    arranca();
}

void LecturaAdelantada::arranca() {
    // The thread holds what it uses: it may outlive this object (see the destructor).
    hilo_.reset(QThread::create([e = e_] { e->corre(e->parar); }));
    hilo_->start();
}

void LecturaAdelantada::espera(const std::atomic<bool>& parar) {
    std::unique_lock<std::mutex> lock(e_->m);
    while (!e_->listo && !parar)
        e_->cv.wait_for(lock, std::chrono::milliseconds(20));
}

void LecturaAdelantada::interrumpe() {
    if (!e_) return;
    e_->parar = true;
    e_->lectura.interrumpe();
}

LecturaAdelantada::Hecho LecturaAdelantada::toma() {
    std::lock_guard<std::mutex> lock(e_->m);
    return std::move(e_->hecho);
}

LecturaAdelantada::~LecturaAdelantada() {
    if (hilo_) {
        interrumpe();
        report::waitOrLeave(std::move(hilo_));
    }
}

const report::Request& UltimaSolicitud() {
    return ultima();
}

void GuardaFilasLeidas(bool guarda) {
    guardaFilas() = guarda;
}

ResultadoReporte CorreReporte(const SolicitudReporte& s, ui::Prompts& prompts, QWidget* parent) {
    // The last run's rows go now, not after this run has read its own beside them.
    ultima() = report::Request();
    ultimaCorrida() = 0;
    const QString plantilla = RutaPlantilla(s.archivo);
    if (!ExisteArchivo(plantilla, prompts))
        return ResultadoReporte::SinPlantilla;

    if (s.permiso >= 0) {
        const bool tiene = s.permiso < static_cast<int>(G().PermisosUsuario.size()) &&
                           G().PermisosUsuario[static_cast<size_t>(s.permiso)];
        if (!tiene) {
            if (s.avisoPermiso)
                prompts.message(QStringLiteral("Usted no tiene acceso a esta parte del sistema."),
                                ui::Icon::Critical);
            return ResultadoReporte::SinPermiso;
        }
    }
    if (s.revisaSucursal && !QFileInfo(report::findFile(shell::RutaBDSucursal(G().SucursalActual)))
                                 .isFile()) {
        prompts.message(QStringLiteral("No se encontraron los archivos de datos para la sucursal."),
                        ui::Icon::Critical);
        return ResultadoReporte::SinSucursal;
    }
    if (s.parametros && !s.parametros())
        return ResultadoReporte::Cancelado;
    // A report the person asked for through a prompt holds a cancel from the prompt accepted to its
    // window or its last page: an Esc from then on stops the run, read at each step below. A menu
    // item that prompts itself, or runs several documents, holds one over all of them, which this
    // run shares. A document printed on its own (a sale's) keeps the keys typed meanwhile.
    std::optional<report::RunCancel> propia;
    if (s.parametros && !report::RunCancel::current())
        propia.emplace();
    report::RunCancel* const cancel = report::RunCancel::current();
    if (cancel && cancel->check())
        return ResultadoReporte::Cancelado;

    LimpiaFormulas();

    // The values every template may show; the report's own go on top of them.
    QVariantMap datos;
    datos.insert(QStringLiteral("NombreEmp"), G().NombreEmp);
    datos.insert(QStringLiteral("RazonSocial"), G().RazonSocial);
    datos.insert(QStringLiteral("RFCEmpresa"), G().RFCEmpresa);
    datos.insert(QStringLiteral("DireccionEmp"), G().DireccionEmp);

    // The query and the report's lines are made off this thread, on a handle of their own, while
    // the windows already open keep painting; Esc stops the wait. A read begun ahead is waited for.
    const std::shared_ptr<LecturaAdelantada> adelanto = s.adelanto ? s.adelanto : std::make_shared<LecturaAdelantada>();
    if (!s.adelanto)
        adelanto->prepara(s);
    // The work holds the read itself: a read that does not end soon after a stop is left to end
    // on its own (report::runAside).
    const bool completo = report::runAside(
        QStringLiteral("Leyendo los datos del reporte..."),
        [adelanto, propia = !s.adelanto](const std::atomic<bool>& parar) {
            if (propia)
                adelanto->corre(parar);
            else
                adelanto->espera(parar);
        },
        parent, [adelanto] { adelanto->interrumpe(); });
    // An Esc that came as the read ended opens no window and sends no page.
    if (!completo || (cancel && cancel->check()))
        return ResultadoReporte::Cancelado;
    LecturaAdelantada::Hecho leido = adelanto->toma();
    if (!leido.fallo.isEmpty()) {
        prompts.message(leido.fallo, ui::Icon::Critical);
        return ResultadoReporte::ErrorDatos;
    }
    if (leido.sinDatos) {
        prompts.message(s.avisoSinDatos, ui::Icon::None);
        return ResultadoReporte::SinDatos;
    }
    db::Rows filas = std::move(leido.filas);
    for (auto it = leido.datos.cbegin(); it != leido.datos.cend(); ++it)
        datos.insert(it.key(), it.value());

    report::Formulas& f = FormulasReporte();
    if (s.formulasEmpresa) {
        f.set(0, QStringLiteral("NombreEmpresa"), G().NombreEmp);
        const int suc = G().SucursalActual;
        const QString carpeta =
            suc >= 0 && suc < static_cast<int>(G().DescripcionC.size()) ? G().DescripcionC[suc] : QString();
        f.set(1, QStringLiteral("Sucursal"), QStringLiteral("Sucursal: ") + carpeta);
    }
    if (s.formulas)
        s.formulas(filas, f);

    // A fresh request each time: nothing of the report before carries over.
    report::Request r;
    r.templatePath = plantilla;
    r.title = s.titulo;
    r.formulas = f;
    r.data = std::move(datos);
    r.destination = s.destino;
    // A branch's printer is read when the window's Imprimir is clicked, not when it opened: the
    // report printer unless the report names another of the branch's.
    std::function<QString()> sucursal = s.impresoraSucursal;
    if (!sucursal && r.destination == report::Destination::Preview)
        sucursal = [] { return G().Printer2; };
    EstableceImpresoraReporte(r, s.impresora.isEmpty() && sucursal ? sucursal() : s.impresora);
    if (r.destination == report::Destination::Preview && s.impresora.isEmpty())
        r.printerNow = sucursal;
    if (r.destination == report::Destination::Preview)
        r.failureMessage = [d = MensajeDeVentana(s)](const QString& motivo) {
            QString texto = print::MensajeNoImpreso(d, motivo);
            // A document not just stored is printed again from the window that shows it.
            if (d.grabado.isEmpty()) texto += QLatin1Char(' ') + d.reimpresion;
            return texto;
        };
    r.pdfPath = s.archivoPdf;
    // What is read back shares the lines; the rows are in `r` alone.
    ultima() = r;
    r.rows = std::move(filas);

    QString error;
    const int abiertas = report::openPreviews().size();
    const bool hecho = s.salida ? s.salida(r, &error) : EnviaReporte(r, &error, ui::PadreDeSesion(parent));
    if (hecho && s.conservaFilas)
        *s.conservaFilas = guardaFilas() ? r.rows : std::move(r.rows);
    if (guardaFilas())
        ultima().rows = std::move(r.rows);
    r.rows = {};
    // The rows and what making the lines left are gone: their memory goes back now, not only once
    // the window closes.
    report::giveBackMemory();
    if (!hecho) {
        if (error.isEmpty())
            return ResultadoReporte::Cancelado;  // the person stopped it
        prompts.message(error, ui::Icon::Critical);
        return ResultadoReporte::ErrorReporte;
    }
    // The rows and lines kept for reading back go with the window that shows them.
    if (!s.salida && r.destination == report::Destination::Preview && report::openPreviews().size() > abiertas) {
        const quint64 corrida = ++corridas();
        ultimaCorrida() = corrida;
        QObject::connect(report::openPreviews().last(), &QObject::destroyed, [corrida] {
            if (ultimaCorrida() != corrida) return;
            ultima().rows = {};
            ultima().data = {};
        });
    }
    return ResultadoReporte::Hecho;
}

}  // namespace printing
