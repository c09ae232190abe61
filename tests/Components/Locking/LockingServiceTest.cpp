// The application's lock-status service fed by real IPC calls: a daemon's lock forwarder (the peer as the
// daemon runs it) and a plain client send the "locking_" reports over the application's IPC server, the
// drive events come over the event bus, and lock queries not answered by the mirrored statuses go to the
// fake cloud over HTTP on 127.0.0.1.
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "Components/Locking/IPCRequests.h"
#include "Components/Locking/Service/LockingService.h"
#include "FileSystem/Transfers/Locking/FileLocksForwarder.h"
#include "FileSystem/Transfers/Locking/OVLockingGatewayBuilder.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/RecordingLogBackend.h"
#include "Common/Logger/Logger.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace locking;
using nlohmann::json;

namespace {

const FileLockOwner kAnn{"42", "Ann", "Lee", std::string("ann@x.test")};

// Backends to the fake cloud; a new one on every ask, as after a token change.
class FakeCloudBackends final : public OVBackendProvider {
public:
    explicit FakeCloudBackends(std::string baseURL) : m_baseURL(std::move(baseURL)) {}
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override
    {
        auto configuration = std::make_shared<BackendConfiguration>(m_baseURL, HeaderMap{{"User-Agent", "test"}}, BackendType::cloud);
        return BackendFactory::backend(configuration, {}, std::make_shared<Logger>(Logger::Backends{}));
    }
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive&, const SupportToken&) override { return nullptr; }

private:
    const std::string m_baseURL;
};

// Three outcomes: a lock means someone else holds the file, neither lock nor error means nobody
// else does, and an error means the question went unanswered.
struct FetchOutcome {
    std::optional<OVRemoteFileLock> lock;
    std::optional<Error> error;
    // True when the completion ran on another thread after fetchFileLockFor had returned.
    bool afterReturn = false;
};

// Plays the application and the daemon in one process: the forwarder's reports travel through a
// real IPC client and server to the service, and fetch asks the service what it made of them.
class LockingServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder / "root" / "Shared");
        for (const char* name : {"Shared/Plan.docx", "Shared/b.xlsx"})
            std::ofstream(m_folder / "root" / name) << "contents";
        fakecloud::Options options{m_folder / "root"};
        // The IPC server keeps the service (and its backends' connections) until after the cloud stops.
        options.keepAliveTimeout = std::chrono::seconds(1);
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser("bob", "pw", 7);
        // The id D1 has to match the forwarder's, because reports for another drive are not
        // stored.
        m_drive = Drive::make("Drive", "D1", "/tmp/none", "", "ann", "x.test", "x.test", "dev", "/", 1);
        // Until a mount event arrives the service knows no drive: it drops reports and fails
        // queries, so a test calls mount before it relies on either.
        m_service = LockingService::create(std::make_shared<FakeCloudBackends>(m_cloud->baseURL()), m_listeners);
        // The delegate is set before the server starts, so the first call that comes in already
        // finds the service for its prefix.
        m_ipc.dispatcher->setDelegate(m_service, LockingService::kPrefix);
        ASSERT_TRUE(m_ipc.start());
        m_daemon = m_ipc.connectClient();
        ASSERT_TRUE(m_daemon);
        // The daemon's forwarder ignores replies; the test counts them, to know when a report was applied.
        std::weak_ptr<OrvaneDriveClient> weakClient = m_daemon;
        m_forwarder = std::make_shared<FileLocksForwarder>(
            DispatchQueue::createSerial("com.orvane.test.forwarder"),
            [weakClient, replies = m_replies](const std::string& method, const json& params) {
                // The client is held weakly, so a report forwarded after it is gone is dropped. A
                // refused report is not counted, and a wait for its reply then runs out.
                if (auto client = weakClient.lock())
                    client->callMethod(method, params, [replies](const json&) { ++*replies; }, [](const Error&) {});
            },
            "D1");
    }

    void fire(std::shared_ptr<OVEvent> event) { m_listeners->fireEvent(std::move(event)); }
    bool mount()
    {
        fire(std::make_shared<DrivesServiceMountedDriveEvent>(m_drive, nullptr));
        // The event need not have taken effect when fireEvent returns. A drive without a gateway
        // answers with an error, so the first query without one shows that the gateway exists.
        return waitFor([&] { return !fetch("/Shared/none.docx").error; });
    }

    FetchOutcome fetch(const std::string& path, const Drive* drive = nullptr)
    {
        auto done = std::make_shared<std::promise<FetchOutcome>>();
        auto future = done->get_future();
        // The call holds `gate` until it has returned: a completion on another thread reads `returned` only
        // then; one on the calling thread (before the return) is told apart by its thread.
        struct Gate {
            std::mutex mutex;
            bool returned = false;
        };
        auto gate = std::make_shared<Gate>();
        auto caller = std::this_thread::get_id();
        {
            std::lock_guard lock(gate->mutex);
            m_service->fetchFileLockFor(drive ? *drive : *m_drive, path,
                                        [done, gate, caller](std::optional<OVRemoteFileLock> lock, std::optional<Error> error) {
                                            bool afterReturn = false;
                                            // The calling thread already holds the gate, and
                                            // locking a std::mutex twice on one thread is
                                            // undefined, so the thread is compared first. A
                                            // completion on that thread leaves afterReturn false.
                                            if (std::this_thread::get_id() != caller) {
                                                std::lock_guard held(gate->mutex);
                                                afterReturn = gate->returned;
                                            }
                                            done->set_value({std::move(lock), std::move(error), afterReturn});
                                        });
            // Set while the gate is still held, so a waiting completion cannot see false after the
            // call has returned.
            gate->returned = true;
        }
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return {std::nullopt, Error::make("test", 0, "no answer"), false};
        return future.get();
    }
    std::optional<std::string> ownerIdOf(const std::string& path)
    {
        auto outcome = fetch(path);
        // Nobody and an error both come out empty here; where the difference matters, tests look
        // at fetch directly.
        return outcome.lock && outcome.lock->owner() ? std::optional(outcome.lock->owner()->id) : std::nullopt;
    }
    static FileLockStatus remote(const std::string& path, const FileLockOwner& owner,
                                 std::optional<Collaboration> collaboration = std::nullopt)
    {
        return FileLockStatus::locked(FileLock(path, owner, std::move(collaboration)));
    }

    // The order matters for destruction, which runs backwards: the forwarder, the client and the
    // fixture's hold on the service go first, then the cloud, then the IPC server, and last the
    // folder whose path that server was given.
    TemporaryFolder m_folder{"lock-service"};
    TestIPCServer m_ipc{m_folder.path()};
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<OVListenersDispatcher> m_listeners = OVListenersDispatcher::create();
    std::shared_ptr<Drive> m_drive;
    std::shared_ptr<LockingService> m_service;
    std::shared_ptr<OrvaneDriveClient> m_daemon;
    std::shared_ptr<FileLocksForwarder> m_forwarder;
    // Shared with the reply callbacks, so a reply that comes after the test has ended still counts
    // on a live object.
    std::shared_ptr<std::atomic<int>> m_replies = std::make_shared<std::atomic<int>>(0);
};

}  // namespace

TEST_F(LockingServiceTest, TheDaemonsReportsAnswerWhoHoldsADocument)
{
    ASSERT_TRUE(mount());
    m_forwarder->didStoreLockStatus(remote("/Shared/Plan.docx", kAnn, Collaboration{"office", {"i1"}}), "/Shared/Plan.docx",
                                    FileLocksStoragePolicy::accept(), std::chrono::system_clock::now());
    // A reply shows that the service has handled the report; asking earlier could miss it and go
    // to the cloud.
    ASSERT_TRUE(waitFor([&] { return *m_replies == 1; }));
    // The cloud has no lock on this file, so "42" can come only from the report.
    EXPECT_EQ(ownerIdOf("/Shared/Plan.docx"), "42");
    auto held = fetch("/Shared/Plan.docx");
    EXPECT_EQ(held.lock->owner(), FileLockOwnerBridge::fromEngine(kAnn));
    EXPECT_EQ(held.lock->collaboration(), (OVCollaboration{"office", {"i1"}}));
    EXPECT_FALSE(held.error);

    // A folder's statuses keep each item's name, the unlocked ones too; a lock this client holds is nobody
    // else's.
    FileLockStatusesByName byName{
        {"Plan.docx", FileLockStatus::unlocked()},
        {"b.xlsx", FileLockStatus::locked(FileLock("/Shared/b.xlsx", "secret-token", Seconds(360), std::chrono::system_clock::now()))},
        {"c.pptx", remote("/Shared/c.pptx", FileLockOwner{"7", "Bob", "Ray", std::nullopt})}};
    m_forwarder->didStoreLockStatuses(byName, "/Shared", FileLocksStoragePolicy::accept(), std::chrono::system_clock::now());
    ASSERT_TRUE(waitFor([&] { return *m_replies == 2; }));
    EXPECT_EQ(ownerIdOf("/Shared/c.pptx"), "7");
    // The unlocked entry has replaced Ann's lock from the first report, so unlocked files in a
    // folder report matter as much as locked ones.
    EXPECT_EQ(ownerIdOf("/Shared/Plan.docx"), std::nullopt);
    auto own = fetch("/Shared/b.xlsx");
    EXPECT_FALSE(own.lock);
    EXPECT_FALSE(own.error);

    // Cleared: the gateway asks the cloud, where bob holds it now.
    ASSERT_TRUE(m_cloud->setLock("/Shared/Plan.docx", "bob"));
    m_forwarder->didClearRemoteLockStatuses();
    ASSERT_TRUE(waitFor([&] { return *m_replies == 3; }));
    EXPECT_EQ(ownerIdOf("/Shared/Plan.docx"), "7");
}

// A walk of a folder tree reports every file's status, nearly all unlocked: the application's log keeps no
// line per unlocked file at the levels a user's log records (tens of thousands of lines per walk of a large
// tree).
TEST_F(LockingServiceTest, AWalksStatusReportsLeaveNoLinePerFileInTheLog)
{
    ASSERT_TRUE(mount());
    auto recording = std::make_shared<RecordingLogBackend>();
    Logger::sharedLogger()->updateBackends({recording});
    constexpr int kFiles = 40;
    for (int index = 0; index < kFiles; ++index) {
        auto path = "/Shared/walk-" + std::to_string(index) + ".txt";
        m_forwarder->didStoreLockStatus(FileLockStatus::unlocked(), path, FileLocksStoragePolicy::accept(),
                                        std::chrono::system_clock::now());
    }
    // Every report must be answered before the log is read, otherwise a line for a late file would
    // be missed.
    ASSERT_TRUE(waitFor([&] { return *m_replies == kFiles; }));
    // The flush comes before the backends are taken away, since records still queued might
    // otherwise not reach the recorder. The shared logger outlives this test, so the recorder is
    // removed from it again.
    Logger::sharedLogger()->flush();
    Logger::sharedLogger()->updateBackends({});
    // Levels grow with detail, so this covers info and the more severe ones. A debug or verbose
    // line may still name a file.
    for (const auto& record : recording->records())
        EXPECT_FALSE(record.level <= static_cast<int>(LoggingLevel::info) && record.params.dump().find("/Shared/walk-") != std::string::npos)
            << record.message << " " << record.params.dump();
}

TEST_F(LockingServiceTest, CallsAreAnsweredEmptyOrRefusedWithoutStoring)
{
    ASSERT_TRUE(mount());
    // A complete and valid report; the broken cases below change one thing about it, so a refusal
    // has one possible cause.
    auto store = IPCRequests::DidStoreLockStatus{"D1", remote("/Shared/Plan.docx", kAnn), "/Shared/Plan.docx",
                                                 FileLocksStoragePolicy::accept(), std::chrono::system_clock::now()}
                     .toJson();
    // Both helpers take the report by value, so store itself stays whole for the next case.
    auto without = [](json params, const char* key) {
        params.erase(key);
        return params;
    };
    auto with = [](json params, const char* key, json value) {
        params[key] = std::move(value);
        return params;
    };
    struct Case {
        const char* name;
        std::string method;
        json params;
        bool stored;
    };
    // What cannot be decoded is refused: an unknown kind, a missing policy, a timestamp as text. A
    // remote lock without co-editing has to say so with a null collaboration; leaving the member
    // out is an error. A member the service does not know is ignored, and the report is stored.
    const Case cases[] = {
        {"unknown method", "locking_did_forget", store, false},
        {"no policy", IPCRequests::DidStoreLockStatus::kMethod, without(store, "policy"), false},
        {"unknown policy kind", IPCRequests::DidStoreLockStatus::kMethod, with(store, "policy", {{"kind", "sometimes"}}), false},
        {"unknown status kind", IPCRequests::DidStoreLockStatus::kMethod, with(store, "status", {{"kind", "maybe"}}), false},
        {"remote lock without its collaboration member", IPCRequests::DidStoreLockStatus::kMethod,
         with(store, "status", {{"kind", "locked"}, {"lock", {{"path", "/Shared/Plan.docx"}, {"origin", "remote"}, {"owner", kAnn.toJson()}}}}),
         false},
        {"timestamp as text", IPCRequests::DidStoreLockStatus::kMethod, with(store, "timestamp", "now"), false},
        {"another drive", IPCRequests::DidStoreLockStatus::kMethod, with(store, "driveId", "D2"), false},
        {"a future member", IPCRequests::DidStoreLockStatus::kMethod, with(store, "priority", 3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Error> ignored;
        // Called directly, not over IPC, to empty the mirrored statuses, so a lock stored by an
        // earlier case cannot pass for one of this case.
        m_service->didReceiveCall(IPCRequests::DidClearRemoteLockStatuses::kMethod, {{"driveId", "D1"}}, ignored);
        auto reply = callAndWait(*m_daemon, c.method, c.params);
        // A report for a drive that is not mounted is well formed, so it is acknowledged with an
        // empty object like a stored one, but nothing is kept. The reply alone therefore does not
        // show that a status was stored.
        bool decodes = c.stored || std::string(c.name) == "another drive";
        if (decodes) {
            EXPECT_EQ(reply, json::object());
        } else {
            EXPECT_NE(reply, json::object());
        }
        // With nothing stored the query goes to the cloud, where nobody holds the file, so the
        // owner is empty and not "42".
        EXPECT_EQ(ownerIdOf("/Shared/Plan.docx") == "42", c.stored);
    }

    std::optional<Error> error;
    EXPECT_FALSE(m_service->didReceiveCall("locking_did_forget", store, error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, IPCError::kDomain);
    EXPECT_EQ(error->code, IPCError::unknownMethod);
    // Cleared, so that the check after the next call sees that call's error and not this one.
    error.reset();
    EXPECT_FALSE(m_service->didReceiveCall(IPCRequests::DidClearLockStatus::kMethod, nullptr, error));
    EXPECT_TRUE(error) << "no parameters at all";
}

TEST_F(LockingServiceTest, DriveEventsMakeReplaceAndDropTheGateway)
{
    // Before the mount: reports are acknowledged and dropped; queries fail, after the call returned.
    auto store = IPCRequests::DidStoreLockStatus{"D1", remote("/Shared/Plan.docx", kAnn), "/Shared/Plan.docx",
                                                 FileLocksStoragePolicy::accept(), std::chrono::system_clock::now()};
    EXPECT_EQ(callAndWait(*m_daemon, store.kMethod, store.toJson()), json::object());
    auto unknown = fetch("/Shared/Plan.docx");
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->domain, LockingService::kErrorDomain);
    EXPECT_EQ(unknown.error->code, -1);
    EXPECT_EQ(unknown.error->message, "Unknown drive");
    // Even this failure, which needs no cloud query, comes after the call has returned, so the
    // caller is not re-entered from inside it.
    EXPECT_TRUE(unknown.afterReturn);

    ASSERT_TRUE(mount());
    EXPECT_EQ(ownerIdOf("/Shared/Plan.docx"), std::nullopt) << "the report before the mount was dropped";
    EXPECT_EQ(callAndWait(*m_daemon, store.kMethod, store.toJson()), json::object());
    EXPECT_EQ(ownerIdOf("/Shared/Plan.docx"), "42");

    // A token change starts from an empty storage: the cloud answers now.
    fire(std::make_shared<DrivesServiceTokenChangedEvent>(m_drive, nullptr));
    // Nobody holds the file in the cloud, so the owner goes from "42" to empty once the new
    // storage is in use. The event may take effect later, hence the polling.
    ASSERT_TRUE(waitFor([&] { return ownerIdOf("/Shared/Plan.docx") == std::nullopt; }));

    fire(std::make_shared<DrivesServiceUnmountedDriveEvent>(m_drive, nullptr));
    // Dropping the gateway brings back an error for the drive; an empty answer instead would read
    // as nobody holding the file.
    ASSERT_TRUE(waitFor([&] { return fetch("/Shared/Plan.docx").error.has_value(); }));
    EXPECT_TRUE(fetch("/Shared/Plan.docx").afterReturn);
}

// Two users on one cloud: A's daemon gateway locks a document while a program holds it for writing and
// reports the lock to A's application; B's application, which has no report of it, asks the cloud.
TEST(LockingServiceTwoUsers, BsApplicationAnswersThatAHoldsTheDocumentAndAsOwnAnswersNobody)
{
    TemporaryFolder folder{"lock-two-users"};
    std::filesystem::create_directories(folder / "root" / "Shared");
    std::ofstream(folder / "root" / "Shared" / "Plan.docx") << "plan";
    fakecloud::Options options{folder / "root"};
    // With authorization required, the cloud tells the users apart by their tokens, so a lock gets
    // the owner who really asked for it.
    options.requireAuthorization = true;
    options.keepAliveTimeout = std::chrono::seconds(1);
    auto started = fakecloud::FakeCloud::start(options);
    ASSERT_TRUE(started) << started.error();
    auto cloud = std::move(*started);
    cloud->addUser("a", "pw", 11);
    cloud->setUserProfile("a", {"Alice", "Archer", std::string("alice@x.test")});
    cloud->addUser("b", "pw", 12);

    // A backend per user, signed in with that user's token.
    class UserBackends final : public OVBackendProvider {
    public:
        UserBackends(std::string baseURL, std::string token) : m_baseURL(std::move(baseURL)), m_token(std::move(token)) {}
        std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override
        {
            // The token belongs to the provider, not to the drive, so a backend acts as the same
            // user whichever drive is passed in.
            auto configuration = std::make_shared<BackendConfiguration>(
                m_baseURL, HeaderMap{{"User-Agent", "test"}, {"Authorization", "OAUTH oauth_token=" + m_token + ",oauth_version=2.0"}},
                BackendType::cloud);
            return BackendFactory::backend(configuration, {}, std::make_shared<Logger>(Logger::Backends{}));
        }
        std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive&, const SupportToken&) override { return nullptr; }

    private:
        const std::string m_baseURL;
        const std::string m_token;
    };
    auto backendsA = std::make_shared<UserBackends>(cloud->baseURL(), cloud->issueAccessToken("a"));
    auto backendsB = std::make_shared<UserBackends>(cloud->baseURL(), cloud->issueAccessToken("b"));
    // The drive id DA is also given to the forwarder further down; the two have to match for A's
    // service to store the reports.
    auto driveA = Drive::make("A", "DA", "/tmp/none-a", "", "a", "x.test", "x.test", "dev-a", "/", 11);
    auto driveB = Drive::make("B", "DB", "/tmp/none-b", "", "b", "x.test", "x.test", "dev-b", "/", 12);

    // A's application behind its IPC server; A's daemon reports to it through its forwarder.
    TestIPCServer ipc{folder.path()};
    // A and B have separate dispatchers, so mounting one drive does not reach the other user's
    // service.
    auto listenersA = OVListenersDispatcher::create();
    auto applicationA = LockingService::create(backendsA, listenersA);
    ipc.dispatcher->setDelegate(applicationA, LockingService::kPrefix);
    ASSERT_TRUE(ipc.start());
    auto clientA = ipc.connectClient();
    ASSERT_TRUE(clientA);
    // Answered reports that stored a status of the document: the lock is applied once one came back.
    auto reports = std::make_shared<std::atomic<int>>(0);
    auto sent = std::make_shared<std::string>();  // written on the forwarder's serial queue only
    auto forwarder = std::make_shared<FileLocksForwarder>(
        DispatchQueue::createSerial("com.orvane.test.forwarder"),
        [clientA, reports, sent](const std::string& method, const json& params) {
            *sent += params.dump();
            // Other calls may be answered too, and counting those could end the wait below before
            // the lock was applied. The flag is added as 1 or 0, so other replies leave the count
            // as it is.
            bool storesTheDocument = method == IPCRequests::DidStoreLockStatus::kMethod &&
                                     params.dump().find("Plan.docx") != std::string::npos;
            clientA->callMethod(
                method, params, [reports, storesTheDocument](const json&) { *reports += storesTheDocument; },
                [](const Error&) {});
        },
        "DA");
    locking::FileLockingEnvironment environment;
    environment.renewalTimerQueue = DispatchQueue::createSerial("com.orvane.test.renewal");
    // The gateway gets A's backend and A's forwarder: it locks in the cloud as A and tells A's
    // application about it. The process list has one entry, which the cloud keeps with the lock.
    auto daemonA = OVLockingGatewayBuilder::lockingGateway(
        "11", backendsA->backendForDrive(*driveA), [](const std::string&) { return std::vector<std::string>{"LibreOffice"}; },
        forwarder, nullptr, true, environment, locking::Seconds(0));

    auto listenersB = OVListenersDispatcher::create();
    auto applicationB = LockingService::create(backendsB, listenersB);
    listenersA->fireEvent(std::make_shared<DrivesServiceMountedDriveEvent>(driveA, nullptr));
    listenersB->fireEvent(std::make_shared<DrivesServiceMountedDriveEvent>(driveB, nullptr));

    // Simpler than the fixture's fetch: the moment of completion is not under test, so afterReturn
    // is just set to true.
    auto fetch = [](LockingService& service, const Drive& drive, const std::string& path = "/Shared/Plan.docx") {
        auto done = std::make_shared<std::promise<FetchOutcome>>();
        auto future = done->get_future();
        service.fetchFileLockFor(drive, path, [done](std::optional<OVRemoteFileLock> lock, std::optional<Error> error) {
            done->set_value({std::move(lock), std::move(error), true});
        });
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return FetchOutcome{std::nullopt, Error::make("test", 0, "no answer"), false};
        return future.get();
    };
    // Both services need their gateway before the document is locked; otherwise A's service would
    // drop its daemon's report.
    ASSERT_TRUE(waitFor([&] {
        return !fetch(*applicationA, *driveA, "/Shared/none.docx").error && !fetch(*applicationB, *driveB, "/Shared/none.docx").error;
    }));

    // The program opens the document for writing: A's daemon locks it.
    auto locked = std::make_shared<std::promise<bool>>();
    daemonA->lockFile("/Shared/Plan.docx", nullptr,
                      [locked](bool success, std::optional<OVFileLockOwner>, std::optional<Error>) { locked->set_value(success); });
    // Taking the future after the call works, because the promise keeps a value that was set
    // before.
    auto lockedFuture = locked->get_future();
    ASSERT_EQ(lockedFuture.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_TRUE(lockedFuture.get());
    // Checks the state in the cloud first, so a wrong answer for B below points to the query and
    // not to the locking.
    auto held = cloud->lockOf("/Shared/Plan.docx");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->owner, "a");
    EXPECT_EQ(held->applications, "LibreOffice");

    // B's application asks the cloud: Alice Archer holds it.
    auto seenByB = fetch(*applicationB, *driveB).lock;
    ASSERT_TRUE(seenByB);
    ASSERT_TRUE(seenByB->owner());
    EXPECT_EQ(seenByB->owner()->id, "11");
    EXPECT_EQ(seenByB->owner()->firstName, "Alice");
    EXPECT_EQ(seenByB->owner()->lastName, "Archer");
    EXPECT_FALSE(seenByB->collaboration());

    // A's application mirrors its daemon's own lock: nobody else holds it; and the token never crossed.
    ASSERT_TRUE(waitFor([&] { return *reports > 0; }));
    auto seenByA = fetch(*applicationA, *driveA);
    EXPECT_FALSE(seenByA.error);
    EXPECT_FALSE(seenByA.lock);
    EXPECT_EQ(sent->find(held->token), std::string::npos) << "the lock token stays in the daemon";
    // Ends the gateway while the cloud, the forwarder and the IPC connection it uses still exist.
    daemonA.reset();
}
