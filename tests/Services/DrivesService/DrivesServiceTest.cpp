// The drives service's operations over a real drive store: saving, the hand-over of a new token to the
// drives of the same user, removal, mount records, label rules, pending drives across a restart and
// opened-file counts, with the events they fire.
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"

namespace {

// Drives the service through its public operations with a real store and a recording sync engine
// and event listener in place of the outer world. Each test saves drives through ServiceWorld,
// performs an operation, and compares the service's state with the recorded events and engine
// calls. Work and events run on queues, so a test calls settle() before it reads events. restart()
// puts a new service over the same store, files and bus, which shows what was really persisted,
// while the recordings carry on across it.
class RecordingListener final : public OVEventListener {
public:
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    // Matches by dynamic cast, so an event of a derived type counts as well. The result keeps the
    // order of arrival, which lets a test skip earlier events by index.
    template <typename Event>
    std::vector<std::shared_ptr<const Event>> eventsOf() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<const Event>> found;
        for (const auto& event : m_events)
            if (auto typed = std::dynamic_pointer_cast<const Event>(event))
                found.push_back(typed);
        return found;
    }
    std::vector<std::string> names() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> names;
        // typeid of the dereferenced event gives its dynamic type, so the names are those of the
        // concrete events, in firing order.
        for (const auto& event : m_events)
            names.push_back(OVEventType::nameOf(typeid(*event)));
        return names;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const OVEvent>> m_events;
};

// Sync engine double that notes each call as a verb and the drive's name, such as "stop Work". It
// answers inside the call itself, so no extra waiting is needed for the engine. The list is locked
// because the service may call from its own queue while a test reads.
class RecordingSyncManager final : public DKDesktopSyncManaging {
public:
    void updateDrive(const Drive& drive, const Token&, const std::string&, Success success, Failure) override
    {
        record("update " + drive.driveName);
        if (success)
            success(nlohmann::json::object());
    }
    // Refuses each removal and leaves the success callback unused, so that a test can show the
    // refusal does not reach the caller of the service.
    void removeDrive(const Drive& drive, Success, Failure failure) override
    {
        record("remove " + drive.driveName);
        if (failure)
            failure(Error::make("test", 1, "engine refused"));
    }
    void mountDrive(const Drive& drive, Success success, Failure) override
    {
        record("start " + drive.driveName);
        if (success)
            success(nlohmann::json{{"ok", true}});
    }
    void unmountDrive(const Drive& drive, Success success, Failure) override
    {
        record("stop " + drive.driveName);
        if (success)
            success(nullptr);
    }
    // Neither recorded nor answered, so calls() does not show triggered syncs.
    void triggerSync(const std::string&, Success, Failure) override {}
    bool isEngineRunning() const override { return true; }
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void record(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Members are initialised in the order of declaration, which matters here: the store opens inside
// the folder and the bus is given the events queue. The folder comes first and is therefore also
// destroyed last.
struct ServiceWorld {
    TestFolder folder;
    std::shared_ptr<DKDriveSettingsStorage> store = openTestStore(folder.path());
    std::shared_ptr<RecordingSyncManager> sync = std::make_shared<RecordingSyncManager>();
    DispatchQueuePtr eventsQueue = DispatchQueue::createSerial("test.events");
    std::shared_ptr<OVListenersDispatcher> bus = OVListenersDispatcher::create(nullptr, eventsQueue);
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    std::shared_ptr<DKDrivesService> service;

    ServiceWorld()
    {
        // No event type is named, so events of different types reach the listener. They arrive on
        // the same serial queue that settle() drains.
        bus->addListener(listener, std::optional<OVEventType>(), std::nullopt, eventsQueue);
        restart();
    }
    // The new service shares nothing in memory with the former one except the collaborators passed
    // here. Drives it knows afterwards were loaded from the store, pending ones from the JSON
    // file.
    void restart()
    {
        DKDrivesService::Collaborators collaborators;
        collaborators.desktopSyncManager = sync;
        collaborators.driveSettingsStorage = store;
        collaborators.pendingDrivesFile = folder.path() / "PendingDrives.json";
        collaborators.listenersDispatcher = bus;
        collaborators.unsyncedContentLocation = folder.path() / "Unsynced";
        service = DKDrivesService::create(collaborators);
        service->start();
    }
    void settle()
    {
        // The order matters: operations may queue events, so they must finish first. The empty
        // block then runs on the serial queue behind those events, and when it returns they have
        // been delivered.
        service->waitForOperations();
        eventsQueue->sync([] {});
    }
    // Saves and waits for the outcome.
    bool save(const std::shared_ptr<Drive>& drive, std::shared_ptr<Token> token)
    {
        std::promise<bool> done;
        service->saveDrive(drive, token, [&] { done.set_value(true); }, [&](const Error&) { done.set_value(false); });
        auto result = done.get_future().get();
        // The outcome can be reported before the events of the save are delivered, so tests may
        // count events as soon as this helper returns.
        settle();
        return result;
    }
};

// Paths follow from the name: "A" gives "/m/A" and "/o/A". Each call makes a new object, so two
// calls with one UUID describe the same drive without sharing state.
std::shared_ptr<Drive> makeDrive(const std::string& name, const std::string& uuid, std::optional<std::uint64_t> userId)
{
    return Drive::make(name, uuid, "/m/" + name, "/o/" + name, "jo", "acme.orvane.test", "acme.orvane.test", "dev", "", userId);
}

// The defaults agree with makeDrive's usual user 7 and server, so a test spells out only the value
// by which a drive should differ.
std::shared_ptr<Token> makeToken(const std::string& uuid, std::string access, std::string workgroup,
                                 std::optional<std::uint64_t> userId = 7, std::string domain = "acme.orvane.test")
{
    return std::make_shared<Token>(Token{uuid, std::move(access), std::move(domain), "refresh", userId, std::move(workgroup)});
}

}  // namespace

TEST(DrivesService, SaveStoresAnnouncesAndSurvivesRestart)
{
    ServiceWorld world;
    auto drive = makeDrive("Work", "UUID-1", 7);
    ASSERT_TRUE(world.save(drive, makeToken("UUID-1", "a1", "wg")));
    EXPECT_EQ(world.service->loadedDrives().size(), 1u);
    EXPECT_EQ(world.listener->eventsOf<DrivesServiceUpdatedDriveEvent>().size(), 1u);
    EXPECT_EQ(world.listener->eventsOf<DrivesServiceSavedDriveEvent>().size(), 1u);
    // One save leads to exactly one engine update.
    EXPECT_EQ(world.sync->calls(), std::vector<std::string>{"update Work"});

    // A new cloud start path is announced; a drive of the same name but another UUID leaves the map only.
    auto moved = makeDrive("Work", "UUID-1", 7);
    // Changed on a separate object: altering the drive saved before could also change what the
    // service compares against.
    moved->cloudStartPath = "/Team";
    ASSERT_TRUE(world.save(moved, makeToken("UUID-1", "a1", "wg")));
    // The count covers both saves, so the first one, with an empty start path, announced nothing.
    EXPECT_EQ(world.listener->eventsOf<DrivesServiceCloudStartPathUpdatedEvent>().size(), 1u);
    ASSERT_TRUE(world.save(makeDrive("Work", "UUID-2", 7), makeToken("UUID-2", "a2", "other")));
    // UUID-2 took the place of UUID-1 in the map, since both are labelled "Work".
    EXPECT_EQ(world.service->loadedDrives().size(), 1u);

    world.restart();
    // Loading reads the store, where both drives are still kept, so the shared name does not hide
    // either of them now.
    EXPECT_EQ(world.service->loadedDrives().size(), 2u);
    EXPECT_EQ(world.service->loadedDrive("UUID-1")->cloudStartPath, "/Team");
}

// A new token goes to the other drives of the same user and workgroup signed in to the same server (its
// domain, in any letter case), and never to a drive of another server that answers the same ids.
TEST(DrivesService, NewTokenReachesOnlyDrivesOfTheSameUserWorkgroupAndServer)
{
    ServiceWorld world;
    ASSERT_TRUE(world.save(makeDrive("A", "UUID-A", 7), makeToken("UUID-A", "old", "wg")));
    ASSERT_TRUE(world.save(makeDrive("B", "UUID-B", 7), makeToken("UUID-B", "old", "wg")));
    // Same user id and workgroup as A, so only the token's domain sets this drive apart.
    ASSERT_TRUE(world.save(makeDrive("C", "UUID-C", 7), makeToken("UUID-C", "other-old", "wg", 7, "127.0.0.1:8443")));
    ASSERT_TRUE(world.save(makeDrive("D", "UUID-D", 7), makeToken("UUID-D", "old", "elsewhere")));
    ASSERT_TRUE(world.save(makeDrive("E", "UUID-E", std::nullopt), makeToken("UUID-E", "old", "wg", std::nullopt)));
    ASSERT_TRUE(world.save(makeDrive("G", "UUID-G", 7), makeToken("UUID-G", "old", "wg", 7, "ACME.orvane.test")));
    // B's and G's saves found A already holding that access token, and C's server is another: nothing
    // was handed over.
    auto before = world.listener->eventsOf<DrivesServiceTokenChangedEvent>().size();
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(world.service->tokenForDrive(*makeDrive("A", "UUID-A", 7))->accessToken, "old");

    // Of the other drives, B and G match A. C is on another server, D in another workgroup, and E
    // has no user id.
    ASSERT_TRUE(world.save(makeDrive("A", "UUID-A", 7), makeToken("UUID-A", "new", "wg")));
    auto changed = world.listener->eventsOf<DrivesServiceTokenChangedEvent>();
    // The listener keeps all events since the start, so the new ones begin at index "before".
    ASSERT_EQ(changed.size() - before, 2u);
    // Compared as a set because the order in which the drives receive the token is not part of the
    // rule.
    std::set<std::string> reached{changed[before]->drive->driveUUID, changed[before + 1]->drive->driveUUID};
    EXPECT_EQ(reached, (std::set<std::string>{"UUID-B", "UUID-G"}));
    EXPECT_EQ(world.service->tokenForDrive(*makeDrive("B", "UUID-B", 7))->accessToken, "new");
    EXPECT_EQ(world.service->tokenForDrive(*makeDrive("G", "UUID-G", 7))->accessToken, "new");
    EXPECT_EQ(world.service->tokenForDrive(*makeDrive("D", "UUID-D", 7))->accessToken, "old");
    auto other = world.service->tokenForDrive(*makeDrive("C", "UUID-C", 7));
    EXPECT_EQ(other->accessToken, "other-old");
    // The domain is checked too, since a token handed over whole would have replaced it along with
    // the access token.
    EXPECT_EQ(other->domain, "127.0.0.1:8443");

    // Nor the other way round: the other server's new token stays with its own drive.
    ASSERT_TRUE(world.save(makeDrive("C", "UUID-C", 7), makeToken("UUID-C", "other-new", "wg", 7, "127.0.0.1:8443")));
    // The total has not moved since A's save, so C's new token was announced for no other drive.
    EXPECT_EQ(world.listener->eventsOf<DrivesServiceTokenChangedEvent>().size(), changed.size());
    EXPECT_EQ(world.service->tokenForDrive(*makeDrive("A", "UUID-A", 7))->accessToken, "new");

    // A drive without a user id is associated with no other drive, also not with others without one.
    ASSERT_TRUE(world.save(makeDrive("F", "UUID-F", std::nullopt), makeToken("UUID-F", "fresh", "wg", std::nullopt)));
    // E and F agree in workgroup and server and both lack a user id, yet E keeps its token: two
    // missing ids do not count as equal.
    EXPECT_EQ(world.service->tokenForDrive(*makeDrive("E", "UUID-E", std::nullopt))->accessToken, "old");
}

TEST(DrivesService, RemoveAnswersOnceAndFiresSavedThenRemoved)
{
    ServiceWorld world;
    auto drive = makeDrive("Work", "UUID-1", 7);
    ASSERT_TRUE(world.save(drive, makeToken("UUID-1", "a", "wg")));
    // Counters instead of a promise, because a second answer must be noticed. They are atomic
    // since the callbacks may run on another thread.
    std::atomic<int> successes{0}, failures{0};
    world.service->removeDrive(drive, [&] { ++successes; }, [&](const Error&) { ++failures; });
    world.settle();
    // The engine's later refusal is only logged: the removal is answered once.
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(world.service->loadedDrives().empty());
    auto names = world.listener->names();
    // Must stop the test when it fails: with fewer than two names the unsigned subtraction below
    // would wrap round.
    ASSERT_GE(names.size(), 2u);
    EXPECT_NE(names[names.size() - 2].find("DrivesServiceSavedDriveEvent"), std::string::npos);
    EXPECT_NE(names.back().find("DrivesServiceRemovedDriveEvent"), std::string::npos);

    // Removing a drive that is not loaded succeeds and changes nothing.
    world.service->removeDrive(drive, [&] { ++successes; }, [&](const Error&) { ++failures; });
    world.settle();
    // The counter runs on from the first removal, so 2 means one success for each call.
    EXPECT_EQ(successes, 2);
}

TEST(DrivesService, MountRecordsAtOnceAndOpenedFilesCountOnlyOnMountedDrives)
{
    ServiceWorld world;
    auto drive = makeDrive("Work", "UUID-1", 7);
    ASSERT_TRUE(world.save(drive, makeToken("UUID-1", "a", "wg")));
    auto file = FileState::fileWithPath("/Docs/A.txt", "Editor", VFSType::online);
    // The drive is loaded but not mounted yet, so the opening is refused.
    EXPECT_FALSE(world.service->didOpenFile(file, "UUID-1"));

    world.service->mountDrive(drive, nullptr, nullptr);
    // Asked before settle() on purpose: the mount has to be visible as soon as mountDrive returns.
    // The status of the loaded drive is checked only after the queued work.
    EXPECT_TRUE(world.service->isAnyDriveMounted());
    world.settle();
    EXPECT_TRUE(world.service->loadedDrive("UUID-1")->mountStatus);

    // The three spellings differ in letter case only and must meet in one entry, giving a list of
    // size 1 with opensCount 3.
    for (auto path : {"/Docs/A.txt", "/docs/a.TXT", "/Docs/A.txt"})
        EXPECT_TRUE(world.service->didOpenFile(FileState::fileWithPath(path, "Editor", VFSType::online), "UUID-1"));
    auto online = world.service->openedOnlineFilesForDrive("UUID-1");
    ASSERT_TRUE(online);
    ASSERT_EQ(online->size(), 1u);
    EXPECT_EQ(online->front()->opensCount, 3);
    EXPECT_TRUE(world.service->didOpenFile(FileState::fileWithPath("/DOCS/a.txt", "Sync", VFSType::offline), "UUID-1"));
    EXPECT_EQ(world.service->openedFilesForDrive("UUID-1")->size(), 1u);
    world.settle();
    // Of the four accepted openings, three online and one offline, just one event of this type has
    // come.
    EXPECT_EQ(world.listener->eventsOf<DrivesServiceOpenedOfflineFilesEvent>().size(), 1u);
    // Three closes take the count from 3 to 0, whatever the case of the path. The fourth finds
    // nothing left and must do no harm.
    for (int close = 0; close < 4; ++close)
        world.service->didCloseFile(FileState::fileWithPath("/docs/a.txt", "Editor", VFSType::online), "UUID-1");
    EXPECT_TRUE(world.service->openedOnlineFilesForDrive("UUID-1")->empty());

    world.service->unmountDrive(drive, nullptr, nullptr);
    // As with mounting, the record changes before the queued work is done.
    EXPECT_FALSE(world.service->isAnyDriveMounted());
    world.settle();
    EXPECT_FALSE(world.service->loadedDrive("UUID-1")->mountStatus);
    EXPECT_EQ(world.sync->calls().back(), "stop Work");

    // Unmounting a drive that is not loaded still answers (with failure).
    std::promise<bool> answered;
    // Both callbacks set the promise, so the wait ends either way and the value tells which one
    // ran.
    world.service->unmountDrive(makeDrive("Gone", "UUID-X", 1), [&](const nlohmann::json&) { answered.set_value(true); },
                                [&](const Error&) { answered.set_value(false); });
    EXPECT_FALSE(answered.get_future().get());
}

TEST(DrivesService, LabelsAndPendingDrivesAcrossRestart)
{
    ServiceWorld world;
    ASSERT_TRUE(world.save(makeDrive("Work", "UUID-1", 7), makeToken("UUID-1", "a", "wg")));
    EXPECT_FALSE(world.service->isLabelUnique("WORK"));
    auto loaded = world.service->loadedDrive("UUID-1");
    // The drive passed in is left out of the comparison, so a drive may keep its own label, even
    // in another letter case.
    EXPECT_TRUE(world.service->isLabelUnique("work", loaded.get()));

    OVPendingDriveConfiguration sso;
    sso.isAuthTypeSSO = true;
    // Three refusals: single sign-on, no label, and a label that a saved drive already uses in
    // another case.
    EXPECT_FALSE(world.service->addPendingDrive(sso, "Sso"));
    EXPECT_FALSE(world.service->addPendingDrive({}, std::nullopt));
    EXPECT_FALSE(world.service->addPendingDrive({}, "work"));

    OVPendingDriveConfiguration configuration;
    configuration.username = "ann";
    // Comes back as "/Team/Docs": the double slash collapses, "." drops out, "x" and ".." cancel
    // each other, and the last slash goes.
    configuration.cloudStartPath = "/Team//Docs/./x/../";
    ASSERT_TRUE(world.service->addPendingDrive(configuration, "Team"));
    // A pending drive reserves its label just as a saved one does.
    EXPECT_FALSE(world.service->isLabelUnique("team"));
    world.restart();
    auto pending = world.service->pendingDriveForLabel("TEAM");
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->cloudStartPath, std::optional<std::string>("/Team/Docs"));
    EXPECT_EQ(pending->inputUsername, std::optional<std::string>("ann"));
    EXPECT_EQ(pending->domainUrl(), "Pending...");
    EXPECT_EQ(pending->status(), DriveStatus::disconnected);

    // The id comes from the entry loaded after the restart. The second restart then proves that
    // the removal reached the file, not just memory.
    world.service->removePendingDrive(pending->driveID);
    world.restart();
    EXPECT_TRUE(world.service->loadedPendingDrives().empty());
    world.settle();
    // The listener lived through both restarts, so one event means that neither the refused drives
    // nor the reloading announced an addition.
    EXPECT_EQ(world.listener->eventsOf<PendingDriveAddedEvent>().size(), 1u);
    EXPECT_EQ(world.listener->eventsOf<PendingDriveRemovedEvent>().size(), 1u);
}

// The networking asks the drives service itself for a drive's current token: the stored one, a copy
// that later saves do not change, and none for a drive the store does not hold.
TEST(DrivesService, AnswersTheNetworkingsTokenQuestionsFromTheDriveStore)
{
    ServiceWorld world;
    ASSERT_TRUE(world.save(makeDrive("A", "UUID-A", 7), makeToken("UUID-A", "first", "wg")));
    // Held through the interface, so the questions below go the way the networking asks them.
    std::shared_ptr<DriveTokenProvider> provider = world.service;
    auto token = provider->tokenForDrive(*makeDrive("A", "UUID-A", 7));
    ASSERT_TRUE(token);
    EXPECT_EQ(token->accessToken, "first");
    ASSERT_TRUE(world.save(makeDrive("A", "UUID-A", 7), makeToken("UUID-A", "second", "wg")));
    // The token fetched before the second save still reads "first", so a caller in the middle of a
    // request is not affected by a save.
    EXPECT_EQ(token->accessToken, "first");
    EXPECT_EQ(provider->tokenForDrive(*makeDrive("A", "UUID-A", 7))->accessToken, "second");
    EXPECT_EQ(provider->tokenForDrive(*makeDrive("Z", "UUID-Z", 7)), nullptr);
}
