// The in-window questions of a window: a confirmation (a title, a message, a confirm and a cancel button,
// perhaps a check box), and the progress of a long step (sending to support). The window implements it
// with dialogs that open without a nested event loop; tests record the requests and answer them.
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
    // A progress panel with the message until dismissProgress(). A centre of a window that runs no long
    // step shows none.
    virtual void showProgress(const std::string& message) {}
    virtual void dismissProgress() {}
    // A confirmation or a progress panel is shown.
    virtual bool isAnyDialogShown() const { return isShowingConfirmation(); }
};
