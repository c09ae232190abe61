// The key texts of the user preferences dictionary. They are also the stored archive's format: several
// differ from their accessors' names ("pproxytype", "serverip", "pauthentication") and are read back by
// the same texts.
#pragma once

#include <array>

// Constants only.
struct OVPreferencesKeys {
    static constexpr const char* versionKey = "version";
    static constexpr const char* proxyEnabled = "proxy";
    static constexpr const char* proxyType = "pproxytype";
    static constexpr const char* proxyIP = "serverip";
    static constexpr const char* proxyPort = "serverport";
    static constexpr const char* authenticationRequired = "pauthentication";
    static constexpr const char* proxyUsername = "pusername";
    static constexpr const char* proxyPassword = "ppassword";
    static constexpr const char* maxUploadKBps = "maxUploadKBps";
    static constexpr const char* maxDownloadKBps = "maxDownloadKBps";
    static constexpr const char* debugLogging = "debuglogging";
    static constexpr const char* autoLaunch = "autoLaunch";
    static constexpr const char* collaborationSettings = "collaborationSettings";
    static constexpr const char* doubleClickCollaborationEnabled = "doubleClickCollaborationEnabled";

    // The fourteen keys in the order the dictionary representation is built.
    static constexpr std::array<const char*, 14> representationOrder = {
        debugLogging, autoLaunch, proxyEnabled, authenticationRequired, proxyType, proxyIP, proxyPort,
        proxyUsername, proxyPassword, maxUploadKBps, maxDownloadKBps, collaborationSettings, versionKey,
        doubleClickCollaborationEnabled};
};
