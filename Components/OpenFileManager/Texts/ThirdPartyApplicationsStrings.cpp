/*
 * Builds the share error texts with a link kind put in, and one fixed text that is looked up once.
 * withArgument() picks between two marker styles: %1$@ in a table text, X in the English default.
 */
#include "Components/OpenFileManager/Texts/ThirdPartyApplicationsStrings.h"

#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

// The English default marks the argument with X; a table text places it with "%1$@".
std::string withArgument(const char* key, std::string englishDefault, const std::string& argument)
{
    auto text = localizedString(ThirdPartyApplicationsStrings::kTable, key, englishDefault);
    // A text equal to the default counts as not translated and takes the X path below; only a
    // differing one goes to the formatter.
    if (text != englishDefault)
        return PositionalFormatter::localized(ThirdPartyApplicationsStrings::kTable, key, englishDefault, {argument});
    // Only the first capital X is replaced, so no other may stand before the marker. Kind K gives
    // "K link sharing is disabled for this account."
    if (auto x = englishDefault.find('X'); x != std::string::npos)
        englishDefault.replace(x, 1, argument);
    return englishDefault;
}

}  // namespace

std::string ThirdPartyApplicationsStrings::accountSharingDisabledWithLinkString(const std::string& linkKind)
{
    return withArgument("com.orvane.thirdPartyApplications.userNotification.error.share.disabled",
                        "X link sharing is disabled for this account.", linkKind);
}

std::string ThirdPartyApplicationsStrings::accountRequiresLinkWithLinkString(const std::string& linkKind)
{
    return withArgument("com.orvane.thirdPartyApplications.userNotification.error.share.requiresLink",
                        "Your account requires X link to have specific recipients. Please use 'Share' to create links.", linkKind);
}

const std::string& ThirdPartyApplicationsStrings::invalidGSuiteFile()
{
    static const std::string text =
        localizedString(kTable, "com.orvane.thirdPartyApplications.userNotification.error.gsuite.invalidFile", "Invalid Google document file");
    return text;
}
