// The results provider and the view model against the fake cloud over HTTP on 127.0.0.1: the request of
// each filter, paging until "hasMore" is false, narrowing by date and uploader, and the states a first
// page or a further page can end in (cancelled, failed, undecodable, one page at a time).
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Components/Search/SearchResultsProvider.h"
#include "Components/Search/MountedSearchFileSystemInteractor.h"
#include "Components/Search/SearchError.h"
#include "Components/Search/SearchResultsViewModel.h"
#include "Components/Search/TypeSearchFilter.h"
#include "Components/Search/UpdatedBySearchFilter.h"
#include "Components/Search/UploadedDateSearchFilter.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/support/FakeCloud/FakeCloud.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 20s;

// Reports that there is no proxy, so the requests go straight to the loopback address whatever the
// machine has configured.
class NoProxy : public OVProxyProvider {
public:
    std::optional<NetworkingProxy> proxy() const override { return std::nullopt; }
};

// Every drive is served by the fake cloud's one backend.
class CloudBackends final : public OVBackendProvider {
public:
    // Authentication is switched off, and one backend is created up front and handed out for every
    // drive.
    explicit CloudBackends(const std::string& baseURL)
        : m_provider(HeaderMap{}, std::make_shared<NoProxy>(), [] {}),
          m_backend(m_provider.backendWithBaseURLString(baseURL, {}, DKBackendProvider::AuthMiddleware::off))
    {
    }
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override { return m_backend; }
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive&, const SupportToken&) override { return nullptr; }

private:
    // Must stay declared before m_backend: members are initialised in declaration order, and the
    // backend is obtained from this provider.
    DKBackendProvider m_provider;
    BackendPtr m_backend;
};

// Every test gets its own folder tree, a fake cloud serving it and a drive whose local mount is
// that tree's "Shared" folder, so cloud paths and local files are the same data. Answers arrive on
// the main queue, which await() runs; rows() and listError() then look at the list's present
// state.
class SearchAgainstCloud : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep parallel runs apart, and remove_all clears what
        // an earlier run with the same name may have left.
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-search-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        auto root = m_dir / "root";
        std::filesystem::create_directories(root / "Shared/Reports");
        std::filesystem::create_directories(root / "Shared/Report Archive");
        // The names run from report-100 to report-144, so "report-1" finds exactly these 45, which
        // come as pages of 20, 20 and 5. The shorter "report" also finds the two folders and the
        // two old files, 49 in all.
        for (int i = 0; i < 45; ++i)
            writeFile(root / "Shared/Reports" / ("report-" + std::to_string(100 + i) + ".txt"));
        writeFile(root / "Shared/Budget Report.xlsx");
        writeFile(root / "Shared/report.pdf");
        // Lies outside the drive's start folder. Its name matches "report", so it would turn up if
        // the location were not respected.
        writeFile(root / "Other/report-outside.txt");
        // Old files: uploaded a year ago.
        auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
        // The modification time is what the date filter goes by in these tests, so two matching
        // files are moved far outside the last week.
        std::filesystem::last_write_time(root / "Shared/Budget Report.xlsx", old);
        std::filesystem::last_write_time(root / "Shared/report.pdf", old);
        auto cloud = fakecloud::FakeCloud::start(fakecloud::Options{root});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        // The uploader is the drive's own user, so the "me" filter finds exactly this file.
        m_cloud->setUploader("/Shared/report.pdf", "ann");
        m_drive = Drive::make("Team", "drive-1", (root / "Shared").string(), "", "ann", "team.example.com", "", "dev",
                              "/Shared", 7);
        m_drive->mountStatus = true;
        m_provider = SearchResultsProvider::create(std::make_shared<CloudBackends>(m_cloud->baseURL()));
    }
    void TearDown() override
    {
        // The provider goes first, while its server still exists, and the folder last, since the
        // cloud serves its files from there.
        m_provider.reset();
        m_cloud.reset();
        std::filesystem::remove_all(m_dir);
    }
    static void writeFile(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "contents of " << path.filename().string();
    }
    SearchQuery query(std::string text) { return SearchQuery{std::move(text), m_drive, "/Shared"}; }
    // Runs the main queue until the completion has its status.
    SearchResultsUpdateStatus await(const std::function<void(SearchResultsUpdater::Completion)>& start)
    {
        // The answer may already be there when start() returns, as with a skipped search; the loop
        // below then has nothing left to wait for.
        std::optional<SearchResultsUpdateStatus> status;
        start([&](const SearchResultsUpdateStatus& answer) { status = answer; });
        EXPECT_TRUE(MainQueue::runUntil([&] { return status.has_value(); }, kWait));
        // After a timeout the expectation above has already failed; "skipped" only gives the
        // caller a value to continue with.
        return status.value_or(SearchResultsUpdateStatus::skipped());
    }
    // Relies on the list calling back before load() returns. at(0) throws if there is no section,
    // so a missing section cannot pass for an empty list.
    std::vector<SearchResultEntry> rows()
    {
        std::vector<SearchResultEntry> out;
        m_provider->load({}, [&](auto sections, auto) { out = sections.at(0); });
        return out;
    }
    // An empty result means the list loaded without an error.
    std::optional<SearchError::Code> listError()
    {
        std::optional<SearchError::Code> code;
        m_provider->load({}, [&](auto, std::optional<Error> error) {
            if (error)
                code = SearchError::codeOf(*error);
        });
        return code;
    }
    // Shows the parameters as the cloud received them, for the most recent search only. A multimap
    // keeps a key that was sent twice.
    std::multimap<std::string, std::string> lastSearchParameters()
    {
        auto requests = m_cloud->requestsTo("/rest/public/1.0/search");
        return requests.empty() ? std::multimap<std::string, std::string>{} : requests.back().query;
    }

    std::filesystem::path m_dir;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<Drive> m_drive;
    std::shared_ptr<SearchResultsProvider> m_provider;
};

}  // namespace

TEST_F(SearchAgainstCloud, PagesThroughEveryResultUntilHasMoreIsFalse)
{
    auto first = await([&](auto done) { m_provider->search(query("REPORT-1"), done); });
    ASSERT_EQ(first.kind, SearchResultsUpdateStatus::Kind::succeeded);
    EXPECT_EQ(first.container->results.size(), 20u);
    EXPECT_TRUE(m_provider->hasMore());
    int pages = 1;
    // The limit of ten ends the loop if hasMore() never turns false, so the count below fails in
    // place of a test that hangs.
    while (m_provider->hasMore() && pages < 10) {
        auto next = await([&](auto done) { m_provider->loadMore(done); });
        ASSERT_EQ(next.kind, SearchResultsUpdateStatus::Kind::succeeded);
        ++pages;
    }
    EXPECT_EQ(pages, 3);
    auto all = rows();
    ASSERT_EQ(all.size(), 45u);
    // The query's eight characters sit at the very start of "report-1...", and its capitals make
    // no difference.
    EXPECT_EQ(all.front().match(), (SearchMatchRange{0, 8}));
    auto offsets = m_cloud->requestsTo("/rest/public/1.0/search");
    ASSERT_EQ(offsets.size(), 3u);
    // Each offset is the number of rows loaded so far: 20 after the first page and 40 after the
    // second.
    EXPECT_EQ(offsets[1].query.find("offset")->second, "20");
    EXPECT_EQ(offsets[2].query.find("offset")->second, "40");
    // The flag is false in the request's parameters and arrives as "0" in the query string.
    EXPECT_EQ(offsets[0].query.find("snippetRequested")->second, "0");
    // With every page loaded, a further call is neither an error nor a success.
    EXPECT_EQ(await([&](auto done) { m_provider->loadMore(done); }).kind, SearchResultsUpdateStatus::Kind::skipped);
}

TEST_F(SearchAgainstCloud, EachFilterNarrowsTheResultsTheServiceSends)
{
    using Type = TypeSearchFilter::Value;
    // A null key means no parameter is checked for that case. An empty value means that only the
    // presence of the key is checked, which is needed for createdAfter because it follows the
    // clock.
    struct Case {
        const char* name;
        SearchFilterPtr filter;
        const char* key;
        std::string value;
        std::size_t results;
    };
    // The counts are for the first page, which holds at most 20 rows: "any" matches 49 and "last
    // week" 47, so both show 20. The folders are "Reports" and "Report Archive", the PDF is
    // report.pdf, the spreadsheet is the budget file, and "me" finds the one file given to ann.
    const Case cases[] = {
        {"any", TypeSearchFilter::make(Type::any), nullptr, "", 20},
        {"folders", TypeSearchFilter::make(Type::folders), "type", "FOLDER", 2},
        {"pdf", TypeSearchFilter::make(Type::pdf), "extensionsCategory", "PDF", 1},
        {"spreadsheets", TypeSearchFilter::make(Type::spreadsheet), "extensionsCategory", "SPREADSHEET", 1},
        {"last week", UploadedDateSearchFilter::make(UploadedDateSearchFilter::Value::week), "createdAfter", "", 20},
        {"me", UpdatedBySearchFilter::make(UpdatedBySearchFilter::Value::me), "username", "ann", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = query("report");
        c.filter->apply(q);
        auto status = await([&](auto done) { m_provider->search(q, done); });
        ASSERT_EQ(status.kind, SearchResultsUpdateStatus::Kind::succeeded);
        EXPECT_EQ(status.container->results.size(), c.results);
        auto parameters = lastSearchParameters();
        EXPECT_EQ(parameters.find("location")->second, "/Shared");
        if (c.key) {
            ASSERT_TRUE(parameters.contains(c.key));
            if (!c.value.empty()) {
                EXPECT_EQ(parameters.find(c.key)->second, c.value);
            }
        }
        for (const auto& row : rows())
            EXPECT_TRUE(row.path().starts_with("/Shared/")) << row.path();
    }
    // Last week leaves out the two files uploaded a year ago; all the page holds is recent.
    auto q = query("report");
    UploadedDateSearchFilter::make(UploadedDateSearchFilter::Value::week)->apply(q);
    await([&](auto done) { m_provider->search(q, done); });
    // The first page alone cannot tell 47 matches from 49, so all pages are loaded: 20, 20 and 7.
    while (m_provider->hasMore())
        await([&](auto done) { m_provider->loadMore(done); });
    EXPECT_EQ(rows().size(), 47u) << "45 reports and the two folders, without the two old files";
}

// A search equal to the one running is skipped, so cancelling has to forget the query as well;
// otherwise the same text could not be searched again.
TEST_F(SearchAgainstCloud, ACancelledFirstPageLetsTheSameQueryRunAgain)
{
    // The cloud keeps the first request open, which holds the search in progress for as long as
    // the test needs. The fault applies once, so the later search is answered normally.
    m_cloud->addFault({.path = "/rest/public/1.0/search", .times = 1, .hold = true});
    std::optional<SearchResultsUpdateStatus> first;
    m_provider->search(query("report"), [&](auto status) { first = status; });
    EXPECT_TRUE(m_provider->searchInProgress());
    EXPECT_EQ(listError(), SearchError::Code::alreadyInProgress);
    // Waits until the cloud really has the request, so the single fault is used up by this search
    // and by no later one.
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait));
    // The equal query while it runs: skipped at once, one request only.
    EXPECT_EQ(await([&](auto done) { m_provider->search(query("report"), done); }).kind,
              SearchResultsUpdateStatus::Kind::skipped);
    m_provider->cancel();
    // After the cancel the list is back to the state without a query and does not report a
    // failure.
    EXPECT_EQ(listError(), SearchError::Code::noDriveSelected);
    m_cloud->releaseHeldRequests();
    ASSERT_TRUE(MainQueue::runUntil([&] { return first.has_value(); }, kWait));
    // The late answer of the cancelled search must not count as a result: its completion reports
    // "skipped" even though the cloud has now replied.
    EXPECT_EQ(first->kind, SearchResultsUpdateStatus::Kind::skipped);
    EXPECT_EQ(await([&](auto done) { m_provider->search(query("report"), done); }).kind,
              SearchResultsUpdateStatus::Kind::succeeded);
}

// Failed further pages leave the loaded rows, the offset and hasMore() as they were, so the same
// page can simply be asked for again.
TEST_F(SearchAgainstCloud, FurtherPagesComeOneAtATimeAndABadOneIsAFailureNotTheEnd)
{
    ASSERT_EQ(await([&](auto done) { m_provider->search(query("report-1"), done); }).kind,
              SearchResultsUpdateStatus::Kind::succeeded);
    // The status says success, but "results" is a number and the body cannot be decoded. On a
    // further page that is a failure; the next test shows that a first page treats such a body
    // differently.
    m_cloud->addFault({.path = "/rest/public/1.0/search", .status = 200, .times = 1, .body = "{\"results\": 5}"});
    std::optional<SearchResultsUpdateStatus> bad;
    m_provider->loadMore([&](auto status) { bad = status; });
    EXPECT_EQ(await([&](auto done) { m_provider->loadMore(done); }).kind, SearchResultsUpdateStatus::Kind::skipped)
        << "a second page while one is on its way doubles rows";
    // Waits for the first call's answer before going on; the next loadMore() would otherwise be
    // skipped as well.
    ASSERT_TRUE(MainQueue::runUntil([&] { return bad.has_value(); }, kWait));
    EXPECT_EQ(bad->kind, SearchResultsUpdateStatus::Kind::failed);
    EXPECT_TRUE(m_provider->hasMore());
    EXPECT_EQ(rows().size(), 20u);
    m_cloud->addFault({.path = "/rest/public/1.0/search", .status = 429, .times = 1});
    EXPECT_EQ(await([&](auto done) { m_provider->loadMore(done); }).kind, SearchResultsUpdateStatus::Kind::failed);
    EXPECT_EQ(await([&](auto done) { m_provider->loadMore(done); }).kind, SearchResultsUpdateStatus::Kind::succeeded);
    // Two failures and one success add exactly one page to the first 20 rows, with nothing lost or
    // doubled.
    EXPECT_EQ(rows().size(), 40u);
}

// Three ways for a first page to end without rows: an HTTP error is a failure the list reports, an
// undecodable body counts as a successful search without hits, and a drive that is not mounted
// makes the search be skipped.
TEST_F(SearchAgainstCloud, FirstPageOutcomesDecideWhatTheListReports)
{
    m_cloud->addFault({.path = "/rest/public/1.0/search", .status = 404, .times = 1});
    EXPECT_EQ(await([&](auto done) { m_provider->search(query("report"), done); }).kind, SearchResultsUpdateStatus::Kind::failed);
    EXPECT_EQ(listError(), SearchError::Code::fetchingFailed);
    m_cloud->addFault({.path = "/rest/public/1.0/search", .status = 200, .times = 1, .body = "not json"});
    // A different text is used, so this query is not equal to the one before it.
    auto empty = await([&](auto done) { m_provider->search(query("other"), done); });
    ASSERT_EQ(empty.kind, SearchResultsUpdateStatus::Kind::succeeded);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(m_provider->hasMore());
    m_drive->mountStatus = false;
    EXPECT_EQ(await([&](auto done) { m_provider->search(query("report"), done); }).kind, SearchResultsUpdateStatus::Kind::skipped);
    // The list names the drive as the reason, so a skipped search does not show up as an empty
    // result.
    EXPECT_EQ(listError(), SearchError::Code::driveIsNotConnected);
}

TEST_F(SearchAgainstCloud, TheViewModelRefusesShortTextsAndOpensHitsThroughTheMount)
{
    // These containers are filled by the callbacks below through references. They are declared
    // before the model so that they outlive it.
    std::vector<std::string> alerts;
    std::vector<std::filesystem::path> opened;
    SearchResultsViewModel::Dependencies dependencies;
    dependencies.updater = m_provider;
    dependencies.drives = [this] { return std::vector<std::shared_ptr<Drive>>{m_drive}; };
    // Stands in for opening a file: it records the path and reports success only if the file
    // exists, so the test sees which local path was chosen without starting a program.
    dependencies.interactor = std::make_shared<MountedSearchFileSystemInteractor>([&](const std::filesystem::path& path) {
        opened.push_back(path);
        return std::filesystem::exists(path);
    });
    dependencies.showAlert = [&](const std::string& message, auto) { alerts.push_back(message); };
    std::optional<std::string> shared;
    dependencies.openAddress = [&](const std::string& address) { shared = address; };
    auto model = SearchResultsViewModel::create(dependencies);
    // Two characters are one below the minimum. The text is refused before anything is sent: an
    // alert appears, the cloud sees no request, and the search does not count as the first of the
    // session.
    model->queryBuilder().text = "ab";
    model->performSearch();
    EXPECT_EQ(alerts, std::vector<std::string>{"Please enter at least 3 characters"});
    EXPECT_TRUE(model->isFirstSearchInSession());
    EXPECT_TRUE(m_cloud->requestsTo("/rest/public/1.0/search").empty());

    model->queryBuilder().text = "budget";
    model->performSearch();
    // performSearch() takes no completion, so the test watches the row count. Only the budget file
    // matches this text.
    ASSERT_TRUE(MainQueue::runUntil([&] { return m_provider->rowCount() == 1; }, kWait));
    auto hit = rows().at(0);
    model->openResult(hit, 0);
    // One alert is already there from the short text. A second one would mean the opening failed,
    // and it ends the wait early so that the next line reports it.
    ASSERT_TRUE(MainQueue::runUntil([&] { return !opened.empty() || alerts.size() > 1; }, kWait));
    ASSERT_EQ(opened.size(), 1u);
    // The drive's start "/Shared" is replaced by the mount folder, and the rest of the cloud path
    // is kept.
    EXPECT_EQ(opened[0], m_dir / "root/Shared/Budget Report.xlsx");
    // Built by hand because a search could not return it: no such file exists, so the callback
    // reports failure and the model shows an alert.
    SearchResultEntry missing({"/Shared/gone.txt"}, m_drive, "gone");
    model->openResult(missing, 1);
    ASSERT_TRUE(MainQueue::runUntil([&] { return alerts.size() == 2; }, kWait));
    EXPECT_EQ(alerts[1], "Unable to find this file");
    // Only paths that stay below the drive's start folder have a local counterpart. One that
    // climbs out with ".." and one in a neighbouring folder both give no path.
    EXPECT_FALSE(MountedSearchFileSystemInteractor::localPath("/Shared/../etc/passwd", *m_drive));
    EXPECT_FALSE(MountedSearchFileSystemInteractor::localPath("/Other/x", *m_drive));
}
