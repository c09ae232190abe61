// The login texts with their keys and English defaults.
#include "Components/Authentication/Strings/LoginStrings.h"

#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Components/Authentication/Strings/LocalizedText.h"

std::string LoginStrings::kept(const std::string& key, const std::string& englishDefault)
{
    return LocalizedText::kept(kTable, "com.orvane.login." + key, englishDefault);
}

std::string LoginStrings::title() { return kept("label.title", "Sign in"); }
std::string LoginStrings::enterDomainPrompt() { return kept("label.enterDomainPrompt", "Enter your Orvane domain address:"); }
std::string LoginStrings::chooseDomainPrompt()
{
    return kept("label.chooseDomainPrompt",
                "Multiple Orvane domains are connected to this email address. Please choose a domain:");
}
std::string LoginStrings::driveConnected() { return kept("label.driveConnected", "Your drive is connected!"); }
std::string LoginStrings::ssoRequired() { return kept("label.ssoRequired", "In order to log in you need to continue in browser"); }
std::string LoginStrings::settingUpYourDrive() { return kept("label.settingUpYourDrive", "Setting up your drive..."); }
std::string LoginStrings::resetYourPasswordTitle() { return kept("label.resetYourPasswordTitle", "Reset your password"); }
std::string LoginStrings::resetYourPasswordInfo()
{
    return kept("label.resetYourPasswordInfo", "We'll send you an email with a link to reset your password.");
}
std::string LoginStrings::usernamePlaceholder() { return kept("placeholder.username", "Email or username"); }
std::string LoginStrings::domainPlaceholder() { return kept("placeholder.domain", domainPlaceholderDefault()); }
std::string LoginStrings::passwordPlaceholder() { return kept("placeholder.password", "Password"); }
std::string LoginStrings::differentAccount() { return kept("button.differentAccount", "Log in with a different account"); }
std::string LoginStrings::forgotPassword() { return kept("button.forgotPassword", "Forgot password?"); }
std::string LoginStrings::privacy() { return kept("button.privacy", "Privacy Policy"); }
std::string LoginStrings::openFolder() { return kept("button.openFolder", "Open Folder"); }
std::string LoginStrings::openBrowser() { return kept("button.openBrowser", "Open Browser"); }
std::string LoginStrings::addAnother() { return kept("button.addAnother", "Add another drive"); }
std::string LoginStrings::invalidPassword() { return kept("errors.invalidPassword", "Please enter valid password"); }
std::string LoginStrings::invalidUsername() { return kept("errors.invalidUsername", "Please enter valid email or username"); }
std::string LoginStrings::invalidDomain() { return kept("errors.invalidDomain", "Please enter valid domain"); }
std::string LoginStrings::noMatchingDomains() { return kept("errors.noMatchingDomains", "No matching domains for email"); }
std::string LoginStrings::incorrectDomain()
{
    return kept("errors.incorrectDomain", "Please verify your domain address, then try again");
}
std::string LoginStrings::insecureDomain()
{
    return kept("errors.insecureDomain",
                "Unable to establish secure connection. Please verify your domain address, then try again");
}
std::string LoginStrings::incorrectUsername() { return kept("errors.incorrectUsername", "Please check your username, then try again"); }
std::string LoginStrings::incorrectPassword()
{
    return kept("errors.incorrectPassword", "Please check your credentials, then try again");
}
std::string LoginStrings::serviceAccount() { return kept("errors.serviceAccount", "Service accounts cannot be used with this app"); }
std::string LoginStrings::incorrectResponse() { return kept("errors.incorrectResponse", "Incorrect format of response"); }
std::string LoginStrings::authFailed() { return kept("errors.authFailed", "Authentication failed"); }
std::string LoginStrings::syncDisabled() { return kept("errors.syncDisabled", "Enable sync to add a drive"); }

std::string LoginStrings::accountLocked(const std::string& minutes)
{
    std::string format = LocalizedText::lookup(
        kTable, "com.orvane.login.errors.accountLocked",
        "Your account has been locked for %@ minutes due to too many failed login attempts. Contact your "
        "administrator to unlock it before then.");
    return LocalizedText::format(format, minutes);
}

std::string LoginStrings::loadingFailed(const Error& error)
{
    std::string format = LocalizedText::lookup(kTable, "com.orvane.login.errors.loadingFailed", "Loading webpage failed: %@");
    return LocalizedText::format(format, error.localizedDescription());
}

std::string LoginStrings::domainPlaceholderDefault() { return "yourcompany." + OrvaneDomain::shared().domain(); }
