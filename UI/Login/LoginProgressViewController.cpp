/*
 * Shows one of two faces of the drive set-up, a running spinner or a failure with a close button,
 * and picks it from the view model's isWorking() while the page loads. The constructor builds and
 * styles the widgets for both faces; didLoad() then fills them and hides those that don't apply.
 * Nothing here watches the model, so the page keeps the face it was loaded with.
 */
#include "UI/Login/LoginProgressViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/ProgressIndicators.h"
#include "UI/Login/LoginButtonView.h"
#include "UI/Login/LoginPageTexts.h"
#include "UI/Login/LoginStyles.h"

using loginpages::qt;

LoginProgressViewController::LoginProgressViewController(std::shared_ptr<LoginProgressViewModel> viewModel, QWidget* parent)
    : LoginBaseViewController(parent), m_viewModel(std::move(viewModel))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 40, 32, 16);
    layout->setSpacing(16);
    m_spinner = new SpinnerView(this);
    m_spinner->setFixedSize(32, 32);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_messageLabel = addLabel(*layout);
    m_failureLabel = addLabel(*layout);
    m_closeButton = new LoginButtonView(this);
    layout->addWidget(m_closeButton);
    layout->addStretch(1);
    LoginStyles::subtitle(*m_messageLabel);
    LoginStyles::error(*m_failureLabel);
    LoginStyles::primaryButton(*m_closeButton);
}

void LoginProgressViewController::setupAccessibility()
{
    AccessibilityIdentifier::set(*m_messageLabel, "LoginProgressView-Message");
    AccessibilityIdentifier::set(*m_failureLabel, "LoginProgressView-ErrorLabel");
    m_closeButton->setAccessibilityIdentifier("LoginProgressView-CloseButton");
}

void LoginProgressViewController::didLoad()
{
    m_messageLabel->setText(qt(m_viewModel->message()));
    // Read once, so that the spinner, failure label and button can't disagree: the spinner is
    // visible exactly when the other two are hidden.
    bool working = m_viewModel->isWorking();
    m_spinner->setVisible(working);
    if (working)
        m_spinner->startAnimation();
    m_failureLabel->setVisible(!working);
    // While work goes on there may be no failure; the hidden label then gets an empty text.
    m_failureLabel->setText(qt(m_viewModel->failure().value_or("")));
    m_closeButton->setVisible(!working);
    m_closeButton->setTitle(GenericStrings::close());
    connect(&m_closeButton->actionButton(), &QPushButton::clicked, this, [this] { m_viewModel->closeLogin(); });
}
