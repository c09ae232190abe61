// A fake cloud over a temporary folder and the daemon's backend dispatcher in front of a real backend
// to it, with the dispatcher's log recorded.
#pragma once

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/LoggingBackendDispatcherMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/Strategies/CloudStrategiesSupervisor.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/WaitFor.h"

namespace transfers::test {

using namespace std::chrono_literals;
inline constexpr auto kWait = 20s;  // bound of every wait; reached only when a test fails

// The cast drops whatever is below a millisecond, so a timeout of 1500us is passed on as 1ms.
inline bool waitUntil(const std::function<bool()>& predicate, std::chrono::steady_clock::duration timeout = kWait)
{
    return waitFor(predicate, std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
}

// Gives each test a folder, cloud and dispatcher of its own, built in SetUp and released in
// TearDown. A derived fixture calls this SetUp first, and this TearDown last, after dropping its
// own references to the dispatcher.
class DispatcherFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id plus test name keep test processes running side by side apart; the removal
        // below clears what an aborted run with the same id left.
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-transfers-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "root/Docs");
        std::filesystem::create_directories(m_dir / "local");
        writeCloudFile("Docs/a.txt", "hello world");
        auto cloud = fakecloud::FakeCloud::start({m_dir / "root"});
        // A failed assertion returns from this function only, leaving m_dispatcher null, so a
        // derived SetUp has to check HasFatalFailure() before it goes on.
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        auto configuration = std::make_shared<BackendConfiguration>(m_cloud->baseURL(), HeaderMap{{"User-Agent", "test"}},
                                                                    BackendType::cloud);
        // The backend's own logger has no log backends, so m_log receives only what is logged
        // through m_logger.
        m_backend = BackendFactory::backend(configuration, {}, std::make_shared<Logger>(Logger::Backends{}));
        m_log = std::make_shared<RecordingLogBackend>();
        m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
        m_dispatcher = std::make_shared<BackendDispatcher>(std::make_unique<CloudStrategiesSupervisor>(m_backend));
        m_dispatcher->use(std::make_shared<LoggingBackendDispatcherMiddleware>(m_logger));
    }
    void TearDown() override
    {
        // Released from the user down to what it uses: the dispatcher's strategies were built on
        // the backend, which talks to the cloud, which serves the folder removed last.
        m_dispatcher.reset();
        m_backend.reset();
        m_cloud.reset();
        std::filesystem::remove_all(m_dir);
    }
    void writeCloudFile(const std::string& relative, const std::string& content)
    {
        // The temporary stream closes at the end of the statement, so the content is in the file
        // on return. The folder must already exist, since a stream creates none.
        std::ofstream(m_dir / "root" / relative, std::ios::binary) << content;
    }
    std::string cloudFile(const std::string& relative)
    {
        // A missing file reads as an empty string, just like an empty one.
        std::ifstream in(m_dir / "root" / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path writeLocalFile(const std::string& name, const std::string& content)
    {
        auto path = m_dir / "local" / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::vector<fakecloud::RecordedRequest> requestsTo(const std::string& path) { return m_cloud->requestsTo(path); }

    std::filesystem::path m_dir;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    BackendPtr m_backend;
    std::shared_ptr<RecordingLogBackend> m_log;
    std::shared_ptr<Logger> m_logger;
    std::shared_ptr<BackendDispatcher> m_dispatcher;
};

}  // namespace transfers::test
