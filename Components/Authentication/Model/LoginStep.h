// What a login asks its renderer to show next, with the payload the screen needs. Steps compare by case
// only; a forgot-password step equals nothing, so that screen is always shown afresh.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Components/Authentication/Domains/Domain.h"
#include "Components/Authentication/Model/Username.h"

enum class LoginMode : int { full = 0, silent = 1 };

// Value type. Only the payload fields of the step's case are meaningful.
struct LoginStep {
    enum class Kind { username, domain, chooseDomain, sso, password, tfa, forgotPassword, completed };
    Kind kind = Kind::username;
    std::optional<Username> username;    // optional for `username`; set for every other case but tfa
    std::optional<std::string> domainUrl;  // domain (optional), password, forgotPassword
    std::vector<Domain> domains;         // chooseDomain
    std::optional<Domain> domain;        // sso, tfa
    std::string deviceId;                // sso
    std::string domainName;              // password, forgotPassword, completed
    std::string authCode;                // tfa
    LoginMode loginMode = LoginMode::full;  // completed

    static LoginStep usernameStep(std::optional<Username> username);
    static LoginStep domainStep(Username username, std::optional<std::string> domainUrl);
    static LoginStep chooseDomain(Username username, std::vector<Domain> domains);
    static LoginStep sso(Domain domain, std::string deviceId, Username username);
    static LoginStep password(Username username, std::string domainName, std::string domainUrl);
    static LoginStep tfa(Domain domain, std::string authCode);
    static LoginStep forgotPassword(Username username, std::string domainName, std::string domainUrl);
    static LoginStep completed(Username username, std::string domainName, LoginMode loginMode);
};

// "username", "domain", ... as the case is named.
std::string toString(LoginStep::Kind kind);
// Step equality: same case, payload ignored; a forgotPassword step is equal to nothing; two absent steps
// are equal.
bool stepsEqual(const std::optional<LoginStep>& left, const std::optional<LoginStep>& right);
