/*
 * Works out the text shown for a sold line. TextosDe lifts five texts out of a row. TextoTecleado
 * yields typed text only for a generic line. DescripcionLinea falls back from that to the product
 * description, then optionally its name. ConCampo and ConDescripcionLinea return copies of rows
 * with that description written into a chosen column.
 */
#include "shell/descripcion_linea.h"

namespace shell {

bool EsGenerico(const QString& codigo, const QString& nombre)
{
    // The match is exact and case-sensitive after trimming: " VARIOS " matches, "Varios" does not.
    static const QString varios = QStringLiteral("VARIOS");
    return codigo.trimmed() == varios || nombre.trimmed() == varios;
}

QString TextoTecleado(const TextosLinea& l)
{
    // Observacion is tried before Descripcion2, and the first non-blank one is returned trimmed.
    if (EsGenerico(l.codigo, l.nombre))
        for (const QString& tecleado : {l.observacion, l.descripcion2})
            if (!tecleado.trimmed().isEmpty())
                return tecleado.trimmed();
    return {};
}

TextosLinea TextosDe(const db::Row& fila)
{
    auto campo = [&](const char* nombre) { return fila.text(QString::fromLatin1(nombre)); };
    return {campo("CodigodeBarras"), campo("Nombre"), campo("Descripcion"), campo("Observacion"), campo("Descripcion2")};
}

QString DescripcionLinea(const TextosLinea& l, bool conNombre)
{
    const QString tecleado = TextoTecleado(l);
    if (!tecleado.isEmpty())
        return tecleado;
    const QString d = l.descripcion.trimmed();
    // With description "" and name "Tornillo", conNombre true gives "Tornillo" and false gives "".
    return d.isEmpty() && conNombre ? l.nombre.trimmed() : d;
}

QString DescripcionLinea(const db::Row& fila, bool conNombre)
{
    // Such a row returns Cextra1 untrimmed, with no generic check.
    if (!fila.has(QStringLiteral("Descripcion2")) && fila.has(QStringLiteral("Cextra1")))
        return fila.text(QStringLiteral("Cextra1"));
    return DescripcionLinea(TextosDe(fila), conNombre);
}

db::Row ConCampo(const db::Row& fila, const QString& campo, const QVariant& valor)
{
    QStringList nombres;
    QVariantList valores;
    for (int i = 0; i < fila.count(); ++i) {
        nombres << fila.name(i);
        valores << fila.value(i);
    }
    // An existing column keeps its position and gets the new value; a missing one is appended
    // last.
    const int i = fila.indexOf(campo);
    if (i < 0) {
        nombres << campo;
        valores << valor;
    } else {
        valores[i] = valor;
    }
    return db::Row(nombres, valores);
}

db::Rows ConDescripcionLinea(const db::Rows& filas, const QString& campo, bool conNombre)
{
    db::Rows out;
    out.reserve(filas.size());
    for (const db::Row& f : filas)
        out.push_back(ConCampo(f, campo, DescripcionLinea(f, conNombre)));
    return out;
}

}  // namespace shell
