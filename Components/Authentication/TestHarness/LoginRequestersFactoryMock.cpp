#include "Components/Authentication/TestHarness/LoginRequestersFactoryMock.h"

#include "Components/Authentication/TestHarness/AuthorizationMetadataRequesterMock.h"
#include "Components/Authentication/TestHarness/AuthorizationRequesterMock.h"
#include "Components/Authentication/TestHarness/DomainsRequesterMock.h"

const std::string& LoginRequestersFactoryMock::deviceId() const
{
    static const std::string id = "some_id";
    return id;
}

std::shared_ptr<DomainsRequesterProtocol> LoginRequestersFactoryMock::domainsRequester()
{
    return std::make_shared<DomainsRequesterMock>(m_world);
}

std::shared_ptr<AuthorizationMetadataRequesterProtocol> LoginRequestersFactoryMock::authorizationMetadataRequester(
    const std::string& domainURL)
{
    return std::make_shared<AuthorizationMetadataRequesterMock>(m_world, m_world.scenario->knowsDomain(domainURL));
}

std::shared_ptr<AuthorizationRequesterProtocol> LoginRequestersFactoryMock::authorizationRequester(const std::string&)
{
    return std::make_shared<AuthorizationRequesterMock>(m_world);
}
