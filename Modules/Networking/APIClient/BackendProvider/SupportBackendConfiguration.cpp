/*
 * Derives the base address and the request headers of a support-log backend from its support
 * token; headers() takes its host from baseURL(), so the two agree.
 */
#include "Modules/Networking/APIClient/BackendProvider/SupportBackendConfiguration.h"

#include "Common/UserInfo/HttpHeader.h"
#include "Platform/Network/URLParts.h"

std::string SupportBackendConfiguration::baseURL(const SupportToken& token)
{
    const std::string& domain = token.domain();
    if (domain.empty() || domain.find("://") != std::string::npos)
        return domain;
    return "https://" + domain;
}

HeaderMap SupportBackendConfiguration::headers(const HeaderMap& commonHeaders, const Drive& drive,
                                               const SupportToken& token)
{
    HeaderMap headers = commonHeaders;
    // Assigned after the copy, so these values replace common headers of the same name.
    headers["X-Orvane-Product-Type"] = "OVD";
    headers["X-Orvane-Cust-User"] = token.username();
    headers["X-Orvane-Cust-Domain"] = drive.domain();
    headers["Host"] = URLParts::hostOf(baseURL(token));
    headers["Authorization"] = HttpHeader::authHeaderWithToken(token.accessToken());
    return headers;
}
