// The application's Qt loop when the connection to its display breaks: Qt would end the process at once
// (the X server ended, as at a log-out); the loop runs its display-lost handler instead, the main queue
// runs on headless for the work the handler starts, and the process ends with the handler's status. The
// loop runs in a second copy of this program over an X server of the test's own, which the test ends.
#include <gtest/gtest.h>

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

namespace {

constexpr const char* kChildFolderVariable = "ORVANE_DISPLAY_LOSS_FOLDER";  // set: this copy is the child
constexpr int kHandlersStatus = 42;  // not Qt's own (1) nor a crash's
constexpr int kLoopReturned = 3;

void writeMark(const std::string& folder, const std::string& name) { std::ofstream(folder + "/" + name) << "1"; }

// The child: the application's loop over the display, whose handler finishes a task on the main queue.
[[noreturn]] void runLoopUntilTheDisplayGoes(const std::string& folder)
{
    static int argc = 1;
    static char name[] = "OrvaneDisplayLossTests";
    static char* argv[] = {name, nullptr};
    auto loop = QtEventLoop::createIfDisplayReachable(argc, argv);
    if (!loop)
        std::exit(kLoopReturned + 1);
    auto* raw = loop.get();
    raw->setDisplayLostHandler([folder, raw] {
        DispatchQueue::main()->async([folder, raw] {
            writeMark(folder, "ran-after-loss");
            raw->stop();
        });
        MainQueue::run();  // until the task's stop()
        return kHandlersStatus;
    });
    DispatchQueue::main()->async([folder] { writeMark(folder, "running"); });
    (void)loop->run();
    std::exit(kLoopReturned);
}

}  // namespace

TEST(QtEventLoopDisplayLoss, TheHandlerRunsTheMainQueueAndEndsTheProcessWithItsStatus)
{
    if (const char* folder = std::getenv(kChildFolderVariable))
        runLoopUntilTheDisplayGoes(folder);

    TemporaryFolder folder;
    OwnXServer xServer;
    ASSERT_TRUE(xServer.start(folder.path()));
    ChildProcess child;
    ASSERT_TRUE(startThisTestProgram(child, "QtEventLoopDisplayLoss.*",
                                     environmentWith({std::string(kChildFolderVariable) + "=" + folder.path().string(),
                                                      "DISPLAY=" + xServer.display(), "QT_QPA_PLATFORM=xcb",
                                                      "QT_XCB_GL_INTEGRATION=none"}),
                                     folder.path() / "child.txt"));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(folder.path() / "running"); }, std::chrono::seconds(60)))
        << "the child's loop did not run";
    xServer.end();
    auto status = child.waitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(status) << "the child did not end";
    EXPECT_EQ(*status, kHandlersStatus);  // Qt's own end gives 1
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "ran-after-loss")) << "the main queue did not run after the loss";
}
