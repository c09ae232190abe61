// The skipped-files screen offscreen, found by name: the "New" and "Earlier" sections and "Retry All"
// following the list, skips seen once listed as earlier (without a header) when the screen opens again,
// the confirmed move of one or all entries reloading the list, and the screen over the main tab bar
// (one at a time, closed by its close button, reached from the more menu).
#include <set>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QToolButton>

#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesStrings.h"
#include "Components/UIKit/Thumbnails/DKThumbnailProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Components/UIKit/Main/ApplicationDependencies.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesDependencies.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Tables/MimeTypeIconView.h"
#include "UI/Kit/Tooltips/SimpleTooltipViewController.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "UI/Main/Flows/MainTabBarFlowController.h"
#include "UI/Main/Flows/SkippedFilesFlowController.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"
#include "UI/SkippedFiles/SkippedFilesViewController.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/UI/Widgets/RecordingContainer.h"

using namespace std::chrono_literals;
using Entries = std::vector<SkippedFilesEntry>;

namespace {

QApplication& skippedFilesApplication()
{
    static int argc = 1;
    static char name[] = "OrvaneUIMainWindowTests";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

bool processUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MainQueue::drain();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // as the event loop does
    }
    return true;
}

SkippedFilesEntry entry(std::string path, int reason = 3)
{
    SkippedFilesEntry made;
    made.reason = reason;
    made.path = std::move(path);
    made.timestamp = std::chrono::system_clock::now() - 2h;
    made.driveId = "drive-1";
    made.driveName = "Demo";
    return made;
}

// The skips of a drive as the application keeps them: a skip shown once is listed as earlier from the
// next load; a move takes the entries out of the list and announces it.
class SkipsWorld final : public Provider<SkippedFilesEntry>, public SkippedFilesManager, public UploadingFilesMigrator {
public:
    explicit SkipsWorld(Entries skips) : m_skips(std::move(skips)) {}
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage&, Completion completion) override
    {
        std::vector<Entries> sections(2);
        {
            std::lock_guard lock(m_mutex);
            for (const auto& skip : m_skips)
                sections[std::find(m_viewed.begin(), m_viewed.end(), skip) != m_viewed.end() ? 1 : 0].push_back(skip);
        }
        std::thread([completion, sections] { completion(sections, std::nullopt); }).join();
    }
    void markOpened(const Entries&) override {}
    void markViewed(const Entries& entries) override
    {
        std::lock_guard lock(m_mutex);
        m_viewed.insert(m_viewed.end(), entries.begin(), entries.end());
    }
    void retryUploads(const Entries& entries) override
    {
        std::lock_guard lock(m_mutex);
        retried.push_back(entries);
    }
    void migrateSkippedFiles(const Entries& entries, std::function<void(std::optional<Failures>)> completion) override
    {
        {
            std::lock_guard lock(m_mutex);
            migrated.push_back(entries);
            std::erase_if(m_skips, [&](const SkippedFilesEntry& skip) { return std::find(entries.begin(), entries.end(), skip) != entries.end(); });
        }
        m_notifier->notify();
        completion(std::nullopt);
    }

    std::vector<Entries> retried, migrated;

private:
    std::mutex m_mutex;
    Entries m_skips;
    Entries m_viewed;
    const std::shared_ptr<RefreshNotifier> m_notifier = RefreshNotifier::create();
};

struct Screen {
    std::shared_ptr<SkipsWorld> world;
    std::vector<std::string> alerts;

    SkippedFilesViewController* make(QWidget* parent = nullptr)
    {
        SkippedFilesViewModel::Collaborators collaborators;
        collaborators.skippedFilesManager = world;
        collaborators.uploadingFilesMigrator = world;
        SkippedFilesViewModel::Flow flow;
        flow.showAlert = [this](const std::string& text, SkippedFilesViewModel::AlertKind) { alerts.push_back(text); };
        return new SkippedFilesViewController(world, std::move(collaborators), std::move(flow), parent);
    }
};

// Each table row as text: "[header] New" or the row's first text column.
std::vector<std::string> rows(const SkippedFilesViewController& view)
{
    std::vector<std::string> texts;
    auto* model = view.tableView().model();
    for (int row = 0; row < model->rowCount(); ++row) {
        bool header = model->index(row, 0).data(GenericDataSourceModel<SkippedFilesEntry>::kHeaderRole).toBool();
        auto text = model->index(row, header ? 0 : 1).data().toString().section('\n', 0, 0).toStdString();
        texts.push_back(header ? "[header] " + text : text);
    }
    return texts;
}

}  // namespace

TEST(SkippedFilesView, ListsNewSkipsUnderHeadersAndTheSeenOnesWithoutAHeaderOnTheNextOpening)
{
    skippedFilesApplication();
    Screen screen{std::make_shared<SkipsWorld>(Entries{entry("Docs/a.txt"), entry("Docs/b.txt")}), {}};
    std::unique_ptr<SkippedFilesViewController> view(screen.make());
    EXPECT_EQ(view->findChild<QWidget*>("GenericView-Title")->property("text").toString(), "Skipped Files");
    EXPECT_EQ(view->tableView().model()->headerData(1, Qt::Horizontal).toString(), "FILE");
    EXPECT_EQ(view->tableView().model()->headerData(2, Qt::Horizontal).toString(), "REASON");
    view->show();
    ASSERT_TRUE(processUntil([&] { return view->loadCount() >= 1; }));
    EXPECT_EQ(rows(*view), (std::vector<std::string>{"[header] New", "a.txt", "b.txt"}));
    EXPECT_TRUE(view->actionButton().isEnabled());
    EXPECT_EQ(view->tableView().model()->index(1, 2).data().toString().section('\n', 0, 0), "File too large");

    view->hide();  // leaving marks everything listed as seen
    view->show();
    ASSERT_TRUE(processUntil([&] { return view->loadCount() >= 2; }));
    EXPECT_EQ(rows(*view), (std::vector<std::string>{"a.txt", "b.txt"}));

    view->retryAllClicked();
    ASSERT_EQ(screen.world->retried.size(), 1u);
    EXPECT_EQ(screen.world->retried[0].size(), 2u);
}

// The row's second line names the drive and the folder, whether the daemon gives the path from the
// drive's root ("/Documents/x") or without the leading slash.
TEST(SkippedFilesView, EachRowNamesTheDriveAndTheFolderOnce)
{
    skippedFilesApplication();
    Screen screen{std::make_shared<SkipsWorld>(Entries{entry("/Documents/Mailbox.pst"), entry("Docs/a.txt"), entry("/top.txt")}), {}};
    std::unique_ptr<SkippedFilesViewController> view(screen.make());
    view->show();
    ASSERT_TRUE(processUntil([&] { return view->loadCount() >= 1; }));
    std::set<std::string> folders;
    for (int row = 0; row < view->tableView().model()->rowCount(); ++row)
        if (auto text = view->tableView().model()->index(row, 1).data().toString(); text.contains('\n'))  // not a header
            folders.insert(text.section('\n', 1, 1).toStdString());
    EXPECT_EQ(folders, (std::set<std::string>{"Demo/Documents", "Demo/Docs", "Demo"}));
}

TEST(SkippedFilesView, WithoutSkipsTheTableIsEmptyAndRetryAllIsDisabled)
{
    skippedFilesApplication();
    Screen screen{std::make_shared<SkipsWorld>(Entries{}), {}};
    std::unique_ptr<SkippedFilesViewController> view(screen.make());
    view->show();
    ASSERT_TRUE(processUntil([&] { return view->loadCount() >= 1; }));
    EXPECT_TRUE(rows(*view).empty());
    EXPECT_FALSE(view->actionButton().isEnabled());
    EXPECT_FALSE(view->contextMenu(0));
}

TEST(SkippedFilesView, TheConfirmedMoveTakesTheChosenEntryOrAllListedAndTheListReloads)
{
    skippedFilesApplication();
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "box ticked" : "box not ticked");
        Screen screen{std::make_shared<SkipsWorld>(Entries{entry("a.txt"), entry("Photos/"), entry("c.txt")}), {}};
        std::unique_ptr<SkippedFilesViewController> view(screen.make());
        view->show();
        ASSERT_TRUE(processUntil([&] { return view->loadCount() >= 1; }));
        auto folderMenu = view->contextMenu(2);  // header, a.txt, Photos/
        ASSERT_TRUE(folderMenu);
        EXPECT_FALSE(folderMenu->findChild<QAction*>("SkippedFilesView-Menu-OpenFile"));
        auto* ignore = folderMenu->findChild<QAction*>("SkippedFilesView-Menu-Ignore");
        ASSERT_TRUE(ignore);
        ignore->trigger();
        ASSERT_TRUE(processUntil([&] { return view->confirmation() && view->confirmation()->isVisible(); }));
        auto* box = view->confirmation();
        box->findChild<QCheckBox*>("SkippedFilesView-ConfirmationCheckbox")->setChecked(all);
        box->findChild<QAbstractButton*>("SkippedFilesView-ConfirmationContinue")->click();
        ASSERT_TRUE(processUntil([&] { return !screen.alerts.empty() && view->loadCount() >= 2; }));
        ASSERT_EQ(screen.world->migrated.size(), 1u);
        EXPECT_EQ(screen.world->migrated[0].size(), all ? 3u : 1u);
        EXPECT_EQ(screen.alerts[0], all ? "3 files have been moved to desktop." : "1 file has been moved to desktop.");
        EXPECT_EQ(rows(*view), all ? std::vector<std::string>{} : (std::vector<std::string>{"[header] New", "a.txt", "c.txt"}));
    }
}

TEST(SkippedFilesView, TheMainTabBarPresentsOneScreenAndTheCloseButtonTakesItAway)
{
    skippedFilesApplication();
    auto model = std::make_shared<MainTabBarViewModel>(nullptr, nullptr);
    MainTabBarViewController tabBar(model);
    tabBar.resize(455, 576);
    tabBar.show();
    // The more menu offers no skipped files: the screen opens from the tray's entry and the notifications.
    EXPECT_FALSE(tabBar.findChild<QAction*>("MainTabBar-MoreMenu-SkippedFiles"));
    EXPECT_EQ(tabBar.showSkippedFiles(), nullptr);  // nothing to show it over yet

    Screen screen{std::make_shared<SkipsWorld>(Entries{entry("a.txt")}), {}};
    int made = 0;
    tabBar.setSkippedFilesMaker([&](QWidget* parent) -> QWidget* { return ++made, screen.make(parent); });
    ASSERT_TRUE(tabBar.showSkippedFiles());
    QPointer<QWidget> shown = tabBar.skippedFiles();
    ASSERT_TRUE(shown);
    EXPECT_EQ(tabBar.showSkippedFiles(), shown.data());  // shown once
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(processUntil([&] { return shown->geometry() == tabBar.rect(); }));

    shown->findChild<QToolButton*>("SkippedFilesView-CloseButton")->click();
    ASSERT_TRUE(processUntil([&] { return !shown; }));
    EXPECT_EQ(tabBar.skippedFiles(), nullptr);
    ASSERT_TRUE(tabBar.showSkippedFiles());
    EXPECT_EQ(made, 2);  // a new screen each time
}


// The main tab bar, shown, with its flow (given the tooltip centre, when one) over a recording container.
struct TabBarOverSkips {
    explicit TabBarOverSkips(std::shared_ptr<TooltipCenter> tooltips = nullptr)
    {
        MainTabBarFlowController::Dependencies dependencies;
        dependencies.applicationDependencies =
            std::make_shared<ApplicationDependencies>(nullptr, nullptr, nullptr, ConnectionMonitor::create(DispatchQueue::main()));
        dependencies.tooltipCenter = std::move(tooltips);
        flow = MainTabBarFlowController::create(std::move(dependencies));
        tabBar.resize(455, 576);
        tabBar.show();
        flow->mainTabBarDidLoad(tabBar, container);
    }
    // The skipped-files services of the flow, all answered by `world`.
    void giveSkips(const std::shared_ptr<SkipsWorld>& world)
    {
        auto skipped = std::make_shared<SkippedFilesDependencies>();
        skipped->skippedFilesProvider = world;
        skipped->skippedFilesManager = world;
        skipped->uploadingFilesMigrator = world;
        flow->setSkippedFilesDependencies(skipped);
    }

    std::shared_ptr<MainTabBarFlowController> flow;
    MainTabBarViewController tabBar{std::make_shared<MainTabBarViewModel>(nullptr, nullptr)};
    RecordingContainer container{&tabBar, RecordingContainer::Shown::yes};
};

// The main tab bar's flow presents the skipped-files screen once over the tabs, hands the screen's flow
// the container, and takes the screen away before it shows the settings tab's drives page.
TEST(SkippedFilesView, TheMainTabBarsFlowPresentsTheScreenOnceAndTakesItAwayBeforeTheDrivesPage)
{
    skippedFilesApplication();
    auto world = std::make_shared<SkipsWorld>(Entries{entry("a.txt")});
    TabBarOverSkips over;
    auto& [flow, tabBar, container] = over;
    flow->showSkippedFiles();
    MainQueue::drain();
    EXPECT_EQ(tabBar.skippedFiles(), nullptr) << "nothing to list before the services exist";

    over.giveSkips(world);
    flow->showSkippedFiles();
    flow->showSkippedFiles();
    MainQueue::drain();
    QPointer<QWidget> shown = tabBar.skippedFiles();
    ASSERT_TRUE(shown);
    int screens = 0;
    for (auto* child : tabBar.findChildren<QWidget*>())
        screens += dynamic_cast<SkippedFilesViewController*>(child) ? 1 : 0;
    EXPECT_EQ(screens, 1) << "presented once";
    EXPECT_EQ(flow->skippedFilesFlowController().rootViewController(), shown.data());
    EXPECT_EQ(flow->skippedFilesFlowController().rootUIContainer(), &container);

    flow->showDrives();
    ASSERT_TRUE(processUntil([&] { return !shown; }));
    EXPECT_EQ(tabBar.selectedTab(), MainTabBarViewController::kSettingsTab);
    EXPECT_EQ(container.closed, 0);
}

// The screen the main tab bar's flow presents has the skipped-files flow as its model's flow delegate: the
// pointer on a row's reason shows the reason in the tooltip centre the main tab bar's flow was given, and
// the flow's close() takes it away before it closes the container.
TEST(SkippedFilesView, TheScreenOverTheTabBarShowsItsReasonTooltipThroughTheSkippedFilesFlow)
{
    skippedFilesApplication();
    auto world = std::make_shared<SkipsWorld>(Entries{entry("a.txt", 1)});
    auto tooltips = std::make_shared<TooltipCenter>(10ms);
    TabBarOverSkips over(tooltips);
    auto& [flow, tabBar, container] = over;
    over.giveSkips(world);
    flow->showSkippedFiles();
    MainQueue::drain();
    auto* screen = dynamic_cast<SkippedFilesViewController*>(tabBar.skippedFiles());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(processUntil([&] { return screen->loadCount() >= 1 && screen->geometry() == tabBar.rect(); }));
    ASSERT_TRUE(flow->skippedFilesFlowController().isRootViewControllerOnTop());

    screen->showReasonTooltip(1, screen->mapToGlobal(QPoint(200, 80)));  // rows: New, a.txt
    ASSERT_TRUE(processUntil([&] { return tooltips->isShown(); }));
    EXPECT_EQ(tooltips->shownTooltip(), flow->skippedFilesFlowController().reasonTooltipViewController());
    EXPECT_EQ(flow->skippedFilesFlowController().reasonTooltipViewController()->text(), SkippedFilesStrings::reasonText(1));
    flow->skippedFilesFlowController().close();
    EXPECT_FALSE(tooltips->isShown());
    EXPECT_EQ(container.closed, 1);
}

// Each file row has a more button beside its reason; it shows the row's menu below itself at once (no
// nested event loop: the call returns while the menu is open), and a header row has none.
TEST(SkippedFilesView, TheMoreButtonOfARowShowsItsMenuBelowItWithoutWaitingForAChoice)
{
    skippedFilesApplication();
    Screen screen{std::make_shared<SkipsWorld>(Entries{entry("a.txt"), entry("Photos/")}), {}};
    std::unique_ptr<SkippedFilesViewController> view(screen.make());
    view->resize(560, 400);
    view->show();
    ASSERT_TRUE(processUntil([&] { return view->loadCount() >= 1; }));
    auto buttons = view->findChildren<QToolButton*>("ReasonCell-MoreButton");
    ASSERT_EQ(buttons.size(), 2u);  // a.txt and Photos/, not the "New" header
    view->moreButtonClicked(2);     // header, a.txt, Photos/
    auto* menu = view->shownContextMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(processUntil([&] { return menu->isVisible(); }));
    EXPECT_FALSE(menu->findChild<QAction*>("SkippedFilesView-Menu-OpenFile"));  // the folder's menu
    QToolButton* folderButton = nullptr;
    for (auto* button : buttons)
        if (!folderButton || button->mapToGlobal(QPoint()).y() > folderButton->mapToGlobal(QPoint()).y())
            folderButton = button;
    const QPoint corner = folderButton->mapToGlobal(folderButton->rect().bottomLeft());
    EXPECT_NEAR(menu->geometry().top(), corner.y(), 2);
    menu->close();
    ASSERT_TRUE(processUntil([&] { return !view->shownContextMenu(); }));
    view->moreButtonClicked(0);  // the header: nothing
    EXPECT_FALSE(view->shownContextMenu());
}

// Each file row shows its kind's icon; an image row with a local copy shows the copy's picture (skips
// carry no entry id, so nothing is downloaded).
TEST(SkippedFilesView, EachRowShowsItsKindIconAndAnImageItsLocalPicture)
{
    skippedFilesApplication();
    TemporaryFolder folder("orvane-skipped-thumbs");
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    std::vector<std::string> previewed;
    std::mutex previewedMutex;
    auto redPicture = [&](const std::string& path, int width, int height) -> std::optional<ThumbnailImage> {
        {
            std::lock_guard lock(previewedMutex);
            previewed.push_back(path);
        }
        return encodedSolidPicture(width, height, Qt::red);
    };
    auto thumbnails = DKThumbnailProvider::create(std::make_shared<OrvaneDriveWorkingDirectory>(), nullptr, redPicture,
                                                  nullptr, DispatchQueue::createSerial("test.skipped.thumbnails"),
                                                  DispatchQueue::main());
    Screen screen{std::make_shared<SkipsWorld>(Entries{entry("Docs/a.txt"), entry("Photos/"), entry("Photos/cat.jpg")}), {}};
    std::unique_ptr<SkippedFilesViewController> view(screen.make());
    view->setThumbnailProvider(thumbnails);
    view->resize(560, 400);
    view->show();
    ASSERT_TRUE(processUntil([&] { return view->loadCount() >= 1; }));
    auto icons = view->findChildren<MimeTypeIconView*>("FileCell-Thumbnail");
    ASSERT_EQ(icons.size(), 3u);
    auto byRow = [&](int index) {
        std::sort(icons.begin(), icons.end(), [](auto* a, auto* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return icons[index];
    };
    auto centre = [](MimeTypeIconView* icon) {
        QImage shown = icon->imageView()->pixmap().toImage();
        return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    ASSERT_TRUE(processUntil([&] { return centre(byRow(2)) == QColor(Qt::red); }));
    EXPECT_NE(centre(byRow(0)), QColor(Qt::red));
    EXPECT_NE(centre(byRow(1)), QColor(Qt::red));
    std::lock_guard lock(previewedMutex);
    ASSERT_EQ(previewed.size(), 1u);  // the image only
    EXPECT_TRUE(previewed[0].ends_with("/Photos/cat.jpg")) << previewed[0];
    unsetenv("XDG_DATA_HOME");
}
