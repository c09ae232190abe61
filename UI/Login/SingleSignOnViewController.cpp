#include "UI/Login/SingleSignOnViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Authentication/Strings/LoginStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Login/LoginButtonView.h"
#include "UI/Login/LoginPageTexts.h"
#include "UI/Login/LoginStyles.h"

using loginpages::qt;

SingleSignOnViewController::SingleSignOnViewController(std::shared_ptr<SingleSignOnViewModel> viewModel, QWidget* parent)
    : LoginBaseViewController(parent), m_viewModel(std::move(viewModel))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 8, 32, 16);
    layout->setSpacing(10);
    m_domainNameLabel = addLabel(*layout);
    m_usernameLabel = addLabel(*layout);
    layout->addSpacing(12);
    m_titleLabel = addLabel(*layout);
    m_openBrowserButton = new LoginButtonView(this);
    layout->addWidget(m_openBrowserButton);
    m_loginWithDifferentAccountButton = addLinkButton(*layout);
    layout->addStretch(1);
    LoginStyles::subtitle(*m_titleLabel);
    LoginStyles::subtitle(*m_domainNameLabel);
    LoginStyles::label(*m_usernameLabel);
    LoginStyles::primaryButton(*m_openBrowserButton);
    LoginStyles::secondaryButton(*m_loginWithDifferentAccountButton);
}

void SingleSignOnViewController::setupAccessibility()
{
    AccessibilityIdentifier::set(*m_titleLabel, "SingleSignOnView-Title");
    AccessibilityIdentifier::set(*m_domainNameLabel, "SingleSignOnView-DomainNameLabel");
    AccessibilityIdentifier::set(*m_usernameLabel, "SingleSignOnView-UsernameLabel");
    m_openBrowserButton->setAccessibilityIdentifier("SingleSignOnView-OpenBrowserButton");
    AccessibilityIdentifier::set(*m_loginWithDifferentAccountButton, "SingleSignOnView-DifferentAccountButton");
}

void SingleSignOnViewController::setupTexts()
{
    m_titleLabel->setText(qt(LoginStrings::ssoRequired()));
    m_openBrowserButton->setTitle(LoginStrings::openBrowser());
    m_loginWithDifferentAccountButton->setText(qt(LoginStrings::differentAccount()));
}

void SingleSignOnViewController::didLoad()
{
    connect(&m_openBrowserButton->actionButton(), &QPushButton::clicked, this, [this] { m_viewModel->openBrowser(); });
    connect(m_loginWithDifferentAccountButton, &QPushButton::clicked, this, [this] { m_viewModel->startOver(); });
    m_usernameLabel->setText(qt(m_viewModel->usernameText()));
    m_domainNameLabel->setText(qt(m_viewModel->domainNameText()));
    m_loginWithDifferentAccountButton->setVisible(m_viewModel->allowsRestarting());
}

void SingleSignOnViewController::didAppear() { m_viewModel->openBrowser(); }
