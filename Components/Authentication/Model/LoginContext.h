// The state one login carries from step to step: who logs in, to which domain, with which code and
// tokens, and how far the password and two-factor checks are. Created by the sessions supervisor, filled
// by the step handlers and the user's input, handed at the end to the drive operations.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Components/Authentication/Domains/Domain.h"
#include "Components/Authentication/Model/AuthPayload.h"
#include "Components/Authentication/Model/LoginStep.h"
#include "Components/Authentication/Model/Username.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

enum class LoginIntent : int { newDrive = 0, reauthentication = 1, pendingDrive = 2 };
enum class TwoFactorAuthentication : int { notRequired = 0, required = 1, trustedIp = 2, verified = 3 };

// What is known about the password. `value` is set only for `known`.
struct PasswordStatus {
    enum class Kind { known, undetermined, forgotten, emailRequested };
    Kind kind = Kind::undetermined;
    std::string value;

    static PasswordStatus known(std::string value) { return {Kind::known, std::move(value)}; }
    static PasswordStatus undetermined() { return {}; }
    static PasswordStatus forgotten() { return {Kind::forgotten, {}}; }
    static PasswordStatus emailRequested() { return {Kind::emailRequested, {}}; }
};

// None for a raw value outside 0...2 (or 0...3).
std::optional<LoginIntent> loginIntentFromRawValue(int rawValue);
std::optional<TwoFactorAuthentication> twoFactorAuthenticationFromRawValue(int rawValue);

// One per login session, shared (std::shared_ptr) by the session, its step handlers and its renderer.
// Thread-safe: all methods (handlers write it from the requesters' threads, the session reads it on the
// main queue); every accessor copies under m_mutex.
class LoginContext {
public:
    LoginContext(std::string identifier, LoginIntent intent, std::optional<std::string> driveLabel,
                 std::optional<std::string> cloudStartPath);

    // A new context with the given identifier, label and start path, the same intent and copies of the
    // other fields.
    std::shared_ptr<LoginContext> cloneWithIdentifier(std::string identifier, std::optional<std::string> driveLabel,
                                                      std::optional<std::string> cloudStartPath) const;
    // Forgets who logs in and where (starting over with another account); identity, intent, label and
    // start path stay.
    void reset();

    const std::string& identifier() const { return m_identifier; }
    LoginIntent intent() const { return m_intent; }
    const std::optional<std::string>& driveLabel() const { return m_driveLabel; }
    const std::optional<std::string>& cloudStartPath() const { return m_cloudStartPath; }

    std::optional<Username> username() const;
    void setUsername(std::optional<Username> username);
    std::optional<std::string> inputDomainUrl() const;
    void setInputDomainUrl(std::optional<std::string> url);
    std::optional<Domain> domain() const;
    void setDomain(std::optional<Domain> domain);
    std::optional<std::string> authCode() const;
    void setAuthCode(std::optional<std::string> code);
    std::optional<AuthPayload> authPayload() const;
    void setAuthPayload(std::optional<AuthPayload> payload);
    TwoFactorAuthentication twoFactorAuthentication() const;
    void setTwoFactorAuthentication(TwoFactorAuthentication value);
    PasswordStatus passwordStatus() const;
    void setPasswordStatus(PasswordStatus status);
    LoginMode loginMode() const;
    void setLoginMode(LoginMode mode);
    // The single-sign-on transaction this login waits on: made when the login first asks for single
    // sign-on; a code returned by the browser must carry it when it carries one at all.
    std::optional<std::string> singleSignOnTransactionId() const;
    void setSingleSignOnTransactionId(std::optional<std::string> transactionId);

    // The text of a plain or e-mail name, "" for ssoProvided, none without a name.
    std::optional<std::string> usernameString() const;
    bool isEmailBased() const;
    // The known password, else none.
    std::optional<std::string> password() const;
    // ssoProvided, or a resolved domain with a single-sign-on page.
    bool isSSOBased() const;

private:
    // Set once in the constructor.
    const std::string m_identifier;
    const LoginIntent m_intent;
    const std::optional<std::string> m_driveLabel;
    const std::optional<std::string> m_cloudStartPath;

    mutable Mutex m_mutex;
    std::optional<Username> m_username GUARDED_BY(m_mutex);
    std::optional<std::string> m_inputDomainUrl GUARDED_BY(m_mutex);
    std::optional<Domain> m_domain GUARDED_BY(m_mutex);
    std::optional<std::string> m_authCode GUARDED_BY(m_mutex);
    std::optional<AuthPayload> m_authPayload GUARDED_BY(m_mutex);
    TwoFactorAuthentication m_twoFactorAuthentication GUARDED_BY(m_mutex) = TwoFactorAuthentication::notRequired;
    PasswordStatus m_passwordStatus GUARDED_BY(m_mutex);
    LoginMode m_loginMode GUARDED_BY(m_mutex) = LoginMode::full;
    std::optional<std::string> m_singleSignOnTransactionId GUARDED_BY(m_mutex);
};

using LoginContextPtr = std::shared_ptr<LoginContext>;
