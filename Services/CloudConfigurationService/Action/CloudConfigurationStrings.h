// The texts the user reads when a drive is removed because this computer is not entitled to it.
#pragma once

#include <string>

// Stateless; looks its texts up in the "Services" table, falling back to the built-in English.
class CloudConfigurationStrings {
public:
    // "Unable to connect." (looked up once for the process's life).
    static const std::string& deviceNotAuthorizedAlertTitle();
    // "Device isn’t authorized to connect to X." used as a format with the drive's name.
    static std::string deviceNotAuthorizedAlertMessageWithDomain(const std::string& domain);
};

using OVLocalizedCloudConfigurationStrings = CloudConfigurationStrings;
