// The kernel-extension table ("KernelExtension"): the three texts of the alert shown when the kernel
// extension could not be updated. Each text is read once (FixedText).
#pragma once

#include <string>

// Stateless. Thread-safe: all methods.
class KernelExtensionStrings {
public:
    static constexpr const char* kTable = "KernelExtension";

    static const std::string& failureDescription();
    static const std::string& failureReason();
    static const std::string& recoverySuggestion();
};

using OVLocalizedKernelExtensionStrings = KernelExtensionStrings;
