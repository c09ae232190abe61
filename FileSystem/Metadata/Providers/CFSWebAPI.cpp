/*
 * Carries out storage operations as blocking calls: a public method builds a request,
 * syncMetadata() sends it and waits for the answer, and the method maps the HTTP status to its
 * result. Before sending, syncMetadata() checks the time left to the file-system call and the
 * folders marked as stalled; afterwards it sets or clears those marks. The marks and the running
 * listing tasks are shared between threads under m_mutex, which is not held during the wait, so
 * other calls and cancelListingTasks() can run meanwhile.
 */
#include "FileSystem/Metadata/Providers/CFSWebAPI.h"

#include <future>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Metadata/Providers/ListingBodyDecoder.h"
#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "Modules/Networking/APIClient/BackendService/BackendError.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Modules/Networking/URLLoading/URLSessionTask.h"

namespace {

// None for an empty body, the parsed value for JSON, and otherwise the raw text as a JSON string,
// a form moveItemAtPath() searches for its failure message. Parsing runs with exceptions off, so
// malformed input shows up as a discarded value.
std::optional<nlohmann::json> decodedBody(const Bytes& data)
{
    if (data.empty())
        return std::nullopt;
    auto parsed = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (parsed.is_discarded())
        return nlohmann::json(std::string(data.begin(), data.end()));
    return parsed;
}

}  // namespace

CFSWebAPI::CFSWebAPI(std::shared_ptr<OVBackendService> backend, std::function<void()> rejectAuthentication,
                     std::optional<std::chrono::duration<double>> requestTimeout, ListingObserver listingAnswered)
    : m_backend(std::move(backend)), m_rejectAuthentication(std::move(rejectAuthentication)),
      m_requestTimeout(requestTimeout), m_listingAnswered(std::move(listingAnswered))
{
}

bool CFSWebAPI::isStalledFolder(const std::string& folder) { return isAnyStalledFolder({folder}); }

void CFSWebAPI::noteStalledFolder(const std::string& folder) { noteStalledFolders({folder}); }

void CFSWebAPI::noteStalledFolders(const std::vector<std::string>& folders)
{
    const auto until = StorageCallDeadline::Clock::now() + kStalledFolderRetryAfter;
    MutexLock lock(m_mutex);
    // Lower-casing makes "/Docs" and "/docs" share one mark. Noting a folder that is already
    // marked starts its period again.
    for (const auto& folder : folders)
        m_stalledFolders.insert_or_assign(Unicode::lowercased(folder), until);
}

void CFSWebAPI::endStalledFolders(const std::vector<std::string>& folders)
{
    MutexLock lock(m_mutex);
    // Runs after every answered request, so the usual case of no marks at all skips the
    // lower-casing.
    if (m_stalledFolders.empty())
        return;
    for (const auto& folder : folders)
        m_stalledFolders.erase(Unicode::lowercased(folder));
}

bool CFSWebAPI::isAnyStalledFolder(const std::vector<std::string>& folders)
{
    const auto now = StorageCallDeadline::Clock::now();
    MutexLock lock(m_mutex);
    // Expired marks are removed here, on each question, which keeps the map from growing with
    // folders nobody asks about again. A mark set at second 10 holds until just before second 15.
    std::erase_if(m_stalledFolders, [&](const auto& entry) { return entry.second <= now; });
    for (const auto& folder : folders)
        if (m_stalledFolders.contains(Unicode::lowercased(folder)))
            return true;
    return false;
}

CFSWebAPIResponse CFSWebAPI::syncMetadata(RequestPtr request, bool cancelable, const std::vector<std::string>& folders,
                                          BodyDecoder decoder)
{
    // A null decoder selects decodedBody(); listFolder() passes a decoder of its own.
    if (!decoder)
        decoder = decodedBody;
    // The file-system call that sends it shares one time-out among its requests and asks nothing more
    // once one went unanswered: the kernel waits for the call.
    const auto requestTimeout = m_requestTimeout.value_or(request->timeout());
    auto timeout = StorageCallDeadline::timeoutForNextRequest(requestTimeout);
    // A folder whose request just timed out is not asked about by the file-system calls queued behind the
    // one that waited (the kernel holds the folder's lock): each would wait the whole time-out again.
    if (StorageCallDeadline::isInCall() && isAnyStalledFolder(folders))
        timeout.reset();
    // Reached when the call has no time left or one of its folders is marked. The caller gets the
    // same timed-out error as for a request that was sent, but with no HTTP response. Returning
    // here also skips the marking below, so calls that are held back do not prolong a folder's
    // mark.
    if (!timeout) {
        DKLogDebug("API Call: not sent, the file-system call's time for the service is up",
                   (nlohmann::json{{"endpoint", request->endpoint()}}));
        return {std::nullopt,
                Error::make(OVBackendError::domain, OVBackendError::timedOut, "The service did not answer in time"),
                nullptr};
    }
    // The shortened time-out can be set on a BaseRequest only; a request of another type keeps its
    // own.
    if (auto* base = dynamic_cast<BaseRequest*>(request.get()); base && *timeout != request->timeout())
        base->setTimeout(*timeout);
    // The answer's body is decoded on the calling thread, not on the transfers' own: a large listing
    // neither holds up the transfers of other calls nor has its objects made on one thread and freed on
    // another.
    struct Answer {
        std::optional<Bytes> body;
        std::optional<Error> error;
        ResponsePtr response;
    };
    // Shared because both callbacks need it and a promise cannot be copied. Exactly one of them
    // must run, and once: a second set_value would throw, and with neither the wait below would
    // not end, since this local pointer keeps the promise alive.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answered = promise->get_future();
    auto task = m_backend->metadata(
        request,
        [promise](Bytes data, ResponsePtr response) { promise->set_value({std::move(data), std::nullopt, std::move(response)}); },
        [promise](BackendError error, ResponsePtr response) {
            promise->set_value({std::nullopt, error.toError(), std::move(response)});
        });
    std::uint64_t identifier = 0;
    // The answer may already have arrived when the task is registered. That does no harm, because
    // the removal below runs later on this same thread.
    if (cancelable && task) {
        identifier = task->taskIdentifier();
        MutexLock lock(m_mutex);
        m_cancelableListingTasks[identifier] = task;
    }
    auto answer = answered.get();
    // Decoding happens only when a body came through the success callback; after a failure the
    // response object is none.
    CFSWebAPIResponse response{answer.body ? decoder(*answer.body) : std::nullopt, std::move(answer.error),
                               std::move(answer.response)};
    if (cancelable && task) {
        MutexLock lock(m_mutex);
        m_cancelableListingTasks.erase(identifier);
    }
    // Any HTTP status counts as an answer, a 500 as much as a 200.
    if (response.statusCode() != 0) {
        // The service answered (in a call or in the background): it is not stalled about these folders.
        endStalledFolders(folders);
    } else if (response.error) {
        // Runs for every error without a status, whatever its code, while marking the folders
        // below also asks for a time-out.
        StorageCallDeadline::requestWentUnanswered();
        // Only a file-system call's time-out counts: a request left alone in the background (a batched
        // delete, a refresh) may wait on its own without holding any folder. Nor does a request that had
        // only the rest of its call's time.
        if (StorageCallDeadline::isInCall() && response.error->code == OVBackendError::timedOut &&
            StorageCallDeadline::isRealShare(*timeout, requestTimeout)) {
            DKLogWarning("API Call: the service let a request time out",
                         (nlohmann::json{{"endpoint", request->endpoint()}}));
            noteStalledFolders(folders);
        }
    }
    return response;
}

// On 200 the result holds the decoded listing, on 304 it holds neither object nor error, and for
// any other status it is none with `error` set. A caller can therefore tell "unchanged" from
// "failed" by whether there is a result.
std::optional<CFSWebAPIResponse> CFSWebAPI::listFolder(const std::string& path, std::optional<std::string>& eTag,
                                                       std::optional<Error>& error)
{
    // An empty ETag is treated like a missing one, so the request is made without it.
    std::optional<std::string> sent = eTag && !eTag->empty() ? eTag : std::nullopt;
    DKLogDebug("API Call: loading listing", (nlohmann::json{{"path", path}, {"etag", sent.value_or("")}}));
    // The folder itself is named as the one asked about, whereas move, delete and create name the
    // parents of the items they change. This is also the one request here registered as
    // cancelable.
    auto response = syncMetadata(std::make_shared<FolderListingRequest>(path, false, true, true, sent), true, {path},
                                 ListingBodyDecoder::decoded);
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
        // Built anew so that a body or error that came with the 304 is dropped. `eTag` stays as
        // the caller passed it, still matching the listing the caller holds.
        return CFSWebAPIResponse{std::nullopt, std::nullopt, response.response};
    case 403: {
        std::string message =
            "Unknown error occured while listing contents of directory " + CloudPath::lastComponent(path);
        const auto& body = response.responseObject;
        // A body such as {"errors":[{"msg":"No access"}]} gives the message "No access"; any other
        // shape keeps the general text. The order of the tests matters: indexing a constant JSON
        // object by a missing key is undefined, and get() throws on a value of the wrong type.
        if (body && body->is_object() && body->contains("errors") && (*body)["errors"].is_array() &&
            !(*body)["errors"].empty() && (*body)["errors"][0].is_object() && (*body)["errors"][0].contains("msg") &&
            (*body)["errors"][0]["msg"].is_string())
            message = (*body)["errors"][0]["msg"].get<std::string>();
        error = Error::make(kErrorDomain, 403, message);
        return std::nullopt;
    }
    case 401:
        // The owner is told first, then the 401 goes on to become an ordinary error for the
        // caller.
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

// The user argument is not used. `itemExists` turns false on a 404 alone, so it is true as well
// when no answer came; look at `error` before relying on it.
std::optional<nlohmann::json> CFSWebAPI::checkIfAuthorized(const std::string&, const std::string& path,
                                                           bool& itemExists, std::optional<Error>& error)
{
    auto response = syncMetadata(std::make_shared<AuthorizationRequest>(path), false, {path});
    itemExists = response.statusCode() != 404;
    if (response.error)
        error = response.error;
    return response.responseObject;
}

bool CFSWebAPI::moveItemAtPath(const std::string& source, const std::string& destination, std::optional<Error>& error)
{
    DKLogDebug("API Call: move item", (nlohmann::json{{"path", source}, {"destination", destination}}));
    // A move changes two folders: for "/A/x" to "/B/x" both "/A" and "/B" are checked before
    // sending and marked after a time-out.
    auto response = syncMetadata(std::make_shared<MoveItemRequest>(source, destination), false,
                                 {CloudPath::parent(source), CloudPath::parent(destination)});
    if (!response.success()) {
        if (response.statusCode() == 0 && response.error) {
            // No answer (a time-out, a connection that failed): the transport's error, not a refusal.
            error = response.error;
            DKLogError("[API] move item failed", (nlohmann::json{{"failureMessage", response.error->message}}));
        } else if (response.statusCode() == 401) {
            // This branch leaves `error` as it was passed in, so the returned false is what tells
            // the caller of the failure.
            DKLogError("[API] moveItem: authentication error", (nlohmann::json{{"statusCode", response.statusCode()}, {"sourcePath", source}, {"destinationPath", destination}}));
            if (m_rejectAuthentication)
                m_rejectAuthentication();
        } else {
            std::optional<std::string> message;
            const auto& body = response.responseObject;
            if (body && body->is_string()) {
                std::string text = body->get<std::string>();
                // For a body that is text and not JSON, the message is what follows the first
                // colon, without quotes, colons and closing braces: {errorMessage:"Name taken"}
                // gives Name taken. Text without a colon gives no message.
                if (auto colon = text.find(':'); colon != std::string::npos) {
                    message.emplace();
                    for (char c : text.substr(colon))
                        if (c != '"' && c != ':' && c != '}')
                            message->push_back(c);
                }
            } else if (body && body->is_object() && body->contains("errorMessage") && (*body)["errorMessage"].is_string()) {
                message = (*body)["errorMessage"].get<std::string>();
            }
            // A refusal has code -1 whatever its HTTP status, which sets it apart from the
            // transport errors passed on above. The localized description is added only when the
            // body supplied a message.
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

// The response goes back unmapped, so the caller reads status and error itself. A time-out marks
// the parent: deleting "/A/b" holds back later calls about "/A".
CFSWebAPIResponse CFSWebAPI::deleteItemAtPath(const std::string& path)
{
    DKLogDebug("[API] Delete", (nlohmann::json{{"path", path}}));
    auto response = syncMetadata(std::make_shared<DeleteItemRequest>(path), false, {CloudPath::parent(path)});
    if (response.error && response.statusCode() == 401 && m_rejectAuthentication)
        m_rejectAuthentication();
    return response;
}

// The folder does not exist yet, so the request counts as one about its parent.
CFSWebAPIResponse CFSWebAPI::createFolderAtPath(const std::string& path)
{
    auto response = syncMetadata(std::make_shared<CreateFolderRequest>(path), false, {CloudPath::parent(path)});
    if (response.statusCode() == 401 && m_rejectAuthentication)
        m_rejectAuthentication();
    return response;
}

void CFSWebAPI::cancelListingTasks()
{
    // The lock is held while cancelling, so cancel() must not run anything on this thread that
    // takes m_mutex; the callbacks set up in syncMetadata() only fill a promise. Entries are not
    // erased here: each waiting syncMetadata() removes its own once it has its answer.
    MutexLock lock(m_mutex);
    for (const auto& [identifier, task] : m_cancelableListingTasks) {
        DKLogDebug("Canceling network listing task", (nlohmann::json{{"taskIdentifier", identifier}}));
        task->cancel();
    }
}
