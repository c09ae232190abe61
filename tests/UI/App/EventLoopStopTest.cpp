// The application's Qt loop ends when asked, whatever its windows say: a dialog that refuses to close
// (every button accepts, so it has no escape) or a window that ignores its close must not keep the
// application running after the user chose to quit.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <QtGui/QCloseEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "tests/support/QtWidgetTests.h"

namespace {

class RefusesToClose final : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

TEST(QtEventLoopStop, EndsTheLoopEvenWhenOpenWindowsRefuseToClose)
{
    auto loop = offscreenApplicationLoop();
    ASSERT_TRUE(loop);
    enum class Open { alertWithoutEscape, windowIgnoringClose };
    for (auto open : {Open::alertWithoutEscape, Open::windowIgnoringClose}) {
        SCOPED_TRACE(open == Open::alertWithoutEscape ? "alert without escape" : "window ignoring close");
        std::unique_ptr<QWidget> window;
        if (open == Open::alertWithoutEscape) {
            auto box = std::make_unique<QMessageBox>();
            box->setText("Another alert");
            box->addButton("Disconnect and quit application", QMessageBox::AcceptRole);
            box->addButton("Keep", QMessageBox::AcceptRole);
            box->open();
            window = std::move(box);
        } else {
            window = std::make_unique<RefusesToClose>();
            window->show();
        }
        // A stop the windows keep from ending the loop is caught here: the safety closes the window and
        // asks again later, and the loop then ends too late.
        QTimer::singleShot(0, [&loop] { loop->stop(); });
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [&window, &loop] {
            window.reset();
            loop->stop();
        });
        // A loop that waited on the window ends only when the safety fires.
        constexpr auto kSafety = std::chrono::seconds(10);
        safety.start(kSafety);
        const auto started = std::chrono::steady_clock::now();
        loop->run();
        const auto took = std::chrono::steady_clock::now() - started;
        safety.stop();
        EXPECT_LT(took, kSafety / 2) << "the loop waited on the window";
        window.reset();
    }
    loop.reset();
}
