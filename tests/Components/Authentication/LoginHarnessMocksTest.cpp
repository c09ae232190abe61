// The test harness's login mocks: the login scenario's decoding and defaults, every answer of the
// requester mocks by the scenario's values and the connection, and the supervisor mock's refusals and
// hand-overs, with recording login windows.
#include <gtest/gtest.h>

#include "Components/Authentication/TestHarness/LoginRequestersFactoryMock.h"
#include "Components/Authentication/TestHarness/LoginScenario.h"
#include "Components/Authentication/TestHarness/LoginSessionsSupervisorMock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 10s;  // bound of every wait

// Builds a complete scenario document and lays the changes over it key by key, so a test names
// just what differs. A null value removes its key, and another value replaces the whole entry
// without merging: {"associatedPayload": {"userId": "ten"}} leaves a payload that has no
// access_token. It follows that a JSON null cannot be placed in the document this way.
nlohmann::json scenarioJson(const nlohmann::json& changes = nlohmann::json::object())
{
    nlohmann::json json = {{"domainsWithUserbase",
                            {{"acme.example.com", {"ann@example.com", "ann.lee", "shared@example.com"}},
                             {"beta.example.com", {"shared@example.com"}}}},
                           {"forgotPasswordShouldSucceed", true},
                           {"shouldUseSSO", false},
                           {"serviceAccount", false},
                           {"accountLocked", false},
                           {"associatedPayload", {{"access_token", "scenario-voucher"}}},
                           {"associatedAuthCode", "scenario-permit"},
                           {"malformedResponses", false},
                           {"isReauthentication", false}};
    // A table case written as {} arrives here as a JSON null, not as an empty object. items() on a
    // null yields nothing, so such a case keeps the base document unchanged.
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null())
            json.erase(key);
        else
            json[key] = value;
    }
    return json;
}

// One request of the login steps and its answer, written as text.
using Request = std::function<std::string(LoginRequestersFactoryMock&)>;

// Writes a domain as name@url/workgroup, with the single sign-on address only when it is set, so
// one string comparison covers all four fields. The conditional needs its parentheses, because +
// binds more tightly than ?: and would otherwise take the whole text as the condition.
std::string describe(const Domain& domain)
{
    return domain.name + "@" + domain.url + "/" + domain.workgroup + (domain.singleSignOnUrl ? " sso " + *domain.singleSignOnUrl : "");
}

std::string statusOf(const std::optional<ResponseError>& response)
{
    return response ? " " + std::to_string(static_cast<int>(response->statusCode)) : "";
}

// Returns the request instead of making it, so a case table can hold it and run it later against
// the factory of that case. The user name is captured by value because the argument is gone by
// then.
Request domainsOf(std::string username)
{
    return [username](LoginRequestersFactoryMock& factory) {
        // The callback writes to this local through a reference, so the mock has to answer before
        // domains() returns. A callback that never runs leaves the placeholder text, which then
        // shows up in the failed comparison. The other request helpers below rely on the same
        // rule.
        std::string answer = "(no answer)";
        factory.domainsRequester()->domains(username, [&](std::expected<std::vector<Domain>, DomainsError> result) {
            if (!result) {
                // Names are picked by the enumerator's integer value, so their order has to follow
                // the declaration of the kinds. A kind inserted there needs its name at the same
                // place here, or the later ones are reported under wrong names.
                const char* kinds[] = {"parsing", "unknown", "response", "connection"};
                answer = kinds[static_cast<int>(result.error().kind)];
                if (result.error().error)
                    answer += " " + result.error().error->domain + " " + std::to_string(result.error().error->code);
                return;
            }
            answer = "domains:";
            for (const auto& domain : *result)
                answer += " " + describe(domain);
        });
        return answer;
    };
}

std::string dataCheck(const DataCheckError& error)
{
    // This order belongs to DataCheckError and differs from the one in domainsOf: index 0 is
    // "unknown" here and "parsing" there. Each error type therefore has its own table, and they
    // must not be merged.
    const char* kinds[] = {"unknown", "response", "parsing", "connection", "invalidHost", "insecureHost"};
    return kinds[static_cast<int>(error.kind)] + statusOf(error.response);
}

// The domain selects the requester and the user name goes into the request, and the two need not
// fit together. Asking the requester of beta.example.com for ann.lee, who is listed only at
// acme.example.com, is how the table checks that the answer carries the domain that lists the
// name.
Request validate(std::string domain, std::string username)
{
    return [domain, username](LoginRequestersFactoryMock& factory) {
        std::string answer = "(no answer)";
        factory.authorizationMetadataRequester(domain)->validateUsername(username, [&](std::expected<Domain, DataCheckError> result) {
            answer = result ? describe(*result) : dataCheck(result.error());
        });
        return answer;
    };
}

std::string forgotPassword(LoginRequestersFactoryMock& factory)
{
    std::string answer = "(no answer)";
    factory.authorizationMetadataRequester("acme.example.com")->forgotPassword("ann@example.com", [&](std::expected<void, DataCheckError> result) {
        answer = result ? "sent" : dataCheck(result.error());
    });
    return answer;
}

std::string trustedAddress(LoginRequestersFactoryMock& factory)
{
    std::string answer = "(no answer)";
    // unknown.example.com is not in the scenario's userbase, so a "trusted" answer also shows that
    // this request does not depend on the domain being listed.
    factory.authorizationMetadataRequester("unknown.example.com")->checkTrustedIp("code", [&](std::expected<bool, DataCheckError> result) {
        answer = result ? (*result ? "trusted" : "untrusted") : dataCheck(result.error());
    });
    return answer;
}

std::string authCode(LoginRequestersFactoryMock& factory)
{
    std::string answer = "(no answer)";
    factory.authorizationRequester("unknown.example.com")->authCode("ann@example.com", "pw", [&](std::expected<std::string, AuthorizationError> result) {
        // The cast keeps the lambda's deduced return type void while it sets the answer and leaves
        // in one statement. Returning the assignment itself would make the type std::string and
        // leave the failure path without a return value.
        if (result)
            return void(answer = "code " + *result);
        const char* kinds[] = {"accountLocked", "denied", "unknown", "connection", "response", "invalidPassword", "serviceAccount"};
        answer = kinds[static_cast<int>(result.error().kind)] + (result.error().text.empty() ? "" : " " + result.error().text);
    });
    return answer;
}

// Asks for a token with a fixed code and reduces the payload to its access token. A payload that
// lacks one reads "payload (none)", which keeps it apart from a refused request such as "response
// 401".
std::string token(LoginRequestersFactoryMock& factory)
{
    std::string answer = "(no answer)";
    factory.authorizationRequester("acme.example.com")->accessToken("code", [&](std::expected<AuthPayload, TokenError> result) {
        if (result)
            return void(answer = "payload " + result->accessToken.value_or("(none)"));
        const char* kinds[] = {"denied", "unknown", "connection", "response", "parsing", "tfaRequired"};
        answer = kinds[static_cast<int>(result.error().kind)] + statusOf(result.error().response);
    });
    return answer;
}

// Decodes the document and pairs the scenario with a connection that stays as given. A document
// that does not decode records a failure and yields a default scenario, so the test goes on
// without reading a missing value. EXPECT_TRUE is required here, since ASSERT_TRUE works only in
// functions that return void. Its message is evaluated only on failure, so error() is not called
// on a decoded scenario.
LoginMocksWorld worldOf(const nlohmann::json& json, bool connected)
{
    auto scenario = LoginScenario::decode(json);
    EXPECT_TRUE(scenario) << scenario.error().message;
    return {std::make_shared<const LoginScenario>(scenario ? *scenario : LoginScenario()), [connected] { return connected; }};
}

}  // namespace

TEST(LoginScenarioDecoding, TheDefaultLoginScenarioKnowsNoDomainAndAnswersThePlaceholders)
{
    const auto& scenario = LoginScenario::defaultScenario();
    EXPECT_TRUE(scenario->domainsWithUserbase.empty());
    EXPECT_TRUE(scenario->forgotPasswordShouldSucceed);
    EXPECT_FALSE(scenario->shouldUseSSO || scenario->serviceAccount || scenario->accountLocked || scenario->malformedResponses ||
                 scenario->isReauthentication);
    EXPECT_EQ(scenario->associatedAuthCode, "plain-mock-permit");
    ASSERT_TRUE(scenario->associatedPayload);
    EXPECT_EQ(scenario->associatedPayload->accessToken, "plain-mock-voucher");
    EXPECT_FALSE(scenario->associatedPayload->userId || scenario->associatedPayload->refreshToken || scenario->associatedPayload->workgroupId);
}

TEST(LoginScenarioDecoding, AMissingRequiredKeyOrAWrongKindIsRejectedNamingTheKey)
{
    struct Case {
        nlohmann::json changes;
        std::string key;
    };
    // Each case alters a single top-level key of a document that otherwise decodes, so the
    // rejection can come only from that key. Wrong values deeper inside, such as the number 1
    // among the user names or a text for userId, are expected under the outer key. steps and
    // twoFactorDomain are absent from the base document and may be; they are rejected for having
    // the wrong kind.
    for (const auto& [changes, key] : std::vector<Case>{{{{"shouldUseSSO", nullptr}}, "shouldUseSSO"},
                                                        {{{"domainsWithUserbase", nullptr}}, "domainsWithUserbase"},
                                                        {{{"accountLocked", "yes"}}, "accountLocked"},
                                                        {{{"domainsWithUserbase", {{"acme.example.com", "ann"}}}}, "domainsWithUserbase"},
                                                        {{{"domainsWithUserbase", {{"acme.example.com", {1}}}}}, "domainsWithUserbase"},
                                                        {{{"associatedAuthCode", 7}}, "associatedAuthCode"},
                                                        {{{"associatedPayload", {{"userId", "ten"}}}}, "associatedPayload"},
                                                        {{{"isReauthentication", nullptr}}, "isReauthentication"},
                                                        {{{"steps", {"username", 1}}}, "steps"},
                                                        {{{"twoFactorDomain", false}}, "twoFactorDomain"}}) {
        SCOPED_TRACE(changes.dump());
        auto decoded = LoginScenario::decode(scenarioJson(changes));
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().message.find("\"" + key + "\""), std::string::npos) << decoded.error().message;
    }
}

TEST(LoginScenarioDecoding, TheOptionalAnswersMayBeLeftOutAndEncodingWritesTheKeysInOrder)
{
    auto decoded = LoginScenario::decode(scenarioJson({{"associatedPayload", nullptr}, {"associatedAuthCode", nullptr}}));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_FALSE(decoded->associatedPayload);
    EXPECT_FALSE(decoded->associatedAuthCode);
    std::vector<std::string> keys;
    auto encoded = decoded->encode();
    for (const auto& [key, value] : encoded.items())
        keys.push_back(key);
    // The list is not alphabetical, so encode() has to return a JSON type that keeps insertion
    // order; a plain nlohmann::json sorts its keys. It also shows that the two answers left out
    // are omitted, not written as null.
    EXPECT_EQ(keys, (std::vector<std::string>{"domainsWithUserbase", "forgotPasswordShouldSucceed", "shouldUseSSO", "serviceAccount",
                                              "accountLocked", "malformedResponses", "isReauthentication"}));

    auto full = LoginScenario::decode(scenarioJson());
    ASSERT_TRUE(full);
    // The round trip goes through text, and parsing into nlohmann::json sorts the keys, so
    // decoding must not depend on their order.
    auto again = LoginScenario::decode(nlohmann::json::parse(full->encode().dump()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->encode(), full->encode());
    EXPECT_EQ(again->associatedPayload->accessToken, "scenario-voucher");
}

TEST(LoginRequesterMocks, AnswerEveryRequestByTheFirstRuleThatApplies)
{
    struct Case {
        const char* name;
        nlohmann::json changes;
        bool connected;
        Request request;
        std::string expected;
    };
    // Where two rules could apply, some cases set both to show which comes first. A missing
    // connection wins over malformed answers and over a service account, and a service account
    // wins over a locked account. Domain names are compared with letter case: ACME.example.com is
    // unknown although acme.example.com is listed, and gives invalidHost, while a known domain
    // with an unlisted user gives response 404.
    const std::vector<Case> cases = {
        // Domains of a user name.
        {"domains: one domain lists the name", {}, true, domainsOf("ann@example.com"), "domains: Domain 0@acme.example.com/Domain 0"},
        {"domains: two domains, numbered in key order", {}, true, domainsOf("shared@example.com"),
         "domains: Domain 0@acme.example.com/Domain 0 Domain 1@beta.example.com/Domain 1"},
        {"domains: with single sign-on", {{"shouldUseSSO", true}}, true, domainsOf("ann@example.com"),
         "domains: Domain 0@acme.example.com/Domain 0 sso acme.example.com"},
        {"domains: matching counts letter case", {}, true, domainsOf("Ann@example.com"), "domains:"},
        {"domains: not connected", {{"malformedResponses", true}}, false, domainsOf("ann@example.com"), "connection"},
        {"domains: malformed", {{"malformedResponses", true}}, true, domainsOf("ann@example.com"), "parsing com.orvane.uitests -1"},
        // Password reset: the connection is not asked.
        {"password reset succeeds", {}, false, forgotPassword, "sent"},
        {"password reset fails", {{"forgotPasswordShouldSucceed", false}}, true, forgotPassword, "invalidHost"},
        // Validation of a user name at a domain.
        {"validation: the first domain listing the name", {{"shouldUseSSO", true}}, true, validate("beta.example.com", "shared@example.com"),
         "Domain@acme.example.com/Domain sso acme.example.com"},
        {"validation: a domain that lists the name elsewhere", {}, true, validate("beta.example.com", "ann.lee"),
         "Domain@acme.example.com/Domain"},
        {"validation: not connected", {}, false, validate("acme.example.com", "ann.lee"), "connection"},
        {"validation: the requester's domain is unknown", {}, true, validate("ACME.example.com", "ann.lee"), "invalidHost"},
        {"validation: no domain lists the name", {}, true, validate("acme.example.com", "bob"), "response 404"},
        {"validation: malformed answers touch only the domains", {{"malformedResponses", true}}, true, validate("acme.example.com", "ann.lee"),
         "Domain@acme.example.com/Domain"},
        // Trusted address: always, also offline.
        {"trusted address offline", {}, false, trustedAddress, "trusted"},
        // Authorization code.
        {"code: not connected", {{"serviceAccount", true}}, false, authCode, "connection"},
        {"code: service account before locked", {{"serviceAccount", true}, {"accountLocked", true}}, true, authCode, "serviceAccount"},
        {"code: locked", {{"accountLocked", true}}, true, authCode, "accountLocked 10"},
        {"code: the scenario's", {}, true, authCode, "code scenario-permit"},
        {"code: none", {{"associatedAuthCode", nullptr}}, true, authCode, "invalidPassword"},
        // Token.
        {"token: not connected", {}, false, token, "connection"},
        {"token: the scenario's", {}, true, token, "payload scenario-voucher"},
        {"token: none", {{"associatedPayload", nullptr}}, true, token, "response 401"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        LoginRequestersFactoryMock factory(worldOf(scenarioJson(test.changes), test.connected));
        EXPECT_EQ(test.request(factory), test.expected);
    }
}

TEST(LoginRequesterMocks, TheDefaultScenarioFindsNoDomainButHandsOutItsCodeAndPayload)
{
    LoginRequestersFactoryMock factory({LoginScenario::defaultScenario(), [] { return true; }});
    EXPECT_EQ(factory.deviceId(), "some_id");
    EXPECT_EQ(domainsOf("ann@example.com")(factory), "domains:");
    EXPECT_EQ(validate("acme.example.com", "ann")(factory), "invalidHost");
    EXPECT_EQ(authCode(factory), "code plain-mock-permit");
    EXPECT_EQ(token(factory), "payload plain-mock-voucher");
}

TEST(LoginRequesterMocks, ReadTheConnectionAtEveryRequest)
{
    bool connected = true;
    LoginRequestersFactoryMock factory({LoginScenario::defaultScenario(), [&connected] { return connected; }});
    // This requester is made while the connection is up and used after it is gone. Its failure
    // shows that the connection is read with the request, not stored when the requester is
    // created.
    auto requester = factory.authorizationRequester("acme.example.com");
    EXPECT_EQ(token(factory), "payload plain-mock-voucher");
    connected = false;
    std::string answer;
    requester->accessToken("code", [&](auto result) { answer = result ? "payload" : "failed"; });
    EXPECT_EQ(answer, "failed");
}

namespace {

// Stands in for the login window: records the steps shown, finishes a completed login and reports its
// closing on the main queue's next turn, as the window does.
class RecordingRenderer : public LoginSessionRenderer, public std::enable_shared_from_this<RecordingRenderer> {
public:
    // Held weakly, so the window does not keep its session alive. session() returns null once the
    // session is gone, and the fixture's clean-up uses this to skip windows whose login has ended.
    void setDelegate(std::weak_ptr<LoginSessionRendererDelegate> delegate) override { m_delegate = delegate; }
    void show() override {}
    void bringToFront() override {}
    // Counts at once but reports later, so in between the window is closed while its session still
    // counts as running. The queued block takes a copy of the weak delegate instead of this: it
    // stays valid if the renderer is destroyed first, and does nothing if the session has ended
    // meanwhile.
    void close() override
    {
        ++closed;
        DispatchQueue::main()->async([delegate = m_delegate] {
            if (auto session = delegate.lock())
                session->rendererDidClose();
        });
    }
    void render(const std::optional<LoginStep>& step, const std::optional<Error>&, bool) override
    {
        steps.push_back(step ? toString(step->kind) : "none");
        // The callback holds a shared pointer to the renderer, since the answer may come after
        // everyone else has let go of it. shared_from_this() needs a renderer already owned by a
        // shared_ptr, as makeRenderer provides.
        if (step && step->kind == LoginStep::Kind::completed)
            m_delegate.lock()->didReachCompletedStep([self = shared_from_this()](bool success, const std::string& driveId, const std::string& mountPoint) {
                self->answers.push_back((success ? "added " : "failed ") + mountPoint);
            });
    }
    std::shared_ptr<LoginSessionRendererDelegate> session() const { return m_delegate.lock(); }
    std::string lastStep() const { return steps.empty() ? "" : steps.back(); }

    std::vector<std::string> steps;
    std::vector<std::string> answers;
    int closed = 0;

private:
    std::weak_ptr<LoginSessionRendererDelegate> m_delegate;
};

class RecordingWindows : public LoginWindowRendererFactory {
public:
    // Renderers and restart flags are added together, so index i in both lists is the same window,
    // in order of opening. The tests address windows by that index, and a refused login shows as a
    // list that does not grow.
    std::shared_ptr<LoginSessionRenderer> makeRenderer(std::shared_ptr<const LoginSessionOptions> options) override
    {
        renderers.push_back(std::make_shared<RecordingRenderer>());
        restarting.push_back(options->allowsRestarting);
        return renderers.back();
    }
    std::vector<std::shared_ptr<RecordingRenderer>> renderers;
    std::vector<bool> restarting;
};

// One object plays both roles, which puts the calls for adding, completing and re-authenticating
// into one list and makes their order checkable.
class RecordingDrives : public OVDriveCreator, public OVDriveReauthenticator {
public:
    void addDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        calls.push_back("add " + context->domain()->url);
        completion(true, "/mnt/new");
    }
    void completePendingDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        calls.push_back("complete " + context->identifier());
        completion(true, "/mnt/pending");
    }
    bool shouldAuthenticateWithLoginContext(const LoginContext&) override { return true; }
    // Drops the completion without calling it. The test of completed logins depends on this: it
    // expects a re-authentication to reach this method and its window to stay without an answer.
    void reauthenticateWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion) override
    {
        calls.push_back("reauthenticate " + context->usernameString().value_or(""));
    }
    std::vector<std::string> calls;
};

class LoginSessionsSupervisorMockTest : public testing::Test {
protected:
    void SetUp() override
    {
        MainQueue::drain();
        m_supervisor = LoginSessionsSupervisorMock::create(m_windows, worldOf(scenarioJson(), true), m_drives, m_drives);
    }
    // Closing only queues the report to the session, so the wait at the end has to keep the main
    // queue running until the last session is gone.
    void TearDown() override
    {
        // Every window closes, so no session outlives the test.
        for (const auto& renderer : m_windows->renderers)
            if (renderer->session())
                renderer->close();
        MainQueue::runUntil([&] { return !m_supervisor->hasRunningSessions(); }, kWait);
    }
    // Keeps the main queue running until the condition holds, and the result feeds ASSERT_TRUE: a
    // login that does not get there within ten seconds fails the test at that line.
    bool settle(const std::function<bool()>& condition) { return MainQueue::runUntil(condition, kWait); }
    // Types into the shown page as the window would: the context's field, then the chain again.
    static void enter(RecordingRenderer& renderer, const std::function<void(LoginContext&)>& record)
    {
        auto session = renderer.session();
        record(*session->context());
        session->resume([](std::optional<Error>) {});
    }
    static PendingDrive pendingDrive(std::string id)
    {
        PendingDrive pending;
        pending.driveID = std::move(id);
        pending.driveName = "Projects";
        pending.inputUsername = "ann@example.com";
        pending.inputDomainUrl = "acme.example.com";
        return pending;
    }

    std::shared_ptr<RecordingWindows> m_windows = std::make_shared<RecordingWindows>();
    std::shared_ptr<RecordingDrives> m_drives = std::make_shared<RecordingDrives>();
    std::shared_ptr<LoginSessionsSupervisorMock> m_supervisor;
};

}  // namespace

TEST_F(LoginSessionsSupervisorMockTest, ASecondNewDriveLoginWhileOneRunsDoesNothingButAPendingDriveStartsAnyway)
{
    m_supervisor->startNewDriveLoginSession();
    // Nothing is known about a new drive yet, so its login stops at the user name and waits there.
    // The size is tested first because renderers[0] does not exist before the window is made.
    ASSERT_TRUE(settle([&] { return m_windows->renderers.size() == 1 && m_windows->renderers[0]->lastStep() == "username"; }));
    EXPECT_TRUE(m_supervisor->hasRunningSessions());
    EXPECT_TRUE(m_windows->restarting[0]) << "a new drive may start over";

    m_supervisor->startNewDriveLoginSession();
    MainQueue::drain();
    EXPECT_EQ(m_windows->renderers.size(), 1u);
    EXPECT_EQ(m_supervisor->sessionCount(), 1u);

    m_supervisor->startPendingDriveLoginSession(pendingDrive("PENDING-1"));
    ASSERT_TRUE(settle([&] { return m_windows->renderers.size() == 2 && !m_windows->renderers[1]->steps.empty(); }));
    EXPECT_EQ(m_supervisor->sessionCount(), 2u);
    auto pending = m_supervisor->sessions(LoginIntent::pendingDrive);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]->context()->identifier(), "PENDING-1");
    EXPECT_EQ(pending[0]->context()->driveLabel(), "Projects");
    EXPECT_EQ(pending[0]->context()->username(), Username::email("ann@example.com"));
    EXPECT_EQ(m_windows->renderers[1]->lastStep(), "password") << "the pending drive's name found its domain";

    // Once the new-drive window is closed, another new-drive login may start.
    m_windows->renderers[0]->close();
    ASSERT_TRUE(settle([&] { return m_supervisor->sessionCount() == 1; }));
    m_windows->renderers[1]->close();
    // The pending login is ended too before the next start, because a new drive can be refused
    // while another kind of login runs, as the re-authentication test below shows.
    ASSERT_TRUE(settle([&] { return !m_supervisor->hasRunningSessions(); }));
    m_supervisor->startNewDriveLoginSession();
    EXPECT_EQ(m_windows->renderers.size(), 3u);
}

TEST_F(LoginSessionsSupervisorMockTest, ASecondReauthenticationOfOneDriveIsIgnoredUntilTheFirstEnds)
{
    m_supervisor->startReauthenticationLoginSession("DRIVE-1", "ann.lee", "acme.example.com");
    m_supervisor->startReauthenticationLoginSession("DRIVE-1", "ann.lee", "acme.example.com");
    m_supervisor->startReauthenticationLoginSession("DRIVE-2", "bob@example.com", "beta.example.com");
    ASSERT_EQ(m_windows->renderers.size(), 2u);
    EXPECT_FALSE(m_windows->restarting[0]) << "a re-authentication may not start over with another account";
    auto sessions = m_supervisor->sessions(LoginIntent::reauthentication);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_NE(sessions[0]->context()->identifier(), "DRIVE-1") << "the login has an identifier of its own";
    // A new drive is refused while a re-authentication runs.
    m_supervisor->startNewDriveLoginSession();
    EXPECT_EQ(m_windows->renderers.size(), 2u);

    m_windows->renderers[0]->close();
    // The session left is that of DRIVE-2, so the next start shows that another drive's login does
    // not block DRIVE-1.
    ASSERT_TRUE(settle([&] { return m_supervisor->sessionCount() == 1; }));
    m_supervisor->startReauthenticationLoginSession("DRIVE-1", "ann.lee", "acme.example.com");
    EXPECT_EQ(m_windows->renderers.size(), 3u);
    EXPECT_EQ(m_supervisor->sessionCount(), 2u);
}

TEST_F(LoginSessionsSupervisorMockTest, ClosingASessionClosesOnlyTheWindowOfThatIdentifier)
{
    m_supervisor->startPendingDriveLoginSession(pendingDrive("PENDING-1"));
    m_supervisor->startPendingDriveLoginSession(pendingDrive("PENDING-2"));
    ASSERT_EQ(m_windows->renderers.size(), 2u);
    m_supervisor->closeSession("NO-SUCH-LOGIN");
    MainQueue::drain();
    EXPECT_EQ(m_windows->renderers[0]->closed + m_windows->renderers[1]->closed, 0);
    EXPECT_EQ(m_supervisor->sessionCount(), 2u);

    m_supervisor->closeSession("PENDING-2");
    // closeSession() reaches the window during the call, while the session goes only when the
    // queued report has run. The checks from here on separate these two moments.
    EXPECT_EQ(m_windows->renderers[1]->closed, 1);
    EXPECT_EQ(m_supervisor->sessionCount(), 2u) << "a session ends when its window reports the closing";
    ASSERT_TRUE(settle([&] { return m_supervisor->sessionCount() == 1; }));
    EXPECT_EQ(m_supervisor->sessions(LoginIntent::pendingDrive).front()->context()->identifier(), "PENDING-1");
}

TEST_F(LoginSessionsSupervisorMockTest, ACompletedLoginGoesToTheDriveOperationOfItsIntent)
{
    m_supervisor->startNewDriveLoginSession();
    ASSERT_TRUE(settle([&] { return m_windows->renderers.size() == 1 && m_windows->renderers[0]->lastStep() == "username"; }));
    // A reference to the renderer itself, not to the list's element, so it stays valid when later
    // logins make the list grow and move its pointers.
    auto& window = *m_windows->renderers[0];
    enter(window, [](LoginContext& context) { context.setUsername(Username::fromText("ann@example.com")); });
    ASSERT_TRUE(settle([&] { return window.lastStep() == "password"; }));
    enter(window, [](LoginContext& context) { context.setPasswordStatus(PasswordStatus::known("pw-example")); });
    ASSERT_TRUE(settle([&] { return !window.answers.empty(); }));
    EXPECT_EQ(window.answers, (std::vector<std::string>{"added /mnt/new"}));

    m_supervisor->startPendingDriveLoginSession(pendingDrive("PENDING-1"));
    auto& pending = *m_windows->renderers[1];
    ASSERT_TRUE(settle([&] { return pending.lastStep() == "password"; }));
    enter(pending, [](LoginContext& context) { context.setPasswordStatus(PasswordStatus::known("pw-example")); });
    ASSERT_TRUE(settle([&] { return !pending.answers.empty(); }));
    EXPECT_EQ(pending.answers, (std::vector<std::string>{"added /mnt/pending"}));

    m_supervisor->startReauthenticationLoginSession("DRIVE-1", "ann.lee", "acme.example.com");
    auto& reauthentication = *m_windows->renderers[2];
    ASSERT_TRUE(settle([&] { return reauthentication.lastStep() == "password"; }));
    enter(reauthentication, [](LoginContext& context) { context.setPasswordStatus(PasswordStatus::known("pw-example")); });
    // Waits for the call and not for an answer, because RecordingDrives never answers a
    // re-authentication.
    ASSERT_TRUE(settle([&] { return m_drives->calls.size() == 3; }));
    // With one entry for each login, the list shows that each intent reached its own operation and
    // that no other one ran.
    EXPECT_EQ(m_drives->calls, (std::vector<std::string>{"add acme.example.com", "complete PENDING-1", "reauthenticate ann.lee"}));
    MainQueue::drain();
    EXPECT_TRUE(reauthentication.answers.empty()) << "a re-authentication that is never answered leaves the window waiting";
}

TEST_F(LoginSessionsSupervisorMockTest, CommandLineLoginsAreNotOffered)
{
    // The callback would set this flag for a result and for an error alike, so it staying false
    // shows that the request is dropped without any answer.
    bool answered = false;
    m_supervisor->startCommandLineLoginSession("Work", "ann.lee", "acme.example.com", "pw-example", std::nullopt,
                                               [&](nlohmann::json, std::optional<Error>) { answered = true; });
    MainQueue::drain();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(m_supervisor->hasRunningSessions());
    EXPECT_TRUE(m_windows->renderers.empty());
}
