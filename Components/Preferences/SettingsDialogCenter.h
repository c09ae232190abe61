// Where the settings window's models ask the user (leave without saving, restart now) and show the
// progress of a long step (sending to support). The window implements it with in-window dialogs opened
// without a nested event loop; tests answer the questions themselves.
#pragma once

#include <functional>
#include <string>

struct SettingsConfirmation {
    std::string title;
    std::string message;
    std::string confirmTitle;
    std::string cancelTitle;
    std::function<void()> confirmAction;  // may be empty
    std::function<void()> cancelAction;   // may be empty
};

// Main queue only.
class SettingsDialogCenter {
public:
    virtual ~SettingsDialogCenter() = default;
    // Shows the question and returns at once; exactly one of the two actions runs later, on the main
    // queue, when the user answers.
    virtual void showConfirmation(SettingsConfirmation confirmation) = 0;
    // A progress dialog with the message until dismissProgress().
    virtual void showProgress(const std::string& message) = 0;
    virtual void dismissProgress() = 0;
    // True while a question or a progress dialog is shown.
    virtual bool isAnyDialogShown() const = 0;
};
