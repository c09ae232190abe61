// Asks the service's domain-lookup sign-in services which domains an e-mail address belongs to: one
// request per backend, all at once, merged on a serial queue; one failed backend fails the lookup.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Components/Authentication/Domains/Domain.h"
#include "Components/Authentication/Requesters/SignInErrors.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// The completion runs on a global queue, never on the caller's.
class DomainsRequesterProtocol {
public:
    using Completion = std::function<void(std::expected<std::vector<Domain>, DomainsError>)>;
    virtual ~DomainsRequesterProtocol() = default;
    virtual void domains(const std::string& email, Completion completion) = 0;
};

// Thread-safe: all methods; lookups made at the same time share nothing (each has its own serial queue
// "DomainsRequester.domains").
class DomainsRequester final : public DomainsRequesterProtocol {
public:
    DomainsRequester(std::string deviceId, std::vector<std::shared_ptr<OVBackendService>> backends);

    void domains(const std::string& email, Completion completion) override;

    // One backend's reply: its "domains" list, empty when missing or not an array of objects.
    static std::expected<std::vector<Domain>, DomainsError> domainsFromReply(const nlohmann::json& reply);
    const std::vector<std::shared_ptr<OVBackendService>>& backends() const { return m_backends; }

private:
    // Set once in the constructor.
    const std::string m_deviceId;
    const std::vector<std::shared_ptr<OVBackendService>> m_backends;
};
