// Completing a legacy drive's domain.
#include "Services/DrivesService/Migration/OVDriveKey.h"

#include <utility>

#include "Components/Authentication/Domains/OrvaneDomain.h"

namespace {
std::optional<std::string> completed(const std::optional<std::string>& domain, const std::optional<std::string>& host)
{
    if (!domain)
        return std::nullopt;
    if (domain->find('.') != std::string::npos)
        return domain;
    return *domain + "." + (host ? *host : OrvaneDomain::shared().domain());
}
}  // namespace

OVDriveKey::OVDriveKey(std::string userName, std::optional<std::string> domain, std::optional<std::string> host)
    : m_userName(std::move(userName)), m_userDomainUrl(completed(domain, host))
{
}

std::shared_ptr<OVDriveKey> OVDriveKey::driveKeyWithUserName(std::string userName, std::optional<std::string> domain,
                                                             std::optional<std::string> host)
{
    return std::make_shared<OVDriveKey>(std::move(userName), std::move(domain), std::move(host));
}
