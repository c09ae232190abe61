#include "Components/Help/HelpStrings.h"

#include "Platform/Localization/LocalizedStrings.h"

const std::string& HelpStrings::navigationTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.help.labels.navigationTitle", "Help");
    return text;
}

const std::string& HelpStrings::title()
{
    static const std::string text = localizedString(kTable, "com.orvane.help.labels.title", "Help and Support");
    return text;
}

const std::string& HelpStrings::takeTrainingButton()
{
    static const std::string text = localizedString(kTable, "com.orvane.help.buttons.takeTraining", "Take Training");
    return text;
}

const std::string& HelpStrings::takeTrainingDescription()
{
    static const std::string text = localizedString(kTable, "com.orvane.help.labels.takeTraining", "Learn how to use the Desktop App by taking training on Orvane University");
    return text;
}

const std::string& HelpStrings::visitHelpdeskButton()
{
    static const std::string text = localizedString(kTable, "com.orvane.help.buttons.visitHelpdesk", "Visit the Helpdesk");
    return text;
}

const std::string& HelpStrings::visitHelpdeskDescription()
{
    static const std::string text = localizedString(kTable, "com.orvane.help.labels.visitHelpdesk", "View knowledge base articles");
    return text;
}

const std::string& HelpStrings::contactSupportButton()
{
    static const std::string text = localizedString(kTable, "com.orvane.help.buttons.contactSupport", "Contact Support");
    return text;
}

const std::string& HelpStrings::contactSupportDescription()
{
    static const std::string text = localizedString(kTable, "com.orvane.help.labels.contactSupport", "Report an issue and file a support ticket");
    return text;
}

const std::string& HelpStrings::debugLogs()
{
    static const std::string text = localizedString(kTable, "com.orvane.help.buttons.debugLogs", "Enable debug logging");
    return text;
}
