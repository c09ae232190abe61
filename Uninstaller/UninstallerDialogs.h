// The uninstaller's dialogs, when it is started from the desktop (no terminal): each call shows one
// dialog and returns when the user has answered. The uninstaller has no window or event loop of its
// own, so each dialog runs its own loop; its whole run is these few questions.
#pragma once

#include <string>

// Main thread only. A QApplication is made on first use when the program has none.
class UninstallerDialogs {
public:
    enum class Kind { information, warning, critical };

    // Whether a display is there to show dialogs on (DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM set).
    static bool isAvailable();
    // Asks a yes/no question, with a check box below it unless its text is empty; true for yes. `checked`
    // is the box's answer (unchanged without a box).
    static bool confirm(const std::string& title, const std::string& question, const std::string& checkBoxText,
                        bool& checked, const std::string& yesButton, const std::string& noButton);
    // Shows a message with its informative text, details (shown on request; empty: none) and one button.
    static void inform(Kind kind, const std::string& title, const std::string& message, const std::string& information,
                       const std::string& details, const std::string& button);
};
