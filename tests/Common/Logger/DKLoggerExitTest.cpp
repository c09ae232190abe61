// The shared logger while the process exits: work still running on the global queue (which lives as long
// as the process) may log after main has returned, while static objects are destroyed; the shared
// instance must still be there for it. Each run is a process of its own (a death test re-executing this
// binary): the shared instance holds records a slow backend has not written yet when the process exits,
// and other threads go on logging through the shared instance (a test's tear-down may have removed it,
// so the next record makes a new one).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Common/Logger/DKLogger.h"
#include "Common/Logger/DKLoggerBackendProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

constexpr int kLoggingThreads = 4;
constexpr int kRecordsPerThread = 2000;  // bounded: the process exits long before

class SlowBackend final : public DKLoggerBackendProtocol {
public:
    void logMessage(const std::string&, int, const nlohmann::json&, const char*, const char*, int) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
};

[[noreturn]] void exitWhileTheGlobalQueueLogs()
{
    DKLogger::setGlobalLogLevel(DKLoggerLevelVerbose);
    DKLogger::sharedInstance()->addBackend(std::make_shared<SlowBackend>());
    for (int record = 0; record < 200; ++record)
        DKLogVerbose("Waiting for the slow backend", nullptr);
    static std::atomic<int> started{0};
    for (int thread = 0; thread < kLoggingThreads; ++thread)
        DispatchQueue::global()->async([] {
            ++started;
            for (int record = 0; record < kRecordsPerThread; ++record) {
                DKLogVerbose("Still working while the process exits", nullptr);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    while (started.load() < kLoggingThreads)
        std::this_thread::yield();
    std::exit(0);
}

// Appends each record's message as a line of its file, slowly: records queue up behind it.
class SlowFileBackend final : public DKLoggerBackendProtocol {
public:
    explicit SlowFileBackend(std::string path) : m_path(std::move(path)) {}
    void logMessage(const std::string& message, int, const nlohmann::json&, const char*, const char*, int) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (std::FILE* file = std::fopen(m_path.c_str(), "a")) {
            std::fprintf(file, "%s\n", message.c_str());
            std::fclose(file);
        }
    }

private:
    std::string m_path;
};

constexpr int kRecordsBeforeExit = 100;

[[noreturn]] void exitRightAfterLogging(const std::string& path)
{
    DKLogger::setGlobalLogLevel(DKLoggerLevelVerbose);
    DKLogger::sharedInstance()->addBackend(std::make_shared<SlowFileBackend>(path));
    for (int record = 0; record < kRecordsBeforeExit; ++record)
        DKLogVerbose("Logged before the exit", nullptr);
    std::exit(0);
}

}  // namespace

TEST(DKLoggerAtExit, RecordsQueuedBeforeTheExitReachTheBackends)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One name for the test and its re-executed child (each computes it); ctest runs one test a process.
    auto path = (std::filesystem::temp_directory_path() / "orvane-logger-exit-records.log").string();
    std::filesystem::remove(path);
    EXPECT_EXIT(exitRightAfterLogging(path), ::testing::ExitedWithCode(0), "");
    std::ifstream file(path);
    int lines = 0;
    for (std::string line; std::getline(file, line);)
        lines += line == "Logged before the exit" ? 1 : 0;
    EXPECT_EQ(lines, kRecordsBeforeExit);
    std::filesystem::remove(path);
}

TEST(DKLoggerAtExit, WorkOnTheGlobalQueueMayLogWhileTheProcessExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EXIT(exitWhileTheGlobalQueueLogs(), ::testing::ExitedWithCode(0), "");
    }
}
