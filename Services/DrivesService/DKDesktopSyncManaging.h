// What the drives service asks of the external sync engine: keep its list of drives and their sync
// states in step. The engine's manager fills this in; NullDesktopSyncManager answers that no engine runs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"
#include "Platform/Error.h"

// Implementations: thread-safe; callbacks run on the manager's own queue, each request answers once.
class DKDesktopSyncManaging {
public:
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const Error& error)>;
    virtual ~DKDesktopSyncManaging() = default;
    // "add_drive" or "update_drive".
    virtual void updateDrive(const Drive& drive, const Token& token, const std::string& unsyncedContentLocation,
                             Success success, Failure failure) = 0;
    virtual void removeDrive(const Drive& drive, Success success, Failure failure) = 0;   // "remove_drive"
    virtual void mountDrive(const Drive& drive, Success success, Failure failure) = 0;    // "start_sync"
    virtual void unmountDrive(const Drive& drive, Success success, Failure failure) = 0;  // "stop_sync"
    virtual void triggerSync(const std::string& driveId, Success success, Failure failure) = 0;  // "trigger_sync"
    virtual bool isEngineRunning() const = 0;
};

// No sync engine: every request fails at once with "Sync engine is not running".
class NullDesktopSyncManager final : public DKDesktopSyncManaging {
public:
    static constexpr const char* kErrorDomain = "com.orvane.desktopSync";
    void updateDrive(const Drive&, const Token&, const std::string&, Success, Failure failure) override { fail(failure); }
    void removeDrive(const Drive&, Success, Failure failure) override { fail(failure); }
    void mountDrive(const Drive&, Success, Failure failure) override { fail(failure); }
    void unmountDrive(const Drive&, Success, Failure failure) override { fail(failure); }
    void triggerSync(const std::string&, Success, Failure failure) override { fail(failure); }
    bool isEngineRunning() const override { return false; }

private:
    static void fail(const Failure& failure)
    {
        if (failure)
            failure(Error::make(kErrorDomain, -1, "Sync engine is not running"));
    }
};
