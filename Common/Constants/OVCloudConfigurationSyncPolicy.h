// The three values of the cloud configuration's "syncSizePolicy" member.
#pragma once

// Name table; no state.
class OVCloudConfigurationSyncPolicy {
public:
    static constexpr const char* allow = "allow";
    static constexpr const char* ask = "ask";
    static constexpr const char* deny = "deny";
};
