/*
 * Collects the password for a known user and domain and passes each action on to a shared
 * PasswordViewModel. The constructor builds and styles the widgets; didLoad() wires them to the
 * model, fills in its current state and registers handlers for later changes of error and loading.
 * Return and the continue button meet in continueAction(). What the model reports comes back
 * through the handlers, which touch the page only while it exists.
 */
#include "UI/Login/PasswordViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Authentication/Strings/LoginStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Login/LoginButtonView.h"
#include "UI/Login/LoginPageTexts.h"
#include "UI/Login/LoginStyles.h"

using loginpages::qt;

PasswordViewController::PasswordViewController(std::shared_ptr<PasswordViewModel> viewModel, QWidget* parent)
    : LoginBaseViewController(parent), m_viewModel(std::move(viewModel))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 8, 32, 16);
    layout->setSpacing(8);
    m_domainNameLabel = addLabel(*layout);
    m_domainUrlLabel = addLabel(*layout);
    m_usernameLabel = addLabel(*layout);
    m_passwordTextField = new QLineEdit(this);
    m_passwordTextField->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_passwordTextField);
    m_errorLabel = addLabel(*layout);
    m_continueButton = new LoginButtonView(this);
    layout->addWidget(m_continueButton);
    m_forgotPasswordButton = addLinkButton(*layout);
    m_differentAccountButton = addLinkButton(*layout);
    // The stretch takes the spare height, which keeps the privacy link at the bottom.
    layout->addStretch(1);
    m_privacyButton = addLinkButton(*layout);
    LoginStyles::subtitle(*m_domainNameLabel);
    LoginStyles::info(*m_domainUrlLabel);
    LoginStyles::label(*m_usernameLabel);
    LoginStyles::error(*m_errorLabel);
    LoginStyles::textField(*m_passwordTextField, false);
    LoginStyles::primaryButton(*m_continueButton);
    LoginStyles::secondaryButton(*m_differentAccountButton);
    LoginStyles::secondaryButton(*m_forgotPasswordButton);
    LoginStyles::tertiaryButton(*m_privacyButton);
}

void PasswordViewController::setupAccessibility()
{
    AccessibilityIdentifier::set(*m_differentAccountButton, "PasswordView-DifferentAccountButton");
    AccessibilityIdentifier::set(*m_privacyButton, "PasswordView-PrivacyButton");
    m_continueButton->setAccessibilityIdentifier("PasswordView-ContinueButton");
    AccessibilityIdentifier::set(*m_forgotPasswordButton, "PasswordView-ForgotPasswordButton");
    AccessibilityIdentifier::set(*m_passwordTextField, "PasswordView-PasswordTextField");
    AccessibilityIdentifier::set(*m_usernameLabel, "PasswordView-UsernameLabel");
    AccessibilityIdentifier::set(*m_domainUrlLabel, "PasswordView-DomainUrlLabel");
    AccessibilityIdentifier::set(*m_domainNameLabel, "PasswordView-DomainNameLabel");
    AccessibilityIdentifier::set(*m_errorLabel, "PasswordView-ErrorLabel");
}

void PasswordViewController::setupTexts()
{
    m_passwordTextField->setPlaceholderText(qt(LoginStrings::passwordPlaceholder()));
    // LoginButtonView takes the string as it is, while Qt's own widgets need it converted by qt().
    m_continueButton->setTitle(GenericStrings::continueButton());
    m_privacyButton->setText(qt(LoginStrings::privacy()));
    m_differentAccountButton->setText(qt(LoginStrings::differentAccount()));
    m_forgotPasswordButton->setText(qt(LoginStrings::forgotPassword()));
}

void PasswordViewController::didLoad()
{
    // textEdited fires for the user's edits and not for setText(), so the model follows what is
    // typed, character by character.
    connect(m_passwordTextField, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_viewModel->updatePassword(text.toStdString()); });
    connect(m_passwordTextField, &QLineEdit::returnPressed, this, [this] { continueAction(); });
    connect(&m_continueButton->actionButton(), &QPushButton::clicked, this, [this] { continueAction(); });
    connect(m_forgotPasswordButton, &QPushButton::clicked, this, [this] { m_viewModel->forgotPassword(); });
    connect(m_privacyButton, &QPushButton::clicked, this,
            [this] { m_viewModel->openPrivacyPolicy(loginpages::privacyPolicyURL()); });
    connect(m_differentAccountButton, &QPushButton::clicked, this, [this] { m_viewModel->startOver(); });
    m_usernameLabel->setText(qt(m_viewModel->usernameText()));
    m_domainUrlLabel->setText(qt(m_viewModel->domainUrl()));
    m_domainNameLabel->setText(qt(m_viewModel->domainName()));
    // Read once at loading. A hidden button takes no room in the layout.
    m_differentAccountButton->setVisible(m_viewModel->allowsRestarting());
    // The model is shared and can outlive the page. The guarded pointer turns null when the page
    // is deleted, and a late report is then dropped.
    QPointer<PasswordViewController> weak = this;
    m_viewModel->setErrorHandler([weak](const std::optional<Error>& error) {
        if (!weak)
            return;
        loginpages::showError(*weak->m_errorLabel, weak->m_passwordTextField, error);
        // A refused password is typed again at once: the field takes the focus back.
        if (error)
            weak->m_passwordTextField->setFocus();
    });
    // Handlers serve later changes; the error the model already holds is drawn here. The field
    // doesn't take the focus at this point, as didAppear() does that.
    loginpages::showError(*m_errorLabel, m_passwordTextField, m_viewModel->error());
    m_viewModel->setLoadingHandler([weak](bool loading) {
        if (weak)
            weak->m_continueButton->setButtonEnabled(!loading);
    });
    // Loading may already be under way when the page is made, so the button starts from the
    // model's state rather than enabled.
    m_continueButton->setButtonEnabled(!m_viewModel->isLoading());
}

void PasswordViewController::didAppear() { m_passwordTextField->setFocus(); }

// Shared by Return in the field and a click on the button.
void PasswordViewController::continueAction()
{
    // The disabled button stops clicks during loading, but Return in the field still arrives here,
    // so this check prevents a second attempt while the first one runs.
    if (m_viewModel->isLoading())
        return;
    // The focus is dropped before the model is called. In the other order, an error reported
    // during the call would put the focus back in the field and this line would take it away
    // again.
    m_passwordTextField->clearFocus();
    m_viewModel->continueLogin();
}
