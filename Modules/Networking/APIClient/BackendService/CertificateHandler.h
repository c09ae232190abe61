// Decides server trust for every session of a backend. An appliance reached by address is trusted only
// when its certificate is valid for the host name of the backend's base URL (the connection goes to the
// address, the check and SNI use the name); everything else gets the default check of the URL's host.
#pragma once

#include <memory>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"
#include "Modules/Networking/URLLoading/URLSessionDelegate.h"

// Thread-safe: keeps only its two fields; serves all three sessions of its backend at once.
class CertificateHandler {
public:
    CertificateHandler(std::shared_ptr<Logger> logger, BackendConfigurationPtr configuration);

    void handleCertificate(const AuthenticationChallenge& challenge,
                           const URLSessionDelegate::ChallengeCompletion& completion) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const BackendConfigurationPtr m_configuration;
};

// The metadata session's delegate: forwards trust challenges to the certificate handler. Redirects are
// never followed by any session, so the 3xx answer itself is judged by the backend.
class FakeSessionDelegate final : public URLSessionDelegate {
public:
    explicit FakeSessionDelegate(std::shared_ptr<CertificateHandler> certificateHandler);
    void didReceiveChallenge(URLSessionTask& task, const AuthenticationChallenge& challenge,
                             const ChallengeCompletion& completion) override;

private:
    const std::shared_ptr<CertificateHandler> m_certificateHandler;
};
