// The daemon's locking gateway over the backend dispatcher and the fake cloud: lock and unlock requests,
// the lock-token header on modifying requests of a file this client holds, another user's lock, and
// answers while the service is unreachable.
#include <future>

#include "FileSystem/Transfers/Locking/FileLocksForwarder.h"
#include "FileSystem/Transfers/Locking/LockTokenBackendDispatcherMiddleware.h"
#include "FileSystem/Transfers/Locking/OVLockingGatewayBuilder.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "tests/FileSystem/Transfers/TransfersTestSupport.h"

using namespace transfers::test;

namespace {

// The tests drive one gateway through blocking helpers and compare what it answers with what the
// fake cloud recorded. The gateway and the middleware that adds the token header share the
// fixture's dispatcher, so lock requests and uploads take the same path. A LockOutcome carries the
// result of a lock request back from the callback; its default, no success and no owner, also
// stands for a timeout.
struct LockOutcome {
    bool success = false;
    std::optional<OVFileLockOwner> owner;
};

class LockingGatewayTest : public DispatcherFixture {
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The tests also use /Docs/a.txt, which this SetUp does not create; b.txt is the second
        // file, used to show that a lock on one path does not affect another.
        writeCloudFile("Docs/b.txt", "second");
        m_cloud->rescan();
        locking::FileLockingEnvironment environment;
        environment.renewalTimerQueue = DispatchQueue::createSerial("com.orvane.test.renewal");
        auto forwarder = std::make_shared<FileLocksForwarder>(
            DispatchQueue::createSerial("com.orvane.test.forwarder"),
            [this](const std::string& method, const nlohmann::json& params) {
                // The forwarder is given a queue of its own, so messages can arrive while the test
                // thread reads the list.
                std::lock_guard lock(m_mutex);
                m_forwarded.emplace_back(method, params);
            },
            "drive-1");
        // The application name given here is the one the first test expects in the client-app
        // header of the lock request.
        m_gateway = OVLockingGatewayBuilder::lockingGateway(
            "1", m_dispatcher, [](const std::string&) { return std::vector<std::string>{"TextEdit"}; }, forwarder, nullptr,
            true, environment, locking::Seconds(0));
        // The middleware asks the gateway for tokens, so it can be added only once the gateway
        // exists. The gateway already uses this dispatcher, so its own lock requests pass through
        // the middleware as well.
        m_dispatcher->use(std::make_shared<LockTokenBackendDispatcherMiddleware>(m_gateway));
    }
    void TearDown() override
    {
        // The fixture's share of the gateway is given up before the base class tears down what the
        // gateway was built on.
        m_gateway.reset();
        DispatcherFixture::TearDown();
    }
    LockOutcome lock(const std::string& path)
    {
        auto done = std::make_shared<std::promise<LockOutcome>>();
        auto future = done->get_future();
        m_gateway->lockFile(path, nullptr, [done](bool success, std::optional<OVFileLockOwner> owner, std::optional<Error>) {
            done->set_value({success, std::move(owner)});
        });
        // A timeout looks like a refusal without an owner. The test for another user's lock
        // asserts the owner too, so it cannot pass on a timeout.
        if (future.wait_for(kWait) != std::future_status::ready)
            return {};
        return future.get();
    }
    bool unlock(const std::string& path)
    {
        auto done = std::make_shared<std::promise<bool>>();
        auto future = done->get_future();
        m_gateway->unlockFile(path, [done](bool success, std::optional<Error>) { done->set_value(success); });
        // get() is reached only when the future is ready, so a missing answer gives false instead
        // of blocking the test.
        return future.wait_for(kWait) == std::future_status::ready && future.get();
    }
    // Uploads new contents through the dispatcher; answers the lock-token header the cloud received.
    std::optional<std::string> uploadAndReadTokenHeader(const std::string& cloudPath)
    {
        // Earlier requests are forgotten here, so a caller that still needs the recorded lock
        // request must read it before calling this helper.
        m_cloud->clearRequests();
        auto local = writeLocalFile("upload.txt", "new contents");
        auto done = std::make_shared<std::promise<void>>();
        // Success and failure both fulfil the promise, because the helper wants the header that
        // was sent, whatever the cloud answered.
        m_dispatcher->jsonUpload(std::make_shared<FileUploadRequest>(cloudPath, local, "Mon, 01 Jan 2024 00:00:00 GMT", std::nullopt),
                                 nullptr, [done](nlohmann::json, ResponsePtr) { done->set_value(); },
                                 [done](BackendError, ResponsePtr) { done->set_value(); });
        EXPECT_EQ(done->get_future().wait_for(kWait), std::future_status::ready);
        auto recorded = requestsTo("/api/v1/fs-content" + cloudPath);
        // An upload that never arrived and one without the header both give nullopt; this count
        // tells them apart. It is an EXPECT because a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(recorded.size(), 1u);
        return recorded.empty() ? std::nullopt : recorded[0].header("X-Orvane-Lock-Token");
    }
    // The token the cloud granted for the file's lock (the lock request itself asks with an empty one).
    std::string lockTokenGrantedFor(const std::string& cloudPath)
    {
        for (const auto& request : requestsTo("/api/v1/fs" + cloudPath)) {
            auto body = nlohmann::json::parse(request.body, nullptr, false);
            // A body that is not valid JSON parses to a discarded value, which is not an object,
            // so is_object() must come before value(). A lock request that already carries a token
            // makes the helper answer an empty string, which fails the caller's assertion.
            if (body.is_object() && body.value("action", "") == "lock" && !body.value("lock_token", "").empty())
                return {};
        }
        // The token comes from the cloud's own record, not from the gateway, so comparing it with
        // the upload header checks one side against the other.
        auto held = m_cloud->lockOf(cloudPath);
        return held ? held->token : std::string();
    }

    std::vector<std::pair<std::string, nlohmann::json>> forwarded()
    {
        // The list is returned as a copy, so callers can loop over it without holding the mutex.
        std::lock_guard lock(m_mutex);
        return m_forwarded;
    }

    std::shared_ptr<OVLockingGateway> m_gateway;
    std::mutex m_mutex;
    std::vector<std::pair<std::string, nlohmann::json>> m_forwarded;
};

}  // namespace

TEST_F(LockingGatewayTest, ALockedFileCarriesItsTokenOnUploadsUntilUnlocked)
{
    ASSERT_TRUE(lock("/Docs/a.txt").success);
    // The token and the lock request are read before the first upload, since the upload helper
    // clears the recorded requests.
    std::string token = lockTokenGrantedFor("/Docs/a.txt");
    ASSERT_FALSE(token.empty());
    auto lockRequest = requestsTo("/api/v1/fs/Docs/a.txt");
    ASSERT_FALSE(lockRequest.empty());
    EXPECT_EQ(lockRequest[0].header("X-Orvane-Client-App-Name"), "TextEdit");
    // The lock request itself carries no token header: it changes no contents.
    EXPECT_FALSE(lockRequest[0].header("X-Orvane-Lock-Token"));
    // With the fallback "assume unlocked" a missing state would answer false, so true shows that
    // the gateway kept the lock it was granted.
    EXPECT_TRUE(m_gateway->isFileLocked("/Docs/a.txt", MissingLockFallback::assumeUnlocked));
    EXPECT_TRUE(m_gateway->isFileLockedByCurrentUser("/Docs/a.txt", MissingLockFallback::assumeUnlocked));

    EXPECT_EQ(uploadAndReadTokenHeader("/Docs/a.txt"), token);
    // Another file, and a download of the locked one, carry none.
    EXPECT_EQ(uploadAndReadTokenHeader("/Docs/b.txt"), std::nullopt);
    auto done = std::make_shared<std::promise<void>>();
    m_dispatcher->download(std::make_shared<DownloadRequest>("/Docs/a.txt", "1"), 0, 4,
                           [done](Bytes, ResponsePtr) { done->set_value(); },
                           [done](BackendError, ResponsePtr) { done->set_value(); });
    ASSERT_EQ(done->get_future().wait_for(kWait), std::future_status::ready);
    auto downloads = requestsTo("/api/v1/fs-content/Docs/a.txt");
    // The upload of b.txt cleared the record, so the entries found here belong to the download.
    ASSERT_FALSE(downloads.empty());
    EXPECT_FALSE(downloads.back().header("X-Orvane-Lock-Token"));

    ASSERT_TRUE(unlock("/Docs/a.txt"));
    bool sawUnlock = false;
    // Other requests to the same address may be recorded too, so the loop looks for the unlock
    // action in each of them and not at a fixed position.
    for (const auto& request : requestsTo("/api/v1/fs/Docs/a.txt"))
        sawUnlock = sawUnlock || nlohmann::json::parse(request.body, nullptr, false).value("action", "") == "unlock";
    EXPECT_TRUE(sawUnlock);
    EXPECT_EQ(uploadAndReadTokenHeader("/Docs/a.txt"), std::nullopt);

    // The token never reaches the dispatcher's log nor the application.
    m_logger->flush();
    EXPECT_EQ(m_log->text().find(token), std::string::npos);
    // Messages reach the list through the forwarder's queue, perhaps after unlock() has returned,
    // so the test polls for the one it needs before checking them all.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& [method, params] : forwarded())
            if (method == "locking_did_store_lock_status" && params.value("path", "") == "/Docs/a.txt")
                return true;
        return false;
    }));
    for (const auto& [method, params] : forwarded()) {
        EXPECT_EQ(params.value("driveId", ""), "drive-1") << method;
        EXPECT_EQ(params.dump().find(token), std::string::npos) << method;
    }
}

TEST_F(LockingGatewayTest, AFileLockedByAnotherUserNamesTheOwnerAndGivesNoToken)
{
    // Another user holds the file.
    m_cloud->addUser("other", "pw", 2);
    m_cloud->setUserProfile("other", {"Olga", "Ott", std::nullopt});
    // The lock is placed straight in the cloud, so the gateway has no knowledge of it until it
    // asks.
    ASSERT_TRUE(m_cloud->setLock("/Docs/b.txt", "other", "Word"));

    auto outcome = lock("/Docs/b.txt");
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(outcome.owner);
    // The numeric user id 2 given to the cloud comes back as the string "2".
    EXPECT_EQ(outcome.owner->id, "2");
    EXPECT_EQ(outcome.owner->firstName, "Olga");
    EXPECT_EQ(outcome.owner->lastName, "Ott");
    EXPECT_TRUE(m_gateway->isFileLockedByOtherUser("/Docs/b.txt", MissingLockFallback::refreshAndFetch));
    EXPECT_EQ(m_gateway->remoteFileLockOwner("/Docs/b.txt", MissingLockFallback::refreshAndFetch)->id, "2");
    EXPECT_FALSE(m_gateway->isFileLockedByCurrentUser("/Docs/b.txt", MissingLockFallback::refreshAndFetch));
    // The lock is known by now, but it belongs to someone else, so there is no token to hand out.
    EXPECT_EQ(m_gateway->lockToken("/Docs/b.txt", MissingLockFallback::assumeUnlocked, CacheValidation::skip), std::nullopt);
}

// What the engine has in memory answers at once and asks nothing: no state before the lock's status was
// fetched, the other user's lock after it, and without a connection nothing is locked.
TEST_F(LockingGatewayTest, AKnownLockStateAnswersFromMemoryWithoutAsking)
{
    m_cloud->addUser("other", "pw", 2);
    m_cloud->setUserProfile("other", {"Olga", "Ott", std::nullopt});
    ASSERT_TRUE(m_cloud->setLock("/Docs/b.txt", "other", "Word"));
    m_cloud->clearRequests();
    // Even with the fallback "refresh and fetch" this query returns nothing instead of asking the
    // service.
    EXPECT_FALSE(m_gateway->knownLockState("/Docs/b.txt", MissingLockFallback::refreshAndFetch));
    EXPECT_TRUE(m_cloud->requests().empty()) << "the service was asked";

    // This query does fetch, and its result is what the next knownLockState call finds in memory.
    ASSERT_TRUE(m_gateway->remoteFileLockOwner("/Docs/b.txt", MissingLockFallback::refreshAndFetch));
    auto known = m_gateway->knownLockState("/Docs/b.txt", MissingLockFallback::refreshAndFetch);
    ASSERT_TRUE(known);
    ASSERT_TRUE(known->otherUsersOwner);
    EXPECT_EQ(known->otherUsersOwner->id, "2");
    EXPECT_FALSE(known->collaborationActive);

    m_gateway->setConnectionAvailable(false);
    // a.txt was not queried before, yet a state is returned: without a connection the answer is
    // "known, with no owner", unlike the empty answer at the start of the test.
    known = m_gateway->knownLockState("/Docs/a.txt", MissingLockFallback::refreshAndFetch);
    ASSERT_TRUE(known);
    EXPECT_FALSE(known->otherUsersOwner);
}

TEST_F(LockingGatewayTest, WhileTheServiceIsUnreachableQueriesAnswerUnlockedWithoutAsking)
{
    m_gateway->setConnectionAvailable(false);
    m_cloud->clearRequests();
    EXPECT_FALSE(m_gateway->isFileLocked("/Docs/a.txt", MissingLockFallback::refreshAndFetch));
    EXPECT_FALSE(m_gateway->isFileLockedByOtherUser("/Docs/a.txt", MissingLockFallback::refreshAndFetch));
    EXPECT_TRUE(m_cloud->requests().empty());
    // A status query with fallback "assume unlocked" asks nothing either.
    m_gateway->setConnectionAvailable(true);
    EXPECT_FALSE(m_gateway->isFileLocked("/Docs/a.txt", MissingLockFallback::assumeUnlocked));
    EXPECT_TRUE(m_cloud->requests().empty());
}
