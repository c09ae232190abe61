/*
 * Looks up the alert's two texts, with the English ones as fallback, and puts the drive's name
 * into the message.
 */
#include "Services/CloudConfigurationService/Action/CloudConfigurationStrings.h"

#include "Platform/Localization/LocalizedStrings.h"

const std::string& CloudConfigurationStrings::deviceNotAuthorizedAlertTitle()
{
    // Kept after the first call, so a later change of language does not reach the title, while the
    // message is looked up each time.
    static const std::string title =
        localizedString("Services", "com.orvane.services.cloudConfiguration.alert.title", "Unable to connect.");
    return title;
}

std::string CloudConfigurationStrings::deviceNotAuthorizedAlertMessageWithDomain(const std::string& domain)
{
    // With "acme" the built-in text ends in "connect to acme."; a text with neither mark is
    // returned unchanged.
    std::string format = localizedString("Services", "com.orvane.services.cloudConfiguration.alert.message",
                                         "Device isn’t authorized to connect to X.");
    // A translation carries one "%@" where the name goes; the built-in text has its "X" there.
    if (auto place = format.find("%@"); place != std::string::npos)
        format.replace(place, 2, domain);
    else if (auto letter = format.rfind('X'); letter != std::string::npos)
        format.replace(letter, 1, domain);
    return format;
}
