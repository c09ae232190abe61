/*
 * Reads the variable afresh on each call and checks the file's kind without opening it.
 */
#include "Platform/Network/TrustedCertificates.h"

#include <cstdlib>
#include <system_error>

namespace trustedcertificates {

std::filesystem::path fromEnvironment()
{
    const char* value = std::getenv(kVariable);
    if (!value || !*value)
        return {};
    std::filesystem::path file(value);
    // With an error code, a missing or unreachable file gives false instead of an exception.
    std::error_code error;
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, error))
        return {};
    return file;
}

}  // namespace trustedcertificates
