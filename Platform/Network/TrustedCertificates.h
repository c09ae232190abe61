// The extra certificates a process trusts beside the system's: the file ORVANE_TRUSTED_CERTIFICATES names
// (the tests' and the demo's own authority). The networking and the crash reports read it by one rule.
#pragma once

#include <filesystem>

namespace trustedcertificates {

inline constexpr const char* kVariable = "ORVANE_TRUSTED_CERTIFICATES";

// The file the variable names when it is an absolute path to a regular file, else none (empty).
std::filesystem::path fromEnvironment();

}  // namespace trustedcertificates
