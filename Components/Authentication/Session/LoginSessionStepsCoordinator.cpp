// The chain of handlers and how it is run.
#include "Components/Authentication/Session/LoginSessionStepsCoordinator.h"

#include "Components/Authentication/Session/LoginStepHandlers.h"

namespace {
// Runs the handlers from `index`. The `next` closures keep the handler list alive, not the coordinator,
// so an answer that arrives after the session is gone touches nothing freed.
void runHandlers(std::shared_ptr<const std::vector<LoginStepHandlerPtr>> handlers, size_t index,
                 const LoginContextPtr& context, const LoginStepHandler::Completion& completion)
{
    if (index >= handlers->size())
        return completion(std::nullopt, std::nullopt);
    (*handlers)[index]->handle(
        context, [handlers, index, context, completion] { runHandlers(handlers, index + 1, context, completion); },
        completion);
}
}  // namespace

void LoginSessionStepsCoordinator::runSteps(size_t index, const LoginContextPtr& context,
                                            LoginStepHandler::Completion completion)
{
    runHandlers(std::make_shared<const std::vector<LoginStepHandlerPtr>>(steps()), index, context, completion);
}

NewDriveLoginSessionStepsCoordinator::NewDriveLoginSessionStepsCoordinator(
    std::shared_ptr<LoginRequestersFactoryProtocol> requestersFactory)
    : m_requestersFactory(std::move(requestersFactory))
{
}

void NewDriveLoginSessionStepsCoordinator::setSessionRequiresAuthentication(std::optional<ContextPredicate> predicate)
{
    MutexLock lock(m_mutex);
    m_sessionRequiresAuthentication = std::move(predicate);
}

bool NewDriveLoginSessionStepsCoordinator::requiresAuthentication(const LoginContext& context) const
{
    std::optional<ContextPredicate> predicate;
    {
        MutexLock lock(m_mutex);
        predicate = m_sessionRequiresAuthentication;
    }
    return predicate ? (*predicate)(context) : true;
}

std::vector<LoginStepHandlerPtr> NewDriveLoginSessionStepsCoordinator::steps()
{
    MutexLock lock(m_mutex);
    if (!m_steps.empty())
        return m_steps;
    std::weak_ptr<NewDriveLoginSessionStepsCoordinator> weakSelf = weak_from_this();
    auto factory = m_requestersFactory;
    m_steps = {
        std::make_shared<UsernameStepHandler>(),
        std::make_shared<ValidateInputUsernameStepHandler>(),
        std::make_shared<DomainStepHandler>(factory->domainsRequester()),
        std::make_shared<ValidateInputDomainStepHandler>(),
        std::make_shared<ValidateUserAndDomainStepHandler>(factory),
        std::make_shared<ForgotPasswordStepHandler>(factory),
        std::make_shared<PasswordStepHandler>(factory->deviceId(),
                                              [weakSelf](const LoginContext& context) {
                                                  auto self = weakSelf.lock();
                                                  return self ? self->requiresAuthentication(context) : true;
                                              }),
        std::make_shared<CheckPasswordStepHandler>(factory),
        std::make_shared<FetchAuthTokenStepHandler>(factory, [](const LoginContext&) { return true; }),
        std::make_shared<TwoFactorAuthenticationStepHandler>(factory),
        std::make_shared<FetchAuthTokenStepHandler>(factory,
                                                    [](const LoginContext& context) {
                                                        return context.twoFactorAuthentication() ==
                                                               TwoFactorAuthentication::trustedIp;
                                                    }),
        std::make_shared<CompletedStepHandler>(),
    };
    return m_steps;
}
