// Makes the desktop hand the application's URL schemes ("orvane", "orvanecollab") to this installation:
// the desktop entry "com.orvane.OrvaneConnect.desktop" in the user's applications folder starts the
// program beside it with the URL (Exec ... %u), and the user's mimeapps.list names that entry as the
// default for both x-scheme-handler types. Files are written only when their content differs; other
// entries of mimeapps.list are kept as they are. It never stops the start: failures are logged.
#pragma once

#include <optional>
#include <string>

#include "App/Installation/OVInstallationValidatorProtocol.h"

// Stateless.
class OVInstallationURLSchemeValidator : public OVInstallationValidatorProtocol {
public:
    static constexpr const char* kDesktopEntryName = "com.orvane.OrvaneConnect.desktop";
    static constexpr const char* kProgramName = "OrvaneConnect";
    static constexpr const char* kSchemes[] = {"orvane", "orvanecollab"};

    // Writes the entry and the defaults when the program is installed in the bundle folder. Always true.
    bool validate(const OVInstallationContext& context, OVInstallationValidatorCommandsCollector& collector) override;

    // The desktop entry for the program; none when its path cannot be written in an Exec line (a line
    // break or a control character).
    static std::optional<std::string> desktopEntry(const std::filesystem::path& program);
    // The list with both schemes' defaults set to the entry in [Default Applications] (the section is
    // added when missing); every other line unchanged.
    static std::string mimeAppsListWithDefaults(const std::string& list);
};
