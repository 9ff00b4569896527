// What ctest itself lists for every registered test: each has its time limit, and each test of a
// test program runs with the environment that keeps it off this machine's printers and inside the
// temporary folder's pair of checks.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Prueba {
    QString nombre;
    QStringList orden;
    QJsonObject ajustes;  // property name -> value
};

std::vector<Prueba> Registradas(QString* error) {
    QProcess ctest;
    ctest.start(QStringLiteral(QUORVEL_CTEST),
                {QStringLiteral("--test-dir"), QStringLiteral(QUORVEL_COMPILACION), QStringLiteral("--show-only=json-v1")});
    std::vector<Prueba> pruebas;
    if (!ctest.waitForFinished(60000) || ctest.exitCode() != 0) {
        *error = QString::fromUtf8(ctest.readAllStandardError());
        return pruebas;
    }
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(ctest.readAllStandardOutput(), &e);
    if (e.error != QJsonParseError::NoError) {
        *error = e.errorString();
        return pruebas;
    }
    for (const QJsonValue& v : doc.object().value(QStringLiteral("tests")).toArray()) {
        Prueba p;
        p.nombre = v[QStringLiteral("name")].toString();
        for (const QJsonValue& a : v[QStringLiteral("command")].toArray()) p.orden << a.toString();
        for (const QJsonValue& a : v[QStringLiteral("properties")].toArray())
            p.ajustes.insert(a[QStringLiteral("name")].toString(), a[QStringLiteral("value")]);
        pruebas.push_back(p);
    }
    return pruebas;
}

QStringList Lista(const QJsonValue& v) {
    QStringList l;
    for (const QJsonValue& x : v.toArray()) l << x.toString();
    return l;
}

}  // namespace

TEST(TestSettings, EveryTestHasItsLimitAndEveryTestProgramItsEnvironment) {
    QString error;
    const std::vector<Prueba> pruebas = Registradas(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString programas = QStringLiteral(QUORVEL_COMPILACION "/bin/");
    int deProgramas = 0;
    bool yoMisma = false;
    for (const Prueba& p : pruebas) {
        SCOPED_TRACE(p.nombre.toStdString());
        // A program that was not built fails as its own test; what it would run is unknown.
        if (p.nombre.endsWith(QLatin1String("_NOT_BUILT"))) continue;
        yoMisma |= p.nombre == QLatin1String("TestSettings.EveryTestHasItsLimitAndEveryTestProgramItsEnvironment");
        const double limite = p.ajustes.value(QStringLiteral("TIMEOUT")).toDouble();
        EXPECT_GT(limite, 0);
        EXPECT_LE(limite, QUORVEL_LIMITE_PRUEBA);
        if (p.orden.isEmpty() || !p.orden.front().startsWith(programas)) continue;
        ++deProgramas;
        const QStringList entorno = Lista(p.ajustes.value(QStringLiteral("ENVIRONMENT")));
        for (const char* v : {"QT_QPA_PLATFORM=offscreen", "CUPS_SERVER=/dev/null/quorvel-pruebas-sin-cups.sock"})
            EXPECT_TRUE(entorno.contains(QLatin1String(v))) << v << " in " << entorno.join(' ').toStdString();
        EXPECT_EQ(entorno.filter(QRegularExpression("^(QUORVEL_BIN|QUORVEL_TEST_DATA|LSAN_OPTIONS)=.")).size(), 3)
            << entorno.join(' ').toStdString();
        EXPECT_EQ(Lista(p.ajustes.value(QStringLiteral("ENVIRONMENT_MODIFICATION"))),
                  (QStringList{"PRINTER=unset:", "LPDEST=unset:"}));
        EXPECT_EQ(Lista(p.ajustes.value(QStringLiteral("FIXTURES_REQUIRED"))), QStringList{"temporales"});
    }
    EXPECT_TRUE(yoMisma);  // the list is the one this test is part of
    EXPECT_GT(deProgramas, 0);
}
