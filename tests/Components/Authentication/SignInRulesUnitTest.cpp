// Reply rules of the sign-in requesters, the login model's coding and comparisons, domain completion and
// the base URLs of sign-in backends, as units.
#include <gtest/gtest.h>

#include "Components/Authentication/Domains/DomainsRequester.h"
#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Components/Authentication/Requesters/AuthorizationMetadataRequester.h"
#include "Components/Authentication/Requesters/AuthorizationRequester.h"
#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Session/LoginStepHandlers.h"
#include "Components/Authentication/Strings/LoginStrings.h"

using json = nlohmann::json;

// A set code means the reply must succeed, and kind and text are then not checked. Rows that leave
// out the last two members expect an invalidPassword error with empty text, so a new failure row
// needs to spell out only what differs from that.
struct AuthCodeCase {
    json reply;
    std::optional<std::string> code;
    AuthorizationError::Kind kind = AuthorizationError::Kind::invalidPassword;
    std::string text;
};

TEST(AuthorizationRequester, AuthCodeReplyRules)
{
    using Kind = AuthorizationError::Kind;
    // The rows pin down which part of a reply wins. A string auth_code succeeds even beside an
    // error message, while the number 12 does not count as a code. The service account error comes
    // before a lockout reason in the same message. A lockout keeps its duration only when that is
    // a string: "30" gives "30", but the number 30 or no duration gives "0". An unknown lockout
    // reason falls through to the message text, where errorDescription is preferred to
    // errorMessage.
    const std::vector<AuthCodeCase> cases = {
        {{{"auth_code", "c1"}, {"message", {{"errorMessage", "x"}}}}, "c1"},
        {{{"auth_code", 12}}, std::nullopt, Kind::invalidPassword},
        {{{"message", {{"errorCode", "SERVICE_ACCOUNT_NOT_PERMITTED"}, {"lockout_reason", "USER_LOCKED"}}}}, std::nullopt,
         Kind::serviceAccount},
        {{{"message", {{"lockout_reason", "USER_LOCKED"}}}}, std::nullopt, Kind::accountLocked, "0"},
        {{{"message", {{"lockout_reason", "USER_FAILED_ATTEMPT_PROMPT"}, {"duration", "30"}}}}, std::nullopt,
         Kind::accountLocked, "30"},
        {{{"message", {{"lockout_reason", "USER_LOCKED"}, {"duration", 30}}}}, std::nullopt, Kind::accountLocked, "0"},
        {{{"message", {{"lockout_reason", "OTHER"}, {"errorMessage", "Nope"}}}}, std::nullopt, Kind::denied, "Nope"},
        {{{"message", {{"errorDescription", "D"}, {"errorMessage", "M"}}}}, std::nullopt, Kind::denied, "D"},
        {json::object(), std::nullopt, Kind::invalidPassword},
        {{{"error", "invalid credentials"}}, std::nullopt, Kind::invalidPassword},
    };
    // The trace prints the reply under test, which is the only way to tell the rows apart in a
    // failure. A failed ASSERT ends the whole test, so later rows are then not run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        auto result = AuthorizationRequester::authCodeFromReply(c.reply);
        if (c.code) {
            // The result has to be known to hold a code before it is dereferenced on the next
            // line.
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, *c.code);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind, c.kind);
            EXPECT_EQ(result.error().text, c.text);
        }
    }
}

TEST(AuthorizationRequester, TokenReplyRules)
{
    using Kind = TokenError::Kind;
    // The helper reads the error without looking at whether there is one, so it is meant for
    // replies that must be refused.
    auto failure = [](json reply) { return AuthorizationRequester::payloadFromReply(reply).error(); };
    EXPECT_EQ(failure({{"errorDescription", "TFA_REQUIRED"}}).kind, Kind::tfaRequired);
    EXPECT_EQ(failure({{"errorDescription", "Expired"}}).text, "Expired");
    // At the top level errorDescription wins over errorMessage, giving "D". Inside a nested
    // message the order is reversed and "M" wins, unlike the auth code reply, where the nested
    // description comes first.
    EXPECT_EQ(failure({{"errorDescription", "D"}, {"errorMessage", "M"}}).text, "D");
    EXPECT_EQ(failure({{"message", {{"errorDescription", "D"}, {"errorMessage", "M"}}}}).text, "M");
    // A userId of the wrong type fails the whole reply although the access token is there: the
    // string "7" is refused, while the number 9 below is accepted.
    EXPECT_EQ(failure({{"access_token", "a"}, {"userId", "7"}}).kind, Kind::parsing);
    // A reply without an access token is a failed login, not an empty payload.
    EXPECT_EQ(failure(json::object()).kind, Kind::parsing);
    EXPECT_EQ(failure({{"access_token", ""}}).kind, Kind::parsing);

    auto payload = AuthorizationRequester::payloadFromReply({{"access_token", "a"}, {"refresh_token", "r"}, {"userId", 9}});
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->accessToken, "a");
    EXPECT_EQ(payload->refreshToken, "r");
    EXPECT_EQ(payload->userId, 9u);
    // Fields that the reply doesn't carry stay unset instead of turning into empty strings or
    // zero.
    EXPECT_FALSE(payload->host || payload->username || payload->deviceId || payload->domain || payload->workgroupId);
    // The round trip is compared in encoded form, so a field lost in decoding would show up as a
    // difference between the two encodings.
    EXPECT_EQ(AuthPayload::decode(payload->encode())->encode(), payload->encode());
}

TEST(AuthorizationMetadataRequester, TrustedAddressOnlyWithAllow)
{
    // The answer counts only as the result inside response. The same "allow" at the top level, or
    // an empty reply, leaves the address untrusted.
    EXPECT_TRUE(AuthorizationMetadataRequester::isTrusted({{"response", {{"result", "allow"}}}}));
    EXPECT_FALSE(AuthorizationMetadataRequester::isTrusted({{"response", {{"result", "deny"}}}}));
    EXPECT_FALSE(AuthorizationMetadataRequester::isTrusted({{"result", "allow"}}));
    EXPECT_FALSE(AuthorizationMetadataRequester::isTrusted(json::object()));
}

TEST(Domain, DecodingAndAddressHelpers)
{
    json base = {{"workgroupDisplayName", "Acme"}, {"workgroupUrl", "acme.orvane.com"}, {"workgroupName", "acme"}};
    auto plain = Domain::decode(base);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isSingleSignOnRequired());
    // The stored address has no scheme, so https is put in front. The two helpers below split the
    // host at its first dot, "acme.orvane.com" into "acme" and "orvane.com".
    EXPECT_EQ(plain->normalizedUrl(), "https://acme.orvane.com");
    EXPECT_EQ(plain->subdomainOnly(), "acme");
    EXPECT_EQ(plain->domainOnly(), "orvane.com");

    json withSso = base;
    // Indexing a JSON object creates the missing levels on the way, so the nested link needs no
    // setup. withSso is a copy, and base stays without the link.
    withSso["_self"]["linkedResources"]["sso"]["url"] = "https://sso";
    EXPECT_EQ(Domain::decode(withSso)->singleSignOnUrl, "https://sso");
    EXPECT_EQ(Domain::decode(Domain::decode(withSso)->encode()), Domain::decode(withSso));
    // A link of the wrong type is treated as absent and doesn't fail the decoding, whereas a
    // missing workgroupName below does.
    withSso["_self"]["linkedResources"]["sso"]["url"] = 3;
    EXPECT_FALSE(Domain::decode(withSso)->singleSignOnUrl);
    base.erase("workgroupName");
    EXPECT_FALSE(Domain::decode(base));
    // A "domains" value that isn't an array reads as an empty list. An array with one entry that
    // can't be decoded, here base without its name, fails as a whole instead of dropping that
    // entry.
    EXPECT_EQ(DomainsRequester::domainsFromReply({{"domains", "text"}})->size(), 0u);
    EXPECT_EQ(DomainsRequester::domainsFromReply({{"domains", json::array({base})}}).error().kind,
              DomainsError::Kind::parsing);
}

TEST(OrvaneDomain, CompletesBareNames)
{
    OrvaneDomain domain("orvane.com");
    // Only a bare name gets the base domain. Outer dots are stripped first, so ".acme." becomes
    // "acme.orvane.com", but a lone "." comes back as it is. A name with a dot inside is returned
    // unchanged, capitals included, and spaces are not trimmed.
    EXPECT_EQ(domain.completedDomain(""), "");
    EXPECT_EQ(domain.completedDomain("acme"), "acme.orvane.com");
    EXPECT_EQ(domain.completedDomain(".acme."), "acme.orvane.com");
    EXPECT_EQ(domain.completedDomain("."), ".");
    EXPECT_EQ(domain.completedDomain("Acme.Example"), "Acme.Example");
    EXPECT_EQ(domain.completedDomain(" acme "), " acme .orvane.com");
    EXPECT_EQ(OrvaneDomain::fromBundleInfo({{"OrvaneDomain", "x.test"}}).domain(), "x.test");
    // An empty setting counts as missing and falls back to the built-in base domain.
    EXPECT_EQ(OrvaneDomain::fromBundleInfo({{"OrvaneDomain", ""}}).domain(), OrvaneDomain::kDefaultBaseDomain);
}

TEST(LoginRequestersFactory, SignsInOverHttpsExceptOnLoopback)
{
    EXPECT_EQ(LoginRequestersFactory::baseURL("acme.orvane.com"), "https://acme.orvane.com");
    EXPECT_EQ(LoginRequestersFactory::baseURL("https://acme.orvane.com"), "https://acme.orvane.com");
    EXPECT_EQ(LoginRequestersFactory::baseURL("http://acme.orvane.com/x"), "https://acme.orvane.com/x");
    // The scheme is matched without regard to case, and the path and the rest of the address are
    // kept.
    EXPECT_EQ(LoginRequestersFactory::baseURL("HTTP://acme.orvane.com"), "https://acme.orvane.com");
    EXPECT_EQ(LoginRequestersFactory::baseURL("http://127.0.0.1:8080"), "http://127.0.0.1:8080");
    EXPECT_EQ(LoginRequestersFactory::baseURL("http://localhost:99"), "http://localhost:99");
    EXPECT_EQ(LoginRequestersFactory::baseURL("http://127.0.0.1.evil.com"), "https://127.0.0.1.evil.com");
}

TEST(LoginModel, ContextViewsCloneAndReset)
{
    LoginContext context("id-1", LoginIntent::pendingDrive, "Label", "/start");
    EXPECT_FALSE(context.usernameString());
    EXPECT_FALSE(context.isEmailBased() || context.isSSOBased());
    context.setUsername(Username::ssoProvided());
    // A user name left to single sign-on reads as an empty string, which differs from the missing
    // value of a fresh context.
    EXPECT_EQ(context.usernameString(), "");
    EXPECT_TRUE(context.isSSOBased());
    context.setUsername(Username::fromText("a@b.co"));
    EXPECT_TRUE(context.isEmailBased());
    context.setPasswordStatus(PasswordStatus::forgotten());
    EXPECT_FALSE(context.password());
    context.setPasswordStatus(PasswordStatus::known("p"));
    context.setAuthCode("code");
    // Cloning carries over the intent, auth code and password, but the label comes from the
    // arguments: passing none clears it in the clone.
    auto clone = context.cloneWithIdentifier("id-2", std::nullopt, std::nullopt);
    EXPECT_EQ(clone->intent(), LoginIntent::pendingDrive);
    EXPECT_EQ(clone->authCode(), "code");
    EXPECT_EQ(clone->password(), "p");
    EXPECT_FALSE(clone->driveLabel());
    context.reset();
    // Resetting drops what the user entered or obtained, while the identifier and label stay, so
    // the same context can serve another attempt.
    EXPECT_FALSE(context.username() || context.authCode() || context.password());
    EXPECT_EQ(context.identifier(), "id-1");
    EXPECT_EQ(context.driveLabel(), "Label");
    EXPECT_FALSE(loginIntentFromRawValue(3));
    EXPECT_FALSE(twoFactorAuthenticationFromRawValue(4));
}

TEST(LoginModel, StepEquality)
{
    auto forgot = LoginStep::forgotPassword(Username::plain("a"), "n", "u");
    // A forgotPassword step is unequal even to itself, so an equality check can't be used to
    // detect that this step is unchanged. Password steps are equal by kind, whatever user name and
    // other arguments they carry.
    EXPECT_FALSE(stepsEqual(forgot, forgot));
    EXPECT_FALSE(stepsEqual(forgot, std::nullopt));
    EXPECT_TRUE(stepsEqual(LoginStep::password(Username::plain("a"), "n", "u"), LoginStep::password(Username::plain("b"), "m", "v")));
    EXPECT_FALSE(stepsEqual(LoginStep::password(Username::plain("a"), "n", "u"), LoginStep::usernameStep(std::nullopt)));
}

TEST(LoginModel, EmailValidation)
{
    for (const char* valid : {"a@b.co", "first.last+x@mail.example.org", "%_@x.yz"})
        EXPECT_TRUE(ValidateInputUsernameStepHandler::isValidEmail(valid)) << valid;
    for (const char* invalid : {"a@b.c", "a@bco", "@b.co", "a b@c.de", "a@b.co "})
        EXPECT_FALSE(ValidateInputUsernameStepHandler::isValidEmail(invalid)) << invalid;
}

TEST(LoginStrings, DefaultsAndFormats)
{
    EXPECT_EQ(LoginStrings::enterDomainPrompt(), "Enter your Orvane domain address:");
    EXPECT_EQ(LoginStrings::settingUpYourDrive(), "Setting up your drive...");
    EXPECT_EQ(LoginStrings::accountLocked("15"),
              "Your account has been locked for 15 minutes due to too many failed login attempts. Contact your "
              "administrator to unlock it before then.");
    Error error = Error::make("d", 1, "m", {{Error::kLocalizedDescriptionKey, "Timed out"}});
    // The text shown is taken from the localized description in the error's details and not from
    // its message "m".
    EXPECT_EQ(LoginStrings::loadingFailed(error), "Loading webpage failed: Timed out");
}
