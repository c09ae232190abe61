#include "FileSystem/Metadata/Providers/CFSWebAPI.h"

#include <future>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Modules/Networking/URLLoading/URLSessionTask.h"

namespace {

std::optional<nlohmann::json> decodedBody(const Bytes& data)
{
    if (data.empty())
        return std::nullopt;
    auto parsed = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (parsed.is_discarded())
        return nlohmann::json(std::string(data.begin(), data.end()));
    return parsed;
}

std::string lastComponent(const std::string& path)
{
    return CloudPath::lastComponent(path);
}

}  // namespace

CFSWebAPI::CFSWebAPI(std::shared_ptr<OVBackendService> backend, std::function<void()> rejectAuthentication,
                     std::optional<std::chrono::duration<double>> requestTimeout, ListingObserver listingAnswered)
    : m_backend(std::move(backend)), m_rejectAuthentication(std::move(rejectAuthentication)),
      m_requestTimeout(requestTimeout), m_listingAnswered(std::move(listingAnswered))
{
}

CFSWebAPIResponse CFSWebAPI::syncMetadata(RequestPtr request, bool cancelable)
{
    if (auto* base = dynamic_cast<BaseRequest*>(request.get()); base && m_requestTimeout)
        base->setTimeout(*m_requestTimeout);
    auto promise = std::make_shared<std::promise<CFSWebAPIResponse>>();
    auto answered = promise->get_future();
    auto task = m_backend->metadata(
        request,
        [promise](Bytes data, ResponsePtr response) { promise->set_value({decodedBody(data), std::nullopt, response}); },
        [promise](BackendError error, ResponsePtr response) {
            promise->set_value({std::nullopt, error.toError(), response});
        });
    std::uint64_t identifier = 0;
    if (cancelable && task) {
        identifier = task->taskIdentifier();
        MutexLock lock(m_mutex);
        m_cancelableListingTasks[identifier] = task;
    }
    auto response = answered.get();
    if (cancelable && task) {
        MutexLock lock(m_mutex);
        m_cancelableListingTasks.erase(identifier);
    }
    return response;
}

std::optional<CFSWebAPIResponse> CFSWebAPI::listFolder(const std::string& path, std::optional<std::string>& eTag,
                                                       std::optional<Error>& error)
{
    std::optional<std::string> sent = eTag && !eTag->empty() ? eTag : std::nullopt;
    DKLogDebug("API Call: loading listing", (nlohmann::json{{"path", path}, {"etag", sent.value_or("")}}));
    auto response = syncMetadata(std::make_shared<FolderListingRequest>(path, false, true, true, sent), true);
    DKLogDebug("API Call: listing call finished", (nlohmann::json{{"error", response.error ? response.error->message : ""}, {"path", path},
               {"statusCode", std::to_string(response.statusCode())}}));
    switch (response.statusCode()) {
    case 200:
        if (auto header = response.header("ETag"))
            eTag = *header;
        if (m_listingAnswered && response.response)
            m_listingAnswered(path, *response.response);
        return response;
    case 304:
        return CFSWebAPIResponse{std::nullopt, std::nullopt, response.response};
    case 403: {
        std::string message = "Unknown error occured while listing contents of directory " + lastComponent(path);
        const auto& body = response.responseObject;
        if (body && body->is_object() && body->contains("errors") && (*body)["errors"].is_array() &&
            !(*body)["errors"].empty() && (*body)["errors"][0].is_object() && (*body)["errors"][0].contains("msg") &&
            (*body)["errors"][0]["msg"].is_string())
            message = (*body)["errors"][0]["msg"].get<std::string>();
        error = Error::make(kErrorDomain, 403, message);
        return std::nullopt;
    }
    case 401:
        if (m_rejectAuthentication)
            m_rejectAuthentication();
        [[fallthrough]];
    default:
        if (response.error) {
            DKLogWarning("Loading listing from API failed.", (nlohmann::json{{"error", response.error->message}, {"path", path}}));
            error = response.error;
        } else {
            // A status the API does not serve is a failure, never an empty listing.
            error = Error::make(kErrorDomain, response.statusCode(),
                                "Unexpected status " + std::to_string(response.statusCode()) + " while listing " + path);
        }
        return std::nullopt;
    }
}

std::optional<nlohmann::json> CFSWebAPI::checkIfAuthorized(const std::string&, const std::string& path,
                                                           bool& itemExists, std::optional<Error>& error)
{
    auto response = syncMetadata(std::make_shared<AuthorizationRequest>(path));
    itemExists = response.statusCode() != 404;
    if (response.error)
        error = response.error;
    return response.responseObject;
}

bool CFSWebAPI::moveItemAtPath(const std::string& source, const std::string& destination, std::optional<Error>& error)
{
    DKLogDebug("API Call: move item", (nlohmann::json{{"path", source}, {"destination", destination}}));
    auto response = syncMetadata(std::make_shared<MoveItemRequest>(source, destination));
    if (!response.success()) {
        if (response.statusCode() == 401) {
            DKLogError("[API] moveItem: authentication error", (nlohmann::json{{"statusCode", response.statusCode()}, {"sourcePath", source}, {"destinationPath", destination}}));
            if (m_rejectAuthentication)
                m_rejectAuthentication();
        } else {
            std::optional<std::string> message;
            const auto& body = response.responseObject;
            if (body && body->is_string()) {
                std::string text = body->get<std::string>();
                if (auto colon = text.find(':'); colon != std::string::npos) {
                    message.emplace();
                    for (char c : text.substr(colon))
                        if (c != '"' && c != ':' && c != '}')
                            message->push_back(c);
                }
            } else if (body && body->is_object() && body->contains("errorMessage") && (*body)["errorMessage"].is_string()) {
                message = (*body)["errorMessage"].get<std::string>();
            }
            Error failure = Error::make(kErrorDomain, -1, message.value_or(""));
            if (message)
                failure.userInfo[Error::kLocalizedDescriptionKey] = *message;
            error = failure;
            DKLogError("[API] move item failed", (nlohmann::json{{"failureMessage", message.value_or("")}}));
        }
    }
    DKLogInfo("API Call: CFSWebAPI moveItem finished", (nlohmann::json{{"status", response.success()}, {"statusCode", response.statusCode()}, {"sourcePath", source},
              {"destinationPath", destination}}));
    return response.success();
}

CFSWebAPIResponse CFSWebAPI::deleteItemAtPath(const std::string& path)
{
    DKLogDebug("[API] Delete", (nlohmann::json{{"path", path}}));
    auto response = syncMetadata(std::make_shared<DeleteItemRequest>(path));
    if (response.error && response.statusCode() == 401 && m_rejectAuthentication)
        m_rejectAuthentication();
    return response;
}

CFSWebAPIResponse CFSWebAPI::createFolderAtPath(const std::string& path)
{
    auto response = syncMetadata(std::make_shared<CreateFolderRequest>(path));
    if (response.statusCode() == 401 && m_rejectAuthentication)
        m_rejectAuthentication();
    return response;
}

void CFSWebAPI::cancelListingTasks()
{
    MutexLock lock(m_mutex);
    for (const auto& [identifier, task] : m_cancelableListingTasks) {
        DKLogDebug("Canceling network listing task", (nlohmann::json{{"taskIdentifier", identifier}}));
        task->cancel();
    }
}
