#include "Components/LanguageSettings/UninstallerStrings.h"

#include "Platform/Localization/LocalizedStrings.h"

namespace {
std::string text(const char* key, const char* english) { return localizedString(UninstallerStrings::kTable, key, english); }
}  // namespace

const std::string& UninstallerStrings::stillBeingUsedAlertMessage()
{
    static const std::string value = text("com.orvane.uninstaller.alert.message.stillBeingUsed", "Orvane Desktop App is still in use.");
    return value;
}

const std::string& UninstallerStrings::stillBeingUsedAlertInformation()
{
    static const std::string value = text("com.orvane.uninstaller.alert.information.stillBeingUsed",
                                          "Please quit Orvane Desktop App and try uninstalling again.");
    return value;
}

const std::string& UninstallerStrings::unableToUninstallMessage()
{
    static const std::string value = text("com.orvane.uninstaller.alert.message.unableToUninstall",
                                          "Unable to uninstall Orvane Desktop App. Error: Authorization failure.");
    return value;
}

const std::string& UninstallerStrings::failureDescription()
{
    static const std::string value = text("com.orvane.uninstaller.alert.failure.description", "Uninstallation was unsuccessful.");
    return value;
}

const std::string& UninstallerStrings::failureReason()
{
    static const std::string value = text("com.orvane.uninstaller.alert.failure.failureReasonError", "Uninstallation was unsuccessful.");
    return value;
}

const std::string& UninstallerStrings::failureRecoverySuggestion()
{
    static const std::string value =
        text("com.orvane.uninstaller.alert.failure.recoverySuggestionError",
             "Make sure that all drives are unmounted and try again. If problem persists, contact Orvane Support.");
    return value;
}

const std::string& UninstallerStrings::uninstalledSuccessfully()
{
    static const std::string value = text("com.orvane.uninstaller.alert.success.uninstalledSuccessfully",
                                          "Orvane Desktop App has been uninstalled successfully.");
    return value;
}
