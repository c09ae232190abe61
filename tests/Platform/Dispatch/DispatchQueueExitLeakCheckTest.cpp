// The leak check at the program's exit while a queue's worker waits for work. The worker keeps its idle
// record (and the allocation of the condition inside it) on its own stack, so the check finds that memory
// only by scanning the worker's stack. The sanitizer runtime of our compiler keeps the record of every
// thread that ended joinable under its kernel thread id, also once it was joined, and skips the stack of a
// later thread that the kernel gives the same id. Ids come round again at pid_max, soon on a machine that
// starts many processes (a build beside the tests): then a worker of a queue that lives to the exit shows
// as a leak, and the program exits with 1 after every test passed. The child below makes that happen at
// once by choosing the id the kernel hands out next (ns_last_pid).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"

namespace {

constexpr const char* kChildVariable = "ORVANE_DISPATCH_EXIT_LEAK_CHILD";
constexpr const char* kLastPidFile = "/proc/sys/kernel/ns_last_pid";
constexpr int kCannotChooseIds = 77;  // the child's exit status when the next id cannot be chosen
constexpr const char* kReusedMarker = "worker runs under an ended thread's id";

// Makes `id` the next id the kernel hands out (unless another process takes it first).
bool chooseNextId(pid_t id)
{
    std::ofstream file(kLastPidFile);
    file << id - 1;
    file.close();
    return !file.fail();
}

}  // namespace

// Run as a child process by the next test: a queue the program keeps to its exit has its worker under the
// id of a thread that ended (and was joined) before, and the program exits while the worker waits.
TEST(DispatchQueueExitLeakCheckChild, ExitsWhileAWorkerUnderAnEndedThreadsIdWaits)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs only as the child of AWorkerWaitingAtTheExitIsNoLeak";
    // Kept to the exit, as the queues are that the program owns for its whole life.
    static auto* kept = new std::vector<DispatchQueuePtr>;
    for (int attempt = 0; attempt < 20; ++attempt) {
        pid_t endedId = 0;
        std::thread ended([&endedId] { endedId = gettid(); });
        ended.join();
        if (!chooseNextId(endedId)) {
            std::fprintf(stderr, "cannot write %s: %s\n", kLastPidFile, std::strerror(errno));
            std::fflush(stderr);
            std::_Exit(kCannotChooseIds);
        }
        auto queue = DispatchQueue::createSerial("com.orvane.tests.exit-leak-check");
        kept->push_back(queue);
        std::promise<pid_t> worker;
        queue->async([&worker] { worker.set_value(gettid()); });
        const pid_t workerId = worker.get_future().get();
        if (workerId == endedId) {
            // The task has run: the worker goes back to wait for more, and the program ends meanwhile.
            queue->sync([] {});
            std::printf("%s %d\n", kReusedMarker, static_cast<int>(workerId));
            return;
        }
        // Another process took the id first: try again with a new one.
    }
    FAIL() << "no worker got the id of the thread that ended before it";
}

TEST(DispatchQueueExitLeakCheck, AWorkerWaitingAtTheExitIsNoLeak)
{
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the leak check runs only in sanitizer builds";
#endif
    TemporaryFolder folder;
    ChildProcess child;
    const auto report = folder.path() / "child.out";
    ASSERT_TRUE(startThisTestProgram(child, "DispatchQueueExitLeakCheckChild.ExitsWhileAWorkerUnderAnEndedThreadsIdWaits",
                                     environmentWith({std::string(kChildVariable) + "=1"}), report));
    const auto status = child.waitForExit(std::chrono::seconds(60));
    std::stringstream output;
    output << std::ifstream(report).rdbuf();
    ASSERT_TRUE(status.has_value()) << output.str();
    if (*status == kCannotChooseIds)
        GTEST_SKIP() << "the next thread id cannot be chosen here: " << output.str();
    EXPECT_NE(output.str().find(kReusedMarker), std::string::npos) << output.str();
    EXPECT_EQ(output.str().find("LeakSanitizer"), std::string::npos) << output.str();
    EXPECT_EQ(*status, 0) << output.str();
}
