// The generic texts the sign-in flow shows, with their keys and English defaults.
#include "Components/Authentication/Strings/GenericStrings.h"

#include "Components/Authentication/Strings/LocalizedText.h"

std::string GenericStrings::continueButton()
{
    return LocalizedText::kept(kTable, "com.orvane.generic.buttons.continue", "Continue");
}
std::string GenericStrings::cancel() { return LocalizedText::kept(kTable, "com.orvane.generic.buttons.cancel", "Cancel"); }
std::string GenericStrings::noConnection()
{
    return LocalizedText::kept(kTable, "com.orvane.generic.errors.noConnection", "No Internet connection");
}
