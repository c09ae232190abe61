// Running the chain, showing outcomes, single-sign-on codes and matching of sessions.
#include "Components/Authentication/Session/LoginSession.h"

#include "Common/Logger/Logger.h"
#include "Components/Authentication/Strings/LoginStrings.h"
#include "Platform/Dispatch/DispatchQueue.h"

std::shared_ptr<const LoginSessionOptions> LoginSessionOptions::defaultOptions()
{
    static const auto options =
        std::make_shared<const LoginSessionOptions>(LoginSessionOptions{true, LoginStrings::title()});
    return options;
}

std::shared_ptr<const LoginSessionOptions> LoginSessionOptions::withoutRestarting()
{
    return std::make_shared<const LoginSessionOptions>(LoginSessionOptions{false, LoginStrings::title()});
}

LoginSession::LoginSession(LoginContextPtr context, std::shared_ptr<LoginSessionRenderer> renderer,
                           std::shared_ptr<LoginSessionStepsCoordinator> stepsCoordinator,
                           std::shared_ptr<const LoginSessionOptions> options)
    : m_renderer(std::move(renderer)), m_stepsCoordinator(std::move(stepsCoordinator)), m_options(std::move(options)),
      m_context(std::move(context))
{
}

std::shared_ptr<LoginSession> LoginSession::create(LoginContextPtr context, std::shared_ptr<LoginSessionRenderer> renderer,
                                                   std::shared_ptr<LoginSessionStepsCoordinator> stepsCoordinator,
                                                   std::shared_ptr<const LoginSessionOptions> options)
{
    auto session = std::make_shared<LoginSession>(std::move(context), std::move(renderer), std::move(stepsCoordinator),
                                                  std::move(options));
    std::weak_ptr<LoginSession> weak = session;
    session->m_renderer->setDelegate(weak);
    session->m_stepsCoordinator->setSessionRequiresAuthentication([weak](const LoginContext& context) {
        auto self = weak.lock();
        if (!self)
            return true;
        auto delegate = self->m_delegate.lock();
        return delegate ? delegate->loginSessionShouldAuthenticate(*self, context) : true;
    });
    return session;
}

void LoginSession::run(Outcome outcome)
{
    m_stepsCoordinator->runSteps(0, m_context, [outcome](std::optional<LoginStep> step, std::optional<Error> error) {
        DispatchQueue::main()->async([outcome, step = std::move(step), error = std::move(error)] { outcome(step, error); });
    });
}

void LoginSession::setCurrentStep(std::optional<LoginStep> step)
{
    m_currentStep = std::move(step);
    if (auto delegate = m_delegate.lock())
        delegate->loginSessionDidChangeStep(*this);
}

void LoginSession::start()
{
    std::weak_ptr<LoginSession> weak = weak_from_this();
    run([weak](std::optional<LoginStep> step, std::optional<Error> error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->setCurrentStep(step);
        self->m_renderer->show();
        self->m_renderer->render(step, error, /*animated=*/false);
    });
}

void LoginSession::start(std::function<void(std::optional<Error>)> completion)
{
    std::weak_ptr<LoginSession> weak = weak_from_this();
    run([weak, completion = std::move(completion)](std::optional<LoginStep> step, std::optional<Error> error) {
        auto self = weak.lock();
        if (!self || !step || stepsEqual(step, self->m_currentStep))
            return completion(error);
        self->setCurrentStep(step);
        self->m_renderer->render(step, error, /*animated=*/true);
        completion(std::nullopt);
    });
}

bool LoginSession::continueSingleSignOn(const std::string& authCode, const std::optional<std::string>& transactionId)
{
    if (!m_currentStep || m_currentStep->kind != LoginStep::Kind::sso)
        return false;
    if (transactionId && transactionId != m_context->singleSignOnTransactionId())
        return false;
    m_renderer->bringToFront();
    m_context->setAuthCode(authCode);
    start([](std::optional<Error>) {});
    return true;
}

bool LoginSession::matches(const LoginContext& other) const
{
    const LoginContext& own = *m_context;
    auto ownUsername = own.username();
    auto ownDomain = own.domain();
    bool skipNames = own.intent() == LoginIntent::pendingDrive &&
                     (!ownUsername || ownUsername->kind == Username::Kind::ssoProvided ||
                      (ownDomain && ownDomain->isSingleSignOnRequired()));
    if (!skipNames) {
        auto otherName = other.usernameString();
        auto ownName = own.usernameString();
        if (!otherName || !ownName || *otherName != *ownName)
            return false;
    }
    auto otherDomain = other.domain();
    std::optional<std::string> otherAddress = otherDomain ? std::optional(otherDomain->url) : other.inputDomainUrl();
    auto payload = other.authPayload();
    std::optional<std::string> otherHost = payload && payload->host ? payload->host : other.inputDomainUrl();
    std::optional<std::string> ownAddress = ownDomain ? std::optional(ownDomain->url) : own.inputDomainUrl();
    if (!otherAddress || !otherHost || !ownAddress)
        return false;
    return *otherAddress == *ownAddress || *otherHost == *ownAddress;
}

void LoginSession::startOver()
{
    if (!m_options->allowsRestarting)
        return;
    auto previous = m_context->username();
    m_context->reset();
    setCurrentStep(LoginStep::usernameStep(previous));
    m_renderer->render(m_currentStep, std::nullopt, /*animated=*/true);
}

void LoginSession::didReachCompletedStep(LoginCompletionAnswer answer)
{
    if (auto delegate = m_delegate.lock())
        delegate->loginSessionDidComplete(*this, m_context, std::move(answer));
}

void LoginSession::rendererDidClose()
{
    if (auto delegate = m_delegate.lock())
        delegate->loginSessionDidFinish(*this);
}

void LoginSession::requestRestart()
{
    if (auto delegate = m_delegate.lock())
        delegate->loginSessionDidRequestRestart(*this);
}
