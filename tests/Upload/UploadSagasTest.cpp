// The sagas and aggregates fed event and command sequences: what each answers, in order.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "Upload/ChunkedUploadPolicy.h"
#include "Upload/UploadAggregates.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadEvents.h"
#include "Upload/UploadFailureDetection.h"
#include "Upload/UploadPolicies.h"
#include "Upload/UploadSchedulingPolicy.h"
#include "Upload/UploadVersioningPolicy.h"
#include "UploadTestSupport.h"

namespace upload {
namespace {

using Commands = std::vector<cqrs::CommandPtr>;

// "Kind:entityId" per command, for compact expectations.
std::vector<std::string> describe(const Commands& commands)
{
    std::vector<std::string> lines;
    for (const auto& c : commands) {
        std::string line = std::string(c->kindName()) + ":" + c->entityId();
        if (auto prepare = c->as<PrepareChunkCommand>())
            line += "#" + std::to_string(prepare->number);
        if (auto remove = c->as<RemoveChunkCommand>())
            line += "#" + std::to_string(remove->number);
        lines.push_back(line);
    }
    return lines;
}

Commands run(cqrs::Saga& saga, const cqrs::EventPtr& e)
{
    auto result = saga.run(e);
    EXPECT_TRUE(result) << (result ? "" : result.error().description());
    return result ? *result : Commands{};
}

FileAttributes sized(std::int64_t size) { return FileAttributes{dateFromSecondsSince1970(1000), size, kFileTypeRegular}; }

cqrs::EventPtr enqueued(const std::string& id, const std::string& path = "")
{
    UploadEnqueuedEvent e;
    e.id = id, e.cloudPath = path.empty() ? "/Docs/" + id + ".txt" : path, e.versionPath = "/v/" + id, e.attributes = sized(10);
    return event(std::move(e));
}

cqrs::EventPtr succeeded(const std::string& id, const std::string& path, const std::string& entryId = "entry")
{
    UploadSuceededEvent e;
    e.id = id, e.cloudPath = path, e.versionPath = "/v/" + id, e.payload = {std::string("group"), entryId, std::nullopt};
    return event(std::move(e));
}

cqrs::EventPtr failed(const std::string& id, UploadFailureReason reason, std::int64_t attempt)
{
    UploadFailedEvent e;
    e.id = id, e.cloudPath = "/Docs/" + id + ".txt", e.versionPath = "/v/" + id, e.reason = reason, e.attempt = attempt;
    return event(std::move(e));
}

template <class E>
cqrs::EventPtr queueEvent()
{
    E e;
    e.id = kUploadsQueueId;
    return event(std::move(e));
}

TEST(UploadSchedulingPolicy, RunsFourAtOnceAndStartsTheOldestWaitingOnEnd)
{
    UploadSchedulingPolicy policy;
    for (auto id : {"A", "B", "C", "D"})
        EXPECT_EQ(describe(run(policy, enqueued(id))), (std::vector<std::string>{std::string("StartUploadCommand:") + id}));
    EXPECT_TRUE(run(policy, enqueued("E")).empty());
    EXPECT_EQ(describe(run(policy, succeeded("A", "/Docs/A.txt"))),
              (std::vector<std::string>{"ReportUploadFinishedCommand:A", "StartUploadCommand:E"}));
    auto missing = policy.run(succeeded("Z", "/z"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, kUploadSchedulingPolicyErrorDomain);
}

TEST(UploadSchedulingPolicy, PauseHoldsNewStartsAndResumeFillsFreeSlots)
{
    UploadSchedulingPolicy policy;
    run(policy, queueEvent<UploadsPausedEvent>());
    EXPECT_TRUE(run(policy, enqueued("A")).empty());
    for (auto id : {"B", "C", "D", "E", "F"})
        run(policy, enqueued(id));
    auto resumed = describe(run(policy, queueEvent<UploadsResumedEvent>()));
    EXPECT_EQ(resumed, (std::vector<std::string>{"StartUploadCommand:A", "StartUploadCommand:B", "StartUploadCommand:C",
                                                 "StartUploadCommand:D"}));
    run(policy, queueEvent<UploadsPausedEvent>());
    EXPECT_EQ(describe(run(policy, succeeded("A", "/Docs/A.txt"))), (std::vector<std::string>{"ReportUploadFinishedCommand:A"}));
    EXPECT_EQ(describe(run(policy, queueEvent<UploadsResumedEvent>())), (std::vector<std::string>{"StartUploadCommand:E"}));
}

TEST(UploadSchedulingPolicy, RemovedVersionsAreNeverSentAndRunningOnesStop)
{
    UploadSchedulingPolicy policy;
    auto removed = [](const std::string& id) {
        UploadVersionRemovedEvent e;
        e.id = id, e.versionPath = "/v/" + id;
        return event(std::move(e));
    };
    for (auto id : {"A", "B", "C", "D", "E", "F"})
        run(policy, enqueued(id));
    // E waits in the queue: it leaves it and is never started.
    EXPECT_TRUE(run(policy, removed("E")).empty());
    EXPECT_EQ(policy.pending().size(), 1u);
    // B runs: it is aborted, and its end gives the slot to F, not to E.
    EXPECT_EQ(describe(run(policy, removed("B"))), (std::vector<std::string>{"AbortUploadCommand:B"}));
    UploadAbortedEvent aborted;
    aborted.id = "B", aborted.cloudPath = "/Docs/B.txt", aborted.versionPath = "/v/B";
    auto ended = run(policy, event(aborted));
    EXPECT_EQ(describe(ended), (std::vector<std::string>{"ReportUploadFinishedCommand:B", "StartUploadCommand:F"}));
    EXPECT_EQ(ended[0]->as<ReportUploadFinishedCommand>()->result, UploadResult::aborted());
    // A retried upload stops as well; an unknown version changes nothing.
    EXPECT_EQ(describe(run(policy, failed("C", UploadFailureReason::tooManyRequests, 1))), (std::vector<std::string>{"StartUploadCommand:C"}));
    EXPECT_EQ(describe(run(policy, removed("C"))), (std::vector<std::string>{"AbortUploadCommand:C"}));
    EXPECT_TRUE(run(policy, removed("Z")).empty());
}

// A new file removed a few milliseconds after its upload started: the request may be too far to stop
// and succeed. The item it made is removed again and the upload ends as aborted (the daemon keeps no
// cloud item for it); a removed upload is not retried; a cloud file's update that succeeds is left to the
// file's own delete.
TEST(UploadSchedulingPolicy, ARemovedNewFileDoesNotStayInTheCloud)
{
    std::vector<std::pair<std::string, std::string>> strays;
    UploadSchedulingPolicy policy(nullptr, nullptr, [&](const UploadSchedulingPolicy::StrayItem& item) {
        strays.emplace_back(item.cloudPath, item.entryId);
    });
    auto removedFile = [](const std::string& path) {
        FileRemovedEvent e;
        e.id = path, e.path = path;
        return event(std::move(e));
    };
    run(policy, enqueued("A", "/d/f1"));
    EXPECT_EQ(describe(run(policy, removedFile("/D/F1"))), (std::vector<std::string>{"AbortUploadCommand:A"}));
    // The removal of its version that follows the file's stops it no further.
    UploadVersionRemovedEvent versionOfA;
    versionOfA.id = "A", versionOfA.versionPath = "/v/A";
    EXPECT_TRUE(run(policy, event(versionOfA)).empty());
    auto ended = run(policy, succeeded("A", "/d/f1", "made-after-the-removal"));
    ASSERT_EQ(describe(ended), (std::vector<std::string>{"ReportUploadFinishedCommand:A"}));
    EXPECT_EQ(ended[0]->as<ReportUploadFinishedCommand>()->result, UploadResult::aborted());
    EXPECT_EQ(strays, (std::vector<std::pair<std::string, std::string>>{{"/d/f1", "made-after-the-removal"}}));

    run(policy, enqueued("B"));
    run(policy, removedFile("/Docs/B.txt"));
    auto notRetried = run(policy, failed("B", UploadFailureReason::tooManyRequests, 1));
    ASSERT_EQ(describe(notRetried), (std::vector<std::string>{"ReportUploadFinishedCommand:B"}));
    EXPECT_EQ(notRetried[0]->as<ReportUploadFinishedCommand>()->result, UploadResult::aborted());

    // The abort ended it first, then its request answered a success all the same.
    strays.clear();
    run(policy, enqueued("L", "/d/f2"));
    run(policy, removedFile("/d/f2"));
    UploadAbortedEvent stopped;
    stopped.id = "L", stopped.cloudPath = "/d/f2", stopped.versionPath = "/v/L";
    run(policy, event(stopped));
    EXPECT_TRUE(run(policy, succeeded("L", "/d/f2", "answered-late")).empty());
    EXPECT_EQ(strays, (std::vector<std::pair<std::string, std::string>>{{"/d/f2", "answered-late"}}));

    // Its start came to the queue after the removal (the versioning policy was starting it as the file
    // went), and the removal reaches it through its version's removal; its request answers a success
    // (what it made goes) or a failure (not retried).
    auto versionRemoved = [](const std::string& id) {
        UploadVersionRemovedEvent e;
        e.id = id, e.versionPath = "/v/" + id;
        return event(std::move(e));
    };
    for (bool succeeds : {true, false}) {
        strays.clear();
        const std::string id = succeeds ? "S1" : "S2", path = "/d/" + id;
        run(policy, removedFile(path));
        EXPECT_EQ(describe(run(policy, enqueued(id, path))), (std::vector<std::string>{"StartUploadCommand:" + id}));
        EXPECT_EQ(describe(run(policy, versionRemoved(id))), (std::vector<std::string>{"AbortUploadCommand:" + id}));
        auto answered = run(policy, succeeds ? succeeded(id, path, "stale-" + id) : failed(id, UploadFailureReason::tooManyRequests, 1));
        ASSERT_EQ(describe(answered), (std::vector<std::string>{"ReportUploadFinishedCommand:" + id}));
        EXPECT_EQ(answered[0]->as<ReportUploadFinishedCommand>()->result, UploadResult::aborted());
        EXPECT_EQ(strays, succeeds ? (std::vector<std::pair<std::string, std::string>>{{path, "stale-" + id}})
                                   : (std::vector<std::pair<std::string, std::string>>{})) << id;
    }
    // The one it reached settled its file's removal: the file written again under the name is a new
    // one, whose cancel stops its request, and what the request may have made stays.
    strays.clear();
    run(policy, removedFile("/d/again"));
    run(policy, enqueued("W1", "/d/again"));
    run(policy, versionRemoved("W1"));
    run(policy, failed("W1", UploadFailureReason::tooManyRequests, 1));
    run(policy, enqueued("W2", "/d/again"));
    EXPECT_EQ(describe(run(policy, versionRemoved("W2"))), (std::vector<std::string>{"AbortUploadCommand:W2"}));
    UploadAbortedEvent cancelled;
    cancelled.id = "W2", cancelled.cloudPath = "/d/again", cancelled.versionPath = "/v/W2";
    run(policy, event(cancelled));
    EXPECT_FALSE(policy.run(succeeded("W2", "/d/again", "new-file")));  // ended already: nothing to do
    EXPECT_TRUE(strays.empty());

    strays.clear();
    UploadEnqueuedEvent update;
    update.id = "C", update.cloudPath = "/Docs/c.txt", update.versionPath = "/v/C", update.entryId = "cloud-entry";
    run(policy, event(update));
    run(policy, removedFile("/Docs/c.txt"));
    auto updated = run(policy, succeeded("C", "/Docs/c.txt", "cloud-entry"));
    ASSERT_EQ(describe(updated), (std::vector<std::string>{"ReportUploadFinishedCommand:C"}));
    EXPECT_EQ(updated[0]->as<ReportUploadFinishedCommand>()->result.base, UploadResult::Case::succeeded);
    EXPECT_TRUE(strays.empty());
    EXPECT_EQ(policy.uploadingCount(), 0u);
}

// The abort a removal sends says whether the request's answer is awaited: for a new file's upload, whose
// answer names the entry the removal deletes; not for a cloud file's update, a file that took a temporary
// name, or a cancel of a version. The upload's end says whether its file's removal ended it (nothing to tell
// the user then), however it ended.
TEST(UploadSchedulingPolicy, ARemovalsAbortAwaitsTheAnswerOfANewFileAndItsEndTellsOfTheRemoval)
{
    enum class Stop { removed, hidden, versionRemoved };
    enum class End { aborted, succeeded, failed };
    struct Case {
        const char* name;
        bool update;
        Stop stop;
        End end;
        bool awaitsAnswer;
        bool fileRemoved;
    };
    const Case cases[] = {
        {"new file removed, abort ends it", false, Stop::removed, End::aborted, true, true},
        {"new file removed, its request answered first", false, Stop::removed, End::succeeded, true, true},
        {"new file removed, its request failed", false, Stop::removed, End::failed, true, true},
        {"update removed", true, Stop::removed, End::aborted, false, true},
        {"new file hidden", false, Stop::hidden, End::aborted, false, true},
        {"version cancelled", false, Stop::versionRemoved, End::aborted, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UploadSchedulingPolicy policy(nullptr, nullptr, [](const UploadSchedulingPolicy::StrayItem&) {});
        UploadEnqueuedEvent enqueue;
        enqueue.id = "A", enqueue.cloudPath = "/d/f", enqueue.versionPath = "/v/A";
        if (c.update)
            enqueue.entryId = "cloud-entry";
        run(policy, event(enqueue));
        Commands stopped;
        if (c.stop == Stop::versionRemoved) {
            UploadVersionRemovedEvent e;
            e.id = "A", e.versionPath = "/v/A";
            stopped = run(policy, event(std::move(e)));
        } else {
            FileRemovedEvent e;
            e.id = "/d/f", e.path = "/d/f", e.hidden = c.stop == Stop::hidden;
            stopped = run(policy, event(std::move(e)));
        }
        ASSERT_EQ(describe(stopped), (std::vector<std::string>{"AbortUploadCommand:A"}));
        EXPECT_EQ(stopped[0]->as<AbortUploadCommand>()->removal, c.awaitsAnswer);
        Commands ended;
        if (c.end == End::aborted) {
            UploadAbortedEvent e;
            e.id = "A", e.cloudPath = "/d/f", e.versionPath = "/v/A";
            ended = run(policy, event(std::move(e)));
        } else {
            ended = run(policy, c.end == End::succeeded ? succeeded("A", "/d/f", "made") : failed("A", UploadFailureReason::unknownIssue, 1));
        }
        ASSERT_FALSE(ended.empty());
        auto finished = ended[0]->as<ReportUploadFinishedCommand>();
        ASSERT_TRUE(finished);
        EXPECT_EQ(finished->fileRemoved, c.fileRemoved);
    }
}

// A new file that took a temporary name while its request ran is stopped as a removed one, but what its
// request made stays in the cloud, whether its success came before the abort ended it or after.
TEST(UploadSchedulingPolicy, ANewFileHiddenUnderATemporaryNameKeepsWhatItsRequestMade)
{
    std::vector<std::pair<std::string, std::string>> strays;
    UploadSchedulingPolicy policy(nullptr, nullptr, [&](const UploadSchedulingPolicy::StrayItem& item) {
        strays.emplace_back(item.cloudPath, item.entryId);
    });
    auto hiddenFile = [](const std::string& path) {
        FileRemovedEvent e;
        e.id = path, e.path = path, e.hidden = true;
        return event(std::move(e));
    };
    run(policy, enqueued("H1", "/d/u"));
    EXPECT_EQ(describe(run(policy, hiddenFile("/d/u"))), (std::vector<std::string>{"AbortUploadCommand:H1"}));
    auto ended = run(policy, succeeded("H1", "/d/u", "kept-before-the-abort"));
    ASSERT_EQ(describe(ended), (std::vector<std::string>{"ReportUploadFinishedCommand:H1"}));
    EXPECT_EQ(ended[0]->as<ReportUploadFinishedCommand>()->result, UploadResult::aborted());

    run(policy, enqueued("H2", "/d/v"));
    run(policy, hiddenFile("/d/v"));
    UploadAbortedEvent stopped;
    stopped.id = "H2", stopped.cloudPath = "/d/v", stopped.versionPath = "/v/H2";
    run(policy, event(stopped));
    EXPECT_FALSE(policy.run(succeeded("H2", "/d/v", "kept-after-the-abort")));  // ended already: nothing to do
    EXPECT_TRUE(strays.empty());

    // The hiding leaves no mark on a later removal of a file written under the name again.
    run(policy, enqueued("R", "/d/u"));
    FileRemovedEvent removed;
    removed.id = "/d/u", removed.path = "/d/u";
    run(policy, event(removed));
    run(policy, succeeded("R", "/d/u", "removed-again"));
    EXPECT_EQ(strays, (std::vector<std::pair<std::string, std::string>>{{"/d/u", "removed-again"}}));
    EXPECT_EQ(policy.uploadingCount(), 0u);
}

TEST(UploadSchedulingPolicy, PassingFailuresRetryAfterCappedBackoffOnAManualClock)
{
    struct Scheduled {
        std::chrono::milliseconds delay;
        std::string id;
        std::int64_t attempt;
    };
    std::vector<Scheduled> clock;
    UploadSchedulingPolicy policy([&](std::chrono::milliseconds delay, const std::string& id, std::int64_t attempt) {
        clock.push_back({delay, id, attempt});
    }, [] { return 0.0; });
    run(policy, enqueued("A"));
    for (std::int64_t attempt = 1; attempt <= 4; ++attempt) {
        EXPECT_TRUE(run(policy, failed("A", UploadFailureReason::tooManyRequests, attempt)).empty());
        ASSERT_EQ(clock.size(), static_cast<std::size_t>(attempt));
        EXPECT_EQ(clock.back().delay, std::chrono::milliseconds(500 << (attempt - 1)));
        EXPECT_TRUE(policy.retryDue("A", attempt - 1).empty());  // a stale timer does nothing
        EXPECT_EQ(describe(policy.retryDue("A", attempt)), (std::vector<std::string>{"StartUploadCommand:A"}));
        EXPECT_TRUE(policy.retryDue("A", attempt).empty());  // and fires once
    }
    EXPECT_EQ(describe(run(policy, failed("A", UploadFailureReason::tooManyRequests, 5))),
              (std::vector<std::string>{"ReportUploadFinishedCommand:A"}));
    EXPECT_EQ(UploadSchedulingPolicy::retryDelay(30, 0.999).count(), 59970);
    EXPECT_LE(UploadSchedulingPolicy::retryDelay(30, 1.0), UploadSchedulingPolicy::kMaximumRetryDelay);

    // A final reason ends at once; a removal during the back-off aborts and the late timer does nothing.
    run(policy, enqueued("B"));
    EXPECT_EQ(describe(run(policy, failed("B", UploadFailureReason::noConnection, 1))),
              (std::vector<std::string>{"ReportUploadFinishedCommand:B"}));
    run(policy, enqueued("C", "/Docs/c.txt"));
    run(policy, failed("C", UploadFailureReason::internalServerError, 1));
    FileRemovedEvent removed;
    removed.id = "/docs/c.txt", removed.path = "/DOCS/C.TXT";
    EXPECT_EQ(describe(run(policy, event(removed))), (std::vector<std::string>{"AbortUploadCommand:C"}));
    UploadAbortedEvent aborted;
    aborted.id = "C", aborted.cloudPath = "/Docs/c.txt";
    run(policy, event(aborted));
    EXPECT_TRUE(policy.retryDue("C", 1).empty());
}

TEST(UploadSchedulingPolicy, MovesRewritePathsAndSuccessHandsIdsToWaitingVersions)
{
    UploadSchedulingPolicy policy;
    for (auto id : {"A", "B", "C", "D"})
        run(policy, enqueued(id));
    run(policy, enqueued("E", "/docs/A.TXT"));
    run(policy, enqueued("F", "/Docs/sub/y.txt"));
    run(policy, succeeded("A", "/Docs/A.txt", "entry-9"));
    DirectoryMovedEvent moved;
    moved.id = "/docs", moved.sourcePath = "/Docs", moved.targetPath = "/Archive/Old";
    run(policy, event(moved));
    ASSERT_EQ(policy.pending().size(), 1u);
    EXPECT_EQ(policy.pending()[0].cloudPath, "/Archive/Old/sub/y.txt");
}

// A file renamed just as its upload was enqueued: the file's move reached the policy before the enqueue,
// which named the old path. The move of the upload itself (by its id) comes after the enqueue: the upload
// follows the file, and one whose request went to the old path is sent again under the new one.
TEST(UploadSchedulingPolicy, AnUploadWhoseFileMovedAsItWasEnqueuedFollowsTheMoveOfItsVersion)
{
    UploadSchedulingPolicy policy;
    FileMovedEvent file;
    file.id = "/docs/report8.md", file.sourcePath = "/Docs/report8.md", file.targetPath = "/Docs/data8.md";
    run(policy, event(file));
    auto started = run(policy, enqueued("A", "/Docs/report8.md"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->as<StartUploadCommand>()->cloudPath, "/Docs/report8.md");
    UploadVersionMovedEvent version;
    version.id = "A", version.versionPath = "/v/A", version.sourcePath = "/Docs/report8.md", version.targetPath = "/Docs/data8.md";
    EXPECT_TRUE(run(policy, event(version)).empty());
    auto again = run(policy, succeeded("A", "/Docs/report8.md"));
    ASSERT_EQ(again.size(), 1u);
    ASSERT_TRUE(again[0]->as<StartUploadCommand>()) << testing::PrintToString(describe(again));
    EXPECT_EQ(again[0]->as<StartUploadCommand>()->cloudPath, "/Docs/data8.md");
    // Waiting ones follow too; another upload's move leaves the rest alone.
    for (auto id : {"B", "C", "D", "E"})
        run(policy, enqueued(id));
    version.id = "E", version.sourcePath = "/Docs/E.txt", version.targetPath = "/Docs/e2.txt";
    run(policy, event(version));
    ASSERT_EQ(policy.pending().size(), 1u);
    EXPECT_EQ(policy.pending()[0].cloudPath, "/Docs/e2.txt");
}

// A save handed over before the answer of the upload before it names the version that upload replaced:
// it goes as replacing the version the drive's own uploads left. A version the drive did not replace
// itself (someone else's, taken from the cloud) is sent as named, so a change made since still conflicts.
TEST(UploadSchedulingPolicy, ASaveNamingAVersionItsOwnUploadsReplacedReplacesTheLastTheyLeft)
{
    UploadSchedulingPolicy policy;
    int next = 0;
    auto sentAs = [&](const std::string& path, std::optional<std::string> entryId) -> std::optional<std::string> {
        UploadEnqueuedEvent e;
        e.id = "S" + std::to_string(++next), e.cloudPath = path, e.versionPath = "/v/" + e.id, e.entryId = std::move(entryId);
        e.attributes = sized(10);
        auto commands = run(policy, event(e));
        if (commands.size() != 1 || !commands[0]->as<StartUploadCommand>()) {
            ADD_FAILURE() << testing::PrintToString(describe(commands));
            return "not started";
        }
        const auto sent = commands[0]->as<StartUploadCommand>()->entryId;
        run(policy, succeeded(e.id, path, "after-" + e.id));
        return sent;
    };
    ASSERT_EQ(sentAs("/Docs/r.txt", "v1"), "v1");                 // S1 replaces v1 by after-S1
    ASSERT_EQ(sentAs("/Docs/r.txt", "v1"), "after-S1");           // S2: after-S1 by after-S2
    ASSERT_EQ(sentAs("/docs/R.TXT", "v1"), "after-S2");           // S3, any letter case
    ASSERT_EQ(sentAs("/Docs/r.txt", "after-S1"), "after-S3");     // S4
    const struct {
        const char* what;
        std::string path;
        std::optional<std::string> named;
        std::optional<std::string> sent;
    } cases[] = {
        {"someone else's version", "/Docs/r.txt", "theirs", "theirs"},
        {"a version replaced before someone else's", "/Docs/r.txt", "after-S4", "after-S4"},
        {"a new file", "/Docs/r.txt", std::nullopt, std::nullopt},
        {"another file", "/Docs/other.txt", "v1", "v1"},
    };
    // After S5 replaced "theirs" (a version the drive took from the cloud), the versions before it are
    // no longer what its own uploads left last: each is sent as named.
    for (const auto& c : cases)
        EXPECT_EQ(sentAs(c.path, c.named), c.sent) << c.what;
}

// A file (or its folder) moved while its request runs: the request went to the old path. Its answer does
// not end the upload; the upload is sent again under the new path, over the entry it was to replace, and
// the item a successful first request made under the old path is removed once the upload succeeded there
// (or was given up), with the entry id that request's answer named.
TEST(UploadSchedulingPolicy, AnUploadMovedWhileItsRequestRanIsSentAgainUnderItsNewPath)
{
    std::vector<std::pair<std::string, std::string>> removed;
    UploadSchedulingPolicy policy(nullptr, nullptr, [&](const UploadSchedulingPolicy::StrayItem& item) {
        removed.emplace_back(item.cloudPath, item.entryId);
    });
    auto movedFile = [](const std::string& from, const std::string& to) {
        FileMovedEvent e;
        e.id = from, e.sourcePath = from, e.targetPath = to;
        return event(std::move(e));
    };
    auto startOf = [](const Commands& commands) -> const StartUploadCommand* {
        return commands.size() == 1 ? commands[0]->as<StartUploadCommand>() : nullptr;
    };
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // Renamed: the success under the old path starts the upload again under the new one, with the ids it
    // had; the second success ends it and removes the first request's item.
    UploadEnqueuedEvent a;
    a.id = "A", a.cloudPath = "/Docs/a.txt", a.versionPath = "/v/A", a.groupId = "g1", a.entryId = "old-entry", a.attributes = sized(10);
    run(policy, event(a));
    run(policy, movedFile("/Docs/a.txt", "/Docs/renamed.txt"));
    auto again = run(policy, succeeded("A", "/Docs/renamed.txt", "made-under-old-path"));
    ASSERT_TRUE(startOf(again)) << testing::PrintToString(describe(again));
    EXPECT_EQ(startOf(again)->cloudPath, "/Docs/renamed.txt");
    EXPECT_EQ(startOf(again)->entryId, std::optional<std::string>("old-entry"));
    EXPECT_EQ(startOf(again)->groupId, std::optional<std::string>("g1"));
    EXPECT_TRUE(removed.empty());  // the old path's item is the only copy of the edit in the cloud yet
    auto ended = run(policy, succeeded("A", "/Docs/renamed.txt", "new-version"));
    ASSERT_EQ(describe(ended), (std::vector<std::string>{"ReportUploadFinishedCommand:A"}));
    EXPECT_EQ(ended[0]->as<ReportUploadFinishedCommand>()->result.payload->entryId, "new-version");
    EXPECT_EQ(removed, (Pairs{{"/Docs/a.txt", "made-under-old-path"}}));

    // Its folder renamed, the old folder gone from the cloud: the failure under the old path starts the
    // upload again at once, whatever the reason; a failure under the new path is final.
    removed.clear();
    run(policy, enqueued("B", "/Docs/b.txt"));
    DirectoryMovedEvent folder;
    folder.id = "/docs", folder.sourcePath = "/Docs", folder.targetPath = "/Archive";
    run(policy, event(folder));
    UploadFailedEvent gone;
    gone.id = "B", gone.cloudPath = "/Archive/b.txt", gone.versionPath = "/v/B", gone.reason = UploadFailureReason::unknownIssue, gone.attempt = 1;
    auto resent = run(policy, event(gone));
    ASSERT_TRUE(startOf(resent)) << testing::PrintToString(describe(resent));
    EXPECT_EQ(startOf(resent)->cloudPath, "/Archive/b.txt");
    gone.attempt = 2;
    EXPECT_EQ(describe(run(policy, event(gone))), (std::vector<std::string>{"ReportUploadFinishedCommand:B"}));
    EXPECT_TRUE(removed.empty());

    // Moved away and back before the answer: the request went where the file is, nothing is sent again.
    run(policy, enqueued("C", "/Docs/c.txt"));
    run(policy, movedFile("/Docs/c.txt", "/Docs/d.txt"));
    run(policy, movedFile("/Docs/d.txt", "/docs/C.TXT"));
    EXPECT_EQ(describe(run(policy, succeeded("C", "/docs/C.TXT"))), (std::vector<std::string>{"ReportUploadFinishedCommand:C"}));

    // Sent again, then given up (its file removed): the first request's item goes too, once.
    run(policy, enqueued("D", "/Docs/e.txt"));
    run(policy, movedFile("/Docs/e.txt", "/Docs/f.txt"));
    run(policy, succeeded("D", "/Docs/f.txt", "stray-of-d"));
    FileRemovedEvent fileRemoved;
    fileRemoved.id = "/docs/f.txt", fileRemoved.path = "/Docs/f.txt";
    EXPECT_EQ(describe(run(policy, event(fileRemoved))), (std::vector<std::string>{"AbortUploadCommand:D"}));
    UploadAbortedEvent aborted;
    aborted.id = "D", aborted.cloudPath = "/Docs/f.txt", aborted.versionPath = "/v/D";
    run(policy, event(aborted));
    EXPECT_EQ(removed, (Pairs{{"/Docs/e.txt", "stray-of-d"}}));
    EXPECT_EQ(policy.uploadingCount(), 0u);
}

// The host moving a file (or its folder) in the cloud tells the engine only once the cloud has done it: an
// answer that comes meanwhile may be of a request the cloud carried out after the move, under the old
// path. It waits for the move's outcome; a success names the path its request went to.
TEST(UploadSchedulingPolicy, AnAnswerWhileItsFilesMoveIsUnderWayWaitsForTheMove)
{
    std::set<std::string> underWay;
    std::vector<std::string> reached;
    std::vector<std::pair<std::string, std::int64_t>> checks;
    std::vector<std::pair<std::string, std::string>> removed;
    UploadSchedulingPolicy policy(
        [&](std::chrono::milliseconds, const std::string& id, std::int64_t attempt) { checks.emplace_back(id, attempt); },
        [] { return 0.5; },
        [&](const UploadSchedulingPolicy::StrayItem& item) { removed.emplace_back(item.cloudPath, item.entryId); },
        UploadSchedulingPolicy::MoveWatch{[&](const std::string& path) {
                                              return std::any_of(underWay.begin(), underWay.end(), [&](const std::string& moved) {
                                                  return path == moved || path.starts_with(moved + "/");
                                              });
                                          },
                                          [&](const std::string& source) {
                                              reached.push_back(source);
                                              underWay.erase(source);
                                          }});
    auto movedFile = [](const std::string& from, const std::string& to) {
        FileMovedEvent e;
        e.id = from, e.sourcePath = from, e.targetPath = to;
        return event(std::move(e));
    };
    auto startOf = [](const Commands& commands) -> const StartUploadCommand* {
        return commands.size() == 1 ? commands[0]->as<StartUploadCommand>() : nullptr;
    };
    auto finishedOf = [](const Commands& commands) -> const ReportUploadFinishedCommand* {
        return commands.size() == 1 ? commands[0]->as<ReportUploadFinishedCommand>() : nullptr;
    };
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    using Checks = std::vector<std::pair<std::string, std::int64_t>>;

    // A cloud file's edit answered as the file's move is under way: it waits (checked again while the
    // move lasts); told of the move, it is sent again under the new path over the entry it was to
    // replace. Refused there (the move, carried out after the request, took the answered version along),
    // it is sent once more over that version's entry, and that success ends it.
    UploadEnqueuedEvent a;
    a.id = "A", a.cloudPath = "/Docs/a.txt", a.versionPath = "/v/A", a.groupId = "g1", a.entryId = "E1", a.attributes = sized(10);
    run(policy, event(a));
    underWay.insert("/Docs/a.txt");
    EXPECT_TRUE(run(policy, succeeded("A", "/Docs/a.txt", "E2")).empty());
    EXPECT_EQ(checks, (Checks{{"A", UploadSchedulingPolicy::kMoveCheck}}));
    EXPECT_TRUE(policy.retryDue("A", UploadSchedulingPolicy::kMoveCheck).empty());
    EXPECT_EQ(checks.size(), 2u);
    auto again = run(policy, movedFile("/Docs/a.txt", "/Docs/b.txt"));
    EXPECT_EQ(reached, std::vector<std::string>{"/Docs/a.txt"});
    ASSERT_TRUE(startOf(again)) << testing::PrintToString(describe(again));
    EXPECT_EQ(startOf(again)->cloudPath, "/Docs/b.txt");
    EXPECT_EQ(startOf(again)->entryId, std::optional<std::string>("E1"));
    UploadFailedEvent refused;
    refused.id = "A", refused.cloudPath = "/Docs/b.txt", refused.versionPath = "/v/A", refused.reason = UploadFailureReason::unknownIssue;
    refused.attempt = 1;
    auto overOwn = run(policy, event(refused));
    ASSERT_TRUE(startOf(overOwn)) << testing::PrintToString(describe(overOwn));
    EXPECT_EQ(startOf(overOwn)->cloudPath, "/Docs/b.txt");
    EXPECT_EQ(startOf(overOwn)->entryId, std::optional<std::string>("E2"));
    auto ended = run(policy, succeeded("A", "/Docs/b.txt", "E3"));
    ASSERT_TRUE(finishedOf(ended)) << testing::PrintToString(describe(ended));
    EXPECT_EQ(finishedOf(ended)->cloudPath, "/Docs/b.txt");
    EXPECT_EQ(finishedOf(ended)->result.payload->entryId, "E3");
    EXPECT_EQ(removed, (Pairs{{"/Docs/a.txt", "E2"}}));  // only while the old path still holds E2

    // The move did not happen: the answer ends the upload once no move of it is under way, under its path.
    removed.clear();
    run(policy, enqueued("B", "/Docs/c.txt"));
    underWay.insert("/Docs/c.txt");
    EXPECT_TRUE(run(policy, succeeded("B", "/Docs/c.txt")).empty());
    underWay.erase("/Docs/c.txt");
    auto endedB = policy.retryDue("B", UploadSchedulingPolicy::kMoveCheck);
    ASSERT_TRUE(finishedOf(endedB)) << testing::PrintToString(describe(endedB));
    EXPECT_EQ(finishedOf(endedB)->cloudPath, "/Docs/c.txt");
    EXPECT_TRUE(policy.retryDue("B", UploadSchedulingPolicy::kMoveCheck).empty());

    // A new file answered as its folder's move is under way, then removed: what its request made goes, as
    // for one answered after its removal.
    run(policy, enqueued("C", "/Docs/Sub/n.txt"));
    underWay.insert("/Docs/Sub");
    EXPECT_TRUE(run(policy, succeeded("C", "/Docs/Sub/n.txt", "EC")).empty());
    FileRemovedEvent removal;
    removal.id = "/docs/sub/n.txt", removal.path = "/Docs/Sub/n.txt";
    auto gone = run(policy, event(removal));
    ASSERT_TRUE(finishedOf(gone)) << testing::PrintToString(describe(gone));
    EXPECT_EQ(finishedOf(gone)->result.base, UploadResult::Case::aborted);
    EXPECT_TRUE(finishedOf(gone)->fileRemoved);
    EXPECT_EQ(removed, (Pairs{{"/Docs/Sub/n.txt", "EC"}}));

    // No move under way: a success whose report already names the file's new path (the host moved the
    // upload's version after the answer came, before the engine heard of the move) still names the path
    // its request went to, where the item is.
    underWay.clear();
    run(policy, enqueued("D", "/Docs/x.txt"));
    auto endedD = run(policy, succeeded("D", "/Docs/y.txt"));
    ASSERT_TRUE(finishedOf(endedD)) << testing::PrintToString(describe(endedD));
    EXPECT_EQ(finishedOf(endedD)->cloudPath, "/Docs/x.txt");
    EXPECT_EQ(policy.uploadingCount(), 0u);
}

TEST(UploadMethodPolicy, ChoosesChunkedOnlyAboveTheThresholdForMoreThanOneChunk)
{
    auto config = std::make_shared<test::ConfigurationProvider>();
    auto host = std::make_shared<test::RecordingHost>();
    UploadMethodPolicy policy(config, host);
    auto started = [](std::int64_t size) {
        UploadStartedEvent e;
        e.id = "U", e.cloudPath = "/a", e.versionPath = "/v", e.groupId = "g", e.attributes = sized(size);
        return event(std::move(e));
    };
    struct Case {
        nlohmann::json configuration;
        bool vortiq;
        std::int64_t size;
        const char* kind;
    };
    Case cases[] = {
        {nlohmann::json::object(), false, 134217728, "StartRegularUploadCommand"},
        {nlohmann::json::object(), false, 134217729, "StartChunkedUploadCommand"},
        {{{"RecommendedChunkUploadFileSize", 1048576}, {"RecommendedChunkSize", 1048576}}, false, 1048577, "StartChunkedUploadCommand"},
        {{{"RecommendedChunkUploadFileSize", "1048576"}}, false, 1048577, "StartRegularUploadCommand"},
        {{{"RecommendedChunkUploadFileSize", 1048576.5}}, false, 1048577, "StartRegularUploadCommand"},
        // One chunk or fewer would never complete a chunked session: such a file goes regular.
        {{{"RecommendedChunkUploadFileSize", 0}}, false, 1, "StartRegularUploadCommand"},
        {{{"RecommendedChunkUploadFileSize", 0}, {"RecommendedChunkSize", 10}}, false, 11, "StartChunkedUploadCommand"},
        {nlohmann::json::object(), true, 134217729 * 2, "StartRegularUploadCommand"},
    };
    for (const auto& c : cases) {
        config->set(c.configuration);
        host->connectedToVortiq = c.vortiq;
        auto commands = run(policy, started(c.size));
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0]->kindName(), c.kind) << c.configuration.dump() << " " << c.size;
    }
}

TEST(UploadStatusAggregate, CountsAttemptsFollowsMovesAndDropsStaleReports)
{
    UploadStatusAggregate aggregate;
    std::vector<cqrs::EventPtr> published;
    auto publish = [&](const cqrs::EventPtr& e) -> Status {
        published.push_back(e);
        aggregate.apply(e);
        return {};
    };
    auto perform = [&](auto c) { ASSERT_TRUE(aggregate.handle(command(std::move(c)), publish)); };
    StartUploadCommand start;
    start.id = "U", start.cloudPath = "/a/x.txt";
    perform(start);
    MoveUploadVersionCommand move;
    move.id = "U", move.sourcePath = "/a/x.txt", move.targetPath = "/b/x.txt";
    perform(move);
    ReportUploadFailedCommand failure;
    failure.id = "U", failure.cloudPath = "/a/x.txt", failure.attempt = 1;
    perform(failure);
    EXPECT_EQ(published.back()->as<UploadFailedEvent>()->attempt, 1);
    EXPECT_EQ(published.back()->as<UploadFailedEvent>()->cloudPath, "/b/x.txt");
    auto count = published.size();
    ReportUploadProgressCommand late;
    late.id = "U", late.cloudPath = "/a/x.txt", late.attempt = 1;  // attempt 1 is over
    perform(late);
    EXPECT_EQ(published.size(), count);
    move.sourcePath = "/b/x.txt", move.targetPath = "/c/x.txt";
    perform(move);
    ReportUploadFinishedCommand finish;
    finish.id = "U", finish.cloudPath = "/a/x.txt", finish.result = UploadResult::aborted();
    perform(finish);
    EXPECT_EQ(published.back()->as<UploadFinishedEvent>()->fileStatus, UploadFileStatus::moved("/a/x.txt", "/c/x.txt"));
    EXPECT_EQ(aggregate.fileStatus(), UploadFileStatus::intact());
    EXPECT_FALSE(aggregate.handle(command(AbortRegularUploadCommand{}), publish));

    // Moved before it started (the enqueue was on its way with the old path): the upload's events name
    // the new path, and its end tells no move (nothing was sent under the old one).
    UploadStatusAggregate early;
    published.clear();
    auto publishEarly = [&](const cqrs::EventPtr& e) -> Status {
        published.push_back(e);
        early.apply(e);
        return {};
    };
    auto performEarly = [&](auto c) { ASSERT_TRUE(early.handle(command(std::move(c)), publishEarly)); };
    MoveUploadVersionCommand before;
    before.id = "V", before.sourcePath = "/d/report8.md", before.targetPath = "/d/data8.md";
    performEarly(before);
    EnqueueUploadCommand enqueue;
    enqueue.id = "V", enqueue.cloudPath = "/d/report8.md";
    performEarly(enqueue);
    EXPECT_EQ(published.back()->as<UploadEnqueuedEvent>()->cloudPath, "/d/data8.md");
    StartUploadCommand startEarly;
    startEarly.id = "V", startEarly.cloudPath = "/d/report8.md";
    performEarly(startEarly);
    EXPECT_EQ(published.back()->as<UploadStartedEvent>()->cloudPath, "/d/data8.md");
    ReportUploadFinishedCommand end;
    end.id = "V", end.cloudPath = "/d/report8.md", end.result = UploadResult::aborted();
    performEarly(end);
    EXPECT_EQ(published.back()->as<UploadFinishedEvent>()->cloudPath, "/d/data8.md");
    EXPECT_EQ(published.back()->as<UploadFinishedEvent>()->fileStatus, UploadFileStatus::intact());
}

// Drives one chunked upload through the policy: every chunk asked for is prepared at once, sends some
// progress and is finished when the completion order picks it. Returns, per step, the chunks prepared
// in that step ("start:1 session:2,3 done2:4 ..."), and checks on the way that each prepared chunk is
// sent at once in the session, that chunks are prepared in increasing number order and that no more
// than the limit are under way after chunk 1.
std::string chunkOrder(std::int64_t chunks, std::int64_t limit, bool highestFirst)
{
    ChunkedUploadPolicy policy(limit);
    std::string trace;
    std::set<std::int64_t> inFlight;
    std::int64_t lastPrepared = 0;
    std::set<std::int64_t> finished;
    auto chunkEvent = [&](auto e, std::int64_t number) {
        // Prepared without the session's id: the policy gives it.
        e.id = "U", e.chunk = UploadChunk{"/v_" + std::to_string(number), number, std::nullopt, number == chunks, "c"};
        return e;
    };
    auto step = [&](const std::string& label, const Commands& commands) {
        trace += (trace.empty() ? "" : " ") + label + ":";
        bool first = true;
        for (const auto& c : commands) {
            auto prepared = c->as<PrepareChunkCommand>();
            if (!prepared)
                continue;
            auto number = prepared->number;
            trace += (first ? "" : ",") + std::to_string(number);
            first = false;
            EXPECT_EQ(number, lastPrepared + 1) << "prepared out of order";
            lastPrepared = number;
            if (number == chunks && chunks > 1) {
                EXPECT_EQ(static_cast<std::int64_t>(finished.size()), chunks - 1) << "last chunk before the others";
            }
            auto sent = run(policy, event(chunkEvent(PreparingChunkSucceededEvent{}, number)));
            EXPECT_EQ(sent.size(), 1u);
            if (!sent.empty()) {
                auto upload = sent[0]->as<UploadChunkCommand>();
                EXPECT_TRUE(upload && upload->chunk.number == number);
                if (upload && number != 1) {
                    EXPECT_EQ(upload->chunk.uploadId, "s");
                }
            }
            auto progress = chunkEvent(UploadingChunkProgressChangedEvent{}, number);
            progress.bytesToSend = 10, progress.bytesSent = 5;
            run(policy, event(progress));
            progress.bytesSent = 10;
            run(policy, event(progress));
            if (number != 1)
                inFlight.insert(number);
            EXPECT_LE(static_cast<std::int64_t>(inFlight.size()), limit);
        }
    };
    ChunkedUploadStartedEvent started;
    started.id = "U", started.numberOfChunks = chunks, started.versionPath = "/v", started.cloudPath = "/a";
    started.attributes = sized(10 * chunks);
    step("start", run(policy, event(started)));
    ChunkedUploadSessionEstablishedEvent session;
    session.id = "U", session.uploadId = "s";
    finished.insert(1);
    step("session", run(policy, event(session)));
    while (!inFlight.empty()) {
        auto number = highestFirst ? *inFlight.rbegin() : *inFlight.begin();
        inFlight.erase(number);
        if (number == chunks)
            break;  // the last chunk's answer ends the upload
        finished.insert(number);
        step("done" + std::to_string(number), run(policy, event(chunkEvent(UploadingChunkSucceededEvent{}, number))));
    }
    EXPECT_EQ(lastPrepared, chunks) << "not every chunk was prepared";
    return trace;
}

// Chunk 1 alone, then at most the limit of middle chunks under way, each prepared in number order when
// another one is done, and the last chunk when every other one is.
TEST(ChunkedUploadPolicy, ChunksGoInNumberOrderInAWindowAndTheLastOneLast)
{
    struct Case {
        std::int64_t chunks, limit;
        bool highestFirst;
        std::string order;
    };
    const Case cases[] = {
        {2, 4, false, "start:1 session:2"},
        {3, 4, false, "start:1 session:2 done2:3"},
        {4, 4, false, "start:1 session:2,3 done2: done3:4"},
        {6, 4, false, "start:1 session:2,3,4,5 done2: done3: done4: done5:6"},
        {7, 4, false, "start:1 session:2,3,4,5 done2:6 done3: done4: done5: done6:7"},
        {7, 4, true, "start:1 session:2,3,4,5 done5:6 done6: done4: done3: done2:7"},
        {7, 2, false, "start:1 session:2,3 done2:4 done3:5 done4:6 done5: done6:7"},
        {5, 1, true, "start:1 session:2 done2:3 done3:4 done4:5"},
        {100, 4, false, ""},  // checked by the invariants only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chunks) + " chunks, limit " + std::to_string(c.limit));
        auto order = chunkOrder(c.chunks, c.limit, c.highestFirst);
        if (!c.order.empty()) {
            EXPECT_EQ(order, c.order);
        }
    }
}

TEST(ChunkedUploadPolicy, SessionNeedsChunkOnesProgressAndSuccessRemovesTheLastChunk)
{
    ChunkedUploadPolicy policy;
    ChunkedUploadStartedEvent started;
    started.id = "U", started.numberOfChunks = 7, started.versionPath = "/v", started.cloudPath = "/a", started.attributes = sized(70);
    EXPECT_EQ(describe(run(policy, event(started))), (std::vector<std::string>{"PrepareChunkCommand:U#1"}));
    ChunkedUploadSessionEstablishedEvent session;
    session.id = "U", session.uploadId = "s";
    EXPECT_FALSE(policy.run(event(session)));  // chunk 1 reported no progress yet
    UploadingChunkProgressChangedEvent progress;
    progress.id = "U", progress.chunk = UploadChunk{"/v_1", 1, std::nullopt, false, "c"};
    progress.bytesToSend = 10, progress.bytesSent = 10;
    auto reported = run(policy, event(progress));
    EXPECT_EQ(reported[0]->as<ReportUploadProgressCommand>()->bytesSent, 10);
    EXPECT_EQ(describe(run(policy, event(session))),
              (std::vector<std::string>{"PrepareChunkCommand:U#2", "PrepareChunkCommand:U#3", "PrepareChunkCommand:U#4",
                                        "PrepareChunkCommand:U#5", "RemoveChunkCommand:U#1"}));
    ChunkedUploadSucceededEvent done;
    done.id = "U", done.payload = {std::nullopt, "entry", std::nullopt};
    EXPECT_EQ(describe(run(policy, event(done))),
              (std::vector<std::string>{"ReportUploadSuceededCommand:U", "RemoveChunkCommand:U#7", "FinishChunkedUploadCommand:U"}));
    EXPECT_TRUE(run(policy, event(done)).empty());
}

TEST(ChunkedUploadPolicy, FailuresAbortChunksInFlightAndIgnoreOtherAttempts)
{
    ChunkedUploadPolicy policy;
    ChunkedUploadStartedEvent started;
    started.id = "U", started.numberOfChunks = 3, started.versionPath = "/v", started.cloudPath = "/a", started.attempt = 2;
    run(policy, event(started));
    UploadingChunkProgressChangedEvent progress;
    progress.id = "U", progress.chunk = UploadChunk{"/v_1", 1, std::nullopt, false, "c"}, progress.bytesSent = 1, progress.bytesToSend = 5;
    progress.attempt = 1;  // a late report of the first attempt
    EXPECT_TRUE(run(policy, event(progress)).empty());
    progress.attempt = 2;
    run(policy, event(progress));
    ChunkedUploadFailedEvent failedEvent;
    failedEvent.id = "U", failedEvent.reason = ChunkedUploadFailureReason::unableToUploadChunk(UploadFailureReason::tooManyRequests);
    failedEvent.attempt = 2;
    auto commands = run(policy, event(failedEvent));
    // The chunking worker is released before the report that may start the retry.
    EXPECT_EQ(describe(commands), (std::vector<std::string>{"AbortChunkedUploadCommand:U#1", "RemoveChunkCommand:U#1",
                                                            "FinishChunkedUploadCommand:U", "ReportUploadFailedCommand:U"}));
    EXPECT_EQ(commands[3]->as<ReportUploadFailedCommand>()->reason, UploadFailureReason::tooManyRequests);

    // A failure before the session started (the version file could not be read) still frees the slot.
    ChunkedUploadFailedEvent early;
    early.id = "V", early.reason = ChunkedUploadFailureReason::unableToReadFile({2, "gone"}), early.cloudPath = "/b", early.versionPath = "/vb";
    EXPECT_EQ(describe(run(policy, event(early))), (std::vector<std::string>{"FinishChunkedUploadCommand:V", "ReportUploadFailedCommand:V"}));
}

// A new file's removal stops its chunks as requests to be let answer, and the last chunk's late success
// is reported once, so that what it made is deleted; after any other abort a late success reports nothing.
TEST(ChunkedUploadPolicy, ARemovalsAbortLetsTheLastChunkAnswerAndReportsItsSuccess)
{
    for (const bool removal : {true, false}) {
        SCOPED_TRACE(removal ? "a removal" : "another abort");
        ChunkedUploadPolicy policy;
        ChunkedUploadStartedEvent started;
        started.id = "U", started.numberOfChunks = 1, started.versionPath = "/v", started.cloudPath = "/Docs/new.bin", started.attempt = 1;
        run(policy, event(started));
        UploadingChunkProgressChangedEvent progress;
        progress.id = "U", progress.chunk = UploadChunk{"/v_1", 1, std::nullopt, true, "c"}, progress.bytesSent = 5, progress.bytesToSend = 5;
        progress.attempt = 1;
        run(policy, event(progress));
        UploadAbortedEvent aborted;
        aborted.id = "U", aborted.cloudPath = "/Docs/new.bin", aborted.versionPath = "/v";
        if (removal)
            aborted.removal = true;
        auto commands = run(policy, event(aborted));
        ASSERT_EQ(describe(commands), (std::vector<std::string>{"AbortChunkedUploadCommand:U#1", "RemoveChunkCommand:U#1",
                                                                "FinishChunkedUploadCommand:U"}));
        EXPECT_EQ(commands[0]->as<AbortChunkedUploadCommand>()->removal, removal);
        ChunkedUploadSucceededEvent late;
        late.id = "U", late.payload = {std::string("g"), "made-late", std::nullopt}, late.attempt = 1;
        auto reported = run(policy, event(late));
        if (!removal) {
            EXPECT_TRUE(reported.empty());
            continue;
        }
        ASSERT_EQ(describe(reported), (std::vector<std::string>{"ReportUploadSuceededCommand:U"}));
        const auto* success = reported[0]->as<ReportUploadSuceededCommand>();
        EXPECT_EQ(success->cloudPath, "/Docs/new.bin");
        EXPECT_EQ(success->payload.entryId, "made-late");
        EXPECT_TRUE(run(policy, event(late)).empty());  // once
    }
}

TEST(ChunkedUploadAggregate, JudgesChunkAnswers)
{
    auto detector = makeUploadFailureDetectorGroup();
    auto handle = [&](std::vector<cqrs::EventPtr> history, cqrs::CommandPtr c) {
        ChunkedUploadAggregate aggregate(detector);
        for (const auto& e : history)
            aggregate.apply(e);
        cqrs::EventPtr published;
        EXPECT_TRUE(aggregate.handle(c, [&](const cqrs::EventPtr& e) -> Status {
            published = e;
            return {};
        }));
        return published;
    };
    ChunkedUploadStartedEvent started;
    started.id = "U", started.numberOfChunks = 5;
    ChunkedUploadSessionEstablishedEvent session;
    session.id = "U", session.uploadId = "S";
    ReportChunkPreparedCommand prepared;
    prepared.id = "U", prepared.number = 3, prepared.checksum = "c", prepared.chunkPath = "/v_3";
    EXPECT_EQ(handle({}, command(prepared))->as<ChunkedUploadFailedEvent>()->reason, ChunkedUploadFailureReason::unableToStartSession());
    // Before the session exists a chunk keeps its number and has no session id.
    auto early = handle({event(started)}, command(prepared))->as<PreparingChunkSucceededEvent>()->chunk;
    EXPECT_EQ(early.number, 3);
    EXPECT_FALSE(early.uploadId);
    EXPECT_FALSE(early.isLast);
    prepared.number = 5;
    auto last = handle({event(started), event(session)}, command(prepared))->as<PreparingChunkSucceededEvent>()->chunk;
    EXPECT_TRUE(last.isLast);
    EXPECT_EQ(last.uploadId, "S");

    struct Case {
        UploadChunk chunk;
        int status;
        std::map<std::string, std::string> headers;
        nlohmann::json body;
        std::string expectedKind;
        std::optional<ChunkedUploadFailureReason> reason;
    };
    auto ok = std::map<std::string, std::string>{{"x-orvane-chunk-sha512-checksum", "c"}, {"x-orvane-upload-id", "S"}};
    Case cases[] = {
        {{"/v_1", 1, std::nullopt, false, "c"}, 200, ok, {}, "ChunkedUploadSessionEstablishedEvent", std::nullopt},
        {{"/v_1", 1, std::nullopt, false, "c"}, 200, {{"X-Orvane-Chunk-Sha512-Checksum", "c"}}, {}, "ChunkedUploadFailedEvent",
         ChunkedUploadFailureReason::unableToStartSession()},
        {{"/v_2", 2, "S", false, "c"}, 200, {{"X-Orvane-Chunk-Sha512-Checksum", "C"}}, {}, "ChunkedUploadFailedEvent",
         ChunkedUploadFailureReason::invalidChecksum()},
        // An empty local checksum never matches, not even an empty header.
        {{"/v_2", 2, "S", false, ""}, 200, {{"X-Orvane-Chunk-Sha512-Checksum", ""}}, {}, "ChunkedUploadFailedEvent",
         ChunkedUploadFailureReason::invalidChecksum()},
        {{"/v_2", 2, "S", false, "c"}, 304, ok, {}, "ChunkedUploadFailedEvent",
         ChunkedUploadFailureReason::unableToUploadChunk(UploadFailureReason::unknownIssue)},
        {{"/v_2", 2, "S", false, "c"}, 503, ok, {}, "ChunkedUploadFailedEvent",
         ChunkedUploadFailureReason::unableToUploadChunk(UploadFailureReason::internalServerError)},
        {{"/v_2", 2, "S", false, "c"}, 200, ok, {}, "UploadingChunkSucceededEvent", std::nullopt},
        {{"/v_5", 5, "S", true, "c"}, 200, ok, {{"latest_entry_id", 5}, {"entry_id", "E"}}, "ChunkedUploadSucceededEvent", std::nullopt},
        {{"/v_5", 5, "S", true, "c"}, 200, ok, nlohmann::json::object(), "ChunkedUploadFailedEvent",
         ChunkedUploadFailureReason::unableToUploadChunk(UploadFailureReason::unknownIssue)},
    };
    for (const auto& c : cases) {
        ReportChunkUploadSucceededCommand answer;
        answer.id = "U", answer.chunk = c.chunk, answer.cloudPath = "/a", answer.responseJSON = c.body;
        answer.response = HttpResponse{c.status, c.headers};
        auto published = handle({event(started)}, command(answer));
        ASSERT_TRUE(published);
        EXPECT_EQ(published->kindName(), c.expectedKind) << c.chunk.number << " " << c.status;
        if (c.reason) {
            EXPECT_EQ(published->as<ChunkedUploadFailedEvent>()->reason, *c.reason) << c.chunk.number << " " << c.status;
        }
        if (auto success = published->as<ChunkedUploadSucceededEvent>()) {
            EXPECT_EQ(success->payload.entryId, "E");
        }
    }
}

TEST(UploadFailureDetectors, ChainAnswersTheFirstReason)
{
    auto group = makeUploadFailureDetectorGroup();
    struct Case {
        std::string path;
        std::optional<nlohmann::json> body;
        std::optional<HttpResponse> response;
        std::optional<UploadFailureReason> reason;
    };
    Case cases[] = {
        {"/a", std::nullopt, std::nullopt, UploadFailureReason::noConnection},
        {"/a", std::nullopt, HttpResponse{429, {}}, UploadFailureReason::tooManyRequests},
        {"/a", std::nullopt, HttpResponse{520, {}}, std::nullopt},
        {"/a.gdoc", std::nullopt, HttpResponse{409, {}}, UploadFailureReason::googleDocFile},
        {"/a", nlohmann::json{{"errors", {{{"code", "PERMISSION_DENIED"}}}}}, HttpResponse{403, {}}, UploadFailureReason::permissionDenied},
        {"/a", nlohmann::json{{"errors", {{{"x", 1}}, {{"code", "PERMISSION_DENIED"}}}}}, HttpResponse{403, {}}, std::nullopt},
        {"/a", std::nullopt, HttpResponse{403, {{"x-orvane-errorcode", "prohibited"}}}, UploadFailureReason::permissionDenied},
        {"/a", std::nullopt, HttpResponse{403, {{"X-Orvane-ErrorCode", "fileLocked"}}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(group->detectFailure({c.path, c.body, c.response, std::nullopt}), c.reason) << c.path;
}

// The versioning rules as a table of event sequences.
struct VersioningStep {
    cqrs::EventPtr event;
    std::vector<std::string> commands;
};

cqrs::EventPtr prepared(const std::string& id, const std::string& path, std::int64_t size = 10)
{
    UploadPreparedEvent e;
    e.id = id, e.cloudPath = path, e.versionPath = "/v/" + id, e.attributes = sized(size);
    return event(std::move(e));
}

cqrs::EventPtr ready(const std::string& id, std::optional<double> delay = std::nullopt)
{
    UploadReadyEvent e;
    e.id = id, e.modifiedDate = dateFromSecondsSince1970(2000), e.delay = delay;
    return event(std::move(e));
}

cqrs::EventPtr finished(const std::string& id, const std::string& path, UploadResult result)
{
    UploadFinishedEvent e;
    e.id = id, e.cloudPath = path, e.versionPath = "/v/" + id, e.result = std::move(result);
    return event(std::move(e));
}

void runSteps(const std::vector<VersioningStep>& steps)
{
    UploadVersioningPolicy policy;
    for (std::size_t index = 0; index < steps.size(); ++index)
        EXPECT_EQ(describe(run(policy, steps[index].event)), steps[index].commands) << "step " << index;
}

TEST(UploadVersioningPolicy, VersionsOfOnePathGoOneAtATimeOldestFirst)
{
    using V = std::vector<std::string>;
    runSteps({
        {prepared("A", "/d/f.txt"), V{}},
        {prepared("B", "/D/F.txt"), V{}},
        {ready("B"), V{}},  // not first
        {ready("A"), V{"ValidateUploadCommand:A"}},
        {prepared("C", "/d/f.txt"), V{}},
        {ready("C"), V{}},
        {finished("A", "/d/f.txt", UploadResult::succeeded({std::nullopt, "E", std::nullopt})),
         V{"ChangeUploadVersionCommand:B", "ChangeUploadVersionCommand:C", "ValidateUploadCommand:B"}},
        {finished("B", "/d/f.txt", UploadResult::failed(UploadFailureReason::noConnection)),
         V{"RemoveUploadVersionCommand:B", "ValidateUploadCommand:C"}},
        {finished("C", "/d/f.txt", UploadResult::failed(UploadFailureReason::noConnection)), V{}},
        {[] {
             UploadRetryRequestedEvent e;
             e.id = "/d/f.txt", e.cloudPath = "/d/f.txt";
             return event(e);
         }(),
         V{"ValidateUploadCommand:C"}},
    });
}

TEST(UploadVersioningPolicy, DelaysCancelsMovesAndBusyMarks)
{
    using V = std::vector<std::string>;
    auto cancelled = [](const std::string& path, CancelUploadOptions options) {
        UploadCancelledEvent e;
        e.id = path, e.cloudPath = path, e.options = options;
        return event(e);
    };
    auto fileMoved = [](const std::string& from, const std::string& to) {
        FileMovedEvent e;
        e.id = from, e.sourcePath = from, e.targetPath = to;
        return event(e);
    };
    runSteps({
        {prepared("A", "/d/a.txt", 0), V{}},
        {ready("A", 30.0), V{"DelayUploadCommand:A"}},
        {prepared("B", "/d/a.txt", 5), V{}},
        {ready("B"), V{"RemoveUploadVersionCommand:A", "ValidateUploadCommand:B"}},
        {prepared("C", "/d/a.txt", 0), V{}},
        // Cancelling the empty versions leaves the busy mark of B.
        {cancelled("/d/a.txt", CancelUploadOptions::emptyFiles()), V{"RemoveUploadVersionCommand:C"}},
        // A rename in the same folder moves versions only; a move to another folder asks for a retry.
        {fileMoved("/d/a.txt", "/d/b.txt"), V{"MoveUploadVersionCommand:B"}},
        {prepared("X", "/e/b.txt"), V{}},
        // The versions a move replaces at its target are removed.
        {fileMoved("/d/b.txt", "/e/b.txt"), V{"RemoveUploadVersionCommand:X", "MoveUploadVersionCommand:B", "RetryUploadCommand:/e/b.txt"}},
    });
    // Cancelling the version in flight clears the busy mark; its late finish starts nothing twice.
    UploadVersioningPolicy policy;
    run(policy, prepared("A", "/p.txt"));
    run(policy, ready("A"));
    ASSERT_TRUE(policy.uploadingVersion("/p.txt"));
    run(policy, prepared("B", "/p.txt"));
    run(policy, cancelled("/p.txt", CancelUploadOptions::nonEmptyFiles()));
    EXPECT_FALSE(policy.uploadingVersion("/p.txt"));
    auto missing = policy.run(ready("B"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error().code, kNoPreparedVersionFound);
    UploadRetryRequestedEvent retry;
    retry.id = "/nothing", retry.cloudPath = "/a/b.txt";
    auto none = policy.run(event(retry));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().localizedDescription(), "No version to upload found for /a/b.txt");
}

// A file saved twice (an append, then a save through a swap name renamed over it) and moved to another
// folder while both versions wait: the move's retry sends the newest save first. Once the cloud holds it,
// the older save is dropped: sent after it, it replaced the newer bytes in the cloud (and, resumed after a
// kill, in the mount too). A version prepared after the one sent still goes, over the new entry.
TEST(UploadVersioningPolicy, AnOlderSaveIsDroppedOnceTheRetryAfterAMoveSentTheNewerOne)
{
    using V = std::vector<std::string>;
    auto fileMoved = [](const std::string& from, const std::string& to) {
        FileMovedEvent e;
        e.id = from, e.sourcePath = from, e.targetPath = to;
        return event(e);
    };
    runSteps({
        {prepared("Append", "/w3/b5.bin", 63'267), V{}},
        {prepared("Save", "/w3/b5.bin", 1'180), V{}},
        {fileMoved("/w3/b5.bin", "/shared/img6/log4.bin"),
         V{"MoveUploadVersionCommand:Append", "MoveUploadVersionCommand:Save", "RetryUploadCommand:/shared/img6/log4.bin"}},
        {[] {
             UploadRetryRequestedEvent e;
             e.id = "/shared/img6/log4.bin", e.cloudPath = "/shared/img6/log4.bin";
             return event(e);
         }(),
         V{"ValidateUploadCommand:Save"}},
        {prepared("Later", "/shared/img6/log4.bin", 900), V{}},
        {finished("Save", "/shared/img6/log4.bin", UploadResult::succeeded({std::nullopt, "E", std::nullopt})),
         V{"RemoveUploadVersionCommand:Append", "ChangeUploadVersionCommand:Later"}},
        // The save prepared after the one sent goes on as usual.
        {ready("Later"), V{"ValidateUploadCommand:Later"}},
    });
}

// A file moved after its upload's answer came: the end names the path the request went to, while the
// version and the mark of the one in flight were moved to the new path. The end is the moved version's:
// the next save of the new path is sent, and a later one after it, where the mark once stayed for good.
TEST(UploadVersioningPolicy, TheEndOfAVersionMovedAfterItsAnswerHandsTheNewPathOn)
{
    using V = std::vector<std::string>;
    auto fileMoved = [](const std::string& from, const std::string& to) {
        FileMovedEvent e;
        e.id = from, e.sourcePath = from, e.targetPath = to;
        return event(e);
    };
    UploadVersioningPolicy policy;
    run(policy, prepared("A", "/d/report.md"));
    run(policy, ready("A"));
    ASSERT_TRUE(policy.uploadingVersion("/d/report.md"));
    EXPECT_EQ(describe(run(policy, fileMoved("/d/report.md", "/d/data.md"))), V{"MoveUploadVersionCommand:A"});
    EXPECT_EQ(describe(run(policy, finished("A", "/d/report.md", UploadResult::succeeded({std::nullopt, "E", std::nullopt})))), V{});
    EXPECT_FALSE(policy.uploadingVersion("/d/data.md"));
    EXPECT_TRUE(policy.versions("/d/data.md").empty());
    run(policy, prepared("B", "/d/data.md"));
    EXPECT_EQ(describe(run(policy, ready("B"))), V{"ValidateUploadCommand:B"});
}

// A file renamed as its upload's check runs: the check answers under the old name after the move has
// taken the version to the new one. The upload is enqueued under the new name (the version is found by
// its id), where it was once dropped ("No prepared version found") and the save never reached the cloud;
// a check that refuses the version hands the new name on to the file's next save.
TEST(UploadVersioningPolicy, AVersionMovedBetweenItsCheckAndItsEnqueueIsSentUnderTheNewName)
{
    using V = std::vector<std::string>;
    auto fileMoved = [](const std::string& from, const std::string& to) {
        FileMovedEvent e;
        e.id = from, e.sourcePath = from, e.targetPath = to;
        return event(e);
    };
    struct Case {
        const char* name;
        bool passes;
    };
    for (const auto& c : {Case{"passed", true}, Case{"refused", false}}) {
        SCOPED_TRACE(c.name);
        UploadVersioningPolicy policy;
        run(policy, prepared("A", "/d/a.txt"));
        EXPECT_EQ(describe(run(policy, ready("A"))), V{"ValidateUploadCommand:A"});
        EXPECT_EQ(describe(run(policy, fileMoved("/d/a.txt", "/d/b.txt"))), V{"MoveUploadVersionCommand:A"});
        cqrs::EventPtr checked;
        if (c.passes) {
            UploadValidatedEvent e;
            e.id = "A", e.cloudPath = "/d/a.txt", e.versionPath = "/v/A", e.attributes = sized(10);
            checked = event(std::move(e));
        } else {
            UploadInvalidatedEvent e;
            e.id = "A", e.cloudPath = "/d/a.txt", e.reason = UploadValidationFailureReason::noContents, e.attributes = sized(10);
            checked = event(std::move(e));
        }
        auto answer = run(policy, checked);
        if (c.passes) {
            EXPECT_EQ(describe(answer), V{"EnqueueUploadCommand:A"});
            if (answer.size() == 1 && answer.front()->as<EnqueueUploadCommand>()) {
                EXPECT_EQ(answer.front()->as<EnqueueUploadCommand>()->cloudPath, "/d/b.txt");
                EXPECT_EQ(answer.front()->as<EnqueueUploadCommand>()->versionPath, "/v/A");
            }
            continue;
        }
        EXPECT_EQ(describe(answer), V{});
        EXPECT_FALSE(policy.uploadingVersion("/d/b.txt"));
        run(policy, prepared("B", "/d/b.txt"));
        EXPECT_EQ(describe(run(policy, ready("B"))), V{"ValidateUploadCommand:B"});
    }
}

TEST(UploadVersioningPolicy, FolderRemovalAndMoveAreCaseInsensitiveAndNested)
{
    UploadVersioningPolicy policy;
    run(policy, prepared("A", "/d/x.txt"));
    run(policy, prepared("B", "/D/sub/y.txt"));
    run(policy, prepared("C", "/Dx/z.txt"));
    DirectoryMovedEvent moved;
    moved.id = "/d", moved.sourcePath = "/D", moved.targetPath = "/b";
    EXPECT_EQ(run(policy, event(moved)).size(), 2u);
    EXPECT_EQ(policy.versions("/b/sub/y.txt").size(), 1u);
    DirectoryRemovedEvent removed;
    removed.id = "/b", removed.path = "/B";
    EXPECT_EQ(describe(run(policy, event(removed))).size(), 2u);
    EXPECT_EQ(policy.versions("/Dx/z.txt").size(), 1u);
}

// A file renamed or moved at once after its close is gone from its old name when its preparation reads
// it. The move that follows the failure prepares it again under the new name, once, for the same cloud
// entry; a file that moves on or goes while that second preparation runs is followed.
TEST(UploadVersioningPolicy, APreparationThatMissedItsMovedFileIsMadeAgainUnderTheNewNameOnce)
{
    auto preparationFailed = [](const std::string& id, const std::string& path) {
        UploadPreparationFailedEvent e;
        e.id = id, e.cloudPath = path, e.reason.base = UploadPreparationFailureReason::Case::unableToFetchAttributes;
        e.groupId = "G", e.entryId = "E-" + id;
        return event(e);
    };
    auto fileMoved = [](const std::string& from, const std::string& to) {
        FileMovedEvent e;
        e.id = from, e.sourcePath = from, e.targetPath = to;
        return event(e);
    };
    auto folderMoved = [](const std::string& from, const std::string& to) {
        DirectoryMovedEvent e;
        e.id = from, e.sourcePath = from, e.targetPath = to;
        return event(e);
    };
    auto removed = [](const std::string& path) {
        FileRemovedEvent e;
        e.id = path, e.path = path;
        return event(e);
    };
    // The one preparation a list of commands holds.
    auto preparationIn = [](const Commands& commands) -> std::optional<PrepareUploadCommand> {
        if (commands.size() != 1 || !commands[0]->as<PrepareUploadCommand>())
            return std::nullopt;
        return *commands[0]->as<PrepareUploadCommand>();
    };
    UploadVersioningPolicy policy;

    // Renamed in its folder: prepared again under the new name with the entry it was to update, once.
    EXPECT_TRUE(run(policy, preparationFailed("A", "/d/draft.txt")).empty());
    auto again = preparationIn(run(policy, fileMoved("/D/Draft.txt", "/d/saved.txt")));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cloudPath, "/d/saved.txt");
    EXPECT_EQ(again->groupId, "G");
    EXPECT_EQ(again->entryId, "E-A");
    EXPECT_NE(again->id, "A");
    EXPECT_TRUE(run(policy, fileMoved("/d/draft.txt", "/d/other.txt")).empty());
    EXPECT_TRUE(run(policy, prepared(again->id, "/d/saved.txt")).empty());
    EXPECT_EQ(policy.versions("/d/saved.txt").size(), 1u);

    // Moved on while prepared again: the failure or the copy is followed by the move, told again, which
    // prepares it again or moves its version.
    run(policy, preparationFailed("B", "/d/b1.txt"));
    auto second = preparationIn(run(policy, fileMoved("/d/b1.txt", "/d/b2.txt")));
    ASSERT_TRUE(second);
    EXPECT_TRUE(run(policy, fileMoved("/d/b2.txt", "/e/b3.txt")).empty());
    EXPECT_EQ(describe(run(policy, preparationFailed(second->id, "/d/b2.txt"))), std::vector<std::string>{"MoveFileCommand:/d/b2.txt"});
    auto third = preparationIn(run(policy, fileMoved("/d/b2.txt", "/e/b3.txt")));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->cloudPath, "/e/b3.txt");
    EXPECT_EQ(third->entryId, "E-" + second->id);
    EXPECT_TRUE(run(policy, fileMoved("/e/b3.txt", "/e/b4.txt")).empty());
    auto moveAfterCopy = run(policy, prepared(third->id, "/e/b3.txt"));
    ASSERT_EQ(moveAfterCopy.size(), 1u);
    ASSERT_TRUE(moveAfterCopy[0]->as<MoveFileCommand>());
    EXPECT_EQ(moveAfterCopy[0]->as<MoveFileCommand>()->targetPath, "/e/b4.txt");

    // A folder moved above the file does the same.
    run(policy, preparationFailed("C", "/f/x.txt"));
    auto inFolder = preparationIn(run(policy, folderMoved("/F", "/g")));
    ASSERT_TRUE(inFolder);
    EXPECT_EQ(inFolder->cloudPath, "/g/x.txt");

    // Removed: nothing is prepared again, and a copy made meanwhile is given up.
    run(policy, preparationFailed("D", "/h/gone.txt"));
    run(policy, removed("/h/gone.txt"));
    EXPECT_TRUE(run(policy, fileMoved("/h/gone.txt", "/h/back.txt")).empty());
    run(policy, preparationFailed("F", "/h/late.txt"));
    auto late = preparationIn(run(policy, fileMoved("/h/late.txt", "/h/later.txt")));
    ASSERT_TRUE(late);
    run(policy, removed("/h/later.txt"));
    EXPECT_EQ(describe(run(policy, prepared(late->id, "/h/later.txt"))), std::vector<std::string>{"RemoveUploadVersionCommand:" + late->id});
    EXPECT_TRUE(policy.versions("/h/later.txt").empty());

    // A newer preparation of the path takes the place of one that failed.
    run(policy, preparationFailed("G", "/k/y.txt"));
    run(policy, prepared("H", "/k/y.txt"));
    EXPECT_EQ(describe(run(policy, fileMoved("/k/y.txt", "/k/z.txt"))), std::vector<std::string>{"MoveUploadVersionCommand:H"});
}

// Preparations that found no room in the upload cache: when the room comes back for each of them, the
// file is prepared again only for the one its file still waits for, under the file's name and cloud entry
// as they are now; a preparation cancelled by a rewrite, replaced by a newer one or moved away is not sent
// again, and room reported twice prepares nothing twice.
TEST(UploadVersioningPolicy, RoomForAFullUploadCachePreparesEachFileOnceAsItIsNow)
{
    auto noRoom = [](const std::string& id, const std::string& path, std::optional<std::string> entryId) {
        UploadPreparationFailedEvent e;
        e.id = id, e.cloudPath = path, e.reason.base = UploadPreparationFailureReason::Case::unableToCopyFile;
        e.reason.details.code = ENOSPC;
        e.entryId = std::move(entryId);
        return event(e);
    };
    auto room = [](const std::string& id, const std::string& path) {
        UploadCacheRoomEvent e;
        e.id = id, e.cloudPath = path;
        return event(e);
    };
    auto cancelled = [](const std::string& path) {
        UploadCancelledEvent e;
        e.id = path, e.cloudPath = path, e.options = CancelUploadOptions::all();
        return event(e);
    };
    auto fileMoved = [](const std::string& from, const std::string& to) {
        FileMovedEvent e;
        e.id = from, e.sourcePath = from, e.targetPath = to;
        return event(e);
    };
    auto preparations = [](const Commands& commands) {
        std::vector<PrepareUploadCommand> found;
        for (const auto& c : commands)
            if (auto prepare = c->as<PrepareUploadCommand>())
                found.push_back(*prepare);
        return found;
    };
    UploadVersioningPolicy policy;

    // A save that found no room, rewritten (its upload cancelled) and saved again, without room either.
    run(policy, noRoom("S1", "/d/one.txt", std::nullopt));
    run(policy, cancelled("/d/one.txt"));
    run(policy, noRoom("S2", "/d/one.txt", std::nullopt));
    // Saved twice more without a cancel: the newer preparation is the one the file waits for.
    run(policy, noRoom("T1", "/d/two.txt", "two-entry"));
    run(policy, noRoom("T2", "/d/two.txt", "two-entry"));
    // A cloud file (entry X) that found no room, renamed (prepared again under the new name at once, and
    // still no room), and a new file made under the old name, which found none either.
    run(policy, noRoom("A1", "/d/a.docx", "X"));
    auto atRename = preparations(run(policy, fileMoved("/d/a.docx", "/d/b.docx")));
    ASSERT_EQ(atRename.size(), 1u);
    EXPECT_EQ(atRename[0].cloudPath, "/d/b.docx");
    EXPECT_EQ(atRename[0].entryId, "X");
    run(policy, noRoom(atRename[0].id, "/d/b.docx", "X"));
    run(policy, noRoom("N1", "/d/a.docx", std::nullopt));

    // The room comes back for every one of them, in the order they failed, and a second time.
    struct Made {
        std::string path;
        std::optional<std::string> entryId;
    };
    std::vector<Made> madeAgain;
    for (int round = 0; round < 2; ++round)
        for (const auto& [id, path] : std::vector<std::pair<std::string, std::string>>{
                 {"S1", "/d/one.txt"}, {"S2", "/d/one.txt"}, {"T1", "/d/two.txt"}, {"T2", "/d/two.txt"},
                 {"A1", "/d/a.docx"}, {atRename[0].id, "/d/b.docx"}, {"N1", "/d/a.docx"}})
            for (const auto& prepare : preparations(run(policy, room(id, path)))) {
                EXPECT_NE(prepare.id, id) << "a preparation is made anew, under an id of its own";
                madeAgain.push_back({prepare.cloudPath, prepare.entryId});
            }
    ASSERT_EQ(madeAgain.size(), 4u);
    EXPECT_EQ(madeAgain[0].path, "/d/one.txt");
    EXPECT_EQ(madeAgain[0].entryId, std::nullopt);
    EXPECT_EQ(madeAgain[1].path, "/d/two.txt");
    EXPECT_EQ(madeAgain[1].entryId, "two-entry");
    EXPECT_EQ(madeAgain[2].path, "/d/b.docx");
    EXPECT_EQ(madeAgain[2].entryId, "X");
    EXPECT_EQ(madeAgain[3].path, "/d/a.docx");
    EXPECT_EQ(madeAgain[3].entryId, std::nullopt);

    // A new file uploading when its next save found no room: made again, that save updates the cloud
    // entry the first upload made.
    run(policy, prepared("U1", "/d/new.txt"));
    run(policy, ready("U1"));
    run(policy, noRoom("U2", "/d/new.txt", std::nullopt));
    run(policy, finished("U1", "/d/new.txt", UploadResult::succeeded({std::string("group"), "made", std::nullopt})));
    auto afterUpload = preparations(run(policy, room("U2", "/d/new.txt")));
    ASSERT_EQ(afterUpload.size(), 1u);
    EXPECT_EQ(afterUpload[0].entryId, "made");
    EXPECT_EQ(afterUpload[0].groupId, "group");

    // Room for a file removed or prepared anew meanwhile prepares nothing.
    run(policy, noRoom("R1", "/d/gone.txt", std::nullopt));
    FileRemovedEvent removed;
    removed.id = "/d/gone.txt", removed.path = "/d/gone.txt";
    run(policy, event(removed));
    EXPECT_TRUE(preparations(run(policy, room("R1", "/d/gone.txt"))).empty());
    run(policy, noRoom("P1", "/d/later.txt", std::nullopt));
    run(policy, prepared("P2", "/d/later.txt"));
    EXPECT_TRUE(preparations(run(policy, room("P1", "/d/later.txt"))).empty());
}

}  // namespace
}  // namespace upload
