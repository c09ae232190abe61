// The uninstaller's alert texts, kept among the application's own texts (table "Uninstaller"): the
// uninstaller cannot read the application's tables, so the application writes these, in the language it
// started with, into the uninstaller's localization file. Each text is looked up once and kept for the
// life of the process.
#pragma once

#include <string>

// Class operations only; thread-safe: all (each text is a function-local constant).
class UninstallerStrings {
public:
    UninstallerStrings() = delete;
    static constexpr const char* kTable = "Uninstaller";

    static const std::string& stillBeingUsedAlertMessage();
    static const std::string& stillBeingUsedAlertInformation();
    static const std::string& unableToUninstallMessage();
    static const std::string& failureDescription();
    static const std::string& failureReason();
    static const std::string& failureRecoverySuggestion();
    static const std::string& uninstalledSuccessfully();
};

using OVLocalizedUninstallerSrings = UninstallerStrings;
