// The tests' way of driving a modal window never leaves one open: whatever the steps do, the
// window goes and the action's wait ends, and what went wrong is a failure of the test.

#include "testutil.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

struct Fallo {
    bool fatal;
    std::string texto;
};

// Runs a modal dialog driven as `prepara` says and gathers the failures that reaches, instead of
// failing this test: the dialog's result and those failures.
std::pair<int, std::vector<Fallo>> DialogoConducido(const std::function<void()>& prepara) {
    ::testing::TestPartResultArray resultados;
    int resultado = -1;
    {
        ::testing::ScopedFakeTestPartResultReporter captura(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &resultados);
        prepara();
        QDialog d;
        d.setWindowTitle(QStringLiteral("Prueba"));
        resultado = d.exec();
    }
    std::vector<Fallo> fallos;
    for (int i = 0; i < resultados.size(); ++i)
        fallos.push_back({resultados.GetTestPartResult(i).fatally_failed(), resultados.GetTestPartResult(i).message()});
    return {resultado, fallos};
}

}  // namespace

TEST(VentanasModales, StepsThatFailOrForgetTheWindowCloseItAndFailTheTest) {
    // Steps that close it: no failure.
    auto [r, fallos] = DialogoConducido([] { testutil::EnVentanaModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); }); });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_TRUE(fallos.empty());

    // Steps that forget it.
    std::tie(r, fallos) = DialogoConducido([] { testutil::EnVentanaModal([](QWidget*) {}); });
    EXPECT_EQ(r, QDialog::Rejected);
    ASSERT_EQ(fallos.size(), 1u);
    EXPECT_FALSE(fallos[0].fatal);
    EXPECT_NE(fallos[0].texto.find("QDialog \"Prueba\" was still open after its steps: closed"), std::string::npos)
        << fallos[0].texto;

    // An assertion that fails inside the steps leaves them before their last click.
    std::tie(r, fallos) = DialogoConducido([] {
        testutil::EnVentanaModal([](QWidget* w) {
            ASSERT_EQ(w->windowTitle(), QStringLiteral("Otra"));
            static_cast<QDialog*>(w)->accept();
        });
    });
    EXPECT_EQ(r, QDialog::Rejected);
    ASSERT_EQ(fallos.size(), 2u);
    EXPECT_TRUE(fallos[0].fatal);
    EXPECT_NE(fallos[1].texto.find("was still open after its steps"), std::string::npos) << fallos[1].texto;

    // A modal window of another class than the steps expect.
    std::tie(r, fallos) = DialogoConducido([] {
        testutil::EnVentanaModal<QMessageBox>([](QMessageBox* m) { m->accept(); });
    });
    EXPECT_EQ(r, QDialog::Rejected);
    ASSERT_EQ(fallos.size(), 2u);
    EXPECT_NE(fallos[0].texto.find("the modal window is a QDialog, not a QMessageBox"), std::string::npos)
        << fallos[0].texto;
}

TEST(VentanasModales, NoModalWindowFailsTheTest) {
    ::testing::TestPartResultArray resultados;
    {
        ::testing::ScopedFakeTestPartResultReporter captura(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &resultados);
        testutil::EnVentanaModal([](QWidget*) { ADD_FAILURE() << "no steps without a window"; });
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(resultados.size(), 1);
    EXPECT_TRUE(std::string(resultados.GetTestPartResult(0).message()).ends_with("no modal window was open"))
        << resultados.GetTestPartResult(0).message();
}

// A modal window nobody drives is closed by the watch, which fails the running test.
TEST(VentanasModales, TheWatchClosesAWindowNobodyDrives) {
    QObject* vigia = testutil::VigilaVentanasModales(1);
    QElapsedTimer reloj;
    reloj.start();
    const auto [r, fallos] = DialogoConducido([] {});
    delete vigia;
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_LT(reloj.elapsed(), 5000);
    ASSERT_EQ(fallos.size(), 1u);
    EXPECT_NE(fallos[0].texto.find("QDialog \"Prueba\" stayed open 1 s: closed"), std::string::npos) << fallos[0].texto;
}
