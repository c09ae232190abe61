#include "Components/Help/ContactSupportStrings.h"

#include "Platform/Localization/LocalizedStrings.h"

const std::string& ContactSupportStrings::title()
{
    static const std::string text = localizedString(kTable, "com.orvane.contactSupport.labels.title", "Contact Support");
    return text;
}

const std::string& ContactSupportStrings::prompt()
{
    static const std::string text = localizedString(kTable, "com.orvane.contactSupport.labels.prompt", "Please provide the following details to Orvane Support. We will assist you as soon as possible.");
    return text;
}

const std::string& ContactSupportStrings::description()
{
    static const std::string text = localizedString(kTable, "com.orvane.contactSupport.labels.description", "Issue Description:");
    return text;
}

const std::string& ContactSupportStrings::phone()
{
    static const std::string text = localizedString(kTable, "com.orvane.contactSupport.labels.phone", "Contact Phone:");
    return text;
}

const std::string& ContactSupportStrings::sending()
{
    static const std::string text = localizedString(kTable, "com.orvane.contactSupport.labels.sending", "Sending message to Orvane Support...");
    return text;
}

const std::string& ContactSupportStrings::sent()
{
    static const std::string text = localizedString(kTable, "com.orvane.contactSupport.labels.sent", "Your message has been sent to Orvane Support.");
    return text;
}

const std::string& ContactSupportStrings::noDescription()
{
    static const std::string text = localizedString(kTable, "com.orvane.contactSupport.errors.noDescription", "Please enter a message describing the issue.");
    return text;
}

const std::string& ContactSupportStrings::unableToContact()
{
    static const std::string text = localizedString(kTable, "com.orvane.contactSupport.errors.unableToContact", "Unable to contact Orvane Support. Reconnect your drive and try again.");
    return text;
}
