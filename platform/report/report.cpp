/*
 * Turns a report request into a Rendered report and sends it to a PDF file or to a preview window.
 * The template file is found without regard to letter case. Its page comment and its header and
 * footer sections are cut out of it. Two maps are built: the single values that header and footer
 * see, and the full context that the body sees. Every part is parsed once so that a bad template
 * fails early. Preview windows are kept as guarded pointers, so a window that is deleted drops out
 * of the list. Windows still open are deleted when the program quits.
 */
#include "platform/report/report.h"

#include "platform/report/mustache.h"
#include "platform/report/pages.h"
#include "platform/report/preview.h"
#include "platform/report/records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>

namespace report {

namespace {

// QPointer entries turn null when their window is deleted; openPreviews() prunes them.
QList<QPointer<QDialog>>& previews() {
    static QList<QPointer<QDialog>> list;
    return list;
}

// The windows still open when the program quits go first, each waiting for its layout to stop:
// one with no parent window would otherwise outlive the objects its workers use.
void closeLeftOpen() {
    // The list is copied and emptied before any window is deleted, so the second of the two quit
    // hooks finds nothing left; deleting an entry that is already null does nothing.
    const auto open = previews();
    previews().clear();
    for (const auto& p : open)
        delete p.data();
}

// The static flag means the hooks are installed once. Both aboutToQuit and the post routine call
// closeLeftOpen, so cleanup runs whichever happens first.
void watchQuit() {
    static bool watching = false;
    if (watching || !QCoreApplication::instance())
        return;
    watching = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, closeLeftOpen);
    qAddPostRoutine(closeLeftOpen);
}

// Cuts the <!--tag--> ... <!--/tag--> section out of the text.
QString takeSection(QString& text, const QString& tag) {
    const QString open = QStringLiteral("<!--") + tag + QStringLiteral("-->");
    const QString close = QStringLiteral("<!--/") + tag + QStringLiteral("-->");
    // Both markers are matched without regard to case, and the closing one is searched for from
    // the opening one. If either is missing, the text is left untouched. For example,
    // "x<!--header-->H<!--/header-->y" returns "H" and leaves "xy".
    const qsizetype a = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (a < 0)
        return {};
    const qsizetype b = text.indexOf(close, a, Qt::CaseInsensitive);
    if (b < 0)
        return {};
    const QString inner = text.mid(a + open.size(), b - a - open.size());
    text.remove(a, b + close.size() - a);
    return inner;
}

// Only the first page comment is read. A size it does not know falls back to Letter.
PageSetup readPageSetup(QString& text) {
    PageSetup p;
    static const QRegularExpression re(QStringLiteral("<!--\\s*page\\b([^>]*)-->"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return p;
    const QString attrs = m.captured(1);
    static const QRegularExpression attr(QStringLiteral("(\\w+)\\s*=\\s*\"([^\"]*)\""));
    for (auto it = attr.globalMatch(attrs); it.hasNext();) {
        const auto a = it.next();
        const QString name = a.captured(1).toLower();
        const QString value = a.captured(2).trimmed();
        if (name == QLatin1String("size")) {
            const QString v = value.toLower();
            if (v == QLatin1String("a4"))
                p.kind = PageKind::A4;
            else if (v == QLatin1String("legal"))
                p.kind = PageKind::Legal;
            else if (v == QLatin1String("roll76"))
                p.kind = PageKind::Roll76;
            else
                p.kind = PageKind::Letter;
            // Roll76 sets 3 mm margins, but a margins attribute written after size replaces them,
            // and one written before is overwritten.
            if (p.kind == PageKind::Roll76)
                p.marginsMm = QMarginsF(3, 3, 3, 3);
        } else if (name == QLatin1String("margins")) {
            const QStringList parts = value.split(QLatin1Char(','));
            // Exactly four numbers are needed, or the default margins stay. QMarginsF takes left,
            // top, right, bottom, so "15,12,15,12" gives top 15, right 12, bottom 15 and left 12.
            // Text that is not a number reads as 0.
            if (parts.size() == 4) {
                // top, right, bottom, left as in CSS
                p.marginsMm = QMarginsF(parts[3].toDouble(), parts[0].toDouble(),
                                        parts[1].toDouble(), parts[2].toDouble());
            }
        }
    }
    // The comment is taken out of the text so that it never reaches the body.
    text.remove(m.capturedStart(), m.capturedLength());
    return p;
}

}  // namespace

QString findFile(const QString& path) {
    if (path.isEmpty())
        return {};
    const QFileInfo direct(path);
    if (direct.isFile())
        return direct.absoluteFilePath();
    // When the path is not a file as written, it is made absolute and walked from the root one
    // part at a time. A part is first tried exactly, then against the folder's entries without
    // regard to case, hidden ones included; the first match wins. So "reportes/venta.HTML" on disk
    // answers "Reportes/Venta.html".
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(direct.absoluteFilePath()));
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        QDir dir(current);
        const QString exact = dir.filePath(parts[i]);
        QString next;
        if (last ? QFileInfo(exact).isFile() : QFileInfo(exact).isDir()) {
            next = exact;
        } else {
            const auto filter = last ? QDir::Files : (QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& entry : dir.entryList(filter | QDir::Hidden)) {
                if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                    next = dir.filePath(entry);
                    break;
                }
            }
        }
        if (next.isEmpty())
            return {};
        current = next;
    }
    return current;
}

FieldsRead fieldsRead(const QString& path) {
    QFile f(findFile(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    // The name stops at '}', a space, '.', '!' or '>'. So "{{a.b}}" records "a", and comments and
    // partials ({{! or {{>) do not match at all.
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\s*([#^&/{]?)\\s*([^}\\s.!>]+)"));
    FieldsRead out;
    QStringList open;  // the sections around the tag
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString kind = m.captured(1), name = m.captured(2);
        if (kind == QLatin1String("/")) {
            // A closing tag pops a section only when it names the innermost open one; any other
            // closing tag is ignored.
            if (!open.isEmpty() && open.last() == name)
                open.removeLast();
            continue;
        }
        out.all.insert(name);
        // A name is recorded under every enclosing section, not only the innermost one.
        for (const QString& section : std::as_const(open))
            out.in[section].insert(name);
        if (kind == QLatin1String("#") || kind == QLatin1String("^")) {
            out.in[name];  // a section that reads no name is still one
            open << name;
        }
    }
    return out;
}

QString missingFileMessage(const QString& path) {
    return QStringLiteral("No se encontro el archivo: ") + path;
}

bool render(const Request& request, Rendered* out, QString* error) {
    const QString path = findFile(request.templatePath);
    if (path.isEmpty()) {
        if (error)
            *error = missingFileMessage(request.templatePath);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("No se pudo leer el archivo: ") + path;
        return false;
    }
    QString text = QString::fromUtf8(f.readAll());

    Rendered r;
    r.page = readPageSetup(text);
    r.headerTemplate = takeSection(text, QStringLiteral("header"));
    r.footerTemplate = takeSection(text, QStringLiteral("footer"));
    r.bodyTemplate = text;
    r.title = request.title;

    // The header and footer map holds the formulas, plus each data entry that listSize reports as
    // negative and that is not a map. hay_filas and titulo are inserted last, so they override
    // data entries of the same name.
    QVariantMap values = request.formulas.toMap();
    for (auto it = request.data.begin(); it != request.data.end(); ++it) {
        if (listSize(it.value()) < 0 && it.value().typeId() != QMetaType::QVariantMap)
            values.insert(it.key(), it.value());
    }
    values.insert(QStringLiteral("hay_filas"), !request.rows.empty());
    values.insert(QStringLiteral("titulo"), request.title);
    r.values = values;

    QVariantMap ctx = request.formulas.toMap();
    for (auto it = request.data.begin(); it != request.data.end(); ++it)
        ctx.insert(it.key(), it.value());
    // The rows reach the body as maps only when it reads them; most templates read the lines the
    // caller made of them.
    static const QRegularExpression readsRows(QStringLiteral("\\{\\{\\s*[#^&{/]?\\s*filas\\b"));
    // The text here is the body alone, with the page comment, header and footer already removed,
    // so only the body's own tags decide whether the rows are converted.
    if (text.contains(readsRows))
        ctx.insert(QStringLiteral("filas"), toVariant(request.rows));
    ctx.insert(QStringLiteral("hay_filas"), !request.rows.empty());
    ctx.insert(QStringLiteral("titulo"), request.title);
    // The window keeps its lines as records, whoever made them.
    Records::compact(ctx);
    r.context = ctx;
    // Each part is parsed against an empty map; errors arrive as std::exception. On failure *out
    // is left as it was.
    try {
        // Parses every part now, so a bad template fails here, before any window or job.
        mstch::render(r.bodyTemplate.toStdString(), mstch::map());
        mstch::render(r.headerTemplate.toStdString(), mstch::map());
        mstch::render(r.footerTemplate.toStdString(), mstch::map());
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("Error en la plantilla %1: %2").arg(path, QString::fromUtf8(e.what()));
        return false;
    }
    *out = std::move(r);
    return true;
}


bool run(const Request& request, QString* error, QWidget* parent) {
    Rendered rendered;
    if (!render(request, &rendered, error))
        return false;

    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };

    switch (request.destination) {
    case Destination::Pdf: {
        if (request.pdfPath.isEmpty())
            return fail(QStringLiteral("No se indico el archivo PDF del reporte."));
        // The PDF is laid out and painted synchronously here, with progress shown through print().
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(request.pdfPath);
        printer.setDocName(request.title);
        printer.setCreator(QStringLiteral("Quorvel"));
        Pages pages(rendered);
        return print(pages, &printer, error, parent);
    }
    // Printer is always refused; only the PDF and Preview cases do any work.
    case Destination::Printer:
        // The sending routine's (EnviaReporte): it alone says what a printer takes.
        return fail(QStringLiteral("El reporte no se imprimió: no se envió por la ruta de impresión."));
    case Destination::Preview: {
        watchQuit();
        // The open list is taken before the new window exists, so the offset is measured from the
        // last visible window.
        const QList<QDialog*> open = openPreviews();
        auto* dlg = new Preview(std::make_unique<Pages>(rendered), request.printer, parent);
        dlg->setFailureMessage(request.failureMessage);
        if (request.printerNow) dlg->setPrinterSource(request.printerNow);
        dlg->setWindowTitle(request.title.isEmpty() ? QStringLiteral("Reporte") : request.title);
        // Each window a step below and to the right of the last one, so none hides another.
        if (!open.isEmpty())
            dlg->move(open.last()->pos() + QPoint(32, 32));
        // Queued: after every other handler of the window's end has let go of what it kept (the
        // caller's rows and lines among them).
        QObject::connect(dlg, &QObject::destroyed, QCoreApplication::instance(), giveBackMemory, Qt::QueuedConnection);
        dlg->show();
        // The window is not waited for: run returns true once it is shown, and the list keeps it
        // for the quit cleanup.
        previews().append(dlg);
        return true;
    }
    }
    // Reached only for a destination value outside the three listed.
    return false;
}

QList<QDialog*> openPreviews() {
    QList<QDialog*> out;
    auto& list = previews();
    // Destroyed windows are pruned here. Hidden windows stay in the list but are not returned.
    list.removeAll(nullptr);
    for (const auto& p : list)
        if (p && p->isVisible())
            out.append(p);
    return out;
}

}  // namespace report
