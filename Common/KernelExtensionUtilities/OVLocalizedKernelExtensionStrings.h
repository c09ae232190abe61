// The three texts of the alert shown when the kernel extension could not be updated, looked up once per
// process in the "KernelExtension" strings table.
#pragma once

#include <functional>
#include <string>

// Thread-safe: all methods; the first use of each text looks it up once, later calls answer it.
class OVLocalizedKernelExtensionStrings {
public:
    // (table, key, English default) -> text. Until the process installs the localization lookup, the
    // English default is answered.
    using Lookup = std::function<std::string(const std::string& table, const std::string& key,
                                             const std::string& englishDefault)>;

    static std::string failureDescription();
    static std::string failureReason();
    static std::string recoverySuggestion();

    // Installs the lookup; call before the first use (texts already looked up keep their value).
    static void setLookup(Lookup lookup);
};
