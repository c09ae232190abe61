// The generic data source's rows and index paths, its load replacing the entries on the main queue inside
// the replacement notices, and the refresh notifier's blocks under registration from inside a block.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Platform/Dispatch/MainQueue.h"

namespace {

// A provider whose answer the test gives, on a thread of its own.
class ScriptedProvider : public Provider<std::string> {
public:
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage& page, Completion completion) override
    {
        pages.push_back(page);
        std::thread([completion, sections = next, error = nextError] { completion(sections, error); }).detach();
    }
    Sections next;
    std::optional<Error> nextError;
    std::vector<ResultsPage> pages;

private:
    std::shared_ptr<RefreshNotifier> m_notifier = RefreshNotifier::create();
};

std::shared_ptr<GenericDataSource<std::string>> loaded(std::shared_ptr<ScriptedProvider> provider)
{
    auto source = std::make_shared<GenericDataSource<std::string>>(provider, ResultsPage{10, 3});
    bool done = false;
    source->reload([&](std::optional<Error>) { done = true; });
    EXPECT_TRUE(MainQueue::runUntil([&] { return done; }, std::chrono::seconds(5)));
    return source;
}

}  // namespace

TEST(GenericDataSource, MapsRowsToHeaderAndItemIndexPaths)
{
    auto provider = std::make_shared<ScriptedProvider>();
    provider->next = {{"a", "b", "c"}, {"d", "e"}, {}};
    auto source = loaded(provider);
    EXPECT_EQ(provider->pages.front(), (ResultsPage{10, 0})) << "loads ask for the first page";
    EXPECT_EQ(source->numberOfRows(), 5) << "no height closure: no header rows";

    // A header for section 0 and for the empty section 2, none for section 1.
    source->setHeightSpecifier([](int section, const std::vector<std::string>&) { return section == 1 ? 0.0 : 36.0; });
    using K = IndexPath::Kind;
    struct Case {
        int row;
        std::optional<IndexPath> path;
    };
    const Case cases[] = {
        {0, IndexPath{0, 0, 0, K::header}}, {1, IndexPath{0, 0, 1, K::item}}, {3, IndexPath{2, 0, 3, K::item}},
        {4, IndexPath{0, 1, 4, K::item}},   {5, IndexPath{1, 1, 5, K::item}}, {6, IndexPath{0, 2, 6, K::header}},
        {7, std::nullopt},                  {-1, std::nullopt},
    };
    EXPECT_EQ(source->numberOfRows(), 7);
    for (const auto& c : cases)
        EXPECT_EQ(source->indexPathForRow(c.row), c.path) << c.row;
    EXPECT_EQ(source->item(*source->indexPathForRow(5)), "e");
    EXPECT_EQ(source->heightOfRow(0, 20), 36);
    EXPECT_EQ(source->heightOfRow(1, 20), 20);
    source->setRowHeightSpecifier([](const IndexPath&) { return 32.0; });
    EXPECT_EQ(source->heightOfRow(1, 20), 32);
}

TEST(GenericDataSource, ReplacesEntriesOnTheMainQueueBetweenTheNoticesAndKeepsErrors)
{
    auto provider = std::make_shared<ScriptedProvider>();
    provider->next = {{"a", "b", "c"}};
    auto source = loaded(provider);
    std::vector<std::string> notices;
    source->setReplacementObserver({[&] {
                                        EXPECT_TRUE(MainQueue::isMainThread());
                                        notices.push_back("will:" + std::to_string(source->numberOfRows()));
                                    },
                                    [&] { notices.push_back("did:" + std::to_string(source->numberOfRows())); }});
    provider->next = {{"x"}};
    provider->nextError = Error::make("com.orvane.tests", -3, "No drive mounted.");
    std::optional<Error> reported;
    bool done = false;
    source->reload([&](std::optional<Error> error) {
        reported = error;
        done = true;
    });
    ASSERT_TRUE(MainQueue::runUntil([&] { return done; }, std::chrono::seconds(5)));
    EXPECT_EQ(notices, (std::vector<std::string>{"will:3", "did:1"}));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->code, -3);
    EXPECT_EQ(source->numberOfRows(), 1) << "entries that came with an error still replace the old ones";

    // A load that finishes after the screen closed touches nothing but still completes.
    std::weak_ptr<GenericDataSource<std::string>> weak = source;
    done = false;
    source->reload([&](std::optional<Error>) { done = true; });
    source.reset();
    ASSERT_TRUE(MainQueue::runUntil([&] { return done; }, std::chrono::seconds(5)));
    EXPECT_TRUE(weak.expired());
}

TEST(RefreshNotifier, CallsLiveBlocksOnceAndToleratesChangesFromInsideABlockAndOtherThreads)
{
    auto notifier = RefreshNotifier::create();
    int first = 0, second = 0;
    auto firstToken = notifier->registerBlock([&] { ++first; });
    std::unique_ptr<RefreshToken> late;
    auto secondToken = notifier->registerBlock([&] {
        ++second;
        // Registering and unregistering inside a block must not deadlock or disturb this round.
        late = notifier->registerBlock([] {});
        firstToken.reset();
    });
    notifier->notify();
    EXPECT_EQ(second, 1);
    EXPECT_LE(first, 1) << "the first block runs at most once in the round that unregisters it";
    int firstAfterRound = first;
    notifier->notify();
    EXPECT_EQ(second, 2);
    EXPECT_EQ(first, firstAfterRound) << "an unregistered block is not called again";

    // Notifications from several threads while tokens come and go. The block above touches the test's own
    // state without a lock: it goes first, so the threads race only inside the notifier.
    secondToken.reset();
    std::atomic<int> calls = 0;
    auto counting = notifier->registerBlock([&] { ++calls; });
    std::vector<std::thread> threads;
    for (int index = 0; index < 4; ++index)
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                notifier->notify();
                auto passing = notifier->registerBlock([] {});
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_GE(calls.load(), 800);

    // Tokens outliving their notifier do nothing when released.
    auto orphan = notifier->registerBlock([] {});
    notifier.reset();
    late.reset();
    orphan->unregister();
    orphan.reset();
}

TEST(ResultsPage, FirstAndNext)
{
    ResultsPage page{10, 5};
    EXPECT_EQ(page.first(), (ResultsPage{10, 0}));
    EXPECT_EQ(page.first().next(), (ResultsPage{10, 1}));
    EXPECT_NE(std::hash<IndexPath>()({0, 0, 1, IndexPath::Kind::item}), std::hash<IndexPath>()({0, 0, 2, IndexPath::Kind::item}));
    EXPECT_EQ(IndexPath::kindFromRawValue(2), std::nullopt);
}
