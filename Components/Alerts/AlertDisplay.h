// The one presenter interface: shows a message provider and answers the button that ended it. The
// application implements it with dialogs when a display is present; HeadlessAlertDisplay answers
// without windows.
#pragma once

#include <functional>

#include "Components/Alerts/MessageProvider.h"

// Main queue only (present, dismissCurrent and the completions).
class AlertDisplay {
public:
    // 1000 + the index of the pressed button, or MessageProvider::kAbortResponse.
    using Completion = std::function<void(int response)>;

    virtual ~AlertDisplay() = default;
    // Shows the message without blocking; a message already shown is ended first (its completion gets
    // kAbortResponse). `completion` (may be empty) is called exactly once.
    virtual void present(const MessageProvider& message, Completion completion) = 0;
    // Ends the message on screen, if any (its completion gets kAbortResponse).
    virtual void dismissCurrent() = 0;
};
