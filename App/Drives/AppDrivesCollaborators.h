// The application's small fillers of the drives side's collaborators until their owners exist: a desktop
// sync stand-in, the per-drive reconnect choices kept in the standard user defaults, the preferences the
// daemons receive, and the IPC server as the language settings' publisher.
#pragma once

#include <memory>
#include <string>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/UserInfo/DKUserPreferences.h"
#include "Components/DriveOperationCoordinators/DKUserDrivesPreferences.h"
#include "Components/UserPreferences/OVGeneralNotificationPublisher.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Services/DrivesService/DKDesktopSyncManaging.h"
#include "Services/DrivesService/DrivesCollaborators.h"

// No desktop-sync engine runs in this build. Mounting a drive does not depend on one, so the drives'
// requests are answered with an empty reply instead of a refusal; the engine reports itself not running.
// Thread-safe: stateless; answers at once on the caller's thread.
class AppNoSyncEngineManager final : public DKDesktopSyncManaging {
public:
    void updateDrive(const Drive&, const Token&, const std::string&, Success success, Failure) override { answer(success); }
    void removeDrive(const Drive&, Success success, Failure) override { answer(success); }
    void mountDrive(const Drive&, Success success, Failure) override { answer(success); }
    void unmountDrive(const Drive&, Success success, Failure) override { answer(success); }
    void triggerSync(const std::string&, Success success, Failure) override { answer(success); }
    bool isEngineRunning() const override { return false; }

private:
    static void answer(const Success& success)
    {
        if (success)
            success(nlohmann::json::object());
    }
};

// The per-drive reconnect flag in the standard user defaults, "<prefix>-<drive id>" (absent: yes).
// Thread-safe: each call is one read or write of the user defaults.
class AppUserDrivesPreferences final : public DriveReconnectPreferences {
public:
    static constexpr const char* kKeyPrefix = "OrvaneConnect-Drives-ShouldReconnect";

    // userDefaults may be null: every drive reconnects and nothing is stored.
    explicit AppUserDrivesPreferences(std::shared_ptr<UserDefaults> userDefaults) : m_userDefaults(std::move(userDefaults)) {}

    bool shouldReconnect(const Drive& drive) const override
    {
        if (!m_userDefaults)
            return true;
        auto value = m_userDefaults->objectForKey(keyFor(drive));
        return value.is_null() || m_userDefaults->boolForKey(keyFor(drive));
    }
    void setShouldReconnect(bool shouldReconnect, const Drive& drive) override
    {
        if (m_userDefaults)
            (void)m_userDefaults->setObject(keyFor(drive), shouldReconnect);
    }
    void removeShouldReconnectForDrive(const Drive& drive) override
    {
        if (m_userDefaults)
            (void)m_userDefaults->removeObject(keyFor(drive));
    }
    // Removes every stored flag (a fresh start), and no other key.
    void removeAllShouldReconnect()
    {
        if (!m_userDefaults)
            return;
        auto stored = m_userDefaults->dictionaryRepresentation();
        if (!stored.is_object())
            return;
        std::string prefix = std::string(kKeyPrefix) + "-";
        for (const auto& [key, value] : stored.items()) {
            if (key.starts_with(prefix))
                (void)m_userDefaults->removeObject(key);
        }
    }
    static std::string keyFor(const Drive& drive) { return std::string(kKeyPrefix) + "-" + drive.driveID(); }

private:
    const std::shared_ptr<UserDefaults> m_userDefaults;
};

// What the daemons receive in "drives_details": the preferences with the proxy password sealed.
// Thread-safe (the preferences are).
class AppBroadcastPreferences final : public DKUserPreferencesProviding {
public:
    explicit AppBroadcastPreferences(std::shared_ptr<DKUserPreferences> preferences) : m_preferences(std::move(preferences)) {}
    nlohmann::json dictionaryRepresentation() override
    {
        return m_preferences ? m_preferences->broadcastRepresentation() : nlohmann::json::object();
    }

private:
    const std::shared_ptr<DKUserPreferences> m_preferences;
};

// The IPC server as a general-notification publisher. Thread-safe (the server is).
class AppServerNotificationPublisher final : public OVGeneralNotificationPublisher {
public:
    explicit AppServerNotificationPublisher(std::weak_ptr<OrvaneDriveServer> server) : m_server(std::move(server)) {}
    bool publishNotification(const std::string& name, const nlohmann::json& params) override
    {
        auto server = m_server.lock();
        return server && server->publishNotification(DKIPCTransportGenericNotification(name, params));
    }

private:
    const std::weak_ptr<OrvaneDriveServer> m_server;
};
