// The texts the application left for the uninstaller: "uninstallerLocalization.plist" in the support
// folder, a dictionary of eight texts in the user's language that the application writes at every start.
// The uninstaller only reads it, before anything is removed.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

// The keys of the localization file.
namespace OVUninstallerLanguageKey {
inline constexpr const char* stillBeingUsedAlertMessage = "OVUninstallerStillBeingUsedAlertMessageLanguageKey";
inline constexpr const char* stillBeingUsedAlertInformation = "OVUninstallerStillBeingUsedAlertInformationLanguageKey";
inline constexpr const char* ok = "OVUninstallerOkLanguageKey";
inline constexpr const char* unableToUninstallMessage = "OVUninstallerUnableToUninstallMessageLanguageKey";
inline constexpr const char* failureDescription = "OVUninstallerAlertFailureDescriptionLanguageKey";
inline constexpr const char* failureReason = "OVUninstallerAlertFailureReasonLanguageKey";
inline constexpr const char* failureRecoverySuggestion = "OVUninstallerAlertFailureRecoverySuggestionLanguageKey";
inline constexpr const char* uninstalledSuccessfully = "OVUninstallerAlertUninstalledSuccessfullyLanguageKey";
}  // namespace OVUninstallerLanguageKey

// Immutable after construction; thread-safe: all methods.
class OVUninstallerLocalizationLoader {
public:
    static constexpr const char* kFileName = "uninstallerLocalization.plist";

    // path: the localization file (the support folder's kFileName).
    explicit OVUninstallerLocalizationLoader(std::filesystem::path path);

    // The file's dictionary; an empty dictionary when the file is missing, unreadable or not a
    // dictionary. Values that are not texts are left out.
    nlohmann::json loadLanguagePack() const;
    // The text under `key` in a loaded pack; empty when the pack has none.
    static std::string text(const nlohmann::json& pack, const char* key);

private:
    // Set once in the constructor.
    const std::filesystem::path m_path;
};
