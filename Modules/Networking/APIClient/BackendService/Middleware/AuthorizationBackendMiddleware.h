// Sets "Authorization" on every attempt from a token provider read anew each time, so a replaced token
// is used by the next attempt.
#pragma once

#include <memory>
#include <string>

#include "Common/UserInfo/OVTokenProvider.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/BackendMiddleware.h"


// Thread-safe: holds only its provider, which must be thread-safe.
class AuthorizationBackendMiddleware final : public BackendMiddleware {
public:
    explicit AuthorizationBackendMiddleware(std::shared_ptr<OVTokenProvider> tokenProvider);
    void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) override;

private:
    const std::shared_ptr<OVTokenProvider> m_tokenProvider;
};
