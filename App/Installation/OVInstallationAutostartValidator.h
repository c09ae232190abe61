// Keeps the login item pointing at this installation: when the user's autostart entry exists but starts
// an OrvaneLauncherHelper elsewhere (the programs moved, or an older installation wrote it), the entry is
// written again for this installation's helper (OVInstallationContext::program). An absent entry stays
// absent: launch at login is off. It never stops the start.
#pragma once

#include <optional>

#include "App/Installation/OVInstallationValidatorProtocol.h"

// Immutable after construction.
class OVInstallationAutostartValidator : public OVInstallationValidatorProtocol {
public:
    // autostartFolder: the user's autostart folder unless given.
    explicit OVInstallationAutostartValidator(std::optional<std::filesystem::path> autostartFolder = std::nullopt);

    // Rewrites a stale entry at once (no administrator rights needed, nothing queued). Always true.
    bool validate(const OVInstallationContext& context, OVInstallationValidatorCommandsCollector& collector) override;

private:
    // Set once in the constructor.
    const std::optional<std::filesystem::path> m_autostartFolder;
};
