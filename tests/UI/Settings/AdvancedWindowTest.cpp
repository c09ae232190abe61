// A drive's advanced window offscreen over recording collaborators, driven by object name: one window per
// flow, the connection-details tab only while the appliance is available; the hosts page's refresh
// placeholder, its menus (rows that went give none) and the manual-connection confirmation with its check
// box; the connected-folders page's placeholder and menu; the picker greying refused folders through its
// proxy model and holding a typed refused path back on confirmation.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "Platform/Dispatch/MainQueue.h"
#include "UI/Kit/Tables/GenericTableView.h"
#include "UI/Kit/Tooltips/PopoverTooltipCenter.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Settings/Advanced/AdvancedTabBarFlowController.h"
#include "UI/Settings/Advanced/AdvancedContainerViewController.h"
#include "UI/Settings/Advanced/AdvancedViewWindowController.h"
#include "UI/Settings/Advanced/ConnectionDetailsFlowController.h"
#include "UI/Settings/Advanced/AdvancedWindowFlowController.h"
#include "UI/Settings/Advanced/ConnectedFolderPickerDialog.h"
#include "UI/Settings/Advanced/ConnectedFoldersViewController.h"
#include "UI/Settings/Advanced/ConnectionDetailsViewController.h"
#include "UI/Settings/Advanced/HostCells.h"
#include "UI/Settings/Drives/WindowDialogCenter.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "tests/Components/AdvancedSettings/AdvancedSettingsFakes.h"
#include "tests/support/TemporaryFolder.h"

using namespace advancedsettings_test;

namespace {

// Qt allows a single application object per process, so the check on qApp lets each test's set-up
// call this and only the first call builds one. The object is not deleted here and lasts until the
// process ends.
void ensureApplication()
{
    // QApplication takes argc by reference and keeps using argv, so both have to live as long as
    // the application does. As plain locals they would dangle once this function returned.
    static int argc = 1;
    static char name[] = "OrvaneUIAdvancedWindowTests";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        // The platform plugin is picked while QApplication is being constructed, so the variable
        // has to be set before that line. With it the windows need no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
}

// Serves whatever `entries` holds at the moment of a load. A test changes the list first and then
// notifies through refreshNotifier(), which makes a page load again and see the new rows.
template <typename Entry>
class ListProvider final : public Provider<Entry> {
public:
    std::vector<Entry> entries;
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    // The page argument is ignored, so the whole list arrives at once. The completion runs before
    // load() returns, and the second argument, the empty optional, reports no error.
    void load(const ResultsPage&, typename Provider<Entry>::Completion completion) override { completion({entries}, std::nullopt); }

private:
    std::shared_ptr<RefreshNotifier> m_notifier = RefreshNotifier::create();
};

// Flattens a menu to its texts in order, with "-" for a separator, so that one comparison checks
// the items, their order and their grouping. The menu must not be null: the row has to be one for
// which contextMenu() gives a menu.
std::vector<std::string> titles(QMenu* menu)
{
    std::vector<std::string> found;
    for (auto* action : menu->actions())
        found.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return found;
}

int visibleTabs(QWidget* window)
{
    // A button added to a shown window shows on the next turn of the event loop.
    QApplication::processEvents();
    int count = 0;
    // isHidden() asks whether the button itself was hidden, not whether it is on screen, so a tab
    // that was taken away is left out even though its button still exists as a child of the
    // window.
    for (auto* button : window->findChildren<QToolButton*>())
        if (button->objectName().startsWith(QStringLiteral("PreferencesTabBar-Tab-")) && !button->isHidden())
            ++count;
    return count;
}

// Holds the collaborators as shared members, so a test can look at their recorded calls or change
// their data after handing them to a flow or a page. Flows and pages are locals of the tests and
// go before these members do.
class AdvancedWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // The URL is that of the second entry below, which makes row 1 the connected host. The
        // tests rely on this for its "Connected" status and for its menu without "Connect".
        drive->connectedHost = DriveHost{"Office NAS", "https://nas.local", 1, 0};
        // The order is the row order the tests index by: 0 is the cloud, 1 the connected
        // appliance, 2 an appliance that can still be connected to. New hosts belong at the end,
        // or those indices shift.
        hosts->entries = {host("Orvane", "https://acme.orvane.test", HostEntry::cloud, HostEntry::availableOnline, 20.0),
                          host("Office NAS", "https://nas.local", HostEntry::appliance, HostEntry::availableOnline, 41.9),
                          host("Lab NAS", "https://lab.local", HostEntry::appliance, HostEntry::availableOnline, 9.0)};
    }
    // Work still queued when a test ends runs here, while the fixture's members are alive, and so
    // does not spill into the next test.
    void TearDown() override { MainQueue::drain(); }

    AdvancedWindowFlowController::Dependencies dependencies()
    {
        AdvancedWindowFlowController::Dependencies made;
        made.drive = drive;
        made.hostsProvider = hosts;
        made.hostsSupervisor = supervisor;
        made.connectedFoldersProvider = folders;
        made.connectedFoldersManager = manager;
        made.folderOpener = opener;
        made.connectionMonitor = monitor;
        // Reads the fixture's flag at each call instead of copying its value, so a test can flip
        // `appliance` after the flow was built and have the flow see the change. The capture of
        // `this` requires the flow to go before the fixture.
        made.isApplianceAvailable = [this](const Drive&) { return appliance; };
        return made;
    }

    std::shared_ptr<Drive> drive = makeDrive("Work", true);
    std::shared_ptr<ListProvider<HostEntry>> hosts = std::make_shared<ListProvider<HostEntry>>();
    std::shared_ptr<ListProvider<ConnectedFoldersEntry>> folders = std::make_shared<ListProvider<ConnectedFoldersEntry>>();
    std::shared_ptr<RecordingHostsSupervisor> supervisor = std::make_shared<RecordingHostsSupervisor>();
    std::shared_ptr<RecordingFoldersManager> manager = std::make_shared<RecordingFoldersManager>();
    std::shared_ptr<RecordingConnectedFolderOpener> opener = std::make_shared<RecordingConnectedFolderOpener>();
    std::shared_ptr<HostsConnectionMonitor> monitor = std::make_shared<HostsConnectionMonitor>();
    bool appliance = false;
};

}  // namespace

TEST_F(AdvancedWindowTest, OneWindowPerFlowAndTheDetailsTabOnlyWithTheAppliance)
{
    AdvancedWindowFlowController flow(dependencies());
    flow.start();
    // What start() puts on the main queue has not run when it returns. Draining brings the window
    // to its settled state before anything is checked.
    MainQueue::drain();
    auto* window = flow.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName().toStdString(), "HostView-Window");
    EXPECT_EQ(window->size(), QSize(570, 420));
    EXPECT_EQ(visibleTabs(window), 1);
    EXPECT_EQ(flow.tabBar()->currentWidget(), flow.connectedFoldersPage());
    EXPECT_TRUE(dynamic_cast<AdvancedViewWindowController*>(window)) << "the window is the storyboard's window controller";
    // Its content is the storyboard's container: the title over the tab bar embedded in it.
    auto* container = dynamic_cast<AdvancedContainerViewController*>(static_cast<AdvancedViewWindowController*>(window)->contentViewController());
    ASSERT_TRUE(container);
    EXPECT_EQ(container->contentViewController(), flow.tabBar());
    EXPECT_EQ(flow.tabBar()->parentWidget(), &container->containerView());
    EXPECT_EQ(container->titleLabel().text(), "Advanced");
    EXPECT_EQ(container->titleLabel().objectName(), "AdvancedContainerView-Title");
    EXPECT_TRUE(container->isObservingTheme()) << "observes the theme from its first showing";
    EXPECT_LE(container->height(), 420);
    // The delegate is held weakly, hence the lock(). The cast turns the flow into a pointer to the
    // interface, so that both sides are compared as the same type.
    EXPECT_EQ(flow.tabBar()->flowDelegate().lock().get(), static_cast<PreferencesTabBarFlowControllerProtocol*>(flow.advancedTabBarFlowController()))
        << "the tab bar's flow delegate is the window's tab-bar flow";

    // Flipped before the window is closed and started again: the second start has to ask about the
    // appliance anew, taking the tabs from one to two in the same window.
    appliance = true;
    flow.close();
    flow.start();
    MainQueue::drain();
    EXPECT_EQ(flow.window(), window) << "the same window shows again";
    EXPECT_EQ(visibleTabs(window), 2);
    auto* first = window->findChild<QToolButton*>(QStringLiteral("PreferencesTabBar-Tab-0"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text().toStdString(), "Connection Details");
    // Here the window stays open. The update alone has to ask again and drop the details tab, so
    // the count goes from two back to one.
    appliance = false;
    flow.advancedTabBarFlowController()->cloudConfigurationUpdated();
    MainQueue::drain();
    EXPECT_EQ(visibleTabs(window), 1);
}

TEST_F(AdvancedWindowTest, AConfigurationUpdateFromAnyThreadListsThePagesOfAnOpenWindow)
{
    auto changed = RefreshNotifier::create();
    auto made = dependencies();
    made.cloudConfigurationChanged = changed;
    // Kept in a unique_ptr so that the flow can be destroyed in the middle of the test, with an
    // update still waiting in the queue.
    auto flow = std::make_unique<AdvancedWindowFlowController>(std::move(made));
    flow->start();
    MainQueue::drain();
    EXPECT_EQ(visibleTabs(flow->window()), 1);
    appliance = true;
    // The thread holds its own reference to the notifier. Joining before the drain makes sure that
    // the notification has been sent, so the drain on this thread finds the update and the result
    // doesn't depend on timing.
    std::thread([changed] { changed->notify(); }).join();
    MainQueue::drain();
    EXPECT_EQ(visibleTabs(flow->window()), 2);
    // An update queued for a flow that went meanwhile does nothing.
    changed->notify();
    // The order is the point: notify, destroy, then drain. There is no expectation to fail here;
    // the test passes if the queued update runs without touching the flow that is gone.
    flow.reset();
    MainQueue::drain();
}

TEST_F(AdvancedWindowTest, RefreshShowsTheProgressUntilTheHostsArriveAndMenusFollowTheHost)
{
    auto model = ConnectionDetailsViewModel::create(drive, {supervisor, std::make_shared<RecordingPasteboard>(), nullptr, nullptr, monitor,
                                                            true, nullptr, nullptr});
    ConnectionDetailsViewController page(hosts, model);
    page.show();
    MainQueue::drain();
    auto* table = page.findChild<GenericTableView*>(QStringLiteral("HostView-Table"));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_TRUE(table->isVisible());
    // The rows' cells, read by their parts' names: the host, its status and its response time.
    const auto text = [&](int column, int row, const char* part) {
        // A cell or label that can't be found gives a text naming the part, such as "<no
        // HostCell-Title>", so the comparison fails with a readable message instead of crashing on
        // a null pointer.
        auto* cell = table->viewAt(column, row);
        auto* label = cell ? cell->findChild<QLabel*>(part) : nullptr;
        return label ? label->text().toStdString() : std::string("<no ") + part + ">";
    };
    EXPECT_EQ(text(ConnectionDetailsViewController::hostnameColumn, 0, "HostCell-Title"), "Orvane");
    EXPECT_EQ(text(ConnectionDetailsViewController::hostnameColumn, 0, "HostCell-Subtitle"), "acme.orvane.test");
    EXPECT_EQ(text(ConnectionDetailsViewController::statusColumn, 1, "HostStatusCell-Status"), "Connected");
    // The host's 41.9 is cut to whole milliseconds, not rounded: rounding would give "42 ms".
    EXPECT_EQ(text(ConnectionDetailsViewController::latencyColumn, 1, "HostLatencyCell-Latency"), "41 ms");
    EXPECT_FALSE(table->viewAt(ConnectionDetailsViewController::leftMarginColumn, 0)) << "the margins stay empty";
    // The status in the theme's colour of its kind: green once connected, the regular grey otherwise.
    const auto statusColour = [&](int row) {
        auto* cell = table->viewAt(ConnectionDetailsViewController::statusColumn, row);
        auto* label = cell ? cell->findChild<QLabel*>("HostStatusCell-Status") : nullptr;
        return label ? label->palette().color(QPalette::WindowText) : QColor();
    };
    EXPECT_EQ(statusColour(1), QColor(0x39, 0xc0, 0x6a));
    EXPECT_NE(statusColour(0), statusColour(1));
    EXPECT_EQ(table->model()->headerData(ConnectionDetailsViewController::statusColumn, Qt::Horizontal).toString().toStdString(), "STATUS");

    // With three hosts the valid rows are 0 to 2, so -1 and 3 are the nearest values outside on
    // either side. Both must give no menu, as for a click beside the rows or on a row that has
    // gone.
    EXPECT_EQ(page.contextMenu(-1), nullptr);
    EXPECT_EQ(page.contextMenu(3), nullptr);
    EXPECT_EQ(titles(page.contextMenu(1)), std::vector<std::string>{"Copy host URL"}) << "the connected host";
    EXPECT_EQ(titles(page.contextMenu(2)), (std::vector<std::string>{"Connect", "Copy host URL"}));

    auto* refresh = page.findChild<QPushButton*>(QStringLiteral("GenericView-ActionButton"));
    ASSERT_TRUE(refresh);
    // The recording supervisor only notes the request and brings no hosts, so the page stays in
    // its refreshing state and the checks below can look at it: progress shown, table and update
    // label hidden, button disabled.
    refresh->click();
    EXPECT_EQ(supervisor->calls.back(), "refresh Work");
    auto* progress = page.findChild<QProgressBar*>(QStringLiteral("ConnectionDetailsProgress-Message"));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(table->isVisible());
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("HostView-UpdatedLabel"))->isVisible());

    // Stands for the arrival of the refreshed hosts. The page loads from the provider again, and
    // that ends the refreshing state, although the entries are the same as before.
    hosts->refreshNotifier()->notify();
    MainQueue::drain();
    MainQueue::drain();
    EXPECT_TRUE(table->isVisible());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(refresh->isEnabled());
}

TEST_F(AdvancedWindowTest, ConnectingConfirmsWithACheckBoxThatEndsLaterConfirmations)
{
    QWidget window;
    auto dialogs = std::make_shared<WindowDialogCenter>(&window);
    auto model = ConnectionDetailsViewModel::create(drive, {supervisor, std::make_shared<RecordingPasteboard>(), nullptr, dialogs, monitor,
                                                            false, nullptr, nullptr});
    ConnectionDetailsViewController page(hosts, model, &window);
    window.show();
    MainQueue::drain();
    // Row 2 is the appliance that isn't connected, so the first item of its menu is "Connect". Row
    // 1 would offer only the copying of its URL.
    page.contextMenu(2)->actions().front()->trigger();
    auto* dialog = dialogs->currentDialog();
    ASSERT_TRUE(dialog);
    auto* option = dialog->findChild<QCheckBox*>(QStringLiteral("ConfirmationDialog-Option"));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->text().toStdString(), "Don\u2019t show this message again");
    // Opening the dialog must not start the connection; the supervisor hears of it only after the
    // confirm button.
    EXPECT_TRUE(supervisor->calls.empty());
    // Ticked before the confirm button is clicked, so that the choice goes along with the
    // confirmation. The effect shows below, where shouldConfirmManualConnection() has become
    // false.
    option->setChecked(true);
    dialog->findChild<QPushButton*>(QStringLiteral("ConfirmationDialog-ConfirmButton"))->click();
    MainQueue::drain();
    // Comparing the whole list, not just its last entry, also shows that confirming led to exactly
    // one call.
    EXPECT_EQ(supervisor->calls, std::vector<std::string>{"connect https://lab.local Work"});
    EXPECT_FALSE(model->shouldConfirmManualConnection());
    EXPECT_FALSE(page.contextMenu(2)->actions().front()->isEnabled()) << "no second connection while one runs";
    // Ends the connection attempt that the supervisor has held open since the confirmation. The
    // menu is asked for again right after, with no drain between, so the answer has to take effect
    // at once.
    supervisor->answer(true);
    EXPECT_TRUE(page.contextMenu(2)->actions().front()->isEnabled());
}

TEST_F(AdvancedWindowTest, ConnectedFoldersShowThePlaceholderOrRowsWithTheirMenu)
{
    ConnectedFoldersViewModel model(drive, {opener, manager, nullptr, monitor, true});
    // The page shares ownership of its model, so the local one is copied into a shared_ptr. The
    // provider's list is still empty here, which is what brings up the placeholder.
    ConnectedFoldersViewController page(folders, std::make_shared<ConnectedFoldersViewModel>(model), nullptr);
    page.show();
    MainQueue::drain();
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("FoldersEmptyView"))->isVisible());
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("FoldersEmptyView-Message"))->text().toStdString(), "No connected folders to show");
    EXPECT_EQ(manager->calls.front(), "refresh UUID-Work") << "appearing asks for the drive's folders again";

    // Set before the notification, because the provider hands out its current entries when the
    // page loads again. The other way round the page could load the empty list.
    folders->entries = {ConnectedFoldersEntry(drive, ConnectedFolder("/home/ann/Work", "/Projects/Work"), 0)};
    folders->refreshNotifier()->notify();
    MainQueue::drain();
    MainQueue::drain();
    EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("FoldersEmptyView"))->isVisible());
    EXPECT_EQ(page.contextMenu(1), nullptr);
    auto* menu = page.contextMenu(0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Open local folder", "Open cloud folder", "-", "Disconnect"}));
    // The separator takes no number: the menu has four entries, but "Disconnect" is the third real
    // item, so its key is "3".
    EXPECT_EQ(menu->actions().back()->shortcut().toString().toStdString(), "3");
    menu->actions().back()->trigger();
    EXPECT_EQ(manager->calls.back(), "disconnect /home/ann/Work /Projects/Work Work 9");
}

TEST_F(AdvancedWindowTest, ThePickerGreysRefusedFoldersAndHoldsARefusedConfirmationBack)
{
    TemporaryFolder root("advanced-picker");
    auto volume = root.path() / "Work";
    // The tree holds one folder for each case: the private folder the dialog opens in, "Projects",
    // which may be chosen, and "Shared", which is refused itself although it has a folder inside.
    for (const char* folder : {"Private/ann", "Projects", "Shared/Team"})
        std::filesystem::create_directories(volume / folder);
    // A copy, so that pointing the mount point at the temporary folder leaves the fixture's drive
    // as it was.
    auto pickerDrive = std::make_shared<Drive>(*drive);
    pickerDrive->mountPoint = volume.string();
    auto picker = std::make_shared<ConnectedFolderPicker>(ConnectedFolderPicker::Collaborators{
        [pickerDrive] { return ConnectedFolderPicker::Drives{pickerDrive}; }, nullptr, nullptr});
    ConnectedFolderPickerDialog dialog(picker);
    QWidget window;
    window.show();
    std::vector<std::string> chosen;
    // The callback gets the folder as a path within the drive. Choosing "Projects" under the mount
    // point therefore records "/Projects", not the full local path.
    dialog.show(&window, [&](std::shared_ptr<const Drive>, std::string folder) { chosen.push_back(folder); });
    ASSERT_TRUE(dialog.isShown());
    auto* shown = dialog.dialog();
    // A different callback, which would record "second". The exact comparison of `chosen` further
    // down thus also shows that this call did not replace the first callback.
    dialog.show(&window, [&](std::shared_ptr<const Drive>, std::string) { chosen.push_back("second"); });
    EXPECT_EQ(dialog.dialog(), shown) << "one dialog at a time";
    EXPECT_EQ(shown->directory().absolutePath().toStdString(), (volume / "Private" / "ann").string());

    // The dialog shows a proxy model over Qt's file system model. Paths can be looked up only in
    // the source model, while the greying is done by the proxy.
    auto* files = qobject_cast<QFileSystemModel*>(shown->proxyModel()->sourceModel());
    ASSERT_TRUE(files);
    auto flagsOf = [&](const std::filesystem::path& path) {
        // Finds the path's index in the source model and maps it to the proxy before reading the
        // flags. The source's own flags would not show a refused folder as disabled.
        return shown->proxyModel()->mapFromSource(files->index(QString::fromStdString(path.string()))).flags();
    };
    EXPECT_FALSE(flagsOf(volume / "Shared") & Qt::ItemIsEnabled);
    EXPECT_TRUE(flagsOf(volume / "Projects") & Qt::ItemIsEnabled);

    // The dialog opened in the private folder, so it is first moved up to the drive's folder,
    // where both "Shared" and "Projects" lie.
    shown->setDirectory(QString::fromStdString(volume.string()));
    shown->selectFile(QString::fromStdString((volume / "Shared").string()));
    // QFileDialog::accept() is protected, so it is called by name through the meta-object. This
    // takes the same path as the dialog's own confirmation and so meets the check that holds a
    // refused folder back.
    QMetaObject::invokeMethod(shown, "accept");
    MainQueue::drain();
    EXPECT_TRUE(dialog.isShown()) << "a refused folder keeps the dialog open";
    EXPECT_TRUE(shown->findChild<QMessageBox*>(QStringLiteral("ConnectedFolderPicker-Refusal")));
    EXPECT_TRUE(chosen.empty());

    // The same dialog goes on after the refusal: choosing an allowed folder now has to succeed
    // without showing it again.
    shown->selectFile(QString::fromStdString((volume / "Projects").string()));
    QMetaObject::invokeMethod(shown, "accept");
    MainQueue::drain();
    EXPECT_EQ(chosen, std::vector<std::string>{"/Projects"});

    // Without the user's private folder in the cloud the dialog opens at the drive's folder, no name typed.
    std::filesystem::remove_all(volume / "Private");
    // A second dialog over the same picker. The start folder has to be worked out from what is on
    // disk when the dialog is shown, since the private folder has only just been removed.
    ConnectedFolderPickerDialog withoutPrivate(picker);
    withoutPrivate.show(&window, [](std::shared_ptr<const Drive>, std::string) {});
    ASSERT_TRUE(withoutPrivate.isShown());
    EXPECT_EQ(withoutPrivate.dialog()->directory().absolutePath().toStdString(), volume.string());
    // This is the object name of the line edit inside Qt's own file dialog, so the lookup depends
    // on the dialog being Qt's and not the platform's.
    auto* name = withoutPrivate.dialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text().toStdString(), "");
}

// A troubled host's status shows in the window's popover tooltip while the pointer rests on the info
// icon, in place of a plain tooltip; it goes when the pointer leaves.
TEST_F(AdvancedWindowTest, ATroubledHostsStatusShowsInTheWindowsPopoverTooltipWhileThePointerRestsOnItsIcon)
{
    // Appended after the three from the set-up, so this host is row 3 and the healthy cloud host
    // keeps row 0.
    hosts->entries.push_back(host("Far NAS", "https://far.local", HostEntry::appliance, HostEntry::unreachable, 0.0));
    // Set before the start, because the connection-details page used below belongs to a tab that
    // is there only with the appliance.
    appliance = true;
    AdvancedWindowFlowController flow(dependencies());
    flow.start();
    MainQueue::drain();
    auto* page = flow.connectionDetailsPage();
    ASSERT_TRUE(page);
    auto* table = page->findChild<GenericTableView*>(QStringLiteral("HostView-Table"));
    ASSERT_TRUE(table);
    QApplication::processEvents();
    auto* cell = table->viewAt(ConnectionDetailsViewController::statusColumn, 3);
    auto* icon = cell ? cell->findChild<QLabel*>("HostStatusCell-InfoIcon") : nullptr;
    ASSERT_TRUE(icon);
    // There is no real pointer offscreen, so the enter and leave events are sent to the icon
    // directly. sendEvent() delivers them at once, which is why the popover can be checked without
    // a drain.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(icon, &enter);
    auto& popovers = *flow.advancedTabBarFlowController()->connectionDetailsFlowController().popoverTooltipCenter();
    ASSERT_TRUE(popovers.isShown());
    ASSERT_TRUE(popovers.tooltip());
    EXPECT_EQ(popovers.tooltip()->descriptionLabel().text().toStdString(), "You are not in the correct network to connect to this host");
    // The event Qt sends when a plain tooltip is due, with the position given both within the icon
    // and on the screen. A true result means that it was taken, so no plain tooltip follows from
    // it.
    QHelpEvent plain(QEvent::ToolTip, QPoint(1, 1), icon->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(QApplication::sendEvent(icon, &plain)) << "no plain tooltip over the popover";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(icon, &leave);
    EXPECT_FALSE(popovers.isShown());

    // A host without trouble has no tooltip.
    auto* healthy = table->viewAt(ConnectionDetailsViewController::statusColumn, 0)->findChild<QLabel*>("HostStatusCell-InfoIcon");
    ASSERT_TRUE(healthy);
    QApplication::sendEvent(healthy, &enter);
    EXPECT_FALSE(popovers.isShown());
}
