#include "Services/RemoteActionService/DKRemoteActionOrigin.h"

#include <arpa/inet.h>

#include <array>

namespace {
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
}

std::string DKRemoteActionOrigin::hostOf(const std::string& domain)
{
    if (startsWith(domain, "[")) {
        auto end = domain.find(']');
        return end == std::string::npos ? domain : domain.substr(1, end - 1);
    }
    auto colon = domain.find(':');
    if (colon != std::string::npos && domain.find(':', colon + 1) != std::string::npos)
        return domain;  // a bare IPv6 address
    return colon == std::string::npos ? domain : domain.substr(0, colon);
}

bool DKRemoteActionOrigin::isIPLiteral(const std::string& host)
{
    std::array<unsigned char, 16> buffer{};
    return inet_pton(AF_INET, host.c_str(), buffer.data()) == 1 || inet_pton(AF_INET6, host.c_str(), buffer.data()) == 1;
}

bool DKRemoteActionOrigin::isLoopback(const std::string& host)
{
    std::array<unsigned char, 16> buffer{};
    if (inet_pton(AF_INET, host.c_str(), buffer.data()) == 1)
        return buffer[0] == 127;
    return host == "::1";
}

std::string DKRemoteActionOrigin::syncBaseURL(const Drive& drive)
{
    const std::string& domain = drive.actualDomainURLString.empty() ? drive.domainURLString : drive.actualDomainURLString;
    if (isIPLiteral(hostOf(domain)))
        return "https://" + domain + "/v5";
    return "https://sync-" + domain + "/v5";
}

Status DKRemoteActionOrigin::checkBaseURL(const Drive& drive, const std::string& baseURL)
{
    std::string url = baseURL;
    while (url.size() > 1 && url.back() == '/')
        url.pop_back();
    const std::string sync = syncBaseURL(drive);
    std::array<std::string, 2> allowed = {"https://" + drive.domainURLString, sync};
    for (const auto& candidate : allowed) {
        if (drive.domainURLString.empty())
            break;
        if (url == candidate)
            return {};
        // Plain http only where nothing leaves the computer.
        std::string plain = "http://" + candidate.substr(std::string("https://").size());
        if (url == plain && isLoopback(hostOf(drive.domainURLString)))
            return {};
    }
    return makeUnexpected(Error::make(kErrorDomain, -1, "Backend is not the drive's own cloud service",
                                      {{"baseURL", baseURL}, {"driveID", drive.driveID()}}));
}

Status DKRemoteActionOrigin::checkBackend(const Drive& drive, const OVBackendService& backend)
{
    const auto* configured = dynamic_cast<const ConfiguredBackendService*>(&backend);
    if (!configured || !configured->configuration())
        return makeUnexpected(Error::make(kErrorDomain, -1, "Backend without configuration", {{"driveID", drive.driveID()}}));
    if (configured->configuration()->type() != BackendType::cloud)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Backend is an appliance", {{"driveID", drive.driveID()}}));
    return checkBaseURL(drive, configured->configuration()->baseURL());
}
