#include "UI/Login/UsernameOrEmailViewController.h"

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

UsernameOrEmailViewController::UsernameOrEmailViewController(std::shared_ptr<UsernameOrEmailViewModel> viewModel, QWidget* parent)
    : LoginBaseViewController(parent), m_viewModel(std::move(viewModel))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(10);
    m_usernameOrEmailTextField = new QLineEdit(this);
    layout->addWidget(m_usernameOrEmailTextField);
    m_errorLabel = addLabel(*layout);
    m_continueButton = new LoginButtonView(this);
    layout->addWidget(m_continueButton);
    layout->addStretch(1);
    m_privacyButton = addLinkButton(*layout);
    LoginStyles::textField(*m_usernameOrEmailTextField, false);
    LoginStyles::primaryButton(*m_continueButton);
    LoginStyles::tertiaryButton(*m_privacyButton);
    LoginStyles::error(*m_errorLabel);
}

void UsernameOrEmailViewController::setupAccessibility()
{
    AccessibilityIdentifier::set(*m_privacyButton, "UsernameView-PrivacyButton");
    m_continueButton->setAccessibilityIdentifier("UsernameView-ContinueButton");
    AccessibilityIdentifier::set(*m_usernameOrEmailTextField, "UsernameView-UsernameTextField");
    AccessibilityIdentifier::set(*m_errorLabel, "UsernameView-ErrorLabel");
}

void UsernameOrEmailViewController::setupTexts()
{
    m_usernameOrEmailTextField->setPlaceholderText(qt(LoginStrings::usernamePlaceholder()));
    m_continueButton->setTitle(GenericStrings::continueButton());
    m_privacyButton->setText(qt(LoginStrings::privacy()));
}

void UsernameOrEmailViewController::didLoad()
{
    m_usernameOrEmailTextField->setText(qt(m_viewModel->usernameText()));
    connect(m_usernameOrEmailTextField, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_viewModel->updateUsername(text.toStdString()); });
    connect(m_usernameOrEmailTextField, &QLineEdit::returnPressed, this, [this] { continueAction(); });
    connect(&m_continueButton->actionButton(), &QPushButton::clicked, this, [this] { continueAction(); });
    connect(m_privacyButton, &QPushButton::clicked, this,
            [this] { m_viewModel->openPrivacyPolicy(loginpages::privacyPolicyURL()); });
    QPointer<UsernameOrEmailViewController> weak = this;
    m_viewModel->setErrorHandler([weak](const std::optional<Error>& error) {
        if (weak)
            loginpages::showError(*weak->m_errorLabel, weak->m_usernameOrEmailTextField, error);
    });
    m_viewModel->setLoadingHandler([weak](bool loading) {
        if (weak)
            weak->m_continueButton->setButtonEnabled(!loading);
    });
    loginpages::showError(*m_errorLabel, m_usernameOrEmailTextField, m_viewModel->error());
    m_continueButton->setButtonEnabled(!m_viewModel->isLoading());
}

void UsernameOrEmailViewController::didAppear() { m_usernameOrEmailTextField->setFocus(); }

void UsernameOrEmailViewController::continueAction()
{
    if (m_viewModel->isLoading())
        return;
    m_usernameOrEmailTextField->clearFocus();
    m_viewModel->continueLogin();
}
