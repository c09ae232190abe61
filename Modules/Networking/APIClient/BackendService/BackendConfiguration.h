// Where a backend's service is (a domain base URL, or an appliance address reached directly), which
// headers every request carries, which statuses count as success, and the appliance's details. Shared by
// the backend, its certificate handler and the request encoding.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Common/BuildInfo/VersionNumber.h"
#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"
#include "Platform/Dispatch/Mutex.h"

enum class BackendType : int { cloud = 0, appliance = 1 };

// Only the element whose raw value is exactly 1 (includeAdditionalHeaders) is used.
struct AdditionalParams {
    long rawValue = 0;
    static constexpr long includeAdditionalHeaders = 1;
    bool operator==(const AdditionalParams&) const = default;
};

// Thread-safe: the three mutable fields (ipAddress, connectionType, skipsCertificateValidation) are
// guarded by m_mutex; everything else is fixed at construction.
class BackendConfiguration {
public:
    enum class ConnectionType : int { domainBased = 0, ipBased = 1 };

    // Full form: connectionType starts domainBased, skipsCertificateValidation false.
    BackendConfiguration(std::string baseURL, std::string ipAddress, std::optional<HeaderMap> authHeaders,
                         std::set<int> acceptableStatusCodes, BackendType type,
                         std::vector<AdditionalParams> additionalParams, std::optional<std::string> friendlyName,
                         std::optional<VersionNumber> version);
    // Short form: no address, statuses 200 to 499, no options, no appliance details.
    BackendConfiguration(std::string baseURL, std::optional<HeaderMap> authHeaders, BackendType type);

    const std::string& baseURL() const { return m_baseURL; }
    const std::optional<HeaderMap>& authHeaders() const { return m_authHeaders; }
    const std::set<int>& acceptableStatusCodes() const { return m_acceptableStatusCodes; }
    const std::vector<AdditionalParams>& additionalParams() const { return m_additionalParams; }
    const std::optional<std::string>& friendlyName() const { return m_friendlyName; }
    const std::optional<VersionNumber>& version() const { return m_version; }
    BackendType type() const { return m_type; }

    std::string ipAddress() const;
    void setIpAddress(std::string ipAddress);
    ConnectionType connectionType() const;
    void setConnectionType(ConnectionType type);
    bool skipsCertificateValidation() const;
    void setSkipsCertificateValidation(bool skips);

    // baseURL when domainBased; when ipBased "https://" + ipAddress, with the port of baseURL when the
    // address is an IP literal alone (TLS still checks the host name of baseURL).
    std::string effectiveBaseURL() const;
    // Same effective URL and the same connection type.
    bool isEqualToConfiguration(const BackendConfiguration& other) const;
    // The URL request of a request for this configuration, or none when it cannot be built.
    std::optional<URLRequest> urlRequest(const OVRequest& request) const;

private:
    // Set once in the constructor.
    const std::string m_baseURL;
    const std::optional<HeaderMap> m_authHeaders;
    const std::set<int> m_acceptableStatusCodes;
    const std::vector<AdditionalParams> m_additionalParams;
    const std::optional<std::string> m_friendlyName;
    const std::optional<VersionNumber> m_version;
    const BackendType m_type;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::string m_ipAddress GUARDED_BY(m_mutex);
    ConnectionType m_connectionType GUARDED_BY(m_mutex) = ConnectionType::domainBased;
    bool m_skipsCertificateValidation GUARDED_BY(m_mutex) = false;
};

using BackendConfigurationPtr = std::shared_ptr<BackendConfiguration>;
