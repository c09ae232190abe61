// General notifications the application publishes to every client, and the test that tells which calls
// and notifications carry secrets in their parameters.
#pragma once

#include <string_view>

// Stateless name table.
struct OVGeneralEvent {
    static constexpr std::string_view loglevelChanged = "loglevel_changed";
    static constexpr std::string_view languageChanged = "language_changed";
    static constexpr std::string_view connectionStatusChange = "connection_status_change";
    static constexpr std::string_view preferencesChanged = "preferences_changed";
    static constexpr std::string_view fileSystemInfo = "filesystem_info";

    // True exactly for "drives_tokenChanged" and "drives_details" (exact, case-sensitive comparison):
    // their parameters carry tokens, so logs name the call without its parameters.
    static bool isInformationSensitiveFor(std::string_view name);
};
