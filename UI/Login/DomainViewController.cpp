/*
 * Lets the user type a domain and passes each edit to the view model, which answers with the text
 * to show and the point where its completion begins. The typed part stays in the field, while the
 * rest is handed over to be painted in grey. Return and the continue button share one action.
 * Errors and the loading state come back through handlers set in didLoad(), which also applies the
 * model's current state once.
 */
#include "UI/Login/DomainViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Authentication/Strings/LoginStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Login/DomainTextField.h"
#include "UI/Login/LoginButtonView.h"
#include "UI/Login/LoginPageTexts.h"
#include "UI/Login/LoginStyles.h"

using loginpages::qt;

DomainViewController::DomainViewController(std::shared_ptr<DomainViewModel> viewModel, QWidget* parent)
    : LoginBaseViewController(parent), m_viewModel(std::move(viewModel))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 16, 32, 16);
    layout->setSpacing(10);
    m_usernameLabel = addLabel(*layout);
    m_promptLabel = addLabel(*layout);
    m_domainTextField = new DomainTextField(this);
    layout->addWidget(m_domainTextField);
    m_errorLabel = addLabel(*layout);
    m_continueButton = new LoginButtonView(this);
    layout->addWidget(m_continueButton);
    m_differentAccountButton = addLinkButton(*layout);
    layout->addStretch(1);
    m_privacyButton = addLinkButton(*layout);
    LoginStyles::label(*m_usernameLabel);
    LoginStyles::label(*m_promptLabel);
    LoginStyles::error(*m_errorLabel);
    LoginStyles::textField(*m_domainTextField, false);
    LoginStyles::primaryButton(*m_continueButton);
    LoginStyles::secondaryButton(*m_differentAccountButton);
    LoginStyles::tertiaryButton(*m_privacyButton);
}

void DomainViewController::setupAccessibility()
{
    AccessibilityIdentifier::set(*m_differentAccountButton, "DomainView-DifferentAccountButton");
    AccessibilityIdentifier::set(*m_privacyButton, "DomainView-PrivacyButton");
    AccessibilityIdentifier::set(*m_promptLabel, "DomainView-PromptLabel");
    AccessibilityIdentifier::set(*m_domainTextField, "DomainView-DomainTextField");
    m_continueButton->setAccessibilityIdentifier("DomainView-ContinueButton");
    AccessibilityIdentifier::set(*m_usernameLabel, "DomainView-UsernameLabel");
    AccessibilityIdentifier::set(*m_errorLabel, "DomainView-ErrorLabel");
}

void DomainViewController::setupTexts()
{
    m_promptLabel->setText(qt(LoginStrings::enterDomainPrompt()));
    m_domainTextField->setPlaceholderText(qt(LoginStrings::domainPlaceholder()));
    m_continueButton->setTitle(GenericStrings::continueButton());
    m_privacyButton->setText(qt(LoginStrings::privacy()));
    m_differentAccountButton->setText(qt(LoginStrings::differentAccount()));
}

void DomainViewController::didLoad()
{
    m_usernameLabel->setText(qt(m_viewModel->usernameText()));
    m_domainTextField->setText(qt(m_viewModel->domain()));
    m_differentAccountButton->setVisible(m_viewModel->allowsRestarting());
    // textEdited reports user edits but not setText(), so the setText() calls in textDidChange()
    // and continueAction() don't lead back into the handler.
    connect(m_domainTextField, &QLineEdit::textEdited, this, [this] { textDidChange(); });
    connect(m_domainTextField, &QLineEdit::returnPressed, this, [this] { continueAction(); });
    connect(&m_continueButton->actionButton(), &QPushButton::clicked, this, [this] { continueAction(); });
    connect(m_privacyButton, &QPushButton::clicked, this,
            [this] { m_viewModel->openPrivacyPolicy(loginpages::privacyPolicyURL()); });
    connect(m_differentAccountButton, &QPushButton::clicked, this, [this] { m_viewModel->startOver(); });
    // The model is shared and may outlive the page; the QPointer turns null when the page is
    // destroyed, and the handlers then do nothing.
    QPointer<DomainViewController> weak = this;
    m_viewModel->setErrorHandler([weak](const std::optional<Error>& error) {
        if (weak)
            loginpages::showError(*weak->m_errorLabel, weak->m_domainTextField, error);
    });
    m_viewModel->setLoadingHandler([weak](bool loading) {
        if (weak)
            weak->m_continueButton->setButtonEnabled(!loading);
    });
    // Takes over the state the model already has, so a request running before the page loads shows
    // its spinner at once.
    loginpages::showError(*m_errorLabel, m_domainTextField, m_viewModel->error());
    m_continueButton->setButtonEnabled(!m_viewModel->isLoading());
}

// Focus waits for this call, which the container makes once the page is in its final place.
void DomainViewController::didAppear() { m_domainTextField->setFocus(); }

void DomainViewController::textDidChange()
{
    // The model reads the field as it would look with the grey completion in it.
    auto shown = m_viewModel->textDidChange((m_domainTextField->text() + m_domainTextField->completion()).toStdString());
    // Splits at completionStart: "acme.example.com" with a start of 4 leaves "acme" in the field
    // and ".example.com" in grey. The start must not lie beyond the text's end, where substr()
    // throws.
    QString typed = qt(shown.text.substr(0, shown.completionStart));
    // An unchanged text is not set again, since setText() also clears the field's undo history.
    if (m_domainTextField->text() != typed)
        m_domainTextField->setText(typed);
    m_domainTextField->setCursorPosition(static_cast<int>(typed.size()));
    m_domainTextField->setCompletion(qt(shown.text.substr(shown.completionStart)));
}

void DomainViewController::continueAction()
{
    // Return in the field gets here even while the button is disabled, so the loading state is
    // checked again.
    if (m_viewModel->isLoading())
        return;
    m_viewModel->continueLogin();
    m_domainTextField->setText(qt(m_viewModel->domain()));
    // The field now shows the model's domain; a completion left from the last edit would be
    // painted after it.
    m_domainTextField->setCompletion(QString());
    m_domainTextField->clearFocus();
}
