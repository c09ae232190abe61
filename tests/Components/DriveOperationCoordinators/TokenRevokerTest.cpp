// Token revocation against the fake cloud over TLS: removing a drive through the real drives service and
// remover revokes its token at the service (which refuses the token afterwards) after the drive's
// analytics were flushed; a removal with the cloud down still removes the drive; refusals are given up,
// server errors and lost connections retried, and revocations wait while no interface is up. No token
// reaches the log.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/DKDriveRemoverFactory.h"
#include "Components/DriveOperationCoordinators/DKTokenRevoker.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/InMemoryDriveReconnectPreferences.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

// Contains the user id 7 and the device id that addDrive gives its drives. The faults and the
// request counts match on this path, so changing one side alone would make them miss the
// revocations.
constexpr const char* kRevokePath = "/rest/public/1.0/devices/user/7/device/device-1";

class NoProxy final : public OVProxyProvider {
public:
    std::optional<NetworkingProxy> proxy() const override { return std::nullopt; }
};

// The drives service's stored tokens, as the application hands them to its backend provider.
class StoredTokens final : public DriveTokenProvider {
public:
    explicit StoredTokens(std::shared_ptr<DKDrivesService> service) : m_service(std::move(service)) {}
    // Hands out a new Token object for each call and passes a missing token on as null.
    std::shared_ptr<Token> tokenForDrive(const Drive& drive) override
    {
        auto token = m_service->tokenForDrive(drive);
        return token ? std::make_shared<Token>(*token) : nullptr;
    }

private:
    const std::shared_ptr<DKDrivesService> m_service;
};

// Each test gets its own cloud, drive store and backend provider, while the logger is shared by
// the process and therefore set up and restored here. Revocation runs behind the calls that start
// it, so the tests wait for a log line or for the cloud's state before they count requests.
class TokenRevokerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.path() / "root");
        auto certificate = fakecloud::makeTestCertificate(m_folder.path() / "certs", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        fakecloud::Options options{m_folder.path() / "root"};
        options.certificateFile = certificate->certificateFile;
        options.privateKeyFile = certificate->privateKeyFile;
        // Makes the cloud check the access token, which is what lets a revoked token show up as a
        // 401.
        options.requireAuthorization = true;
        options.keepAliveTimeout = 1s;
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser("jo", "secret", 7);
        // The port is known only once the cloud has started. The domain is a plain string, so it
        // stays usable after the cloud is gone.
        m_domain = "127.0.0.1:" + std::to_string(m_cloud->port());

        DKDrivesService::Collaborators parts;
        parts.driveSettingsStorage = openTestStore(m_folder.path());
        m_service = DKDrivesService::create(parts);
        m_service->start();
        DKBackendProvider::Dependencies dependencies;
        // The test certificate is not signed by an authority the system knows; without this entry
        // the TLS connection would be refused.
        dependencies.additionalTrustedCertificates = certificate->certificateFile;
        m_provider = std::make_shared<DKBackendProvider>(HeaderMap{{"User-Agent", "Orvane/1.0"}}, std::make_shared<NoProxy>(),
                                                         [] {}, dependencies);
        m_tokens = std::make_shared<StoredTokens>(m_service);
        m_provider->setTokenProvider(m_tokens);
        Logger::sharedLogger()->updateBackends({m_log});
    }
    void TearDown() override
    {
        // Flushes before detaching, so that pending messages still reach this test's backend and
        // not the next one's. This also runs after a failed SetUp, so it must not touch the cloud
        // or the service.
        Logger::sharedLogger()->flush();
        Logger::sharedLogger()->updateBackends({});
    }

    // A stored drive of user 7 on the fake cloud (device "device-1") with a token the cloud issued.
    std::shared_ptr<Drive> addDrive(const std::string& uuid)
    {
        auto drive = Drive::make("Drive " + uuid, uuid, (m_folder.path() / "mnt" / uuid).string(), "", "jo", m_domain,
                                 m_domain, "device-1", "", 7);
        // Remembers the token of the latest drive only. After a second addDrive, the checks that
        // use m_accessToken are about the second drive.
        m_accessToken = m_cloud->issueAccessToken("jo");
        auto token = std::make_shared<Token>(Token{uuid, m_accessToken, m_domain, "refresh-" + uuid, 7, "wg-1"});
        std::promise<void> saved;
        m_service->saveDrive(drive, token, [&] { saved.set_value(); }, nullptr);
        saved.get_future().get();
        return drive;
    }
    std::shared_ptr<DKDriveRemover> makeRemover(std::function<void(const std::string&)> flushAnalytics = nullptr)
    {
        DKDriveRemover::Collaborators parts;
        parts.drivesService = m_service;
        parts.userDrivesPreferences = std::make_shared<InMemoryUserDrivesPreferences>();
        // An empty mount table, so no removal is refused because of a mount on the machine running
        // the test.
        std::ofstream(m_folder.path() / "mountinfo") << "";
        parts.mountTable = std::make_shared<MountTable>(m_folder.path() / "mountinfo");
        parts.flushAnalytics = std::move(flushAnalytics);
        parts.callbackQueue = DispatchQueue::createSerial("test.remover");
        // The parts carry no token revoker; the factory receives the backend provider and a
        // connection monitor along with them.
        return DKDriveRemoverFactory::driveRemover(std::move(parts), m_provider, ConnectionMonitor::create(m_monitorQueue));
    }
    std::shared_ptr<DKTokenRevoker> makeRevoker(std::shared_ptr<ConnectionMonitor> monitor = nullptr)
    {
        DKTokenRevoker::Collaborators parts;
        parts.backendProvider = m_provider;
        parts.connectionMonitor = std::move(monitor);
        parts.retryQueue = DispatchQueue::createSerial("test.revoker.retries");
        // A short delay lets the cases with two retries finish quickly.
        parts.retryDelay = 50ms;
        return DKTokenRevoker::create(std::move(parts));
    }
    // Blocks until the remover answers. The answer concerns the drive alone; the revocation may
    // still be under way, so callers wait for it separately.
    static bool removeDrive(DKDriveRemover& remover, const std::shared_ptr<Drive>& drive)
    {
        std::promise<bool> done;
        remover.remove(drive, false, [&](bool success, std::shared_ptr<Drive>, std::optional<Error>) { done.set_value(success); });
        return done.get_future().get();
    }
    // The answer's status of a user-info request made with the access token.
    int statusWithToken(const Drive& drive)
    {
        // Builds the token by hand instead of asking the service, so the request can still be made
        // after the drive and its stored token are removed.
        auto token = std::make_shared<Token>(Token{drive.driveUUID, m_accessToken, m_domain, "", 7, "wg-1"});
        std::promise<int> status;
        // Either callback may deliver the answer, so both fulfil the promise. A request that got
        // no response at all reports 0.
        m_provider->backendForDrive(drive, token)
            ->metadata(
                std::make_shared<FetchUserInfoRequest>(),
                [&](Bytes, ResponsePtr response) { status.set_value(response ? response->statusCode : 0); },
                [&](BackendError, ResponsePtr response) { status.set_value(response ? response->statusCode : 0); });
        return status.get_future().get();
    }
    // Counts what reached the cloud, including requests answered by an injected fault or a dropped
    // connection. It needs a running cloud.
    std::size_t revocations() const { return m_cloud->requestsTo(kRevokePath, "DELETE").size(); }
    bool logged(const std::string& message) const
    {
        // Messages are compared whole, so the expected texts must match the logged ones letter for
        // letter.
        auto messages = m_log->messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    void expectNoTokenInLog() const
    {
        // Queued messages must be written out first, or a line containing the token could arrive
        // after the search.
        Logger::sharedLogger()->flush();
        EXPECT_EQ(m_log->text().find(m_accessToken), std::string::npos);
    }

    // Declared first and so destroyed last, after the cloud and the service that use files in it.
    TestFolder m_folder;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::string m_domain;
    std::string m_accessToken;
    std::shared_ptr<DKDrivesService> m_service;
    std::shared_ptr<DKBackendProvider> m_provider;
    std::shared_ptr<StoredTokens> m_tokens;
    DispatchQueuePtr m_monitorQueue = DispatchQueue::createSerial("test.revoker.monitor");
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
};

}  // namespace

TEST_F(TokenRevokerTest, RemovingADriveRevokesItsTokenAfterItsAnalyticsWereFlushed)
{
    auto drive = addDrive("UUID-1");
    ASSERT_EQ(statusWithToken(*drive), 200);
    std::vector<std::size_t> revocationsAtFlush;
    auto remover = makeRemover([&](const std::string& driveId) {
        EXPECT_EQ(driveId, "UUID-1");
        // Records how many revocations the cloud had seen when the flush ran, which is what proves
        // the order afterwards.
        revocationsAtFlush.push_back(revocations());
    });

    ASSERT_TRUE(removeDrive(*remover, drive));
    EXPECT_FALSE(m_service->loadedDrive("UUID-1"));
    // The removal has already answered by now, but the request to the cloud may still be running.
    ASSERT_TRUE(waitFor([&] { return logged("Token revoked succesfully"); })) << m_log->text();
    // The braces make a list with one element of value 0: exactly one flush, at a time when no
    // DELETE had arrived.
    EXPECT_EQ(revocationsAtFlush, std::vector<std::size_t>{0});  // flushed first, then revoked
    ASSERT_EQ(revocations(), 1u);
    auto request = m_cloud->requestsTo(kRevokePath, "DELETE").front();
    EXPECT_EQ(request.header("Authorization"), DKBackendProvider::authorizationHeaderValue(m_accessToken));
    EXPECT_FALSE(m_cloud->isAccessTokenValid(m_accessToken));
    // Asks with the very token that got a 200 at the start, so the change comes from the
    // revocation.
    EXPECT_EQ(statusWithToken(*drive), 401);  // the service refuses the revoked token
    expectNoTokenInLog();
}

TEST_F(TokenRevokerTest, RemovalWithTheCloudDownStillRemovesTheDrive)
{
    auto drive = addDrive("UUID-1");
    auto remover = makeRemover();
    // Destroys the server while m_domain keeps its address, so the revocation meets a closed port.
    // From here on, helpers that use m_cloud must not be called.
    m_cloud.reset();  // nothing listens on the port any more

    ASSERT_TRUE(removeDrive(*remover, drive));
    EXPECT_FALSE(m_service->loadedDrive("UUID-1"));
    // The stored token goes with the drive, even though it could not be revoked at the cloud.
    EXPECT_FALSE(m_service->tokenForDrive(*drive));
    // A failed connection counts as temporary, so the revoker announces a retry instead of giving
    // up.
    ASSERT_TRUE(waitFor([&] { return logged("Unable to revoke token - retrying"); })) << m_log->text();
    expectNoTokenInLog();
}

TEST_F(TokenRevokerTest, RefusalsAreGivenUpAndServerErrorsAndLostConnectionsRetried)
{
    struct Case {
        const char* name;
        fakecloud::Fault fault;
        const char* logLine;
        std::size_t requests;  // to the revocation endpoint, until it is revoked or given up
        bool revoked;
    };
    // Refusals with 401, 403 or 404 end after one request. Two 503 answers are followed by a third
    // request that succeeds, giving 3; one dropped connection and its repeat give 2.
    const std::vector<Case> cases{
        {"refused", {.method = "DELETE", .path = kRevokePath, .status = 401}, "Unable to revoke token - skipping", 1, false},
        // Answered with a JSON body, which the backend hands over as a success.
        {"forbidden with a body", {.method = "DELETE", .path = kRevokePath, .status = 403, .body = R"({"error":"forbidden"})"},
         "Unable to revoke token - skipping", 1, false},
        {"not found", {.method = "DELETE", .path = kRevokePath, .status = 404}, "Unable to revoke token - skipping", 1, false},
        {"server error twice", {.method = "DELETE", .path = kRevokePath, .status = 503, .times = 2},
         "Unable to revoke token - retrying", 3, true},
        {"connection lost", {.method = "DELETE", .path = kRevokePath, .dropConnection = true, .times = 1},
         "Unable to revoke token - retrying", 2, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The cases share one cloud and one log. Leftover requests would raise the count, and a
        // leftover log line would end the wait before this case has done anything.
        m_cloud->clearFaults();
        m_cloud->clearRequests();
        m_log->takeMessages();
        // The revoker is called directly and the drives are never removed, so each case needs a
        // UUID of its own.
        auto drive = addDrive(std::string("UUID-") + testCase.name);
        m_cloud->addFault(testCase.fault);
        auto revoker = makeRevoker();

        revoker->revokeTokenForDrive(*drive);
        // In the retried cases the retry line appears before the work is done; counting at that
        // point could find one request where three are expected. They wait for the success line,
        // while for a refusal the skip line is the last step.
        if (testCase.revoked)
            EXPECT_TRUE(waitFor([&] { return logged("Token revoked succesfully"); })) << m_log->text();
        else
            EXPECT_TRUE(waitFor([&] { return logged(testCase.logLine); })) << m_log->text();
        EXPECT_TRUE(logged(testCase.logLine)) << m_log->text();
        EXPECT_EQ(revocations(), testCase.requests);
        // A refused revocation leaves the token valid at the cloud.
        EXPECT_EQ(m_cloud->isAccessTokenValid(m_accessToken), !testCase.revoked);
        expectNoTokenInLog();
    }
}

TEST_F(TokenRevokerTest, RevocationsWaitWhileNoInterfaceIsUp)
{
    auto monitor = ConnectionMonitor::create(m_monitorQueue);
    // Set before the revoker is created, so that it starts out suspended.
    monitor->setInterfaceAvailabilityWithState(false);
    auto revoker = makeRevoker(monitor);
    ASSERT_TRUE(revoker->isSuspended());
    auto drive = addDrive("UUID-1");

    revoker->revokeTokenForDrive(*drive);
    // Asking for the drive's backend or the queue's state sends nothing while held.
    EXPECT_EQ(revocations(), 0u);
    EXPECT_TRUE(m_cloud->isAccessTokenValid(m_accessToken));

    monitor->setInterfaceAvailabilityWithState(true);
    // Nobody calls the revoker again: the held revocation goes out by itself once an interface is
    // up, and the count below shows that it was sent once.
    ASSERT_TRUE(waitFor([&] { return !m_cloud->isAccessTokenValid(m_accessToken); })) << m_log->text();
    EXPECT_FALSE(revoker->isSuspended());
    EXPECT_EQ(revocations(), 1u);

    // Going offline again holds the next one too, until the interface is back.
    monitor->setInterfaceAvailabilityWithState(false);
    // The change reaches the revoker asynchronously. Without this wait the next revocation could
    // be sent before the hold takes effect.
    ASSERT_TRUE(waitFor([&] { return revoker->isSuspended(); }));
    auto second = addDrive("UUID-2");
    revoker->revokeTokenForDrive(*second);
    // m_accessToken now belongs to UUID-2, so the token revoked earlier plays no part in this
    // check or the last one.
    EXPECT_TRUE(m_cloud->isAccessTokenValid(m_accessToken));
    monitor->setInterfaceAvailabilityWithState(true);
    EXPECT_TRUE(waitFor([&] { return !m_cloud->isAccessTokenValid(m_accessToken); }));
}
