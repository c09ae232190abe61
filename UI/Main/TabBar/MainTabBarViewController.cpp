#include "UI/Main/TabBar/MainTabBarViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Components/OpenFileManager/Texts/CollaborationOnboardingTips.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesStrings.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "UI/Kit/SlideFromBottomPresentationAnimator.h"
#include "UI/Kit/ThemeStyles.h"
#include "UI/Main/About/AboutViewController.h"
#include "UI/Main/Alerts/QueueAlertCenter.h"
#include "UI/Main/Home/HomeViewController.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Main/TabBar/MainTabBarButton.h"
#include "UI/Settings/SettingsWindow.h"

namespace {

// The settings tab until its pages come: an empty page under its class name.
QWidget* settingsPlaceholder(QWidget* parent, const std::string& title)
{
    auto* page = new QWidget(parent);
    AccessibilityIdentifier::set(*page, "PreferencesTabBarViewController");
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QString::fromStdString(title), page);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: #5f5f5f;");
    layout->addWidget(label);
    return page;
}

// The tabs' frame: borderless, the title over the button's own round highlight; the selected tab's title
// is darker and its bar lies under it.
constexpr const char* kTabStyle =
    "QToolButton { border: none; background: transparent; padding: 6px 10px; color: #5f5f5f; }"
    "QToolButton:checked { color: #1f1f1f; font-weight: 600; }";

}  // namespace

MainTabBarViewController::MainTabBarViewController(std::shared_ptr<MainTabBarViewModel> viewModel, QWidget* parent)
    : BaseViewController(parent),
      m_viewModel(std::move(viewModel)),
      m_container(new QStackedWidget(this)),
      m_home(new HomeViewController(m_container)),
      m_drivesLabel(new QLabel(this)),
      m_statusLabel(new QLabel(this))
{
    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "View"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    // Room under the tabs for the selection bar, and a little under it before the tab's page.
    header->setContentsMargins(16, 12, 16, MainTabBarSelectionIndicator::kTopSpacing + MainTabBarSelectionIndicator::kHeight + 4);
    auto* title = new QLabel(QString::fromStdString(MainTabBarViewModel::title()), this);
    AccessibilityIdentifier::set(*title, AccessibilityIdentifier::make(kOwner, "MainTitle"));
    title->setStyleSheet("font-size: 16px; font-weight: 700; color: #1f1f1f;");
    header->addWidget(title);
    header->addStretch(1);
    m_tabsRow = new QWidget(this);
    auto* tabsStack = new QHBoxLayout(m_tabsRow);
    tabsStack->setContentsMargins(0, 0, 0, 0);
    tabsStack->setSpacing(13);
    const auto tabs = MainTabBarViewModel::tabs();
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        auto* button = new MainTabBarButton(m_tabsRow);
        AccessibilityIdentifier::set(*button, AccessibilityIdentifier::make(kOwner, "Tab-" + std::to_string(index)));
        button->setText(QString::fromStdString(tabs[index].title));
        button->setToolTip(QString::fromStdString(tabs[index].title));
        button->setCheckable(true);
        button->setStyleSheet(kTabStyle);
        connect(button, &QToolButton::clicked, this, [this, index] { selectTab(static_cast<int>(index), true); });
        tabsStack->addWidget(button);
        m_tabButtons.push_back(button);
    }
    header->addWidget(m_tabsRow);
    m_selectionIndicator = new MainTabBarSelectionIndicator(m_tabsRow);
    auto* more = new MainTabBarButton(this);
    m_moreButton = more;
    AccessibilityIdentifier::set(*more, AccessibilityIdentifier::make(kOwner, "MoreButton"));
    more->setText(QStringLiteral("\u22EF"));
    more->setToolTip(QString::fromStdString(localizedString(MainTabBarViewModel::kWidgetTable, "com.orvane.widget.tooltips.more", "More options")));
    more->setStyleSheet("QToolButton { border: none; background: transparent; padding: 6px; font-size: 16px; color: #5f5f5f; } QToolButton::menu-indicator { image: none; }");
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->setObjectName("MainTabBar-MoreMenu");
    auto* about = menu->addAction(QString::fromStdString(localizedString(MainTabBarViewModel::kWidgetTable, "com.orvane.widget.menu.about", "About")));
    about->setObjectName("MainTabBar-MoreMenu-About");
    connect(about, &QAction::triggered, this, [this] { showAbout(); });
    m_skippedFilesAction = menu->addAction(QString::fromStdString(SkippedFilesStrings::title()));
    m_skippedFilesAction->setObjectName("MainTabBar-MoreMenu-SkippedFiles");
    m_skippedFilesAction->setVisible(false);
    connect(m_skippedFilesAction, &QAction::triggered, this, [this] { showSkippedFiles(); });
    more->setMenu(menu);
    header->addWidget(more);
    layout->addLayout(header);

    if (m_viewModel->homeDependencies())
        m_home->configure(*m_viewModel->homeDependencies());
    m_container->addWidget(m_home);
    m_settingsPage = settingsPlaceholder(m_container, tabs[kSettingsTab].title);
    m_container->addWidget(m_settingsPage);
    layout->addWidget(m_container, 1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(16, 6, 16, 10);
    AccessibilityIdentifier::set(*m_drivesLabel, AccessibilityIdentifier::make(kOwner, "DrivesLabel"));
    AccessibilityIdentifier::set(*m_statusLabel, AccessibilityIdentifier::make(kOwner, "StatusButton"));
    for (auto* label : {m_drivesLabel, m_statusLabel})
        label->setTextFormat(Qt::PlainText);  // drive names are never markup
    m_drivesLabel->setStyleSheet("color: #1f1f1f;");
    footer->addWidget(m_drivesLabel);
    footer->addWidget(m_statusLabel);
    layout->addLayout(footer);

    m_alertCenter = new QueueAlertCenter(this);
    applyTheme(ThemeProvider::shared()->currentTheme());
    selectTab(0);
    QPointer<MainTabBarViewController> weakSelf(this);
    m_viewModel->startObserving([weakSelf] {
        if (weakSelf)
            weakSelf->refreshStatus();
    });
    refreshStatus();
}

AboutViewController& MainTabBarViewController::showAbout()
{
    if (!m_about)
        m_about = new AboutViewController(AboutViewModel::create(m_viewModel->versionUpdater()), {}, this);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
    return *m_about;
}

void MainTabBarViewController::setSkippedFilesMaker(SettingsPageMaker maker)
{
    m_skippedFilesMaker = std::move(maker);
    m_skippedFilesAction->setVisible(static_cast<bool>(m_skippedFilesMaker));
}

QWidget* MainTabBarViewController::showSkippedFiles()
{
    if (skippedFiles())
        return m_skippedFiles.data();
    if (!m_skippedFilesMaker)
        return nullptr;
    QWidget* screen = m_skippedFilesMaker(this);
    if (!screen)
        return nullptr;
    m_skippedFiles = screen;
    presentViewController(screen, std::make_shared<SlideFromBottomPresentationAnimator>(true, BaseAnimator::kDefaultDuration));
    return screen;
}

void MainTabBarViewController::setSettingsPage(const SettingsPageMaker& maker)
{
    if (!maker)
        return;
    QWidget* page = maker(m_container);
    if (!page)
        return;
    const int selected = m_container->currentIndex();
    QWidget* old = m_settingsPage;
    m_container->insertWidget(kSettingsTab, page);
    m_settingsPage = page;
    m_hasSettingsPage = true;
    if (old) {
        m_container->removeWidget(old);
        old->deleteLater();
    }
    m_container->setCurrentIndex(selected);
}

void MainTabBarViewController::applyTheme(const Theme& theme)
{
    ThemeStyles::apply(*theme.fillStyle("selectionIndicatorStyle"), *m_selectionIndicator);
    const auto buttonStyle = *theme.fillStyle("mainTabBarButtonStyle");
    m_moreButton->setHighlightColor(ThemeStyles::color(buttonStyle.color));
    for (auto* button : m_tabButtons)
        button->setHighlightColor(ThemeStyles::color(buttonStyle.color));
}

void MainTabBarViewController::selectTab(int index, bool animated)
{
    if (index < 0 || index >= static_cast<int>(m_tabButtons.size()))
        return;
    m_container->setCurrentIndex(index);
    for (std::size_t at = 0; at < m_tabButtons.size(); ++at)
        m_tabButtons[at]->setChecked(static_cast<int>(at) == index);
    m_selectionIndicator->moveTo(m_tabButtons[index], animated);
}

int MainTabBarViewController::selectedTab() const { return m_container->currentIndex(); }

void MainTabBarViewController::refreshStatus()
{
    m_drivesLabel->setText(QString::fromStdString(m_viewModel->drivesText()));
    m_drivesLabel->setVisible(!m_drivesLabel->text().isEmpty());
    m_statusLabel->setText(QString::fromStdString(m_viewModel->statusText()));
    m_statusLabel->setStyleSheet(m_viewModel->statusIsError() ? "color: #D0021B;" : "color: #5F5F5F;");
    offerDrivesTip();
}

void MainTabBarViewController::setOnboardingTipsCenter(std::shared_ptr<OnboardingTipsCenter> center)
{
    m_onboardingTipsCenter = std::move(center);
    if (isVisible())
        offerDrivesTip();
}

void MainTabBarViewController::showEvent(QShowEvent* event)
{
    BaseViewController::showEvent(event);
    // On the next turn, once the tab buttons are laid out where the tip points.
    QPointer<MainTabBarViewController> weakSelf(this);
    DispatchQueue::main()->async([weakSelf] {
        if (weakSelf)
            weakSelf->offerDrivesTip();
    });
}

void MainTabBarViewController::offerDrivesTip()
{
    const auto center = m_onboardingTipsCenter;
    // Only while the tab bar is on screen: a hidden popover's status refreshes offer nothing.
    if (!center || m_tabButtons.size() < 2 || !isVisible())
        return;
    QPointer<MainTabBarViewController> weakSelf(this);
    std::weak_ptr<OnboardingTipsCenter> weakCenter = center;
    auto tip = collaborationtips::openDrivesCollaborationTip([weakSelf, weakCenter](OnboardingTip::ActionOrigin origin) {
        // "Got it" also settles the drives page's tip that would follow this one.
        if (origin == OnboardingTip::ActionOrigin::dimissButton) {
            if (auto tips = weakCenter.lock())
                tips->markTipAsDone(collaborationtips::kOpenDriveConfigurationTip);
            return;
        }
        if (weakSelf)
            weakSelf->showDrives();
    });
    if (!center->storage() || !center->storage()->isTipEnabled(tip))
        return;
    if (selectedTab() != 0) {
        center->markTipAsDone(collaborationtips::kOpenDrivesTip);
        showDrives();
        return;
    }
    if (center->shownTipId() == collaborationtips::kOpenDrivesTip || center->isQueued(collaborationtips::kOpenDrivesTip))
        return;
    center->showTip(std::move(tip), std::make_shared<WidgetTipAnchor>(m_tabButtons[kSettingsTab]), *ThemeProvider::shared()->currentTheme().tipPopoverStyle("collaborationOnboardingTipStyle"));
}

void MainTabBarViewController::showDrives()
{
    selectTab(kSettingsTab);
    if (auto* settings = dynamic_cast<SettingsWindow*>(m_settingsPage))
        settings->showPage(SettingsWindow::Page::drives);
}
