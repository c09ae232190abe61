// The search view model over a recording updater and interactor: the length check counts characters as a
// person does, sync off refuses a further page, and a share page's address opens only when it is https.
#include <gtest/gtest.h>

#include "Components/Search/SearchResultsViewModel.h"
#include "Platform/Dispatch/MainQueue.h"

namespace {

// search() stores its completion instead of calling it, so a test decides through finish() when a
// search ends. loadMore() answers before it returns, which lets the paging test look at the result
// straight away.
class RecordingUpdater final : public SearchResultsUpdater {
public:
    bool hasMore() const override { return true; }
    bool searchInProgress() const override { return running; }
    void search(const SearchQuery& query, Completion completion) override
    {
        queries.push_back(query);
        running = true;
        // A second search overwrites the stored completion, so finish() answers only the latest
        // one.
        pending = std::move(completion);
    }
    void loadMore(Completion completion) override
    {
        ++pages;
        completion(SearchResultsUpdateStatus::succeeded(std::make_shared<SearchResultsContainer>()));
    }
    // The stored completion is neither called nor dropped here; only the running flag changes.
    void cancel() override { running = false; }
    void finish()
    {
        // The flag goes down before the completion runs, so code that asks searchInProgress() from
        // inside the completion already sees the search as ended. search() has to come first, as
        // it is what fills pending.
        running = false;
        pending(SearchResultsUpdateStatus::succeeded(std::make_shared<SearchResultsContainer>()));
    }

    std::vector<SearchQuery> queries;
    bool running = false;
    Completion pending;
    int pages = 0;
};

// Every request is answered on the spot, so tests need not wait. share() hands back whatever the
// test last put in address, which is none until it is set.
class SharingInteractor final : public SearchFileSystemInteractor {
public:
    void fileExists(const std::string&, const Drive&, std::function<void(bool)> completion) override { completion(true); }
    void openFile(const std::string&, const Drive&, std::function<void(bool)> completion) override { completion(true); }
    void showInFolder(const std::string&, const Drive&, std::function<void(bool)> completion) override { completion(true); }
    void share(const std::vector<std::string>&, bool, const Drive&, std::function<void(std::optional<std::string>)> completion) override
    {
        completion(address);
    }
    std::optional<std::string> address;
};

// The model's callbacks capture this, so a Fixture has to stay where it was built and must not be
// copied or moved. The model is declared last and so is released first, while the vectors its
// callbacks write to still exist.
struct Fixture {
    std::shared_ptr<RecordingUpdater> updater = std::make_shared<RecordingUpdater>();
    std::shared_ptr<SharingInteractor> interactor = std::make_shared<SharingInteractor>();
    // The lambda is called at once, which lets a member initializer also set mountStatus on the
    // new drive.
    std::shared_ptr<Drive> drive = [] {
        auto drive = Drive::make("Team", "d1", "/tmp/m", "", "ann", "team.example.com", "", "dev", "/", 1);
        drive->mountStatus = true;
        return drive;
    }();
    std::vector<std::string> alerts;
    std::vector<std::string> opened;
    std::vector<bool> statusChanges;
    bool syncEnabled = true;
    std::shared_ptr<SearchResultsViewModel> model;

    Fixture()
    {
        SearchResultsViewModel::Dependencies dependencies;
        dependencies.updater = updater;
        dependencies.drives = [this] { return std::vector<std::shared_ptr<Drive>>{drive}; };
        dependencies.interactor = interactor;
        dependencies.showAlert = [this](const std::string& message, auto) { alerts.push_back(message); };
        dependencies.openAddress = [this](const std::string& address) { opened.push_back(address); };
        // The flag is read on each call rather than copied, so a test can switch sync on or off
        // after the model exists.
        dependencies.isSyncEnabled = [this] { return syncEnabled; };
        model = SearchResultsViewModel::create(dependencies);
        model->onSearchStatusChange = [this](bool searching) { statusChanges.push_back(searching); };
    }
};

}  // namespace

TEST(SearchResultsViewModel, CountsCharactersAsAPersonDoesAndReportsTheSearchOnce)
{
    Fixture f;
    // In UTF-8 this is four bytes as well, so counting bytes or code points would reach the
    // minimum of 3 and let the search through.
    f.model->queryBuilder().text = "e\u0301e";  // two characters, three code points
    f.model->performSearch();
    // A refused search shows only as one alert: no query reaches the updater, no status change is
    // reported and the session still counts as unsearched.
    EXPECT_TRUE(f.updater->queries.empty());
    EXPECT_EQ(f.alerts, std::vector<std::string>{"Please enter at least 3 characters"});
    EXPECT_TRUE(f.statusChanges.empty());
    EXPECT_TRUE(f.model->isFirstSearchInSession());

    // Three characters in six UTF-8 bytes: exactly the minimum, so the limit itself is accepted.
    f.model->queryBuilder().text = "\u00e4\u00f6\u00fc";
    f.model->performSearch();
    // The first search is still running here because finish() has not been called. The updater
    // receives this second query too, but the status callback stays silent.
    f.model->performSearch();
    ASSERT_EQ(f.updater->queries.size(), 2u);
    // The test sets only the text, so the location was filled in for it.
    EXPECT_EQ(f.updater->queries[0].location, "/");
    EXPECT_EQ(f.statusChanges, std::vector<bool>{true}) << "a running search is not announced twice";
    EXPECT_FALSE(f.model->isFirstSearchInSession());
    f.updater->finish();
    EXPECT_EQ(f.statusChanges, (std::vector<bool>{true, false}));
    // Finishing a search does not reset the session flag, cancelling does.
    f.model->cancelSearch();
    EXPECT_TRUE(f.model->isFirstSearchInSession());
}

TEST(SearchResultsViewModel, SyncOffRefusesAFurtherPage)
{
    Fixture f;
    f.syncEnabled = false;
    // Starts empty so that the assertion below proves the completion was called, and called before
    // loadNextPage() returned.
    std::optional<SearchResultsUpdateStatus> status;
    f.model->loadNextPage([&](const SearchResultsUpdateStatus& answer) { status = answer; });
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, SearchResultsUpdateStatus::Kind::failed);
    // Zero pages shows that the refusal happens before the updater is asked.
    EXPECT_EQ(f.updater->pages, 0);
    EXPECT_EQ(f.alerts, std::vector<std::string>{"Enable sync and go online to search"});
    // The same model now loads a page, so the refusal leaves no lasting state behind.
    f.syncEnabled = true;
    f.model->loadNextPage([&](const SearchResultsUpdateStatus& answer) { status = answer; });
    EXPECT_EQ(f.updater->pages, 1);
    EXPECT_EQ(status->kind, SearchResultsUpdateStatus::Kind::succeeded);
}

TEST(SearchResultsViewModel, OpensAShareAddressOnlyWhenItIsHttps)
{
    Fixture f;
    SearchResultEntry entry({"/a.txt"}, f.drive, "a");
    // The accepted address comes last and opened is never cleared in between, so the single
    // comparison after the loop covers all four: any of the first three getting through would
    // appear as an extra entry.
    for (const char* address : {"http://team.example.com/share/1", "file:///etc/passwd", "javascript:alert(1)",
                                "https://team.example.com/share/2"}) {
        f.interactor->address = address;
        f.model->shareResult(entry, 0);
    }
    EXPECT_EQ(f.opened, std::vector<std::string>{"https://team.example.com/share/2"});
}
