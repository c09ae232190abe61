// The test harness's search mock over scenario documents decoded as the application decodes them: first
// pages and failures per drive, paging up to a failing page and past the last one, the list's answers in
// each state, two searches in a row, a cancel while an answer is on its way, and what a search
// sub-document must hold.
#include <gtest/gtest.h>

#include "Components/Search/SearchError.h"
#include "Components/Search/SearchScenario.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/SearchProviderMock.h"
#include "Platform/Dispatch/MainQueue.h"

using namespace std::chrono_literals;

namespace {

// An upper limit for one answer. The longest delay that a test sets and waits out here is 0.3 s.
constexpr auto kWait = 5s;

// Gives an entry with every field filled in. The id is built from the path, so entries with
// different paths also have different ids.
nlohmann::json result(const std::string& path, const char* type = "file")
{
    return {{"path", path}, {"entryId", "id-" + path}, {"lastModifiedTimestamp", 1.7e12}, {"type", type},
            {"owner", {{"firstName", "Ann"}, {"lastName", "Lee"}}}};
}

nlohmann::json page(std::vector<nlohmann::json> entries, bool shouldFail = false)
{
    return {{"entries", entries}, {"shouldFail", shouldFail}};
}

// A whole scenario document with the given search sub-document; the decoder must take it.
std::shared_ptr<const Scenario> scenarioWith(const nlohmann::json& searchScenario)
{
    // Starting from the encoded default keeps the rest of the document valid, so a refusal can
    // only come from the search part. Going through text puts it in the form the decoder reads.
    auto document = Scenario::defaultScenario()->encode();
    document["searchScenario"] = searchScenario;
    auto scenario = Scenario::decode(document.dump());
    EXPECT_TRUE(scenario) << scenario.error().description();
    // Falling back to the default keeps the pointer usable after a failed expectation; the test is
    // already marked as failed by then.
    return scenario ? *scenario : Scenario::defaultScenario();
}

// Holds what one completion delivered. error() is empty both before the answer arrives and after a
// success, so tests wait for arrival before they read anything into it.
struct Answer {
    std::optional<SearchResultsUpdateStatus> status;
    bool arrived() const { return status.has_value(); }
    std::optional<SearchError::Code> error() const
    {
        return status && status->error ? SearchError::codeOf(*status->error) : std::nullopt;
    }
};

// The outcome of one list load, copied out of the callback. It carries sections and an error side
// by side because a failed load still delivers sections.
struct Loaded {
    Provider<SearchResultEntry>::Sections sections;
    std::optional<Error> error;
    std::optional<SearchError::Code> code() const { return error ? SearchError::codeOf(*error) : std::nullopt; }
};

// Every test calls make() first, since there is no mock before that. Searches go through search()
// and loadMore(), which return at once with an Answer that is still empty; wait() then runs the
// main queue until it is filled, and load() reads the list in whatever state it is at that moment.
class SearchMock : public ::testing::Test {
protected:
    void make(const nlohmann::json& searchScenario)
    {
        m_mock = SearchProviderMock::create(scenarioWith(searchScenario));
        m_token = m_mock->refreshNotifier()->registerBlock([this] { ++m_notifications; });
    }
    // The uuid selects the pages in the scenario's "pagesPerDrive". Mounting can be switched later
    // on the same object, because queries share the drive by pointer.
    std::shared_ptr<Drive> drive(const std::string& uuid, bool mounted = true)
    {
        auto made = Drive::make("Team", uuid, "/tmp/none", "", "ann", "team.example.com", "", "dev", "/Team", 1);
        made->mountStatus = mounted;
        return made;
    }
    SearchQuery query(const std::shared_ptr<Drive>& on, const std::string& text = "plan")
    {
        SearchQuery made;
        made.text = text;
        made.drive = on;
        made.location = "/Team";
        return made;
    }
    std::shared_ptr<Answer> search(const SearchQuery& q)
    {
        // The callback holds its own reference to the answer, so it can be delivered on a later
        // turn of the queue even if the caller has let go of the result.
        auto answer = std::make_shared<Answer>();
        m_mock->search(q, [answer](const SearchResultsUpdateStatus& status) { answer->status = status; });
        return answer;
    }
    std::shared_ptr<Answer> loadMore()
    {
        auto answer = std::make_shared<Answer>();
        m_mock->loadMore([answer](const SearchResultsUpdateStatus& status) { answer->status = status; });
        return answer;
    }
    static bool wait(const std::shared_ptr<Answer>& answer) { return MainQueue::runUntil([&] { return answer->arrived(); }, kWait); }
    // The callback writes to locals by reference, which works only because the load must call back
    // before it returns; the expectation on "called" guards that.
    Loaded load()
    {
        Loaded loaded;
        bool called = false;
        m_mock->load(ResultsPage{10, 0}, [&](Provider<SearchResultEntry>::Sections sections, std::optional<Error> error) {
            loaded.sections = std::move(sections);
            loaded.error = std::move(error);
            called = true;
        });
        EXPECT_TRUE(called) << "the list's load answers at once";
        return loaded;
    }
    static std::vector<std::string> paths(const Loaded& loaded)
    {
        std::vector<std::string> found;
        for (const auto& section : loaded.sections)
            for (const auto& entry : section)
                found.push_back(entry.path());
        return found;
    }

    std::shared_ptr<SearchProviderMock> m_mock;
    // Declared after the mock and therefore destroyed before it, so the registration goes away
    // while its notifier still exists.
    std::unique_ptr<RefreshToken> m_token;
    int m_notifications = 0;
};

}  // namespace

// The search part is empty, so the default scenario's values fill both keys, and those make every
// search fail.
TEST_F(SearchMock, TheDefaultScenarioFailsEverySearchOnALaterTurnOfTheQueue)
{
    make(nlohmann::json::object());
    auto answer = search(query(drive("d1")));
    EXPECT_FALSE(answer->arrived()) << "never inside the call";
    EXPECT_TRUE(m_mock->searchInProgress());
    // While the search is pending the list reports that state as an error; it does not wait for
    // the answer.
    EXPECT_EQ(load().code(), SearchError::Code::alreadyInProgress);
    ASSERT_TRUE(wait(answer));
    EXPECT_EQ(answer->status->kind, SearchResultsUpdateStatus::Kind::failed);
    EXPECT_EQ(answer->error(), SearchError::Code::fetchingFailed);
    EXPECT_FALSE(m_mock->searchInProgress());
    EXPECT_FALSE(m_mock->hasMore());
    // A page that fails is not counted as loaded.
    EXPECT_EQ(m_mock->loadedPages(), 0);
    auto loaded = load();
    EXPECT_EQ(loaded.code(), SearchError::Code::fetchingFailed);
    // Even a failure gives one section, an empty one, so code that reads the first section needs
    // no special case.
    ASSERT_EQ(loaded.sections.size(), 1u);
    EXPECT_TRUE(loaded.sections[0].empty());
}

// The second drive is there to show that pages are picked by the drive of the query. The mock does
// not filter entries by the text: "Notes.txt" is listed although its name does not contain "plan".
TEST_F(SearchMock, ADriveWithOnePageListsItAsOneSectionWithTheMatchInTheNameOnly)
{
    make({{"pagesPerDrive",
           {{"d1", {page({result("/Team/Plans/Launch PLAN.docx"), result("/Team/Plans/Notes.txt"), result("/Team/Plans", "folder")})}},
            {"d2", {page({result("/Other/plan.txt")})}}}},
          {"searchDelay", 0}});
    auto answer = search(query(drive("d1")));
    ASSERT_TRUE(wait(answer));
    ASSERT_EQ(answer->status->kind, SearchResultsUpdateStatus::Kind::succeeded);
    EXPECT_EQ(answer->status->container->results.size(), 3u);
    EXPECT_FALSE(answer->status->container->hasMore);
    EXPECT_FALSE(m_mock->hasMore());
    EXPECT_EQ(m_mock->loadedPages(), 1);
    auto loaded = load();
    EXPECT_FALSE(loaded.error);
    ASSERT_EQ(loaded.sections.size(), 1u);
    EXPECT_EQ(paths(loaded), (std::vector<std::string>{"/Team/Plans/Launch PLAN.docx", "/Team/Plans/Notes.txt", "/Team/Plans"}));
    // "Launch " takes seven characters, so PLAN starts at 7 and is four long; case does not
    // matter.
    EXPECT_EQ(loaded.sections[0][0].match(), (SearchMatchRange{7, 4}));
    EXPECT_FALSE(loaded.sections[0][1].match().found()) << "the text only in the folder's name is no match";
    EXPECT_TRUE(loaded.sections[0][2].isFolder());
    EXPECT_EQ(loaded.sections[0][0].drive()->driveUUID, "d1");
    EXPECT_GE(m_notifications, 2) << "at the start and at the answer";
}

// The failing page is never counted, so each attempt asks for the second page again and cannot
// skip ahead to the third.
TEST_F(SearchMock, AFailingSecondPageFailsEveryTimeAndTheThirdIsNeverReached)
{
    make({{"pagesPerDrive", {{"d1", {page({result("/Team/a plan")}), page({result("/Team/b plan")}, true), page({result("/Team/c plan")})}}}},
          {"searchDelay", 0}});
    ASSERT_TRUE(wait(search(query(drive("d1")))));
    EXPECT_TRUE(m_mock->hasMore());
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Taken anew in each round, so that a reload caused by any single attempt would show.
        int notifications = m_notifications;
        auto more = loadMore();
        EXPECT_FALSE(more->arrived());
        ASSERT_TRUE(wait(more));
        EXPECT_EQ(more->error(), SearchError::Code::fetchingFailed) << attempt;
        EXPECT_EQ(m_mock->loadedPages(), 1);
        EXPECT_EQ(m_notifications, notifications) << "a failed page does not reload the list";
    }
    EXPECT_EQ(paths(load()), (std::vector<std::string>{"/Team/a plan"}));
}

// The completion of loadMore() gets only the new page, while the list holds all pages so far: one
// row there against three here.
TEST_F(SearchMock, PagesAccumulateUntilTheLastAndAskingPastItFails)
{
    make({{"pagesPerDrive", {{"d1", {page({result("/Team/a plan"), result("/Team/b plan")}), page({result("/Team/c plan")})}}}},
          {"searchDelay", 0}});
    ASSERT_TRUE(wait(search(query(drive("d1")))));
    auto more = loadMore();
    ASSERT_TRUE(wait(more));
    ASSERT_EQ(more->status->kind, SearchResultsUpdateStatus::Kind::succeeded);
    EXPECT_EQ(more->status->container->results.size(), 1u) << "the page's own container, not the whole list";
    EXPECT_EQ(more->status->container->results[0].path, "/Team/c plan");
    EXPECT_FALSE(m_mock->hasMore());
    EXPECT_EQ(paths(load()), (std::vector<std::string>{"/Team/a plan", "/Team/b plan", "/Team/c plan"}));
    auto past = loadMore();
    ASSERT_TRUE(wait(past));
    // Asking past the end is an error in the mock, whereas the real provider answers "skipped" in
    // the same situation.
    EXPECT_EQ(past->error(), SearchError::Code::fetchingFailed);
    EXPECT_EQ(m_mock->loadedPages(), 2);
    EXPECT_EQ(load().sections[0].size(), 3u) << "nothing doubled";
}

// The list checks its states in a fixed order: no drive chosen, then drive not mounted, then
// search running. The steps below change one condition at a time to bring out each state.
TEST_F(SearchMock, TheListsLoadTellsEachStateAndTheUnmountedDriveBeforeTheRunningSearch)
{
    make({{"pagesPerDrive", {{"d1", {page({result("/Team/a plan")})}}}}, {"searchDelay", 0}});
    EXPECT_EQ(load().code(), SearchError::Code::noDriveSelected);
    auto more = loadMore();
    ASSERT_TRUE(wait(more));
    EXPECT_EQ(more->error(), SearchError::Code::noDriveSelected);

    auto unmounted = drive("d1", false);
    auto pending = search(query(unmounted));
    // Both conditions hold here, a pending search and an unmounted drive, and the drive is
    // reported first.
    EXPECT_EQ(load().code(), SearchError::Code::driveIsNotConnected);
    auto whileSearching = loadMore();  // answered after the search's own answer (same delay, later call)
    // The drive is shared with the pending query, so mounting it takes effect at once and uncovers
    // the running search as the next state.
    unmounted->mountStatus = true;
    EXPECT_EQ(load().code(), SearchError::Code::alreadyInProgress);
    ASSERT_TRUE(wait(pending));
    ASSERT_TRUE(wait(whileSearching));
    EXPECT_EQ(whileSearching->error(), SearchError::Code::fetchingFailed) << "one page only: nothing more to deliver";
    EXPECT_FALSE(load().error);
}

// A second search does not cancel the first: both complete, in the order they were started. The
// first answer already clears the progress flag while the second is still outstanding.
TEST_F(SearchMock, TwoSearchesInARowAnswerInOrderAndTheLaterOnesPagesStay)
{
    make({{"pagesPerDrive", {{"d1", {page({result("/Team/a plan")}), page({result("/Team/b plan")})}}}}, {"searchDelay", 0.05}});
    auto d1 = drive("d1");
    std::vector<int> order;
    m_mock->search(query(d1, "plan"), [&](const SearchResultsUpdateStatus&) {
        order.push_back(1);
        EXPECT_FALSE(m_mock->searchInProgress()) << "the first answer drops the flag";
    });
    m_mock->search(query(d1, "a plan"), [&](const SearchResultsUpdateStatus&) { order.push_back(2); });
    // Both callbacks write to a local by reference, so the test has to wait for the two of them
    // before it leaves.
    ASSERT_TRUE(MainQueue::runUntil([&] { return order.size() == 2; }, kWait));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    auto loaded = load();
    // One row and not two: the pages of the later search replace those of the earlier one.
    ASSERT_EQ(loaded.sections[0].size(), 1u);
    // The text "a plan" covers the whole name, six characters from 0. The first query's "plan"
    // would have given start 2 and length 4.
    EXPECT_EQ(loaded.sections[0][0].match(), (SearchMatchRange{0, 6})) << "the current query's text";
    EXPECT_TRUE(m_mock->hasMore());
}

// Cancelling changes only what the mock shows as its state. The answer already scheduled is still
// delivered, and as a success.
TEST_F(SearchMock, ACancelDropsTheFlagAtOnceAndTheAnswerStillComes)
{
    make({{"pagesPerDrive", {{"d1", {page({result("/Team/a plan")})}}}}, {"searchDelay", 0.3}});
    auto answer = search(query(drive("d1")));
    int notifications = m_notifications;
    m_mock->cancel();
    EXPECT_FALSE(m_mock->searchInProgress());
    EXPECT_EQ(m_notifications, notifications + 1);
    // The condition never holds, so this simply runs the queue for 50 ms, well inside the delay of
    // 0.3 s.
    MainQueue::runUntil([] { return false; }, 50ms);
    EXPECT_FALSE(answer->arrived()) << "the scenario's delay holds the answer back";
    ASSERT_TRUE(wait(answer));
    EXPECT_EQ(answer->status->kind, SearchResultsUpdateStatus::Kind::succeeded);
}

// Each row is refused by SearchScenario on its own. Inside a whole scenario the two rows that
// merely lack a key are accepted, because the default supplies it; a key with a wrong value is not
// replaced and rejects everything.
TEST(SearchScenarioDocument, BothKeysAreRequiredAndABrokenSubDocumentRejectsTheWholeScenario)
{
    const struct {
        const char* name;
        nlohmann::json document;
        bool inScenario = true;  // false: the scenario's default fills the missing key in
    } refused[] = {
        {"no pages", {{"searchDelay", 0}}, false},
        {"no delay", {{"pagesPerDrive", nlohmann::json::object()}}, false},
        {"delay as text", {{"pagesPerDrive", nlohmann::json::object()}, {"searchDelay", "1"}}},
        {"negative delay", {{"pagesPerDrive", nlohmann::json::object()}, {"searchDelay", -1}}},
        {"pages not a list", {{"pagesPerDrive", {{"d1", page({})}}}, {"searchDelay", 0}}},
        {"page without shouldFail", {{"pagesPerDrive", {{"d1", {{{"entries", nlohmann::json::array()}}}}}}, {"searchDelay", 0}}},
        {"entry without path", {{"pagesPerDrive", {{"d1", {page({{{"lastModifiedTimestamp", 1}}})}}}}, {"searchDelay", 0}}},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(SearchScenario::decode(row.document));
        auto document = Scenario::defaultScenario()->encode();
        document["searchScenario"] = row.document;
        // The negated result is true when the scenario is refused, which is the meaning of
        // inScenario.
        EXPECT_EQ(!Scenario::decode(document.dump()), row.inScenario) << "the whole test scenario is rejected";
    }
    nlohmann::json good = {{"pagesPerDrive", {{"d1", {page({result("/Team/a plan")}), page({}, true)}}}}, {"searchDelay", 0.5}};
    auto decoded = SearchScenario::decode(good);
    ASSERT_TRUE(decoded) << decoded.error().description();
    EXPECT_EQ(decoded->searchDelay, 0.5);
    ASSERT_EQ(decoded->pagesPerDrive.at("d1").size(), 2u);
    EXPECT_TRUE(decoded->pagesPerDrive.at("d1")[1].shouldFail);
    // Encoding and decoding once more must lose nothing, and that includes the empty page marked
    // as failing.
    auto again = SearchScenario::decode(decoded->encode());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->encode(), decoded->encode());
}
