// The subscribed-paths provider: lists from the offline events on a real event bus, delegates told of both
// lists only when something changed, moves of excluded roots and paths, and weakly held delegates.
#include <condition_variable>

#include <gtest/gtest.h>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "FileSystem/Metadata/DKSubscribedPathsProvider.h"

namespace {

using Paths = DKSubscribedPaths::Paths;

// Both event types carry their data as public members and have no link to the provider, which
// learns of them only through offlineEvents().
class PathsUpdated : public OVEvent {
public:
    PathsUpdated(Paths subscribed, Paths excluded) : subscribed(std::move(subscribed)), excluded(std::move(excluded)) {}
    Paths subscribed;
    Paths excluded;
};
class ExclusionChanged : public OVEvent {
public:
    ExclusionChanged(std::string source, std::string target) : source(std::move(source)), target(std::move(target)) {}
    std::string source;
    std::string target;
};

// Keeps each delegate call as one line of text, in the order of arrival, so a test can compare
// order, old value and new value in one go. The mutex lets the calls come from another thread than
// the one that checks them.
class RecordingDelegate : public OVSubscriptionChangedProtocol {
public:
    void subscribedPathsChangedFrom(const std::optional<Paths>& from, const Paths& to) override
    {
        record("subscribed " + text(from) + " -> " + text(to));
    }
    void excludedPathsChangedFrom(const std::optional<Paths>& from, const Paths& to) override
    {
        record("excluded " + text(from) + " -> " + text(to));
    }
    void excludedPathChanged(const std::string& source, const std::string& target) override
    {
        record("moved " + source + " -> " + target);
    }
    // Returns a copy as soon as `count` calls are there, or after ten seconds with however many
    // came. Running out of time is not reported here, so a caller must check the size before it
    // reads an element by index.
    std::vector<std::string> waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_calls.size() >= count; });
        return m_calls;
    }
    // A count of 0 is met at once, so this never waits. It suits only the tests that call the
    // provider directly, where the delegates have been told by the time the update returns.
    std::vector<std::string> calls() { return waitFor(0); }

private:
    // "nil" stands for no earlier list, "[]" for a list that is empty; the first update differs
    // from later ones in just this.
    static std::string text(const std::optional<Paths>& paths)
    {
        if (!paths)
            return "nil";
        std::string result = "[";
        // The size exceeds 1 once a path follows the bracket, so {"/A", "/Ab"} becomes "[/A,/Ab]"
        // with no leading comma.
        for (const auto& path : *paths)
            result += (result.size() > 1 ? "," : "") + path;
        return result + "]";
    }
    void record(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
};

// The casts below are unchecked: each function may be given only events of the type named in the
// member before it.
DKSubscribedPathsProvider::OfflineEvents offlineEvents()
{
    return {
        .subscribedPathsUpdated = OVEventType::of<PathsUpdated>(),
        .subscribedAndExcludedPaths =
            [](const OVEvent& event) {
                const auto& updated = static_cast<const PathsUpdated&>(event);
                // The pair holds copies of the lists, so it stays valid after the event is gone.
                return std::pair{updated.subscribed, updated.excluded};
            },
        .exclusionChanged = OVEventType::of<ExclusionChanged>(),
        .sourceAndTarget =
            [](const OVEvent& event) {
                const auto& changed = static_cast<const ExclusionChanged&>(event);
                return std::pair{changed.source, changed.target};
            },
    };
}

}  // namespace

TEST(DKSubscribedPathsProvider, FollowsTheOfflineEventsAndTellsDelegatesOfBothLists)
{
    auto dispatcher = OVListenersDispatcher::create();
    auto provider = DKSubscribedPathsProvider::create(dispatcher, offlineEvents());
    auto delegate = std::make_shared<RecordingDelegate>();
    provider->addDelegate(delegate);

    dispatcher->fireEvent(std::make_shared<const PathsUpdated>(Paths{"/Shared/Projects"}, Paths{"/Shared/Projects/Old"}));
    // Two calls come from one event, the subscribed list first. Both start from nil because no
    // lists were set before.
    EXPECT_EQ(delegate->waitFor(2), (std::vector<std::string>{"subscribed nil -> [/Shared/Projects]",
                                                             "excluded nil -> [/Shared/Projects/Old]"}));
    EXPECT_TRUE(provider->subscribedPaths()->isSubscribedPath("/shared/projects/a.txt"));

    dispatcher->fireEvent(std::make_shared<const ExclusionChanged>("/Shared/Projects/Old", "/Shared/Projects/New"));
    auto calls = delegate->waitFor(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], "moved /Shared/Projects/Old -> /Shared/Projects/New");
    // The exclusion event is only passed on to delegates. The stored lists change through an
    // update or the move functions, so the old path is still listed here.
    EXPECT_EQ(provider->subscribedPaths()->excludedPaths(), Paths{"/Shared/Projects/Old"}) << "the lists stay";
}

TEST(DKSubscribedPathsProvider, OnlyChangesReachDelegatesAndBothPassesRun)
{
    // Without a dispatcher and events the lists change only by the direct calls below.
    auto provider = DKSubscribedPathsProvider::create(nullptr, std::nullopt);
    auto delegate = std::make_shared<RecordingDelegate>();
    provider->addDelegate(delegate);
    EXPECT_TRUE(provider->updateOfflineSubscribedPaths({"/A"}, {}));
    // Equal lists give false and tell nobody, so the count stays at 2 instead of reaching 4.
    EXPECT_FALSE(provider->updateOfflineSubscribedPaths({"/A"}, {}));
    EXPECT_EQ(delegate->calls().size(), 2u);
    EXPECT_TRUE(provider->updateOfflineSubscribedPaths({"/A"}, {"/A/x"}));
    auto calls = delegate->calls();
    ASSERT_EQ(calls.size(), 4u);
    // Only the exclusions changed, yet both lists are reported, which is why this entry has the
    // same list on both sides.
    EXPECT_EQ(calls[2], "subscribed [/A] -> [/A]");
    EXPECT_EQ(calls[3], "excluded [] -> [/A/x]");

    {
        // The only owner ends with the block, so the update to "/B" below runs after this delegate
        // has been destroyed without being removed.
        auto released = std::make_shared<RecordingDelegate>();
        provider->addDelegate(released);
    }
    provider->removeDelegate(delegate);
    EXPECT_TRUE(provider->updateOfflineSubscribedPaths({"/B"}, {}));
    EXPECT_EQ(delegate->calls().size(), 4u);
}

TEST(DKSubscribedPathsProvider, MovesRewriteEntriesAtOrUnderTheSource)
{
    auto provider = DKSubscribedPathsProvider::create(nullptr, std::nullopt);
    provider->updateOfflineSubscribedPaths({"/A", "/Ab"}, {"/a/c", "/Ab/d"});
    // "/A" becomes "/B", and "/a/c" becomes "/B/c" although its case differs. "/Ab" and "/Ab/d"
    // merely begin with the same letters and stay.
    EXPECT_TRUE(provider->moveExcludedRootPathFromPath("/A", "/B"));
    EXPECT_EQ(provider->subscribedPaths()->subscribedPaths(), (Paths{"/B", "/Ab"}));
    EXPECT_EQ(provider->subscribedPaths()->excludedPaths(), (Paths{"/B/c", "/Ab/d"}));

    // Exact text: an entry in other letter case stays and the target is added.
    EXPECT_TRUE(provider->moveExcludedPathFromPath("/b/c", "/B/e"));
    EXPECT_EQ(provider->subscribedPaths()->excludedPaths(), (Paths{"/B/c", "/Ab/d", "/B/e"}));
    // The exact entry "/B/c" goes and "/B/f" is added at the end, so the order of the list changes
    // too.
    EXPECT_TRUE(provider->moveExcludedPathFromPath("/B/c", "/B/f"));
    EXPECT_EQ(provider->subscribedPaths()->excludedPaths(), (Paths{"/Ab/d", "/B/e", "/B/f"}));
}

TEST(DKSubscribedPaths, ExcludedDirectChildByWholeText)
{
    DKSubscribedPaths paths;
    paths.updateSubscribedPaths({"/Shared/Projects"}, {"/Shared/Projects/Old", "/Top"});
    EXPECT_TRUE(paths.hasExcludedChildForPath("/shared/projects"));
    // "/Shared/Projects/Old" lies two levels below "/Shared", so it is no direct child;
    // hasExcludedChild at the end counts it all the same.
    EXPECT_FALSE(paths.hasExcludedChildForPath("/Shared"));
    EXPECT_TRUE(paths.hasExcludedChildForPath("/"));
    EXPECT_TRUE(paths.hasExcludedChild("/Shared"));
}
