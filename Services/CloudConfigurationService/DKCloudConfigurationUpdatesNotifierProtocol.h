// The questions components ask about the accounts' cloud configurations, answered per drive or over all
// loaded drives, and the registration of observers that are told when the answers may have changed.
// Header only: components that only observe include this and need no link to the service.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesObserver.h"

// What a drive's "syncSizePolicy" says of a folder above the sync size limit.
enum class DKCloudConfigurationSyncSizePolicy : int { allow = 0, ask = 1, deny = 2 };

// Thread-safe: all methods. The per-drive answers come from the configuration stored for the drive's
// actual domain and user id; the defaults named below are the answers when none is stored.
class DKCloudConfigurationUpdatesNotifierProtocol {
public:
    using Seconds = std::chrono::duration<double>;

    virtual ~DKCloudConfigurationUpdatesNotifierProtocol() = default;

    // Adds the observer (held weakly: a freed observer drops out by itself), then calls its
    // cloudConfigurationUpdated once on the caller's thread, outside the notifier's lock.
    virtual void registerObserver(const std::weak_ptr<DKCloudConfigurationUpdatesObserver>& observer) = 0;

    // True when every loaded drive allows choosing the language; true with no loaded drive.
    virtual bool isLocalizationEnabled() = 0;
    // True when at least one loaded drive lets users mark folders for offline access.
    virtual bool canMarkFoldersForOfflineAccess() = 0;
    // False while any drive waits for its login, or with no loaded drive; else true when at least one
    // loaded drive's configuration does not allow the language choice.
    virtual bool canResetLocalization() = 0;

    virtual bool isVortiqAvailableForDrive(const Drive& drive) = 0;                 // default false
    virtual bool isConnectedFoldersEnabledForDrive(const Drive& drive) = 0;         // default true
    virtual Seconds localReadEventPeriodForDrive(const Drive& drive) = 0;           // default 0
    virtual std::optional<double> syncSizeLimitForDrive(const Drive& drive) = 0;    // default none
    // ask for "ask", deny for "deny" (exact text), allow otherwise and when none is stored.
    virtual DKCloudConfigurationSyncSizePolicy syncSizePolicyForDrive(const Drive& drive) = 0;
    virtual std::optional<std::string> connectivityCheckTroubleshootApiEndpointForDrive(const Drive& drive) = 0;
    virtual std::optional<std::string> connectivityCheckTroubleshootIPForDrive(const Drive& drive) = 0;
    virtual std::optional<std::string> connectivityCheckTroubleshootPublicDomainForDrive(const Drive& drive) = 0;
};
