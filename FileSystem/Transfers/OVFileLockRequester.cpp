/*
 * Sends a metadata request and repeats it after a growing delay until it succeeds, fails for good
 * or runs out of attempts. sendRequest resets the attempt counter and post raises it before each
 * send; the failure callback reads it to choose between stopping and scheduling another post.
 * Callbacks hold the requester weakly, so dropping it ends the sequence without the completion
 * being called.
 */
#include "FileSystem/Transfers/OVFileLockRequester.h"

#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {
constexpr int kNotConnectedToInternet = -1009;
constexpr int kNetworkConnectionLost = -1005;

// The transport error's code when the failure was one, else the backend error's.
int errorCode(const BackendError& error)
{
    return error.cause() ? error.cause()->code : error.code();
}
}  // namespace

std::shared_ptr<OVFileLockRequester> OVFileLockRequester::create(std::shared_ptr<OVBackendService> backend,
                                                                 std::chrono::milliseconds retryDelayUnit)
{
    return std::shared_ptr<OVFileLockRequester>(new OVFileLockRequester(std::move(backend), retryDelayUnit));
}

OVFileLockRequester::OVFileLockRequester(std::shared_ptr<OVBackendService> backend, std::chrono::milliseconds retryDelayUnit)
    : m_backend(std::move(backend)), m_retryDelayUnit(retryDelayUnit)
{
}

// Final answers give false. Status 0, meaning no response, gives true, as does 500, so a time-out
// is retried unless its error code rules that out.
bool OVFileLockRequester::isRequestRetryRequired(int statusCode)
{
    return statusCode != 200 && statusCode != 403 && statusCode != 404 && statusCode != 423;
}

unsigned OVFileLockRequester::retryNumber() const
{
    MutexLock lock(m_mutex);
    return m_retryNumber;
}

void OVFileLockRequester::requestMetadata(const std::string& path, Completion completion,
                                          std::optional<std::chrono::duration<double>> timeout)
{
    auto request = std::make_shared<FileMetadataRequest>(path, ItemType::file);
    if (timeout)
        request->setTimeout(*timeout);
    sendRequest(std::move(request), std::move(completion));
}

// The counter belongs to the object, not to the request, so a second request started before the
// first ends would reset the first one's count.
void OVFileLockRequester::sendRequest(RequestPtr request, Completion completion)
{
    {
        MutexLock lock(m_mutex);
        m_retryNumber = 0;
    }
    post(std::move(request), std::make_shared<Completion>(std::move(completion)));
}

void OVFileLockRequester::post(RequestPtr request, std::shared_ptr<Completion> completion)
{
    {
        MutexLock lock(m_mutex);
        ++m_retryNumber;
    }
    // A strong capture would keep the requester alive through pending retries after its caller had
    // let go.
    std::weak_ptr<OVFileLockRequester> weak = weak_from_this();
    m_backend->metadata(
        request,
        [weak, completion](Bytes data, ResponsePtr response) {
            if (!weak.lock())
                return;
            (*completion)({response ? response->url : "", response ? response->statusCode : 0, std::move(data), std::nullopt});
        },
        [weak, completion, request](BackendError error, ResponsePtr response) {
            auto self = weak.lock();
            if (!self)
                return;
            OVResponseObject object{response ? response->url : "", response ? response->statusCode : 0, {}, error.toError()};
            unsigned attempts = self->retryNumber();
            int code = errorCode(error);
            // Any one of these conditions ends the sequence with the last error. A 500 on attempt
            // 2 passes them all and is sent again, while a 500 on attempt 6 is reported.
            if (attempts >= kMaximumAttempts || !isRequestRetryRequired(object.statusCode) ||
                code == kNotConnectedToInternet || code == kNetworkConnectionLost) {
                (*completion)(object);
                return;
            }
            // The delay grows with the attempts made: with a unit of one second, a failed third
            // attempt waits three seconds before the fourth.
            DispatchQueue::global()->after(self->m_retryDelayUnit * attempts, [weak, request, completion] {
                if (auto requester = weak.lock())
                    requester->post(request, completion);
            });
        });
}
