// User defaults and shared suites (app groups) as property-list files under the XDG config folder, one
// file per suite ("$XDG_CONFIG_HOME/Orvane/<suite>.plist"). Several processes may read and write one suite:
// every write takes an advisory lock, re-reads the file, applies its change and atomically replaces the
// file; every read notices a replaced file and reloads it. Observers learn of changed keys (from this or
// any other process, seen through inotify) on the dispatch queue they choose.
//
// Lock order: m_mutex, then the suite's lock file (flock). Files are written 0600, folders created 0700.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Error.h"
#include "Platform/PropertyList/PropertyList.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Observer callbacks run on the queue given with each observer; the internal
// diffing runs on a serial queue of its own ("com.orvane.userdefaults.<suite>").
class UserDefaults {
public:
    // Called with the key and its new value (null when the key was removed and has no registered default).
    using Observer = std::function<void(const std::string& key, const nlohmann::json& value)>;
    using ObserverToken = std::uint64_t;
    enum class Delivery { newValues, initialAndNewValues };

    static constexpr const char* kErrorDomain = "com.orvane.platform.userdefaults";
    static constexpr int kInvalidSuiteName = 1;
    static constexpr int kUnsupportedValue = 2;
    static constexpr int kFileError = 3;

    // "$XDG_CONFIG_HOME/Orvane", or "~/.config/Orvane" when the variable is unset or not absolute.
    static std::filesystem::path defaultFolder();
    // The suite `suiteName` in `folder` (created 0700 when missing). Suite names are file names: not empty,
    // no "/", not beginning with ".". Nothing else is checked until the first read.
    [[nodiscard]] static Expected<std::shared_ptr<UserDefaults>> create(std::string suiteName,
                                                                        std::filesystem::path folder = defaultFolder());
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Stores the value (any property-list value in PropertyList's JSON form); null removes the key.
    [[nodiscard]] Status setObject(const std::string& key, const nlohmann::json& value);
    [[nodiscard]] Status removeObject(const std::string& key);
    // Values answered for keys the file does not hold (kept in memory only).
    void registerDefaults(const nlohmann::json& defaults);
    // Re-reads the file now (reads already notice a replaced file; this also catches edits in place).
    void synchronize();

    // The stored value, else the registered default, else null.
    nlohmann::json objectForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Booleans, numbers (non-zero) and the texts "YES", "true" and "1" read as true.
    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::optional<nlohmann::json> dictionaryForKey(const std::string& key) const;
    std::optional<nlohmann::json> arrayForKey(const std::string& key) const;
    std::optional<PropertyList::Date> dateForKey(const std::string& key) const;
    std::optional<PropertyList::Bytes> dataForKey(const std::string& key) const;
    // Registered defaults overlaid by the stored values.
    nlohmann::json dictionaryRepresentation() const;

    const std::string& suiteName() const { return m_suiteName; }
    const std::filesystem::path& filePath() const { return m_path; }

    // Calls `observer` on `queue` whenever the value of `key` changes (every key when `key` is empty).
    // With initialAndNewValues it is first called once with the current value. A call already queued
    // may still run after removeObserver returns.
    ObserverToken addObserver(std::string key, DispatchQueuePtr queue, Observer observer,
                              Delivery delivery = Delivery::newValues);
    void removeObserver(ObserverToken token);

private:
    struct ObserverEntry {
        std::string key;
        DispatchQueuePtr queue;
        Observer observer;
    };

    UserDefaults(std::string suiteName, std::filesystem::path folder);

    // Reloads the cached values when the file was replaced or changed; true when it reloaded.
    bool refreshLocked(bool force) const REQUIRES(m_mutex);
    nlohmann::json effectiveValuesLocked() const REQUIRES(m_mutex);
    // Writes `change` into the file under the suite's lock.
    Status modify(const std::function<void(nlohmann::json&)>& change);
    void scheduleNotify() const;
    void notifyChanges() const;  // on m_notifyQueue
    void startWatcherIfNeeded();
    void watch();  // the watcher thread

    // Set once in the constructor.
    const std::string m_suiteName;
    const std::filesystem::path m_folder;
    const std::filesystem::path m_path;
    const std::filesystem::path m_lockPath;
    int m_wakeFd = -1;  // eventfd that ends the watcher thread

    // Guarded by m_mutex (mutable: reads refresh the cache).
    mutable Mutex m_mutex;
    mutable nlohmann::json m_stored GUARDED_BY(m_mutex) = nlohmann::json::object();
    mutable int m_loadedFd GUARDED_BY(m_mutex) = -1;  // the file last loaded, held open so its identity stays unique
    nlohmann::json m_registered GUARDED_BY(m_mutex) = nlohmann::json::object();
    std::map<ObserverToken, ObserverEntry> m_observers GUARDED_BY(m_mutex);
    ObserverToken m_nextToken GUARDED_BY(m_mutex) = 1;
    bool m_watcherStarted GUARDED_BY(m_mutex) = false;
    std::thread m_watcher GUARDED_BY(m_mutex);
    int m_inotifyFd = -1;  // set under m_mutex before the watcher starts, which reads it alone; closed after it ends

    // Only used on m_notifyQueue.
    mutable nlohmann::json m_lastNotified = nlohmann::json::object();

    // Last, so it is destroyed first: its pending tasks still see every other member.
    DispatchQueuePtr m_notifyQueue;
};
