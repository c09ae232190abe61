/*
 * Lists the domains the view model offers and tells it which row was clicked. The constructor
 * creates and styles the widgets but leaves them empty; the base class's load() then runs the
 * three overrides, which add the identifiers, the fixed texts and finally the model's data and the
 * signal connections. The page keeps no choice of its own: clicks go straight to the model.
 */
#include "UI/Login/ChooseDomainViewController.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Authentication/Strings/LoginStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Login/LoginPageTexts.h"
#include "UI/Login/LoginStyles.h"

using loginpages::qt;

ChooseDomainViewController::ChooseDomainViewController(std::shared_ptr<ChooseDomainViewModel> viewModel, QWidget* parent)
    : LoginBaseViewController(parent), m_viewModel(std::move(viewModel))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 8, 24, 16);
    layout->setSpacing(8);
    m_emailLabel = addLabel(*layout);
    m_promptLabel = addLabel(*layout);
    m_tableView = new QListWidget(this);
    m_tableView->setStyleSheet("QListWidget { border: 1px solid #efefef; background: #ffffff; color: #333333; font-size: 13px; }"
                               " QListWidget::item { border-bottom: 1px solid #efefef; padding-left: 8px; }"
                               " QListWidget::item:hover { background: #f2f8fe; }");
    layout->addWidget(m_tableView, 1);
    m_differentAccountButton = addLinkButton(*layout);
    LoginStyles::label(*m_emailLabel);
    LoginStyles::label(*m_promptLabel);
    LoginStyles::secondaryButton(*m_differentAccountButton);
}

void ChooseDomainViewController::setupAccessibility()
{
    AccessibilityIdentifier::set(*m_emailLabel, "ChooseDomainView-UsernameLabel");
    AccessibilityIdentifier::set(*m_promptLabel, "ChooseDomainView-promptLabel");
    AccessibilityIdentifier::set(*m_tableView, "ChooseDomainView-DomainsTable");
    AccessibilityIdentifier::set(*m_differentAccountButton, "ChooseDomainView-DifferentAccountButton");
}

void ChooseDomainViewController::setupTexts()
{
    m_promptLabel->setText(qt(LoginStrings::chooseDomainPrompt()));
    m_differentAccountButton->setText(qt(LoginStrings::differentAccount()));
}

void ChooseDomainViewController::didLoad()
{
    // The sections are flattened into one list, so rows count on from section to section: after a
    // first section of 2 domains, the second one starts at row 2. selectRow() receives this flat
    // number.
    for (const auto& section : m_viewModel->sections())
        for (const auto& domain : section) {
            // Giving the list as parent appends the item and makes the list its owner.
            auto* item = new QListWidgetItem(qt(domain.url), m_tableView);
            item->setSizeHint(QSize(0, kRowHeight));
            item->setData(Qt::AccessibleTextRole, "ChooseDomainCell-Domain");
        }
    connect(m_tableView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_viewModel->selectRow(m_tableView->row(item)); });
    m_emailLabel->setText(qt(m_viewModel->usernameText()));
    // When the login may not restart, the button is hidden and takes no room in the layout.
    m_differentAccountButton->setVisible(m_viewModel->allowsRestarting());
    connect(m_differentAccountButton, &QPushButton::clicked, this, [this] { m_viewModel->startOver(); });
}
