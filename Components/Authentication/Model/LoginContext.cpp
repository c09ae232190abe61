// LoginContext accessors, cloning and reset.
#include "Components/Authentication/Model/LoginContext.h"

// The bounds repeat the enum's first and last values and must grow with it: 2 gives pendingDrive,
// 3 gives none. Without the check the cast would yield a value that no enumerator names.
std::optional<LoginIntent> loginIntentFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<LoginIntent>(rawValue);
}

// Same scheme with one more value: 3 gives verified, while -1 and 4 give none.
std::optional<TwoFactorAuthentication> twoFactorAuthenticationFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<TwoFactorAuthentication>(rawValue);
}

LoginContext::LoginContext(std::string identifier, LoginIntent intent, std::optional<std::string> driveLabel,
                           std::optional<std::string> cloudStartPath)
    : m_identifier(std::move(identifier)), m_intent(intent), m_driveLabel(std::move(driveLabel)),
      m_cloudStartPath(std::move(cloudStartPath))
{
}

std::shared_ptr<LoginContext> LoginContext::cloneWithIdentifier(std::string identifier,
                                                                std::optional<std::string> driveLabel,
                                                                std::optional<std::string> cloudStartPath) const
{
    // Identifier, intent, label and start path are const members, so they can only be given at
    // construction; the rest is copied below. A new mutable field has to be added to that list and
    // to reset().
    auto clone = std::make_shared<LoginContext>(std::move(identifier), m_intent, std::move(driveLabel),
                                                std::move(cloudStartPath));
    // Held across all the copies, so the clone is one consistent state and a setter on another
    // thread cannot fall between two fields.
    MutexLock lock(m_mutex);
    MutexLock cloneLock(clone->m_mutex);  // no one else sees the clone yet: no order to keep
    clone->m_authCode = m_authCode;
    clone->m_username = m_username;
    clone->m_authPayload = m_authPayload;
    clone->m_twoFactorAuthentication = m_twoFactorAuthentication;
    clone->m_passwordStatus = m_passwordStatus;
    clone->m_inputDomainUrl = m_inputDomainUrl;
    clone->m_domain = m_domain;
    clone->m_loginMode = m_loginMode;
    clone->m_singleSignOnTransactionId = m_singleSignOnTransactionId;
    return clone;
}

// Puts the mutable fields back to the values a new context starts with, under one lock so that no
// reader sees a half-cleared login. The transaction id goes too, so the next account does not
// inherit the previous one's.
void LoginContext::reset()
{
    MutexLock lock(m_mutex);
    m_username.reset();
    m_domain.reset();
    m_inputDomainUrl.reset();
    m_authCode.reset();
    m_authPayload.reset();
    m_twoFactorAuthentication = TwoFactorAuthentication::notRequired;
    m_passwordStatus = PasswordStatus::undetermined();
    m_loginMode = LoginMode::full;
    m_singleSignOnTransactionId.reset();
}

// Each getter copies the member before the lock is released, so the caller may keep the result
// while other threads write. Setting std::nullopt clears an optional field. A getter followed by a
// setter is two separate locks, so another thread's write can come between them.
#define ORVANE_CONTEXT_ACCESSORS(Type, getter, setter, member) \
    Type LoginContext::getter() const                          \
    {                                                          \
        MutexLock lock(m_mutex);                         \
        return member;                                         \
    }                                                          \
    void LoginContext::setter(Type value)                      \
    {                                                          \
        MutexLock lock(m_mutex);                         \
        member = std::move(value);                             \
    }

ORVANE_CONTEXT_ACCESSORS(std::optional<Username>, username, setUsername, m_username)
ORVANE_CONTEXT_ACCESSORS(std::optional<std::string>, inputDomainUrl, setInputDomainUrl, m_inputDomainUrl)
ORVANE_CONTEXT_ACCESSORS(std::optional<Domain>, domain, setDomain, m_domain)
ORVANE_CONTEXT_ACCESSORS(std::optional<std::string>, authCode, setAuthCode, m_authCode)
ORVANE_CONTEXT_ACCESSORS(std::optional<AuthPayload>, authPayload, setAuthPayload, m_authPayload)
ORVANE_CONTEXT_ACCESSORS(TwoFactorAuthentication, twoFactorAuthentication, setTwoFactorAuthentication,
                         m_twoFactorAuthentication)
ORVANE_CONTEXT_ACCESSORS(PasswordStatus, passwordStatus, setPasswordStatus, m_passwordStatus)
ORVANE_CONTEXT_ACCESSORS(LoginMode, loginMode, setLoginMode, m_loginMode)
ORVANE_CONTEXT_ACCESSORS(std::optional<std::string>, singleSignOnTransactionId, setSingleSignOnTransactionId,
                         m_singleSignOnTransactionId)
#undef ORVANE_CONTEXT_ACCESSORS

std::optional<std::string> LoginContext::usernameString() const
{
    // Reads the member directly, as the methods below do: calling username() here would lock
    // m_mutex a second time.
    MutexLock lock(m_mutex);
    if (!m_username)
        return std::nullopt;
    return m_username->text;
}

bool LoginContext::isEmailBased() const
{
    MutexLock lock(m_mutex);
    return m_username && m_username->kind == Username::Kind::email;
}

std::optional<std::string> LoginContext::password() const
{
    MutexLock lock(m_mutex);
    // A forgotten or undetermined password gives none, which callers can tell apart from a known
    // but empty one.
    if (m_passwordStatus.kind != PasswordStatus::Kind::known)
        return std::nullopt;
    return m_passwordStatus.value;
}

// Name and domain are read under one lock, so the answer fits a single moment. It can change
// during the login: a plain name gives false until a domain that requires single sign-on is set.
bool LoginContext::isSSOBased() const
{
    MutexLock lock(m_mutex);
    return (m_username && m_username->kind == Username::Kind::ssoProvided) ||
           (m_domain && m_domain->isSingleSignOnRequired());
}
