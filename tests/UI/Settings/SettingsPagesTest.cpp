// The Drives and Offline folders pages offscreen over recording collaborators, driven by object name: the
// rows and their status, the row menus and what their items start, the progress shown while an unmount
// runs, the placeholders, and the offline page's selection, reveal and removal.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "Components/DrivesSettings/DriveCellViewModel.h"
#include "Components/DrivesSettings/DriveProviderMock.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/Tables/DriveStatusCell.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Main/ConfigureDrive/ConfigureDriveViewController.h"
#include "UI/Settings/Drives/BannerAlertCenter.h"
#include "UI/Settings/Drives/ConfigureDrivePresenter.h"
#include "UI/Settings/Drives/DriveCell.h"
#include <QLineEdit>
#include <QPointer>
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Tables/GenericTableView.h"
#include "UI/Kit/TextFields/TwoStateTextField.h"
#include "UI/Kit/Views/FlippedStackView.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "UI/Settings/OfflineFolders/ManageOfflineFoldersViewController.h"
#include "UI/Settings/PreferencesViewController.h"
#include "tests/Components/DrivesSettings/DrivesSettingsFakes.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"
#include "tests/support/QtWidgetTests.h"

using namespace drivessettings_test;

namespace {

// Exercises the settings pages and the drive configuration dialog as real widgets, with recorders
// in place of what they would start. A test fills a ListProvider, makes the page and drains the
// main queue, after which the rows can be read; a later change to the list reaches the page
// through notify() and further drains. Clicks and menu actions go through the view model to the
// recorders, whose call lists hold the outcome in order. ensureApplication() has to run before a
// widget is made, so both fixtures' SetUp and the tests without a fixture call it first.
void ensureApplication()
{
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // rather than locals that end with this call.
    static int argc = 1;
    static char name[] = "OrvaneUISettingsPagesTests";
    static char* argv[] = {name, nullptr};
    // The constructor sets qApp, so the first test to get here makes the application and later
    // calls do nothing. A process can hold just one.
    if (!qApp) {
        // Has to be set before the constructor, which picks the platform plugin. The last argument
        // replaces a value already in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
}

// A provider whose list the test sets; notify() announces a change.
template <typename Entry>
class ListProvider final : public Provider<Entry> {
public:
    // Read at each load: a change made here stays unseen by the page until it loads again, which a
    // test brings about with notify().
    std::vector<Entry> entries;
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    // Answers before returning, with a copy of the current list and no error, whatever page of
    // results was asked for.
    void load(const ResultsPage&, typename Provider<Entry>::Completion completion) override { completion({entries}, std::nullopt); }

private:
    std::shared_ptr<RefreshNotifier> m_notifier = RefreshNotifier::create();
};

// Gives the titles in menu order with "-" for a separator, so one comparison checks the items,
// their order and their grouping.
std::vector<std::string> menuTitles(QMenu* menu)
{
    std::vector<std::string> titles;
    for (auto* action : menu->actions())
        titles.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return titles;
}

// Matches the exact text, dots included ("Advanced..."), and returns the first hit. Null when
// there is none; the callers trigger the result directly, so the title has to be in the menu.
QAction* menuAction(QMenu* menu, const std::string& title)
{
    for (auto* action : menu->actions())
        if (action->text().toStdString() == title)
            return action;
    return nullptr;
}

// Reads the status from column 2. A row without a status cell gives an empty string, which makes
// the caller's comparison fail instead of using a null pointer.
std::string statusText(QTableWidget* table, int row)
{
    auto* cell = dynamic_cast<DriveStatusCell*>(table->cellWidget(row, 2));
    return cell ? cell->statusTextField()->text().toStdString() : "";
}

// A settings page's title in the header title look at the settings window's width: the style's font at
// its full size, as the title fits.
void expectHeaderTitleLook(QWidget& page, const char* text)
{
    const auto style = ThemeProvider::shared()->currentTheme().headerTitleStyle();
    // The style's font is optional and is dereferenced next. A failed ASSERT leaves just this
    // helper, not the calling test; both callers have it as their last step, so nothing runs on
    // after it.
    ASSERT_TRUE(style.font);
    const QFont expected = ThemeStyles::font(*style.font);
    auto* title = page.findChild<QLabel*>("GenericView-Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text().toStdString(), text);
    EXPECT_EQ(title->font().family(), expected.family());
    EXPECT_EQ(title->font().weight(), expected.weight());
    // Compared apart from family and weight, because a title shrunk to fit its width would differ
    // in size alone.
    EXPECT_EQ(title->font().pointSizeF(), expected.pointSizeF());
}

// Holds the recorders that the drives page's view model is built from. A test normally fills the
// provider first and then calls makePage(); filling it afterwards takes a notify() to show.
class DrivesPage : public testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        model = DrivesViewModel::create({connector, remover, unsynced, migrator, opener, monitor, dialogs, alerts, systemAlerts, false, nullptr},
                                        flow);
    }
    // Returns the page loaded but not shown. Tests that check visibility, geometry or pixels have
    // to call show() themselves; those that read texts and menus need not.
    std::unique_ptr<DrivesViewController> makePage()
    {
        auto page = std::make_unique<DrivesViewController>(provider, model);
        page->resize(455, 500);
        // Runs the work the new page has put on the main queue, so that the rows are in the table
        // when the caller gets the page.
        MainQueue::drain();
        return page;
    }

    std::shared_ptr<ListProvider<DrivesListItem>> provider = std::make_shared<ListProvider<DrivesListItem>>();
    std::shared_ptr<RecordingConnector> connector = std::make_shared<RecordingConnector>();
    std::shared_ptr<RecordingRemover> remover = std::make_shared<RecordingRemover>();
    std::shared_ptr<FixedUnsyncedCount> unsynced = std::make_shared<FixedUnsyncedCount>();
    std::shared_ptr<RecordingMigrator> migrator = std::make_shared<RecordingMigrator>();
    std::shared_ptr<RecordingFolderOpener> opener = std::make_shared<RecordingFolderOpener>();
    std::shared_ptr<SettableConnectionMonitor> monitor = std::make_shared<SettableConnectionMonitor>();
    std::shared_ptr<RecordingDialogCenter> dialogs = std::make_shared<RecordingDialogCenter>();
    std::shared_ptr<BannerAlertCenter> alerts = std::make_shared<BannerAlertCenter>();
    std::shared_ptr<RecordingAlertDisplay> systemAlerts = std::make_shared<RecordingAlertDisplay>();
    std::shared_ptr<RecordingFlow> flow = std::make_shared<RecordingFlow>();
    // Made in SetUp, once the application exists. It shares the recorders above, so a test can
    // change one, such as the monitor's syncEnabled, while the page is in use.
    std::shared_ptr<DrivesViewModel> model;
};

}  // namespace

TEST_F(DrivesPage, ListsDrivesWithStatusAndMenusAndShowsTheUnmountInProgress)
{
    auto work = makeDrive("Work", true);
    // One row of each kind: mounted, not mounted and pending. The second argument of ofDrive is
    // the mount state the list was loaded with, kept apart from the drive's own.
    provider->entries = {DrivesListItem::ofDrive(work, true), DrivesListItem::ofDrive(makeDrive("Archive", false), false),
                         DrivesListItem::ofPendingDrive({"PENDING-1", "New", "acme"})};
    auto page = makePage();
    auto* table = page->findChild<QTableWidget*>("DrivesView-Table");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(page->findChild<QLabel*>("GenericView-Title")->text().toStdString(), "Manage Drives");
    EXPECT_EQ(page->findChild<QPushButton*>("GenericView-ActionButton")->text().toStdString(), "Add Drive");
    EXPECT_EQ(statusText(table, 0), "Connected");
    EXPECT_EQ(statusText(table, 1), "Disconnected");
    // The mounted drive has the longest menu. Open Folder and Advanced... are missing for the
    // other two rows, and the pending drive cannot be configured.
    EXPECT_EQ(menuTitles(page->contextMenu(0)),
              (std::vector<std::string>{"Open Folder", "-", "Configure", "Disconnect", "Remove", "-", "Advanced..."}));
    EXPECT_EQ(menuTitles(page->contextMenu(1)), (std::vector<std::string>{"Configure", "Connect", "Remove"}));
    EXPECT_EQ(menuTitles(page->contextMenu(2)), (std::vector<std::string>{"Connect", "Remove"}));
    // With three rows the valid ones are 0 to 2, so -1 and 3 are the nearest rows outside on
    // either side; both give no menu.
    EXPECT_FALSE(page->contextMenu(-1));
    EXPECT_FALSE(page->contextMenu(3));

    // The connector records the request and holds its answer back, which leaves time to see the
    // row in its "Disconnecting..." state.
    menuAction(page->contextMenu(0), "Disconnect")->trigger();
    EXPECT_EQ(connector->calls, std::vector<std::string>{"disconnect Work"});
    EXPECT_EQ(statusText(table, 0), "Disconnecting...");
    // Completes the held request. The provider's entry still says mounted, so once the progress
    // text is gone the row falls back to its loaded state.
    connector->answer(true);
    MainQueue::drain();
    EXPECT_EQ(statusText(table, 0), "Connected");  // the list shows the unmount once the provider says so

    menuAction(page->contextMenu(2), "Remove")->trigger();
    EXPECT_EQ(remover->calls, std::vector<std::string>{"removePending PENDING-1"});  // no confirmation
    menuAction(page->contextMenu(2), "Connect")->trigger();
    menuAction(page->contextMenu(0), "Advanced...")->trigger();
    // The earlier disconnect and removal left no trace here: these three calls come from the last
    // two menu items.
    EXPECT_EQ(flow->calls, (std::vector<std::string>{"startPending PENDING-1", "closeRoot", "showAdvanced Work"}));
}

// The page makes its title before the window gives it a width; shown at the window's width the title
// has the look of every settings page's.
TEST_F(DrivesPage, TheTitleHasTheSettingsPagesHeaderTitleLook)
{
    auto page = makePage();
    page->show();
    MainQueue::drain();
    expectHeaderTitleLook(*page, "Manage Drives");
}

TEST_F(DrivesPage, ClickOpensOnlyAMountedDrivesFolderAndTheButtonAddsADrive)
{
    provider->entries = {DrivesListItem::ofDrive(makeDrive("Work", true), true), DrivesListItem::ofDrive(makeDrive("Off", false), false)};
    auto page = makePage();
    auto* table = page->findChild<QTableWidget*>("DrivesView-Table");
    // Raises the table's signal directly, so no pointer position is involved. Row 1 is the drive
    // that is not mounted, and its click must open nothing.
    emit table->cellClicked(1, 1);
    EXPECT_TRUE(opener->calls.empty());
    emit table->cellClicked(0, 1);
    EXPECT_EQ(opener->calls, std::vector<std::string>{"open Work"});
    EXPECT_EQ(flow->calls, std::vector<std::string>{"closeRoot"});  // the folder opened
    page->findChild<QPushButton*>("GenericView-ActionButton")->click();
    EXPECT_EQ(flow->calls.back(), "addDrive");
}

TEST_F(DrivesPage, AnEmptyListShowsThePlaceholderAndARefreshFillsIt)
{
    auto page = makePage();
    // isVisible() is false for the children of a page that is not shown. Without this the table
    // check would pass for the wrong reason and the placeholder check would fail.
    page->show();
    EXPECT_FALSE(page->findChild<QTableWidget*>("DrivesView-Table")->isVisible());
    EXPECT_TRUE(page->findChild<QWidget*>("DrivesEmptyView")->isVisible());
    auto gone = makeDrive("Gone", false);
    // Makes the flow report an advanced window open for this drive before the list with the
    // unmounted drive arrives.
    flow->advancedWindows = {gone->driveUUID};
    provider->entries = {DrivesListItem::ofDrive(gone, false)};
    // Changing the vector alone does nothing; this tells the page to load again. The second drain
    // below picks up work that the first may have queued.
    provider->refreshNotifier()->notify();
    MainQueue::drain();
    MainQueue::drain();
    EXPECT_TRUE(page->findChild<QTableWidget*>("DrivesView-Table")->isVisible());
    EXPECT_FALSE(page->findChild<QWidget*>("DrivesEmptyView")->isVisible());
    EXPECT_EQ(flow->calls, std::vector<std::string>{"closeAdvanced Gone"});  // an unmounted drive loses its window
}

// Each drive row shows the icon of the connection state the list was loaded with, left of the name and
// domain and centred on the row: both appliance states share one icon, a drive not mounted (an appliance
// drive too) and a pending drive are disconnected. A new load changes the icon with the state.
TEST_F(DrivesPage, EachRowShowsTheIconOfItsConnectionStateBesideItsNameAndANewLoadChangesIt)
{
    // A path with no image gives a null image, and two null images compare equal. That is why the
    // expected image is checked with isNull() before it is compared.
    const auto image = [](const std::string& name) { return QPixmap(QString::fromStdString(":/images/" + name + ".svg")).toImage(); };
    struct Case {
        const char* name;
        bool mounted;
        std::optional<DriveHost> host;
        const char* icon;
    };
    // The mount state is decided first and the host counts for mounted drives alone: Studio and
    // Shelf have equal hosts, but Studio is mounted and gets the appliance icon while Shelf gets
    // the disconnected one. Cloud, with a host of the other kind, looks like Work, which has none.
    const Case cases[] = {
        {"Work", true, std::nullopt, "drive_connected_ic"},
        {"Cloud", true, DriveHost{"cloud", "https://acme.orvane.test", 0, 0}, "drive_connected_ic"},
        {"Studio", true, DriveHost{"box", "https://box.local", 1, 0}, "drive_vortiq_connected_ic"},
        {"Lab", true, DriveHost{"box", "https://box.local", 1, 1}, "drive_vortiq_connected_ic"},
        {"Archive", false, std::nullopt, "drive_disconnected_ic"},
        {"Shelf", false, DriveHost{"box", "https://box.local", 1, 0}, "drive_disconnected_ic"},
    };
    // Entries are added in the order of the cases, so table row n can be checked against cases[n]
    // below.
    for (const auto& c : cases) {
        auto drive = makeDrive(c.name, c.mounted);
        drive->connectedHost = c.host;
        provider->entries.push_back(DrivesListItem::ofDrive(drive, c.mounted));
    }
    // A drive mounted since the list was loaded keeps the loaded state until the next load, its icon
    // agreeing with its status text.
    provider->entries.push_back(DrivesListItem::ofDrive(makeDrive("Since", true), false));
    provider->entries.push_back(DrivesListItem::ofPendingDrive({"PENDING-1", "New", "acme"}));
    auto page = makePage();
    page->resize(455, 620);
    page->show();
    QApplication::processEvents();
    auto* table = page->findChild<QTableWidget*>("DrivesView-Table");
    // Six cases, then the drive mounted since the load as row 6 and the pending drive as row 7.
    ASSERT_EQ(table->rowCount(), 8);
    // Looks the label up in the table on each call, so after a new load it finds the icon of the
    // cell shown then, even if the cell was replaced.
    auto icon = [&](int row) { return table->cellWidget(row, 1)->findChild<QLabel*>("DriveCell-Icon"); };
    for (int row = 0; row < 8; ++row) {
        // Rows 6 and 7 lie past the end of cases and must not index it; both are expected to be
        // disconnected.
        const char* expected = row < 6 ? cases[row].icon : "drive_disconnected_ic";
        ASSERT_FALSE(image(expected).isNull()) << expected << ": an image of the application";
        ASSERT_TRUE(icon(row)) << row;
        EXPECT_EQ(icon(row)->pixmap().toImage(), image(expected)) << "row " << row << " wants " << expected;
    }
    EXPECT_EQ(statusText(table, 6), "Disconnected");
    // Were two of these images equal, the row checks above could not tell the states apart.
    EXPECT_NE(image("drive_connected_ic"), image("drive_disconnected_ic"));
    EXPECT_NE(image("drive_connected_ic"), image("drive_vortiq_connected_ic"));

    // Left of the texts, whole, and centred on the row.
    auto* cell = table->cellWidget(0, 1);
    auto* name = cell->findChild<QLabel*>("DriveCell-Title");
    auto* domain = cell->findChild<QLabel*>("DriveCell-Subtitle");
    ASSERT_TRUE(name && domain);
    EXPECT_EQ(name->text(), "Work");
    EXPECT_EQ(domain->text(), "acme.orvane.test");
    // geometry() is in the parent's coordinates. Comparing it with the labels and with the cell's
    // own rectangle relies on all three labels being direct children of the cell.
    const QRect iconFrame = icon(0)->geometry();
    EXPECT_EQ(iconFrame.size(), QSize(17, 19));
    EXPECT_LT(iconFrame.right(), name->geometry().left());
    EXPECT_LT(iconFrame.right(), domain->geometry().left());
    EXPECT_EQ(name->geometry().left(), domain->geometry().left());
    // Centres are whole pixels, so halves get rounded; one pixel of difference still counts as
    // centred.
    EXPECT_LE(std::abs(iconFrame.center().y() - cell->rect().center().y()), 1);
    EXPECT_TRUE(cell->rect().contains(iconFrame));
    EXPECT_EQ(cell->height(), DrivesViewController::kRowHeight);
    {
        const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "drives-page";
        // Succeeds quietly when the folder is already there, so repeated runs replace the picture.
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(page->grab().save(QString::fromStdString((folder / "connection-icons.png").string())));
    }

    // The drive is disconnected and the list loads again: its row shows the disconnected icon.
    provider->entries[0].mounted = false;
    provider->entries[0].drive->mountStatus = false;
    provider->refreshNotifier()->notify();
    MainQueue::drain();
    MainQueue::drain();
    EXPECT_EQ(statusText(table, 0), "Disconnected");
    ASSERT_TRUE(icon(0));
    EXPECT_EQ(icon(0)->pixmap().toImage(), image("drive_disconnected_ic"));
}

// A row's cell model takes the drive's name and domain and the status of the mount state the list was
// loaded with, and the icon of that status; the cell shows the three under their identifiers and a
// reused cell shows the new row's. The page's cells are of that kind, styled as drive cells.
TEST_F(DrivesPage, TheDriveCellShowsItsModelsNameDomainAndConnectionIconUnderItsIdentifiers)
{
    const auto image = [](const std::string& name) { return QPixmap(QString::fromStdString(":/images/" + name + ".svg")).toImage(); };
    // Takes two mount states: mounted is the drive's own, loadedMounted the one the list carries.
    // They differ just in the "since" case. The domain is built from the name, so text left over
    // from a previous case cannot match.
    auto drive = [](const char* name, bool mounted, std::optional<DriveHost> host, bool loadedMounted) {
        auto made = makeDrive(name, mounted);
        made->domainURLString = std::string(name) + ".orvane.test";
        made->connectedHost = std::move(host);
        return DrivesListItem::ofDrive(made, loadedMounted);
    };
    struct Case {
        // Names the case in failure messages; it takes no part in the checks.
        const char* state;
        DrivesListItem item;
        const char* name;
        const char* domain;
        DriveStatus status;
        const char* image;
    };
    const Case cases[] = {
        {"mounted", drive("work", true, std::nullopt, true), "work", "work.orvane.test", DriveStatus::connected, "drive_connected_ic"},
        {"not mounted", drive("archive", false, std::nullopt, false), "archive", "archive.orvane.test", DriveStatus::disconnected,
         "drive_disconnected_ic"},
        {"through an online appliance", drive("studio", true, DriveHost{"box", "https://box.local", 1, 0}, true), "studio",
         "studio.orvane.test", DriveStatus::hybridConnected, "drive_vortiq_connected_ic"},
        {"through an offline appliance", drive("lab", true, DriveHost{"box", "https://box.local", 1, 1}, true), "lab", "lab.orvane.test",
         DriveStatus::hybridOffline, "drive_vortiq_connected_ic"},
        {"mounted since the list was loaded", drive("since", true, std::nullopt, false), "since", "since.orvane.test",
         DriveStatus::disconnected, "drive_disconnected_ic"},
        {"pending", DrivesListItem::ofPendingDrive({"PENDING-1", "New", "acme"}), "New", "acme", DriveStatus::disconnected,
         "drive_disconnected_ic"},
    };
    // Kept outside the loop and never reset between cases, so each configure() has to replace the
    // texts and the icon completely.
    DriveCell cell;
    for (const auto& c : cases) {
        const DriveCellViewModel model(c.item);
        EXPECT_EQ(model.name, c.name) << c.state;
        EXPECT_EQ(model.domain, c.domain) << c.state;
        // The online and offline appliance cases have different statuses but the same image, so
        // the status is checked on its own.
        EXPECT_EQ(model.status, c.status) << c.state;
        EXPECT_EQ(model.image, c.image) << c.state;
        cell.configure(model);  // one cell for every row: what the previous row showed must go
        // Ties each object name to its accessor: other tests find these labels by name, while the
        // checks below go through the accessors.
        ASSERT_EQ(cell.findChild<QLabel*>("DriveCell-Title"), cell.nameTextField()) << c.state;
        ASSERT_EQ(cell.findChild<QLabel*>("DriveCell-Subtitle"), cell.domainTextField()) << c.state;
        ASSERT_EQ(cell.findChild<QLabel*>("DriveCell-Icon"), cell.statusImageView()) << c.state;
        EXPECT_EQ(cell.nameTextField()->text(), c.name) << c.state;
        EXPECT_EQ(cell.domainTextField()->text(), c.domain) << c.state;
        ASSERT_FALSE(image(c.image).isNull()) << c.image;
        EXPECT_EQ(cell.statusImageView()->pixmap().toImage(), image(c.image)) << c.state;
    }

    // The page's drive column holds such cells, the name and domain in the theme's primary and secondary texts.
    provider->entries = {cases[0].item, cases[5].item};
    auto page = makePage();
    auto* table = page->findChild<QTableWidget*>("DrivesView-Table");
    ASSERT_EQ(table->rowCount(), 2);
    const auto& theme = ThemeProvider::shared()->currentTheme();
    for (int row = 0; row < 2; ++row) {
        // The cast is the check that the page uses this kind of cell: a widget of another type in
        // column 1 gives null.
        auto* shown = dynamic_cast<DriveCell*>(table->cellWidget(row, 1));
        ASSERT_TRUE(shown) << row;
        EXPECT_EQ(shown->nameTextField()->text(), cases[row == 0 ? 0 : 5].name);
        // The colour group is named because a palette otherwise answers for its current group,
        // which depends on the window's state.
        EXPECT_EQ(shown->nameTextField()->palette().color(QPalette::Active, QPalette::WindowText), QColor("#333333")) << row;
        EXPECT_EQ(shown->domainTextField()->palette().color(QPalette::Active, QPalette::WindowText), QColor("#8d8d8d")) << row;
        EXPECT_EQ(shown->nameTextField()->font(), ThemeStyles::font(*theme.primaryTextStyle().font)) << row;
        EXPECT_EQ(shown->domainTextField()->font(), ThemeStyles::font(*theme.secondaryTextStyle().font)) << row;
    }
}

TEST_F(DrivesPage, RemovingWithSyncDisabledShowsTheWarningInThePage)
{
    provider->entries = {DrivesListItem::ofDrive(makeDrive("Work", true), true)};
    auto page = makePage();
    // The view model got the alert center before the page existed; this connects that same center
    // to the banner of the page made since.
    alerts->attach(page->alertBanner());
    page->show();
    // Set after the page is loaded, so the sync state has to be looked up when Remove is chosen.
    monitor->syncEnabled = false;
    menuAction(page->contextMenu(0), "Remove")->trigger();
    auto* banner = page->findChild<QLabel*>("DrivesView-Alert");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text().toStdString(), "Enable sync to remove a drive");
}

TEST_F(DrivesPage, TheConfigurationTipPointsAtTheFirstDrivesMoreButtonVeilsTheRestAndTakesTheUserToItsConfiguration)
{
    auto storage = std::make_shared<InMemoryTipsStorage>(std::set<std::string>{"openDriveConfigurationCollaborationTip"});
    // Set before the page is made, so the tips center is in place when the first rows appear.
    model->setOnboardingTipsCenter(OnboardingTipsCenter::create(storage, std::make_shared<QtOnboardingTipPresenter>()));
    // The first row is deliberately the unmounted drive: the tip belongs to row 0 whatever its
    // state, and its button must lead to Archive rather than to the mounted Work.
    provider->entries = {DrivesListItem::ofDrive(makeDrive("Archive", false), false), DrivesListItem::ofDrive(makeDrive("Work", true), true)};
    auto page = makePage();
    page->show();
    // The popover is a window of its own, so it is searched for among the top-level widgets. A
    // hidden one does not count. The cast on the null result gives both returns the same type,
    // which a lambda without a declared return type needs.
    auto popover = [] {
        for (auto* window : QApplication::topLevelWidgets())
            if (window->objectName() == OnboardingTipViewController::kPopoverIdentifier && window->isVisible())
                return window;
        return static_cast<QWidget*>(nullptr);
    };
    // Runs the given number of rounds of queued work and events. processEvents() leaves deferred
    // deletions alone here, so they are sent explicitly; otherwise a closed popover or veil would
    // still exist when the test looks for it.
    auto pump = [](int turns) {
        for (int turn = 0; turn < turns; ++turn) {
            MainQueue::drain();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    // Waits up to 50 turns and stops as soon as the tip shows, so a tip that never comes ends in a
    // failed assertion rather than a hang.
    for (int turn = 0; turn < 50 && !popover(); ++turn)
        pump(1);
    ASSERT_TRUE(popover()) << "no tip at the first row";
    EXPECT_EQ(popover()->findChild<QLabel*>("OnboardingTip-Title")->text().toStdString(), "Change co-editing defaults in Configuration");
    EXPECT_EQ(popover()->findChild<QPushButton*>("OnboardingTip-Button")->text().toStdString(), "Take me there");
    EXPECT_EQ(popover()->width(), 325);

    // The tip stands left of the first row's more button; the veil covers the page except that button.
    auto* moreButton = dynamic_cast<DriveStatusCell*>(page->findChild<QTableWidget*>("DrivesView-Table")->cellWidget(0, 2))->moreButton();
    // In screen coordinates, because the popover is a top-level window and its geometry() is in
    // those too.
    QRect button(moreButton->mapToGlobal(QPoint(0, 0)), moreButton->size());
    EXPECT_LE(popover()->geometry().right(), button.left());
    auto* veil = page->findChild<QWidget*>("OnboardingTip-Veil");
    ASSERT_TRUE(veil && veil->isVisible());
    // The mask has a hole over the button. The point is in the page's coordinates while the mask
    // is in the veil's, so this relies on the veil starting at the page's top left corner.
    EXPECT_FALSE(veil->mask().contains(moreButton->mapTo(page.get(), moreButton->rect().center())));
    auto* addDrive = page->findChild<QPushButton*>("GenericView-ActionButton");
    // A point just inside the button's corner has to be covered.
    EXPECT_TRUE(veil->mask().contains(addDrive->mapTo(page.get(), QPoint(2, 2))));
    // Clicked through the window as the user would, the veiled button is not reached: no drive is added
    // and the tip stays up.
    ASSERT_TRUE(page->windowHandle());
    // Serves for the clicks on the window and for the pixel comparison further down. The page is
    // the window itself, so its coordinates are the window's.
    const QPoint onAddDrive = addDrive->mapTo(page.get(), addDrive->rect().center());
    // Sent to the window rather than to the button, so that Qt works out which widget lies under
    // the point. A click sent straight to the button would bypass the veil.
    QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, onAddDrive);
    QTest::mouseClick(page->windowHandle(), Qt::RightButton, {}, onAddDrive);
    pump(3);
    EXPECT_TRUE(popover());
    EXPECT_TRUE(flow->calls.empty());
    // Taken while the veil is up, as it is gone by the time its colour is compared with the page's
    // own.
    const QImage veiled = page->grab().toImage();
    {
        const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "drives-page";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(veiled.save(QString::fromStdString((folder / "configuration-tip-veil.png").string())));
    }

    // One click has three effects that are checked below: it opens the first drive's
    // configuration, removes the tip with its veil, and stores the tip as done.
    popover()->findChild<QPushButton*>("OnboardingTip-Button")->click();
    pump(5);
    EXPECT_EQ(flow->calls, std::vector<std::string>{"configure Archive"});
    EXPECT_FALSE(popover());
    EXPECT_FALSE(page->findChild<QWidget*>("OnboardingTip-Veil"));
    EXPECT_EQ(storage->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::done);
    // The veil is white at half opacity over the content it covers.
    const QColor plain = page->grab().toImage().pixelColor(onAddDrive), dimmed = veiled.pixelColor(onAddDrive);
    // Half-opaque white puts each channel midway between its own value and 255: 51 would become
    // (51 + 255) / 2 = 153. The margin of 2 allows for rounding. Red, green and blue are checked
    // one by one.
    for (auto [under, over] : {std::pair{plain.red(), dimmed.red()}, {plain.green(), dimmed.green()}, {plain.blue(), dimmed.blue()}})
        EXPECT_NEAR(over, (under + 255) / 2, 2) << plain.name().toStdString() << " veiled as " << dimmed.name().toStdString();
    // Unveiled, the same click reaches the button.
    QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, onAddDrive);
    // The same point now adds a drive, which proves that the earlier clicks were aimed at the
    // button and stopped by the veil.
    pump(3);
    EXPECT_EQ(flow->calls, (std::vector<std::string>{"configure Archive", "addDrive"}));

    // Shown again later it is not offered any more.
    page->hide();
    page->show();
    pump(5);
    EXPECT_FALSE(popover());
}

namespace {

// Builds the offline page over recorders. Unlike the drives fixture, the view model is made with
// the members, so SetUp has just the application to prepare.
class OfflinePage : public testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    // Returns the page loaded and already shown, so tests can check visibility straight away. The
    // provider has to be filled before the call for the rows to be there.
    std::unique_ptr<ManageOfflineFoldersViewController> makePage()
    {
        auto page = std::make_unique<ManageOfflineFoldersViewController>(provider, model);
        page->resize(455, 500);
        page->show();
        MainQueue::drain();
        return page;
    }
    // Each entry belongs to the same drive and has the same size, so rows differ in path and state
    // alone. One shared drive also lets a removal of several folders be a single request.
    OfflineFoldersEntry entry(const std::string& path, OfflineFolderState state)
    {
        return OfflineFoldersEntry(work, SubscribedPath(path), 2048000, state);
    }

    std::shared_ptr<Drive> work = makeDrive("Work", true);
    std::shared_ptr<ListProvider<OfflineFoldersEntry>> provider = std::make_shared<ListProvider<OfflineFoldersEntry>>();
    std::shared_ptr<RecordingOfflineManager> manager = std::make_shared<RecordingOfflineManager>();
    std::shared_ptr<RecordingFolderOpener> opener = std::make_shared<RecordingFolderOpener>();
    std::shared_ptr<RecordingAlertCenter> alerts = std::make_shared<RecordingAlertCenter>();
    std::shared_ptr<SettableConnectionMonitor> monitor = std::make_shared<SettableConnectionMonitor>();
    // Members are initialized in the order they are declared, and this initializer copies the
    // pointers above it. It has to stay below manager, opener, alerts and monitor, or it would
    // read them before they are set.
    std::shared_ptr<ManageOfflineFoldersViewModel> model =
        std::make_shared<ManageOfflineFoldersViewModel>(ManageOfflineFoldersViewModel::Collaborators{manager, opener, alerts, monitor, false, nullptr});
};

}  // namespace

TEST_F(OfflinePage, NoFoldersShowsThePlaceholderAndDisablesRemoval)
{
    auto page = makePage();
    EXPECT_TRUE(page->findChild<QWidget*>("FoldersEmptyView")->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>("OfflineFoldersPlaceholder-Message")->text().toStdString(), "No folders synced for offline access");
    // With no rows there is nothing to select, so the header's check box goes, while the line
    // under the header stays.
    EXPECT_FALSE(page->findChild<QCheckBox*>("OfflineFoldersView-Checkbox")->isVisible());
    EXPECT_TRUE(page->findChild<QWidget*>("OfflineFoldersView-HeaderSeparator")->isVisible());
    // Found as a plain button and then cast, because the title colour checked below belongs to the
    // derived type.
    auto* removeSelected = dynamic_cast<GenericActionButton*>(page->findChild<QPushButton*>("GenericView-ActionButton"));
    ASSERT_TRUE(removeSelected);
    EXPECT_FALSE(removeSelected->isEnabled());
    // Disabled, the button keeps the theme's white title over its paler blue.
    EXPECT_EQ(removeSelected->currentTitleColor(), QColor(Qt::white));
}

TEST_F(OfflinePage, TheTitleHasTheSettingsPagesHeaderTitleLook)
{
    auto page = makePage();
    expectHeaderTitleLook(*page, "Manage Offline Folders");
}

TEST_F(OfflinePage, SelectsRevealsAndRemovesFolders)
{
    // The first folder is still syncing, so its size cell reads "Calculating..." even though the
    // entry carries a size of 2048000.
    provider->entries = {entry("/A", OfflineFolderState::syncInProgress), entry("/B", OfflineFolderState::synced),
                         entry("/C", OfflineFolderState::partiallySynced)};
    auto page = makePage();
    auto* table = page->findChild<GenericTableView*>("OfflineFoldersView-Table");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->model()->rowCount(), 3);
    auto* size = table->viewAt(ManageOfflineFoldersViewController::sizeColumn, 0);
    ASSERT_TRUE(size && size->findChild<QLabel*>("SizeCell-Label"));
    EXPECT_EQ(size->findChild<QLabel*>("SizeCell-Label")->text().toStdString(), "Calculating...");
    EXPECT_EQ(table->model()->headerData(ManageOfflineFoldersViewController::sizeColumn, Qt::Horizontal).toString().toStdString(),
              "SIZE ON DISK");
    auto* header = page->findChild<QCheckBox*>("OfflineFoldersView-Checkbox");
    auto* removeSelected = page->findChild<QPushButton*>("GenericView-ActionButton");
    // A row's check box, as the row shows it now (the cells are made anew on every reload).
    const auto rowCheckBox = [&](int row) {
        auto* cell = table->viewAt(ManageOfflineFoldersViewController::checkColumn, row);
        return cell ? cell->findChild<QCheckBox*>("CheckboxCell-Checkbox") : nullptr;
    };
    ASSERT_TRUE(rowCheckBox(1));
    EXPECT_FALSE(rowCheckBox(1)->isChecked());
    // The header's box stands over the rows' boxes (once the cells are laid out).
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    // The two boxes have different parents, so both centres are mapped to the page before their
    // horizontal positions are compared.
    EXPECT_EQ(header->mapTo(page.get(), header->rect().center()).x(), rowCheckBox(1)->mapTo(page.get(), rowCheckBox(1)->rect().center()).x());

    // One row's box: the header stays off, "Remove Selected" turns on.
    rowCheckBox(1)->click();
    ASSERT_TRUE(rowCheckBox(1));
    EXPECT_TRUE(rowCheckBox(1)->isChecked());
    EXPECT_FALSE(rowCheckBox(0)->isChecked());
    // The selected row in the theme's selected row style, the others in the regular one.
    const auto rowBackground = [&](int row) {
        const QRect cell = table->visualRect(table->model()->index(row, ManageOfflineFoldersViewController::sizeColumn));
        return table->viewport()->grab().toImage().pixelColor(cell.left() + 4, cell.center().y());
    };
    EXPECT_EQ(rowBackground(1), QColor(0xee, 0xf5, 0xfc));
    EXPECT_EQ(rowBackground(0), QColor(Qt::white));
    EXPECT_FALSE(header->isChecked());
    EXPECT_TRUE(removeSelected->isEnabled());
    // Clicked with one of three rows selected: from a partial selection the header box selects the
    // rest instead of clearing it.
    header->click();
    EXPECT_TRUE(header->isChecked());
    EXPECT_EQ(model->selected().size(), 3u);
    EXPECT_TRUE(rowCheckBox(0)->isChecked() && rowCheckBox(2)->isChecked());

    // Clicks in the check column and the left margin reveal nothing; the size column does.
    page->didClickRow(0, ManageOfflineFoldersViewController::checkColumn);
    page->didClickRow(0, ManageOfflineFoldersViewController::leftMarginColumn);
    EXPECT_TRUE(opener->calls.empty());
    page->didClickRow(2, ManageOfflineFoldersViewController::sizeColumn);
    EXPECT_EQ(opener->calls, std::vector<std::string>{"reveal Work:/C"});

    // The three folders share one drive, so they go out as one request, with the paths in list
    // order.
    removeSelected->click();
    EXPECT_EQ(manager->calls, std::vector<std::string>{"unsubscribe Work: /A /B /C"});
    // The provider drops one folder: it leaves the selection, the header box goes off with a new folder.
    provider->entries = {entry("/A", OfflineFolderState::synced), entry("/B", OfflineFolderState::synced),
                         entry("/D", OfflineFolderState::synced)};
    provider->refreshNotifier()->notify();
    MainQueue::drain();
    MainQueue::drain();
    // All three were selected. /C is gone and /D arrives unselected, which leaves /A and /B: 2 of
    // 3, so the header box is off. /A stays selected although its state went from syncing to
    // synced, so the selection does not depend on the state.
    EXPECT_EQ(model->selected().size(), 2u);
    EXPECT_FALSE(header->isChecked());

    QMenu* menu = page->contextMenu(2);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuTitles(menu), (std::vector<std::string>{"Open Folder", "Remove Folder"}));
    // Acts on the menu's own row: /A and /B are still selected at this point, yet the request
    // names /D alone.
    menuAction(menu, "Remove Folder")->trigger();
    EXPECT_EQ(manager->calls.back(), "unsubscribe Work: /D");
    // The list has rows 0 to 2, so row 7 has no folder and gets no menu.
    EXPECT_FALSE(page->contextMenu(7));
}

// Presents without a host and counts the configurers asked for, one per dialog made.
// confirmClose() either closes the dialog or keeps it, and reports which through its callback.
TEST(ConfigureDrivePresenter, OpensOneDialogPerRequestAndKeepsUnsavedChanges)
{
    ensureApplication();
    auto harness = DriveProviderMock::make(nlohmann::json::object());
    // Declared before the presenter, like the harness, because the factory lambda holds references
    // to both and they have to outlive it.
    int made = 0;
    ConfigureDrivePresenter presenter(
        [&](const std::shared_ptr<Drive>& drive) {
            ++made;
            return harness->configurer(drive);
        },
        std::make_shared<RecordingAlertDisplay>());
    auto drive = makeDrive("Work", false);
    presenter.present(drive, false);
    // The same drive again while its dialog is open: the open dialog is kept and the factory is
    // not asked a second time.
    presenter.present(drive, false);
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(presenter.isOpen());
    auto* label = presenter.currentDialog()->findChild<QLineEdit*>("ConfigureDriveView-LabelTextField");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text().toStdString(), "Work");

    // Empty until the callback has run. An empty optional equals neither true nor false, so a
    // missing answer fails the checks below. It is read right after each call, so the answer has
    // to come before confirmClose() returns.
    std::optional<bool> leave;
    label->setText("Work renamed");
    presenter.confirmClose([&](bool answer) { leave = answer; });
    EXPECT_EQ(leave, false);  // unsaved changes: the dialog stays
    EXPECT_TRUE(presenter.isOpen());
    // Typing the original label back counts as no change: what matters is how the text compares
    // with the drive's value, not whether it was edited.
    label->setText("Work");
    presenter.confirmClose([&](bool answer) { leave = answer; });
    EXPECT_EQ(leave, true);
    EXPECT_FALSE(presenter.isOpen());
}

// With a host, the dialog is no window of its own: it slides up from the bottom over the top-most screen of
// the host's window, shows the drive's name and domain, keeps Save disabled until something changes, and its
// close button takes it away without saving.
TEST(ConfigureDrivePresenter, SlidesTheDialogOverTheHostWindowAndClosesItWithoutSaving)
{
    ensureApplication();
    // Accepts what it is given: the label check returns 0, the path comes back unchanged, and
    // save() counts the call and completes at once with a default status. An unwanted save would
    // therefore go through and show in the count.
    struct CountingConfigurer final : DriveConfiguring {
        int validateLabel(const std::string&) const override { return 0; }
        std::optional<std::string> validateCloudStartPath(const std::string& path) const override { return path; }
        void save(const std::string&, const std::string&, std::function<void(Status)> completion) override
        {
            ++saves;
            completion(Status());
        }
        int saves = 0;
    };
    auto configurer = std::make_shared<CountingConfigurer>();
    // Declared before the presenter, so it is destroyed after it, and given a size first because
    // the dialog has to end up covering exactly this area.
    BaseViewController window;
    window.resize(455, 576);
    auto* page = new QWidget(&window);
    window.show();
    ConfigureDrivePresenter presenter([&](const std::shared_ptr<Drive>&) { return configurer; }, std::make_shared<RecordingAlertDisplay>());
    presenter.setHost([page] { return page; });
    auto drive = makeDrive("Work", false);
    drive->domainURLString = "team.example.com";
    presenter.present(drive, false);
    auto* dialog = presenter.currentDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isWindow());
    // The host function returns the page, but the dialog becomes a child of the window around it.
    // That lets it cover the whole window instead of the page's area.
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_TRUE(window.isPresenting(dialog));
    ASSERT_TRUE(dialog->findChild<QLabel*>("ConfigureDriveView-DriveName"));
    EXPECT_EQ(dialog->findChild<QLabel*>("ConfigureDriveView-DriveName")->text().toStdString(), "Work");
    EXPECT_EQ(dialog->findChild<QLabel*>("ConfigureDriveView-DriveDomain")->text().toStdString(), "team.example.com");
    EXPECT_EQ(dialog->findChild<QLabel*>("ConfigureDriveView-Title")->text().toStdString(), "Configure your drive");
    EXPECT_FALSE(dialog->findChild<QLabel*>("ConfigureDriveView-ErrorLabel")->isVisible());  // the error row is collapsed
    auto* save = dialog->findChild<QPushButton*>("ConfigureDriveView-SaveButton");
    EXPECT_FALSE(save->isEnabled());
    // Sliding up: it starts below the window's top and ends covering it.
    EXPECT_TRUE(processEventsUntil([&] { return dialog->y() == 0 && dialog->height() == window.height(); }));
    // The whole window, nothing of the screen under it showing beside it; the form packed under the title
    // and the buttons at the bottom.
    EXPECT_EQ(dialog->width(), window.width());
    // The dialog has its final size by now, but the layouts inside it may need some more turns
    // before the positions below are right.
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    auto* title = dialog->findChild<QLabel*>("ConfigureDriveView-Title");
    auto* path = dialog->findChild<QLineEdit*>("ConfigureDriveView-CloudStartPathTextField");
    // Measured from the top of the title to the top of the last field. In a window 576 pixels
    // high, a form stretched over the free space would exceed 200.
    EXPECT_LT(path->mapTo(dialog, QPoint(0, 0)).y() - title->mapTo(dialog, QPoint(0, 0)).y(), 200) << "the form spread over the window";
    // Maps the button's bottom edge, which has to lie in the last 40 pixels: below 536 in this
    // window of 576.
    EXPECT_GT(save->mapTo(dialog, QPoint(0, save->height())).y(), window.height() - 40) << "the buttons are not at the bottom";

    // Leaves an unsaved change behind, so the close button below is tried with something to lose.
    dialog->findChild<QLineEdit*>("ConfigureDriveView-LabelTextField")->setText("Work renamed");
    EXPECT_TRUE(save->isEnabled());
    // Becomes null when the dialog is destroyed. That may happen some turns after the click, so
    // the test waits for it; dialog itself must not be used from there on.
    QPointer<ConfigureDriveViewController> weakDialog(dialog);
    dialog->findChild<QPushButton*>("ConfigureDriveView-CloseButton")->click();
    EXPECT_TRUE(processEventsUntil([&] { return !weakDialog; }));
    EXPECT_FALSE(presenter.isOpen());
    EXPECT_EQ(configurer->saves, 0);
}

// The Preferences page stacks its title, groups and separators from the top in that order, the room they
// leave below the last group; the proxy group's form, hidden while its switch is off, takes no room, and
// the groups under it move up.
TEST(PreferencesPage, StacksTheGroupsFromTheTopAndTheHiddenProxyFormTakesNoRoom)
{
    ensureApplication();
    PreferencesWorld world;
    auto model = PreferencesViewModel::create({world.updater, world.languageSettings, world.alerts, world.dialogs, nullptr, nullptr});
    PreferencesViewController page(model);
    page.resize(455, 576);
    page.show();
    MainQueue::drain();
    // The nested layouts settle over a few turns of the event loop.
    const auto settle = [] {
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    };
    settle();

    auto* document = page.findChild<FlippedStackView*>("PreferencesView-Document");
    ASSERT_TRUE(document);
    const auto views = document->arrangedSubviews();
    ASSERT_EQ(views.size(), 8u) << "the title, four groups and three separators";
    EXPECT_EQ(views.front()->objectName().toStdString(), "PreferencesView-Title");
    // Starts at the second view and compares each with the one before. The strict comparison also
    // rules out an overlap of a single pixel row.
    for (std::size_t at = 1; at < views.size(); ++at)
        EXPECT_GT(views[at]->geometry().top(), views[at - 1]->geometry().bottom()) << "view " << at << " sits under the one before";
    // The first view sits exactly at the top inset, so none of the spare height ends up above the
    // title.
    EXPECT_EQ(views.front()->geometry().top(), document->edgeInsets().top());
    EXPECT_GT(document->height() - views.back()->geometry().bottom(), 40) << "the room is left under the last group";

    auto* proxySwitch = page.findChild<QCheckBox*>("PreferencesView-SetUpProxyButton");
    // Stands for the whole proxy form: its visibility tells whether the form is shown, and its
    // height gives a lower bound for the room the form takes.
    auto* address = page.findChild<QLineEdit*>("PreferencesView-IpTextField");
    ASSERT_TRUE(proxySwitch && address);
    // The test depends on the switch starting off: the next position is the baseline for the
    // hidden form.
    ASSERT_FALSE(proxySwitch->isChecked());
    EXPECT_FALSE(address->isVisible());
    // The last group lies below the proxy group, so its top moves with whatever room the form
    // takes.
    const int collaborationTopOff = views.back()->geometry().top();
    proxySwitch->click();
    settle();
    EXPECT_TRUE(address->isVisible());
    // The form holds more than this one field, so the last group has to move down by more than the
    // field's height.
    EXPECT_GT(views.back()->geometry().top(), collaborationTopOff + address->height()) << "the shown form pushes the groups under it down (from " << collaborationTopOff << ", the field "
        << address->height() << " high)";
    proxySwitch->click();
    settle();
    EXPECT_FALSE(address->isVisible());
    // Compared exactly with the baseline: hiding the form again must leave no gap, not even its
    // spacing.
    EXPECT_EQ(views.back()->geometry().top(), collaborationTopOff);
}

// The Preferences page's field labels are dark while their fields can be edited and grey while not: the
// credentials' labels follow the password switch, and a click on a switch's text clicks the switch.
TEST(PreferencesPage, FieldLabelsGreyWithTheirFieldsAndASwitchsTextClicksTheSwitch)
{
    ensureApplication();
    PreferencesWorld world;
    auto model = PreferencesViewModel::create({world.updater, world.languageSettings, world.alerts, world.dialogs, nullptr, nullptr});
    PreferencesViewController page(model);
    page.resize(455, 576);
    page.show();
    MainQueue::drain();
    const QColor enabled("#333333");
    const QColor disabled("#a0a0a0");
    // Uses EXPECT because ASSERT is not allowed in a function that returns a value. A missing
    // label is reported here and returned as null, and the loops assert on the result before using
    // it.
    const auto label = [&](const char* identifier) {
        auto* found = page.findChild<TwoStateTextField*>(identifier);
        EXPECT_TRUE(found) << identifier;
        return found;
    };
    // The proxy switch is still off here, yet the label of its address field is already dark: the
    // form is hidden, not disabled.
    for (const char* identifier : {"PreferencesView-MaxUploadSpeedLabel", "PreferencesView-MaxDownloadSpeedLabel",
                                   "PreferencesView-IpLabel", "PreferencesView-SetUpProxyLabel"}) {
        auto* field = label(identifier);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->textColor(), enabled) << identifier;
    }

    auto* proxySwitch = page.findChild<QCheckBox*>("PreferencesView-SetUpProxyButton");
    auto* passwordSwitch = page.findChild<QCheckBox*>("PreferencesView-UseAuthButton");
    auto* username = page.findChild<QLineEdit*>("PreferencesView-UsernameTextField");
    ASSERT_TRUE(proxySwitch && passwordSwitch && username);
    ASSERT_FALSE(proxySwitch->isChecked());
    // Clicks the text, not the box. The switch and the model's value are both checked, so the
    // click has to take the same path as one on the switch itself.
    QTest::mouseClick(label("PreferencesView-SetUpProxyLabel"), Qt::LeftButton);
    EXPECT_TRUE(proxySwitch->isChecked());
    EXPECT_TRUE(model->proxyEnabled);
    // With the proxy on and the password switch still off, the credentials' labels are the ones
    // that have to be grey.
    ASSERT_FALSE(passwordSwitch->isChecked());
    for (const char* identifier : {"PreferencesView-UsernameLabel", "PreferencesView-PasswordLabel"}) {
        auto* field = label(identifier);
        ASSERT_TRUE(field);
        EXPECT_FALSE(field->isEnabled()) << identifier;
        EXPECT_EQ(field->textColor(), disabled) << identifier;
        // A disabled label is painted with the palette's Disabled group, so the grey has to be set
        // there as well as reported by textColor().
        EXPECT_EQ(field->palette().color(QPalette::Disabled, QPalette::WindowText), disabled) << identifier;
    }
    QTest::mouseClick(label("PreferencesView-UseAuthLabel"), Qt::LeftButton);
    EXPECT_TRUE(passwordSwitch->isChecked());
    EXPECT_TRUE(model->requiresAuthentication);
    EXPECT_TRUE(username->isEnabled());
    // The same two labels as before, now enabled and dark: the change has to undo both the
    // disabled state and the grey.
    for (const char* identifier : {"PreferencesView-UsernameLabel", "PreferencesView-PasswordLabel"}) {
        auto* field = label(identifier);
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->isEnabled()) << identifier;
        EXPECT_EQ(field->textColor(), enabled) << identifier;
    }
}
