/*
 * Supplies the description, reason and recovery advice of one alert, each from its own
 * function-local static that is set up on first use and then reused, so a caller can fetch them in
 * any order and keep the references.
 */
#include "Components/Strings/KernelExtensionStrings.h"

#include "Components/Strings/FixedText.h"

const std::string& KernelExtensionStrings::failureDescription()
{
    static const FixedText text(kTable, "com.orvane.kernelExtension.alert.update.failure.description",
                                "Unable to update kernel extension.");
    return text.value();
}

const std::string& KernelExtensionStrings::failureReason()
{
    // The application's name is written into this sentence and not taken from
    // GenericStrings::appName(), so a change there does not reach it.
    static const FixedText text(kTable, "com.orvane.kernelExtension.alert.update.failure.reason",
                                "Orvane Desktop App requires system reboot to update kext.");
    return text.value();
}

const std::string& KernelExtensionStrings::recoverySuggestion()
{
    static const FixedText text(kTable, "com.orvane.kernelExtension.alert.update.recovery.suggestion",
                                "Reboot computer and contact support if problem persists.");
    return text.value();
}
