// The in-window confirmations of a window: a title, a message, a confirm and a cancel button. The window
// implements it with a dialog that opens without blocking; tests record the requests and answer them.
#pragma once

#include <functional>
#include <string>

struct Confirmation {
    std::string title;
    std::string message;
    std::string confirmTitle;
    std::string cancelTitle;
};

// Main queue only. At most one of the two actions runs, once, on the main queue; either may be empty.
class DialogCenter {
public:
    virtual ~DialogCenter() = default;
    virtual void showConfirmation(const Confirmation& confirmation, std::function<void()> confirmAction,
                                  std::function<void()> cancelAction) = 0;
    // The same with a check box of the option's text under the message; the confirm action hears whether
    // it was ticked. Without an implementation of its own a centre shows no check box (never ticked).
    virtual void showConfirmationWithOption(const Confirmation& confirmation, const std::string& option,
                                            std::function<void(bool optionTicked)> confirmAction, std::function<void()> cancelAction)
    {
        showConfirmation(
            confirmation, [confirmAction = std::move(confirmAction)] { if (confirmAction) confirmAction(false); },
            std::move(cancelAction));
    }
    // Whether a confirmation is open now.
    virtual bool isShowingConfirmation() const = 0;
};
