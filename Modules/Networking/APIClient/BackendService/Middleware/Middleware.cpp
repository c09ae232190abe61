// The five middleware and the header builder.
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>

#include "Modules/Networking/APIClient/BackendService/Middleware/AuthorizationBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/CURLPreparingBackendMiddleware.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LoggingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/ProxyBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Text/Base64.h"
#include "Platform/Text/JsonText.h"
#include "Common/Logger/LogRedaction.h"

void RequestIdentificationBackendMiddleware::willPerformRequest(OVRequest& request, ConfiguredBackendService&)
{
    request.setHeader("X-Orvane-Request-Id", makeLabelUUIDString());
}

AuthorizationBackendMiddleware::AuthorizationBackendMiddleware(std::shared_ptr<OVTokenProvider> tokenProvider)
    : m_tokenProvider(std::move(tokenProvider))
{
}

void AuthorizationBackendMiddleware::willPerformRequest(OVRequest& request, ConfiguredBackendService&)
{
    request.setHeader("Authorization", m_tokenProvider->authenticationToken());
}

ProxyBackendMiddleware::ProxyBackendMiddleware(std::shared_ptr<OVProxyProvider> proxyProvider)
    : m_proxyProvider(std::move(proxyProvider))
{
}

void ProxyBackendMiddleware::willPerformRequest(OVRequest& request, ConfiguredBackendService& backend)
{
    auto proxy = m_proxyProvider->proxy();
    backend.updateProxy(proxy);
    if (proxy && proxy->username() && proxy->password()) {
        request.setHeader("Proxy-Authorization",
                          "Basic " + Base64::encode(*proxy->username() + ":" + *proxy->password()));
    } else {
        // Credentials of a proxy no longer in force must not travel with a retried attempt.
        request.removeHeader("Proxy-Authorization");
    }
}

// Logging

LoggingBackendMiddleware::LoggingBackendMiddleware(std::shared_ptr<Logger> logger)
    : LoggingBackendMiddleware(std::move(logger), {"Authorization"})
{
}

LoggingBackendMiddleware::LoggingBackendMiddleware(std::shared_ptr<Logger> logger, std::set<std::string> bannedHeaders)
    : m_logger(std::move(logger)), m_bannedHeaders(std::move(bannedHeaders))
{
}

bool LoggingBackendMiddleware::isBanned(const std::string& header) const
{
    if (LogRedaction::isSecretKey(header))
        return true;
    for (const auto& banned : m_bannedHeaders)
        if (HTTPHeaders::namesEqual(banned, header))
            return true;
    return false;
}

void LoggingBackendMiddleware::willPerformRequest(OVRequest& request, ConfiguredBackendService& backend)
{
    if (!m_logger)
        return;
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers())
        if (!isBanned(name))
            headers[name] = value;
    nlohmann::json parameters =
        request.parameters() ? LogRedaction::redactParams(*request.parameters()) : nlohmann::json::object();
    m_logger->debug("Performing request: ", {{"url", backend.configuration()->effectiveBaseURL()},
                                             {"endpoint", request.endpoint()},
                                             {"task_id", request.taskIdentifier()},
                                             {"parameters", parameters},
                                             {"headers", headers}});
}

void LoggingBackendMiddleware::didPerformRequest(OVRequest& request, const BackendError* error,
                                                 const URLResponse* response)
{
    if (!m_logger)
        return;
    nlohmann::json responseText = response ? response->logDescription() : nlohmann::json("");
    if (error)
        m_logger->warning("Request failed: ", {{"url", request.endpoint()},
                                               {"task_id", request.taskIdentifier()},
                                               {"error", errorMessage(error->toError())},
                                               {"response", responseText}});
    else
        m_logger->debug("Request succeded: ",
                        {{"url", request.endpoint()}, {"task_id", request.taskIdentifier()}, {"response", responseText}});
}

void LoggingBackendMiddleware::didParseResponse(OVRequest& request, const BackendError* error)
{
    if (!m_logger)
        return;
    if (error)
        m_logger->error("Parsing response failed: ", {{"url", request.endpoint()},
                                                      {"task_id", request.taskIdentifier()},
                                                      {"error", errorMessage(error->toError())}});
    else
        m_logger->debug("Parsing response succeded: ", {{"url", request.endpoint()}, {"task_id", request.taskIdentifier()}});
}

void LoggingBackendMiddleware::didPerformRetry(OVRequest& request, const Error* error, const URLResponse* response)
{
    if (!m_logger)
        return;
    std::string reason = error ? errorMessage(*error) : response ? std::to_string(response->statusCode) : std::string();
    m_logger->warning("Request retried: ",
                      {{"url", request.endpoint()}, {"task_id", request.taskIdentifier()}, {"error", reason}});
}

// cURL dump

CURLPreparingBackendMiddleware::CURLPreparingBackendMiddleware(std::shared_ptr<Logger> logger,
                                                               std::shared_ptr<LaunchContextProtocol> launchContext)
    : m_logger(std::move(logger)), m_launchContext(std::move(launchContext))
{
}

std::string CURLPreparingBackendMiddleware::commandText(const URLRequest& urlRequest, bool carriesSecret)
{
    if (urlRequest.url.empty())
        return {};
    std::vector<std::string> parts;
    std::string first = "curl " + LogRedaction::redactText(urlRequest.url);
    if (urlRequest.httpMethod == "HEAD")
        first += " --head";
    parts.push_back(first);
    if (urlRequest.httpMethod != "GET" && urlRequest.httpMethod != "HEAD")
        parts.push_back("-X " + urlRequest.httpMethod);
    for (const auto& [name, value] : urlRequest.headers.fields()) {
        if (LogRedaction::isSecretKey(name))
            continue;
        parts.push_back("-H '" + name + ": " + value + "'");
    }
    if (urlRequest.httpBody && !carriesSecret && !LogRedaction::textHasSecret(*urlRequest.httpBody)) {
        const Bytes& body = *urlRequest.httpBody;
        if (isValidUTF8(body))
            parts.push_back("-d '" + body + "'");
    }
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += " \\\n\t";
        text += parts[i];
    }
    return text;
}

void CURLPreparingBackendMiddleware::willPerformRequest(OVRequest& request, ConfiguredBackendService& backend)
{
    if (!m_logger || !m_launchContext || m_launchContext->buildType() == 1)
        return;
    if (m_launchContext->boolPreference("enableCURLLogs") != true)
        return;
    auto urlRequest = backend.configuration()->urlRequest(request);
    if (!urlRequest)
        return;
    bool carriesSecret = false;
    if (request.parameters() && request.parameters()->is_object())
        for (const auto& [key, value] : request.parameters()->items())
            carriesSecret = carriesSecret || LogRedaction::isSecretKey(key);
    m_logger->debug(commandText(*urlRequest, carriesSecret), {{"task_id", request.taskIdentifier()}});
}

