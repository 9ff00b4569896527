#include "shell/descripcion_linea.h"

namespace shell {

bool EsGenerico(const QString& codigo, const QString& nombre)
{
    static const QString varios = QStringLiteral("VARIOS");
    return codigo.trimmed() == varios || nombre.trimmed() == varios;
}

QString DescripcionLinea(const TextosLinea& l, bool conNombre)
{
    if (EsGenerico(l.codigo, l.nombre)) {
        for (const QString& tecleado : {l.observacion, l.descripcion2})
            if (!tecleado.trimmed().isEmpty())
                return tecleado.trimmed();
    }
    const QString d = l.descripcion.trimmed();
    return d.isEmpty() && conNombre ? l.nombre.trimmed() : d;
}

QString DescripcionLinea(const db::Row& fila, bool conNombre)
{
    auto campo = [&](const char* nombre) {
        const QString n = QString::fromLatin1(nombre);
        return fila.has(n) ? fila.text(n) : QString();
    };
    return DescripcionLinea({campo("CodigodeBarras"), campo("Nombre"), campo("Descripcion"), campo("Observacion"),
                             campo("Descripcion2")},
                            conNombre);
}

}  // namespace shell
