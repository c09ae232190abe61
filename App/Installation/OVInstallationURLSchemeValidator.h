// Makes the desktop hand the application's URL schemes ("orvane", "orvanecollab") to this installation:
// the desktop entry "com.orvane.OrvaneConnect.desktop" starts the program with the URLs (Exec ... %U; it
// also declares the Office document types), and the user's mimeapps.list names that entry as the default
// for both x-scheme-handler types. The package installs that entry for its program in the system's
// applications folder; for a program elsewhere (a build folder) the check writes a hidden one in the
// user's applications folder. For the package's program it writes none: under the same name a user's
// entry hides the system's one, and with it the application's menu item. A hidden entry it wrote there
// before is removed. Files are written only when their content differs; other entries of mimeapps.list
// are kept as they are. It never stops the start: failures are logged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Installation/OVInstallationValidatorProtocol.h"

// Immutable after construction.
class OVInstallationURLSchemeValidator : public OVInstallationValidatorProtocol {
public:
    static constexpr const char* kDesktopEntryName = "com.orvane.OrvaneConnect.desktop";
    static constexpr const char* kProgramName = "OrvaneConnect";
    static constexpr const char* kSchemes[] = {"orvane", "orvanecollab"};
    // The Office documents the open-file manager takes over while double-click co-editing is on; the
    // entry declares them so that the desktop can hand them over (as "file" URLs: Exec ... %U).
    static constexpr const char* kOfficeDocumentTypes[] = {
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        "application/vnd.openxmlformats-officedocument.presentationml.presentation",
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "application/vnd.ms-excel.sheet.macroEnabled.12"};

    // The user's desktop entries folder ($XDG_DATA_HOME/applications, default ~/.local/share/applications),
    // default-application list ($XDG_CONFIG_HOME/mimeapps.list, default ~/.config/mimeapps.list) and the
    // system's desktop entries folders (the "applications" folder of each of $XDG_DATA_DIRS, default
    // /usr/local/share:/usr/share) unless given; nothing is written where no home is known.
    explicit OVInstallationURLSchemeValidator(std::optional<std::filesystem::path> applicationsFolder = std::nullopt,
                                              std::optional<std::filesystem::path> mimeAppsListPath = std::nullopt,
                                              std::optional<std::vector<std::filesystem::path>> systemApplicationsFolders = std::nullopt);

    // Writes the entry and the defaults when the program is installed in the bundle folder. Always true.
    bool validate(const OVInstallationContext& context, OVInstallationValidatorCommandsCollector& collector) override;

    // The desktop entry for the program; none when its path cannot be written in an Exec line (a line
    // break or a control character).
    static std::optional<std::string> desktopEntry(const std::filesystem::path& program);
    // The list with both schemes' defaults set to the entry in [Default Applications] (the section is
    // added when missing); every other line unchanged.
    static std::string mimeAppsListWithDefaults(const std::string& list);
    // True when a system folder holds the entry with an Exec line that starts this program (the package's).
    bool systemEntryStarts(const std::filesystem::path& program) const;
    // True for an entry this check wrote (hidden, with its own comment), not a user's own.
    static bool isOwnHiddenEntry(const std::string& entry);

private:
    // Set once in the constructor; empty: not known.
    const std::filesystem::path m_applicationsFolder;
    const std::filesystem::path m_mimeAppsListPath;
    const std::vector<std::filesystem::path> m_systemApplicationsFolders;
};
