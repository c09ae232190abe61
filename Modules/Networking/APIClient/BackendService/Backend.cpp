/*
 * Carries a request from preparation through the network to its final callback. Operations start
 * with prepareAttempt(), and a request that cannot be encoded ends in failMalformed(). Metadata
 * calls judge the status in their own completion closure and may start over with the same request;
 * downloads settle theirs in finishTransfer(), and the JSON variants wrap the success callback
 * with parsing. Completion closures hold the request strongly but the backend weakly, so an answer
 * still reaches the caller after the backend is gone, then without middleware, retry or latency
 * sample.
 */
#include "Modules/Networking/APIClient/BackendService/Backend.h"

#include "Platform/Identifiers/UUIDString.h"

namespace {
// A random 64-bit number naming one attempt in the logs.
std::int64_t newTaskIdentifier()
{
    return static_cast<std::int64_t>(randomLabelNumber());
}

// Read from the steady clock, so a change of the system time during a request cannot distort the
// measured latency.
std::uint64_t uptimeNanoseconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Everything one metadata call carries from attempt to attempt.
struct MetadataCall {
    // Shared by all attempts of the call, so state kept in the request lasts from one attempt to
    // the next; only its task identifier is renewed.
    RequestPtr request;
    BackendCallbacks::MetadataSuccess success;
    BackendCallbacks::Failure failure;
};
}

Backend::Backend(BackendConfigurationPtr configuration, std::shared_ptr<NetworkingContainer> networking,
                 RequestEncoder encoder, std::shared_ptr<SimpleFileDownloader> downloader,
                 std::shared_ptr<SimpleFileUploader> uploader, std::shared_ptr<AverageCounter> averageCounter)
    : m_configuration(std::move(configuration)), m_networking(std::move(networking)), m_encoder(encoder),
      m_downloader(std::move(downloader)), m_uploader(std::move(uploader)), m_averageCounter(std::move(averageCounter))
{
}

void Backend::use(BackendMiddlewarePtr middleware)
{
    m_middleware.append(std::move(middleware));
}

const std::string& Backend::identifier() const
{
    return m_configuration->baseURL();
}

void Backend::updateProxy(const std::optional<NetworkingProxy>& proxy)
{
    m_networking->update(proxy);
}

// The order matters: the identifier is set first so that middleware already sees the new one, and
// the URL request is made last so that what middleware changes in the request is still encoded. No
// value means that encoding failed.
std::optional<URLRequest> Backend::prepareAttempt(OVRequest& request)
{
    request.setTaskIdentifier(newTaskIdentifier());
    m_middleware.forEach([&](BackendMiddleware& middleware) { middleware.willPerformRequest(request, *this); });
    return m_configuration->urlRequest(request);
}

// Middleware was already told that the request starts, so it must be told of the end here too. The
// failure callback runs before the operation returns: a caller must not hold a non-recursive lock
// that its callback also takes.
void Backend::failMalformed(OVRequest& request, const BackendCallbacks::Failure& failure)
{
    BackendError error = BackendError::request({RequestError::Kind::malformedRequest, request.description()});
    m_middleware.forEach([&](BackendMiddleware& middleware) { middleware.didPerformRequest(request, &error, nullptr); });
    failure(error, nullptr);
}

// A retry calls this method again with the stored request and callbacks, so it passes through the
// whole preparation once more. The returned task is the one of the first attempt; a retry creates
// its own.
URLSessionTaskPtr Backend::metadata(RequestPtr request, BackendCallbacks::MetadataSuccess success,
                                    BackendCallbacks::Failure failure)
{
    auto urlRequest = prepareAttempt(*request);
    // The accepted set is copied so that the request can narrow it for itself: with 200 and 404
    // accepted and 404 excluded, a 404 answer takes the failure path.
    std::set<int> accepted = m_configuration->acceptableStatusCodes();
    for (int code : request->excludedStatusCodes())
        accepted.erase(code);
    if (!urlRequest) {
        failMalformed(*request, failure);
        return nullptr;
    }
    // Taken anew for each attempt, so the latency recorded after a retry leaves out the time spent
    // on earlier attempts.
    auto start = uptimeNanoseconds();
    // The callbacks are moved away here, so the malformed case, which still needs failure, has to
    // be handled above.
    auto call = std::make_shared<MetadataCall>(MetadataCall{request, std::move(success), std::move(failure)});
    // Weak, so that a pending task does not keep the backend alive. The pointer is empty when no
    // shared_ptr owns the backend, and then retries and middleware reports are skipped.
    std::weak_ptr<Backend> weakSelf = weak_from_this();
    auto task = m_networking->metadataSession()->dataTask(
        std::move(*urlRequest), [weakSelf, call, accepted = std::move(accepted), start](
                                    std::optional<Bytes> data, ResponsePtr response, std::optional<Error> error) {
            // This reference is held until the closure ends, so the backend cannot vanish between
            // a check of self and its use.
            auto self = weakSelf.lock();
            auto& request = *call->request;
            auto* retryRequest = dynamic_cast<OVRetryRequest*>(&request);
            // A response that is not HTTP has no status to judge: it ends below as an unacceptable
            // status with the code undefined, although the callback still receives the response
            // itself.
            const URLResponse* httpResponse = response && response->isHTTP ? response.get() : nullptr;
            // Uses self unchecked, so it may be called only where self is known to be set, as both
            // conditions below ensure.
            auto retryAgain = [&](const Error* retryError) {
                // The same request object, the same callbacks; middleware see the retry after it started.
                self->metadata(call->request, call->success, call->failure);
                self->m_middleware.forEach([&](BackendMiddleware& middleware) {
                    middleware.didPerformRetry(request, retryError, httpResponse);
                });
            };
            // Missing data counts as a session failure even without an error. A body that is
            // present but empty passes on to the status check.
            if (error || !data) {
                // The request is asked last, so it is not consulted when the backend that would
                // have to run the retry is gone.
                if (self && retryRequest && retryRequest->retry(response.get(), error)) {
                    retryAgain(error ? &*error : nullptr);
                    return;
                }
                BackendError failure = BackendError::session(error);
                if (self)
                    self->m_middleware.forEach([&](BackendMiddleware& middleware) {
                        middleware.didPerformRequest(request, &failure, response.get());
                    });
                // Queued so that a slow callback does not hold up the session's thread. Middleware
                // is told before this, so it knows of the end by the time the caller does.
                DispatchQueue::global()->async([call, failure, response] { call->failure(failure, response); });
                return;
            }
            if (httpResponse && accepted.contains(httpResponse->statusCode)) {
                // Nanoseconds to fractional milliseconds: 2,500,000 ns are recorded as 2.5.
                double milliseconds = static_cast<double>(uptimeNanoseconds() - start) / 1'000'000.0;
                int code = rawValue(httpStatusCodeOrUndefined(httpResponse->statusCode));
                if (self) {
                    self->m_averageCounter->push(milliseconds, code);
                    self->m_middleware.forEach([&](BackendMiddleware& middleware) {
                        middleware.didPerformRequest(request, nullptr, response.get());
                    });
                }
                // The body is moved along rather than copied, which is why both lambdas involved
                // are mutable or own it outright.
                DispatchQueue::global()->async(
                    [call, data = std::move(*data), response]() mutable { call->success(std::move(data), response); });
                return;
            }
            HttpStatusCode code = httpResponse ? httpStatusCodeOrUndefined(httpResponse->statusCode) : HttpStatusCode::undefined;
            BackendError failure = BackendError::response(ResponseError::unacceptableStatusCode(code));
            // The transport worked, so there is no error to pass: the request decides on the
            // response alone.
            if (self && retryRequest && retryRequest->retry(response.get(), std::nullopt)) {
                retryAgain(nullptr);
                return;
            }
            if (self)
                self->m_middleware.forEach([&](BackendMiddleware& middleware) {
                    middleware.didPerformRequest(request, &failure, response.get());
                });
            DispatchQueue::global()->async([call, failure, response] { call->failure(failure, response); });
        });
    // From here on the closure may run on another thread, so the caller's callback can arrive
    // before the caller has the returned task.
    task->resume();
    return task;
}

// Parsing happens after the request was reported as performed, so for an unreadable body
// middleware hears first of a success and then of a parse error.
BackendCallbacks::MetadataSuccess Backend::parsingSuccess(const RequestPtr& request, BackendCallbacks::JSONSuccess success,
                                                          BackendCallbacks::Failure failure)
{
    std::weak_ptr<Backend> weakSelf = weak_from_this();
    return [weakSelf, request, success = std::move(success), failure = std::move(failure)](Bytes data, ResponsePtr response) {
        auto self = weakSelf.lock();
        auto parsed = request->parse(data);
        if (parsed) {
            if (self)
                self->m_middleware.forEach([&](BackendMiddleware& middleware) { middleware.didParseResponse(*request, nullptr); });
            success(std::move(*parsed), response);
            return;
        }
        // A parse error is final: the retry decision lies in metadata() and is over by now.
        BackendError error = BackendError::response(parsed.error());
        if (self)
            self->m_middleware.forEach([&](BackendMiddleware& middleware) { middleware.didParseResponse(*request, &error); });
        failure(error, response);
    };
}

URLSessionTaskPtr Backend::jsonMetadata(RequestPtr request, BackendCallbacks::JSONSuccess success,
                                        BackendCallbacks::Failure failure)
{
    // The failure callback is copied here and moved below, because two paths need it: a failed
    // request and an unreadable body. Only one of them runs for a call.
    auto onBytes = parsingSuccess(request, std::move(success), failure);
    return metadata(request, std::move(onBytes), std::move(failure));
}

void Backend::reportPerformed(const std::weak_ptr<Backend>& weakSelf, OVRequest& request, const BackendError* error,
                              const ResponsePtr& response)
{
    if (auto self = weakSelf.lock())
        self->m_middleware.forEach([&](BackendMiddleware& m) { m.didPerformRequest(request, error, response.get()); });
}

std::optional<BackendError> Backend::finishTransfer(const std::weak_ptr<Backend>& weakSelf, OVRequest& request,
                                                    const ResponsePtr& response)
{
    // Only the request's own excluded statuses are judged here; the configuration's accepted set
    // plays no part. With 204 excluded, a completed transfer answered with 204 ends as a failure.
    if (response && response->isHTTP && request.excludedStatusCodes().contains(response->statusCode)) {
        BackendError error =
            BackendError::response(ResponseError::unacceptableStatusCode(httpStatusCodeOrUndefined(response->statusCode)));
        reportPerformed(weakSelf, request, &error, response);
        return error;
    }
    reportPerformed(weakSelf, request, nullptr, response);
    return std::nullopt;
}

BackendCallbacks::Failure Backend::reportingFailure(const std::weak_ptr<Backend>& weakSelf, const RequestPtr& request,
                                                    BackendCallbacks::Failure failure)
{
    // The error is shown to middleware before it is moved into the callback; the other way round
    // middleware would read a moved-from value.
    return [weakSelf, request, failure = std::move(failure)](BackendError error, ResponsePtr response) {
        reportPerformed(weakSelf, *request, &error, response);
        failure(std::move(error), response);
    };
}

URLSessionTaskPtr Backend::download(RequestPtr request, std::uint64_t offset, std::uint64_t size,
                                    BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure)
{
    return rangedDownload(std::move(request), offset, size, std::move(success), std::move(failure), Thread::session);
}

URLSessionTaskPtr Backend::downloadOnCallingThread(RequestPtr request, std::uint64_t offset, std::uint64_t size,
                                                   BackendCallbacks::MetadataSuccess success,
                                                   BackendCallbacks::Failure failure)
{
    return rangedDownload(std::move(request), offset, size, std::move(success), std::move(failure), Thread::caller);
}

URLSessionTaskPtr Backend::rangedDownload(RequestPtr request, std::uint64_t offset, std::uint64_t size,
                                          BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure,
                                          Thread thread)
{
    auto urlRequest = prepareAttempt(*request);
    if (!urlRequest) {
        failMalformed(*request, failure);
        return nullptr;
    }
    std::weak_ptr<Backend> weakSelf = weak_from_this();
    // Holds the failure callback as well, because a transfer that completed can still fail for its
    // status.
    auto onSuccess = [weakSelf, request, success, failure](Bytes data, ResponsePtr response) {
        if (auto error = finishTransfer(weakSelf, *request, response))
            failure(*error, response);
        else
            success(std::move(data), response);
    };
    if (thread == Thread::caller) {
        // Runs and reports before it returns.
        auto task = m_downloader->downloadOnCallingThread(*urlRequest, offset, size, std::move(onSuccess),
                                                          reportingFailure(weakSelf, request, failure));
        if (!task)
            failMalformed(*request, failure);
        // There is no resume() on this path, since the transfer is already over when the task
        // comes back.
        return task;
    }
    auto task = m_downloader->download(*urlRequest, offset, size, std::move(onSuccess),
                                       reportingFailure(weakSelf, request, failure));
    if (!task) {
        // The range could not be expressed (size 0, or an end past 2^64 - 1).
        failMalformed(*request, failure);
        return nullptr;
    }
    task->resume();
    return task;
}

URLSessionTaskPtr Backend::download(RequestPtr request, BackendCallbacks::DownloadProgress progress,
                                    BackendCallbacks::DownloadSuccess success, BackendCallbacks::Failure failure)
{
    auto urlRequest = prepareAttempt(*request);
    if (!urlRequest) {
        failMalformed(*request, failure);
        return nullptr;
    }
    std::weak_ptr<Backend> weakSelf = weak_from_this();
    auto task = m_downloader->download(
        *urlRequest, std::move(progress),
        [weakSelf, request, success, failure](URLSessionTaskPtr task) {
            // This form of success hands over the finished task instead of a response, so the
            // status to judge is read from the task.
            auto response = task->response();
            if (auto error = finishTransfer(weakSelf, *request, response))
                failure(*error, response);
            else
                success(task);
        },
        reportingFailure(weakSelf, request, failure));
    task->resume();
    return task;
}

URLSessionTaskPtr Backend::upload(RequestPtr request, BackendCallbacks::UploadProgress progress,
                                  BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure)
{
    auto urlRequest = prepareAttempt(*request);
    if (!urlRequest) {
        failMalformed(*request, failure);
        return nullptr;
    }
    // Null when the request is not an upload request; such a request ends in the emptyUpload
    // branch below.
    auto* uploadRequest = dynamic_cast<OVUploadRequest*>(request.get());
    std::weak_ptr<Backend> weakSelf = weak_from_this();
    auto onSuccess = [weakSelf, request, success](Bytes data, ResponsePtr response) {
        reportPerformed(weakSelf, *request, nullptr, response);
        success(std::move(data), response);
    };
    auto onFailure = reportingFailure(weakSelf, request, failure);
    URLSessionTaskPtr task;
    // A file takes precedence when the request carries both a file and bytes.
    if (uploadRequest && uploadRequest->uploadData().fileUrl) {
        task = m_uploader->upload(*urlRequest, *uploadRequest->uploadData().fileUrl, std::move(progress), onSuccess, onFailure);
    } else if (uploadRequest && uploadRequest->uploadData().fileData) {
        task = m_uploader->upload(*urlRequest, *uploadRequest->uploadData().fileData, std::move(progress), onSuccess,
                                  onFailure);
    } else {
        // Middleware has already seen this request start, so its end is reported here although
        // nothing was sent; the failure callback then runs on the caller's thread.
        BackendError error = BackendError::request({RequestError::Kind::emptyUpload, {}});
        m_middleware.forEach([&](BackendMiddleware& m) { m.didPerformRequest(*request, &error, nullptr); });
        failure(error, nullptr);
        return nullptr;
    }
    task->resume();
    return task;
}

URLSessionTaskPtr Backend::jsonUpload(RequestPtr request, BackendCallbacks::UploadProgress progress,
                                      BackendCallbacks::JSONSuccess success, BackendCallbacks::Failure failure)
{
    // The split is that of jsonMetadata(): the body is parsed once the upload has succeeded, and
    // both paths share the failure callback.
    auto onBytes = parsingSuccess(request, std::move(success), failure);
    return upload(request, std::move(progress), std::move(onBytes), std::move(failure));
}
