// The widgets offscreen (QT_QPA_PLATFORM=offscreen): the tray item's images, tooltip and click; the
// popover and window containers; the table model over a generic data source under Qt's model checker;
// and the gallery's widgets found by their accessibility identifiers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTableView>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/Updates/OVVersionUpdater.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/support/WaitFor.h"
#include <QTextDocument>
#include "UI/Gallery/GalleryWindow.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Tables/DriveStatusCell.h"
#include <QToolButton>
#include "UI/Kit/Tables/MimeTypeIconView.h"
#include "UI/Kit/Views/PageControl.h"
#include "UI/Kit/StoryboardInstantiator.h"
#include "UI/Main/About/AboutViewController.h"
#include "UI/Main/About/AboutViewWindowController.h"
#include "UI/Main/Flows/AboutWireframe.h"
#include "UI/Main/Flows/AdvancedWireframe.h"
#include "UI/Main/Flows/ConfirmationWireframe.h"
#include "UI/Main/Flows/ConnectedFoldersWireframe.h"
#include "UI/Main/Flows/ConnectionDetailsWireframe.h"
#include "UI/Main/Flows/DrivesWireframe.h"
#include "UI/Main/Flows/DropdownWireframe.h"
#include "UI/Main/Flows/HelpWireframe.h"
#include "UI/Main/Flows/HomeWireframe.h"
#include "UI/Main/Flows/LoginWireframe.h"
#include "UI/Main/Flows/MainTabBarViewWireframe.h"
#include "UI/Main/Flows/ManageOfflineFoldersWireframe.h"
#include "UI/Main/Flows/OnboardingWireframe.h"
#include "UI/Main/Flows/PreferencesTabBarWireframe.h"
#include "UI/Main/Flows/PreferencesWireframe.h"
#include "UI/Main/Flows/RecentsWireframe.h"
#include "UI/Main/Flows/SkippedFilesWireframe.h"
#include "UI/Main/Flows/TooltipsWireframe.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Settings/Advanced/AdvancedViewWindowController.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include <QLabel>
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Main/MainWindowContainer.h"
#include "UI/Main/PopoverContainer.h"
#include "UI/StatusBar/OVStatusBarItem.h"

namespace {

// The application object is made on the first call and handed back on later ones, since a
// function-local static is initialised once. It comes from new and is not deleted here, so it
// outlives each test that uses it and no QApplication destructor runs among the static destructors
// at exit.
QApplication& application()
{
    // QApplication keeps a reference to argc and uses the argv strings for as long as it lives, so
    // these must be static; locals would dangle as soon as the function returned.
    static int argc = 1;
    static char name[] = "OrvaneUIWidgetsTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Qt picks its platform plugin while QApplication is being constructed, so the variable
        // has to be set first. The final 1 overwrites a value inherited from the environment,
        // which keeps a developer's desktop session from being used.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

class Widgets : public testing::Test {
protected:
    // Qt ends the process when a QWidget is constructed without a QApplication. SetUp runs before
    // each test body, so the bodies can create widgets on their first line.
    void SetUp() override { application(); }
};

// Keeps the popover's notifications in the order they arrive, so that a test can compare the whole
// sequence at once. The popover is built on a reference to it, so declare the delegate first and
// it is destroyed last.
struct RecordingDelegate : RootUIContainerDelegate {
    bool allowClose = true;
    std::vector<std::string> events;
    // The question is answered without being recorded: a refused close leaves no entry in the
    // events list.
    bool popoverShouldClose() override { return allowClose; }
    void popoverWillShow() override { events.push_back("willShow"); }
    void popoverDidShow() override { events.push_back("didShow"); }
    void popoverWillClose() override { events.push_back("willClose"); }
    void popoverDidClose() override { events.push_back("didClose"); }
};

// A provider whose answers the test sets by hand: fill the list to deliver, then reload the source
// that uses it.
class ListProvider : public Provider<std::string> {
public:
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    // The completion runs before load returns, with no error, and the requested page is ignored.
    // Delay seen by a caller therefore comes from the data source and the main queue, not from
    // here.
    void load(const ResultsPage&, Completion completion) override { completion(next, std::nullopt); }
    // What the next load delivers, one inner list per section: {{"a", "b"}, {"c"}} is two sections
    // with three entries. It stays in place after a load, so reloading without assigning it
    // delivers the same content again.
    Sections next;

private:
    std::shared_ptr<RefreshNotifier> m_notifier = RefreshNotifier::create();
};

// Turns the asynchronous reload into a blocking step by running the main queue until the
// completion has been called, for five seconds at most. An ASSERT leaves only the function it
// stands in, so after a timeout the failure is recorded and the calling test still goes on to its
// next line.
void reload(GenericDataSource<std::string>& source)
{
    bool done = false;
    // The error is dropped on purpose of the wait: a failed reload ends it just like a successful
    // one, and shows up later as wrong rows.
    source.reload([&](std::optional<Error>) { done = true; });
    ASSERT_TRUE(MainQueue::runUntil([&] { return done; }, std::chrono::seconds(5)));
}

}  // namespace

TEST_F(Widgets, StatusBarItemShowsItsStateImageAndTooltipAndRunsTheClickBlock)
{
    auto updater = std::make_shared<OVVersionUpdater>(nlohmann::json::object());
    // The two entries of the dictionary reappear in the tooltip: "3.1" and "QA" give "Orvane
    // Desktop App v.3.1 QA".
    auto item = OVStatusBarItem::create(updater, nullptr, nullptr,
                                        {{"CFBundleShortVersionString", "3.1"}, {"OrvaneBuildType", "QA"}});
    EXPECT_EQ(item->imageName(), "status_bar_idle_dark") << "idle before any sync status";
    EXPECT_FALSE(item->trayIcon().icon().isNull()) << "the image comes from the application's resources";
    // The count is taken as it stands instead of being compared with a fixed number, so the test
    // does not depend on how many loads creating the item took.
    int loads = item->imageLoads();
    item->setItemViewState(OVStatusBarItemViewState::idle);
    EXPECT_EQ(item->imageLoads(), loads) << "the same state does not reload the image";

    // Two changes are made before the image is looked at: an update becomes available and the
    // state goes offline. The expected name carries both, "offline" for the state and "update" for
    // the available version.
    updater->notifyCheckFinishedWithVersionAvailable(true);
    item->setItemViewState(OVStatusBarItemViewState::offline);
    // Work that either change has put on the main queue runs here; without this step the name
    // could still be that of the earlier image.
    MainQueue::drain();
    EXPECT_EQ(item->imageName(), "status_bar_offline_update_dark");

    EXPECT_EQ(item->tooltip(), "Orvane Desktop App v.3.1 QA");
    // Two texts in a row show that the second replaces the first: only "Up to date" stands below
    // the version line, not both.
    item->setTooltipInfoText("Syncing 3 files");
    item->setTooltipInfoText("Up to date");
    EXPECT_EQ(item->tooltip(), "Orvane Desktop App v.3.1 QA\nUp to date");
    // Qt renders a tooltip that looks like markup as rich text, so the text given to the tray icon
    // must be escaped. The item's own tooltip() keeps the text as it was set, which is why the two
    // are checked separately.
    item->setTooltipInfoText("<b>Team</b> & <i>co</i>");  // shown as written, not as markup
    EXPECT_TRUE(item->trayIcon().toolTip().contains("&lt;b&gt;Team&lt;/b&gt;")) << item->trayIcon().toolTip().toStdString();
    EXPECT_FALSE(item->trayIcon().toolTip().contains("<b>"));
    EXPECT_EQ(item->tooltip(), "Orvane Desktop App v.3.1 QA\n<b>Team</b> & <i>co</i>");

    int clicks = 0;
    item->setOnClickBlock([&] { ++clicks; });
    // The signal is emitted directly because there is no real tray to click on offscreen. Trigger,
    // Context and DoubleClick count one each and MiddleClick none, hence three.
    emit item->trayIcon().activated(QSystemTrayIcon::Trigger);
    emit item->trayIcon().activated(QSystemTrayIcon::Context);
    emit item->trayIcon().activated(QSystemTrayIcon::DoubleClick);
    emit item->trayIcon().activated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(clicks, 3) << "left, right and a quick second left press toggle; the middle button does not";
}

TEST_F(Widgets, PopoverOpensByTheAnchorAndClosesOnlyWhenItsDelegateAgrees)
{
    RecordingDelegate delegate;
    PopoverContainer popover(delegate);
    ASSERT_FALSE(popover.isShown());
    // The rectangle is x, y, width, height: an item 24 wide starting at 300 has its centre at 312
    // and its lower edge at 24, the numbers the position checks below use.
    popover.show(ScreenRect{300, 0, 24, 24});
    ASSERT_TRUE(popover.isShown());
    auto geometry = popover.window()->geometry();
    EXPECT_EQ(geometry.size(), QSize(455, 576));
    EXPECT_EQ(geometry.top(), 24) << "below the item";
    // Half the width of 455 is 227 in whole numbers, so the left edge lies at 312 - 227 = 85.
    EXPECT_EQ(geometry.left(), 312 - 227) << "centred on the item";
    EXPECT_TRUE(popover.window()->windowFlags() & Qt::FramelessWindowHint);
    popover.close();
    // This anchor's centre is 795. Centring alone would put the window from 568 to 1022, past the
    // edge, so it has to be shifted left until its right edge meets the screen's. QRect::right()
    // is left + width - 1 on both sides of the comparison, so the two values match exactly.
    popover.show(ScreenRect{790, 0, 10, 10});  // at the screen's right edge: kept on it
    auto screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(popover.window()->geometry().right(), screen.right());
    // Drops what the two openings and the close between them have recorded, so the sequence
    // compared at the end starts with the popover open.
    delegate.events.clear();
    EXPECT_EQ(popover.window()->objectName(), "MainTabBar-Popover");
    EXPECT_NE(popover.window()->findChild<QWidget*>("MainTabBar-Root"), nullptr);

    // A loss of activation that the windowing system reports late, before the window got the focus, is
    // the previous opening's and leaves it open.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(popover.isShown()) << "closed by a deactivation from before it had the focus";
    // The list is still empty, so the early deactivation was ignored before the delegate heard
    // anything, not closed and reopened.
    ASSERT_EQ(delegate.events, std::vector<std::string>{});

    // Losing the activation closes it; the tray click that took the activation does not reopen it.
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers before it returns, so the window has handled its activation by the time
    // the next line reports the application inactive. That order makes this loss of activation
    // belong to the current opening, unlike the one above.
    QCoreApplication::sendEvent(popover.window(), &activate);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(popover.isShown());
    popover.show(ScreenRect{300, 0, 24, 24});
    EXPECT_FALSE(popover.isShown()) << "the same click";
    // Showing is tried again on each round, since the test does not fix how long the ignoring
    // lasts, only that it ends within five seconds. Attempts that are ignored must not reach the
    // delegate, or the final sequence would hold more than one willShow.
    ASSERT_TRUE(waitFor([&] {
        popover.show(ScreenRect{300, 0, 24, 24});
        return popover.isShown();
    }, std::chrono::seconds(5)));

    delegate.allowClose = false;
    popover.close();
    EXPECT_TRUE(popover.isShown()) << "the delegate keeps it open";
    delegate.allowClose = true;
    popover.close();
    EXPECT_FALSE(popover.isShown());
    // The first pair comes from the lost activation, the middle pair from the retry that
    // succeeded, the last from the close that was allowed. Neither the ignored openings nor the
    // refused close adds an entry.
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"willClose", "didClose", "willShow", "didShow", "willClose", "didClose"}));
}

TEST_F(Widgets, MainWindowIsFoundByItsAccessibilityIdentifier)
{
    MainWindowContainer container;
    container.show(std::nullopt);
    QWidget* found = nullptr;
    // The window is searched for among the application's top-level widgets instead of being taken
    // from the container, as a tool that knows only the identifier would have to do. The
    // visibility test passes over a hidden window of the same name.
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "MainTabBar-Window" && widget->isVisible())
            found = widget;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->accessibleName(), "MainTabBar-Window");
    // Lower bounds only, equal to the popover's 455 by 576: the window may be larger but must have
    // room for the same content.
    EXPECT_GE(found->width(), 455);
    EXPECT_GE(found->height(), 576);
    container.close();
    EXPECT_FALSE(container.isShown());
}

TEST_F(Widgets, TableModelResetsAroundReplacementsSoAShorterListMeetsNoStaleRow)
{
    auto provider = std::make_shared<ListProvider>();
    auto source = std::make_shared<GenericDataSource<std::string>>(provider, ResultsPage{});
    // Columns are numbered in the order they are registered: the margin becomes column 0 and the
    // path column 1, which the index calls below rely on.
    source->columnRegistry().registerMarginColumn("leftMarginColumn");
    // The first value comes back as the cell's display text and the second as its tooltip, so the
    // entry "g" gives "g" and "tip g".
    source->columnRegistry().registerColumn("pathColumn", [](const std::string& entry, const IndexPath&) {
        return CellContents{entry, "tip " + entry, "FileCell-Name"};
    });
    // With a header registered, each section takes one extra row in front of its entries.
    source->columnRegistry().registerSectionHeader(
        [](int section, const std::vector<std::string>&) { return CellContents{"Section " + std::to_string(section), {}, ""}; });
    // This height applies to header rows, 36 for a section with entries and 0 for an empty one.
    // Entry rows take the 24 given to the model below.
    source->setHeightSpecifier([](int, const std::vector<std::string>& entries) { return entries.empty() ? 0.0 : 36.0; });
    GenericDataSourceModel<std::string> model(source, 24);
    // The tester follows the model's signals and checks indexes, counts and parents after them; in
    // Fatal mode the first inconsistency ends the process. It is attached while the model is still
    // empty, so it watches both reloads.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTableView view;
    view.setModel(&model);
    // A shown view makes the check realistic: it asks the model for cells while painting and
    // remembers rows between events, which is how a stale row would be asked for.
    view.show();

    // Two sections of three and four entries make 3 + 4 + 2 headers = 9 rows: row 0 is the first
    // header, 1 to 3 hold a to c, row 4 is the second header and 5 to 8 hold d to g.
    provider->next = {{"a", "b", "c"}, {"d", "e", "f", "g"}};
    reload(*source);
    ASSERT_EQ(model.rowCount(), 9);
    // Scrolling down and handling the events leaves the view showing the last rows, the ones that
    // are gone after the next reload.
    view.scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(model.index(0, 0).data().toString(), "Section 0") << "the header row's text, spanning the row";
    // The header's text sits in column 0 alone. The other columns answer with no text but still
    // report the header role, so a header row can be recognised from a column other than the
    // first.
    EXPECT_FALSE(model.index(0, 1).data().isValid());
    EXPECT_TRUE(model.index(0, 1).data(GenericDataSourceModel<std::string>::kHeaderRole).toBool());
    EXPECT_EQ(model.index(8, 1).data().toString(), "g");
    EXPECT_EQ(model.index(8, 1).data(Qt::ToolTipRole).toString(), "tip g");
    EXPECT_FALSE(model.index(8, 0).data().isValid()) << "margin columns stay empty";
    EXPECT_EQ(model.index(0, 1).data(Qt::SizeHintRole).toSize().height(), 36);
    EXPECT_EQ(model.index(1, 1).data(Qt::SizeHintRole).toSize().height(), 24);

    // One section with one entry leaves two rows, the header at 0 and "x" at 1, so the rows 2 to 8
    // the view knew no longer exist.
    provider->next = {{"x"}};
    reload(*source);  // the view showed row 8; the shorter list is applied inside a reset
    // Makes the view lay out and paint again after the change; a row number kept from the longer
    // list would be used here.
    view.scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, 1).data().toString(), "x");
}

TEST_F(Widgets, GalleryShowsTheToolkitsWidgetsByName)
{
    GalleryWindow gallery;
    gallery.show();
    // findChild searches the whole tree below the window, so the nesting of a widget does not
    // matter, only its object name. EXPECT instead of ASSERT lets one run report every missing
    // name.
    for (const char* name : {"Gallery-StatusImagesLight", "Gallery-StatusImagesDark", "Gallery-ActionButton",
                             "Gallery-ActionButtonDisabled", "Gallery-CheckboxCell", "Gallery-TextField",
                             "Gallery-ProgressBar", "Gallery-IndeterminateProgressBar", "Gallery-Spinner",
                             "Gallery-SkeletonView", "Gallery-PageControl", "Gallery-MimeType-0", "Gallery-PopoverTooltip", "Gallery-DriveStatusCell", "Gallery-GenericTable",
                             "Gallery-OptionsDropdown", "Gallery-OptionsDropdownDisabled", "Gallery-OptionsDropdownList",
                             "Gallery-PopoverTooltipWithTitle", "Gallery-PopoverTooltipWithoutTitle", "Gallery-Presenter",
                             "Gallery-PresentedScreen", "Gallery-TextInputWithButton", "Gallery-TextInputWithButtonProgress",
                             "Gallery-CopyableSecureTextField", "Gallery-LinkTextField", "Gallery-TwoStateTextField",
                             "Gallery-TwoStateTextFieldDisabled", "Gallery-RefreshableScrollView"})
        EXPECT_NE(gallery.findChild<QWidget*>(name), nullptr) << name;
    // Widgets carry their accessible names as well.
    EXPECT_EQ(gallery.findChild<QWidget*>("Gallery-ActionButton")->accessibleName(), "Gallery-ActionButton");
}

TEST_F(Widgets, ActionButtonBackgroundFollowsItsStates)
{
    GenericActionButton button("Connect");
    // Three different colours, so that each check can tell which state the button took its
    // background from.
    button.setEnabledBackgroundColor(Qt::blue);
    button.setDisabledBackgroundColor(Qt::gray);
    button.setHighlightBackgroundColor(Qt::darkBlue);
    EXPECT_EQ(button.currentBackgroundColor(), QColor(Qt::blue));
    // setDown puts the button in its pressed look without a mouse event and without a click being
    // signalled.
    button.setDown(true);
    EXPECT_EQ(button.currentBackgroundColor(), QColor(Qt::darkBlue));
    // The press is taken back before the button is disabled, so the grey checked next can only
    // come from the disabled state.
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(button.currentBackgroundColor(), QColor(Qt::gray));
    EXPECT_GE(button.sizeHint().width(), 24) << "the insets are added to the title's width";
}

TEST_F(Widgets, PageControlSelectsTheCurrentDotOnly)
{
    PageControl control;
    control.setNumberOfPages(3);
    // findChildren lists the direct children in the order they were added, so dots[0] stands for
    // the first page. The pointers are used until the end of the test, which works because the
    // number of pages is not changed again.
    auto dots = control.findChildren<PageControlIndicator*>();
    ASSERT_EQ(dots.size(), 3);
    // The first page is the current one before a page has been set.
    EXPECT_TRUE(dots[0]->isSelected());
    // Pages count from zero: 2 is the last of the three.
    control.setCurrentPage(2);
    EXPECT_FALSE(dots[0]->isSelected());
    EXPECT_TRUE(dots[2]->isSelected());
    control.setCurrentPage(7);  // no such page: none selected
    for (auto* dot : dots)
        EXPECT_FALSE(dot->isSelected());
    EXPECT_EQ(dots[1]->objectName(), "OnboardingPage-PageControlIndicator");
}

TEST_F(Widgets, MimeTypeIconShowsTheLaterThumbnailAndItsLabel)
{
    MimeTypeIconView view;
    // Holds the completion of the slow preview, so that the test decides when its image arrives.
    std::vector<Thumbnail::Completion> pending;
    // The producer only stores its completion and delivers nothing, which leaves this thumbnail
    // unfinished while the next one is loaded.
    auto slow = Thumbnail::preview("png", 7, [&](Thumbnail::Completion completion, int, int) { pending.push_back(completion); });
    view.load(slow);
    // The second load takes the place of the first; from here on a result for the png no longer
    // belongs to the view.
    view.load(Thumbnail::mimeIcon("docx", 16));
    MainQueue::drain();  // results reach the view on the main queue
    EXPECT_EQ(view.labelText(), "DOC");
    EXPECT_FALSE(view.hidesLabel());
    ASSERT_FALSE(view.imageView()->pixmap().isNull()) << "the kind's icon came from the resources";
    // QPixmap has no comparison of its own, so the picture is kept as a QImage, whose operator==
    // compares the contents.
    auto shown = view.imageView()->pixmap().toImage();
    // The late result names another icon than the one on show, so accepting it would change the
    // picture and be noticed.
    pending.front()(ThumbnailImage{"mime_zip", {}}, std::nullopt);  // the earlier file's late image
    // The late result must have had its chance to reach the view. Without draining the queue, the
    // comparison below would pass merely because nothing had been delivered yet.
    MainQueue::drain();
    EXPECT_EQ(view.imageView()->pixmap().toImage(), shown) << "a late image of an earlier file is dropped";
    EXPECT_FALSE(view.hasBorder());
}

namespace {

// A stand-alone class that may share its name with the application's because it lives in an
// unnamed namespace. The identifier it returns is the key under which instantiate looks for its
// scene.
struct PathTooltipViewController : QWidget {
    static std::string storyboardIdentifier() { return "PathTooltipViewController"; }
};
// No scene that makes this class is registered: the one under its name builds a
// PathTooltipViewController, so asking for it exercises the mismatch of classes.
struct SimpleTooltipViewController : QWidget {
    static std::string storyboardIdentifier() { return "SimpleTooltipViewController"; }
};

}  // namespace

TEST_F(Widgets, StoryboardsMakeControllersByClassNameAndEndTheProcessForAnUnknownOne)
{
    StoryboardInstantiator::registerController("TooltipsUnderTest", "PathTooltipViewController",
                                               [] { return std::make_unique<PathTooltipViewController>(); });
    // A scene of another class under the name.
    StoryboardInstantiator::registerController("TooltipsUnderTest", "SimpleTooltipViewController",
                                               [] { return std::make_unique<PathTooltipViewController>(); });
    // A storyboard of its own: the application's "Tooltips" holds the real tooltip classes.
    StoryboardInstantiator tooltips("TooltipsUnderTest");
    EXPECT_NE(tooltips.instantiate<PathTooltipViewController>(), nullptr);
    // Scenes belong to one storyboard: a name registered for "TooltipsUnderTest" is unknown to
    // "Search".
    EXPECT_FALSE(StoryboardInstantiator("Search").hasScene("PathTooltipViewController"));
    // The scene exists here but makes the wrong class, which must end the process just like a
    // missing scene. EXPECT_DEATH runs the statement in a child process and matches its error
    // output against a regular expression, hence the escaped parenthesis.
    EXPECT_DEATH(tooltips.instantiate<SimpleTooltipViewController>(),
                 "Could not instantiate view controller of this type \\(identifier: SimpleTooltipViewController");
    EXPECT_DEATH(StoryboardInstantiator("Search").instantiate<PathTooltipViewController>(), "identifier: PathTooltipViewController");
}

namespace {

// A window of its own whose scene takes its title.
struct TitledWindowController : QWidget {
    static std::string storyboardIdentifier() { return "TitledWindowController"; }
    // Marks the class as a window controller, which changes the wording of the fatal message from
    // "view controller" to "window controller".
    static constexpr bool kIsWindowController = true;
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::string title)>;
    // Filled in by the scene, so the test can see that the value passed to instantiate has
    // arrived.
    std::string title;
};

}  // namespace

// A scene that takes values builds its controller with them; a window controller the storyboard does not
// know ends the process with the window controller's message.
TEST_F(Widgets, StoryboardScenesTakeTheirControllersValuesAndAMissingWindowControllerEndsTheProcess)
{
    // The closure takes the same parameters as the class's StoryboardScene type, the signature
    // that scenes for this controller are declared with.
    StoryboardInstantiator::registerScene<TitledWindowController>("Windows", [](std::string title) {
        auto window = std::make_unique<TitledWindowController>();
        window->title = std::move(title);
        return window;
    });
    // The argument is made a std::string explicitly, the exact type the scene's signature names,
    // instead of being left as a character array.
    auto made = StoryboardInstantiator("Windows").instantiate<TitledWindowController>(std::string("About"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, "About");
    EXPECT_DEATH(StoryboardInstantiator("Search").instantiate<TitledWindowController>(std::string("About")),
                 "Could not instantiate window controller of this type \\(identifier: TitledWindowController");
}

// Each wireframe loads the storyboard of its name on first use, with its controllers' scenes under their
// bare class names.
TEST_F(Widgets, WireframesLoadTheirStoryboardsWithTheirControllersScenes)
{
    struct Case {
        // A callable instead of a finished string, so that the wireframe is created when its row
        // is checked and not while the table is being built.
        std::function<std::string()> storyboard;
        std::string name;
        std::string scene;
    };
    // One row per scene: a wireframe with several controllers appears once for each of them, with
    // the same storyboard name.
    const std::vector<Case> cases{
        {[] { return AboutWireframe().storyboard(); }, "About", "AboutViewWindowController"},
        {[] { return AboutWireframe().storyboard(); }, "About", "AboutViewController"},
        {[] { return SkippedFilesWireframe().storyboard(); }, "SkippedFiles", "SkippedFilesViewController"},
        {[] { return MainTabBarViewWireframe().storyboard(); }, "MainTabBar", "MainTabBarViewController"},
        {[] { return PreferencesTabBarWireframe().storyboard(); }, "PreferencesTabBar", "PreferencesTabBarViewController"},
        {[] { return ManageOfflineFoldersWireframe().storyboard(); }, "ManageOfflineFolders", "ManageOfflineFoldersViewController"},
        {[] { return ConnectionDetailsWireframe().storyboard(); }, "ConnectionDetails", "ConnectionDetailsViewController"},
        {[] { return ConnectedFoldersWireframe().storyboard(); }, "ConnectedFolders", "ConnectedFoldersViewController"},
        // The one wireframe whose storyboard is not named after it.
        {[] { return HomeWireframe().storyboard(); }, "Search", "HomeViewController"},
        {[] { return HomeWireframe().storyboard(); }, "Search", "SearchResultsViewController"},
        {[] { return HomeWireframe().storyboard(); }, "Search", "SearchFiltersViewController"},
        {[] { return RecentsWireframe().storyboard(); }, "Recents", "RecentsViewController"},
        {[] { return DrivesWireframe().storyboard(); }, "Drives", "DrivesViewController"},
        {[] { return DrivesWireframe().storyboard(); }, "Drives", "ConfigureDriveViewController"},
        {[] { return DrivesWireframe().storyboard(); }, "Drives", "CollaborationPreferencesGroup"},
        {[] { return PreferencesWireframe().storyboard(); }, "Preferences", "PreferencesViewController"},
        {[] { return PreferencesWireframe().storyboard(); }, "Preferences", "ProxyPreferencesGroup"},
        {[] { return PreferencesWireframe().storyboard(); }, "Preferences", "BandwidthPreferencesGroup"},
        {[] { return PreferencesWireframe().storyboard(); }, "Preferences", "LanguagePreferencesGroup"},
        {[] { return PreferencesWireframe().storyboard(); }, "Preferences", "CollaborationDeprecatedPreferencesGroup"},
        {[] { return HelpWireframe().storyboard(); }, "Help", "HelpViewController"},
        {[] { return HelpWireframe().storyboard(); }, "Help", "ContactSupportViewController"},
        {[] { return OnboardingWireframe().storyboard(); }, "Onboarding", "OnboardingPageWindowController"},
        {[] { return OnboardingWireframe().storyboard(); }, "Onboarding", "OnboardingPageController"},
        {[] { return OnboardingWireframe().storyboard(); }, "Onboarding", "OnboardingPageViewController"},
        {[] { return OnboardingWireframe().storyboard(); }, "Onboarding", "OnboardingTipViewController"},
        {[] { return AdvancedWireframe().storyboard(); }, "Advanced", "AdvancedViewWindowController"},
        {[] { return AdvancedWireframe().storyboard(); }, "Advanced", "AdvancedContainerViewController"},
        {[] { return ConfirmationWireframe().storyboard(); }, "Confirmation", "ConfirmationDialog"},
        {[] { return ConfirmationWireframe().storyboard(); }, "Confirmation", "ProgressDialog"},
        {[] { return DropdownWireframe().storyboard(); }, "Dropdown", "LanguageDropdownListViewController"},
        {[] { return DropdownWireframe().storyboard(); }, "Dropdown", "SearchLocationDropdownListViewController"},
        {[] { return DropdownWireframe().storyboard(); }, "Dropdown", "SearchFilterDropdownListViewController"},
        {[] { return DropdownWireframe().storyboard(); }, "Dropdown", "OptionsDropdownListViewController"},
        {[] { return DropdownWireframe().storyboard(); }, "Dropdown", "OptionsWithImageDropdownListViewController"},
        {[] { return TooltipsWireframe().storyboard(); }, "Tooltips", "PathTooltipViewController"},
        {[] { return TooltipsWireframe().storyboard(); }, "Tooltips", "DriveTooltipViewController"},
        {[] { return TooltipsWireframe().storyboard(); }, "Tooltips", "UpdatedByTooltipViewController"},
        {[] { return TooltipsWireframe().storyboard(); }, "Tooltips", "SimpleTooltipViewController"},
        {[] { return TooltipsWireframe().storyboard(); }, "Tooltips", "PopoverTooltipViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "LoginWindowController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "LoginContainerViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "UsernameOrEmailViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "ChooseDomainViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "DomainViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "PasswordViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "ForgotPasswordViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "LoginProgressViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "SingleSignOnViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "TwoFactorAuthenticationViewController"},
        {[] { return LoginWireframe().storyboard(); }, "Login", "DriveConnectedViewController"},
    };
    for (const auto& wireframe : cases) {
        // The name is asked for first because this creates the wireframe that brings the
        // storyboard in. The temporary wireframe is gone when the next line looks the scene up
        // through an instantiator of its own, so scenes have to outlive the wireframe that loaded
        // them.
        EXPECT_EQ(wireframe.storyboard(), wireframe.name);
        EXPECT_TRUE(StoryboardInstantiator(wireframe.name).hasScene(wireframe.scene)) << wireframe.name;
    }
    PreferencesTabBarWireframe preferences;
    // The nullptr is handed to the scene as the value this controller takes; the controller has to
    // be created without an object behind it.
    auto tabBar = preferences.instantiator().instantiate<PreferencesTabBarViewController>(nullptr);
    ASSERT_TRUE(tabBar);
    // Addresses are compared: two calls must give the same object, not two equal ones. This needs
    // the named wireframe above, since a temporary would end with its expression.
    EXPECT_EQ(&preferences.instantiator(), &preferences.instantiator()) << "one instantiator per wireframe";
    // The popover tooltip and the advanced window are made through their wireframes; the advanced window
    // asked of another storyboard ends the process with the window controller's message.
    EXPECT_TRUE(TooltipsWireframe().instantiator().instantiate<PopoverTooltipViewController>());
    // The string goes through the scene into the window's title: "Work" gives "Advanced - Work".
    auto advanced = AdvancedWireframe().instantiator().instantiate<AdvancedViewWindowController>(std::string("Work"));
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->windowTitle(), "Advanced - Work");
    // "Tooltips" is loaded by now but has no scene for this class, so the lookup fails for want of
    // the scene and not of the storyboard.
    EXPECT_DEATH(StoryboardInstantiator(TooltipsWireframe::kStoryboardName).instantiate<AdvancedViewWindowController>(std::string("Work")),
                 "Could not instantiate window controller of this type \\(identifier: AdvancedViewWindowController");
    // The about window comes with its content, the about view controller, inside it.
    auto about = AboutWireframe().instantiator().instantiate<AboutViewWindowController>();
    ASSERT_TRUE(about);
    // The cast gives null when the content is missing or of another class, so the assertion below
    // covers both cases.
    auto* content = dynamic_cast<AboutViewController*>(about->contentViewController());
    ASSERT_TRUE(content);
    EXPECT_TRUE(about->isWindow());
    // QWidget::window() climbs to the nearest ancestor that is a window. Getting the about window
    // here shows that the content is embedded in it and is not a window of its own.
    EXPECT_EQ(content->window(), about.get());
    EXPECT_EQ(about->windowTitle(), QString::fromStdString(AboutViewModel::title()));
}

TEST_F(Widgets, DriveStatusCellShowsItsModelAndClearsAReusedTooltip)
{
    DriveStatusCell cell;
    cell.configure({"Connected", std::string("Mounted")});
    EXPECT_EQ(cell.statusTextField()->text(), "Connected");
    EXPECT_EQ(cell.statusTextField()->toolTip(), "Mounted");
    // Configuring the same cell again without a tooltip must clear the old one, or "Mounted" would
    // still pop up over "Disconnected".
    cell.configure({"Disconnected", std::nullopt});
    EXPECT_TRUE(cell.statusTextField()->toolTip().isEmpty());
    EXPECT_EQ(cell.statusTextField()->objectName(), "DriveStatusCell-Status");
    EXPECT_EQ(cell.moreButton()->objectName(), "DriveStatusCell-MoreButton");
}
