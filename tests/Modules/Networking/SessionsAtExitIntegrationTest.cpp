// A process that ends right after its HTTPS requests (a failed sign-in's, then a quit) leaves nothing of
// OpenSSL behind: the exit ends the sessions' engines and their threads end before the exit cleans OpenSSL
// up, so the leak check of the ended process (on in the sanitizer build) finds nothing and the process
// ends with status 0. The exit meets each session's thread still at work, every time: a session let go
// right before the end has its thread held at the end of its loop until the exit has begun and ended its
// engine; a session still owned at the end (never let go) has its thread waiting for work. Right before
// OpenSSL's own exit handler, the process ends with status 3 when a session's thread is still at work.
// A read the service holds when the process ends (a question to a stalled service at a quit) ends with the
// exit, instead of holding its thread past the exit's bounded wait, and its engine ends at once after it,
// not after the engine's idle wait (the exit waited a second for it).
// The process is a fork of the test; the fake cloud answers it over TLS on 127.0.0.1 from the test itself.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "Modules/Networking/URLLoading/URLSession.h"
#include "Modules/Networking/URLLoading/URLSessionEngine.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;

// How far the process's end has come, for the hooks of a released session's engine: its thread, held at
// the end of its loop, goes on once the exit has begun and then ended the engine (at most 30 s).
std::mutex exitMutex;
std::condition_variable exitChanged;
bool exiting = false;
bool endedByTheExit = false;

void markExitBegun()
{
    {
        std::lock_guard lock(exitMutex);
        exiting = true;
    }
    exitChanged.notify_all();
}

void markInvalidated()
{
    {
        std::lock_guard lock(exitMutex);
        if (exiting)
            endedByTheExit = true;
    }
    exitChanged.notify_all();
}

// Runs after the exit handlers registered later (the sessions' among them) and before OpenSSL's, which
// was set up with the fake cloud before: a session thread still at work here would end, if ever, after
// OpenSSL's clean-up, and leave its OpenSSL state behind.
void failIfASessionThreadRuns()
{
    if (int running = URLSessionEngine::runningThreadsForTesting(); running > 0) {
        std::fprintf(stderr, "%d session thread(s) still ran as the exit reached OpenSSL's clean-up\n", running);
        std::_Exit(3);
    }
}

// Signs in with a wrong password over TLS through a session of its own and ends the process at once (the
// process's own exit, as the application's end after a quit), the session let go right before or still
// owned (never let go).
// The process is the death test's own run of the fixture: its folder (`ownFolder`), which no destructor
// removes at such an exit, goes first.
[[noreturn]] void signInOnceAndExit(const std::string& url, const std::filesystem::path& trustedCertificate,
                                    bool keepSession, const std::filesystem::path& ownFolder)
{
    auto removeOwnFolder = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(ownFolder, ignored);
    };
    std::atexit(failIfASessionThreadRuns);  // before the session: it runs after the session's own
    if (!keepSession) {
        URLSessionEngine::setTestHooks({.invalidated = markInvalidated, .loopEnded = [] {
                                            std::unique_lock lock(exitMutex);
                                            exitChanged.wait_for(lock, 30s, [] { return endedByTheExit; });
                                        }});
    }
    auto configuration = URLSessionConfiguration::ephemeral();
    configuration.additionalTrustedCertificates = trustedCertificate;
    auto session = std::make_shared<URLSession>(configuration, nullptr);
    URLRequest request;
    request.url = url;
    request.httpMethod = "POST";
    request.httpBody = Bytes("{}");
    request.setValue("Basic am86d3Jvbmc=", "Authorization");  // jo:wrong
    std::promise<bool> answered;
    session
        ->dataTask(request, [&](std::optional<Bytes>, std::shared_ptr<const URLResponse> response,
                                std::optional<Error>) { answered.set_value(response != nullptr); })
        ->resume();
    auto future = answered.get_future();
    if (future.wait_for(30s) != std::future_status::ready || !future.get()) {
        removeOwnFolder();
        std::_Exit(2);  // never answered: not what this test looks at
    }
    // Kept: owned by what the exit never destroys (a long-lived service's session).
    if (keepSession) {
        static auto* kept = new std::shared_ptr<URLSession>(session);
        (void)kept;
    }
    session.reset();
    removeOwnFolder();
    std::atexit(markExitBegun);  // the last registered: the exit's first handler
    std::exit(0);
}

// The engine's longest idle wait, which nothing cut short once an exit's cancel ended its last transfer.
constexpr auto kEngineIdleWait = std::chrono::milliseconds(1000);
std::chrono::steady_clock::time_point exitBegan;

// Runs after the sessions' exit handler: the process ends with status 4 when their end took a good part of
// an engine's idle wait.
void failIfTheEnginesEndedLate()
{
    const auto took = std::chrono::steady_clock::now() - exitBegan;
    if (took > kEngineIdleWait / 3) {
        std::fprintf(stderr, "the sessions' end took %lld ms\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        std::_Exit(4);
    }
}

// Asks for a listing the service holds (it never answers while the test runs; the death test's run of the
// fixture serves it from this process) through a session the exit never destroys, and ends the process
// once the service holds it, as the application's end after a quit meets a question to a stalled service.
[[noreturn]] void exitWhileAReadIsHeld(const fakecloud::FakeCloud& cloud, const std::string& url,
                                       const std::filesystem::path& trustedCertificate, const std::filesystem::path& ownFolder)
{
    std::atexit(failIfASessionThreadRuns);
    std::atexit(failIfTheEnginesEndedLate);
    auto configuration = URLSessionConfiguration::ephemeral();
    configuration.additionalTrustedCertificates = trustedCertificate;
    static auto* kept = new std::shared_ptr<URLSession>(std::make_shared<URLSession>(configuration, nullptr));
    URLRequest request;
    request.url = url;
    (*kept)->dataTask(request, [](std::optional<Bytes>, std::shared_ptr<const URLResponse>, std::optional<Error>) {})->resume();
    if (!cloud.waitForHeldRequests(1, 30s))
        std::_Exit(2);  // never reached the service: not what this test looks at
    std::error_code ignored;
    std::filesystem::remove_all(ownFolder, ignored);
    exitBegan = std::chrono::steady_clock::now();
    std::exit(0);
}

class SessionsAtExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        auto certificate = fakecloud::makeTestCertificate(m_dir.path() / "tls", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        m_certificate = certificate->certificateFile;
        auto cloud = fakecloud::FakeCloud::start({.root = m_dir.path() / "cloud",
                                                  .certificateFile = certificate->certificateFile,
                                                  .privateKeyFile = certificate->privateKeyFile});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser("jo", "the-password", 42);
    }

    TemporaryFolder m_dir;
    std::filesystem::path m_certificate;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
};

class SessionsAtExit : public SessionsAtExitTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// Let go right before the exit, its thread still ending when the exit begins (released), or still owned
// when the exit comes, its thread waiting for work (kept).
TEST_P(SessionsAtExit, AProcessEndingRightAfterAFailedSignInOverTLSEndsCleanly)
{
    const std::string url = m_cloud->baseURL() + "/orvaneoauth/1.0/authenticate";
    // A few rounds, each a process of its own.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EXIT(signInOnceAndExit(url, m_certificate, GetParam(), m_dir.path()), ::testing::ExitedWithCode(0), "");
    }
}

// The read in flight ends with the exit's end of the engines, instead of holding the engine's thread past
// the exit's bounded wait for its transfers (it would then still run as the exit reaches OpenSSL), and the
// engine's thread ends right after it.
TEST_F(SessionsAtExitTest, AReadTheServiceHoldsEndsWithTheExit)
{
    fakecloud::Fault held;
    held.method = "GET";
    held.path = "/api/v1/fs/Docs";
    held.hold = true;
    m_cloud->addFault(held);
    EXPECT_EXIT(exitWhileAReadIsHeld(*m_cloud, m_cloud->baseURL() + "/api/v1/fs/Docs", m_certificate, m_dir.path()),
                ::testing::ExitedWithCode(0), "");
}

// A session let go while its request waits for the service (as the exit's end of the sessions does): its
// engine's thread ends as soon as the answer came, instead of after the engine's idle wait, which nothing
// cut short then (the exit waited for that thread).
TEST_F(SessionsAtExitTest, ASessionLetGoEndsItsThreadOnceItsLastAnswerCame)
{
    fakecloud::Fault held;
    held.method = "GET";
    held.path = "/api/v1/fs/Docs";
    held.hold = true;
    m_cloud->addFault(held);
    const int threadsBefore = URLSessionEngine::runningThreadsForTesting();
    auto configuration = URLSessionConfiguration::ephemeral();
    configuration.additionalTrustedCertificates = m_certificate;
    auto session = std::make_shared<URLSession>(configuration, nullptr);
    URLRequest request;
    request.url = m_cloud->baseURL() + "/api/v1/fs/Docs";
    auto answered = std::make_shared<std::promise<void>>();
    session->dataTask(request, [answered](std::optional<Bytes>, std::shared_ptr<const URLResponse>, std::optional<Error>) {
        answered->set_value();
    })->resume();
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, 30s));
    ASSERT_EQ(URLSessionEngine::runningThreadsForTesting(), threadsBefore + 1);
    session.reset();  // its thread ends once its request was answered
    m_cloud->releaseHeldRequests();
    ASSERT_EQ(answered->get_future().wait_for(30s), std::future_status::ready);
    const auto answeredAt = std::chrono::steady_clock::now();
    while (URLSessionEngine::runningThreadsForTesting() > threadsBefore && std::chrono::steady_clock::now() - answeredAt < 30s)
        std::this_thread::sleep_for(5ms);
    const auto took = std::chrono::steady_clock::now() - answeredAt;
    EXPECT_EQ(URLSessionEngine::runningThreadsForTesting(), threadsBefore);
    EXPECT_LT(took, kEngineIdleWait / 3) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(SessionOwners, SessionsAtExit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Kept" : "Released"; });
