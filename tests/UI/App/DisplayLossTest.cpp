// The application's Qt loop when the connection to its display breaks: Qt would end the process at once
// (the X server ended, as at a log-out); the loop runs its display-lost handler instead, the main queue
// runs on headless for the work the handler starts, and the process ends with the handler's status, also
// when the dead connection reports its error again during that work. The loop runs in a second copy of
// this program over an X server of the test's own, which the test ends.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <fstream>
#include <string>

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
constexpr const char* kFurtherErrorVariable = "ORVANE_DISPLAY_LOSS_FURTHER_ERROR";  // "1": the end meets one
constexpr int kHandlersStatus = 42;  // not Qt's own (1) nor a crash's
constexpr int kLoopReturned = 3;

void writeMark(const std::string& folder, const std::string& name) { std::ofstream(folder + "/" + name) << "1"; }

// The child: the application's loop over the display, whose handler starts two tasks on the main queue.
// With a further error, the first one uses the dead connection again through Xlib (as the end's work
// may: Qt's handler of Xlib's I/O error reports the break again and Xlib ends the process); the second
// one finishes the end.
[[noreturn]] void runLoopUntilTheDisplayGoes(const std::string& folder, bool furtherError)
{
    static int argc = 1;
    static char name[] = "OrvaneDisplayLossTests";
    static char* argv[] = {name, nullptr};
    auto loop = QtEventLoop::createIfDisplayReachable(argc, argv);
    if (!loop)
        std::exit(kLoopReturned + 1);
    auto* raw = loop.get();
    raw->setDisplayLostHandler([folder, raw, furtherError] {
        if (furtherError)
            DispatchQueue::main()->async([folder] {
                writeMark(folder, "looked-again");
                if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
                    XSync(x11->display(), 0);
            });
        DispatchQueue::main()->async([folder, raw] {
            writeMark(folder, "ran-after-loss");
            raw->stop();
        });
        return kHandlersStatus;
    });
    DispatchQueue::main()->async([folder] { writeMark(folder, "running"); });
    (void)loop->run();
    std::exit(kLoopReturned);
}

}  // namespace

class QtEventLoopDisplayLoss : public ::testing::TestWithParam<bool> {};

TEST_P(QtEventLoopDisplayLoss, TheHandlerRunsTheMainQueueAndEndsTheProcessWithItsStatus)
{
    if (const char* folder = std::getenv(kChildFolderVariable)) {
        const char* further = std::getenv(kFurtherErrorVariable);
        runLoopUntilTheDisplayGoes(folder, further && std::string(further) == "1");
    }

    TemporaryFolder folder;
    OwnXServer xServer;
    ASSERT_TRUE(xServer.start(folder.path()));
    ChildProcess child;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_TRUE(startThisTestProgram(child, std::string(test->test_suite_name()) + "." + test->name(),
                                     environmentWith({std::string(kChildFolderVariable) + "=" + folder.path().string(),
                                                      std::string(kFurtherErrorVariable) + "=" + (GetParam() ? "1" : "0"),
                                                      "DISPLAY=" + xServer.display(), "QT_QPA_PLATFORM=xcb",
                                                      "QT_XCB_GL_INTEGRATION=none"}),
                                     folder.path() / "child.txt"));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(folder.path() / "running"); }, std::chrono::seconds(60)))
        << "the child's loop did not run";
    xServer.end();
    auto status = child.waitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(status) << "the child did not end";
    EXPECT_EQ(*status, kHandlersStatus);  // Qt's own end gives 1
    if (GetParam()) {
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "looked-again"));
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "ran-after-loss")) << "the main queue did not run after the loss";
}

INSTANTIATE_TEST_SUITE_P(Ends, QtEventLoopDisplayLoss, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("WithAFurtherErrorDuringTheEnd") : std::string("WithoutAFurtherError");
});
