// The locking request executor against the fake cloud over HTTP on 127.0.0.1: each answer of the lock
// endpoints (the fake's own, or one injected as a fault) and the lock status or request error it becomes.
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "Common/Models/DictionaryEncoder.h"
#include "Components/Locking/CollaborationBridge.h"
#include "Components/Locking/LockingRequestExecutor.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/TemporaryFolder.h"

using namespace locking;
using nlohmann::json;

namespace {

// The longest a call is waited for. When it runs out, run returns an empty outcome, so a
// completion that does not come fails a test instead of hanging it.
constexpr auto kWait = std::chrono::seconds(20);
const std::string kFile = "/Shared/Plan.docx";
// The cloud's JSON gives the id as the number 42, and the engine's owner below holds it as the
// text "42"; comparing the two checks that conversion.
const json kAnn = {{"firstName", "Ann"}, {"lastName", "Lee"}, {"email", "ann@x.test"}, {"id", 42}};
const FileLockOwner kAnnOwner{"42", "Ann", "Lee", std::string("ann@x.test")};
const json kSession = {{"appId", "office"}, {"integrationIds", {"i1", "i2"}}};

// Two layers of failure: an empty result means the completion did not run in time, while a result
// holding an error means the executor reported one. Tests therefore check both, as in
// granted.result && *granted.result.
template <typename T>
struct Outcome {
    std::optional<FileLockRequestResult<T>> result;
    // Empty also when the executor finished without an HTTP answer, as for a lock of another
    // party.
    std::optional<int> httpStatus;
};

std::string base64Of(const std::string& text)
{
    return DictionaryEncoder::base64(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Starts a cloud and an executor for each test, turns the executor's callbacks into blocking
// calls, and lets a test set the clock. SetUp builds in order of need: folder, cloud, backend,
// executor.
class LockingRequestExecutorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder / "root" / "Shared" / "sub");
        for (const char* name : {"Shared/Plan.docx", "Shared/b.xlsx", "Shared/sub/c.docx"})
            std::ofstream(m_folder / "root" / name) << "contents";
        auto cloud = fakecloud::FakeCloud::start({m_folder / "root"});
        // A fatal failure in SetUp keeps the test body from running, so tests may use m_cloud and
        // m_executor without checking them.
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser("ann", "pw", 42);
        m_cloud->setUserProfile("ann", {"Ann", "Lee", "ann@x.test"});
        m_cloud->addUser("bob", "pw", 7);
        auto configuration = std::make_shared<BackendConfiguration>(m_cloud->baseURL(), HeaderMap{{"User-Agent", "test"}},
                                                                    BackendType::cloud);
        m_backend = BackendFactory::backend(configuration, {}, std::make_shared<Logger>(Logger::Backends{}));
        m_executor = makeExecutor(nullptr);
    }

    std::shared_ptr<LockingRequestExecutor> makeExecutor(LockingRequestExecutor::ProcessesProvider processes)
    {
        // The clock is read from the fixture at the time of use, so a later setNow also reaches an
        // executor that already exists.
        return std::make_shared<LockingRequestExecutor>("1", m_backend, LockingRequestExecutor::kApplicationLockTimeout,
                                                        std::move(processes), [this] { return now(); });
    }
    TimePoint now()
    {
        // The executor may ask for the time on the thread that handles an answer while the test
        // sets it, hence the mutex in both methods.
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    void setNow(TimePoint time)
    {
        std::lock_guard lock(m_mutex);
        m_now = time;
    }

    template <typename T, typename Call>
    Outcome<T> run(Call call)
    {
        // The completion shares ownership of the promise, so an answer that arrives after the wait
        // was given up still finds a live promise. It has to run once at most: a second set_value
        // would throw.
        auto done = std::make_shared<std::promise<Outcome<T>>>();
        auto future = done->get_future();
        call([done](FileLockRequestResult<T> result, std::optional<int> status) { done->set_value({std::move(result), status}); });
        if (future.wait_for(kWait) != std::future_status::ready)
            return {};
        return future.get();
    }
    Outcome<FileLockStatus> lock(const std::string& path, LockingRequestExecutor* executor = nullptr)
    {
        return run<FileLockStatus>([&](auto completion) { (executor ? executor : m_executor.get())->lock(path, completion); });
    }
    Outcome<FileLockStatus> unlock(const FileLock& held)
    {
        return run<FileLockStatus>([&](auto completion) { m_executor->unlock(held, completion); });
    }
    Outcome<FileLockStatus> renew(const FileLock& held)
    {
        return run<FileLockStatus>([&](auto completion) { m_executor->renew(held, completion); });
    }
    Outcome<FileLockStatus> status(const std::string& path)
    {
        return run<FileLockStatus>([&](auto completion) { m_executor->fetchStatus(path, completion); });
    }
    Outcome<FileLockStatusesByName> statuses(const std::string& directory)
    {
        return run<FileLockStatusesByName>([&](auto completion) { m_executor->fetchStatuses(directory, completion); });
    }
    void answerOnce(const std::string& method, const std::string& path, int status, const json& body)
    {
        // The fault is used up by one request; afterwards the fake answers by its own state again.
        // A test adds one before each call it wants to steer.
        m_cloud->addFault({.method = method, .path = path, .status = status, .times = 1, .body = body.dump()});
    }
    std::vector<json> actionsSentTo(const std::string& path)
    {
        std::vector<json> bodies;
        // Tests read the last element as the latest action sent to this path. A body that is not
        // JSON becomes a discarded value rather than an exception.
        for (const auto& request : m_cloud->requestsTo("/api/v1/fs" + path, "POST"))
            bodies.push_back(json::parse(request.body, nullptr, false));
        return bodies;
    }

    // Members are destroyed in reverse order, so the executor and backend go before the cloud they
    // talk to, and the folder it serves goes last.
    TemporaryFolder m_folder{"lock-executor"};
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    BackendPtr m_backend;
    std::shared_ptr<LockingRequestExecutor> m_executor;
    std::mutex m_mutex;
    // A fixed instant that moves only through setNow, so times of locking and durations can be
    // compared exactly.
    TimePoint m_now = std::chrono::system_clock::from_time_t(1'700'000'000);
};

bool isUnknown(const FileLockingRequestError& error)
{
    return std::holds_alternative<FileLockingRequestError::Unknown>(error.value());
}

}  // namespace

TEST_F(LockingRequestExecutorTest, LockAnswersBecomeTheOwnLockOrTheOtherOwnersLock)
{
    // Granted by the cloud: the token and lifetime it gives, locked at the executor's clock.
    auto granted = lock(kFile);
    ASSERT_TRUE(granted.result && *granted.result);
    ASSERT_TRUE(granted.result->value().lock() && granted.result->value().lock()->local());
    const auto& own = *granted.result->value().lock()->local();
    EXPECT_EQ(own.token, m_cloud->lockOf(kFile)->token);
    EXPECT_EQ(own.timeout, Seconds(60));
    EXPECT_EQ(own.lockedAt, now());
    EXPECT_EQ(granted.httpStatus, 200);
    auto sent = actionsSentTo(kFile);
    ASSERT_EQ(sent.size(), 1u);
    // A first lock has no earlier token to name, so lock_token is empty, and the lifetime goes out
    // as the text "60".
    EXPECT_EQ(sent[0], (json{{"action", "lock"}, {"lock_timeout", "60"}, {"lock_token", ""}}));
    EXPECT_EQ(m_cloud->lockOf(kFile)->applications, "") << "no processes provider: an empty list";

    // Held by someone else (even in a co-editing session): that owner, no co-editing, 423.
    ASSERT_TRUE(m_cloud->setLock("/Shared/b.xlsx", "ann", "Excel", kSession));
    auto refused = lock("/Shared/b.xlsx");
    ASSERT_TRUE(refused.result && !*refused.result);
    const FileLock* other = refused.result->error().lockedBy();
    ASSERT_TRUE(other && other->remote());
    EXPECT_EQ(other->path(), "/Shared/b.xlsx");
    EXPECT_EQ(other->remote()->owner, kAnnOwner);
    // The session set above does not come back through this refusal; a caller that needs it has to
    // query the status.
    EXPECT_FALSE(other->remote()->collaboration);
    EXPECT_EQ(refused.httpStatus, 423);
}

TEST_F(LockingRequestExecutorTest, LockSendsTheLockingProcesses)
{
    // The list depends on the path, so the names show up only if the executor asked about the file
    // it is locking.
    auto executor = makeExecutor([](const std::string& path) {
        return path == kFile ? std::vector<std::string>{"Word", "Preview"} : std::vector<std::string>{};
    });
    ASSERT_TRUE(lock(kFile, executor.get()).result.value());
    // The names travel as one string, joined with a bar.
    EXPECT_EQ(m_cloud->lockOf(kFile)->applications, "Word|Preview");
}

TEST_F(LockingRequestExecutorTest, LockAnswersThatAreNotPayloadsFailAsUnknown)
{
    struct Case {
        const char* name;
        int status;
        json body;
        bool succeeds;
    };
    // Unknown members and a fractional timeout are accepted, but a timeout sent as text is not. A
    // 423 whose owner lacks a last name or has its id as text ends as Unknown, not as a lock of a
    // half-known owner.
    const Case cases[] = {
        {"fractional timeout", 200, {{"lock_token", "t"}, {"timeout", 600.5}, {"extra", true}}, true},
        {"timeout as text", 200, {{"lock_token", "t"}, {"timeout", "600"}}, false},
        {"no token", 200, {{"timeout", 600}}, false},
        {"423 owner without last name", 423, {{"lock_owner", {{"firstName", "Ann"}, {"id", 42}}}}, false},
        {"423 owner id as text", 423, {{"lock_owner", {{"firstName", "Ann"}, {"lastName", "Lee"}, {"id", "42"}}}}, false},
        {"423 without owner", 423, {{"error", "locked"}}, false},
        {"server error", 500, {{"error", "boom"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerOnce("POST", "/api/v1/fs" + kFile, c.status, c.body);
        auto outcome = lock(kFile);
        ASSERT_TRUE(outcome.result);
        // The HTTP status is passed on even when the body could not be used, so a caller can still
        // see what kind of answer it was.
        EXPECT_EQ(outcome.httpStatus, c.status);
        if (c.succeeds) {
            ASSERT_TRUE(*outcome.result);
            EXPECT_EQ(outcome.result->value().lock()->local()->timeout, Seconds(600.5));
        } else {
            ASSERT_FALSE(*outcome.result);
            EXPECT_TRUE(isUnknown(outcome.result->error()));
        }
    }
}

TEST_F(LockingRequestExecutorTest, RenewalKeepsTheFirstTimeOfLockingAndUnlockReportsTheWholeTime)
{
    const TimePoint tenOClock = now();
    auto granted = lock(kFile);
    ASSERT_TRUE(granted.result && *granted.result);
    // A copy from before the renewal, kept so its token can be compared with the one the renewal
    // sends.
    FileLock held = *granted.result->value().lock();

    setNow(tenOClock + std::chrono::minutes(5));
    auto renewed = renew(held);
    ASSERT_TRUE(renewed.result && *renewed.result);
    const auto& local = *renewed.result->value().lock()->local();
    // Renewing at five minutes past must not restart the count; the total sent at release is
    // measured from this time.
    EXPECT_EQ(local.lockedAt, tenOClock);
    EXPECT_EQ(local.token, m_cloud->lockOf(kFile)->token);
    EXPECT_EQ(actionsSentTo(kFile).back().value("lock_token", ""), held.local()->token) << "the renewal names its lock";

    setNow(tenOClock + std::chrono::minutes(20));
    auto released = unlock(*renewed.result->value().lock());
    ASSERT_TRUE(released.result && *released.result);
    EXPECT_FALSE(released.result->value().isLocked());
    // Twenty minutes from the first locking are 20 * 60 = 1200 seconds. Counting from the renewal
    // at minute five would give 900.
    EXPECT_EQ(actionsSentTo(kFile).back(), (json{{"action", "unlock"}, {"total_lock_time", 1200}}));
    EXPECT_FALSE(m_cloud->lockOf(kFile));
}

TEST_F(LockingRequestExecutorTest, RenewalReadsEveryAcceptedAnswerAsALockPayload)
{
    FileLock held(kFile, "t0", Seconds(60), now());
    // A renewal reads even a 423 as a lock payload, so a token and a timeout in the body make it
    // succeed.
    answerOnce("POST", "/api/v1/fs" + kFile, 423, {{"lock_token", "t1"}, {"timeout", 60}});
    auto renewed = renew(held);
    ASSERT_TRUE(renewed.result && *renewed.result);
    EXPECT_EQ(renewed.result->value().lock()->local()->token, "t1");

    // An owner in a 423 is not taken as the holder here, unlike in lock: the body has no token or
    // timeout, so the error is Unknown.
    answerOnce("POST", "/api/v1/fs" + kFile, 423, {{"lock_owner", kAnn}});
    auto refused = renew(held);
    ASSERT_TRUE(refused.result && !*refused.result);
    EXPECT_TRUE(isUnknown(refused.result->error()));
}

TEST_F(LockingRequestExecutorTest, AnotherPartysLockIsRefusedAtOnceWithoutARequest)
{
    FileLock theirs(kFile, kAnnOwner, std::nullopt);
    // Emptied first, so that the check at the end speaks about these two operations alone.
    m_cloud->clearRequests();
    for (int operation = 0; operation < 2; ++operation) {
        bool called = false;
        // Starts as 0, not empty, so that an empty value afterwards proves the completion wrote
        // it.
        std::optional<int> status = 0;
        // Capturing locals by reference works here because the completion must run before the
        // operation returns, which called confirms.
        auto completion = [&](FileLockRequestResult<FileLockStatus> result, std::optional<int> httpStatus) {
            called = true;
            status = httpStatus;
            ASSERT_FALSE(result);
            EXPECT_TRUE(std::holds_alternative<FileLockingRequestError::InvalidOwner>(result.error().value()));
        };
        if (operation == 0)
            m_executor->unlock(theirs, completion);
        else
            m_executor->renew(theirs, completion);
        EXPECT_TRUE(called) << "completed before returning";
        EXPECT_EQ(status, std::nullopt);
    }
    EXPECT_TRUE(m_cloud->requests().empty());
}

TEST_F(LockingRequestExecutorTest, UnlockAnswers)
{
    FileLock held(kFile, "t0", Seconds(60), now());
    struct Case {
        int status;
        bool unlocked;
    };
    // 403, 404 and 423 count as released just like 200, so a caller does not hold on to a lock the
    // cloud no longer grants it. A 500 leaves the outcome open and stays an error.
    for (const auto& c : {Case{200, true}, Case{403, true}, Case{404, true}, Case{423, true}, Case{500, false}}) {
        SCOPED_TRACE(c.status);
        answerOnce("POST", "/api/v1/fs" + kFile, c.status, json{{"error", "x"}});
        auto outcome = unlock(held);
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(outcome.result->has_value(), c.unlocked);
        if (!c.unlocked) {
            EXPECT_TRUE(isUnknown(outcome.result->error()));
        }
        EXPECT_EQ(outcome.httpStatus, c.status);
    }
    // The cloud itself refuses to release a lock someone else holds (423): nothing is left for us to hold.
    ASSERT_TRUE(m_cloud->setLock(kFile, "ann"));
    auto refused = unlock(held);
    ASSERT_TRUE(refused.result && *refused.result);
    EXPECT_EQ(refused.httpStatus, 423);
    EXPECT_EQ(m_cloud->lockOf(kFile)->owner, "ann");
}

TEST_F(LockingRequestExecutorTest, FileLockInformationAnswers)
{
    const std::string fsi = "/rest/public/1.0/fsi";
    // The owner expected when the cloud reports a lock without saying whose it is; the file still
    // counts as locked by someone else.
    const FileLockOwner unknownOwner{"-1", "Unknown", "User", std::string("unknown")};
    const Collaboration session{"office", {"i1", "i2"}};
    struct Case {
        const char* name;
        std::optional<std::pair<int, json>> answer;  // none: the fake's own answer
        std::optional<std::string> lockedBy;          // the fake's lock before the query
        bool fails;
        std::optional<FileLockOwner> owner;            // none with !fails: unlocked
        std::optional<Collaboration> collaboration;
    };
    // isLocked decides: when false, an owner beside it is ignored, and when missing, the query
    // fails. Without an owner a collaboration is dropped as well, though the one sent is valid.
    // With an owner, a collaboration that cannot be decoded fails the query instead of being left
    // out.
    const Case cases[] = {
        {"cloud: unlocked", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
        {"cloud: locked in a session", std::nullopt, "ann", false, kAnnOwner, session},
        {"404", std::pair{404, json{{"error", "not found"}}}, std::nullopt, false, std::nullopt, std::nullopt},
        {"not locked, owner given", std::pair{200, json{{"lock", {{"isLocked", false}, {"owner", kAnn}}}}}, std::nullopt, false,
         std::nullopt, std::nullopt},
        {"locked without owner", std::pair{200, json{{"lock", {{"isLocked", true}, {"collaboration", base64Of(kSession.dump())}}}}},
         std::nullopt, false, unknownOwner, std::nullopt},
        {"no lock state", std::pair{200, json{{"lock", json::object()}}}, std::nullopt, true, std::nullopt, std::nullopt},
        {"owner without e-mail", std::pair{200, json{{"lock", {{"isLocked", true}, {"owner", {{"firstName", "B"}, {"lastName", "C"}, {"email", nullptr}, {"id", 7}}}}}}},
         std::nullopt, false, FileLockOwner{"7", "B", "C", std::nullopt}, std::nullopt},
        {"collaboration not base64", std::pair{200, json{{"lock", {{"isLocked", true}, {"owner", kAnn}, {"collaboration", "%%"}}}}},
         std::nullopt, true, std::nullopt, std::nullopt},
        {"collaboration base64 of text", std::pair{200, json{{"lock", {{"isLocked", true}, {"owner", kAnn}, {"collaboration", base64Of("hello")}}}}},
         std::nullopt, true, std::nullopt, std::nullopt},
        {"server error", std::pair{500, json{{"error", "boom"}}}, std::nullopt, true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one cloud, so a lock set for the previous case must be gone before the next
        // query.
        m_cloud->clearLock(kFile);
        if (c.lockedBy) {
            ASSERT_TRUE(m_cloud->setLock(kFile, *c.lockedBy, "Word", kSession));
        }
        if (c.answer)
            answerOnce("POST", fsi, c.answer->first, c.answer->second);
        auto outcome = status(kFile);
        ASSERT_TRUE(outcome.result);
        if (c.fails) {
            ASSERT_FALSE(*outcome.result);
            EXPECT_TRUE(isUnknown(outcome.result->error()));
            continue;
        }
        ASSERT_TRUE(*outcome.result) << outcome.result->error().errorDescription();
        const FileLock* found = outcome.result->value().lock();
        // No owner and no failure means unlocked: a success whose status has no lock.
        if (!c.owner) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found && found->remote());
        EXPECT_EQ(found->path(), kFile);
        EXPECT_EQ(found->remote()->owner, *c.owner);
        EXPECT_EQ(found->remote()->collaboration, c.collaboration);
    }
    auto sent = m_cloud->requestsTo(fsi);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(json::parse(sent[0].body).value("additionalFields", ""), "COLLABORATION");
}

TEST_F(LockingRequestExecutorTest, FolderLocksAreKeyedByNameWithFullPaths)
{
    ASSERT_TRUE(m_cloud->setLock("/Shared/Plan.docx", "ann", "Word", kSession));
    ASSERT_TRUE(m_cloud->setLock("/Shared/b.xlsx", "bob"));
    ASSERT_TRUE(m_cloud->setLock("/Shared/sub/c.docx", "bob"));
    auto outcome = statuses("/Shared");
    ASSERT_TRUE(outcome.result && *outcome.result);
    const auto& found = outcome.result->value();
    ASSERT_EQ(found.size(), 2u) << "only the folder's own files";
    const FileLock* plan = found.at("Plan.docx").lock();
    ASSERT_TRUE(plan && plan->remote());
    EXPECT_EQ(plan->path(), "/Shared/Plan.docx");
    EXPECT_EQ(plan->remote()->owner, kAnnOwner);
    EXPECT_EQ(plan->remote()->collaboration, (Collaboration{"office", {"i1", "i2"}}));
    EXPECT_EQ(found.at("b.xlsx").lock()->remote()->owner.id, "7");
    EXPECT_FALSE(found.at("b.xlsx").lock()->remote()->collaboration);

    const std::string locks = "/rest/public/v1/fsc/locks";
    json bob{{"firstName", "Bob"}, {"lastName", "Ray"}, {"id", 7}};
    // Three entries give two statuses: the second a.docx replaces the first, and sub/c.docx is
    // keyed by its last part, c.docx, while its lock keeps the path /Shared/sub/c.docx.
    answerOnce("GET", locks, 200,
               {{"locks", {{{"fileName", "a.docx"}, {"lockOwner", kAnn}},
                           {{"fileName", "a.docx"}, {"lockOwner", bob}},
                           {{"fileName", "sub/c.docx"}, {"lockOwner", bob}}}}});
    auto listed = statuses("/Shared");
    ASSERT_TRUE(listed.result && *listed.result);
    ASSERT_EQ(listed.result->value().size(), 2u);
    EXPECT_EQ(listed.result->value().at("a.docx").lock()->remote()->owner.id, "7") << "the later entry wins";
    EXPECT_EQ(listed.result->value().at("c.docx").lock()->path(), "/Shared/sub/c.docx");

    // No locks is a success with an empty map, which differs from a body without a locks member.
    answerOnce("GET", locks, 200, {{"locks", json::array()}});
    auto empty = statuses("/Shared");
    ASSERT_TRUE(empty.result && *empty.result);
    EXPECT_TRUE(empty.result->value().empty());

    // One bad entry fails the whole listing: the first body also has a complete entry for b.docx,
    // yet no partial result is returned. The bad parts are a line break after the base64, a
    // missing owner and a missing locks member.
    for (const json& body : {json{{"locks", {{{"fileName", "a.docx"}, {"lockOwner", kAnn}, {"collaboration", "e30=\n"}},
                                             {{"fileName", "b.docx"}, {"lockOwner", bob}}}}},
                             json{{"locks", {{{"fileName", "a.docx"}}}}}, json{{"other", 1}}}) {
        SCOPED_TRACE(body.dump());
        answerOnce("GET", locks, 200, body);
        auto failed = statuses("/Shared");
        ASSERT_TRUE(failed.result && !*failed.result);
        EXPECT_TRUE(isUnknown(failed.result->error()));
    }
}
