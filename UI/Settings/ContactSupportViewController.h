// The contact-support form: the issue description and an optional phone number, Send, Cancel and the
// close button. While a send runs the form is locked; a successful send closes it. A close request from
// the Help page asks first when something was typed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "Components/Help/ContactSupportViewModel.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Main queue only. Owns its model. Shown over the Help page; `dismissed` runs once it closed.
class ContactSupportViewController final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ContactSupportViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<ContactSupportViewModel>, QWidget*)>;
    static constexpr const char* kOwner = "ContactSupportView";

    ContactSupportViewController(std::shared_ptr<ContactSupportViewModel> viewModel, QWidget* parent = nullptr);

    // Runs after the form closed (any way); the Help page forgets it then.
    void setOnDismissed(std::function<void()> dismissed) { m_onDismissed = std::move(dismissed); }
    // Closes at once when both fields are empty; otherwise asks "Continue without saving?" (nothing while
    // another dialog shows). The completion runs only when the form closed.
    void close(std::function<void()> completion);
    void send();

    const std::shared_ptr<ContactSupportViewModel>& viewModel() const { return m_viewModel; }

private:
    void dismiss();
    void setLocked(bool locked);

    // Set once in the constructor.
    const std::shared_ptr<ContactSupportViewModel> m_viewModel;
    QPlainTextEdit* m_message;
    QLineEdit* m_phone;
    QPushButton* m_cancel;
    QPushButton* m_send;
    QPushButton* m_close;
    // Main queue only.
    std::function<void()> m_onDismissed;
    bool m_dismissed = false;
};
