// The deliverable libraries loaded together into one program: every process-wide object (the main
// queue, the timer service, the log level and the shared loggers) resolves to one definition, in the
// platform or logging library, from the program and from every deliverable library; and a renewal that
// the locking library schedules on its default (main) queue runs when the program drives its main queue.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/Locking/LockingTestSupport.h"
#include "CQRS/WorkerPool.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Locking/FileLockingGateway.h"
#include "Modules/Download/Public/DownloadGateway.h"
#include "PartnerIntegrations/ResourceBundle.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimerService.h"
#include "Platform/Dispatch/MainQueue.h"

namespace {

using namespace std::chrono_literals;

struct ProcessWideSymbol {
    const char* description;
    void* address;           // as the program resolves it
    const char* definedIn;   // the one library that must define it
};

std::vector<ProcessWideSymbol> processWideSymbols()
{
    return {
        {"DispatchQueue::main", reinterpret_cast<void*>(&DispatchQueue::main), PLATFORM_FILE},
        {"DispatchQueue::global", reinterpret_cast<void*>(&DispatchQueue::global), PLATFORM_FILE},
        {"DispatchTimerService::shared", reinterpret_cast<void*>(&DispatchTimerService::shared), PLATFORM_FILE},
        {"MainQueue::drain", reinterpret_cast<void*>(&MainQueue::drain), PLATFORM_FILE},
        {"DispatchQueue::setUncaughtErrorHandler", reinterpret_cast<void*>(&DispatchQueue::setUncaughtErrorHandler),
         PLATFORM_FILE},
        {"Logging::level", reinterpret_cast<void*>(&Logging::level), LOGGER_FILE},
        {"Logging::sharedQueue", reinterpret_cast<void*>(&Logging::sharedQueue), LOGGER_FILE},
        {"Logger::sharedLogger", reinterpret_cast<void*>(&Logger::sharedLogger), LOGGER_FILE},
        {"DKLogger::globalLogLevel", reinterpret_cast<void*>(&DKLogger::globalLogLevel), LOGGER_FILE},
        {"DKLogger::sharedInstance", reinterpret_cast<void*>(&DKLogger::sharedInstance), LOGGER_FILE},
    };
}

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(ProcessWide, EveryLibraryResolvesEachProcessWideObjectToOneDefinition)
{
    // Referenced so that the program surely loads each deliverable library.
    ASSERT_NE(reinterpret_cast<void*>(&cqrs::WorkerPool::create), nullptr);
    ASSERT_NE(reinterpret_cast<void*>(&partnerkit::ResourceBundle::partnerKitBundle), nullptr);
    ASSERT_NE(reinterpret_cast<void*>(&locking::FileLockingGateway::create), nullptr);
    ASSERT_GT(sizeof(download::DownloadGateway), 0u);

    for (const auto* library : {CQRSKIT_FILE, DOWNLOAD_FILE, LOCKING_FILE, PARTNERKIT_FILE}) {
        SCOPED_TRACE(library);
        void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr) << "not loaded: " << library;
        for (const auto& symbol : processWideSymbols()) {
            SCOPED_TRACE(symbol.description);
            Dl_info info{};
            ASSERT_NE(dladdr(symbol.address, &info), 0);
            ASSERT_NE(info.dli_sname, nullptr);
            EXPECT_EQ(fileName(info.dli_fname), symbol.definedIn);
            // Looked up from the library: its own copy would be found before its dependencies'.
            EXPECT_EQ(dlsym(handle, info.dli_sname), symbol.address);
        }
        dlclose(handle);
    }
}

TEST(ProcessWide, ALevelSetByTheProgramIsTheLevelEveryLibraryReads)
{
    int before = DKLogger::globalLogLevel();
    DKLogger::setGlobalLogLevel(300);
    void* handle = dlopen(LOCKING_FILE, RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto* read = reinterpret_cast<int (*)()>(dlsym(handle, "_ZN8DKLogger14globalLogLevelEv"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read(), 300);
    DKLogger::setGlobalLogLevel(before);
    dlclose(handle);
}

TEST(ProcessWide, LockRenewalScheduledOnTheMainQueueRunsWhenTheProgramDrivesIt)
{
    using namespace locking;
    using namespace locking::test;
    ManualClock clock;
    auto executor = std::make_shared<FakeLockExecutor>();
    auto logger = std::make_shared<RecordingLogger>();
    // Renewal every 2 ms with a 90 s margin; the renewal timer queue is left to the library's default.
    FileLockingGatewayConfiguration configuration(0, 0.002s, 90s, 0.002s, 0s, 10s);
    FileLockingEnvironment environment{clock.provider(), nullptr, nullptr, nullptr};
    auto gateway = FileLockingGateway::create(executor, configuration, std::make_shared<RecordingListener>(), logger,
                                              nullptr, environment);
    gateway->resume();
    std::atomic<bool> locked{false};
    gateway->lockFile("/Docs/a.txt", nullptr, [&](auto result) { locked = result.has_value(); });
    ASSERT_TRUE(MainQueue::runUntil([&] { return locked.load(); }, 10s));

    clock.advance(300s);  // inside the renewing margin of the 360 s lock
    EXPECT_TRUE(MainQueue::runUntil([&] { return executor->count(FakeLockExecutor::Op::renew) >= 1; }, 10s))
        << "the renewal timer never ran on the program's main queue";
    gateway.reset();
    MainQueue::drain();
}

}  // namespace
