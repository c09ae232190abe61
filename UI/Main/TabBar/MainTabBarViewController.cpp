/*
 * Lays out the main tab bar over its view model: a header with title, upgrade button, tabs and
 * more menu, a stack with the home and settings pages, and a status footer. The constructor makes
 * the widgets first and only then applies the theme, selects a tab and registers the model's
 * observers, because those steps use the widgets. Later changes in the model arrive in
 * refreshStatus(), which fills the status view and may offer the drives tip. A tab's button and
 * its page share one index, and selectTab() keeps the two in step.
 */
#include "UI/Main/TabBar/MainTabBarViewController.h"

#include <cstdio>
#include <cstdlib>

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Common/Logger/Logger.h"
#include "Components/OpenFileManager/Texts/CollaborationOnboardingTips.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Presentation/SlideFromBottomPresentationAnimator.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Alerts/QueueAlertCenter.h"
#include "UI/Main/Flows/HomeWireframe.h"
#include "UI/Main/Home/HomeViewController.h"
#include "UI/Main/Home/HomeViewModel.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Main/TabBar/MainTabBarButton.h"
#include "UI/Main/TabBar/StatusView.h"
#include "UI/Settings/PreferencesTabBarViewController.h"

namespace {

// The settings tab until its pages come: an empty page under its class name.
QWidget* settingsPlaceholder(QWidget* parent, const std::string& title)
{
    // It carries the identifier of the real page's class but is a plain QWidget, which is how
    // showDrives() can tell the two apart.
    auto* page = new QWidget(parent);
    AccessibilityIdentifier::set(*page, "PreferencesTabBarViewController");
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QString::fromStdString(title), page);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: #5f5f5f;");
    layout->addWidget(label);
    return page;
}

// The tab and more-options buttons: 30 by 30, borderless, the image over the button's own round highlight;
// the selected tab's bar lies under it.
constexpr int kTabButtonSize = 30;
// Leaves 6 on each side inside the 30 wide button, where the round highlight shows.
constexpr int kTabImageSize = 18;
// The menu-indicator rule hides the arrow that Qt draws on a button with a menu.
constexpr const char* kTabStyle =
    "QToolButton { border: none; background: transparent; padding: 0; } QToolButton::menu-indicator { image: none; }";

// A tab bar button's image from the application's images; the bar cannot be drawn without it.
QIcon tabBarImage(const std::string& name)
{
    const QString path = QString(":/images/%1.svg").arg(QString::fromStdString(name));
    QIcon icon(path);
    // QIcon loads its file on demand and doesn't report a missing one when it is made, so the
    // image is rendered once to find out. A missing image ends the program here, while the bar is
    // being built, and not later with a blank button.
    if (icon.pixmap(kTabImageSize, kTabImageSize).isNull()) {
        std::fprintf(stderr, "Fatal error: the tab bar's image %s is missing\n", name.c_str());
        std::abort();
    }
    return icon;
}

void makeImageButton(MainTabBarButton& button, const std::string& imageName, const std::string& tooltip)
{
    button.setIcon(tabBarImage(imageName));
    button.setIconSize(QSize(kTabImageSize, kTabImageSize));
    button.setFixedSize(kTabButtonSize, kTabButtonSize);
    button.setToolTip(QString::fromStdString(tooltip));
    button.setStyleSheet(kTabStyle);
}

}  // namespace

// m_home is made with m_container, so the class has to declare m_container before it: members are
// initialised in the order of their declaration, not of this list. The model must not be null, as
// the constructor calls it.
MainTabBarViewController::MainTabBarViewController(std::shared_ptr<MainTabBarViewModel> viewModel, QWidget* parent)
    : BaseViewController(parent),
      m_viewModel(std::move(viewModel)),
      m_container(new QStackedWidget(this)),
      m_home(HomeWireframe().instantiator().instantiate<HomeViewController>(m_container).release()),
      m_statusView(new StatusView(this)),
      m_updateButton(new QPushButton(this)),
      m_updateIndicator(new QWidget(this))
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
    // The upgrade button with its marker, next to the title while a new version is available.
    header->addSpacing(8);
    m_updateIndicator->setFixedSize(7, 7);
    m_updateIndicator->setStyleSheet("background: #D0021B; border-radius: 3px;");
    AccessibilityIdentifier::set(*m_updateIndicator, AccessibilityIdentifier::make(kOwner, "UpdateIndicator"));
    header->addWidget(m_updateIndicator, 0, Qt::AlignVCenter);
    m_updateButton->setText(QString::fromStdString(localizedString(MainTabBarViewModel::kWidgetTable, "com.orvane.widget.button.updateAvailable", "Upgrade available")));
    m_updateButton->setFlat(true);
    m_updateButton->setCursor(Qt::PointingHandCursor);
    m_updateButton->setStyleSheet("QPushButton { border: none; color: #2189D2; padding: 0 0 0 4px; }");
    AccessibilityIdentifier::set(*m_updateButton, AccessibilityIdentifier::make(kOwner, "UpdateButton"));
    connect(m_updateButton, &QPushButton::clicked, this, [this] { m_viewModel->checkForUpdates(); });
    header->addWidget(m_updateButton, 0, Qt::AlignVCenter);
    // Hidden for now; the model's answer is applied near the end of the constructor.
    setUpdateVisible(false);
    header->addStretch(1);
    // The tabs get a row widget of their own, so that the selection bar can watch its moves and
    // measure from its lower edge.
    m_tabsRow = new QWidget(this);
    auto* tabsStack = new QHBoxLayout(m_tabsRow);
    tabsStack->setContentsMargins(0, 0, 0, 0);
    tabsStack->setSpacing(13);
    const auto tabs = MainTabBarViewModel::tabs();
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        auto* button = new MainTabBarButton(m_tabsRow);
        AccessibilityIdentifier::set(*button, AccessibilityIdentifier::make(kOwner, "Tab-" + std::to_string(index)));
        makeImageButton(*button, tabs[index].imageName, tabs[index].title);
        // A click on a checkable button toggles it, so clicking the selected tab would uncheck it.
        // The handler's selectTab() sets the checked state again for the whole row.
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, index] {
            selectTab(static_cast<int>(index), true);
            // Only a click reports the tab to the flow; calls to selectTab() from code don't.
            if (auto flow = m_flowDelegate.lock())
                flow->didSelectTab(static_cast<int>(index));
        });
        tabsStack->addWidget(button);
        m_tabButtons.push_back(button);
    }
    header->addWidget(m_tabsRow);
    m_selectionIndicator = new MainTabBarSelectionIndicator(m_tabsRow);
    auto* more = new MainTabBarButton(this);
    m_moreButton = more;
    AccessibilityIdentifier::set(*more, AccessibilityIdentifier::make(kOwner, "MoreButton"));
    makeImageButton(*more, "more_ic", localizedString(MainTabBarViewModel::kWidgetTable, "com.orvane.widget.tooltips.more", "More options"));
    // The menu opens on press.
    more->setPopupMode(QToolButton::InstantPopup);
    m_moreMenu = new QMenu(more);
    m_moreMenu->setObjectName("MainTabBar-MoreMenu");
    rebuildMoreMenu();
    // The items follow the sync state and the switch at the moment the menu opens.
    connect(m_moreMenu, &QMenu::aboutToShow, this, [this] { rebuildMoreMenu(); });
    more->setMenu(m_moreMenu);
    header->addWidget(more);
    layout->addLayout(header);

    // The order of adding sets the stack's indexes: home is 0 and the settings page 1, which must
    // match the tab buttons and kSettingsTab.
    m_container->addWidget(m_home);
    m_settingsPage = settingsPlaceholder(m_container, tabs[kSettingsTab].title);
    m_container->addWidget(m_settingsPage);
    layout->addWidget(m_container, 1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(16, 6, 16, 10);
    AccessibilityIdentifier::set(*m_statusView, AccessibilityIdentifier::make(kOwner, "StatusView"));
    // A weak pointer, so that the status view's handler doesn't keep the model alive.
    std::weak_ptr<MainTabBarViewModel> weakModel = m_viewModel;
    m_statusView->setHelpdeskAction([weakModel] {
        if (auto model = weakModel.lock())
            model->openHelpdeskArticle();
    });
    footer->addWidget(m_statusView);
    layout->addLayout(footer);

    m_alertCenter = new QueueAlertCenter(this);
    // Needs the tab buttons, the more button and the selection bar, all made above.
    applyTheme(ThemeProvider::shared()->currentTheme());
    // The bar is still hidden at this point, so it is placed under the first tab without a slide.
    selectTab(0);
    // The model is shared and may outlive this view, so its observers hold a guarded pointer that
    // turns null when the view is destroyed.
    QPointer<MainTabBarViewController> weakSelf(this);
    // Shown at once when the updater already knows of a new version, then after every check.
    m_viewModel->setVersionAvailabilityObserver([weakSelf](bool available) {
        if (weakSelf)
            weakSelf->setUpdateVisible(available);
    });
    // Read after the observer is set, so a version found in between isn't missed.
    setUpdateVisible(m_viewModel->newVersionAvailable());
    m_viewModel->startObserving([weakSelf] {
        if (!weakSelf)
            return;
        weakSelf->refreshStatus();
        // The drives changed (or the sync status): the home tab's search bar follows the mounted drives.
        if (const auto& home = weakSelf->m_home->viewModel())
            home->notifySearchAvailabilityChanged();
    });
    // Fills the status line now instead of waiting for the first change.
    refreshStatus();
}

void MainTabBarViewController::setSkippedFilesMaker(SettingsPageMaker maker) { m_skippedFilesMaker = std::move(maker); }

void MainTabBarViewController::setUpdateVisible(bool visible)
{
    m_updateButton->setVisible(visible);
    m_updateIndicator->setVisible(visible);
}

// Empties the menu and builds it again from the model's present state. clear() deletes the actions
// the menu owns, and their connections go with them, so repeated openings don't pile up handlers.
// The actions must not be kept across a rebuild.
void MainTabBarViewController::rebuildMoreMenu()
{
    m_moreMenu->clear();
    const bool keys = m_viewModel->isUITestingEnabled();
    std::weak_ptr<MainTabBarViewModel> weakModel = m_viewModel;
    // Captures by reference, which is fine only because it is called within this function; the
    // handlers that outlive it capture their own values.
    auto add = [&](const std::string& name, const std::string& title, const char* key, std::function<void()> run) {
        QAction* action = m_moreMenu->addAction(QString::fromStdString(title));
        action->setObjectName(QString::fromStdString("MainTabBar-MoreMenu-" + name));
        // Only user-interface tests answer to the items' keys.
        if (keys)
            action->setShortcut(QKeySequence(QString::fromLatin1(key)));
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };
    add("About", localizedString(MainTabBarViewModel::kWidgetTable, "com.orvane.widget.contextMenu.about", "About Orvane Desktop App"), "A",
        [this] {
            if (auto flow = m_flowDelegate.lock())
                flow->showAbout();
        });
    // Read once and captured, so a click does what the item's title offered even if sync is
    // switched while the menu is open.
    const bool syncOn = m_viewModel->isSyncEnabled();
    QAction* sync = add("Sync", m_viewModel->syncMenuTitle(), "L", [weakModel, syncOn] {
        auto model = weakModel.lock();
        if (!model)
            return;
        if (syncOn)
            model->disableSync(5);
        else
            model->enableSync(5);
    });
    sync->setEnabled(m_viewModel->syncMenuEnabled());
    add("Discover", localizedString(MainTabBarViewModel::kWidgetTable, "com.orvane.widget.contextMenu.discover", "Discover New Features"), "D",
        [weakModel] {
            if (auto model = weakModel.lock())
                model->openDiscoverPage();
        });
    add("Exit", localizedString(MainTabBarViewModel::kWidgetTable, "com.orvane.widget.contextMenu.exits", "Exit"), "E", [weakModel] {
        if (auto model = weakModel.lock())
            model->exit();
    });
}

// Returns the screen that is already up instead of making a second one. The result is null when no
// maker is set or the maker returns nothing; otherwise the new screen is remembered and slid in
// from the bottom.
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

// Swaps the page in the settings slot and keeps the selected tab. An empty maker, or one that
// returns null, leaves the present page in place.
void MainTabBarViewController::setSettingsPage(const SettingsPageMaker& maker)
{
    if (!maker)
        return;
    QWidget* page = maker(m_container);
    if (!page)
        return;
    // Saved because the swap shifts the stack. With settings selected (1), inserting the new page
    // at 1 pushes the old one to 2 and the current index with it; after the old page is removed,
    // setting 1 again shows the new one.
    const int selected = m_container->currentIndex();
    QWidget* old = m_settingsPage;
    m_container->insertWidget(kSettingsTab, page);
    m_settingsPage = page;
    m_hasSettingsPage = true;
    if (old) {
        m_container->removeWidget(old);
        // removeWidget() only takes the page out of the stack and doesn't delete it. The deletion
        // waits for the event loop, so a swap started from the old page's own handler doesn't
        // destroy it in mid-call.
        old->deleteLater();
    }
    m_container->setCurrentIndex(selected);
}

void MainTabBarViewController::applyTheme(const Theme& theme)
{
    // The theme must hold both styles used here, as the results are dereferenced straight away.
    ThemeStyles::apply(*theme.fillStyle("selectionIndicatorStyle"), *m_selectionIndicator);
    const auto buttonStyle = *theme.fillStyle("mainTabBarButtonStyle");
    m_moreButton->setHighlightColor(ThemeStyles::color(buttonStyle.color));
    for (auto* button : m_tabButtons)
        button->setHighlightColor(ThemeStyles::color(buttonStyle.color));
}

// Shows the page, checks its button and moves the bar. An index outside the buttons changes
// nothing: with two tabs, -1 and 2 are ignored.
void MainTabBarViewController::selectTab(int index, bool animated)
{
    if (index < 0 || index >= static_cast<int>(m_tabButtons.size()))
        return;
    m_container->setCurrentIndex(index);
    // The buttons are in no exclusive group, so each is set by hand. setChecked() doesn't emit
    // clicked, so this can't come back into the click handler.
    for (std::size_t at = 0; at < m_tabButtons.size(); ++at)
        m_tabButtons[at]->setChecked(static_cast<int>(at) == index);
    m_selectionIndicator->moveTo(m_tabButtons[index], animated);
}

int MainTabBarViewController::selectedTab() const { return m_container->currentIndex(); }

void MainTabBarViewController::refreshStatus()
{
    const auto text = m_viewModel->statusText();
    const auto image = m_viewModel->statusImageName();
    // Each new status line once in the log: what the user was shown, and when.
    if (text != m_loggedStatusText || image.value_or("") != m_loggedStatusImage) {
        // A missing image is stored as an empty string, the same form the comparison uses, so a
        // status without an image isn't logged again on each refresh.
        m_loggedStatusText = text;
        m_loggedStatusImage = image.value_or("");
        Logger::sharedLogger()->info("Main tab bar status", {{"text", text}, {"image", m_loggedStatusImage}});
    }
    m_statusView->setHelpdeskArticleExists(m_viewModel->helpdeskArticlePath().has_value());
    m_statusView->setStatus(text, image, m_viewModel->statusIsError());
    m_statusView->setAvailableAction(m_viewModel->availableAction());
    m_statusView->setStatusAnimating(m_viewModel->statusAnimating());
    // Tried on each refresh, since the tip may become enabled while the bar is on screen;
    // offerDrivesTip() itself holds back repeats.
    offerDrivesTip();
}

void MainTabBarViewController::setOnboardingTipsCenter(std::shared_ptr<OnboardingTipsCenter> center)
{
    m_onboardingTipsCenter = std::move(center);
    // The view may have been shown before it got the centre, and then its show event has passed
    // without an offer. A hidden view waits for showEvent().
    if (isVisible())
        offerDrivesTip();
}

void MainTabBarViewController::showEvent(QShowEvent* event)
{
    BaseViewController::showEvent(event);
    // On the next turn, once the tab buttons are laid out where the tip points.
    QPointer<MainTabBarViewController> weakSelf(this);
    // The view may be destroyed before that turn comes, hence the guarded pointer.
    DispatchQueue::main()->async([weakSelf] {
        if (weakSelf)
            weakSelf->offerDrivesTip();
    });
}

// Offers the tip that points at the settings tab. It runs after status refreshes, when the view is
// shown and when the centre is set, so it has to bear repeated calls. A tip that is not enabled in
// the storage ends it; on a tab other than home the tip is settled without being shown; otherwise
// it goes to the centre once.
void MainTabBarViewController::offerDrivesTip()
{
    const auto center = m_onboardingTipsCenter;
    // Only while the tab bar is on screen: a hidden popover's status refreshes offer nothing.
    if (!center || m_tabButtons.size() < 2 || !isVisible())
        return;
    QPointer<MainTabBarViewController> weakSelf(this);
    // The tip with this handler is moved into the centre, so a strong pointer here could make the
    // centre keep itself alive.
    std::weak_ptr<OnboardingTipsCenter> weakCenter = center;
    auto tip = collaborationtips::openDrivesCollaborationTip([weakSelf, weakCenter](OnboardingTip::ActionOrigin origin) {
        // "Got it" also settles the drives page's tip that would follow this one.
        if (origin == OnboardingTip::ActionOrigin::dimissButton) {
            if (auto tips = weakCenter.lock())
                tips->markTipAsDone(collaborationtips::kOpenDriveConfigurationTip);
            // Dismissing leaves the user on the present tab; the other origins go on to the
            // drives.
            return;
        }
        if (weakSelf)
            weakSelf->showDrives();
    });
    if (!center->storage() || !center->storage()->isTipEnabled(tip))
        return;
    // The user has already left the home tab, so a tip pointing at the settings tab has nothing to
    // add: it is marked as done and the drives are opened directly.
    if (selectedTab() != 0) {
        center->markTipAsDone(collaborationtips::kOpenDrivesTip);
        showDrives();
        return;
    }
    // Without this check a status refresh during the tip's display or wait would hand the same tip
    // in again.
    if (center->shownTipId() == collaborationtips::kOpenDrivesTip || center->isQueued(collaborationtips::kOpenDrivesTip))
        return;
    // The anchor holds the button by a guarded pointer, so a waiting tip doesn't depend on the
    // button still being there.
    center->showTip(std::move(tip), std::make_shared<WidgetTipAnchor>(m_tabButtons[kSettingsTab]), *ThemeProvider::shared()->currentTheme().tipPopoverStyle("collaborationOnboardingTipStyle"));
}

void MainTabBarViewController::showDrives()
{
    selectTab(kSettingsTab);
    // The cast fails for the placeholder and for a null page, and then only the tab is switched.
    // The flow is asked to show the drives just when the real settings page is in place.
    if (auto flow = m_flowDelegate.lock(); flow && dynamic_cast<PreferencesTabBarViewController*>(m_settingsPage))
        flow->showDrives();
}
