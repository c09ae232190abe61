// The application's analytics over the fake cloud: a backend provider whose backends reach the fake
// cloud, a drives provider with a list the test changes, and a facade set up over a temporary events
// folder with a timer queue of its own.
#pragma once

#include <mutex>

#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"
#include "Services/AnalyticsService/Analytics.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace analyticstest {

// Every drive's backend reaches the same base URL (the fake cloud, or a closed port).
class FakeCloudBackendProvider final : public OVBackendProvider {
public:
    explicit FakeCloudBackendProvider(std::string baseURL, std::shared_ptr<Logger> logger)
        : m_baseURL(std::move(baseURL)), m_logger(std::move(logger))
    {
    }
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_backend) {
            auto configuration = std::make_shared<BackendConfiguration>(m_baseURL, HeaderMap{{"User-Agent", "test"}}, BackendType::cloud);
            std::vector<BackendMiddlewarePtr> chain{std::make_shared<RequestIdentificationBackendMiddleware>()};
            m_backend = BackendFactory::backend(configuration, chain, m_logger);
        }
        return m_backend;
    }
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive&, const SupportToken&) override { return nullptr; }

private:
    const std::string m_baseURL;
    const std::shared_ptr<Logger> m_logger;
    std::mutex m_mutex;
    std::shared_ptr<OVBackendService> m_backend;
};

class FixedDrives final : public OVDrivesProvider {
public:
    std::vector<std::shared_ptr<const Drive>> configuredDrives() const override
    {
        std::lock_guard lock(m_mutex);
        return m_drives;
    }
    void set(std::vector<std::shared_ptr<const Drive>> drives)
    {
        std::lock_guard lock(m_mutex);
        m_drives = std::move(drives);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const Drive>> m_drives;
};

inline constexpr const char* kDriveA = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
inline constexpr const char* kDriveB = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

inline std::shared_ptr<const Drive> makeDrive(const std::string& uuid, const std::string& device, const std::string& user)
{
    return Drive::make("Drive " + user, uuid, "/mnt/" + user, "/offline", user, "https://acme.example.invalid",
                       "acme.example.invalid", device, "/", 7);
}

// One facade over one events folder and one cloud address; rebuilt to model a restart.
class AnalyticsWorld {
public:
    explicit AnalyticsWorld(const std::filesystem::path& eventsFolder, std::string baseURL,
                            std::shared_ptr<FixedDrives> drives, AnalyticsRouterSettings settings = {})
        : m_logBackend(std::make_shared<RecordingLogBackend>()),
          m_logger(std::make_shared<Logger>(Logger::Backends{m_logBackend})),
          m_drives(std::move(drives))
    {
        settings.eventsFolder = eventsFolder;
        if (!settings.timerQueue)
            settings.timerQueue = DispatchQueue::createSerial("com.orvane.tests.analytics-timers");
        auto params = std::make_shared<AnalyticsExtendedParams>(
            AnalyticsExtendedParams::Params{{"os", "Linux"}, {"os_version", "12"}, {"client_version", "1.0_7"}, {"machine_name", "box"}},
            m_drives);
        m_analytics.setup(std::make_shared<FakeCloudBackendProvider>(std::move(baseURL), m_logger), m_drives, params, nullptr,
                          m_logger, settings);
    }

    Analytics& analytics() { return m_analytics; }
    // The records so far (delivered first: the logger hands them over on its own queue).
    RecordingLogBackend& log()
    {
        m_logger->flush();
        return *m_logBackend;
    }
    std::shared_ptr<Logger> logger() { return m_logger; }
    // Waits until every bucket's queue has run what was queued before (appends, checks and sends).
    void settle()
    {
        for (int round = 0; round < 3; ++round)
            for (const auto& pipeline : {m_analytics.router()->bigQueryPipeline(), m_analytics.router()->localEventsPipeline()})
                for (const auto& bucket : pipeline->buckets())
                    bucket->waitUntilIdle();
    }

private:
    std::shared_ptr<RecordingLogBackend> m_logBackend;
    std::shared_ptr<Logger> m_logger;
    std::shared_ptr<FixedDrives> m_drives;
    Analytics m_analytics;
};

inline std::shared_ptr<FileMissingAnalyticsEvent> fileMissing(const std::string& driveId, const std::string& file)
{
    return std::make_shared<FileMissingAnalyticsEvent>(FileMissingAnalyticsEvent::make(driveId, file, "e-" + file, 1));
}

inline std::shared_ptr<LocalReadAnalyticsEvent> localRead(const std::string& driveId, const std::string& path,
                                                          const std::string& app, AnalyticsDate date)
{
    auto event = std::make_shared<LocalReadAnalyticsEvent>();
    event->path = path;
    event->entryId = "entry-" + path;
    event->appName = app;
    event->driveId = driveId;
    event->startDate = date;
    event->endDate = date;
    event->count = 1;
    return event;
}

}  // namespace analyticstest
