// User defaults kept in one JSON file, written atomically under an advisory lock, so that several
// processes can share a suite. Observers learn of writes of this process at once and of other
// processes' writes by a check of the file every half second.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>

#include "Common/Logger/CrashReport/CrashReportDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: all methods. Observers are called without the lock held.
class FileCrashReportDefaults : public CrashReportDefaults, public std::enable_shared_from_this<FileCrashReportDefaults> {
public:
    static constexpr auto kPollInterval = std::chrono::milliseconds(500);  // other processes' writes

    static std::shared_ptr<FileCrashReportDefaults> create(std::filesystem::path file);
    explicit FileCrashReportDefaults(std::filesystem::path file);

    std::optional<nlohmann::json> objectForKey(const std::string& key) override;
    void setObject(const std::string& key, const nlohmann::json& value) override;
    void removeObjectForKey(const std::string& key) override;
    std::shared_ptr<void> observe(const std::string& key, Observer observer) override;

private:
    struct Observation {
        std::string key;
        Observer observer;
        std::optional<nlohmann::json> lastSeen;
    };
    nlohmann::json readAll() const;
    void update(const std::function<void(nlohmann::json&)>& change);
    void notifyChanged();
    void schedulePoll();

    // Set once in the constructor.
    const std::filesystem::path m_file;
    const DispatchQueuePtr m_pollQueue;
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<Observation>> m_observations;
    int m_nextObservation = 0;
    bool m_polling = false;
};
