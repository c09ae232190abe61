// One system alert as plain data: texts, style, buttons in order and the identifier every button carries.
// The alerts factory builds it; a presenter shows it (AlertDisplay) and answers 1000 + the index of the
// button that ended it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"

struct AlertButton {
    std::string title;
    bool disabled = false;

    bool operator==(const AlertButton&) const = default;
};

// Value type: copy freely; no thread affinity.
struct MessageProvider {
    // The window system's styles, with their raw values.
    enum class AlertStyle : int { warning = 0, informational = 1, critical = 2 };
    // The answer for the first button; the second answers 1001, and so on.
    static constexpr int kFirstButtonResponse = 1000;
    // The answer when the alert ended without a button: it closed itself or a newer message replaced it.
    static constexpr int kAbortResponse = -1001;

    std::string messageText;
    std::string informativeText;
    std::optional<Error> error;  // kept for the caller, never shown
    AlertStyle alertStyle = AlertStyle::informational;
    std::optional<std::string> accessibilityIdentifier;
    std::vector<AlertButton> buttons;

    void addButtonWithTitle(std::string title, bool disable = false) { buttons.push_back({std::move(title), disable}); }
    // The buttons to show: the provider's, or the one default "OK" when it has none.
    std::vector<AlertButton> effectiveButtons() const;
};
