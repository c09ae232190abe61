/*
 * Answers the alert texts through a replaceable lookup function, falling back to built-in English.
 * Each text method keeps its result in a function-local static, so lookUp runs on the first call
 * and later calls return the stored text. For that reason setLookup has to run before a text is
 * first requested.
 */
#include "Common/KernelExtensionUtilities/OVLocalizedKernelExtensionStrings.h"

#include "Platform/Dispatch/Mutex.h"

namespace {

constexpr const char* kTable = "KernelExtension";

Mutex& lookupMutex()
{
    static Mutex mutex;
    return mutex;
}

OVLocalizedKernelExtensionStrings::Lookup& installedLookup() REQUIRES(lookupMutex())
{
    static OVLocalizedKernelExtensionStrings::Lookup lookup;
    return lookup;
}

std::string lookUp(const char* key, const char* englishDefault)
{
    // The function is copied under the mutex and called after its release, so a slow lookup does
    // not hold up other threads and may itself call setLookup.
    OVLocalizedKernelExtensionStrings::Lookup lookup;
    {
        MutexLock guard(lookupMutex());
        lookup = installedLookup();
    }
    return lookup ? lookup(kTable, key, englishDefault) : std::string(englishDefault);
}

}  // namespace

void OVLocalizedKernelExtensionStrings::setLookup(Lookup lookup)
{
    MutexLock guard(lookupMutex());
    installedLookup() = std::move(lookup);
}

std::string OVLocalizedKernelExtensionStrings::failureDescription()
{
    // Initialisation of a local static is thread-safe: threads that arrive together wait for one
    // lookup. If the lookup throws, nothing is stored and the next call tries again.
    static const std::string text = lookUp("com.orvane.kernelExtension.alert.update.failure.description",
                                           "Unable to update kernel extension.");
    return text;
}

std::string OVLocalizedKernelExtensionStrings::failureReason()
{
    static const std::string text = lookUp("com.orvane.kernelExtension.alert.update.failure.reason",
                                           "Orvane Desktop App requires system reboot to update kext.");
    return text;
}

std::string OVLocalizedKernelExtensionStrings::recoverySuggestion()
{
    static const std::string text = lookUp("com.orvane.kernelExtension.alert.update.recovery.suggestion",
                                           "Reboot computer and contact support if problem persists.");
    return text;
}
