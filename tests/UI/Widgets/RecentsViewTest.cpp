// The recents list offscreen, found by name: rows for the provider's two sections with their texts, the
// placeholder of each failed load, the header's skipped-files button over the sync status, row actions
// that ignore rows outside the list, and image rows that show their picture while other rows keep their
// kind's icon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/Recents/RecentsOperationErrorCode.h"
#include "Components/UIKit/Thumbnails/DKThumbnailProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Tables/InProgressPlaceholderView.h"
#include "UI/Kit/Tooltips/SimpleTooltipViewController.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "UI/Main/Home/HomeViewController.h"
#include "UI/Main/Home/HomeViewModel.h"
#include "UI/Main/Home/RecentsViewController.h"
#include "UI/Search/SearchTooltips.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The function-local static builds the one QApplication on the first call and hands the same
// object to later calls, so each test can open with it. QApplication keeps references to argc and
// argv, which is why they are static too and not locals of the function. The object is never
// deleted.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "OrvaneRecentsWidgetsTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Qt picks its platform plugin while QApplication is being constructed, so the variable
        // has to be set before the next line. The last argument 1 replaces a value already in the
        // environment, which keeps the tests off a real display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Answers each load inside the call itself, with whatever sections and error hold at that moment,
// and ignores the requested page. A test therefore fills the fields before it builds the view, and
// changes them before it asks for a reload.
struct AnsweringProvider : Provider<RecentsEntry> {
    Sections sections;
    std::optional<Error> error;
    // The image test calls notify on this to make the view load again, as a change in the data
    // would.
    std::shared_ptr<RefreshNotifier> notifier = RefreshNotifier::create();
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return notifier; }
    void load(const ResultsPage&, Completion completion) override { completion(sections, error); }
};

// All three operations add to one counter, so a test can prove that nothing at all reached the
// file system. The comma expression counts first and then answers true.
struct CountingFileSystem : RecentsFileSystemInteractor {
    // Atomic because the view's existence check runs off the main queue while the test reads the
    // number on its own thread.
    std::atomic<int> calls = 0;
    bool fileExists(const std::string&, const Drive&) override { return ++calls, true; }
    bool openFile(const std::string&, const Drive&) override { return ++calls, true; }
    bool showInFileManager(const std::string&, const Drive&) override { return ++calls, true; }
};

// The file system is null unless a test passes one, and members not set here keep their defaults.
// Tests that need more, such as a sync status or a thumbnail provider, add it to the returned
// value before they build the view.
HomeDependencies dependencies(std::shared_ptr<AnsweringProvider> provider, std::shared_ptr<CountingFileSystem> fileSystem = nullptr)
{
    HomeDependencies home;
    home.recentsProvider = std::move(provider);
    home.viewModel.fileSystemInteractor = std::move(fileSystem);
    return home;
}

// Makes a new mounted drive on each call, so rows do not share one. "Demo" is the name the path
// tooltip shows, and "/Team" is the root that the rows cut from the paths they display.
std::shared_ptr<const Drive> drive()
{
    auto made = Drive::make("Demo", "d1", "/tmp/none", "", "ann", "demo.example.com", "https://demo.example.com", "dev", "/Team",
                            std::nullopt);
    made->mountStatus = true;
    return made;
}

TEST(RecentsView, RowsShowTransfersThenRecentFiles)
{
    application();
    auto provider = std::make_shared<AnsweringProvider>();
    auto now = std::chrono::system_clock::now();
    // The first section holds transfers and the second recent files; the view lists them in that
    // order, which is what the indexes 0 and 1 below rely on.
    provider->sections = {
        {RecentsEntry::transferingFile("/Team/a/Upload.pdf", std::nullopt, now, TransferOrigin::online(), 1'500'000, 3'000'000, drive())},
        {RecentsEntry::cloudFile("/Team/b/Read.docx", "e1", now - std::chrono::hours(3), drive())}};
    RecentsViewController view(dependencies(provider));
    // Runs the work waiting on the main queue, so the checks that follow see the list as the first
    // load leaves it. No reload is requested here: building the view is enough to start that load.
    MainQueue::drain();
    auto* list = view.findChild<QListWidget*>("Recents-List");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    auto titles = view.findChildren<QLabel*>("HomeCell-Title");
    // An ASSERT and not an EXPECT, because the next lines index the list and would read past its
    // end if a label were missing.
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->text(), "Upload.pdf");
    EXPECT_EQ(titles[1]->text(), "Read.docx");
    auto progress = view.findChildren<QLabel*>("HomeCell-Progress");
    // The finished file has a progress label too, so two are found although only the transfer's
    // text is compared.
    ASSERT_EQ(progress.size(), 2);
    // The sizes use decimal megabytes: 1,500,000 bytes divided by 1,000,000 gives 1.5, where a
    // division by 1,048,576 would show 1.4.
    EXPECT_EQ(progress[0]->text(), "1.5 MB / 3.0 MB");
    auto paths = view.findChildren<QPushButton*>("HomeCell-Path");
    ASSERT_EQ(paths.size(), 2);
    // From "/Team/b/Read.docx" the drive's root "/Team" and the file name are dropped, which
    // leaves "/b".
    EXPECT_EQ(paths[1]->text(), "/b");
    // The view is never shown in this test, so isVisible would be false for each child.
    // isVisibleTo asks whether the label would appear if the view did.
    EXPECT_TRUE(view.findChild<QLabel*>("Recents-Title")->isVisibleTo(&view));
}

// Hovering a recent file's timestamp shows its full date in the simple tooltip; its folder button its
// drive and path; leaving takes the tooltip away.
TEST(RecentsView, TheTimestampShowsTheFullDateAndTheFolderTheDriveAndPathOnHover)
{
    application();
    auto provider = std::make_shared<AnsweringProvider>();
    std::tm date{};
    // The tm structure counts years from 1900 and months from 0, so 2025 is stored as 125 and the
    // 2 on the next line means March.
    date.tm_year = 2025 - 1900;
    date.tm_mon = 2;
    date.tm_mday = 4;
    date.tm_hour = 15;
    date.tm_min = 7;
    // With -1 mktime works out itself whether daylight saving applies on that date; a fixed wrong
    // value could move the time by an hour. Since mktime reads the fields as local time, the
    // expected 3:07 PM holds in whatever time zone the test runs.
    date.tm_isdst = -1;
    const auto modified = std::chrono::system_clock::from_time_t(std::mktime(&date));
    // The transfers section stays empty, so the single row is the recent file and the searches by
    // name below can only find its buttons.
    provider->sections = {{}, {RecentsEntry::cloudFile("/Team/b/Read.docx", "e1", modified, drive())}};
    QWidget window;
    window.resize(400, 400);
    // The window is the parent and deletes the view with itself, so the view is created with new
    // and not deleted by the test.
    auto* view = new RecentsViewController(dependencies(provider), &window);
    view->setTooltipCenter(std::make_unique<TooltipCenter>(std::chrono::milliseconds(10)));
    window.show();
    MainQueue::drain();
    auto* timestamp = view->findChild<QPushButton*>("HomeCell-Timestamp");
    auto* path = view->findChild<QPushButton*>("HomeCell-Path");
    ASSERT_TRUE(timestamp && path);
    // Stands in for the pointer: it sends the enter event a real hover would cause. QEnterEvent
    // wants the same point in widget, window and screen coordinates, so the widget's centre is
    // mapped to all three. sendEvent delivers at once, which lets the event live on the stack.
    auto enter = [](QWidget& widget) {
        const QPoint local = widget.rect().center();
        QEnterEvent event(QPointF(local), QPointF(widget.window()->mapFromGlobal(widget.mapToGlobal(local))), QPointF(widget.mapToGlobal(local)));
        QApplication::sendEvent(&widget, &event);
    };
    enter(*timestamp);
    // The tooltip does not come up inside the enter event, so events are processed until it is
    // shown. The ASSERT stops the test before the cast below would look at a tooltip that is not
    // there.
    ASSERT_TRUE(processEventsUntil([&] { return view->tooltipCenter().isShown(); }));
    auto* simple = dynamic_cast<SimpleTooltipViewController*>(view->tooltipCenter().shownTooltip());
    ASSERT_TRUE(simple) << "the date tooltip comes from the tooltips storyboard";
    EXPECT_EQ(simple->text(), "Mar 4, 2025 3:07 PM");
    EXPECT_EQ(simple->label().text(), "Mar 4, 2025 3:07 PM");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(timestamp, &leave);
    // No events are processed between the leave and this check: the tooltip has to go at once, not
    // after a delay.
    EXPECT_FALSE(view->tooltipCenter().isShown());

    enter(*path);
    ASSERT_TRUE(processEventsUntil([&] { return view->tooltipCenter().isShown(); }));
    auto* location = dynamic_cast<PathTooltipViewController*>(view->tooltipCenter().shownTooltip());
    ASSERT_TRUE(location);
    EXPECT_EQ(location->driveName(), "Demo");
    EXPECT_EQ(location->path(), "/Team/b/Read.docx");
    // The second tooltip is closed through the view's own method, without a leave event, so both
    // ways of hiding are covered.
    view->hideTooltip();
    EXPECT_FALSE(view->tooltipCenter().isShown());
}

TEST(RecentsView, FailedLoadsPickTheirPlaceholders)
{
    application();
    struct Case {
        // Without a code the load succeeds with two empty sections, which leads to the empty page
        // and not to an error page.
        std::optional<RecentsOperationErrorCode> code;
        const char* page;
        bool header;
    } cases[] = {
        {std::nullopt, "Recents-EmptyView", true},
        {RecentsOperationErrorCode::noDrivesAdded, "Recents-NoDrivesView", false},
        {RecentsOperationErrorCode::noDriveMounted, "Recents-ConnectDriveView", false},
        {RecentsOperationErrorCode::applicationNotInitialized, "Recents-ProgressView", true},
    };
    for (const auto& c : cases) {
        // Each case gets its own provider and view, and the error is set before the view exists,
        // because the first load is answered with the fields as they then stand.
        auto provider = std::make_shared<AnsweringProvider>();
        provider->sections = {{}, {}};
        if (c.code)
            provider->error = makeRecentsError(*c.code);
        RecentsViewController view(dependencies(provider));
        MainQueue::drain();
        auto* pages = view.findChild<QStackedWidget*>();
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->currentWidget()->objectName().toStdString(), c.page);
        // Looks at the title's parent, the header row, and not at the title: an empty list hides
        // the title but keeps the row for the skipped-files button.
        EXPECT_EQ(view.findChild<QLabel*>("Recents-Title")->parentWidget()->isVisibleTo(&view), c.header) << c.page;
    }
}

// While the application is not ready the list shows pulsing placeholder rows filling its height; the
// rows that arrive next stop them, and a later load that is not ready yet pulses them again.
TEST(RecentsView, LoadingShowsPulsingPlaceholderRowsUntilRowsArrive)
{
    application();
    auto provider = std::make_shared<AnsweringProvider>();
    provider->sections = {{}, {}};
    provider->error = makeRecentsError(RecentsOperationErrorCode::applicationNotInitialized);
    RecentsViewController view(dependencies(provider));
    // Five row heights plus 58 pixels, and five rows are expected below: the height left over does
    // not add a partial row.
    view.resize(455, 38 + 5 * InProgressPlaceholderView::kRowHeight + 20);
    view.show();
    MainQueue::drain();
    auto* pages = view.findChild<QStackedWidget*>();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->currentWidget()->objectName().toStdString(), "Recents-ProgressView");
    auto* placeholder = pages->currentWidget()->findChild<InProgressPlaceholderView*>();
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isVisibleTo(&view));
    EXPECT_EQ(placeholder->rowCount(), 5);
    EXPECT_TRUE(placeholder->isAnimating());

    // The provider sends its error together with its sections, so the error must be cleared as
    // well; new rows alone would not replace the placeholder.
    provider->error.reset();
    provider->sections = {{}, {RecentsEntry::cloudFile("/Team/b/Read.docx", "e1", std::chrono::system_clock::now(), drive())}};
    view.reload();
    MainQueue::drain();
    EXPECT_EQ(pages->currentWidget()->objectName().toStdString(), "Recents-List");
    EXPECT_FALSE(placeholder->isAnimating());

    // The sections still hold the file from the load before, so this also checks that the error
    // wins over rows delivered with it.
    provider->error = makeRecentsError(RecentsOperationErrorCode::applicationNotInitialized);
    view.reload();
    MainQueue::drain();
    // Compared through the placeholder found at the start, which proves that the same widget
    // pulses again and not a second one.
    EXPECT_EQ(pages->currentWidget(), placeholder->parentWidget());
    EXPECT_TRUE(placeholder->isAnimating());
}

// The sync status as its notifier reports it: the current one at registration, then every change, on the
// thread that reports it.
struct ReportingSyncStatus : OVSyncStatusNotifierProtocol {
    // Guards blocks and skipped, since a report may come from another thread than the
    // registration.
    std::mutex mutex;
    std::vector<Block> blocks;
    int skipped = 0;
    // The count is copied under the lock, but the block is called after the lock is released. A
    // std::mutex cannot be locked twice by one thread, so a block that registered or reported from
    // inside the call would otherwise hang.
    std::shared_ptr<OVSyncStatusToken> registerWithBlock(Block block) override
    {
        SyncStatusInfo status;
        {
            std::lock_guard lock(mutex);
            blocks.push_back(block);
            status.allSkippedFiles = skipped;
        }
        block(status);
        return std::make_shared<OVSyncStatusToken>();
    }
    void report(int count)
    {
        // The blocks are copied under the lock and called from the copy without it, so a
        // registration made meanwhile cannot change the vector while the loop walks it.
        std::vector<Block> registered;
        {
            std::lock_guard lock(mutex);
            skipped = count;
            registered = blocks;
        }
        SyncStatusInfo status;
        status.allSkippedFiles = count;
        status.newSkippedFiles = 0;  // the button counts all skipped files, seen ones too
        for (const auto& block : registered)
            block(status);
    }
};

TEST(RecentsView, TheSkippedFilesButtonShowsTheSkippedCountWhileThereIsOneAndPresentsTheSkippedFiles)
{
    application();
    // The texts expected below are the ones used without a "Widget" table, so a table loaded
    // earlier in the same process must not be in place.
    LocalizedStrings::main().removeTable("Widget");
    for (const bool withFiles : {false, true}) {
        SCOPED_TRACE(withFiles ? "entries" : "no files");
        auto provider = std::make_shared<AnsweringProvider>();
        provider->sections = {{}, {}};
        if (withFiles)
            provider->sections[1].push_back(RecentsEntry::cloudFile("/Team/x.txt", "e1", std::chrono::system_clock::now(), drive()));
        auto syncStatus = std::make_shared<ReportingSyncStatus>();
        // Set before the view is built, so the first count of 1 can only come from the call made
        // at registration; no report has been sent yet.
        syncStatus->skipped = 1;
        int presented = 0;
        auto home = dependencies(provider);
        home.viewModel.syncStatusNotifier = syncStatus;
        home.viewModel.flow.showSkippedFiles = [&presented] { ++presented; };
        RecentsViewController view(home);
        view.resize(455, 300);
        view.show();
        MainQueue::drain();
        auto* button = view.findChild<QPushButton*>("Recents-SkippedButton");
        ASSERT_TRUE(button);
        // The empty list keeps the header for the button, without its title.
        EXPECT_EQ(view.findChild<QLabel*>("Recents-Title")->isVisibleTo(&view), withFiles);
        EXPECT_TRUE(button->isVisibleTo(&view)) << "the count at registration";
        EXPECT_EQ(button->text().toStdString(), "1 item skipped");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(presented, 1);

        // Reports from another thread reach the button on the main queue.
        std::thread([&] { syncStatus->report(3); }).join();
        // The thread was joined first, so its report has already queued the update when this drain
        // starts and one drain is enough.
        MainQueue::drain();
        EXPECT_EQ(button->text().toStdString(), "3 items skipped");
        EXPECT_TRUE(button->isVisibleTo(&view));
        syncStatus->report(0);
        MainQueue::drain();
        EXPECT_FALSE(button->isVisibleTo(&view)) << "no skipped file";
    }
    // Without a sync status there is never a button.
    auto provider = std::make_shared<AnsweringProvider>();
    provider->sections = {{}, {}};
    RecentsViewController view(dependencies(provider));
    MainQueue::drain();
    // The button exists even without a sync status and is only hidden, so the search by name still
    // finds it.
    EXPECT_FALSE(view.findChild<QPushButton*>("Recents-SkippedButton")->isVisibleTo(&view));
}

TEST(RecentsView, RowsOutsideTheListDoNothing)
{
    application();
    auto provider = std::make_shared<AnsweringProvider>();
    provider->sections = {{}, {RecentsEntry::cloudFile("/Team/x.txt", "e1", std::chrono::system_clock::now(), drive())}};
    auto fileSystem = std::make_shared<CountingFileSystem>();
    RecentsViewController view(dependencies(provider, fileSystem));
    MainQueue::drain();
    // With one row in the list, -1 lies before it, 1 is the first index past the end and 99 is far
    // outside.
    for (int row : {-1, 1, 99}) {
        view.didClickRow(row);
        view.pathButtonClicked(row);
        view.shareClicked(row);
    }
    view.didClickRow(0);
    // Only row 0 reaches the mount: its existence check, off the main queue (no connection then stops it).
    EXPECT_TRUE(MainQueue::runUntil([&] { return fileSystem->calls.load() >= 1; }, std::chrono::seconds(10)));
    MainQueue::drain();
    // Nine calls with rows outside the list and one click on row 0 came before, and the counter
    // stands at exactly 1. The drain above gives late work the chance to raise it first.
    EXPECT_EQ(fileSystem->calls.load(), 1);
}

}  // namespace

TEST(RecentsView, ImageRowsShowTheirPictureAndOtherRowsTheirKindIcon)
{
    application();
    TemporaryFolder folder("orvane-recents-thumbs");
    // Set before the working directory and the thumbnail provider are made, so that what follows
    // this variable for its location uses the temporary folder and not the user's own data.
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    std::atomic<int> previews = 0;
    // Paints a picture of whatever size is asked for, so the red centre can be recognised without
    // the test knowing the thumbnail size. The count is atomic because this may run on the
    // provider's serial queue.
    auto redPicture = [&previews](const std::string&, int width, int height) -> std::optional<ThumbnailImage> {
        ++previews;
        return encodedSolidPicture(width, height, Qt::red);
    };
    auto thumbnails = DKThumbnailProvider::create(std::make_shared<OrvaneDriveWorkingDirectory>(), nullptr, redPicture,
                                                  nullptr, DispatchQueue::createSerial("test.recents.thumbnails"),
                                                  DispatchQueue::main());
    auto provider = std::make_shared<AnsweringProvider>();
    auto now = std::chrono::system_clock::now();
    // The upper-case extension checks that an image is recognised whatever the case of its suffix;
    // the document beside it is the row that must keep its icon.
    provider->sections = {{},
                          {RecentsEntry::cloudFile("/Team/Photo.PNG", "e1", now, drive()),
                           RecentsEntry::cloudFile("/Team/Read.docx", "e2", now, drive())}};
    auto home = dependencies(provider);
    home.thumbnailProvider = thumbnails;
    RecentsViewController view(home);
    // Searches again on each call instead of keeping the labels, because a reload may replace the
    // row widgets and leave old pointers dangling.
    auto icons = [&] { return view.findChildren<QLabel*>("HomeCell-Thumbnail"); };
    // A label without a picture gives a null image and counts as not red, so this can be polled
    // before the thumbnail arrives. The centre pixel is read to stay clear of the edges.
    auto isRed = [](QLabel* label) {
        QImage shown = label->pixmap().toImage();
        return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red);
    };
    ASSERT_TRUE(MainQueue::runUntil([&] { return icons().size() == 2 && isRed(icons()[0]); }, std::chrono::seconds(10)));
    EXPECT_FALSE(isRed(icons()[1]));
    EXPECT_EQ(previews.load(), 1);  // only the image row asks for a preview
    // A reload keeps the picture on the same file without waiting for a new one.
    provider->notifier->notify();
    // Only a drain and no wait for a condition: the check below passes only if the picture is
    // already on the row right after the reload.
    MainQueue::drain();
    EXPECT_TRUE(isRed(icons()[0]));
    unsetenv("XDG_DATA_HOME");
}

// The home tab's search field names the open-search shortcut while there is one, read again each time the
// tab is shown (the user may change or disable the shortcut meanwhile).
TEST(HomeTab, SearchFieldNamesTheShortcutWhileThereIsOne)
{
    application();
    HomeViewController home;
    EXPECT_EQ(home.searchField().placeholderText().toStdString(), "Search for files and folders...");
    // The callback below captures this string by reference, so changing the string changes what
    // the field gets at its next reading.
    std::string description = "Command+Shift(⇧)+Space";
    home.setHotKeyDescription([&description] { return description; });
    EXPECT_EQ(home.searchField().placeholderText().toStdString(), "Search for files and folders... - Command+Shift(⇧)+Space");
    description.clear();  // disabled
    home.show();
    EXPECT_EQ(home.searchField().placeholderText().toStdString(), "Search for files and folders...");
    // Calling show on a widget that is already visible sends no show event, so the tab must be
    // hidden first for the new shortcut to be read.
    home.hide();
    description = "Command+Option+K";
    home.show();
    EXPECT_EQ(home.searchField().placeholderText().toStdString(), "Search for files and folders... - Command+Option+K");
}

namespace {

// The home tab over search checks whose facts a test sets, recording the warnings shown.
struct HomeSearchWorld {
    // The model gets callbacks that read facts and add to warnings through this, so the object
    // must stay where it was built. Both members are declared before the model and the home tab
    // and are therefore destroyed after them. A changed fact is noticed at the next click or after
    // notifySearchAvailabilityChanged.
    HomeSearchWorld()
    {
        model = std::make_shared<HomeViewModel>([this] { return facts; }, [this](const std::string& text) { warnings.push_back(text); });
        home.resize(455, 500);
        home.setViewModel(model);
        home.show();
    }
    // The idle field is disabled and takes no clicks itself, so the click goes to its parent at
    // the field's centre. geometry() is in the parent's coordinates, so the point needs no
    // mapping.
    void clickField()
    {
        auto* field = home.findChild<QLineEdit*>("Home-SearchBar");
        ASSERT_TRUE(field);
        QTest::mouseClick(field->parentWidget(), Qt::LeftButton, {}, field->geometry().center());
    }
    HomeSearchFacts facts{.hasConfiguredDrive = true, .hasMountedDrive = true, .hasDirectlyReachableDrive = true, .isSyncEnabled = true,
                          .hasInternetConnection = true};
    std::vector<std::string> warnings;
    std::shared_ptr<HomeViewModel> model;
    HomeViewController home;
};

struct ActivationCase {
    const char* name;
    HomeSearchFacts facts;
    const char* warning;  // nullptr: search starts
};

// The values without names follow the member order: configured, mounted, directly reachable, sync
// enabled, internet. So {true, true, true, false, true} differs from the ready case only in sync.
// Three different causes share the internet warning, which is why each has its own case.
const ActivationCase kActivationCases[] = {
    {"NoDriveConfigured", {.hasConfiguredDrive = false, .isSyncEnabled = true, .hasInternetConnection = true}, "You need to add a drive to search"},
    {"SyncDisabled", {true, true, true, false, true}, "Enable sync and go online to search"},
    {"NoInternetConnection", {true, true, true, true, false}, "You need an internet connection to search"},
    {"DriveNotMounted", {true, false, false, true, true}, "You need an internet connection to search"},
    {"DriveOnlyThroughAnOfflineAppliance", {true, true, false, false, true}, "You need an internet connection to search"},
    {"EverythingReady", {true, true, true, true, true}, nullptr},
};

class HomeSearchActivation : public testing::TestWithParam<ActivationCase> {};

}  // namespace

// A click on the idle (disabled) field asks whether search may start: either the one warning saying why
// and the tab stays idle, or search mode (field enabled, back button, inset moving from 14 to 32).
TEST_P(HomeSearchActivation, AClickOnTheIdleFieldStartsSearchOrSaysWhyNot)
{
    application();
    HomeSearchWorld world;
    // Replaced after the world is built, which works because the model asks for the facts at the
    // click and not when it is created.
    world.facts = GetParam().facts;
    EXPECT_FALSE(world.home.isTextFieldEnabled());
    EXPECT_EQ(world.home.searchInset(), HomeViewController::kIdleSearchInset);
    world.clickField();
    if (GetParam().warning) {
        // Comparing the whole vector checks the text and also that exactly one warning was shown.
        EXPECT_EQ(world.warnings, std::vector<std::string>{GetParam().warning});
        EXPECT_FALSE(world.home.isSearchActive());
        EXPECT_FALSE(world.home.isTextFieldEnabled());
        return;
    }
    EXPECT_TRUE(world.warnings.empty());
    EXPECT_TRUE(world.home.isSearchActive());
    EXPECT_TRUE(world.home.isTextFieldEnabled());
    // The search state changes within the click, but the inset moves there over time, so events
    // are processed until it arrives.
    EXPECT_TRUE(processEventsUntil([&] { return world.home.searchInset() == HomeViewController::kActiveSearchInset; }));
}

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// without spaces.
INSTANTIATE_TEST_SUITE_P(Facts, HomeSearchActivation, testing::ValuesIn(kActivationCases), [](const auto& info) { return std::string(info.param.name); });

// The bar is 51 high while a drive is mounted and gone without one; a lost connection while searching
// returns to idle with the text emptied, and the back button does too.
TEST(HomeTab, SearchBarFollowsTheMountedDrivesAndSearchEndsWhenItBecomesUnavailable)
{
    application();
    HomeSearchWorld world;
    EXPECT_EQ(world.home.searchBarHeight(), HomeViewController::kSearchBarHeight);
    world.facts.hasMountedDrive = world.facts.hasDirectlyReachableDrive = false;
    // Changing the facts alone tells nobody; this call makes the tab ask again and start moving
    // the bar.
    world.model->notifySearchAvailabilityChanged();
    EXPECT_TRUE(processEventsUntil([&] { return world.home.searchBarHeight() == 0; }));
    world.facts.hasMountedDrive = world.facts.hasDirectlyReachableDrive = true;
    world.model->notifySearchAvailabilityChanged();
    EXPECT_TRUE(processEventsUntil([&] { return world.home.searchBarHeight() == HomeViewController::kSearchBarHeight; }));
    EXPECT_FALSE(world.home.isSearchActive());  // mounting does not start a search

    world.clickField();
    ASSERT_TRUE(world.home.isSearchActive());
    auto* field = world.home.findChild<QLineEdit*>("Home-SearchBar");
    field->setText("plan");
    world.facts.hasInternetConnection = false;
    world.model->notifySearchAvailabilityChanged();
    EXPECT_TRUE(processEventsUntil([&] { return !world.home.isSearchActive(); }));
    EXPECT_EQ(field->text().toStdString(), "");
    EXPECT_FALSE(field->isEnabled());
    EXPECT_TRUE(processEventsUntil([&] { return world.home.searchInset() == HomeViewController::kIdleSearchInset; }));

    // No notification follows this time: the next click reads the facts anew and finds the
    // connection back.
    world.facts.hasInternetConnection = true;
    world.clickField();
    ASSERT_TRUE(world.home.isSearchActive());
    auto* back = world.home.findChild<QAbstractButton*>("Home-SearchBackButton");
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_FALSE(world.home.isSearchActive());
    EXPECT_TRUE(world.home.findChild<QAbstractButton*>("Home-SearchButton"));
}
