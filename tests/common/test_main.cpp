#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "testutil.h"

// The spooler address every test process starts with; tests/CMakeLists.txt gives ctest the same.
constexpr char kSinSpooler[] = "/dev/null/quorvel-pruebas-sin-cups.sock";

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests never reach this machine's print system: its spooler is a socket nobody listens on
    // (a test that prints starts a cupsd of its own and points the process at it), no default
    // printer is named, and so Qt's print dialogs offer a file. Set before Qt loads its print
    // plugin and before any spooler call.
    qputenv("CUPS_SERVER", kSinSpooler);
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    // Temporary files go to the build tree's folder for them, which the test run finds empty
    // and must leave empty (this machine's /tmp is left alone); a process started here inherits it.
    if (QDir().mkpath(QStringLiteral(QUORVEL_TMP_PRUEBAS)))
        qputenv("TMPDIR", QUORVEL_TMP_PRUEBAS);
    // A branch with the print server on starts <application>/Plovix/tarvex. Tests that do not
    // choose an application folder get one whose server ends at once, never the real one built
    // beside the test programs.
    QTemporaryDir aplicacion(QDir::tempPath() + QStringLiteral("/quorvel-pruebas-XXXXXX"));
    if (qEnvironmentVariableIsEmpty("QUORVEL_HOME") && aplicacion.isValid()) {
        QDir(aplicacion.path()).mkpath(QStringLiteral("Plovix"));
        QFile servidor(aplicacion.filePath(QStringLiteral("Plovix/tarvex")));
        if (servidor.open(QIODevice::WriteOnly)) {
            servidor.write("#!/bin/sh\nexit 0\n");
            servidor.close();
            servidor.setPermissions(servidor.permissions() | QFile::ExeOwner | QFile::ExeUser);
        }
        qputenv("QUORVEL_HOME", QFile::encodeName(aplicacion.path()));
    }
    // Without a session's runtime folder Qt makes /tmp/runtime-<user> and leaves it there: each test
    // process gets its own (owner only, as Qt wants it), gone as the process ends.
    QTemporaryDir ejecucion(QDir::tempPath() + QStringLiteral("/quorvel-pruebas-XXXXXX"));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && ejecucion.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ejecucion.path()));
    QApplication app(argc, argv);
    // A modal window nobody closes would hold its test until the time limit kills it, saying
    // nothing of why: after two minutes it fails the test and goes.
    testutil::VigilaVentanasModales(120);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
