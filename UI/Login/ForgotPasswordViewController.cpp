/*
 * Asks the user to confirm a password reset for the account shown, then lets the view model send
 * the e-mail or cancel. The constructor lays out empty widgets; load() adds identifiers and fixed
 * texts before didLoad() connects the buttons and fills in the account's details. While the model
 * reports that it is loading, the continue button is disabled and shows a spinner.
 */
#include "UI/Login/ForgotPasswordViewController.h"

#include <QLabel>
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

ForgotPasswordViewController::ForgotPasswordViewController(std::shared_ptr<ForgotPasswordViewModel> viewModel, QWidget* parent)
    : LoginBaseViewController(parent), m_viewModel(std::move(viewModel))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 8, 32, 16);
    layout->setSpacing(8);
    m_domainNameLabel = addLabel(*layout);
    m_domainUrlLabel = addLabel(*layout);
    m_usernameLabel = addLabel(*layout);
    // Separates the account's three lines from the question below them.
    layout->addSpacing(12);
    m_titleLabel = addLabel(*layout);
    m_infoLabel = addLabel(*layout);
    m_continueButton = new LoginButtonView(this);
    layout->addWidget(m_continueButton);
    m_cancelButton = addLinkButton(*layout);
    layout->addStretch(1);
    LoginStyles::subtitle(*m_domainNameLabel);
    LoginStyles::info(*m_domainUrlLabel);
    LoginStyles::label(*m_usernameLabel);
    LoginStyles::subtitle(*m_titleLabel);
    LoginStyles::secondaryInfo(*m_infoLabel);
    LoginStyles::primaryButton(*m_continueButton);
    LoginStyles::secondaryButton(*m_cancelButton);
}

void ForgotPasswordViewController::setupAccessibility()
{
    m_continueButton->setAccessibilityIdentifier("ForgotPasswordView-ContinueButton");
    AccessibilityIdentifier::set(*m_usernameLabel, "ForgotPasswordViewPasswordView-UsernameLabel");
    AccessibilityIdentifier::set(*m_domainUrlLabel, "ForgotPasswordView-DomainUrlLabel");
    AccessibilityIdentifier::set(*m_domainNameLabel, "ForgotPasswordViewPasswordView-DomainNameLabel");
    AccessibilityIdentifier::set(*m_titleLabel, "ForgotPasswordView-ResetPasswordTitle");
    AccessibilityIdentifier::set(*m_infoLabel, "ForgotPasswordView-ResetPasswordInfo");
    AccessibilityIdentifier::set(*m_cancelButton, "ForgotPasswordView-CancelButton");
}

void ForgotPasswordViewController::setupTexts()
{
    m_continueButton->setTitle(GenericStrings::continueButton());
    m_cancelButton->setText(qt(GenericStrings::cancel()));
    m_titleLabel->setText(qt(LoginStrings::resetYourPasswordTitle()));
    m_infoLabel->setText(qt(LoginStrings::resetYourPasswordInfo()));
}

void ForgotPasswordViewController::didLoad()
{
    connect(&m_continueButton->actionButton(), &QPushButton::clicked, this, [this] {
        // The model's own state is asked at the click, so a second request isn't started while one
        // is running, whatever the button shows.
        if (!m_viewModel->isLoading())
            m_viewModel->sendResetEmail();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_viewModel->cancel(); });
    m_usernameLabel->setText(qt(m_viewModel->usernameText()));
    m_domainUrlLabel->setText(qt(m_viewModel->domainUrl()));
    m_domainNameLabel->setText(qt(m_viewModel->domainName()));
    // This page shows no error.
    m_viewModel->setErrorHandler([](const std::optional<Error>&) {});
    // The loading handler is stored in the shared model and can be called after the page is gone;
    // the QPointer is null by then and the call has no effect.
    QPointer<ForgotPasswordViewController> weak = this;
    m_viewModel->setLoadingHandler([weak](bool loading) {
        if (weak)
            weak->m_continueButton->setButtonEnabled(!loading);
    });
    // The handler passes on what the model reports from now on; this line applies the state it has
    // already. With isLoading() true the page opens with the button disabled and its spinner
    // turning.
    m_continueButton->setButtonEnabled(!m_viewModel->isLoading());
}
