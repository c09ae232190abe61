// Stand-ins shared by the UI-action service's tests: a connection monitor the test switches, every
// drive's backend on the fake cloud, a presenter that records what the user would see, and the drives.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Services/UIActionService/DKUIActionServiceFactory.h"
#include "tests/support/WaitFor.h"

namespace uiactiontest {

// Ceiling for the waits in waitForLines; a test whose lines don't arrive fails after this instead
// of hanging.
constexpr auto kTimeout = std::chrono::seconds(10);

// One flag drives the online answers and the rest are constants: sync is enabled, nothing is
// unstable or limited, and no drive is listed offline, even while the flag is false. Flipping the
// flag calls nobody back, since the observe methods drop their callbacks, so code under test
// notices the change at its next query.
class Monitor final : public OVConnectionMonitorProtocol {
public:
    // Atomic because the test writes it while the service's queues may be reading it. It starts
    // online, so an offline test must clear it before acting.
    std::atomic<bool> connected{true};
    bool hasInternetConnection() const override { return connected; }
    bool isOnline() const override { return connected; }
    std::vector<std::string> offlineDrivesIds() const override { return {}; }
    bool isInterfaceEnabled() const override { return connected; }
    bool isSyncEnabled() const override { return true; }
    bool isAnyConnectionUnstable() const override { return false; }
    bool isConnectionUnstableForDriveId(const std::string&) const override { return false; }
    bool hasConnectionForDriveId(const std::string&) const override { return connected; }
    bool hasAnyConnectionForDriveId(const std::string&) const override { return connected; }
    bool hasLimitedConnectionForDriveId(const std::string&) const override { return false; }
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return token(); }
    ConnectionObservationTokenPtr observeAll(Callback) override { return token(); }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return token(); }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return token(); }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return token(); }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return token(); }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return token(); }

private:
    // Gives each observer a fresh, non-null token with an empty action: nothing was registered, so
    // there is nothing to undo when it goes.
    static ConnectionObservationTokenPtr token() { return std::make_shared<ConnectionObservationToken>([] {}); }
};

// Every drive's backend is the fake cloud's (plain HTTP on 127.0.0.1).
class Backends final : public OVBackendProvider {
public:
    // The one backend is built here and shared by all callers, so a test can't tell from the
    // backend which drive was asked for. The logger gets an empty set of log backends.
    explicit Backends(std::string baseURL)
        : m_backend(BackendFactory::backend(
              std::make_shared<BackendConfiguration>(baseURL, HeaderMap{{"User-Agent", "test"}}, BackendType::cloud), {},
              std::make_shared<Logger>(Logger::Backends{})))
    {
    }
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override { return m_backend; }
    // The support token is ignored: the caller gets the same backend object as from
    // backendForDrive.
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive&, const SupportToken&) override { return m_backend; }

private:
    std::shared_ptr<OVBackendService> m_backend;
};

// Records what the user would see, as lines: "notify <title> | <body>", "open <address>", "alert <message>
// | <informative>".
class Presenter final : public DKUIActionPresenting, public OVPasteboard, public DKUIActionSearchPresenting {
public:
    void postAccessWithSettings(const CopyLinkSettings& settings, const std::string& domain) override
    {
        add("notify " + settings.expirationTitle() + " | " + settings.expirationMessage(domain));
    }
    void postAccessWithLink() override { add("notify direct link"); }
    void postGoOnline() override { add("notify go online"); }
    void postUnableToCreateLink(const Error& error) override { add("notify link failed | " + error.localizedDescription()); }
    void postUnableToCreateDirectLink(const Error& error) override
    {
        add("notify direct link failed | " + error.localizedDescription());
    }
    void openAddress(const std::string& address) override { add("open " + address); }
    void showAlert(const std::string& message, const std::string& informative) override
    {
        add("alert " + message + " | " + informative);
    }
    void setString(const std::string& text) override { add("clipboard " + text); }
    // Dereferences the location's drive, so a search must carry one. Drive D1 and path /Docs give
    // "search D1 /Docs".
    void searchIn(const OVSearchLocation& location) override { add("search " + location.drive->driveID() + " " + location.path); }

    // Returns a copy made under the lock, so a test can walk the lines while the service is still
    // adding more.
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Lines are never cleared, so the count is cumulative: after two recorded lines, waiting for
    // one more means asking for 3. It accepts extra lines too; a test that needs an exact number
    // must compare lines() itself.
    bool waitForLines(size_t count) const
    {
        return waitFor([&] { return lines().size() >= count; }, kTimeout);
    }

private:
    // The presenting methods all record through here, so the lines stand in the order in which the
    // calls took the lock, whichever queue they came from.
    void add(std::string line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Set up before the service is made, then only read (the service reads it from its queues).
class Drives final : public DKUIActionDrivesSource {
public:
    // Copies the list but shares the Drive objects. No lock is taken, hence the rule that the
    // lists stay fixed once the service exists.
    std::vector<std::shared_ptr<Drive>> mountedDrives() const override { return drives; }
    // The configured drives: `configured` when set, else the mounted ones.
    std::vector<std::shared_ptr<Drive>> configuredDrives() const override { return configured.empty() ? drives : configured; }
    std::vector<std::shared_ptr<Drive>> drives;
    // An empty list counts as not set and falls back to the mounted drives.
    std::vector<std::shared_ptr<Drive>> configured;
};


}  // namespace uiactiontest
