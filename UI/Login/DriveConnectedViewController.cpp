/*
 * Shows which drive was connected and for whom, and passes its two buttons on to the view model.
 * The widgets are built and styled in the constructor, and load() later fills them: fixed texts
 * first, then the names from the model. What opening the folder or adding another drive leads to
 * is decided in the model, not here.
 */
#include "UI/Login/DriveConnectedViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Authentication/Strings/LoginStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Login/LoginButtonView.h"
#include "UI/Login/LoginPageTexts.h"
#include "UI/Login/LoginStyles.h"

using loginpages::qt;

DriveConnectedViewController::DriveConnectedViewController(std::shared_ptr<DriveConnectedViewModel> viewModel, QWidget* parent)
    : LoginBaseViewController(parent), m_viewModel(std::move(viewModel))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 16, 32, 16);
    layout->setSpacing(10);
    m_titleLabel = addLabel(*layout);
    m_domainNameLabel = addLabel(*layout);
    m_usernameLabel = addLabel(*layout);
    // Comes on top of the layout's own spacing and sets the names apart from the buttons.
    layout->addSpacing(16);
    m_openFolderButton = new LoginButtonView(this);
    layout->addWidget(m_openFolderButton);
    m_addAnotherButton = addLinkButton(*layout);
    // The stretch takes up the spare height, so the controls stay together at the top.
    layout->addStretch(1);
    LoginStyles::subtitle(*m_titleLabel);
    LoginStyles::subtitle(*m_domainNameLabel);
    LoginStyles::label(*m_usernameLabel);
    LoginStyles::primaryButton(*m_openFolderButton);
    LoginStyles::secondaryButton(*m_addAnotherButton);
}

void DriveConnectedViewController::setupAccessibility()
{
    AccessibilityIdentifier::set(*m_titleLabel, "DriveConnectedView-Title");
    AccessibilityIdentifier::set(*m_domainNameLabel, "DriveConnectedView-DomainNameLabel");
    AccessibilityIdentifier::set(*m_usernameLabel, "DriveConnectedView-UsernameLabel");
    m_openFolderButton->setAccessibilityIdentifier("DriveConnectedView-OpenFolderButton");
}

void DriveConnectedViewController::setupTexts()
{
    m_titleLabel->setText(qt(LoginStrings::driveConnected()));
    m_openFolderButton->setTitle(LoginStrings::openFolder());
    m_addAnotherButton->setText(qt(LoginStrings::addAnother()));
}

void DriveConnectedViewController::didLoad()
{
    m_usernameLabel->setText(qt(m_viewModel->usernameText()));
    m_domainNameLabel->setText(qt(m_viewModel->domainName()));
    // The click is taken from the inner button, since LoginButtonView itself is a plain widget
    // around it.
    connect(&m_openFolderButton->actionButton(), &QPushButton::clicked, this, [this] { m_viewModel->openMountPoint(); });
    connect(m_addAnotherButton, &QPushButton::clicked, this, [this] { m_viewModel->addAnotherDrive(); });
}
