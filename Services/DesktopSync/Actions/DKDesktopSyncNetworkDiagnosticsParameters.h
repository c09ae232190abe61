// The three targets of the engine's network diagnostics; a value not set is sent as "".
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Value type.
struct DKDesktopSyncNetworkDiagnosticsParameters {
    std::string connectivityCheckTroubleshootApiEndpoint;
    std::string connectivityCheckTroubleshootIP;
    std::string connectivityCheckTroubleshootPublicDomain;

    nlohmann::json parameters() const
    {
        return {{"connectivityCheckTroubleshootApiEndpoint", connectivityCheckTroubleshootApiEndpoint},
                {"connectivityCheckTroubleshootIP", connectivityCheckTroubleshootIP},
                {"connectivityCheckTroubleshootPublicDomain", connectivityCheckTroubleshootPublicDomain}};
    }
};
