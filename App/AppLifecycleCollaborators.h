// What the lifecycle handler needs of the application, filled by its services and its loop: the unsynced
// files of a drive (the sync-status service), the upload service and analytics stopped at the quit, and
// the delayed answer to the termination (the application loop).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "App/OrvaneApplication.h"
#include "Components/DriveOperationCoordinators/DKApplicationLifecycleHandler.h"
#include "Services/AnalyticsService/Analytics.h"
#include "Services/SyncStatusService/DKSyncStatusService.h"
#include "Services/UploadService/DKUploadService.h"

// Thread-safe as the sync-status service is.
class AppUnsyncedFiles final : public DKSyncStatusProviding {
public:
    explicit AppUnsyncedFiles(std::shared_ptr<DKSyncStatusService> service) : m_service(std::move(service)) {}
    std::uint64_t numberOfUnsyncedFiles(const std::string& driveId) override
    {
        const auto count = m_service ? m_service->numberOfUnsyncedFiles(driveId) : 0;
        return count > 0 ? static_cast<std::uint64_t>(count) : 0;
    }

private:
    const std::shared_ptr<DKSyncStatusService> m_service;
};

// The upload service at the quit: its failures and scheduled uploads are dropped.
class AppStoppableUploadService final : public DKStoppableService {
public:
    explicit AppStoppableUploadService(std::shared_ptr<DKUploadService> service) : m_service(std::move(service)) {}
    void stop() override
    {
        if (m_service)
            (void)m_service->stop();
    }

private:
    const std::shared_ptr<DKUploadService> m_service;
};

// The shared analytics at the quit: what can be sent is sent, the rest kept for the next start. The last
// send and `alongside` (the sync engine's end), each bounded on its own, run side by side: with a stalled
// service the quit waits for the longer of the two, not for one after the other. `sendsEndBy` answers,
// at the stop, when the last send is cut off at the latest (besides its own limit): the end after the
// display's loss has a bound of its own.
class AppStoppableAnalytics final : public DKStoppableService {
public:
    explicit AppStoppableAnalytics(std::function<void()> alongside = nullptr,
                                   std::function<std::chrono::steady_clock::time_point()> sendsEndBy = nullptr)
        : m_alongside(std::move(alongside)), m_sendsEndBy(std::move(sendsEndBy))
    {
    }
    void stop() override
    {
        std::thread other;
        if (m_alongside)
            other = std::thread(m_alongside);
        Analytics::sharedInstance().stop(m_sendsEndBy ? m_sendsEndBy() : std::chrono::steady_clock::time_point::max());
        if (other.joinable())
            other.join();
    }

private:
    const std::function<void()> m_alongside;
    const std::function<std::chrono::steady_clock::time_point()> m_sendsEndBy;
};

// The application loop's delayed answer; `application` must outlive the handler's use of it (it runs the
// main queue on which the answer arrives).
class AppTerminationReply final : public DKTerminationReplying {
public:
    explicit AppTerminationReply(OrvaneApplication* application) : m_application(application) {}
    void replyToApplicationShouldTerminate(bool shouldTerminate) override
    {
        if (m_application)
            m_application->replyToApplicationShouldTerminate(shouldTerminate);
    }

private:
    OrvaneApplication* const m_application;
};
