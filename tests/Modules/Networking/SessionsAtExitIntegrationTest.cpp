// A process that ends right after its HTTPS requests (a failed sign-in's, then a quit) leaves nothing of
// OpenSSL behind: the threads of the sessions it let go end before the exit cleans OpenSSL up, so the leak
// check of the ended process (on in the sanitizer build) finds nothing and the process ends with status 0.
// The process is a fork of the test; the fake cloud answers it over TLS on 127.0.0.1 from the test itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>

#include "Modules/Networking/URLLoading/URLSession.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;

// Signs in with a wrong password over TLS through a session of its own, lets the session go and ends the
// process at once (the process's own exit, as the application's end after a quit).
// The process is the death test's own run of the fixture: its folder (`ownFolder`), which no destructor
// removes at such an exit, goes first.
[[noreturn]] void signInOnceAndExit(const std::string& url, const std::filesystem::path& trustedCertificate,
                                    bool keepSession, const std::filesystem::path& ownFolder)
{
    auto removeOwnFolder = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(ownFolder, ignored);
    };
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
    // Kept: a session still owned when the process ends (a long-lived service's) ends there too.
    static std::shared_ptr<URLSession> kept;
    if (keepSession)
        kept = session;
    session.reset();
    removeOwnFolder();
    std::exit(0);
}

class SessionsAtExit : public ::testing::TestWithParam<bool> {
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

}  // namespace

// Ended on its own thread right before the exit (released), or still owned when the exit comes (kept).
TEST_P(SessionsAtExit, AProcessEndingRightAfterAFailedSignInOverTLSEndsCleanly)
{
    const std::string url = m_cloud->baseURL() + "/orvaneoauth/1.0/authenticate";
    // The end races the sessions' threads: a few rounds, each a process of its own.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EXIT(signInOnceAndExit(url, m_certificate, GetParam(), m_dir.path()), ::testing::ExitedWithCode(0), "");
    }
}

INSTANTIATE_TEST_SUITE_P(SessionOwners, SessionsAtExit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Kept" : "Released"; });
