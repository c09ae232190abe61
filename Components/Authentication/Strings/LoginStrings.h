// Every user-visible text of the sign-in flow, by key in the string table "Login", with its English
// default. Static texts are looked up once per process and kept; formatted texts are looked up per call.
#pragma once

#include <string>

#include "Platform/Error.h"

// Thread-safe: all methods.
class LoginStrings {
public:
    static constexpr const char* kTable = "Login";

    static std::string title();
    static std::string enterDomainPrompt();
    static std::string chooseDomainPrompt();
    static std::string driveConnected();
    static std::string ssoRequired();
    static std::string settingUpYourDrive();
    static std::string resetYourPasswordTitle();
    static std::string resetYourPasswordInfo();
    static std::string usernamePlaceholder();
    static std::string domainPlaceholder();
    static std::string passwordPlaceholder();
    static std::string differentAccount();
    static std::string forgotPassword();
    static std::string privacy();
    static std::string openFolder();
    static std::string openBrowser();
    static std::string addAnother();
    static std::string invalidPassword();
    static std::string invalidUsername();
    static std::string invalidDomain();
    static std::string noMatchingDomains();
    static std::string incorrectDomain();
    static std::string insecureDomain();
    static std::string incorrectUsername();
    static std::string incorrectPassword();
    static std::string serviceAccount();
    static std::string incorrectResponse();
    static std::string authFailed();
    static std::string syncDisabled();

    // "errors.accountLocked" with the lock duration (already formatted by the caller).
    static std::string accountLocked(const std::string& minutes);
    // "errors.loadingFailed" with the error's localized description.
    static std::string loadingFailed(const Error& error);

    // The example customer address of the domain field: "yourcompany." and the service's base domain.
    static std::string domainPlaceholderDefault();

private:
    // The kept text of a key ("com.orvane.login." + key), looked up on first use.
    static std::string kept(const std::string& key, const std::string& englishDefault);
};
