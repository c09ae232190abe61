// Command-line logins through the sessions supervisor against the fake cloud over HTTP on 127.0.0.1:
// the step chain from user name to tokens, the answers and texts the command line receives, the tokens
// handed to the drive operations and never written to a log.
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/RecordingLogBackend.h"

#include "Common/Logger/Logger.h"
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LoggingBackendMiddleware.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/support/FakeCloud/FakeCloud.h"

using namespace std::chrono_literals;
using json = nlohmann::json;

namespace {
// A wait ends as soon as its condition holds, so this generous bound costs time only when a login
// hangs.
constexpr auto kWait = 20s;  // bound of every wait for an answer
// The value is unusual enough that finding it in a log can only mean the password itself was
// written there.
constexpr const char* kPassword = "pw-Secret-77";

// Makes the drive of a finished login that brought an access token, as the drive operations do, and keeps
// each drive's login for the test to read its tokens.
class RecordingDriveCreator : public OVDriveCreator, public OVDriveReauthenticator {
public:
    // Answers before it returns. A missing payload, a missing token and an empty token are all
    // refused in the same way as a creation that was told to fail. On success the mount point ends
    // in the drive label, so label "Work" gives "/home/test/Orvane/Work".
    void addDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        auto payload = context->authPayload();
        if (!succeed || !payload || !payload->accessToken || payload->accessToken->empty())
            return completion(false, std::nullopt);
        {
            // The lock covers only the map and is released before the completion runs. The mutex
            // is not recursive, so a completion that called loginOf while it was held would
            // deadlock.
            std::lock_guard lock(m_mutex);
            m_logins[context->identifier()] = context;
        }
        completion(true, "/home/test/Orvane/" + context->driveLabel().value_or(""));
    }
    void completePendingDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        addDriveWithLoginContext(context, std::move(completion));
    }
    bool shouldAuthenticateWithLoginContext(const LoginContext&) override { return true; }
    void reauthenticateWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        addDriveWithLoginContext(context, std::move(completion));
    }
    // Returns null for an id that no finished login was stored under. The lookup key is the login
    // context's own identifier, so a test that passes in the "driveId" of an answer also proves
    // that the two are the same value.
    LoginContextPtr loginOf(const std::string& driveId)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_logins.find(driveId);
        return found == m_logins.end() ? nullptr : found->second;
    }
    // Set by the test before the login starts; false makes the last step fail although the tokens
    // arrived.
    bool succeed = true;

private:
    std::mutex m_mutex;
    std::map<std::string, LoginContextPtr> m_logins;
};

// The defaults describe a login by "jo" that succeeds, so a scenario names only what differs.
// Scenarios are written with designated initializers, which must follow the declaration order
// here; moving a field breaks their compilation.
struct Scenario {
    std::string name;
    std::string username = "jo";
    std::string password = kPassword;
    // The placeholder is needed because the scenarios are built before any test has started its
    // fake cloud, when the address is not yet known.
    std::vector<fakecloud::Fault> faults;  // "%BASE%" in a body becomes the fake's base URL
    bool driveCreationSucceeds = true;
    std::string expectedError;  // empty: the login succeeds
    bool withSingleSignOn = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Scenario. Without it a failing test would print the parameter as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// Gives the JSON text of one domain, still holding the placeholder that addFaults fills in. The
// same object serves as the whole domain info reply and, parsed again, as an entry of the domain
// list for email logins. Indexing a missing key creates it, so the single sign-on branch needs no
// objects prepared along the path.
std::string domainBody(bool withSingleSignOn)
{
    nlohmann::json domain = {{"workgroupDisplayName", "Fake Works"}, {"workgroupUrl", "%BASE%"}, {"workgroupName", "fake"}};
    if (withSingleSignOn)
        domain["_self"]["linkedResources"]["sso"]["url"] = "https://sso.invalid/start";
    return domain.dump();
}

// Builds a canned reply with status 200, so refusals made with it are recognised by their body and
// not by the HTTP status. The two-factor scenarios pass 1 for times: the first token request is
// told that a second factor is needed, and the repeated one must get the fake's own answer with
// real tokens.
fakecloud::Fault okFault(std::string method, std::string path, nlohmann::json body, int times = -1)
{
    return {.method = std::move(method), .path = std::move(path), .status = 200, .times = times, .body = body.dump()};
}

// Each test gets its own folder, fake cloud, log recorder and supervisor. The fixture also serves
// a plain TEST_F, which has no parameter, so SetUp, TearDown and the helpers must not call
// GetParam.
class CommandLineLogin : public testing::TestWithParam<Scenario> {
protected:
    void SetUp() override
    {
        // Parameterized names hold a "/": keep the folder one level deep so TearDown removes all of it.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // "AnswersOnceWithDriveOrError/Password" becomes "AnswersOnceWithDriveOrError_Password".
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_folder = std::filesystem::temp_directory_path() / ("orvane-cli-login-" + std::to_string(::getpid()) + "-" + name);
        // Process ids are reused, so a run that was killed may have left a folder of this name
        // behind.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        auto cloud = fakecloud::FakeCloud::start({.root = m_folder / "cloud"});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        // The same password works for a plain user name and for an email address, the two forms of
        // login the scenarios use.
        m_cloud->addUser("jo", kPassword, 42);
        m_cloud->addUser("jo@fake.test", kPassword, 43);

        // One recorder receives both the shared logger and the network logger, so a single search
        // covers everything either of them wrote.
        m_log = std::make_shared<RecordingLogBackend>();
        Logger::sharedLogger()->updateBackends({m_log});
        Logger::sharedLogger()->flush();  // the new list applies from here on
        // The requests are logged through a logger of their own, which has to be flushed
        // separately before the recorded text is read.
        auto networkLogger = std::make_shared<Logger>(Logger::Backends{m_log});
        // Both service addresses point at the fake cloud, and the logging middleware sees the
        // sign-in requests, which is what gives the test's log searches something to look through.
        m_factory = LoginRequestersFactory::factory(
            "device-1", {{"X-Orvane-Action-Source", "OVD"}}, {std::make_shared<LoggingBackendMiddleware>(networkLogger)},
            SignInServiceSettings{m_cloud->baseURL(), m_cloud->baseURL()});
        m_creator = std::make_shared<RecordingDriveCreator>();
        // The settings live under the test folder, so each test starts with none and TearDown
        // removes them.
        auto defaults = UserDefaults::create("group.com.orvane.DesktopApp", m_folder / "defaults");
        ASSERT_TRUE(defaults);
        // The recorder is passed twice, once as creator and once as reauthenticator, so either
        // route ends in the same map of logins.
        m_supervisor = LoginSessionsSupervisor::create(nullptr, m_creator, m_creator, m_factory,
                                                       std::make_shared<SingleSignOnIPC>(*defaults));
        m_networkLogger = networkLogger;
    }

    // The order matters. The supervisor goes first, while the cloud and the log it may still use
    // exist. The shared logger outlives the test, so it is flushed and then stripped of the
    // recorder before the next test installs its own. The folder goes last, after the cloud that
    // keeps its data in it. This also runs when an ASSERT stops SetUp early, and resetting an
    // empty pointer does nothing.
    void TearDown() override
    {
        m_supervisor.reset();
        Logger::sharedLogger()->flush();
        Logger::sharedLogger()->updateBackends({});
        m_cloud.reset();
        std::filesystem::remove_all(m_folder);
    }

    void addFaults(const std::vector<fakecloud::Fault>& faults)
    {
        // Each fault is copied because the scenario is shared and constant, while the address
        // differs from test to test.
        for (auto fault : faults) {
            // Searches from the start again after each replacement until no placeholder is left; 6
            // is the length of "%BASE%". This ends because the base URL does not contain the
            // placeholder itself.
            for (size_t at; (at = fault.body.find("%BASE%")) != std::string::npos;)
                fault.body.replace(at, 6, m_cloud->baseURL());
            m_cloud->addFault(fault);
        }
    }

    // The count separates a login that was never answered (0) from one answered twice, which the
    // dictionary and the error alone could not show.
    struct Answer {
        nlohmann::json dictionary;
        std::optional<Error> error;
        int count = 0;
    };

    // Runs one login to its end on the main queue and returns a copy of what the callback
    // received. The callback shares ownership of the answer, so a call arriving after the wait has
    // timed out still writes to live memory.
    Answer login(const std::string& username, const std::string& password)
    {
        auto answer = std::make_shared<Answer>();
        m_supervisor->startCommandLineLoginSession("Work", username, m_cloud->baseURL(), password, std::nullopt,
                                                   [answer](nlohmann::json dictionary, std::optional<Error> error) {
                                                       answer->dictionary = std::move(dictionary);
                                                       answer->error = std::move(error);
                                                       ++answer->count;
                                                   });
        // Waits for the session to end as well as for the answer, since the callback may run
        // before the supervisor lets go of the session. EXPECT is used because ASSERT cannot
        // return from a function that has a result. The drain that follows lets a second, unwanted
        // answer arrive before the count is copied.
        EXPECT_TRUE(MainQueue::runUntil([&] { return answer->count > 0 && !m_supervisor->hasRunningSessions(); }, kWait));
        MainQueue::drain();
        return *answer;
    }

    std::filesystem::path m_folder;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<RecordingLogBackend> m_log;
    std::shared_ptr<Logger> m_networkLogger;
    std::shared_ptr<LoginRequestersFactory> m_factory;
    std::shared_ptr<RecordingDriveCreator> m_creator;
    std::shared_ptr<LoginSessionsSupervisor> m_supervisor;
};

// The user name is part of this path, so a fault on it applies to "jo" alone.
const std::string kDomainInfo = "/rest/public/1.0/users/jo/domaininfo";
const std::string kAuthenticate = "/orvaneoauth/1.0/authenticate";
const std::string kToken = "/orvaneoauth/1.0/token";
const std::string kPreAuth = "/rest/public/2.0/tfa/preAuth";

// Steps without a fault get the fake's own answer. Where a reply carries two reasons, the scenario
// fixes which one wins: ServiceAccount sends an error code together with USER_LOCKED and expects
// the service account text. LockedAccount turns the duration "15" into "15 minutes". The email
// scenarios succeed only if a listed domain has the address being logged in to; another domain or
// an empty list gives "Domain is missing.", while an entry without the workgroup fields counts as
// unreadable.
std::vector<Scenario> scenarios()
{
    fakecloud::Fault domainInfo = {.method = "GET", .path = kDomainInfo, .status = 200, .body = domainBody(false)};
    // Differs from the reply above only by its single sign-on link, which is enough to have the
    // login refused even though the password is right.
    fakecloud::Fault ssoDomainInfo = {.method = "GET", .path = kDomainInfo, .status = 200, .body = domainBody(true)};
    return {
        {.name = "Password", .faults = {domainInfo}},
        {.name = "WrongPassword", .password = "wrong", .faults = {domainInfo},
         .expectedError = "Please check your credentials, then try again"},
        {.name = "UnknownUser", .username = "nobody", .expectedError = "Please check your username, then try again"},
        {.name = "LockedAccount",
         .faults = {domainInfo, okFault("POST", kAuthenticate, {{"message", {{"lockout_reason", "USER_LOCKED"}, {"duration", "15"}}}})},
         .expectedError = "Your account has been locked for 15 minutes due to too many failed login attempts. Contact your "
                          "administrator to unlock it before then."},
        {.name = "ServiceAccount",
         .faults = {domainInfo, okFault("POST", kAuthenticate,
                                        {{"message", {{"errorCode", "SERVICE_ACCOUNT_NOT_PERMITTED"}, {"lockout_reason", "USER_LOCKED"}}}})},
         .expectedError = "Service accounts cannot be used with this app"},
        {.name = "DeniedWithMessage",
         .faults = {domainInfo, okFault("POST", kAuthenticate, {{"message", {{"errorMessage", "Account disabled"}}}})},
         .expectedError = "Account disabled"},
        {.name = "TwoFactorTrustedAddress",
         .faults = {domainInfo, okFault("POST", kToken, {{"errorDescription", "TFA_REQUIRED"}}, 1),
                    okFault("POST", kPreAuth, {{"response", {{"result", "allow"}}}})}},
        {.name = "TwoFactorRequired",
         .faults = {domainInfo, okFault("POST", kToken, {{"errorDescription", "TFA_REQUIRED"}}, 1)},
         .expectedError = "TFA is required which is not supported via CLI."},
        {.name = "SingleSignOnRefused", .faults = {ssoDomainInfo},
         .expectedError = "SSO login is required which is not supported via CLI."},
        {.name = "TokenReplyWithoutAccessToken", .faults = {domainInfo, okFault("POST", kToken, nlohmann::json::object())},
         .expectedError = "The token answer carries no access token"},
        {.name = "EmailWithItsDomain", .username = "jo@fake.test",
         .faults = {okFault("GET", "/userDomainsList.do", {{"domains", json::array({json::parse(domainBody(false))})}})}},
        {.name = "EmailWithOtherDomains", .username = "jo@fake.test",
         .faults = {okFault("GET", "/userDomainsList.do",
                            {{"domains", json::array({{{"workgroupDisplayName", "A"}, {"workgroupUrl", "a.orvane.com"},
                                                       {"workgroupName", "a"}}})}})},
         .expectedError = "Domain is missing."},
        {.name = "EmailWithoutDomains", .username = "jo@fake.test",
         .faults = {okFault("GET", "/userDomainsList.do", {{"domains", json::array()}})},
         .expectedError = "Domain is missing."},
        {.name = "EmailLookupUnreadable", .username = "jo@fake.test",
         .faults = {okFault("GET", "/userDomainsList.do", {{"domains", json::array({{{"displayName", "Fake"}}})}})},
         .expectedError = "Incorrect format of response"},
        {.name = "DriveCreationFails", .faults = {domainInfo}, .driveCreationSucceeds = false,
         .expectedError = "Unknown error occured."},
    };
}
}  // namespace

// Runs the whole chain for one scenario. Faults and the creator's outcome must be in place before
// the login starts, because the requests go out during the login call.
TEST_P(CommandLineLogin, AnswersOnceWithDriveOrError)
{
    const Scenario& scenario = GetParam();
    addFaults(scenario.faults);
    m_creator->succeed = scenario.driveCreationSucceeds;

    Answer answer = login(scenario.username, scenario.password);

    // Checked first, since without an answer the dictionary and the error are both empty and would
    // mislead the checks below.
    ASSERT_EQ(answer.count, 1);
    if (scenario.expectedError.empty()) {
        ASSERT_FALSE(answer.error) << answer.error->description();
        // Exactly "driveId" and "mountPoint": a further key, such as a token, would reach the
        // command line's output.
        ASSERT_EQ(answer.dictionary.size(), 2u) << answer.dictionary.dump();
        std::string driveId = answer.dictionary.at("driveId").get<std::string>();
        EXPECT_EQ(answer.dictionary.at("mountPoint"), "/home/test/Orvane/Work");
        auto login = m_creator->loginOf(driveId);
        ASSERT_TRUE(login);
        auto payload = login->authPayload();
        ASSERT_TRUE(payload && payload->accessToken && payload->refreshToken);
        // Asks the fake itself, so a token that is merely non-empty does not pass.
        EXPECT_TRUE(m_cloud->isAccessTokenValid(*payload->accessToken));
        // The drive's domain: the one typed, else the one the user name resolved to.
        auto domain = login->domain();
        EXPECT_EQ(login->inputDomainUrl().value_or(domain ? domain->url : std::string()), m_cloud->baseURL());
        // Tokens, the password and the code never reach a log.
        m_networkLogger->flush();
        // Both loggers must be flushed before the text is read; a line still waiting in a queue
        // would escape the searches.
        Logger::sharedLogger()->flush();
        std::string logs = m_log->text();
        // Proves that the requests were logged at all. With an empty log the searches for secrets
        // below would pass without testing anything.
        EXPECT_NE(logs.find("/orvaneoauth/1.0/token"), std::string::npos) << "the sign-in requests were not logged";
        EXPECT_EQ(logs.find(*payload->accessToken), std::string::npos);
        EXPECT_EQ(logs.find(*payload->refreshToken), std::string::npos);
        EXPECT_EQ(logs.find(kPassword), std::string::npos);
        for (const auto& request : m_cloud->requests())
            if (request.path == kToken) {
                // The code is the text between "auth_code=" (10 characters) and the next "&". In
                // "grant=x&auth_code=abc&y=1" the name is at 8 and the "&" at 21, so 21 - 8 - 10 =
                // 3 characters, "abc". If the code comes last, find returns npos and substr stops
                // at the end of the body.
                size_t at = request.body.find("auth_code=");
                ASSERT_NE(at, std::string::npos);
                std::string code = request.body.substr(at + 10, request.body.find('&', at) - at - 10);
                EXPECT_EQ(logs.find(code), std::string::npos) << "the authorization code was logged";
            }
    } else {
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->localizedDescription(), scenario.expectedError);
        // An error comes alone, so a caller cannot mistake a failed login for a drive.
        EXPECT_TRUE(answer.dictionary.empty());
    }
}

// The scenario name becomes part of the test name, so it must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, CommandLineLogin, testing::ValuesIn(scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST_F(CommandLineLogin, SecondLoginWhileOneRunsIsRefused)
{
    // The delay holds the first login at its domain lookup while the second one is started.
    addFaults({{.method = "GET", .path = kDomainInfo, .status = 200, .delay = 300ms, .body = domainBody(false)}});
    auto first = std::make_shared<Answer>();
    m_supervisor->startCommandLineLoginSession("Work", "jo", m_cloud->baseURL(), kPassword, std::nullopt,
                                               [first](nlohmann::json d, std::optional<Error> e) {
                                                   first->dictionary = d;
                                                   first->error = e;
                                                   ++first->count;
                                               });
    // This returns only when no session is running, so it waits for the first login too, although
    // the refusal itself may come much earlier.
    Answer second = login("jo", kPassword);
    ASSERT_TRUE(second.error);
    EXPECT_EQ(second.error->localizedDescription(),
              "Login session is already running. Please close other sessions before continuing.");
    EXPECT_TRUE(MainQueue::runUntil([&] { return first->count == 1 && !m_supervisor->hasRunningSessions(); }, kWait));
    // The refusal must not disturb the login that was already under way.
    EXPECT_FALSE(first->error);
}
