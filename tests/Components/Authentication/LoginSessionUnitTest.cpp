// Step handlers and the login session with scripted requesters (answering at once): the step graph's
// edge cases, step equality at work in the session, and matching of sessions.
#include <gtest/gtest.h>

#include "Components/Authentication/Session/LoginSession.h"
#include "Components/Authentication/Session/LoginStepHandlers.h"
#include "Platform/Dispatch/MainQueue.h"

using namespace std::chrono_literals;

namespace {
Domain domain(std::string url, std::optional<std::string> sso = std::nullopt)
{
    return {.name = "N-" + url, .url = url, .workgroup = "w", .singleSignOnUrl = std::move(sso)};
}

struct Script {
    std::expected<std::vector<Domain>, DomainsError> domains = std::vector<Domain>{};
    std::expected<Domain, DataCheckError> validated = domain("acme.test");
    std::expected<std::string, AuthorizationError> code = std::string("code-1");
    std::vector<std::expected<AuthPayload, TokenError>> tokens;  // answered in order; then a plain payload
    std::expected<bool, DataCheckError> trusted = false;
    int forgotPasswordCalls = 0;
    int tokenCalls = 0;
};

class ScriptedRequesters : public DomainsRequesterProtocol,
                           public AuthorizationMetadataRequesterProtocol,
                           public AuthorizationRequesterProtocol,
                           public LoginRequestersFactoryProtocol,
                           public std::enable_shared_from_this<ScriptedRequesters> {
public:
    void domains(const std::string&, DomainsRequesterProtocol::Completion completion) override { completion(script.domains); }
    void forgotPassword(const std::string&, ForgotPasswordCompletion completion) override
    {
        ++script.forgotPasswordCalls;
        completion({});
    }
    void validateUsername(const std::string&, ValidateUsernameCompletion completion) override { completion(script.validated); }
    void checkTrustedIp(const std::string&, TrustedIpCompletion completion) override { completion(script.trusted); }
    void authCode(const std::string&, const std::string&, AuthCodeCompletion completion) override { completion(script.code); }
    void accessToken(const std::string&, AccessTokenCompletion completion) override
    {
        size_t index = static_cast<size_t>(script.tokenCalls++);
        if (index < script.tokens.size())
            return completion(script.tokens[index]);
        completion(AuthPayload{.username = "from.payload", .accessToken = "at"});
    }
    const std::string& deviceId() const override { return m_deviceId; }
    std::shared_ptr<DomainsRequesterProtocol> domainsRequester() override { return shared_from_this(); }
    std::shared_ptr<AuthorizationMetadataRequesterProtocol> authorizationMetadataRequester(const std::string&) override
    {
        return shared_from_this();
    }
    std::shared_ptr<AuthorizationRequesterProtocol> authorizationRequester(const std::string&) override
    {
        return shared_from_this();
    }
    Script script;

private:
    std::string m_deviceId = "device-1";
};

struct RunResult {
    std::optional<LoginStep> step;
    std::optional<Error> error;
};

class StepChain : public testing::Test {
protected:
    RunResult run(const LoginContextPtr& context, bool requiresAuthentication = true)
    {
        auto coordinator = std::make_shared<NewDriveLoginSessionStepsCoordinator>(m_requesters);
        coordinator->setSessionRequiresAuthentication([requiresAuthentication](const LoginContext&) { return requiresAuthentication; });
        RunResult result;
        bool done = false;
        coordinator->runSteps(0, context, [&](std::optional<LoginStep> step, std::optional<Error> error) {
            result = {std::move(step), std::move(error)};
            done = true;
        });
        EXPECT_TRUE(done);
        return result;
    }
    static LoginContextPtr context(LoginIntent intent = LoginIntent::newDrive)
    {
        return std::make_shared<LoginContext>("id", intent, std::nullopt, std::nullopt);
    }
    std::shared_ptr<ScriptedRequesters> m_requesters = std::make_shared<ScriptedRequesters>();
};
}  // namespace

TEST_F(StepChain, EmailDomainsResolveOrAskToChoose)
{
    m_requesters->script.domains = std::vector<Domain>{domain("one.test"), domain("two.test")};
    auto ctx = context();
    ctx->setUsername(Username::email("a@b.co"));
    EXPECT_EQ(run(ctx).step->kind, LoginStep::Kind::chooseDomain);
    ctx->setInputDomainUrl("TWO.test");
    EXPECT_EQ(run(ctx).step->domains.size(), 2u);
    ctx->setInputDomainUrl("two.test");
    EXPECT_EQ(run(ctx).step->kind, LoginStep::Kind::password);
    EXPECT_EQ(ctx->domain()->url, "two.test");

    auto single = context();
    single->setUsername(Username::email("a@b.co"));
    m_requesters->script.domains = std::vector<Domain>{domain("one.test")};
    EXPECT_EQ(run(single).step->kind, LoginStep::Kind::password);
}

TEST_F(StepChain, UnknownUserClearsTheTypedDomainExceptWhenReauthenticating)
{
    m_requesters->script.validated = std::unexpected(
        DataCheckError{.kind = DataCheckError::Kind::response, .response = ResponseError::unacceptableStatusCode(HttpStatusCode::notFound)});
    for (auto intent : {LoginIntent::newDrive, LoginIntent::reauthentication}) {
        auto ctx = context(intent);
        ctx->setUsername(Username::plain("jo"));
        ctx->setInputDomainUrl("acme.test");
        auto result = run(ctx);
        EXPECT_EQ(result.step->kind, LoginStep::Kind::username);
        EXPECT_EQ(result.error->localizedDescription(), "Please check your username, then try again");
        EXPECT_EQ(ctx->inputDomainUrl().has_value(), intent == LoginIntent::reauthentication);
    }
    m_requesters->script.validated = std::unexpected(DataCheckError{.kind = DataCheckError::Kind::insecureHost});
    auto ctx = context();
    ctx->setUsername(Username::plain("jo"));
    ctx->setInputDomainUrl("acme.test");
    auto result = run(ctx);
    EXPECT_EQ(result.step->kind, LoginStep::Kind::domain);
    EXPECT_EQ(result.error->localizedDescription(),
              "Unable to establish secure connection. Please verify your domain address, then try again");
}

TEST_F(StepChain, InputValidation)
{
    auto ctx = context();
    EXPECT_EQ(run(ctx).step->kind, LoginStep::Kind::username);
    ctx->setUsername(Username::plain(""));
    EXPECT_EQ(run(ctx).error->localizedDescription(), "Please enter valid email or username");
    ctx->setUsername(Username::plain("jo"));
    EXPECT_EQ(run(ctx).step->kind, LoginStep::Kind::domain);
    ctx->setInputDomainUrl("");
    EXPECT_EQ(run(ctx).error->localizedDescription(), "Please enter valid domain");
}

TEST_F(StepChain, StoredCredentialsCompleteWithoutPasswordEvenForSingleSignOn)
{
    m_requesters->script.validated = domain("acme.test", "https://sso");
    auto ctx = context();
    ctx->setUsername(Username::plain("jo"));
    ctx->setInputDomainUrl("acme.test");
    EXPECT_EQ(run(ctx, /*requiresAuthentication=*/false).step->kind, LoginStep::Kind::completed);
    auto result = run(ctx);
    EXPECT_EQ(result.step->kind, LoginStep::Kind::sso);
    EXPECT_EQ(result.step->deviceId, "device-1");
    EXPECT_TRUE(ctx->singleSignOnTransactionId());
}

TEST_F(StepChain, TwoFactorTrustedOrShown)
{
    m_requesters->script.tokens = {std::unexpected(TokenError{.kind = TokenError::Kind::tfaRequired})};
    m_requesters->script.trusted = true;
    auto ctx = context();
    ctx->setUsername(Username::plain("jo"));
    ctx->setInputDomainUrl("acme.test");
    ctx->setPasswordStatus(PasswordStatus::known("pw"));
    EXPECT_EQ(run(ctx).step->kind, LoginStep::Kind::completed);
    EXPECT_EQ(m_requesters->script.tokenCalls, 2);
    EXPECT_EQ(ctx->authPayload()->accessToken, "at");
    // A password login keeps its user name; the payload's name is taken only for single sign-on.
    EXPECT_EQ(ctx->usernameString(), "jo");

    m_requesters->script.tokenCalls = 0;
    m_requesters->script.trusted = false;
    auto shown = context();
    shown->setUsername(Username::plain("jo"));
    shown->setInputDomainUrl("acme.test");
    shown->setPasswordStatus(PasswordStatus::known("pw"));
    auto result = run(shown);
    EXPECT_EQ(result.step->kind, LoginStep::Kind::tfa);
    EXPECT_EQ(result.step->authCode, "code-1");
    EXPECT_EQ(result.step->domain->url, "acme.test");
    shown->setTwoFactorAuthentication(TwoFactorAuthentication::verified);
    EXPECT_EQ(run(shown).step->kind, LoginStep::Kind::completed);
}

TEST_F(StepChain, SingleSignOnCodeBecomesTokensAndName)
{
    auto ctx = context(LoginIntent::pendingDrive);
    ctx->setUsername(Username::ssoProvided());
    ctx->setInputDomainUrl("acme.test");
    EXPECT_EQ(run(ctx).step->kind, LoginStep::Kind::sso);
    ctx->setAuthCode("sso-code");
    auto result = run(ctx);
    EXPECT_EQ(result.step->kind, LoginStep::Kind::completed);
    EXPECT_EQ(ctx->username(), Username::plain("from.payload"));
}

TEST_F(StepChain, ForgottenPassword)
{
    auto ctx = context();
    ctx->setUsername(Username::plain("jo"));
    ctx->setInputDomainUrl("acme.test");
    ctx->setPasswordStatus(PasswordStatus::forgotten());
    EXPECT_EQ(run(ctx).step->kind, LoginStep::Kind::forgotPassword);
    ctx->setPasswordStatus(PasswordStatus::emailRequested());
    EXPECT_EQ(run(ctx).step->kind, LoginStep::Kind::password);
    EXPECT_EQ(m_requesters->script.forgotPasswordCalls, 1);
    EXPECT_EQ(ctx->passwordStatus().kind, PasswordStatus::Kind::undetermined);
}

namespace {
class CountingRenderer : public LoginSessionRenderer {
public:
    void setDelegate(std::weak_ptr<LoginSessionRendererDelegate>) override {}
    void show() override {}
    void bringToFront() override {}
    void close() override {}
    void render(const std::optional<LoginStep>& step, const std::optional<Error>&, bool animated) override
    {
        rendered.push_back(step ? toString(step->kind) : "none");
        lastAnimated = animated;
    }
    std::vector<std::string> rendered;
    bool lastAnimated = true;
};

class FixedCoordinator : public LoginSessionStepsCoordinator {
public:
    void setSessionRequiresAuthentication(std::optional<ContextPredicate>) override {}
    std::vector<LoginStepHandlerPtr> steps() override { return handlers; }
    std::vector<LoginStepHandlerPtr> handlers;
};
}  // namespace

TEST(LoginSession, RendersOutcomesByStepEquality)
{
    auto renderer = std::make_shared<CountingRenderer>();
    auto coordinator = std::make_shared<FixedCoordinator>();
    auto context = std::make_shared<LoginContext>("id", LoginIntent::newDrive, std::nullopt, std::nullopt);
    auto session = LoginSession::create(context, renderer, coordinator, LoginSessionOptions::defaultOptions());
    session->start();
    ASSERT_TRUE(MainQueue::runUntil([&] { return !renderer->rendered.empty(); }, 5s));
    EXPECT_EQ(renderer->rendered, std::vector<std::string>{"none"});
    EXPECT_FALSE(renderer->lastAnimated);

    coordinator->handlers = {std::make_shared<UsernameStepHandler>(), std::make_shared<ValidateInputUsernameStepHandler>(),
                             std::make_shared<ValidateInputDomainStepHandler>(), std::make_shared<CompletedStepHandler>()};
    session->start();
    ASSERT_TRUE(MainQueue::runUntil([&] { return renderer->rendered.size() == 2; }, 5s));
    // Input that leads to the same step again keeps the screen and hands the error to it.
    context->setUsername(Username::plain(""));
    std::optional<std::optional<Error>> answer;
    session->resume([&](std::optional<Error> error) { answer = error; });
    ASSERT_TRUE(MainQueue::runUntil([&] { return answer.has_value(); }, 5s));
    EXPECT_EQ((*answer)->localizedDescription(), "Please enter valid email or username");
    EXPECT_EQ(renderer->rendered.size(), 2u);
    // A single-sign-on code while not on the sso step is ignored.
    EXPECT_FALSE(session->continueSingleSignOn("code", std::nullopt));
    EXPECT_FALSE(context->authCode());
}

TEST(LoginSession, MatchesSameUserAtSameAddress)
{
    auto make = [](LoginIntent intent, std::optional<Username> name, std::optional<std::string> input) {
        auto context = std::make_shared<LoginContext>("id", intent, std::nullopt, std::nullopt);
        context->setUsername(name);
        context->setInputDomainUrl(input);
        return LoginSession::create(context, std::make_shared<CountingRenderer>(), std::make_shared<FixedCoordinator>(),
                                    LoginSessionOptions::defaultOptions());
    };
    LoginContext other("o", LoginIntent::newDrive, std::nullopt, std::nullopt);
    other.setUsername(Username::email("a@b.co"));
    other.setDomain(domain("acme.test"));
    other.setInputDomainUrl("typed.test");
    EXPECT_TRUE(make(LoginIntent::reauthentication, Username::email("a@b.co"), "acme.test")->matches(other));
    EXPECT_FALSE(make(LoginIntent::reauthentication, Username::email("A@b.co"), "acme.test")->matches(other));
    EXPECT_TRUE(make(LoginIntent::pendingDrive, std::nullopt, "acme.test")->matches(other));
    EXPECT_FALSE(make(LoginIntent::newDrive, std::nullopt, "acme.test")->matches(other));
    other.setAuthPayload(AuthPayload{.host = "host.test"});
    EXPECT_TRUE(make(LoginIntent::reauthentication, Username::email("a@b.co"), "host.test")->matches(other));
}
