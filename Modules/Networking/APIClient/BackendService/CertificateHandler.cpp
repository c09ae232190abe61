#include "Modules/Networking/APIClient/BackendService/CertificateHandler.h"

#include "Platform/Network/URLParts.h"

CertificateHandler::CertificateHandler(std::shared_ptr<Logger> logger, BackendConfigurationPtr configuration)
    : m_logger(std::move(logger)), m_configuration(std::move(configuration))
{
}

void CertificateHandler::handleCertificate(const AuthenticationChallenge& challenge,
                                           const URLSessionDelegate::ChallengeCompletion& completion) const
{
    if (m_configuration->type() == BackendType::appliance &&
        m_configuration->connectionType() == BackendConfiguration::ConnectionType::ipBased) {
        if (m_logger)
            m_logger->debug("Ip communication detected - checking certificate");
        std::string expectedHost = URLParts::hostOf(m_configuration->baseURL());
        if (expectedHost.empty()) {
            if (m_logger)
                m_logger->error("Ip communication detected - certificate invalid");
            completion(ChallengeDisposition::cancelAuthenticationChallenge, std::nullopt);
            return;
        }
        // The chain and the name are checked by OpenSSL while the connection is made; the outcome comes
        // back through `evaluated`.
        std::weak_ptr<Logger> logger = m_logger;
        URLCredential credential{expectedHost, [logger](bool trusted) {
                                     auto strong = logger.lock();
                                     if (!strong)
                                         return;
                                     if (trusted)
                                         strong->info("Ip communication detected - certificate is correct");
                                     else
                                         strong->error("Ip communication detected - certificate invalid");
                                 }};
        completion(ChallengeDisposition::useCredential, std::move(credential));
        return;
    }
    if (m_logger)
        m_logger->debug("Domain communication - default certificate handling");
    completion(ChallengeDisposition::performDefaultHandling, std::nullopt);
}

FakeSessionDelegate::FakeSessionDelegate(std::shared_ptr<CertificateHandler> certificateHandler)
    : m_certificateHandler(std::move(certificateHandler))
{
}

void FakeSessionDelegate::didReceiveChallenge(URLSessionTask&, const AuthenticationChallenge& challenge,
                                              const ChallengeCompletion& completion)
{
    m_certificateHandler->handleCertificate(challenge, completion);
}
