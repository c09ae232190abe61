// The step handlers' rules.
#include "Components/Authentication/Session/LoginStepHandlers.h"

#include "Common/Logger/Logger.h"
#include "Components/Authentication/Session/LoginStepErrors.h"
#include "Modules/Networking/Internal/APIClient/Helpers/UUIDText.h"

namespace {
bool isSingleSignOn(const Username& username, const std::optional<Domain>& domain)
{
    return username.kind == Username::Kind::ssoProvided || (domain && domain->isSingleSignOnRequired());
}

// The single-sign-on transaction of a login, made when the login first asks for single sign-on.
std::string transactionIdFor(LoginContext& context)
{
    if (auto existing = context.singleSignOnTransactionId())
        return *existing;
    std::string transactionId = UUIDText::random();
    context.setSingleSignOnTransactionId(transactionId);
    return transactionId;
}
}  // namespace

void UsernameStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    if (!context->username())
        return completion(LoginStep::usernameStep(std::nullopt), std::nullopt);
    next();
}

bool ValidateInputUsernameStepHandler::isValidEmail(const std::string& text)
{
    static const std::regex kEmail("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}");
    return std::regex_match(text, kEmail);
}

void ValidateInputUsernameStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    if (!username)
        return next();
    bool valid = username->kind == Username::Kind::ssoProvided ||
                 (username->kind == Username::Kind::plain && !username->text.empty()) ||
                 (username->kind == Username::Kind::email && isValidEmail(username->text));
    if (!valid)
        return completion(LoginStep::usernameStep(*username), LoginStepErrors::invalidUsername());
    next();
}

DomainStepHandler::DomainStepHandler(std::shared_ptr<DomainsRequesterProtocol> domainsRequester)
    : m_domainsRequester(std::move(domainsRequester))
{
}

void DomainStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    if (!username || context->domain())
        return next();
    auto input = context->inputDomainUrl();
    switch (username->kind) {
    case Username::Kind::plain:
        if (input)
            return next();
        return completion(LoginStep::domainStep(*username, std::nullopt), std::nullopt);
    case Username::Kind::ssoProvided:
        if (!input)
            return completion(LoginStep::domainStep(*username, std::nullopt), std::nullopt);
        context->setDomain(Domain{.name = "", .url = *input, .workgroup = ""});
        return next();
    case Username::Kind::email:
        break;
    }
    m_domainsRequester->domains(username->text, [context, username = *username, input, next, completion](
                                                    std::expected<std::vector<Domain>, DomainsError> result) {
        if (!result)
            return completion(LoginStep::usernameStep(username), LoginStepErrors::fetchingError(result.error()));
        const std::vector<Domain>& domains = *result;
        if (input) {
            for (const auto& domain : domains)
                if (domain.url == *input) {
                    context->setDomain(domain);
                    return next();
                }
            return completion(LoginStep::chooseDomain(username, domains), std::nullopt);
        }
        if (domains.size() >= 2)
            return completion(LoginStep::chooseDomain(username, domains), std::nullopt);
        if (domains.size() == 1) {
            context->setDomain(domains.front());
            return next();
        }
        completion(LoginStep::usernameStep(username), LoginStepErrors::noMatchingDomain());
    });
}

void ValidateInputDomainStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto input = context->inputDomainUrl();
    if (username && input && input->empty())
        return completion(LoginStep::domainStep(*username, std::string()), LoginStepErrors::invalidDomain());
    next();
}

ValidateUserAndDomainStepHandler::ValidateUserAndDomainStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory)
    : m_factory(std::move(factory))
{
}

void ValidateUserAndDomainStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto input = context->inputDomainUrl();
    if (!username || username->kind != Username::Kind::plain || !input || context->domain())
        return next();
    m_factory->authorizationMetadataRequester(*input)->validateUsername(
        username->text,
        [context, username = *username, input = *input, next, completion](std::expected<Domain, DataCheckError> result) {
            if (result) {
                context->setDomain(*result);
                return next();
            }
            if (result.error().kind == DataCheckError::Kind::response && isUnacceptableStatus(result.error().response, 404)) {
                if (context->intent() != LoginIntent::reauthentication)
                    context->setInputDomainUrl(std::nullopt);
                return completion(LoginStep::usernameStep(username), LoginStepErrors::noMatchingUsername());
            }
            completion(LoginStep::domainStep(username, input), LoginStepErrors::dataCheckError(result.error()));
        });
}

ForgotPasswordStepHandler::ForgotPasswordStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory)
    : m_factory(std::move(factory))
{
}

void ForgotPasswordStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    if (!username || !domain)
        return next();
    auto status = context->passwordStatus();
    if (status.kind == PasswordStatus::Kind::forgotten)
        return completion(LoginStep::forgotPassword(*username, domain->name, context->inputDomainUrl().value_or(domain->url)),
                          std::nullopt);
    if (status.kind != PasswordStatus::Kind::emailRequested)
        return next();
    m_factory->authorizationMetadataRequester(domain->url)
        ->forgotPassword(username->text, [context, next](std::expected<void, DataCheckError> result) {
            if (result)
                Logger::sharedLogger()->info("Email with forgotten password sent");
            else
                Logger::sharedLogger()->info("Email with forgotten password not sent",
                                             {{"error", LoginStepErrors::dataCheck(result.error()).localizedDescription()}});
            context->setPasswordStatus(PasswordStatus::undetermined());
            next();
        });
}

PasswordStepHandler::PasswordStepHandler(std::string deviceId, ContextPredicate shouldRequireAuthentication)
    : m_deviceId(std::move(deviceId)), m_shouldRequireAuthentication(std::move(shouldRequireAuthentication))
{
}

void PasswordStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    if (!username || !domain || context->authCode())
        return next();
    if (!m_shouldRequireAuthentication(*context))
        return completion(LoginStep::completed(*username, domain->name, context->loginMode()), std::nullopt);
    if (isSingleSignOn(*username, domain)) {
        transactionIdFor(*context);
        return completion(LoginStep::sso(*domain, m_deviceId, *username), std::nullopt);
    }
    if (context->passwordStatus().kind == PasswordStatus::Kind::known)
        return next();
    completion(LoginStep::password(*username, domain->name, context->inputDomainUrl().value_or(domain->url)), std::nullopt);
}

CheckPasswordStepHandler::CheckPasswordStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory)
    : m_factory(std::move(factory))
{
}

void CheckPasswordStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    auto password = context->password();
    if (!domain || domain->isSingleSignOnRequired() || !username || !password || context->authCode())
        return next();
    m_factory->authorizationRequester(domain->url)
        ->authCode(username->text, *password,
                   [context, next, completion](std::expected<std::string, AuthorizationError> result) {
                       if (!result)
                           return completion(std::nullopt, LoginStepErrors::fetchingAuthCode(result.error()));
                       context->setAuthCode(*result);
                       next();
                   });
}

FetchAuthTokenStepHandler::FetchAuthTokenStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory,
                                                     ContextPredicate shouldExecute)
    : m_factory(std::move(factory)), m_shouldExecute(std::move(shouldExecute))
{
}

void FetchAuthTokenStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    auto code = context->authCode();
    if (!username || !domain || !code || context->authPayload() || !m_shouldExecute(*context))
        return next();
    std::weak_ptr<FetchAuthTokenStepHandler> weakSelf = weak_from_this();
    m_factory->authorizationRequester(domain->url)
        ->accessToken(*code, [weakSelf, context, next, completion](std::expected<AuthPayload, TokenError> result) {
            if (!result) {
                if (result.error().kind == TokenError::Kind::tfaRequired) {
                    context->setTwoFactorAuthentication(TwoFactorAuthentication::required);
                    return next();
                }
                return completion(std::nullopt, LoginStepErrors::fetchingAccessToken(result.error()));
            }
            auto username = context->username();
            if (username && isSingleSignOn(*username, context->domain()) && weakSelf.lock() && result->username)
                context->setUsername(Username::plain(*result->username));
            context->setAuthPayload(*result);
            next();
        });
}

TwoFactorAuthenticationStepHandler::TwoFactorAuthenticationStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory)
    : m_factory(std::move(factory))
{
}

void TwoFactorAuthenticationStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto domain = context->domain();
    auto code = context->authCode();
    if (!domain || !code || context->twoFactorAuthentication() != TwoFactorAuthentication::required)
        return next();
    m_factory->authorizationMetadataRequester(domain->url)
        ->checkTrustedIp(*code, [context, domain = *domain, code = *code, next, completion](std::expected<bool, DataCheckError> result) {
            if (!result)
                return completion(std::nullopt, LoginStepErrors::dataCheck(result.error()));
            if (*result) {
                context->setTwoFactorAuthentication(TwoFactorAuthentication::trustedIp);
                return next();
            }
            completion(LoginStep::tfa(domain, code), std::nullopt);
        });
}

void CompletedStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    if (username && domain)
        return completion(LoginStep::completed(*username, domain->name, context->loginMode()), std::nullopt);
    next();
}
