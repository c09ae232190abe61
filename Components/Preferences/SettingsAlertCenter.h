// Where the settings window's models show their in-window alerts (saved, invalid input, sending
// outcomes). The window implements it over its alert line; tests record what was shown.
#pragma once

#include <string>

enum class SettingsAlertKind { info, warning, error };

struct SettingsAlert {
    std::string message;
    SettingsAlertKind kind = SettingsAlertKind::info;

    bool operator==(const SettingsAlert&) const = default;
};

// Main queue only.
class SettingsAlertCenter {
public:
    virtual ~SettingsAlertCenter() = default;
    // Shows the alert for the default time; never blocks.
    virtual void show(const SettingsAlert& alert) = 0;
};
