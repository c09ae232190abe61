// The plain confirmation of the co-editing windows ("CollaborationConfirmation-Window"): a title, a body
// and two buttons, titled only (no close box); each button closes it and then runs its callback.
#pragma once

#include <functional>
#include <string>

#include <QLabel>
#include <QWidget>

#include "UI/Kit/Buttons/GenericActionButton.h"

// Main queue. Deletes itself when it closes.
class ConfirmationViewController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ConfirmationViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(const std::string& title, const std::string& body, const std::string& confirmTitle,
                                                               const std::string& cancelTitle, std::function<void()> confirm, std::function<void()> cancel)>;
    ConfirmationViewController(const std::string& title, const std::string& body, const std::string& confirmTitle,
                               const std::string& cancelTitle, std::function<void()> confirm, std::function<void()> cancel);

    GenericActionButton& confirmButton() const { return *m_confirmButton; }
    GenericActionButton& cancelButton() const { return *m_cancelButton; }

private:
    void answer(const std::function<void()>& callback);

    GenericActionButton* m_confirmButton;
    GenericActionButton* m_cancelButton;
    const std::function<void()> m_confirm;
    const std::function<void()> m_cancel;
    bool m_answered = false;
};
