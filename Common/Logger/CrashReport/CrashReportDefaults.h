// The part of the user defaults the crash-report code uses: values by key and observation of one key.
// The app-group suite is shared by the application, the file-system daemons and the file-manager
// extension; a write by one process reaches the observers of the others.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class CrashReportDefaults {
public:
    using Observer = std::function<void(const std::optional<nlohmann::json>& value)>;

    virtual ~CrashReportDefaults() = default;
    virtual std::optional<nlohmann::json> objectForKey(const std::string& key) = 0;
    virtual void setObject(const std::string& key, const nlohmann::json& value) = 0;
    virtual void removeObjectForKey(const std::string& key) = 0;
    // Calls the observer with the current value and then with every new value, one call at a time and
    // in the order the values were stored (on a thread of the implementation's choosing). The
    // observation ends when the returned token is released; a call already under way may still finish.
    virtual std::shared_ptr<void> observe(const std::string& key, Observer observer) = 0;
};
