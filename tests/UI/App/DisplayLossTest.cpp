// The application's Qt loop when the connection to its display breaks: Qt would end the process at once
// (the X server ended, as at a log-out); the loop runs its display-lost handler instead, the main queue
// runs on headless for the work the handler starts, and the process ends with the handler's status, also
// when the dead connection reports its error again during that work, when the loop had been told to stop
// just before the loss (a termination done as a log-out ends the X server), and when a task of the end
// never comes back (the end is bounded: the process still ends with the handler's status within 5 s of
// the loss, long before that task would). The loop runs in a second copy of this program over an X server of the test's own,
// which the test ends.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/QtEventLoop.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/OwnXServer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

// Xlib, under Qt's xcb platform: a round trip over the display's connection.
extern "C" int XSync(Display* display, int discard);

namespace {

constexpr const char* kChildFolderVariable = "ORVANE_DISPLAY_LOSS_FOLDER";  // set: this copy is the child
constexpr const char* kCaseVariable = "ORVANE_DISPLAY_LOSS_CASE";  // the Case, as a number
constexpr int kHandlersStatus = 42;  // not Qt's own (1) nor a crash's
constexpr int kLoopReturned = 3;
// How long the blocked task of the end would hold the main queue: far beyond the test's wait for the end.
constexpr auto kBlockedTaskHold = std::chrono::minutes(10);
constexpr auto kEndWait = std::chrono::seconds(60);
// The end after the display's loss, from the X server's end to the process's: whatever its tasks wait
// for. The watchdog's bound is below it, with room for noticing the loss and the exit.
constexpr auto kPromisedEnd = std::chrono::seconds(5);
static_assert(QtEventLoop::kEndAfterLossBound + std::chrono::milliseconds(500) < kPromisedEnd);

void writeMark(const std::string& folder, const std::string& name) { std::ofstream(folder + "/" + name) << "1"; }

enum class Case {
    lossOnly,            // the X server ends under the running loop
    furtherError,        // the end's own work meets the dead connection again
    stopAskedBeforeLoss,  // the loop was told to stop (the application's end was done) just before the loss
    blockedTask          // a task of the end never comes back (it waits on something that never comes)
};

// Xlib's round trip over the display's connection: once the X server has ended, the I/O error that makes
// Qt report the loss.
void syncWithTheDisplay()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), 0);
}

// The child: the application's loop over the display. Its handler starts two tasks on the main queue:
// with a further error, the first one uses the dead connection again through Xlib (as the end's work may:
// Qt's handler of Xlib's I/O error reports the break again and Xlib ends the process); the second one
// finishes the end. When the stop comes before the loss, a task tells the loop to stop, waits until the
// test has ended the X server and meets the loss there, before Qt's loop could take the stop; the handler
// then starts nothing, as the application's, whose end is done.
[[noreturn]] void runLoopUntilTheDisplayGoes(const std::string& folder, Case which)
{
    static int argc = 1;
    static char name[] = "OrvaneDisplayLossTests";
    static char* argv[] = {name, nullptr};
    auto loop = QtEventLoop::createIfDisplayReachable(argc, argv);
    if (!loop)
        std::exit(kLoopReturned + 1);
    auto* raw = loop.get();
    raw->setDisplayLostHandler([folder, raw, which] {
        writeMark(folder, "handler-ran");
        if (which == Case::stopAskedBeforeLoss)
            return kHandlersStatus;
        if (which == Case::furtherError)
            DispatchQueue::main()->async([folder] {
                writeMark(folder, "looked-again");
                syncWithTheDisplay();
            });
        if (which == Case::blockedTask) {
            DispatchQueue::main()->async([folder] {
                writeMark(folder, "blocked");
                std::this_thread::sleep_for(kBlockedTaskHold);
            });
            return kHandlersStatus;
        }
        DispatchQueue::main()->async([folder, raw] {
            writeMark(folder, "ran-after-loss");
            raw->stop();
        });
        return kHandlersStatus;
    });
    DispatchQueue::main()->async([folder, raw, which] {
        writeMark(folder, "running");
        if (which != Case::stopAskedBeforeLoss)
            return;
        // From inside Qt's loop (which watches Qt's messages), as the application's end runs there.
        QMetaObject::invokeMethod(
            qGuiApp,
            [folder, raw] {
                raw->stop();
                writeMark(folder, "stop-asked");
                (void)waitFor([&] { return std::filesystem::exists(std::filesystem::path(folder) / "x-ended"); },
                              std::chrono::seconds(60));
                syncWithTheDisplay();
            },
            Qt::QueuedConnection);
    });
    (void)loop->run();
    std::exit(kLoopReturned);
}

}  // namespace

class QtEventLoopDisplayLoss : public ::testing::TestWithParam<Case> {};

TEST_P(QtEventLoopDisplayLoss, TheHandlerRunsTheMainQueueAndEndsTheProcessWithItsStatus)
{
    if (const char* folder = std::getenv(kChildFolderVariable)) {
        const char* which = std::getenv(kCaseVariable);
        runLoopUntilTheDisplayGoes(folder, static_cast<Case>(which ? std::atoi(which) : 0));
    }

    TemporaryFolder folder;
    OwnXServer xServer;
    ASSERT_TRUE(xServer.start(folder.path()));
    ChildProcess child;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_TRUE(startThisTestProgram(child, std::string(test->test_suite_name()) + "." + test->name(),
                                     environmentWith({std::string(kChildFolderVariable) + "=" + folder.path().string(),
                                                      std::string(kCaseVariable) + "=" + std::to_string(static_cast<int>(GetParam())),
                                                      "DISPLAY=" + xServer.display(), "QT_QPA_PLATFORM=xcb",
                                                      "QT_XCB_GL_INTEGRATION=none"}),
                                     folder.path() / "child.txt"));
    const auto mark = GetParam() == Case::stopAskedBeforeLoss ? "stop-asked" : "running";
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(folder.path() / mark); }, std::chrono::seconds(60)))
        << "the child's loop did not run";
    xServer.end();
    const auto lost = std::chrono::steady_clock::now();
    writeMark(folder.path().string(), "x-ended");
    auto status = child.waitForExit(kEndWait);
    const auto ended = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lost);
    ASSERT_TRUE(status) << "the child did not end";
    RecordProperty("endMilliseconds", static_cast<int>(ended.count()));
    EXPECT_LT(ended, kPromisedEnd) << "the process ended " << ended.count() << " ms after the display's loss";
    EXPECT_EQ(*status, kHandlersStatus);  // Qt's own end gives 1
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "handler-ran"));
    if (GetParam() == Case::furtherError) {
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "looked-again"));
    }
    if (GetParam() == Case::blockedTask) {
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "blocked"));
    } else if (GetParam() != Case::stopAskedBeforeLoss) {
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "ran-after-loss")) << "the main queue did not run after the loss";
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, QtEventLoopDisplayLoss,
                         ::testing::Values(Case::lossOnly, Case::furtherError, Case::stopAskedBeforeLoss, Case::blockedTask),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             switch (info.param) {
                             case Case::lossOnly:
                                 return std::string("WithoutAFurtherError");
                             case Case::furtherError:
                                 return std::string("WithAFurtherErrorDuringTheEnd");
                             case Case::stopAskedBeforeLoss:
                                 return std::string("AfterTheLoopWasToldToStop");
                             case Case::blockedTask:
                                 return std::string("WhileATaskOfTheEndNeverComesBack");
                             }
                             return std::string();
                         });
