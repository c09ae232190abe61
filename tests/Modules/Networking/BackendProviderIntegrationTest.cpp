// The application's backend provider against the fake cloud over TLS on 127.0.0.1: which headers and
// tokens its backends send, what it caches per drive, and what reaches its logs.
#include <unistd.h>

#include <future>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "tests/support/RecordingLogBackend.h"

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/BackendProvider/DKDrivesServiceSavedDriveEvent.h"
#include "Modules/Networking/APIClient/BackendProvider/LaunchContextAdapter.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/AuthorizationBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/CURLPreparingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LoggingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/ProxyBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {
// A launch context of a Staging build whose external preferences turn the curl log on.
class CurlLogsOn final : public LaunchContextProtocol {
public:
    int buildType() const override { return 0; }
    std::optional<bool> boolPreference(const std::string& key) const override
    {
        // Every other key reads as not set, which std::nullopt keeps apart from a preference that
        // is set to false.
        return key == "enableCURLLogs" ? std::optional(true) : std::nullopt;
    }
};
}  // namespace

namespace {
// An upper bound, not a delay: waiting on the future in perform() ends as soon as the answer is
// there.
constexpr auto kWait = 20s;

class NoProxy : public OVProxyProvider {
public:
    // No proxy, so requests go straight to 127.0.0.1. The proxy step is still part of the
    // middleware chain, as the chain test below expects.
    std::optional<NetworkingProxy> proxy() const override { return std::nullopt; }
};

// Hands out the tokens a test has set and counts the lookups, so that a test can tell a cached
// backend from one that was built again.
class DriveTokens : public DriveTokenProvider {
public:
    std::shared_ptr<Token> tokenForDrive(const Drive& drive) override
    {
        std::lock_guard lock(mutex);
        ++asked;
        // find() rather than operator[], so asking for an unknown drive adds no entry. An unknown
        // drive and a drive set to a null token both give null.
        auto found = tokens.find(drive.driveID());
        return found == tokens.end() ? nullptr : found->second;
    }
    // Replaces the token for later lookups only. A backend built earlier goes on sending the token
    // it was built with, which the first test checks.
    void set(const std::string& driveId, std::shared_ptr<Token> token)
    {
        std::lock_guard lock(mutex);
        tokens[driveId] = std::move(token);
    }
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Token>> tokens;
    // Counts lookups that find nothing too, since it goes up before the map is searched.
    int asked = 0;
};

class CurrentUserToken : public OVTokenProvider {
public:
    // The signed-in user's token, as opposed to a drive's. It shows up in a request only when a
    // backend is made with AuthMiddleware::on.
    std::string authenticationToken() const override { return HttpHeader::authHeaderWithToken("user-token"); }
};

// The provider hands out Backend objects behind the consumers' interface.
BackendPtr typed(const std::shared_ptr<OVBackendService>& backend)
{
    auto result = std::dynamic_pointer_cast<Backend>(backend);
    EXPECT_TRUE(result);
    return result;
}

// Fills in the access token alone. An empty string gives a token that exists but has nothing to
// authorize with, a case tested apart from having no token.
std::shared_ptr<Token> tokenWithAccess(std::string accessToken)
{
    auto token = std::make_shared<Token>();
    token->accessToken = std::move(accessToken);
    return token;
}

// Gives each test its own fake cloud, provider, drive and log store. The tests differ in which
// tokens they set, which backend they ask for and what they then read back from the recorded
// request, the backend's configuration or the logs.
class BackendProviderIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time in separate directories.
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-provider-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left.
        std::filesystem::remove_all(m_dir);
        // perform() lists "/Docs", so the folder has to exist under the cloud's root for an
        // accepted request to succeed.
        std::filesystem::create_directories(m_dir / "root/Docs");
        auto certificate = fakecloud::makeTestCertificate(m_dir / "certs", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        m_certificate = certificate->certificateFile;
        fakecloud::Options options{m_dir / "root"};
        options.certificateFile = certificate->certificateFile;
        options.privateKeyFile = certificate->privateKeyFile;
        // Without this the cloud would not turn away a request that lacks a token, and an accepted
        // answer in perform() would say nothing about the token sent.
        options.requireAuthorization = true;
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser("jo", "pw");

        m_tokens = std::make_shared<DriveTokens>();
        DKBackendProvider::Dependencies dependencies;
        // Each call makes a new Logger, but loggers with the same file name share one recording
        // backend, so their text ends up together. The lambda captures the fixture, whose maps
        // must outlive the provider's use of it.
        dependencies.loggerWithLogFileName = [this](const std::string& fileName) {
            std::lock_guard lock(m_logsMutex);
            auto& backend = m_logs[fileName];
            if (!backend)
                backend = std::make_shared<RecordingLogBackend>();
            auto logger = std::make_shared<Logger>(Logger::Backends{backend});
            // Kept so that allLogs() can flush every logger handed out before it reads the text.
            m_loggers.push_back(logger);
            return logger;
        };
        dependencies.launchContext = std::make_shared<CurlLogsOn>();
        dependencies.currentUserTokenProvider = std::make_shared<CurrentUserToken>();
        // The certificate was made a moment ago and no system store knows it, so the TLS handshake
        // depends on it being added here.
        dependencies.additionalTrustedCertificates = m_certificate;
        m_provider = std::make_shared<DKBackendProvider>(
            HeaderMap{{"User-Agent", "Orvane/1.0"}, {"X-Orvane-Action-Source", "OVD"}, {"Orvane-Client-Id", "client-7"}},
            std::make_shared<NoProxy>(), [] {}, dependencies);
        // The provider gets the same object the tests hold, so a token set later is found at the
        // next lookup.
        m_provider->setTokenProvider(m_tokens);
        // The cloud listens on a port known only after its start, so the port is made part of the
        // domain. The empty string after it is the actual domain, left out here.
        m_drive = Drive::make("Acme", "drive-1", "/mnt/acme", "/off", "jo", "127.0.0.1:" + std::to_string(m_cloud->port()),
                              "", "device-1", "/", 1);
    }

    void TearDown() override
    {
        // The provider goes first, while the server its backends talk to and the log maps its
        // loggers came from still exist.
        m_provider.reset();
        m_cloud.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Performs a listing through the backend and returns the request the fake cloud recorded.
    enum class Answer { accepted, any };
    // Turns the callback interface into a plain call: it sends one listing, blocks until either
    // callback reports, and hands back what arrived at the server. With Answer::any a refusal is
    // fine, for tests that care only about the headers sent.
    fakecloud::RecordedRequest perform(const std::shared_ptr<OVBackendService>& backend, Answer answer = Answer::accepted)
    {
        // Drops the requests of earlier calls, so the count of one below is about this call alone.
        m_cloud->clearRequests();
        std::promise<std::optional<BackendError>> done;
        backend->metadata(
            std::make_shared<FolderListingRequest>("/Docs", false, false, false, std::nullopt),
            [&](Bytes, ResponsePtr) { done.set_value(std::nullopt); },
            [&](BackendError error, ResponsePtr) { done.set_value(error); });
        // Taking the future after the call loses nothing: a result set before this line is kept in
        // the promise's shared state.
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(kWait), std::future_status::ready);
        // If the wait above ran out, the test is already marked as failed, yet get() still blocks
        // until a callback comes, so the promise captured by reference stays alive for it.
        auto error = future.get();
        if (answer == Answer::accepted) {
            // The message is built only when the check fails, so the empty optional of a success
            // is not dereferenced.
            EXPECT_FALSE(error) << error->description();
        }
        auto requests = m_cloud->requests();
        // Exactly one: a refused request must not be sent a second time either.
        EXPECT_EQ(requests.size(), 1u);
        // An empty record lets the test go on to fail at its header checks instead of reading
        // back() of an empty vector.
        return requests.empty() ? fakecloud::RecordedRequest{} : requests.back();
    }

    // Flushes the loggers first, so that lines still on their way are in the text, then joins the
    // logs of all file names. Checks that a secret is absent depend on this being complete.
    std::string allLogs()
    {
        std::lock_guard lock(m_logsMutex);
        for (const auto& logger : m_loggers)
            logger->flush();
        std::string text;
        for (const auto& [name, backend] : m_logs)
            text += backend->text();
        return text;
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_certificate;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<DriveTokens> m_tokens;
    std::shared_ptr<DKBackendProvider> m_provider;
    std::shared_ptr<Drive> m_drive;
    // Guards both m_logs and m_loggers, which the logger factory fills and allLogs() reads.
    std::mutex m_logsMutex;
    std::map<std::string, std::shared_ptr<RecordingLogBackend>> m_logs;
    std::vector<std::shared_ptr<Logger>> m_loggers;
};
}

TEST_F(BackendProviderIntegration, DomainBackendIsCachedUntilTheDriveIsSavedThenUsesTheNewToken)
{
    std::string first = m_cloud->issueAccessToken("jo");
    m_tokens->set("drive-1", tokenWithAccess(first));
    auto backend = m_provider->backendForDrive(*m_drive);
    // Same pointer, so the second call came from the cache; the single token lookup checked next
    // confirms that nothing was rebuilt.
    EXPECT_EQ(m_provider->backendForDrive(*m_drive), backend);
    EXPECT_EQ(m_tokens->asked, 1);
    EXPECT_EQ(backend->identifier(), "https://127.0.0.1:" + std::to_string(m_cloud->port()));

    auto request = perform(backend);
    EXPECT_EQ(request.header("Authorization"), "OAUTH oauth_token=" + first + ",oauth_version=2.0");
    EXPECT_EQ(request.header("X-Orvane-Action-Source"), "OVD");
    EXPECT_EQ(request.header("Orvane-Client-Id"), "client-7");
    EXPECT_EQ(request.header("User-Agent"), "Orvane/1.0");
    EXPECT_TRUE(request.header("X-Orvane-Request-Id"));

    // A save of another drive leaves this drive's backends alone; its own save drops them.
    std::string second = m_cloud->issueAccessToken("jo");
    m_tokens->set("drive-1", tokenWithAccess(second));
    auto other = Drive::make("Other", "drive-2", "/mnt/o", "/off", "al", "other.example.com", "", "device-2", "/", 2);
    // Fetched before the events so that its pointer can be compared afterwards: the save must
    // spare or drop both caches alike.
    auto configuration = m_provider->cloudConfigurationBackendForDrive(*m_drive);
    m_provider->listenersDispatcherDidFireEvent(std::make_shared<DKDrivesServiceSavedDriveEvent>(Account{other, nullptr}));
    EXPECT_EQ(m_provider->backendForDrive(*m_drive), backend);
    EXPECT_EQ(m_provider->cloudConfigurationBackendForDrive(*m_drive), configuration);
    // An event of another type must leave the caches as they are.
    m_provider->listenersDispatcherDidFireEvent(std::make_shared<OVEvent>());
    EXPECT_EQ(m_provider->domainBackends().size(), 1u);

    m_provider->listenersDispatcherDidFireEvent(std::make_shared<DKDrivesServiceSavedDriveEvent>(Account{m_drive, nullptr}));
    EXPECT_TRUE(m_provider->domainBackends().empty());
    EXPECT_TRUE(m_provider->cloudConfigurationBackends().empty());
    auto renewed = m_provider->backendForDrive(*m_drive);
    // The old backend is still held here, so its address cannot be reused and a different pointer
    // does mean a new object.
    EXPECT_NE(renewed, backend);
    EXPECT_EQ(perform(renewed).header("Authorization"), "OAUTH oauth_token=" + second + ",oauth_version=2.0");
    // A backend handed out before the save stays usable.
    EXPECT_EQ(perform(backend).header("Authorization"), "OAUTH oauth_token=" + first + ",oauth_version=2.0");

    // Networking and cURL logs were written (the cURL dump is on) and carry neither token.
    std::string logs = allLogs();
    // Shows that there is log text at all; without it the three checks for absence would also pass
    // on empty logs.
    EXPECT_NE(logs.find("curl"), std::string::npos);
    EXPECT_EQ(logs.find(first), std::string::npos);
    EXPECT_EQ(logs.find(second), std::string::npos);
    EXPECT_EQ(logs.find("oauth_token="), std::string::npos);
}

TEST_F(BackendProviderIntegration, SavedDriveEventsReachTheProviderThroughTheEventBus)
{
    auto bus = OVListenersDispatcher::create();
    auto queue = DispatchQueue::createSerial("com.orvane.test.provider-events");
    bus->addListener(m_provider, OVEventType::of<DKDrivesServiceSavedDriveEvent>(), queue);
    auto backend = m_provider->backendForDrive(*m_drive);
    ASSERT_EQ(m_provider->domainBackends().size(), 1u);
    bus->fireEvent(std::make_shared<DKDrivesServiceSavedDriveEvent>(Account{m_drive, nullptr}));
    // The listener runs on its own queue, so the result is polled for: a delivery that reaches the
    // queue after one sync() is caught by a later round.
    EXPECT_TRUE(waitFor([&] {
        queue->sync([] {});  // every delivery queued so far has run
        return m_provider->domainBackends().empty();
    }, kWait));
    EXPECT_NE(m_provider->backendForDrive(*m_drive), backend);
}

TEST_F(BackendProviderIntegration, NoTokenOrNoAccessTokenSendsNoAuthorization)
{
    for (auto token : {std::shared_ptr<Token>(), tokenWithAccess("")}) {
        m_tokens->set("drive-1", token);
        // Drops the backend cached in the round before; otherwise the empty access token would be
        // checked against the backend built for the null one.
        m_provider->listenersDispatcherDidFireEvent(std::make_shared<DKDrivesServiceSavedDriveEvent>(Account{m_drive, nullptr}));
        auto backend = typed(m_provider->backendForDrive(*m_drive));
        EXPECT_FALSE(backend->configuration()->authHeaders()->contains("Authorization"));
        EXPECT_FALSE(perform(backend, Answer::any).header("Authorization")) << "the fake cloud answers 401";
        // The overload that is given the token directly has to follow the same rule as the one
        // that looks it up.
        EXPECT_FALSE(m_provider->backendForDrive(*m_drive, token)->configuration()->authHeaders()->contains("Authorization"));
    }
}

TEST_F(BackendProviderIntegration, CloudConfigurationHostPrefersTheActualDomain)
{
    // Only drive "a" gets a token, so drive "b" shows the configuration without one. The hosts are
    // made up and never contacted: the test reads configurations only.
    m_tokens->set("a", tokenWithAccess("tok-a"));
    auto withActual = Drive::make("A", "a", "/m", "/o", "jo", "acme.example.com", "eu.acme.example.com", "d", "/", 1);
    auto withoutActual = Drive::make("B", "b", "/m", "/o", "jo", "beta.example.com", "", "d", "/", 1);
    auto first = m_provider->cloudConfigurationBackendForDrive(*withActual);
    // The actual domain "eu.acme.example.com" wins over "acme.example.com" and takes the label in
    // front, giving "sync-eu.acme.example.com". Drive "b" has no actual domain, so
    // "beta.example.com" becomes "sync-beta.example.com".
    EXPECT_EQ(first->configuration()->baseURL(), "https://sync-eu.acme.example.com/v5");
    EXPECT_EQ(first->configuration()->authHeaders()->at("Authorization"), "OAUTH oauth_token=tok-a,oauth_version=2.0");
    EXPECT_EQ(m_provider->cloudConfigurationBackendForDrive(*withActual), first);
    auto second = m_provider->cloudConfigurationBackendForDrive(*withoutActual);
    EXPECT_EQ(second->configuration()->baseURL(), "https://sync-beta.example.com/v5");
    EXPECT_FALSE(second->configuration()->authHeaders()->contains("Authorization"));
    EXPECT_EQ(m_provider->cloudConfigurationBackends().size(), 2u);
    // The two kinds of backend are cached apart: asking for one must not create the other.
    EXPECT_TRUE(m_provider->domainBackends().empty());
}

TEST_F(BackendProviderIntegration, CloudConfigurationHostOfAnAddressIsTheAddressItself)
{
    // An address cannot take the "sync-" label: the fake cloud's sync endpoints sit under "/v5" of it.
    auto drive = Drive::make("A", "ip", "/m", "/o", "jo", "127.0.0.1:8443", "", "d", "/", 1);
    // The colons inside an IPv6 address must not be mistaken for the one before the port, and the
    // brackets have to survive into the URL.
    auto ipv6 = Drive::make("B", "ip6", "/m", "/o", "jo", "[::1]:8443", "", "d", "/", 1);
    EXPECT_EQ(m_provider->cloudConfigurationBackendForDrive(*drive)->configuration()->baseURL(), "https://127.0.0.1:8443/v5");
    EXPECT_EQ(m_provider->cloudConfigurationBackendForDrive(*ipv6)->configuration()->baseURL(), "https://[::1]:8443/v5");
}

TEST_F(BackendProviderIntegration, SupportBackendNamesUserAndDomainAndAuthorizesWithTheSupportToken)
{
    SupportToken token("", "jo@acme.test", m_cloud->baseURL(), "support-secret");
    auto backend = typed(m_provider->supportBackendForDrive(*m_drive, token));
    // Both calls use the same drive and token and still give two objects; the first is held, so
    // the pointers can be compared.
    EXPECT_NE(m_provider->supportBackendForDrive(*m_drive, token), backend) << "never cached";
    // A missing user name is sent as an empty value (the fake cloud's HTTP library drops empty headers,
    // so it is checked on the configuration).
    EXPECT_EQ(backend->configuration()->authHeaders()->at("X-Orvane-Cust-User"), "");
    // The fake cloud did not issue "support-secret", so the answer does not matter here, only the
    // headers that arrived.
    auto request = perform(backend, Answer::any);
    EXPECT_EQ(request.header("X-Orvane-Product-Type"), "OVD");
    EXPECT_EQ(request.header("X-Orvane-Cust-Domain"), m_drive->domain());
    // Expected as the bare address without a port, while the customer domain above is compared
    // with the drive's whole domain.
    EXPECT_EQ(request.header("Host"), "127.0.0.1");
    EXPECT_EQ(request.header("Authorization"), "OAUTH oauth_token=support-secret,oauth_version=2.0");
    EXPECT_EQ(request.header("X-Orvane-Action-Source"), "OVD");
    EXPECT_EQ(allLogs().find("support-secret"), std::string::npos);
}

TEST_F(BackendProviderIntegration, MiddlewareChainInOrderWithAuthorizationOnlyWhenAsked)
{
    // Names each middleware by its type, so that order and contents can be compared as a list. An
    // unknown type becomes "?" and fails the comparison, so a step added to the chain has to be
    // added here too.
    auto kinds = [](const BackendPtr& backend) {
        std::vector<std::string> names;
        for (const auto& element : backend->middleware().middleware()) {
            auto* raw = element.get();
            names.push_back(dynamic_cast<RequestIdentificationBackendMiddleware*>(raw) ? "id"
                            : dynamic_cast<LoggingBackendMiddleware*>(raw)             ? "log"
                            : dynamic_cast<AuthorizationBackendMiddleware*>(raw)       ? "auth"
                            : dynamic_cast<CURLPreparingBackendMiddleware*>(raw)       ? "curl"
                            : dynamic_cast<ProxyBackendMiddleware*>(raw)               ? "proxy"
                                                                                       : "?");
        }
        return names;
    };
    // A drive's backend carries its token in the configuration's headers, so it has no "auth"
    // step.
    EXPECT_EQ(kinds(typed(m_provider->backendForDrive(*m_drive))), (std::vector<std::string>{"id", "log", "curl", "proxy"}));
    auto withAuth = m_provider->backendWithBaseURLString(m_cloud->baseURL(), {}, DKBackendProvider::AuthMiddleware::on);
    EXPECT_EQ(kinds(withAuth), (std::vector<std::string>{"id", "log", "auth", "curl", "proxy"}));
    // The header map passed in was empty, so this value comes from the "auth" step and the current
    // user's token, not from a drive.
    EXPECT_EQ(perform(withAuth, Answer::any).header("Authorization"), "OAUTH oauth_token=user-token,oauth_version=2.0");
}

TEST(LaunchContextAdapter, BoolPreferencesComeFromTheExternalPreferencesFile)
{
    auto dir = std::filesystem::temp_directory_path() / ("orvane-launch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / OVLaunchContext::kExternalPreferencesFileName;
    // "count" is there as a value of the wrong type: an integer must read as not set and not be
    // converted to true.
    ASSERT_TRUE(PropertyList::writeFile(file, {{"enableCURLLogs", true}, {"count", 3}}, PropertyList::Format::xml));
    OVLaunchContext::Sources sources;
    sources.buildType = 2;
    // The context looks for the preferences file in this directory, so it has to be the one the
    // file was just written to.
    sources.workingDirectory = dir;
    LaunchContextAdapter context(std::make_shared<OVLaunchContext>(sources));
    EXPECT_EQ(context.buildType(), 2);
    EXPECT_EQ(context.boolPreference("enableCURLLogs"), true);
    EXPECT_EQ(context.boolPreference("count"), std::nullopt) << "not a boolean";
    EXPECT_EQ(context.boolPreference("missing"), std::nullopt);
    std::filesystem::remove_all(dir);
}
