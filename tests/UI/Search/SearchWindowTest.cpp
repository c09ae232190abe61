// The search results window offscreen over the real results provider and the fake cloud on 127.0.0.1,
// the drive's mount point being the folder the cloud serves: a search finds the drive's files, a short
// text is refused, "Folders" sends type=FOLDER and disables the other two filters, "Last week" and
// "Me" narrow the list, scrolling pages until "hasMore" is false while keeping the position, and a
// click opens the hit through the mount. The pointer over the rows: one row highlighted at a time with
// its share button, the file cell's tooltips (where the hit lives over its folder line, who updated it
// elsewhere), and the row's name, folder line and share button acting on their own row.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include <QApplication>
#include <QEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include "Common/Unicode/Unicode.h"
#include "Components/Search/MountedSearchFileSystemInteractor.h"
#include "Components/Search/SearchResultsProvider.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Kit/FolderPicker/FolderPicker.h"
#include "UI/Kit/Refresh/RefreshableScrollView.h"
#include "UI/Kit/Tables/MimeTypeIconView.h"
#include "UI/Kit/Tables/SkeletonView.h"
#include "UI/Kit/TextFields/TextInputWithButton.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "UI/Kit/Views/HighlightableView.h"
#include "UI/Kit/Views/ProgressIndicators.h"
#include "UI/Main/Flows/DropdownWireframe.h"
#include "UI/Main/Home/HomeViewController.h"
#include "UI/Search/SearchFilterDropdownFace.h"
#include "UI/Search/SearchFilterDropdownListViewController.h"
#include "UI/Search/SearchFiltersViewController.h"
#include "UI/Search/SearchInProgressPlaceholderView.h"
#include "UI/Search/SearchLocationDropdownFace.h"
#include "UI/Search/SearchLocationDropdownListViewController.h"
#include "UI/Search/SearchResultCells.h"
#include "UI/Search/SearchResultsViewController.h"
#include "UI/Search/SearchScrollRefreshIndicator.h"
#include "UI/Search/SearchTooltips.h"
#include "UI/Search/SearchWindowPresenter.h"

#include "tests/UI/Search/FixedSearchResultsProvider.h"
#include "tests/support/FakeCloud/FakeCloud.h"

using namespace std::chrono_literals;

namespace {

// An upper bound and not a delay: pump returns as soon as its condition holds, so only a wait that
// fails lasts this long.
constexpr auto kWait = 20s;

// Gives the tests one QApplication, made on the first call and kept for the rest of the process,
// since Qt allows only one at a time. The tests outside the SearchWindow and LocationList fixtures
// call it themselves before they touch a widget.
QApplication& application()
{
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so both are
    // static: locals would dangle once the first call returned.
    static int argc = 1;
    static char name[] = "OrvaneUISearchTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform plugin is chosen while QApplication is constructed, so the variable has to
        // be set first. As the initializer of a static, the lambda runs once; the object is never
        // deleted, so the application is not torn down among the static destructors.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs the main queue and Qt's events until the condition holds or the time is up.
bool pump(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait)
{
    // Each round first delivers Qt's events, then gives the main queue up to 10 ms, because an
    // answer from the cloud may need both to reach the widgets. A condition that is always false
    // turns the call into a fixed wait: pump([] { return false; }, 100ms) keeps everything running
    // for 100 ms, which the tests use before checking that something did not happen.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        if (MainQueue::runUntil(condition, 10ms))
            return true;
    }
    // One more round of events and a last look, so that a condition met just as the time ran out
    // still counts.
    QApplication::processEvents();
    return condition();
}

// Reports no proxy whatever the machine's own settings are, so the requests for the loopback
// address are meant to go straight to the fake cloud.
class NoProxy : public OVProxyProvider {
public:
    std::optional<NetworkingProxy> proxy() const override { return std::nullopt; }
};

// Hands out the same backend for any drive, built once from the base URL it is given. The requests
// therefore go to the fake cloud and not to the domain a drive carries, such as team.example.com.
class CloudBackends final : public OVBackendProvider {
public:
    explicit CloudBackends(const std::string& baseURL)
        : m_provider(HeaderMap{}, std::make_shared<NoProxy>(), [] {}),
          m_backend(m_provider.backendWithBaseURLString(baseURL, {}, DKBackendProvider::AuthMiddleware::off))
    {
    }
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override { return m_backend; }
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive&, const SupportToken&) override { return nullptr; }

private:
    // m_backend is built from m_provider in the initializer list, and members are initialized in
    // the order of their declaration, so m_provider has to stay above it.
    DKBackendProvider m_provider;
    BackendPtr m_backend;
};

// The mount's actions as they are, and a share service that answers with the address set.
class SharingMountInteractor final : public SearchFileSystemInteractor {
public:
    // Wraps the real mount interactor: the three file actions are passed on together with their
    // completion, so the tests run the real step from a cloud path to the mount, and share alone
    // is answered here without a service.
    explicit SharingMountInteractor(std::shared_ptr<SearchFileSystemInteractor> mount) : m_mount(std::move(mount)) {}
    void fileExists(const std::string& path, const Drive& drive, std::function<void(bool)> completion) override
    {
        m_mount->fileExists(path, drive, std::move(completion));
    }
    void openFile(const std::string& path, const Drive& drive, std::function<void(bool)> completion) override
    {
        m_mount->openFile(path, drive, std::move(completion));
    }
    void showInFolder(const std::string& path, const Drive& drive, std::function<void(bool)> completion) override
    {
        m_mount->showInFolder(path, drive, std::move(completion));
    }
    void share(const std::vector<std::string>& paths, bool, const Drive&, std::function<void(std::optional<std::string>)> completion) override
    {
        // The paths are added to those of earlier calls and the answer is given before share
        // returns, so a test must set the address before it clicks. While the address is unset the
        // completion gets nullopt.
        shared.insert(shared.end(), paths.begin(), paths.end());
        completion(address);
    }
    std::vector<std::string> shared;
    std::optional<std::string> address;

private:
    const std::shared_ptr<SearchFileSystemInteractor> m_mount;
};

// A bare pointer move over a point of a widget, as the window system delivers it.
void movePointer(QWidget& widget, QPoint local)
{
    // The event carries one point in three forms: relative to the widget, to its window and to the
    // screen. For the point (5, 5) of a widget at (100, 50) in a window at (10, 10) these are (5,
    // 5), (105, 55) and (115, 65).
    QPoint global = widget.mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(widget.window()->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so a test can check the highlight straight
    // away. No button is held, and Qt passes such a move only to a widget with mouse tracking, so
    // a widget that loses its tracking makes these tests fail.
    QApplication::sendEvent(&widget, &move);
}

void movePointer(QWidget& widget)
{
    movePointer(widget, widget.rect().center());
}

// Searches the whole tree below root by type and object name. A missing widget throws instead of
// giving null, which GoogleTest reports as a failure of the running test with the name in its
// message, and callers can use the reference without a check.
template <typename Widget>
Widget& find(QWidget& root, const char* name)
{
    auto* widget = root.findChild<Widget*>(name);
    if (!widget)
        throw std::runtime_error(std::string("no widget ") + name);
    return *widget;
}

// Runs the results window against a folder that plays two parts: the fake cloud serves it, and the
// drive is mounted on its Team subfolder. A hit the service finds is therefore a real file the
// mount can open. Requests are counted at the cloud, while opened paths, shared paths and opened
// addresses are recorded in members for the tests to check.
class SearchWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        // The process id and the test's name keep tests that run at the same time in separate
        // folders; remove_all then clears what an interrupted run with the same id may have left.
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-search-window-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        auto root = m_dir / "cloud";
        // The names run from plan-100.txt to plan-169.txt, and the tests count on it: "plan-"
        // finds 70, in four pages of 20, 20, 20 and 10; "plan-10" finds the ten from plan-100 to
        // plan-109; "plan-105" finds one.
        for (int i = 0; i < 70; ++i)
            write(root / "Team/Plans" / ("plan-" + std::to_string(100 + i) + ".txt"));
        // Together with Plans itself this makes two folders whose names hold "plans", the two rows
        // the Folders test expects.
        std::filesystem::create_directories(root / "Team/Plans Archive");
        write(root / "Team/old plan.pdf");
        write(root / "Team/Welcome to Orvane.pdf");
        // Sixty days old (24 * 60 hours), so the "Last week" filter must drop this file while the
        // others, written just now, stay.
        std::filesystem::last_write_time(root / "Team/old plan.pdf",
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 60));
        fakecloud::Options options;
        options.root = root;
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        // No other file is given an uploader here, so this is the one hit left when "Me" sends the
        // drive's user ann.
        m_cloud->setUploader("/Team/old plan.pdf", "ann");
        // The mount point is the cloud's Team folder and the drive starts at "/Team", so
        // "/Team/Plans/plan-105.txt" in the cloud is cloud/Team/Plans/plan-105.txt on disk. The
        // window gets this same Drive object: setting mountStatus on it later is how a test
        // disconnects the drive.
        m_drive = Drive::make("Team", "drive-1", (root / "Team").string(), "", "ann", "team.example.com", "", "dev", "/Team", 7);
        m_drive->mountStatus = true;
        auto provider = SearchResultsProvider::create(std::make_shared<CloudBackends>(m_cloud->baseURL()));
        SearchResultsViewModel::Dependencies dependencies;
        dependencies.updater = provider;
        dependencies.drives = [this] { return std::vector<std::shared_ptr<Drive>>{m_drive}; };
        // The opener passed in stands where a desktop program would be started: it records the
        // path with the file's text and answers whether the path exists. A folder is recorded with
        // empty contents, as only a regular file is read.
        m_interactor = std::make_shared<SharingMountInteractor>(
            std::make_shared<MountedSearchFileSystemInteractor>([this](const std::filesystem::path& path) {
                // A folder is revealed, a file opened: only a file has contents to read.
                std::string contents;
                if (std::filesystem::is_regular_file(path)) {
                    std::ifstream file(path);
                    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
                }
                m_opened.emplace_back(path, contents);
                return std::filesystem::exists(path);
            }));
        dependencies.interactor = m_interactor;
        dependencies.openAddress = [this](const std::string& address) { m_addresses.push_back(address); };
        // The provider goes in twice, as the model's updater and as the table's data source. Both
        // have to be the same object, or the table would load from a provider that was never asked
        // to search.
        m_window = std::make_unique<SearchResultsViewController>(SearchResultsViewModel::create(dependencies), provider);
        m_window->resize(640, 480);
        // Several checks use isVisible, which is false for a child of a hidden window, so the
        // window has to be shown even offscreen.
        m_window->show();
        m_provider = provider;
    }
    void TearDown() override
    {
        // Goes from the user to the used: the window first, then the provider, then the cloud that
        // answers it, and last the folder the cloud serves. In the tests that hand the window to a
        // HomeViewController, m_window is already empty here.
        m_window.reset();
        m_provider.reset();
        m_cloud.reset();
        std::filesystem::remove_all(m_dir);
    }
    static void write(const std::filesystem::path& path)
    {
        // The contents hold the file's own name, so the text the opener records tells which file
        // was read.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "contents of " << path.filename().string();
    }
    // Types and submits in the window's own field. Invoking the signal by name runs its slots in
    // this thread before the call returns, so what a search changes immediately can be checked
    // right after it, while the results need a pump.
    void search(const std::string& text)
    {
        auto& field = find<QLineEdit>(*m_window, "Search-Field");
        field.setText(QString::fromStdString(text));
        QMetaObject::invokeMethod(&field, "returnPressed");
    }
    // Counted at the cloud and not in the window: a new search, a further page and a retry each
    // add one, and a search refused before the network adds none.
    std::size_t searchRequests() const { return m_cloud->requestsTo("/rest/public/1.0/search").size(); }
    // back() needs at least one search request to have arrived, so call this only after a wait
    // that proves one.
    std::multimap<std::string, std::string> lastParameters() const { return m_cloud->requestsTo("/rest/public/1.0/search").back().query; }
    int rows() const { return m_window->table().model()->rowCount(); }

    std::filesystem::path m_dir;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<Drive> m_drive;
    std::shared_ptr<SearchResultsProvider> m_provider;
    std::unique_ptr<SearchResultsViewController> m_window;
    std::vector<std::pair<std::filesystem::path, std::string>> m_opened;
    std::shared_ptr<SharingMountInteractor> m_interactor;
    std::vector<std::string> m_addresses;
};

// Column 1 holds the file cell. It is looked up through the index at each call because a model
// reset drops its index widgets, so a reference kept over a new search may point to a deleted
// cell. A row without such a cell throws with its number instead of giving null.
SearchFileCell& fileCell(SearchResultsViewController& window, int row)
{
    auto* cell = dynamic_cast<SearchFileCell*>(window.table().indexWidget(window.table().model()->index(row, 1)));
    if (!cell)
        throw std::runtime_error("no file cell in row " + std::to_string(row));
    return *cell;
}

// Column 3 holds the owner's cell, which also carries the row's share button; shareShown reads the
// button from there.
SearchDetailsCell& ownerCell(SearchResultsViewController& window, int row)
{
    auto* cell = dynamic_cast<SearchDetailsCell*>(window.table().indexWidget(window.table().model()->index(row, 3)));
    if (!cell)
        throw std::runtime_error("no owner cell in row " + std::to_string(row));
    return *cell;
}

// isVisibleTo asks whether the button would show if the window did, so the answer does not depend
// on the window itself being visible.
bool shareShown(SearchResultsViewController& window, int row)
{
    return ownerCell(window, row).shareButton().isVisibleTo(&window);
}

}  // namespace

// Takes one window from its first hint through a refused text and a search with one hit to a
// search with none, so each state is also shown to replace the one before it.
TEST_F(SearchWindow, AShortTextIsRefusedAndAFullOneFindsTheDrivesFiles)
{
    EXPECT_EQ(m_window->displayState(), SearchResultsViewController::DisplayState::initialHint);
    EXPECT_EQ(find<QLabel>(*m_window, "Search-NoResultsLabel").text(), "Please enter at least 3 characters to search");
    // Two characters are one short of the minimum the hint names. The fixed wait that follows
    // gives a request sent by mistake time to arrive before the count is checked to be zero.
    search("ab");
    pump([] { return false; }, 100ms);
    auto& alert = find<QLabel>(*m_window, "Search-AlertLabel");
    EXPECT_TRUE(alert.isVisibleTo(m_window.get()));
    EXPECT_EQ(alert.text(), "Please enter at least 3 characters");
    EXPECT_EQ(searchRequests(), 0u);

    // The capitals have to match "old plan.pdf", so this also covers a search that pays no
    // attention to letter case.
    search("OLD PLAN");
    ASSERT_TRUE(pump([&] { return m_window->displayState() == SearchResultsViewController::DisplayState::results; }));
    EXPECT_EQ(rows(), 1);
    // The model's text for the cell is the name, a line break and the folder line, so the prefix
    // ending in "\n/" checks both parts without fixing the whole path.
    auto cell = m_window->table().model()->index(0, 1).data().toString();
    EXPECT_TRUE(cell.startsWith("old plan.pdf\n/")) << cell.toStdString();
    // No location was chosen, so the search runs at the drive's start folder, which is "/Team"
    // here.
    EXPECT_EQ(lastParameters().find("location")->second, "/Team");
    // The row shows its kind's icon over the file cell, beside the texts.
    auto* cell0 = m_window->table().indexWidget(m_window->table().model()->index(0, 1));
    ASSERT_TRUE(cell0);
    auto* icon = cell0->findChild<MimeTypeIconView*>("FileCell-Thumbnail");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->labelText(), "PDF");

    search("nothing-like-this");
    ASSERT_TRUE(pump([&] { return m_window->displayState() == SearchResultsViewController::DisplayState::noResults; }));
    EXPECT_EQ(find<QLabel>(*m_window, "Search-NoResultsLabel").text(), "No results found");
}

// Choosing Folders has to undo a filter that was already set: the date is chosen first, so the
// test can see it go back to "Any time", and the request must then carry no createdAfter.
TEST_F(SearchWindow, FoldersSendsTypeFolderAndDisablesTheOtherTwoFilters)
{
    QMetaObject::invokeMethod(&find<QPushButton>(*m_window, "Search-FiltersButton"), "click");
    ASSERT_TRUE(m_window->filtersShown());
    auto& panel = *m_window->filtersPanel();
    // The second argument is the row in that filter's list, the same numbering isMarked is asked
    // with below.
    panel.choose(SearchFilterCategory::uploadDate, 2);  // Last week
    panel.choose(SearchFilterCategory::type, 2);        // Folders
    EXPECT_FALSE(panel.dropdown(SearchFilterCategory::uploadDate).isDropdownEnabled());
    EXPECT_FALSE(panel.dropdown(SearchFilterCategory::updatedBy).isDropdownEnabled());
    EXPECT_EQ(panel.dropdown(SearchFilterCategory::uploadDate).toolTip(), "Not applicable for folders");
    EXPECT_EQ(panel.dropdown(SearchFilterCategory::uploadDate).chosenItem().value()->title(), "Any time");
    auto& uploadedFace = dynamic_cast<SearchFilterDropdownFace&>(panel.dropdown(SearchFilterCategory::uploadDate).face());
    // isHidden reads the caret's own flag and not whether it is on screen, so the result holds
    // whatever the state of the widgets above it.
    EXPECT_TRUE(uploadedFace.caretImageView().isHidden()) << "a disabled face shows no caret";
    auto& typeFace = dynamic_cast<SearchFilterDropdownFace&>(panel.dropdown(SearchFilterCategory::type).face());
    EXPECT_FALSE(typeFace.caretImageView().isHidden());
    EXPECT_FALSE(typeFace.caretImageView().pixmap().isNull()) << "the caret is the dropdowns' caret image";
    EXPECT_EQ(typeFace.caretImageView().size(), SearchFilterDropdownFace::kCaretSize);
    EXPECT_EQ(uploadedFace.filterNameLabel().text(), "Any time");
    EXPECT_TRUE(panel.dropdown(SearchFilterCategory::type).isDropdownEnabled());
    // The Type list marks the chosen value only.
    auto& typeList = dynamic_cast<SearchFilterDropdownListViewController&>(panel.dropdown(SearchFilterCategory::type).list());
    // Row 2 is Folders, the one chosen above. The other rows have to answer false, so a mark left
    // on an earlier value fails as well.
    for (int row = 0; row < typeList.rowCount(); ++row)
        EXPECT_EQ(typeList.isMarked(row), row == 2) << "row " << row;
    // updateQuery changes the text without starting a search; the panel's button then submits it
    // together with the filters.
    m_window->updateQuery("plans");
    QMetaObject::invokeMethod(&find<QPushButton>(panel, "SearchFilters-SearchButton"), "click");
    ASSERT_TRUE(pump([&] { return m_window->displayState() == SearchResultsViewController::DisplayState::results; }));
    EXPECT_FALSE(m_window->filtersShown());
    auto parameters = lastParameters();
    EXPECT_EQ(parameters.find("type")->second, "FOLDER");
    EXPECT_FALSE(parameters.contains("createdAfter"));
    // These are Plans and "Plans Archive". The text files inside Plans are not folders, so the
    // type leaves them out.
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(find<QPushButton>(*m_window, "Search-FiltersButton").text(), "Filters");
}

// Applies one filter after another to the same text and follows each by the request count, which
// tells the answer of the new search from the rows of the last one.
TEST_F(SearchWindow, LastWeekAndMeNarrowTheResults)
{
    search("plan");
    ASSERT_TRUE(pump([&] { return m_window->displayState() == SearchResultsViewController::DisplayState::results; }));
    // The 70 text files alone match "plan", well over one page of 20, so more has to be left after
    // the first page.
    EXPECT_TRUE(m_provider->hasMore());
    QMetaObject::invokeMethod(&find<QPushButton>(*m_window, "Search-FiltersButton"), "click");
    m_window->filtersPanel()->choose(SearchFilterCategory::updatedBy, 1);  // Me
    QMetaObject::invokeMethod(&find<QPushButton>(*m_window->filtersPanel(), "SearchFilters-SearchButton"), "click");
    // A request is counted when it arrives, before its answer is shown, so the three parts are
    // needed together: the second request was made, it has been answered, and the table holds the
    // one file uploaded by ann.
    ASSERT_TRUE(pump([&] { return searchRequests() == 2 && !m_provider->searchInProgress() && rows() == 1; }));
    EXPECT_EQ(lastParameters().find("username")->second, "ann");

    // The Search button closed the panel, so it is opened again. "Anyone" takes back the filter of
    // the last search, which leaves only the date at work.
    QMetaObject::invokeMethod(&find<QPushButton>(*m_window, "Search-FiltersButton"), "click");
    m_window->filtersPanel()->choose(SearchFilterCategory::updatedBy, 0);  // Anyone
    m_window->filtersPanel()->choose(SearchFilterCategory::uploadDate, 2);  // Last week
    QMetaObject::invokeMethod(&find<QPushButton>(*m_window->filtersPanel(), "SearchFilters-SearchButton"), "click");
    ASSERT_TRUE(pump([&] { return searchRequests() == 3 && !m_provider->searchInProgress(); }));
    ASSERT_TRUE(pump([&] { return rows() == 20; }));
    EXPECT_TRUE(lastParameters().contains("createdAfter"));
    // The text of a row begins with the file's name, so the prefix is enough to recognise the
    // sixty-day-old file.
    for (int row = 0; row < rows(); ++row)
        EXPECT_FALSE(m_window->table().model()->index(row, 1).data().toString().startsWith("old plan")) << row;
}

// The table pages in the pull-to-refresh scroll view: scrolled past the last row, its bottom side starts
// and the next page comes under the spinner of the paging indicator; the page ends the side and the list
// stays where the user scrolled to. Past the last page nothing starts.
TEST_F(SearchWindow, ScrollingLoadsPagesUntilHasMoreIsFalseAndKeepsThePosition)
{
    // The hyphen keeps the two folders and "old plan.pdf" out, which leaves 70 hits, of which the
    // first 20 are shown.
    search("plan-");
    ASSERT_TRUE(pump([&] { return rows() == 20; }));
    auto& view = m_window->scrollView();
    auto& bar = *view.verticalScrollBar();
    // The table stands at its full height inside the scroll view, and only the view scrolls. If
    // the table scrolled too, its last row could be reached without the view's bottom side
    // noticing.
    EXPECT_EQ(m_window->table().verticalScrollBar()->maximum(), 0) << "the table does not scroll on its own";
    auto& indicator = m_window->pagingIndicator();
    EXPECT_TRUE(view.bottomIndicatorArea().isAncestorOf(&indicator));
    EXPECT_TRUE(view.bottomIndicatorArea().isVisible()) << "more to page in";
    EXPECT_TRUE(view.topIndicatorView().isHidden()) << "nothing to pull at the top";
    EXPECT_FALSE(indicator.progressContainer().isVisible());
    EXPECT_FALSE(indicator.failureContainer().isVisible());

    // The first further page held by the service: the spinner turns while the bottom side refreshes.
    m_cloud->addFault({.path = "/rest/public/1.0/search", .times = 1, .hold = true});
    // Three further pages are due: 20 rows become 40, 60 and 70. The limit of 10 ends the loop
    // even if hasMore never turns false, and the checks after it then fail.
    for (int page = 0; page < 10 && m_provider->hasMore(); ++page) {
        int before = rows();
        // A maximum above 0 means the content has outgrown the view. Before that, setValue would
        // be held at 0 and start nothing.
        ASSERT_TRUE(pump([&] { return bar.maximum() > 0; }));
        bar.setValue(bar.maximum());
        // Read back after the move, so this is where the user stands when the page is asked for.
        // The added rows raise the maximum but must leave this value alone.
        int kept = bar.value();
        EXPECT_TRUE(contains(view.refreshingSides(), RefreshableSide::bottom)) << "page " << page;
        if (page == 0) {
            // One request was for the search and one is for this page, which the fault now holds,
            // so the refreshing state can be looked at without racing the answer.
            ASSERT_TRUE(pump([&] { return searchRequests() == 2; }));
            EXPECT_TRUE(indicator.progressContainer().isVisible());
            EXPECT_TRUE(indicator.progressIndicator().isAnimating());
            EXPECT_FALSE(indicator.failureContainer().isVisible());
            // One step up and back down makes the bar report its bottom a second time; setting the
            // value it already has would send no signal.
            bar.setValue(bar.maximum() - 1);
            bar.setValue(bar.maximum());
            pump([] { return false; }, 50ms);
            EXPECT_EQ(searchRequests(), 2u) << "a side that refreshes does not start again";
            // The fault applies once, so only this page waits; the later ones are answered without
            // a hold and skip this block.
            m_cloud->releaseHeldRequests();
        }
        // The rows and the end of the refreshing side may come at different moments, so each is
        // awaited. The 50 ms after them let the layout settle, since a jump of the list might show
        // only then.
        ASSERT_TRUE(pump([&] { return rows() > before; })) << "page " << page;
        ASSERT_TRUE(pump([&] { return view.refreshingSides() == RefreshableSide::none; })) << "page " << page;
        pump([] { return false; }, 50ms);
        EXPECT_EQ(bar.value(), kept) << "the new page moved the list";
        EXPECT_FALSE(indicator.progressContainer().isVisible());
        EXPECT_FALSE(indicator.progressIndicator().isAnimating());
    }
    EXPECT_EQ(rows(), 70);
    EXPECT_FALSE(m_provider->hasMore());
    EXPECT_TRUE(view.bottomIndicatorArea().isHidden()) << "no paging area past the last page";
    // The count is taken at the end of the list and compared after another move to the bottom and
    // 200 ms, time in which a stray request would be seen.
    auto requests = searchRequests();
    ASSERT_TRUE(pump([&] { return bar.maximum() > 0; }));
    bar.setValue(bar.maximum());
    pump([] { return false; }, 200ms);
    EXPECT_EQ(searchRequests(), requests) << "nothing is asked past the last page";
    EXPECT_EQ(view.refreshingSides(), RefreshableSide::none);
}

// A failed page leaves the bottom side refreshing with "Failed to load results" and "Try again" in its
// area; "Try again" asks for the page once more (the spinner back meanwhile) and its answer ends the side.
// A failure a new search finds is ended by it.
TEST_F(SearchWindow, AFailedPageShowsTryAgainWhichAsksForItAgainAndANewSearchEndsTheFailure)
{
    search("plan-");
    ASSERT_TRUE(pump([&] { return rows() == 20; }));
    auto& view = m_window->scrollView();
    auto& bar = *view.verticalScrollBar();
    auto& indicator = m_window->pagingIndicator();
    // The first round fails a page reached by scrolling, the second fails the retry. Both have to
    // end in the same state, which is why the checks after the branch are shared.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // One request uses the fault up, so each round plants its own, and the click after the
        // loop meets none and succeeds.
        m_cloud->addFault({.path = "/rest/public/1.0/search", .status = 500, .times = 1});
        const auto before = searchRequests();
        if (attempt == 0) {
            ASSERT_TRUE(pump([&] { return bar.maximum() > 0; }));
            bar.setValue(bar.maximum());
        } else {
            // Nothing is pumped after the click: the click itself has to swap the failure for the
            // spinner, before an answer can arrive.
            indicator.button().click();
            EXPECT_TRUE(indicator.progressContainer().isVisible()) << "the retry loads again";
            EXPECT_FALSE(indicator.failureContainer().isVisible());
        }
        ASSERT_TRUE(pump([&] { return indicator.showsError(); })) << "attempt " << attempt;
        EXPECT_EQ(searchRequests(), before + 1);
        EXPECT_TRUE(indicator.failureContainer().isVisible());
        EXPECT_FALSE(indicator.progressContainer().isVisible());
        EXPECT_EQ(find<QLabel>(indicator, "SearchScrollRefreshIndicator-Label").text(), "Failed to load results");
        EXPECT_EQ(indicator.button().text(), "Try again");
        EXPECT_TRUE(contains(view.refreshingSides(), RefreshableSide::bottom)) << "the failure stays in sight";
        EXPECT_EQ(rows(), 20) << "the list keeps what it had";
    }
    // The retried page adds its 20 rows to the 20 that were kept through both failures.
    indicator.button().click();
    ASSERT_TRUE(pump([&] { return rows() == 40; }));
    ASSERT_TRUE(pump([&] { return view.refreshingSides() == RefreshableSide::none; }));
    EXPECT_FALSE(indicator.showsError());
    EXPECT_FALSE(indicator.progressContainer().isVisible());

    m_cloud->addFault({.path = "/rest/public/1.0/search", .status = 500, .times = 1});
    ASSERT_TRUE(pump([&] { return bar.maximum() > 0; }));
    bar.setValue(bar.maximum());
    ASSERT_TRUE(pump([&] { return indicator.showsError(); }));
    // "plan-1" is in 70 names, so the new search has further pages too, and the side ends because
    // of the search and not for want of more. The checks follow without a pump: the failure has to
    // go as the search starts, not when its answer comes.
    search("plan-1");
    EXPECT_EQ(view.refreshingSides(), RefreshableSide::none);
    EXPECT_FALSE(indicator.failureContainer().isVisible());
    EXPECT_EQ(view.visibleTop(), 0) << "a new search starts at the top";
}

// Checks the way from a row to the disk: the entry's cloud path is turned into one below the mount
// point and reaches the recording opener.
TEST_F(SearchWindow, ClickingAHitOpensTheFileThroughTheMountAndStrayRowsAreIgnored)
{
    search("plan-105");
    ASSERT_TRUE(pump([&] { return rows() == 1; }));
    // Rows count from 0, so with one hit both -1 and 1 lie outside the list.
    EXPECT_FALSE(m_window->entryAt(-1));
    EXPECT_FALSE(m_window->entryAt(1));
    // Neither call may do anything: had one opened something, m_opened would hold more than one
    // entry at the end.
    m_window->openRow(-1);
    m_window->openRow(7);
    auto index = m_window->table().model()->index(0, 1);
    // The table's own signal is sent in place of a mouse click, so the window's connection to it
    // is under test as well.
    emit m_window->table().clicked(index);
    ASSERT_TRUE(pump([&] { return !m_opened.empty(); }));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].first, m_dir / "cloud/Team/Plans/plan-105.txt");
    EXPECT_EQ(m_opened[0].second, "contents of plan-105.txt");
}

// The home tab's field searches into the results child in the tab's own container (no window of its
// own), the search button with its spinner in the field; leaving search mode brings the recents back.
TEST(SearchWindowFromHome, TheHomeSearchFieldShowsTheResultsInTheTabsContainerUntilSearchEnds)
{
    // Runs on the fixed provider, which answers within the call, so no cloud and no mounted folder
    // are involved. The drive's mountStatus still has to be true, or the provider would answer the
    // table with an error instead of entries.
    application();
    auto drive = Drive::make("Team", "drive-2", "/tmp/none", "", "ann", "team.example.com", "", "dev", "/Team", 7);
    drive->mountStatus = true;
    std::vector<SearchResult> results = {{"/Team/Plans/Launch plan.docx", std::chrono::system_clock::now(), "e1",
                                          SearchResult::Kind::file, std::nullopt},
                                         {"/Team/Notes.txt", std::chrono::system_clock::now(), "e2", SearchResult::Kind::file,
                                          std::nullopt}};
    // The presenter gets a maker and not a finished window, and the counter shows how often it is
    // called: attaching the same tab twice must make one.
    int made = 0;
    SearchWindowPresenter presenter([&] {
        ++made;
        auto provider = std::make_shared<FixedSearchResultsProvider>(results);
        SearchResultsViewModel::Dependencies dependencies;
        dependencies.updater = provider;
        dependencies.drives = [drive] { return std::vector<std::shared_ptr<Drive>>{drive}; };
        return std::make_unique<SearchResultsViewController>(SearchResultsViewModel::create(dependencies), provider);
    });
    HomeViewController home;
    home.resize(455, 500);
    home.show();
    presenter.attach(home);
    presenter.attach(home);
    auto* window = presenter.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(made, 1) << "one results child per tab";
    EXPECT_TRUE(home.isAncestorOf(window));
    EXPECT_FALSE(window->isWindow());
    // The controller shown before the search is kept, to check that leaving search mode brings
    // back this very object.
    auto* idle = home.currentController();
    EXPECT_NE(idle, window);
    EXPECT_FALSE(window->isVisible());

    // Typed while idle, the text searches nothing: the field is the search mode's.
    home.searchField().setText("PLAN");
    QMetaObject::invokeMethod(&home.searchField(), "returnPressed");
    pump([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(window->displayState(), SearchResultsViewController::DisplayState::initialHint);

    // The same text and key follow as in the idle attempt, so the activation is what separates the
    // hint from the results.
    home.activateSearch();
    EXPECT_EQ(home.currentController(), window);
    home.searchField().setText("PLAN");
    QMetaObject::invokeMethod(&home.searchField(), "returnPressed");
    ASSERT_TRUE(pump([&] { return window->displayState() == SearchResultsViewController::DisplayState::results; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->findChild<QLineEdit*>("Search-Field")->isVisibleTo(window)) << "the tab's field is the query's";
    // "PLAN" is folded for case and found in "Launch plan.docx"; "Notes.txt" does not hold it.
    EXPECT_EQ(window->table().model()->rowCount(), 1);
    ASSERT_TRUE(pump([&] { return home.searchInput().button().isVisible(); })) << "the spinner gives the button back";
    // The spaces around the word must not reach the query, whose text is checked to be "notes"
    // below. This time the search starts from the field's button and not from Return.
    home.searchField().setText("  notes ");
    home.searchInput().button().click();
    // The table has one row after either search, so the path is what tells the new result from the
    // old one.
    ASSERT_TRUE(pump([&] { return window->table().model()->rowCount() == 1 && window->entryAt(0)->path() == "/Team/Notes.txt"; }));
    EXPECT_EQ(window->viewModel()->queryBuilder().text, "notes");

    home.closeSearch();
    EXPECT_EQ(home.currentController(), idle);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(home.searchField().text(), "");
}

// Search asked for in a location (a folder's "Search"): the same location as the results' keeps the
// query and its results; another one clears both, then searches there.
TEST(SearchWindowFromHome, AnotherLocationStartsFromAClearedSearchAndTheSameOneKeepsTheQuery)
{
    application();
    auto drive = Drive::make("Team", "drive-3", "/tmp/none", "", "ann", "team.example.com", "", "dev", "/Team", 7);
    drive->mountStatus = true;
    std::vector<SearchResult> found = {{"/Team/Plans/Launch plan.docx", std::chrono::system_clock::now(), "e1",
                                        SearchResult::Kind::file, std::nullopt}};
    auto provider = std::make_shared<FixedSearchResultsProvider>(found);
    SearchResultsViewModel::Dependencies dependencies;
    dependencies.updater = provider;
    dependencies.drives = [drive] { return std::vector<std::shared_ptr<Drive>>{drive}; };
    HomeViewController home;
    home.resize(455, 500);
    home.show();
    auto* results = new SearchResultsViewController(SearchResultsViewModel::create(dependencies), provider);
    home.setResultsViewController(results);
    home.activateSearch();
    home.searchField().setText("plan");
    QMetaObject::invokeMethod(&home.searchField(), "returnPressed");
    ASSERT_TRUE(pump([&] { return results->displayState() == SearchResultsViewController::DisplayState::results; }));
    // The location was filled in without being chosen, at the drive's start folder. The next step
    // relies on this being the same location that withinDrive gives.
    ASSERT_TRUE(results->viewModel()->queryBuilder().location);
    EXPECT_EQ(results->viewModel()->queryBuilder().location->path, "/Team");

    home.activateSearch(SearchLocation::withinDrive(drive));
    EXPECT_EQ(home.searchField().text(), "plan");
    EXPECT_EQ(results->viewModel()->queryBuilder().text, "plan");
    EXPECT_EQ(results->displayState(), SearchResultsViewController::DisplayState::results);

    home.activateSearch(SearchLocation(drive, "/Team/Plans"));
    EXPECT_TRUE(home.isSearchActive());
    EXPECT_EQ(home.currentController(), results);
    // Field, query, dropdown and state are checked one by one, because the text and the location
    // show in several places that have to change together.
    EXPECT_EQ(home.searchField().text(), "");
    EXPECT_EQ(results->viewModel()->queryBuilder().text, "");
    EXPECT_EQ(results->viewModel()->queryBuilder().location->path, "/Team/Plans");
    ASSERT_TRUE(results->locationDropdown().chosenItem());
    EXPECT_EQ(results->locationDropdown().chosenItem()->path, "/Team/Plans");
    EXPECT_EQ(results->displayState(), SearchResultsViewController::DisplayState::initialHint);
    home.searchField().setText("launch");
    QMetaObject::invokeMethod(&home.searchField(), "returnPressed");
    ASSERT_TRUE(pump([&] { return results->displayState() == SearchResultsViewController::DisplayState::results; }));
    EXPECT_EQ(results->viewModel()->queryBuilder().location->path, "/Team/Plans");
}

// While the first page is on its way the table area shows the table's skeleton: three header bars over
// one animated row of seven skeletons for every 55 points of the area, and one more; the answer replaces it.
TEST_F(SearchWindow, TheFirstPageOnItsWayShowsTheTablesSkeletonUntilTheResultsCome)
{
    // The fault is planted before the search, so the request is held and the searching state lasts
    // until releaseHeldRequests. Without the hold the answer might replace the skeleton before it
    // is looked at.
    m_cloud->addFault({.path = "/rest/public/1.0/search", .times = 1, .hold = true});
    search("plan");
    ASSERT_TRUE(pump([&] { return m_window->displayState() == SearchResultsViewController::DisplayState::searching; }));
    auto* skeleton = m_window->findChild<SearchInProgressPlaceholderView*>("Search-SearchProgress");
    ASSERT_TRUE(skeleton);
    EXPECT_TRUE(skeleton->isVisible());
    EXPECT_TRUE(skeleton->isAnimating());
    EXPECT_EQ(skeleton->headerSkeletons().size(), 3u);
    const int area = skeleton->parentWidget()->height();  // the table area, where the table shows later
    // This is an integer division: an area 400 high gives 400 / 55 = 7, and one more makes 8 rows,
    // the last of them running past the lower edge so that no gap is left.
    EXPECT_EQ(static_cast<int>(skeleton->rows().size()), area / 55 + 1);
    for (auto* row : skeleton->rows()) {
        EXPECT_EQ(row->skeletons().size(), 7u);
        EXPECT_EQ(row->width(), skeleton->width());
        for (auto* bar : row->skeletons())
            EXPECT_TRUE(bar->isAnimating());
    }
    EXPECT_FALSE(m_window->findChild<QLabel*>("Search-SearchProgress")) << "no text stands for the skeleton";

    m_cloud->releaseHeldRequests();
    ASSERT_TRUE(pump([&] { return m_window->displayState() == SearchResultsViewController::DisplayState::results; }));
    // Not found at all: the skeleton is taken out of the window and not merely hidden.
    EXPECT_FALSE(m_window->findChild<SearchInProgressPlaceholderView*>("Search-SearchProgress"));
}

// Searched from the home tab while the service holds the answer: the field's spinner stands in for its
// search button and the tab's container shows the table's skeleton; the answer brings the rows and the
// button back.
TEST_F(SearchWindow, FromTheHomeTabASearchOnItsWaySpinsInTheFieldOverTheSkeletonInTheTab)
{
    HomeViewController home;
    home.resize(455, 560);
    home.show();
    // After the release on the next line m_window is empty. The fixture's search and rows go
    // through m_window and must not be called from then on; the test uses the plain pointer taken
    // here.
    auto* results = m_window.get();
    home.setResultsViewController(m_window.release());
    home.activateSearch();
    m_cloud->addFault({.path = "/rest/public/1.0/search", .times = 1, .hold = true});
    home.searchField().setText("plan");
    QMetaObject::invokeMethod(&home.searchField(), "returnPressed");
    ASSERT_TRUE(pump([&] { return results->displayState() == SearchResultsViewController::DisplayState::searching; }));
    auto* spinner = home.searchInput().progressIndicator();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_FALSE(home.searchInput().button().isVisible());
    // Looked for below home and not below the results window, so finding it also shows that the
    // results sit inside the tab.
    auto* skeleton = home.findChild<SearchInProgressPlaceholderView*>("Search-SearchProgress");
    ASSERT_TRUE(skeleton);
    EXPECT_TRUE(skeleton->isVisible()) << "the skeleton is in the tab";

    m_cloud->releaseHeldRequests();
    ASSERT_TRUE(pump([&] { return results->displayState() == SearchResultsViewController::DisplayState::results; }));
    // The button is awaited on its own, as the field need not change at the same moment as the
    // table.
    ASSERT_TRUE(pump([&] { return home.searchInput().button().isVisible(); }));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_TRUE(results->table().isVisible());
}

// The home tab's search ends the results' paging: a failed page's "Try again" goes with the new search,
// whose first page starts at the top.
TEST_F(SearchWindow, ASearchFromTheHomeTabEndsTheResultsFailedPage)
{
    HomeViewController home;
    home.resize(455, 560);
    home.show();
    auto* results = m_window.get();
    home.setResultsViewController(m_window.release());
    home.activateSearch();
    home.searchField().setText("plan-");
    QMetaObject::invokeMethod(&home.searchField(), "returnPressed");
    ASSERT_TRUE(pump([&] { return results->table().model()->rowCount() == 20; }));
    // Planted only after the first page has come; earlier, the fault would fail the search itself
    // and not the page after it.
    m_cloud->addFault({.path = "/rest/public/1.0/search", .status = 500, .times = 1});
    auto& bar = *results->scrollView().verticalScrollBar();
    ASSERT_TRUE(pump([&] { return bar.maximum() > 0; }));
    bar.setValue(bar.maximum());
    ASSERT_TRUE(pump([&] { return results->pagingIndicator().showsError(); }));
    EXPECT_TRUE(results->pagingIndicator().button().isVisible()) << "the failure is in the tab";

    home.searchField().setText("plan-10");
    QMetaObject::invokeMethod(&home.searchField(), "returnPressed");
    // Nothing is pumped since Return, so these checks see what starting the search does and not
    // what its answer does.
    EXPECT_EQ(results->scrollView().refreshingSides(), RefreshableSide::none);
    EXPECT_FALSE(results->pagingIndicator().showsError());
    EXPECT_FALSE(results->pagingIndicator().failureContainer().isVisible());
    // The row count goes with the state because the old list had 20 rows, while "plan-10" leaves
    // the ten from plan-100 to plan-109.
    ASSERT_TRUE(pump([&] { return results->displayState() == SearchResultsViewController::DisplayState::results &&
                                  results->table().model()->rowCount() == 10; }));
    EXPECT_EQ(results->scrollView().visibleTop(), 0);
}

// The user's case in the popover's home tab: "Plan", Return, then the field's text replaced by "Welcome",
// Return, and a third search after it: every table fills the tab's width with its four columns, the name
// column as wide as the others leave, and each row's name and folder line in sight. Once with every answer
// at once, once with each search's skeleton shown first.
TEST_F(SearchWindow, EverySearchFromTheHomeTabKeepsTheTablesWidthAndColumns)
{
    HomeViewController home;
    home.resize(455, 560);
    home.show();
    auto* results = m_window.get();
    home.setResultsViewController(m_window.release());
    home.activateSearch();
    // In the first pass the answers come as fast as they can; in the second each search is held
    // until its skeleton shows. The table has to come out the same whether or not the skeleton
    // took its place in between.
    for (bool skeletonFirst : {false, true}) {
        for (const char* text : {"Plan", "Welcome", "old plan"}) {
            SCOPED_TRACE(std::string(text) + (skeletonFirst ? ", skeleton first" : ""));
            const auto requests = searchRequests();
            if (skeletonFirst)
                m_cloud->addFault({.path = "/rest/public/1.0/search", .times = 1, .hold = true});
            // Selecting and inserting changes the text the way typing over a selection does, which
            // is not the same path through the field as setText.
            home.searchField().selectAll();
            home.searchField().insert(QString::fromUtf8(text));
            QMetaObject::invokeMethod(&home.searchField(), "returnPressed");
            if (skeletonFirst) {
                ASSERT_TRUE(pump([&] { return results->displayState() == SearchResultsViewController::DisplayState::searching; }));
                // The searching state can begin before the request reaches the cloud. Releasing
                // too soon would find nothing to release, and the request arriving later would be
                // held with nothing left to let it go.
                ASSERT_TRUE(pump([&] { return searchRequests() == requests + 1; })) << "the search is held at the service";
                m_cloud->releaseHeldRequests();
            }
            // From the second text on, the state is already "results" with the rows of the last
            // search, so the state alone proves nothing. The query's text and a first row whose
            // path holds that text show that the new answer is in; entryAt(0) is tested before it
            // is used.
            ASSERT_TRUE(pump([&] {
                return results->displayState() == SearchResultsViewController::DisplayState::results &&
                       results->viewModel()->queryBuilder().text == text && results->entryAt(0) &&
                       Unicode::caseFolded(results->entryAt(0)->path()).find(Unicode::caseFolded(text)) != std::string::npos;
            }));
            pump([] { return false; }, 50ms);
            auto& table = results->table();
            const int width = results->scrollView().viewport()->width();
            EXPECT_GT(width, 400) << "the table area spans the tab";
            EXPECT_EQ(table.width(), width) << "the table fills the table area";
            EXPECT_EQ(table.columnWidth(0) + table.columnWidth(1) + table.columnWidth(2) + table.columnWidth(3), width);
            // The other three columns take 9, 102 and 123, together 234, so an area 440 wide would
            // leave 206 for the name.
            EXPECT_EQ(table.columnWidth(1), width - 9 - 102 - 123) << "the name column takes what the others leave";
            EXPECT_EQ(table.model()->headerData(1, Qt::Horizontal).toString(), "NAME");
            auto& cell = fileCell(*results, 0);
            EXPECT_EQ(cell.width(), table.columnWidth(1));
            EXPECT_TRUE(cell.nameLabel().isVisible());
            EXPECT_TRUE(cell.pathButton().isVisible());
            // A short name can have a maximum width under 100, and then its whole width is asked
            // for; a longer one has to get at least 100.
            EXPECT_GE(cell.nameButton().width(), std::min(cell.nameButton().maximumWidth(), 100)) << "the name is in sight";
            EXPECT_GT(cell.pathButton().width(), 0) << "the folder line is in sight";
        }
    }
}

// Sets two failures apart: one is decided from the drive's state before a request is made, the
// other comes from the service. Only the first offers a button.
TEST_F(SearchWindow, AnUnmountedDriveShowsDisconnectedAndAFailedSearchTheGenericText)
{
    // The window holds this same Drive object, so the next search sees the change; the count of
    // zero requests shows that it was stopped before the network.
    m_drive->mountStatus = false;
    search("plan");
    ASSERT_TRUE(pump([&] { return m_window->displayState() == SearchResultsViewController::DisplayState::driveDisconnected; }));
    EXPECT_EQ(find<QLabel>(*m_window, "Search-SearchErrorLabel").text(), "Drive has been disconnected");
    EXPECT_TRUE(find<QPushButton>(*m_window, "Search-SearchErrorButton").isVisibleTo(m_window.get()));
    EXPECT_EQ(searchRequests(), 0u);

    m_drive->mountStatus = true;
    // The drive is back, so this request is sent and meets the fault. The text has to change from
    // the drive's to the generic one, and the button shown for the disconnected drive has to go.
    m_cloud->addFault({.path = "/rest/public/1.0/search", .status = 404, .times = 1});
    search("plans");
    ASSERT_TRUE(pump([&] { return m_window->displayState() == SearchResultsViewController::DisplayState::searchFailed; }));
    EXPECT_EQ(find<QLabel>(*m_window, "Search-SearchErrorLabel").text(),
              "This search can\u2019t be performed now. Please try again later");
    EXPECT_FALSE(find<QPushButton>(*m_window, "Search-SearchErrorButton").isVisibleTo(m_window.get()));
}

// Follows the highlight through what moves it: the pointer over the table's own area, the pointer
// over a widget in a cell, stray row numbers, a leave, and a search without hits. The row number,
// the background and the share button have to agree along the way.
TEST_F(SearchWindow, ThePointerHighlightsOneRowWithItsShareButtonAndLeavingTheTableClearsIt)
{
    // Before any result is listed there is nothing to highlight.
    m_window->highlightRow(0);
    EXPECT_EQ(m_window->highlightedRow(), -1);
    search("plan-10");
    ASSERT_TRUE(pump([&] { return rows() == 10; }));
    auto& model = *m_window->table().model();
    // Column 2 stands for the row here. An invalid QVariant means that the model gives no
    // background, so the row is not highlighted.
    auto background = [&](int row) { return model.index(row, 2).data(Qt::BackgroundRole); };
    for (int row = 0; row < rows(); ++row)
        EXPECT_FALSE(shareShown(*m_window, row)) << row;

    // Over the date cell of row 2 (the table's own area), then over the name of row 4.
    auto* viewport = m_window->table().viewport();
    // visualRect gives the cell's place in the viewport's coordinates, which is what movePointer
    // needs when the viewport is the target.
    movePointer(*viewport, m_window->table().visualRect(model.index(2, 2)).center());
    EXPECT_EQ(m_window->highlightedRow(), 2);
    EXPECT_EQ(background(2).value<QColor>(), QColor("#eef4fb"));
    EXPECT_FALSE(background(1).isValid());
    EXPECT_TRUE(shareShown(*m_window, 2));
    // This move goes to a button inside a cell's widget and not to the viewport, so the highlight
    // has to follow moves over the cells' children as well.
    movePointer(fileCell(*m_window, 4).nameButton());
    EXPECT_EQ(m_window->highlightedRow(), 4);
    EXPECT_FALSE(background(2).isValid()) << "the row left behind loses its highlight";
    EXPECT_FALSE(shareShown(*m_window, 2));
    EXPECT_TRUE(shareShown(*m_window, 4));
    // Counts over the whole list, so a button left on in a row besides 4 is noticed.
    int shown = 0;
    for (int row = 0; row < rows(); ++row)
        shown += shareShown(*m_window, row) ? 1 : 0;
    EXPECT_EQ(shown, 1);

    // Rows outside the list change nothing.
    for (int stray : {-1, rows(), 999}) {
        m_window->highlightRow(stray);
        EXPECT_EQ(m_window->highlightedRow(), 4) << stray;
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(m_window->highlightedRow(), -1);
    EXPECT_FALSE(shareShown(*m_window, 4));
    EXPECT_FALSE(background(4).isValid());

    // The highlight is on only while results are listed: no results drops it.
    m_window->highlightRow(3);
    EXPECT_EQ(m_window->highlightedRow(), 3);
    search("nothing-like-this");
    ASSERT_TRUE(pump([&] { return m_window->displayState() == SearchResultsViewController::DisplayState::noResults; }));
    EXPECT_EQ(m_window->highlightedRow(), -1);
    // The row is cleared in the view model too and not only in the table, so that nothing is left
    // to light up a row of the next list.
    EXPECT_FALSE(m_window->viewModel()->highlighted);
}

// Turns on the difference between a pending tooltip, asked for but still in its delay, and a shown
// one. Leaving the rows has to end both.
TEST_F(SearchWindow, TheFileCellsTooltipsTellWhereTheHitLivesAndWhoUpdatedItAndGoWithThePointer)
{
    // The short delay keeps the waits brief. The 100 ms used further down are more than three
    // times as long, so a tooltip that was not withdrawn would be up by then.
    m_window->setTooltipCenter(std::make_unique<TooltipCenter>(30ms));
    search("old plan");
    ASSERT_TRUE(pump([&] { return rows() == 1; }));
    auto& cell = fileCell(*m_window, 0);
    movePointer(cell.pathButton());
    ASSERT_TRUE(pump([&] { return m_window->tooltipCenter().isShown(); }, 2s));
    // The cast tells the kinds of tooltip apart; null means that another kind is shown, or none.
    auto* path = dynamic_cast<PathTooltipViewController*>(m_window->tooltipCenter().shownTooltip());
    ASSERT_TRUE(path) << "the folder line shows where the hit lives";
    EXPECT_EQ(path->driveName(), "Team");
    EXPECT_EQ(path->path(), "/Team/old plan.pdf");

    movePointer(cell.nameButton());
    // Checked with no pump after the move, so the path tooltip has to go when the next one is
    // asked for and not when that one appears.
    EXPECT_FALSE(m_window->tooltipCenter().isShown()) << "a new request withdraws the shown tooltip";
    ASSERT_TRUE(pump([&] { return m_window->tooltipCenter().isShown(); }, 2s));
    auto* updatedBy = dynamic_cast<UpdatedByTooltipViewController*>(m_window->tooltipCenter().shownTooltip());
    ASSERT_TRUE(updatedBy) << "the rest of the cell shows who updated the hit";
    EXPECT_EQ(updatedBy->name(), "old plan.pdf");
    EXPECT_EQ(updatedBy->author(), std::optional<std::string>("ann "));
    EXPECT_TRUE(updatedBy->showsAuthor());

    // The date cell has no tooltip of its own; below the last row the pointer is over no row.
    auto& table = m_window->table();
    // Moving to the date cell asks for no new tooltip and stays on the same row, so the one shown
    // for the name remains.
    movePointer(*table.viewport(), table.visualRect(table.model()->index(0, 2)).center());
    EXPECT_TRUE(m_window->tooltipCenter().isShown());
    // A point 40 below the bottom edge of row 0, the only row, lies over no index, which has to
    // count as leaving the rows even though the pointer is still on the table.
    movePointer(*table.viewport(), QPoint(20, table.visualRect(table.model()->index(0, 2)).bottom() + 40));
    EXPECT_FALSE(m_window->tooltipCenter().isShown());
    EXPECT_FALSE(m_window->tooltipCenter().isPending());
    EXPECT_EQ(m_window->highlightedRow(), -1);

    // Leaving the table withdraws a tooltip still pending.
    movePointer(cell.nameButton());
    EXPECT_TRUE(m_window->tooltipCenter().isPending());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(table.viewport(), &leave);
    EXPECT_FALSE(m_window->tooltipCenter().isPending());
    pump([] { return false; }, 100ms);
    EXPECT_FALSE(m_window->tooltipCenter().isShown());

    // Hiding the window takes the shown tooltip and the highlight away.
    movePointer(cell.nameButton());
    ASSERT_TRUE(pump([&] { return m_window->tooltipCenter().isShown(); }, 2s));
    // The test sends no leave event here, so the window has to clear the tooltip and the highlight
    // because it is being hidden.
    m_window->hide();
    EXPECT_FALSE(m_window->tooltipCenter().isShown());
    EXPECT_EQ(m_window->highlightedRow(), -1);
}

// Presses the three buttons of row 3 in turn. A row in the middle is used, so a handler bound to
// the first or the last row would show up as a wrong path.
TEST_F(SearchWindow, TheRowsNameOpensItsFolderLineRevealsAndItsShareButtonShares)
{
    search("plan-10");
    ASSERT_TRUE(pump([&] { return rows() == 10; }));
    auto entry = m_window->entryAt(3);
    ASSERT_TRUE(entry);
    // substr(1) drops the leading slash. Joined to an absolute path, std::filesystem would throw
    // away m_dir / "cloud" and keep only the right-hand side.
    const auto local = m_dir / "cloud" / entry->path().substr(1);

    // click() presses the button without a pointer, so opening and revealing are shown to work on
    // a row that is not highlighted.
    fileCell(*m_window, 3).nameButton().click();
    ASSERT_TRUE(pump([&] { return m_opened.size() == 1; }));
    EXPECT_EQ(m_opened[0].first, local);

    fileCell(*m_window, 3).pathButton().click();
    ASSERT_TRUE(pump([&] { return m_opened.size() == 2; }));
    EXPECT_EQ(m_opened[1].first, local.parent_path()) << "the folder line reveals the hit in its folder";

    m_interactor->address = "https://team.example.com/share/abc";
    // The share button shows only on the highlighted row, so the pointer has to go there before
    // the click.
    movePointer(fileCell(*m_window, 3).nameButton());
    ASSERT_TRUE(shareShown(*m_window, 3));
    ownerCell(*m_window, 3).shareButton().click();
    ASSERT_TRUE(pump([&] { return !m_addresses.empty(); }));
    // Sharing is given the hit's cloud path, not the path below the mount point that the two
    // clicks before it led to.
    EXPECT_EQ(m_interactor->shared, (std::vector<std::string>{entry->path()}));
    EXPECT_EQ(m_addresses, (std::vector<std::string>{"https://team.example.com/share/abc"}));
}

// A name wider than its column is shortened with "…" to the cell's width, its match still shaded where
// it shows; widened again, the whole name comes back.
TEST(SearchWindowCells, ANameWiderThanItsColumnEndsInAnEllipsisKeepingTheShownMatch)
{
    application();
    // The range is a start and a length: "Budget " takes characters 0 to 6, so {7, 4} is "plan".
    SearchFileCell cell("Budget plan 2027 for the whole team.xlsx", SearchMatchRange{7, 4}, "/Team/Plans", Thumbnail::mimeIcon("xlsx", 0));
    cell.resize(150, 55);
    cell.show();
    // The layout of a shown widget is finished by events, so the label's text is read only after
    // they have run.
    QApplication::processEvents();
    auto markup = cell.nameLabel().text();
    EXPECT_TRUE(markup.startsWith("Budget <span")) << markup.toStdString();
    EXPECT_TRUE(markup.endsWith(QChar(0x2026))) << markup.toStdString();
    EXPECT_FALSE(markup.contains("team.xlsx")) << markup.toStdString();
    // The shortened text has to fit the button beneath it, with 2 pixels of tolerance.
    EXPECT_LE(cell.nameLabel().sizeHint().width(), cell.nameButton().width() + 2) << markup.toStdString();

    cell.resize(600, 55);
    QApplication::processEvents();
    // Compared with the markup of the full name: the shortening has to start from the whole name
    // each time, never from a text that was already cut.
    EXPECT_EQ(cell.nameLabel().text(), SearchFileCell::nameMarkup("Budget plan 2027 for the whole team.xlsx", SearchMatchRange{7, 4}));
}

// Row 0 has no owner and row 1 has one, so the checks on the placeholder and on the author each
// have their opposite in the same window.
TEST(SearchWindowCells, AHitWithoutAnOwnerShowsThePlaceholderAndAnUpdatedByTooltipWithoutTheAuthorLine)
{
    application();
    auto drive = Drive::make("Team", "drive-3", "/tmp/none", "", "ann", "team.example.com", "", "dev", "/Team", 7);
    drive->mountStatus = true;
    // The first name holds <, > and &, the characters that markup would misread. The match "plan"
    // lies right between the brackets, where escaping and shading meet.
    std::vector<SearchResult> results = {
        {"/Team/Plans/Launch <plan> & co.docx", std::chrono::system_clock::now(), "e1", SearchResult::Kind::file, std::nullopt},
        {"/Team/Plans", std::chrono::system_clock::now(), "e2", SearchResult::Kind::folder, SearchResult::Owner{"Raj", "Patel"}}};
    auto provider = std::make_shared<FixedSearchResultsProvider>(results);
    SearchResultsViewModel::Dependencies dependencies;
    dependencies.updater = provider;
    dependencies.drives = [drive] { return std::vector<std::shared_ptr<Drive>>{drive}; };
    SearchResultsViewController window(SearchResultsViewModel::create(dependencies), provider);
    window.setTooltipCenter(std::make_unique<TooltipCenter>(10ms));
    window.resize(640, 480);
    window.show();
    // The folded text is in both names, "Launch <plan> & co.docx" and "Plans", so both rows are
    // listed.
    window.updateQuery("PLAN");
    window.submitQuery();
    ASSERT_TRUE(pump([&] { return window.table().model()->rowCount() == 2; }, 3s))
        << static_cast<int>(window.displayState()) << " rows " << window.table().model()->rowCount();

    auto& owner = ownerCell(window, 0);
    EXPECT_TRUE(find<QLabel>(owner, "SearchDetailsCell-Placeholder").isVisibleTo(&owner));
    EXPECT_FALSE(find<QLabel>(owner, "SearchDetailsCell-Primary").isVisibleTo(&owner));
    EXPECT_FALSE(find<QLabel>(ownerCell(window, 1), "SearchDetailsCell-Placeholder").isVisibleTo(&ownerCell(window, 1)));
    // The name is markup: its own angle brackets stay text, and only the match is shaded.
    auto markup = fileCell(window, 0).nameLabel().text();
    // The bracket is escaped ahead of the span and is no part of the match: the range counts the
    // characters of the plain name, where "plan" starts at 8, and not those of the escaped one.
    EXPECT_TRUE(markup.startsWith("Launch &lt;<span")) << markup.toStdString();
    EXPECT_TRUE(markup.endsWith("</span>&gt; &amp; co.docx")) << markup.toStdString();
    EXPECT_EQ(markup.count("<span"), 1) << markup.toStdString();
    EXPECT_EQ(SearchFileCell::nameMarkup("Launch plan.docx", SearchMatchRange{7, 4}),
              "Launch <span style=\"background-color:#d6e8fa; color:#1f1f1f;\">plan</span>.docx");
    // The start, 2, lies inside the three characters, but 2 + 9 = 11 runs past the end, and such a
    // range is dropped whole instead of being cut to fit.
    EXPECT_EQ(SearchFileCell::nameMarkup("a<b", SearchMatchRange{2, 9}), "a&lt;b") << "a range past the name shades nothing";

    movePointer(fileCell(window, 0).nameButton());
    ASSERT_TRUE(pump([&] { return window.tooltipCenter().isShown(); }, 2s));
    auto* tooltip = dynamic_cast<UpdatedByTooltipViewController*>(window.tooltipCenter().shownTooltip());
    ASSERT_TRUE(tooltip);
    EXPECT_FALSE(tooltip->author());
    EXPECT_FALSE(tooltip->showsAuthor());
    movePointer(fileCell(window, 1).nameButton());
    // The move withdraws the tooltip of row 0, so the one awaited here is that of row 1.
    ASSERT_TRUE(pump([&] { return window.tooltipCenter().isShown(); }, 2s));
    tooltip = dynamic_cast<UpdatedByTooltipViewController*>(window.tooltipCenter().shownTooltip());
    ASSERT_TRUE(tooltip);
    EXPECT_EQ(tooltip->author(), std::optional<std::string>("Raj Patel"));
    EXPECT_TRUE(tooltip->showsAuthor());
}

// The face shows the drive's name and the icon of its connection state, read again each time a location
// is shown, at the drive's start folder in any letter case; a folder inside the drive shows its last name
// and the folder icon. The icon stands 8 from the leading edge, centred, with the name 6 after it.
TEST(SearchLocationFace, ShowsTheDrivesConnectionIconAtItsStartFolderAndTheFolderIconInsideIt)
{
    application();
    // Icons are compared as images, pixel by pixel, since QPixmap has no such comparison of its
    // own.
    const auto image = [](const std::string& name) { return QPixmap(QString::fromStdString(":/images/" + name + ".svg")).toImage(); };
    SearchLocationDropdownFace face;
    face.resize(260, 28);
    face.show();
    const auto shown = [&] { return face.statusImageView().pixmap().toImage(); };
    auto drive = Drive::make("Team", "drive-1", "/tmp/Orvane/Team", "", "ann", "team.example.com", "", "dev", "/Shared", 7);
    // One connection state of the drive with the icon it must give; the state's text only names
    // the case in a failure's message.
    struct Case {
        const char* state;
        bool mounted;
        std::optional<DriveHost> host;
        const char* icon;
    };
    // The cases cover a drive with no host, with the cloud's and with an appliance's. The last has
    // an appliance host but no mount and still gets the disconnected icon, so the mount status
    // outweighs the host.
    const Case cases[] = {
        {"not mounted", false, std::nullopt, "drive_disconnected_ic"},
        {"mounted", true, std::nullopt, "drive_connected_ic"},
        {"mounted through the cloud host", true, DriveHost{"cloud", "https://team.example.com", 0, 0}, "drive_connected_ic"},
        {"appliance online", true, DriveHost{"box", "https://box.local", 1, 0}, "drive_vortiq_connected_ic"},
        {"appliance offline", true, DriveHost{"box", "https://box.local", 1, 1}, "drive_vortiq_connected_ic"},
        {"appliance, not mounted", false, DriveHost{"box", "https://box.local", 1, 0}, "drive_disconnected_ic"},
    };
    for (const auto& c : cases) {
        // The same Drive object is changed between the updates, so an icon remembered from an
        // earlier case would fail a later one.
        drive->mountStatus = c.mounted;
        drive->connectedHost = c.host;
        for (const char* start : {"/Shared", "/shared"}) {
            face.update(SearchLocation(drive, start));
            // A missing resource gives a null image, and two null images are equal, so without
            // this check a wrong name could pass the comparison below.
            ASSERT_FALSE(image(c.icon).isNull()) << c.icon << ": an image of the application";
            EXPECT_EQ(shown(), image(c.icon)) << c.state << " at " << start;
            EXPECT_EQ(face.driveNameLabel().text(), "Team") << start;
        }
        face.update(SearchLocation(drive, "/Shared/Plans/2024"));
        EXPECT_EQ(shown(), image("search_folder_ic")) << "a folder of a drive " << c.state;
        EXPECT_EQ(face.driveNameLabel().text(), "2024");
    }
    EXPECT_FALSE(image("search_folder_ic").isNull());
    // Were two of these files the same picture, the comparisons above could not tell the states
    // apart.
    EXPECT_NE(image("search_folder_ic"), image("drive_connected_ic"));
    EXPECT_NE(image("drive_disconnected_ic"), image("drive_vortiq_connected_ic"));

    drive->mountStatus = true;
    drive->connectedHost.reset();
    // Back to a plain mounted drive before measuring; the positions below are read only after the
    // events have laid the face out.
    face.update(SearchLocation::withinDrive(drive));
    QApplication::processEvents();
    const QRect icon = face.statusImageView().geometry();
    EXPECT_EQ(icon.size(), SearchLocationDropdownFace::kStatusImageSize);
    EXPECT_EQ(icon.left(), 8);
    EXPECT_LE(std::abs(icon.center().y() - face.rect().center().y()), 1);
    // QRect::right() is the last pixel column inside the rectangle, so the next free one is
    // right() + 1, and the gap of 6 counts from there. An icon 16 wide at 8 would end at column
    // 23, which puts the name at 30.
    EXPECT_EQ(face.driveNameLabel().geometry().left(), icon.right() + 1 + 6);
    EXPECT_GT(face.caretImageView().geometry().left(), face.driveNameLabel().geometry().right());
    // The caret is the dropdowns' caret image in the name's blue: its shape (transparency) kept, every
    // pixel it draws #0a6ed1; the shape stands 8 after the name, the image centred on the face.
    const QImage caretImage = image("dropdown_caret_ic").convertToFormat(QImage::Format_ARGB32);
    // Both images are brought to ARGB32, so that transparency and colour are read the same way
    // from each.
    const QImage caret = face.caretImageView().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(caretImage.isNull());
    ASSERT_EQ(caret.size(), caretImage.size());
    int drawn = 0;
    for (int y = 0; y < caret.height(); ++y)
        for (int x = 0; x < caret.width(); ++x) {
            const QColor shown = caret.pixelColor(x, y);
            ASSERT_EQ(shown.alpha(), caretImage.pixelColor(x, y).alpha()) << x << "," << y;
            // The colour is judged only where a pixel is fully opaque; on soft edges, rounding in
            // the conversion through premultiplied alpha could shift it slightly.
            if (shown.alpha() == 255) {
                ++drawn;
                EXPECT_EQ(shown.rgb(), QColor("#0a6ed1").rgb()) << x << "," << y;
            }
        }
    // Without this count, an image with no opaque pixel would pass the loop although no colour had
    // been compared.
    EXPECT_GT(drawn, 3) << "the caret's shape";
    const QRect caretFrame = face.caretImageView().geometry();
    EXPECT_EQ(caretFrame.size(), caretImage.size());
    // The image begins kCaretInset before the drawn shape, so adding it gives the shape's left
    // edge. That edge, and not the frame's, stands 8 after the name.
    EXPECT_EQ(caretFrame.left() + SearchLocationDropdownFace::kCaretInset, face.driveNameLabel().geometry().right() + 1 + 8);
    EXPECT_LE(std::abs(caretFrame.center().y() - face.rect().center().y()), 1);
    EXPECT_TRUE(face.caretImageView().isVisible());
    face.setFaceEnabled(false);
    EXPECT_FALSE(face.caretImageView().isVisible()) << "a disabled face shows no caret";
    face.setFaceEnabled(true);
    {
        // Writes one picture of the face for the drive and one for a folder; the test checks only
        // that they could be saved, not what they show.
        const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "search-location-face";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(face.grab().save(QString::fromStdString((folder / "drive.png").string())));
        face.update(SearchLocation(drive, "/Shared/Plans"));
        QApplication::processEvents();
        EXPECT_TRUE(face.grab().save(QString::fromStdString((folder / "folder.png").string())));
    }
}

// The kind of tooltip follows the location: the drive's start folder gives the drive's tooltip, a
// folder below it the path's.
TEST_F(SearchWindow, TheLocationsFaceShowsItsDriveOrItsFolderAndAPressOrLeavingTakesTheTooltipAway)
{
    m_window->setTooltipCenter(std::make_unique<TooltipCenter>(10ms));
    // The face is reached through its name label and then compared with the dropdown's own, so the
    // events below are sure to go to the widget the dropdown uses.
    auto& face = *find<QLabel>(*m_window, "DrivesDropdown-FaceName").parentWidget();
    ASSERT_EQ(&face, &m_window->locationDropdown().face());
    EXPECT_EQ(dynamic_cast<SearchLocationDropdownFace&>(face).statusImageView().pixmap().toImage(),
              QPixmap(":/images/drive_connected_ic.svg").toImage())
        << "the window's face shows its drive's connection icon";
    // Sends the enter event directly, so it can be repeated: each call asks for the tooltip of the
    // current location, even when no leave was sent in between.
    auto enter = [&] {
        QPoint local = face.rect().center();
        QEnterEvent event(QPointF(local), QPointF(face.window()->mapFromGlobal(face.mapToGlobal(local))), QPointF(face.mapToGlobal(local)));
        QApplication::sendEvent(&face, &event);
    };
    enter();
    ASSERT_TRUE(pump([&] { return m_window->tooltipCenter().isShown(); }, 2s));
    auto* drive = dynamic_cast<DriveTooltipViewController*>(m_window->tooltipCenter().shownTooltip());
    ASSERT_TRUE(drive) << "the drive's start folder is the drive";
    EXPECT_EQ(drive->driveName(), "Team");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&face, &leave);
    EXPECT_FALSE(m_window->tooltipCenter().isShown());

    // A folder of the drive (the start folder in other letter case is still the drive).
    m_window->viewModel()->changeLocation(SearchLocation(m_drive, "/TEAM"));
    enter();
    ASSERT_TRUE(pump([&] { return m_window->tooltipCenter().isShown(); }, 2s));
    EXPECT_TRUE(dynamic_cast<DriveTooltipViewController*>(m_window->tooltipCenter().shownTooltip()));
    m_window->viewModel()->changeLocation(SearchLocation(m_drive, "/Team/Plans"));
    enter();
    ASSERT_TRUE(pump([&] { return m_window->tooltipCenter().isShown(); }, 2s));
    auto* path = dynamic_cast<PathTooltipViewController*>(m_window->tooltipCenter().shownTooltip());
    ASSERT_TRUE(path);
    EXPECT_EQ(path->driveName(), "Team");
    // The path is given from the drive's start: "/Team/Plans" without "/Team" leaves "/Plans".
    EXPECT_EQ(path->path(), "/Plans");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(face.rect().center()), QPointF(face.mapToGlobal(face.rect().center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&face, &press);
    EXPECT_FALSE(m_window->tooltipCenter().isShown()) << "the list opens without a tooltip over it";
    // The press may have opened the list as a popup. Events are run so that it is there to be
    // closed, and the loop asks for the active popup again each time, because closing one may
    // uncover another.
    QApplication::processEvents();
    for (auto* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
        popup->close();

    // The open list offers the drive with its status; picking it searches the whole drive again.
    m_window->locationDropdown().expand();
    ASSERT_TRUE(m_window->locationDropdown().isExpanded());
    auto& list = m_window->locationList();
    ASSERT_TRUE(pump([&] { return list.rowCount() == 1; }, 2s));
    EXPECT_EQ(list.nameAt(0), "Team");
    EXPECT_EQ(list.statusAt(0), "Connected");
    EXPECT_EQ(list.tableView().objectName(), "DrivesDropdown-List");
    // Picking also closes the list, and the location goes from "/Team/Plans" back to the drive's
    // start.
    list.pickRow(0);
    EXPECT_FALSE(m_window->locationDropdown().isExpanded());
    ASSERT_TRUE(m_window->viewModel()->queryBuilder().location);
    EXPECT_TRUE(m_window->viewModel()->queryBuilder().location->isDriveStart());
    EXPECT_EQ(find<QLabel>(*m_window, "DrivesDropdown-FaceName").text(), "Team");
}

namespace {

// A location list over fixed drives, shown the way the dropdown shows it, with a drive connector that
// records what it was asked and answers from another thread when told.
class LocationList : public testing::Test {
protected:
    // Builds the list from three locations whose row numbers the tests take as fixed: 0 is the
    // mounted drive Work, 1 is the drive Home, which is not mounted, and 2 is the folder Plans in
    // Work.
    void SetUp() override
    {
        application();
        m_root = std::filesystem::temp_directory_path() / ("orvane-location-list-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "Work" / "Plans");
        work = Drive::make("Work", "drive-work", (m_root / "Work").string(), "", "ann", "work.example.com", "", "dev", "/Work", 1);
        work->mountStatus = true;
        home = Drive::make("Home", "drive-home", (m_root / "Home").string(), "", "ann", "home.example.com", "", "dev", "/", 2);
        // Work is the one drive the picker is told of, so the folder chosen in the test lies below
        // its mount point.
        picker = std::make_shared<FolderPicker>(m_root.string(), [this] { return FolderPickerLocation::Drives{work}; });
        // The connector keeps the callback instead of calling it, so a drive stays connecting
        // until the test answers.
        model = SearchLocationDropdownListViewModel::create(
            std::nullopt, {},
            [this](const std::shared_ptr<Drive>& drive, std::function<void()> finished) {
                asked.push_back(drive);
                pendingAnswers.push_back(std::move(finished));
            },
            picker);
        std::vector<SearchLocation> locations{SearchLocation::withinDrive(work), SearchLocation::withinDrive(home),
                                              SearchLocation(work, "/Work/Plans")};
        list = DropdownWireframe().instantiator().instantiate<SearchLocationDropdownListViewController>(nullptr);
        list->configure(std::make_shared<FixedProvider<SearchLocation>>(Provider<SearchLocation>::Sections{locations}), model,
                        ThemeProvider::shared());
        list->setItemChooser([this](const SearchLocation& location) { chosen.push_back(location); });
        list->resize(260, list->sizeHint().height());
        list->show();
        // Setup ends only when the three rows are there and the last has its cell, because the
        // tests then use cellAt without a check for null.
        ASSERT_TRUE(pump([&] { return list->rowCount() == 3 && list->cellAt(2); }));
    }
    void TearDown() override
    {
        list.reset();
        std::filesystem::remove_all(m_root);
    }
    void enterRow(int row)
    {
        auto* cell = list->cellAt(row);
        QEnterEvent event(QPointF(4, 4), QPointF(4, 4), QPointF(cell->mapToGlobal(QPoint(4, 4))));
        QApplication::sendEvent(cell, &event);
    }
    // True only for the full swap, with the button in sight and the status text gone; it is false
    // when both show or neither does.
    bool showsConnect(int row) const
    {
        auto* cell = list->cellAt(row);
        return cell->connectButton()->isVisibleTo(cell) && !cell->statusTextField()->isVisibleTo(cell);
    }

    std::shared_ptr<Drive> work, home;
    std::shared_ptr<FolderPicker> picker;
    std::shared_ptr<SearchLocationDropdownListViewModel> model;
    std::unique_ptr<SearchLocationDropdownListViewController> list;
    std::vector<std::shared_ptr<Drive>> asked;
    // The callbacks given to the connector, in the order of its requests; calling one ends the
    // connecting of that drive.
    std::vector<std::function<void()>> pendingAnswers;
    std::vector<SearchLocation> chosen;

private:
    std::filesystem::path m_root;
};

}  // namespace

// The rows follow the drives in order, each with its status (a folder location with its name alone);
// the pointer on a disconnected drive's row offers "Connect" in the status's place, on a connected one not.
TEST_F(LocationList, RowsShowTheDrivesStatusAndADisconnectedDriveUnderThePointerOffersConnect)
{
    EXPECT_EQ(list->nameAt(0), "Work");
    EXPECT_EQ(list->statusAt(0), "Connected");
    EXPECT_EQ(list->nameAt(1), "Home");
    EXPECT_EQ(list->statusAt(1), "Disconnected");
    EXPECT_EQ(list->nameAt(2), "Plans");
    EXPECT_EQ(list->statusAt(2), "");
    EXPECT_EQ(list->pickFolderLabel().text(), "Pick another location...");
    EXPECT_EQ(list->height(), SearchLocationDropdownListViewController::heightForRows(3));
    // A row is 32 high and up to five are shown whole. Beyond that only 11 is added, about a third
    // of 32: seven rows take the height of five plus 11, not plus 64.
    EXPECT_EQ(SearchLocationDropdownListViewController::heightForRows(3) - SearchLocationDropdownListViewController::heightForRows(2), 32);
    EXPECT_EQ(SearchLocationDropdownListViewController::heightForRows(7) - SearchLocationDropdownListViewController::heightForRows(5), 11)
        << "past five drives only a third of the next row shows";
    // Home is disconnected from the start, yet its button waits for the pointer, so at first no
    // row may offer one.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(showsConnect(row)) << row;

    enterRow(1);
    EXPECT_EQ(model->highlighted, 1);
    EXPECT_TRUE(showsConnect(1));
    auto* button = list->cellAt(1)->connectButton();
    EXPECT_EQ(button->text(), "Connect");
    EXPECT_EQ(button->objectName(), "DrivesDropdown-CellButton");
    EXPECT_EQ(button->currentTitleColor(), QColor(0x38, 0x98, 0xec)) << "the outline button of the cell's style";
    EXPECT_EQ(button->currentBackgroundColor(), QColor(Qt::white));
    {
        const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "search-location-list";
        std::filesystem::create_directories(folder);
        pump([] { return false; }, 50ms);  // the cells lay out their new texts
        EXPECT_TRUE(list->grab().save(QString::fromStdString((folder / "list-connect.png").string())));
    }
    enterRow(0);
    EXPECT_FALSE(showsConnect(0)) << "a connected drive offers none";
    EXPECT_FALSE(showsConnect(1)) << "the button goes with the pointer";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list->tableView().viewport(), &leave);
    EXPECT_FALSE(model->highlighted);
}

// "Connect" asks the connector for that drive; its row reads "Connecting..." without the button, also
// under the pointer and after the list closed and opened again, until the connector answers (from
// another thread); then it shows the drive's status again.
TEST_F(LocationList, ConnectAsksTheConnectorForThatDriveAndShowsItConnectingUntilItAnswers)
{
    enterRow(1);
    ASSERT_TRUE(showsConnect(1));
    list->cellAt(1)->connectButton()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], home);
    // The set is kept by the drive's id and not by its row, so it still fits after the list has
    // been filled again.
    EXPECT_EQ(model->connectingDrives(), std::set<std::string>{"drive-home"});
    EXPECT_EQ(list->statusAt(1), "Connecting...");
    EXPECT_FALSE(showsConnect(1)) << "no button while connecting, though the pointer is on the row";

    // The cells may be made anew when the list opens again, so the cell is awaited and the pointer
    // enters it once more. "Connecting..." has to outlast the old cell.
    list->hide();
    list->show();
    ASSERT_TRUE(pump([&] { return list->cellAt(1) != nullptr; }));
    enterRow(1);
    EXPECT_EQ(list->statusAt(1), "Connecting...");
    EXPECT_FALSE(showsConnect(1));

    home->mountStatus = true;  // what the connector did
    // The join makes sure that the callback has run and returned on the other thread. The change
    // it causes in the model is still awaited, since the widgets may only be touched on the main
    // thread.
    std::thread([answer = pendingAnswers.front()] { answer(); }).join();
    ASSERT_TRUE(pump([&] { return model->connectingDrives().empty(); }));
    EXPECT_EQ(list->statusAt(1), "Connected");
    EXPECT_FALSE(showsConnect(1));
}

// The pick row opens the folder picker once (a second click while it is open does nothing); the chosen
// folder of a mounted drive becomes the location, with the listed drive and its cloud path.
TEST_F(LocationList, ThePickRowOpensTheFolderPickerAndItsFolderBecomesTheLocation)
{
    // The release is sent to the label's parent, the pick row, because a release over the row is
    // what opens the picker.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(list->pickFolderLabel().parentWidget()->mapToGlobal(QPoint(5, 5))),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->pickFolderLabel().parentWidget(), &release);
    ASSERT_TRUE(picker->isShown());
    // A QPointer turns null when the dialog is deleted, so the comparison after the second call
    // cannot match a dead object's address.
    QPointer<QFileDialog> dialog = picker->dialog();
    list->pickFolder();
    EXPECT_EQ(picker->dialog(), dialog.data()) << "already open: nothing new";
    EXPECT_TRUE(chosen.empty());

    // Sends the dialog's own signal for a chosen folder instead of working its widgets. The mount
    // point in the path is replaced by the drive's start folder, so Plans below Work's mount point
    // becomes "/Work/Plans".
    emit dialog->fileSelected(QString::fromStdString(work->mountPoint + "/Plans"));
    ASSERT_EQ(chosen.size(), 1u);
    // This has to be the listed Drive object itself and not an equal one, so that later changes of
    // its state are seen through the location.
    EXPECT_EQ(chosen[0].drive, work);
    EXPECT_EQ(chosen[0].path, "/Work/Plans");
    picker->abort();
}

// Each drive row shows the icon of its drive's connection state, read again whenever the row is
// filled: both appliance states share one icon, an appliance drive that is not mounted is disconnected;
// a folder row shows the folder icon. The icons are the application's own images and differ.
TEST_F(LocationList, EachRowShowsTheIconOfItsDrivesStateAndAFolderRowTheFolderIcon)
{
    const auto image = [](const std::string& name) { return QPixmap(QString::fromStdString(":/images/" + name + ".svg")).toImage(); };
    const auto shown = [&](int row) { return list->cellAt(row)->statusImageView()->pixmap().toImage(); };
    struct Case {
        const char* state;
        bool mounted;
        std::optional<DriveHost> host;
        const char* icon;
    };
    const Case cases[] = {
        {"not mounted", false, std::nullopt, "drive_disconnected_ic"},
        {"mounted", true, std::nullopt, "drive_connected_ic"},
        {"mounted through the cloud host", true, DriveHost{"cloud", "https://home.example.com", 0, 0}, "drive_connected_ic"},
        {"appliance online", true, DriveHost{"box", "https://box.local", 1, 0}, "drive_vortiq_connected_ic"},
        {"appliance offline", true, DriveHost{"box", "https://box.local", 1, 1}, "drive_vortiq_connected_ic"},
        {"appliance, not mounted", false, DriveHost{"box", "https://box.local", 1, 0}, "drive_disconnected_ic"},
    };
    for (const auto& c : cases) {
        home->mountStatus = c.mounted;
        home->connectedHost = c.host;
        list->highlight(1);  // fills the row again
        list->highlight(-1);
        ASSERT_FALSE(image(c.icon).isNull()) << c.icon << ": an image of the application";
        EXPECT_EQ(shown(1), image(c.icon)) << c.state;
        // The image name in the cell's model is checked beside the pixels, so a failure tells a
        // wrong choice in the model from a wrong picture in the cell.
        EXPECT_EQ(model->makeCellViewModel(SearchLocation::withinDrive(home), 1).image, c.icon) << c.state;
    }
    // Only the drive of row 1 was changed, and the rows around it must not have followed.
    EXPECT_EQ(shown(0), image("drive_connected_ic")) << "the other drive keeps its own";
    EXPECT_EQ(shown(2), image("search_folder_ic"));
    EXPECT_FALSE(image("search_folder_ic").isNull());
    EXPECT_NE(image("drive_connected_ic"), image("drive_disconnected_ic"));
    EXPECT_NE(image("drive_connected_ic"), image("drive_vortiq_connected_ic"));
    EXPECT_NE(image("drive_disconnected_ic"), image("drive_vortiq_connected_ic"));

    // Starting to connect leaves mountStatus as it was, so the status text changes while the icon
    // stays.
    home->mountStatus = false;
    home->connectedHost.reset();
    enterRow(1);
    list->cellAt(1)->connectButton()->click();
    EXPECT_EQ(list->statusAt(1), "Connecting...");
    EXPECT_EQ(shown(1), image("drive_disconnected_ic")) << "while connecting the icon is the drive's state";
}

// The pick row turns grey from the pointer's first movement over it (its label included) until the
// pointer leaves, in the theme's colours; the drive rows lose their highlight when it enters.
TEST_F(LocationList, ThePickRowTakesTheThemesHighlightUnderThePointer)
{
    auto& pickRow = list->pickFolderView();
    const auto style = *ThemeProvider::shared()->currentTheme().highlightableViewStyle("highlightableViewStyle");
    EXPECT_EQ(style.backgroundColor, ThemeColor::palette("ffffff"));
    EXPECT_EQ(style.highlightedColor, ThemeColor::palette("f1f1f1"));
    EXPECT_EQ(pickRow.shownColor(), QColor(Qt::white));

    // Highlighting a drive row first gives the pick row a highlight to take away.
    enterRow(0);
    ASSERT_EQ(model->highlighted, 0);
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(pickRow.mapToGlobal(QPoint(4, 4))));
    QApplication::sendEvent(&pickRow, &enter);
    EXPECT_FALSE(model->highlighted) << "one row is highlighted at a time";
    EXPECT_EQ(pickRow.shownColor(), QColor(Qt::white)) << "entering alone does not highlight";

    // What is under the pointer on the label's text takes the movement.
    const auto& label = list->pickFolderLabel();
    // The label's centre is mapped to the list's coordinates, which childAt expects. childAt
    // passes over widgets that are transparent for mouse events, so getting the row and not the
    // label shows that real movements over the text reach the row too.
    const QPoint onText = label.mapTo(list.get(), label.rect().center());
    QWidget* under = list->childAt(onText);
    ASSERT_EQ(under, &pickRow) << "the label lets the pointer through to its row";
    const QPoint local = under->mapFrom(list.get(), onText);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(under->mapToGlobal(local)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(under, &move);
    EXPECT_EQ(pickRow.shownColor(), QColor(0xf1, 0xf1, 0xf1)) << "moving over the label";
    {
        const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "search-location-list";
        std::filesystem::create_directories(folder);
        pump([] { return false; }, 50ms);  // the cells lay out their texts
        EXPECT_TRUE(list->grab().save(QString::fromStdString((folder / "list-pick-highlighted.png").string())));
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&pickRow, &leave);
    EXPECT_EQ(pickRow.shownColor(), QColor(Qt::white));
}

// The real window's list takes the model its maker gives (the connector and the folder picker behind it).
TEST_F(SearchWindow, TheLocationListTakesTheModelTheWindowIsGiven)
{
    // The connector calls finished before it returns, the opposite of the one in the LocationList
    // fixture, so the drive must not be left connecting when the answer comes within the request.
    // No picker is given, as nothing here picks a folder.
    int connects = 0;
    auto model = SearchLocationDropdownListViewModel::create(
        std::nullopt, {}, [&](const std::shared_ptr<Drive>&, std::function<void()> finished) { ++connects, finished(); }, nullptr);
    m_window->setLocationDropdownViewModel(model);
    EXPECT_EQ(m_window->locationList().viewModel(), model);
    m_window->locationDropdown().expand();
    auto& list = m_window->locationList();
    ASSERT_TRUE(pump([&] { return list.rowCount() == 1 && list.cellAt(0); }, 2s));
    EXPECT_EQ(list.nameAt(0), "Team");
    // The drive is disconnected only after the list has been filled, and connect is called on the
    // list itself, with neither pointer nor button.
    m_drive->mountStatus = false;
    list.connect(0);
    EXPECT_EQ(connects, 1);
    ASSERT_TRUE(pump([&] { return model->connectingDrives().empty(); }, 2s));
    // A popup left open would take the input of the tests that follow in this process, so they are
    // closed until none is active.
    for (auto* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
        popup->close();
}
