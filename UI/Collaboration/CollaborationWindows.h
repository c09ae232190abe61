// What the collaboration notification centre and the co-editing sessions ask of the windows: the
// co-editing dialog (also the message dialogs about a document), the session window and the plain
// confirmation the session window asks before it closes. Each opens without a modal loop and answers
// through its callbacks on the main queue. The Qt implementation is UI/Collaboration/Windows; without a
// display the centre has none and answers headless.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Components/Collaboration/CollaborationDialogPresentation.h"
#include "Components/Collaboration/CollaborationSessionViewModel.h"

// Main queue: all methods. Closing a window that is gone does nothing.
class CollaborationWindowHandle {
public:
    virtual ~CollaborationWindowHandle() = default;
    // Brings the window back (de-minimised, raised and active).
    virtual void restore() = 0;
    // Closes the window without asking anything.
    virtual void close() = 0;
};

class CollaborationSessionWindowHandle : public CollaborationWindowHandle {
public:
    // The window's content anew, over a new view model (the session's restart).
    virtual void setViewModel(std::shared_ptr<CollaborationSessionViewModel> viewModel) = 0;
    // While the close confirmation is up the window takes no clicks.
    virtual void setAcceptsMouseEvents(bool accepts) = 0;
};

// Main queue: all methods.
class CollaborationWindows {
public:
    // The check box's state when the dialog has one.
    using Outcome = std::optional<bool>;

    struct DialogAnswers {
        // The dialog's window is closed before either answer: confirm brings the index of the entry chosen in
        // the dropdown (none when the confirm button was clicked).
        std::function<void(std::optional<std::size_t> chosenEntry, Outcome outcome)> confirm;
        std::function<void(Outcome outcome)> cancel;  // may be empty
        std::function<void()> closed;                 // once, however the window closed
    };

    struct SessionWindowActions {
        std::weak_ptr<CollaborationSessionFlowDelegate> flow;  // the buttons' session
        std::function<bool()> shouldClose;                     // the close box: false keeps the window
        std::function<void()> willClose;                       // once, however the window closes
    };

    virtual ~CollaborationWindows() = default;

    virtual std::shared_ptr<CollaborationWindowHandle> showDialog(const CollaborationDialogPresentation& presentation,
                                                                  DialogAnswers answers) = 0;
    virtual std::shared_ptr<CollaborationSessionWindowHandle> showSessionWindow(std::shared_ptr<CollaborationSessionViewModel> viewModel,
                                                                                SessionWindowActions actions) = 0;
    // A plain confirmation (not registered): its window closes before either callback runs.
    virtual void showConfirmation(const std::string& title, const std::string& body, const std::string& confirmTitle,
                                  const std::string& cancelTitle, std::function<void()> confirm, std::function<void()> cancel) = 0;
};
