// Member names of the cloud configuration the service sends each drive. The texts are the service's own:
// case and the platform suffix "Mac" are part of them, and several differ from the property name.
#pragma once

#include <array>
#include <string_view>

// Name table; no state.
class OVCloudConfigurationKeys {
public:
    // The property name appears nowhere in this text, so a search for the one will not find the
    // other; the quoted text is what must match the received configuration.
    static constexpr const char* vortiqAvailable = "canStashlinkBeSourceForZd";
    static constexpr const char* offlineModeEnabled = "canUsersMarkFoldersForOfflineAccess";
    // The text has a plural "Notifications" where the property has the singular, so the text
    // cannot be derived from the property name.
    static constexpr const char* upgradeNotificationEnabled = "upgradeNotificationsEnabled";
    static constexpr const char* redEnabled = "redEnabled";
    static constexpr const char* netWarnings = "netWarnSettings";
    static constexpr const char* localizationEnabled = "localizationEnabled";
    static constexpr const char* entitledDomains = "entitledDomains";
    static constexpr const char* syncIntervalForFileExtensions = "syncIntervalForFileExtensions";
    static constexpr const char* maxFileSize = "maxFileSize";
    static constexpr const char* excludedExtensions = "excludedExtensions";
    static constexpr const char* sameSubnetPolicy = "tdp.subnet";
    static constexpr const char* disableOfflineLocking = "disableOfflineLocking";
    static constexpr const char* disablePrivateDirectoryLocking = "disablePrivateDirectoryLocking";
    // The suffix is in the text only. The two related members below carry no "Mac", so the suffix
    // cannot be added by a general rule.
    static constexpr const char* localReadEventsBlacklist = "localReadEventsBlacklistMac";
    static constexpr const char* localReadEventsEnabled = "localReadEventsEnabled";
    static constexpr const char* localReadEventPeriod = "localReadEventPeriod";
    static constexpr const char* connectedFoldersEnabled = "connectedFoldersEnabled";
    static constexpr const char* syncSizeLimit = "syncSizeLimit";
    // Its value is one of the texts in OVCloudConfigurationSyncPolicy: "allow", "ask" or "deny".
    static constexpr const char* syncSizePolicy = "syncSizePolicy";
    static constexpr const char* sentrySampleRate = "sentrySampleRateMac";
    static constexpr const char* maxConnectivityCheckFailures = "maxConnectivityCheckFailures";
    // The unit is in the text only: the value counts seconds.
    static constexpr const char* connectivityCheckTimeout = "connectivityCheckTimeoutSec";
    // This text is also the beginning of the four that follow, so keys have to be compared whole;
    // a prefix match would confuse them.
    static constexpr const char* connectivityCheckTroubleshoot = "connectivityCheckTroubleshoot";
    static constexpr const char* connectivityCheckTroubleshootApiEndpoint = "connectivityCheckTroubleshootApiEndpoint";
    static constexpr const char* connectivityCheckTroubleshootIP = "connectivityCheckTroubleshootIP";
    static constexpr const char* connectivityCheckTroubleshootPublicDomain = "connectivityCheckTroubleshootPublicDomain";
    static constexpr const char* connectivityCheckTroubleshootRunOnlyWithDisconnects = "connectivityCheckTroubleshootRunOnlyWithDisconnects";
    // This text and the next begin with a capital R, unlike the others in the table, so a
    // case-sensitive lookup with a small r misses them.
    static constexpr const char* recommendedChunkSize = "RecommendedChunkSize";
    static constexpr const char* recommendedChunkUploadFileSize = "RecommendedChunkUploadFileSize";

    // Lists each name above once, in the order of declaration. The size is written out: a
    // thirtieth entry without raising 29 does not compile, but removing an entry without lowering
    // it does, and leaves an empty string_view at the end.
    static constexpr std::array<std::string_view, 29> allKeys = {
        vortiqAvailable,
        offlineModeEnabled,
        upgradeNotificationEnabled,
        redEnabled,
        netWarnings,
        localizationEnabled,
        entitledDomains,
        syncIntervalForFileExtensions,
        maxFileSize,
        excludedExtensions,
        sameSubnetPolicy,
        disableOfflineLocking,
        disablePrivateDirectoryLocking,
        localReadEventsBlacklist,
        localReadEventsEnabled,
        localReadEventPeriod,
        connectedFoldersEnabled,
        syncSizeLimit,
        syncSizePolicy,
        sentrySampleRate,
        maxConnectivityCheckFailures,
        connectivityCheckTimeout,
        connectivityCheckTroubleshoot,
        connectivityCheckTroubleshootApiEndpoint,
        connectivityCheckTroubleshootIP,
        connectivityCheckTroubleshootPublicDomain,
        connectivityCheckTroubleshootRunOnlyWithDisconnects,
        recommendedChunkSize,
        recommendedChunkUploadFileSize,
    };
};
