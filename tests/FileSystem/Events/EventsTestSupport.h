// Shared pieces of the cloud-event tests: a process-wide log recorder, a recording volume link and an
// events API answered from memory.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logger/DKLogger.h"
#include "FileSystem/Events/FinderUpdater.h"
#include "FileSystem/Events/REDEventServiceAPI.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/WaitFor.h"

// Every record of the shared logger, at every level, for this test process.
inline RecordingLogBackend& eventLogs()
{
    static std::shared_ptr<RecordingLogBackend> backend = [] {
        auto recording = std::make_shared<RecordingLogBackend>();
        DKLogger::setGlobalLogLevel(DKLoggerLevelVerbose);
        DKLogger::sharedInstance()->addBackend(recording);
        return recording;
    }();
    return *backend;
}

inline std::string flushedLogText()
{
    DKLogger::sharedInstance()->flush();
    return eventLogs().text();
}

// Waits (bounded) until the condition holds, looking again every millisecond.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    return waitFor(condition, timeout, std::chrono::milliseconds(1));
}

// Records the volume paths the Finder updater asks to invalidate.
class RecordingInvalidation {
public:
    FinderUpdater::Invalidate link()
    {
        return [this](const std::string& path) -> Status {
            {
                std::lock_guard lock(m_mutex);
                m_paths.push_back(path);
            }
            m_changed.notify_all();
            return {};
        };
    }
    std::vector<std::string> paths() const
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }
    bool contains(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end();
    }
    std::size_t count(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(std::count(m_paths.begin(), m_paths.end(), path));
    }
    // Waits until the path was invalidated at least `times` times in all.
    bool waitFor(const std::string& path, std::size_t times = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            return static_cast<std::size_t>(std::count(m_paths.begin(), m_paths.end(), path)) >= times;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_paths;
};

// An events API answered from memory: a fixed discovery answer and recorded events requests.
class MemoryEventServiceAPI final : public REDEventServiceAPI {
public:
    std::optional<nlohmann::json> getEventServiceUrl() override
    {
        std::lock_guard lock(mutex);
        ++discoveries;
        return discovery;
    }
    Expected<nlohmann::json> requestEventInfo(std::int64_t from, std::int64_t to, const std::string& workgroupId) override
    {
        std::lock_guard lock(mutex);
        ranges.push_back({from, to});
        lastWorkgroupId = workgroupId;
        if (failures > 0) {
            --failures;
            return std::unexpected(Error::make("test", 500, "the service failed"));
        }
        return nlohmann::json{{"payload", payload}};
    }

    std::mutex mutex;
    std::optional<nlohmann::json> discovery;
    nlohmann::json payload = nlohmann::json::array();
    int failures = 0;
    int discoveries = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    std::string lastWorkgroupId;
};
