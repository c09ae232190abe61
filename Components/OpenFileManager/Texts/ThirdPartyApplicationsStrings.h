// The partner applications' texts (table "ThirdPartyApplications"); "X" in a default marks the argument.
#pragma once

#include <string>

// Stateless. Thread-safe: all methods.
class ThirdPartyApplicationsStrings {
public:
    static constexpr const char* kTable = "ThirdPartyApplications";

    static std::string accountSharingDisabledWithLinkString(const std::string& linkKind);
    static std::string accountRequiresLinkWithLinkString(const std::string& linkKind);
    // "Invalid Google document file"
    static const std::string& invalidGSuiteFile();
};

using OVLocalizedThirdPartyApplicationsStrings = ThirdPartyApplicationsStrings;
