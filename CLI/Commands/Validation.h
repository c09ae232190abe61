// The input checks that several commands run before they call the application, and their errors.
#pragma once

#include <string>
#include <vector>

#include "Platform/Error.h"

// Stateless.
struct Validation {
    static constexpr const char* kErrorDomain = "ValidationError";
    enum Case : int {
        incorrectMode = 0,
        incorrectAutoLaunchMode,
        missingOption,
        atLeastOneOfOptionsRequired,
        incorrectProxyMode,
        localFolderRefused,
    };

    // "\"<mode>\" logs mode is not supported. Supported modes: [\"info\", \"debug\"]"
    static Error incorrectModeError(const std::string& mode);
    // "\"<mode>\" auto-lauch mode is not supported. Supported modes: [\"on\", \"off\"]"
    static Error incorrectAutoLaunchModeError(const std::string& mode);
    // "\"<mode>\" proxy mode is not supported. Supported modes: [\"enabled\", \"disabled\"]"
    static Error incorrectProxyModeError(const std::string& mode);
    // "\"<option>\" is required."
    static Error missingOptionError(const std::string& option);
    // "At least one of \"a\" or \"b\" is required"
    static Error atLeastOneOfOptionsRequiredError(const std::vector<std::string>& options);
    static Error localFolderError(const std::string& text);

    // The first empty one of username, domain, password, as missingOption.
    [[nodiscard]] static Status credentialsAllPresent(const std::string& username, const std::string& domain,
                                                      const std::string& password);
    // Both empty: atLeastOneOfOptionsRequired("--driveName", "--cloudStartPath").
    [[nodiscard]] static Status labelOrStartPathPresent(const std::string& driveName, const std::string& cloudStartPath);
    // Only one of the two given: missingOption naming the other.
    [[nodiscard]] static Status credentialPair(const std::string& username, const std::string& password);
};
