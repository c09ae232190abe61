// The test harness's domains lookup: answers at once, on the caller's thread, from the login scenario.
// Not connected -> `connection`; "malformedResponses" -> `parsing` (an error of "com.orvane.uitests", -1);
// else one domain per domain listing the name, "Domain 0", "Domain 1", ... in key order (maybe none).
#pragma once

#include "Components/Authentication/Domains/DomainsRequester.h"
#include "Components/Authentication/TestHarness/LoginScenario.h"

// Thread-safe: all methods (no state besides the world).
class DomainsRequesterMock final : public DomainsRequesterProtocol {
public:
    explicit DomainsRequesterMock(LoginMocksWorld world) : m_world(std::move(world)) {}

    void domains(const std::string& email, Completion completion) override;

private:
    // Set once in the constructor.
    const LoginMocksWorld m_world;
};
