// The key of a drive of an older installation: its user name and its domain, a bare domain name (one
// label, no dot) completed to a host name with the drive's host or the service's base domain.
#pragma once

#include <memory>
#include <optional>
#include <string>

// Value type; immutable.
class OVDriveKey {
public:
    // host none: the service's base domain (OrvaneDomain) completes a bare domain. A domain that already
    // holds a dot is kept unchanged; an absent domain stays absent.
    OVDriveKey(std::string userName, std::optional<std::string> domain, std::optional<std::string> host);
    static std::shared_ptr<OVDriveKey> driveKeyWithUserName(std::string userName, std::optional<std::string> domain,
                                                            std::optional<std::string> host);

    const std::string& userName() const { return m_userName; }
    const std::optional<std::string>& userDomainUrl() const { return m_userDomainUrl; }

private:
    // Set once in the constructor.
    const std::string m_userName;
    const std::optional<std::string> m_userDomainUrl;
};
