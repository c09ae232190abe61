#include "Components/SupportLogs/Token/SupportBackendConfiguration.h"

#include "Common/UserInfo/HttpHeader.h"

std::string SupportBackendConfiguration::baseURL(const SupportToken& token)
{
    const std::string& domain = token.domain();
    if (domain.empty() || domain.find("://") != std::string::npos)
        return domain;
    return "https://" + domain;
}

std::string SupportBackendConfiguration::hostOf(const std::string& url)
{
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (size_t at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    if (authority.starts_with('[')) {
        size_t close = authority.find(']');
        return close == std::string::npos ? authority : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

HeaderMap SupportBackendConfiguration::headers(const HeaderMap& commonHeaders, const Drive& drive,
                                               const SupportToken& token)
{
    HeaderMap headers = commonHeaders;
    headers["X-Orvane-Product-Type"] = "OVD";
    headers["X-Orvane-Cust-User"] = token.username();
    headers["X-Orvane-Cust-Domain"] = drive.domain();
    headers["Host"] = hostOf(baseURL(token));
    headers["Authorization"] = HttpHeader::authHeaderWithToken(token.accessToken());
    return headers;
}
