// The crash-report code's view of a user-defaults suite: the standard suite of the process, or the
// app-group suite that the application, the file-system daemons and the file-manager extension share.
// Values are stored in the suite's property-list file; writes of other processes reach the observers
// through the suite's file watch (inotify).
#pragma once

#include <filesystem>
#include <memory>

#include "Common/Logger/CrashReport/CrashReportDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Error.h"
#include "Platform/UserDefaults/UserDefaults.h"

// Thread-safe: all methods. Observers run one at a time on the serial queue
// "com.orvane.crashreport.defaults", the first call with the current value included, so that each
// observer sees the values in the order they were stored.
class UserDefaultsCrashReportDefaults final : public CrashReportDefaults {
public:
    // An adapter over an open suite (for example the app-group suite of AppGroupDefaults).
    static std::shared_ptr<UserDefaultsCrashReportDefaults> create(std::shared_ptr<UserDefaults> defaults);
    // Opens the suite `suiteName` in `folder`; the suite's errors (an invalid name, an unusable folder).
    [[nodiscard]] static Expected<std::shared_ptr<UserDefaultsCrashReportDefaults>> open(
        std::string suiteName, std::filesystem::path folder = UserDefaults::defaultFolder());
    explicit UserDefaultsCrashReportDefaults(std::shared_ptr<UserDefaults> defaults);

    // None when the suite holds no value (and registers no default) for the key.
    std::optional<nlohmann::json> objectForKey(const std::string& key) override;
    // A value the suite cannot store (a JSON null inside it, ...) or a failed write leaves the stored
    // value as it was; the crash-report code treats both like an absent value at its next read.
    void setObject(const std::string& key, const nlohmann::json& value) override;
    void removeObjectForKey(const std::string& key) override;
    std::shared_ptr<void> observe(const std::string& key, Observer observer) override;

    const std::shared_ptr<UserDefaults>& userDefaults() const { return m_defaults; }

private:
    // Set once in the constructor.
    const std::shared_ptr<UserDefaults> m_defaults;
    const DispatchQueuePtr m_observerQueue;
};
