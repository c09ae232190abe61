// The test harness's login world, the test scenario's "loginScenario": which user names belong to which
// domains ("domainsWithUserbase": domain -> user names), whether those domains use single sign-on
// ("shouldUseSSO"), and how the password reset ("forgotPasswordShouldSucceed"), the authorization code
// ("serviceAccount", "accountLocked", "associatedAuthCode"), the token ("associatedPayload") and the
// domains lookup ("malformedResponses") end. "isReauthentication" is kept and read by nothing. The
// harness's login walk adds, each optional: the login window's pages it shows ("steps") and the address
// whose verification page the two-factor page loads ("twoFactorDomain").
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/Authentication/Domains/Domain.h"
#include "Components/Authentication/Model/AuthPayload.h"
#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const LoginScenario>.
struct LoginScenario {
    static constexpr const char* kErrorDomain = "com.orvane.ui.tests.loginScenario";

    // In key order (the order in which the mocks visit the domains).
    std::vector<std::pair<std::string, std::vector<std::string>>> domainsWithUserbase;
    bool forgotPasswordShouldSucceed = true;
    bool shouldUseSSO = false;
    bool serviceAccount = false;
    bool accountLocked = false;
    std::optional<AuthPayload> associatedPayload;
    std::optional<std::string> associatedAuthCode;
    bool malformedResponses = false;
    bool isReauthentication = false;
    std::optional<std::vector<std::string>> steps;
    std::optional<std::string> twoFactorDomain;

    // Every key but "associatedPayload", "associatedAuthCode", "steps" and "twoFactorDomain" is required;
    // a missing key or a value of another kind fails, naming the key.
    static Expected<LoginScenario> decode(const nlohmann::json& json);
    // The keys in their order; the absent optional values are left out.
    nlohmann::ordered_json encode() const;
    // No domain; the password reset succeeds; the code "plain-mock-permit" and a payload of the access
    // token "plain-mock-voucher". One object for the process.
    static const std::shared_ptr<const LoginScenario>& defaultScenario();

    // The domains whose user names hold exactly this text (letter case counting), in key order.
    std::vector<std::string> domainsListing(const std::string& username) const;
    bool knowsDomain(const std::string& url) const;
    // A domain the mocks answer: the name also as workgroup, the address also as single-sign-on page
    // when "shouldUseSSO".
    Domain answeredDomain(const std::string& name, const std::string& url) const;
};

// What every login requester mock reads at each request: the scenario, and whether the scenario's status
// says connected (which may change while a test runs).
struct LoginMocksWorld {
    std::shared_ptr<const LoginScenario> scenario;
    std::function<bool()> isConnected;  // none: connected
    bool connected() const { return !isConnected || isConnected(); }
};
