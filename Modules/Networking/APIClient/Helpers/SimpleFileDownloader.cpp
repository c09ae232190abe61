/*
 * Both ranged downloads add the range to a copy of the request and pass the answer to
 * judgeRange(), which lets judge() rule on transport error and status before comparing the body
 * with the range. The whole-file download registers with the progress handler instead, which
 * delivers the pieces and then the completion, and success receives the task rather than the
 * bytes. The asynchronous completions copy the accepted statuses and do not refer to the
 * downloader, so they can run after it is gone.
 */
#include "Modules/Networking/APIClient/Helpers/SimpleFileDownloader.h"

#include <charconv>

namespace {
// Both ends are inclusive: 0 and 99 stand for 100 bytes.
struct ContentRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// "bytes first-last/total" (total may be "*").
std::optional<ContentRange> parseContentRange(const std::string& text)
{
    std::string_view view(text);
    if (!view.starts_with("bytes "))
        return std::nullopt;
    view.remove_prefix(6);
    size_t dash = view.find('-');
    size_t slash = view.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return std::nullopt;
    ContentRange range;
    // The whole part must be digits that fit in 64 bits: an empty part, a sign, a space, trailing
    // text as in "12x" or an overflow makes the header unusable.
    auto parse = [](std::string_view part, std::uint64_t& out) {
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), out);
        return error == std::errc() && end == part.data() + part.size() && !part.empty();
    };
    if (!parse(view.substr(0, dash), range.first) || !parse(view.substr(dash + 1, slash - dash - 1), range.last) ||
        range.last < range.first)
        return std::nullopt;
    return range;
}

// Whether a ranged answer holds exactly the bytes asked for.
bool rangeAnswerIsExact(const URLResponse& response, const Bytes& body, std::uint64_t offset, std::uint64_t size)
{
    // A negative length means that none was announced, and the check is skipped. An announced
    // length has to match the bytes received, so a body that was cut short fails here.
    std::int64_t contentLength = response.expectedContentLength();
    if (contentLength >= 0 && static_cast<std::uint64_t>(contentLength) != body.size())
        return false;
    if (response.statusCode == 206) {
        auto header = response.value("Content-Range");
        auto range = header ? parseContentRange(*header) : std::nullopt;
        if (!range || range->first != offset)
            return false;
        // For offset 100 and size 50, "bytes 100-119/120" gives 20, which passes with a 20-byte
        // body because the file may end early. A range from 0 to the largest 64-bit value wraps to
        // 0, and the test for an empty body rejects it.
        std::uint64_t length = range->last - range->first + 1;
        return length <= size && length == body.size() && !body.empty();
    }
    // Without an announced length, a body cut short could not be told from a whole file. A file
    // longer than size is refused, not trimmed, while an empty file with an announced length of 0
    // passes.
    if (response.statusCode == 200)  // a server that ignored Range: usable only when it sent the whole file
        return offset == 0 && contentLength >= 0 && body.size() <= size;
    return false;
}
}

SimpleFileDownloader::SimpleFileDownloader(std::shared_ptr<NetworkingContainer> networking,
                                           std::shared_ptr<ProgressHandler> progressHandler,
                                           std::set<int> acceptableStatusCodes)
    : m_networking(std::move(networking)), m_progressHandler(std::move(progressHandler)),
      m_acceptableStatusCodes(std::move(acceptableStatusCodes))
{
}

std::optional<BackendError> SimpleFileDownloader::judge(const std::set<int>& acceptableStatusCodes,
                                                        const URLResponse* response, const std::optional<Error>& error)
{
    // A transport error decides the outcome even if a response with an accepted status came along
    // with it.
    if (error)
        return BackendError::session(error);
    if (response && response->isHTTP && acceptableStatusCodes.contains(response->statusCode))
        return std::nullopt;
    // A missing or non-HTTP response has no status to report, so it fails with the undefined code.
    HttpStatusCode code = response && response->isHTTP ? httpStatusCodeOrUndefined(response->statusCode)
                                                        : HttpStatusCode::undefined;
    return BackendError::response(ResponseError::unacceptableStatusCode(code));
}

std::optional<BackendError> SimpleFileDownloader::judgeRange(const std::set<int>& acceptableStatusCodes,
                                                             const std::optional<Bytes>& data, const ResponsePtr& response,
                                                             const std::optional<Error>& error, std::uint64_t offset,
                                                             std::uint64_t size)
{
    // Neither error nor data counts as a session failure without a cause. Past this point, no
    // error means that data is present.
    if (!error && !data)
        return BackendError::session(std::nullopt);
    auto outcome = judge(acceptableStatusCodes, response.get(), error);
    // No outcome from judge() proves that there was no error and that the response exists, so both
    // dereferences are valid here. Keep this check behind the other two.
    if (!outcome && !rangeAnswerIsExact(*response, *data, offset, size)) {
        // A status the configuration accepts, but not the bytes that were asked for.
        outcome = BackendError::response(ResponseError::unacceptableStatusCode(httpStatusCodeOrUndefined(response->statusCode)));
    }
    return outcome;
}

URLSessionTaskPtr SimpleFileDownloader::download(const URLRequest& request, std::uint64_t offset, std::uint64_t size,
                                                 BackendCallbacks::MetadataSuccess success,
                                                 BackendCallbacks::Failure failure)
{
    URLRequest ranged = request;
    // The null return is the only sign of a refused range: neither callback is called.
    if (!ranged.setRange(offset, size))
        return nullptr;
    auto accepted = m_acceptableStatusCodes;
    return m_networking->downloadSession()->dataTask(
        std::move(ranged), [accepted, offset, size, success = std::move(success), failure = std::move(failure)](
                               std::optional<Bytes> data, ResponsePtr response, std::optional<Error> error) mutable {
            // The completion moves its callbacks and data out, so it is good for one call. Either
            // result hops to the global queue, which keeps the caller's code off the thread the
            // session completes on.
            if (auto outcome = judgeRange(accepted, data, response, error, offset, size)) {
                DispatchQueue::global()->async(
                    [failure = std::move(failure), outcome = std::move(*outcome), response]() mutable {
                        failure(std::move(outcome), response);
                    });
                return;
            }
            DispatchQueue::global()->async([success = std::move(success), data = std::move(*data), response]() mutable {
                success(std::move(data), response);
            });
        });
}

URLSessionTaskPtr SimpleFileDownloader::downloadOnCallingThread(const URLRequest& request, std::uint64_t offset,
                                                                std::uint64_t size,
                                                                BackendCallbacks::MetadataSuccess success,
                                                                BackendCallbacks::Failure failure)
{
    URLRequest ranged = request;
    if (!ranged.setRange(offset, size))
        return nullptr;
    // The session calls the completion on this thread before resumeOnCallingThread() returns, so the
    // captures may refer to this frame.
    auto task = m_networking->downloadSession()->dataTask(
        std::move(ranged), [&](std::optional<Bytes> data, ResponsePtr response, std::optional<Error> error) {
            if (auto outcome = judgeRange(m_acceptableStatusCodes, data, response, error, offset, size))
                failure(std::move(*outcome), response);
            else
                success(std::move(*data), response);
        });
    // Starting the task any other way could run the completion after this frame, and the locals
    // and parameters it refers to, are gone.
    task->resumeOnCallingThread();
    return task;
}

URLSessionTaskPtr SimpleFileDownloader::download(const URLRequest& request, BackendCallbacks::DownloadProgress progress,
                                                 BackendCallbacks::DownloadSuccess success,
                                                 BackendCallbacks::Failure failure)
{
    URLRequest marked = request;
    marked.markAsDuplicatedAction();
    auto task = m_networking->downloadSession()->dataTask(std::move(marked));
    auto accepted = m_acceptableStatusCodes;
    // Only the body of a successful answer is the file's: an error answer's body (a JSON text) never
    // reaches the receiver as contents. The answer's headers are known before its first byte.
    std::weak_ptr<URLSessionTask> answered = task;
    // The weak reference keeps the stored callback from holding the task alive; the completion
    // receives the task as an argument instead.
    auto contents = [answered, progress = std::move(progress)](const Bytes& received, TransferProgress transfer) {
        auto running = answered.lock();
        auto response = running ? running->response() : nullptr;
        // This test is separate from the accepted statuses. An accepted status outside 200 to 299
        // succeeds without handing on a piece, while an unaccepted one inside it delivers pieces
        // and then fails. A piece is also passed on when no response is known.
        if (!response || !response->isHTTP || (response->statusCode >= 200 && response->statusCode < 300))
            progress(received, transfer);
    };
    // Registered before the task is returned, so the caller cannot start it before its item has
    // been queued.
    m_progressHandler->addDownloadHandler(
        std::move(contents),
        [accepted, success = std::move(success), failure = std::move(failure)](URLSessionTaskPtr task,
                                                                                std::optional<Error> error) {
            auto response = task->response();
            // Runs on the item's queue behind its progress calls, so the pieces have been
            // delivered before success or failure is posted.
            auto outcome = judge(accepted, response.get(), error);
            if (outcome)
                DispatchQueue::global()->async([failure, outcome = *outcome, response] { failure(outcome, response); });
            else
                DispatchQueue::global()->async([success, task] { success(task); });
        },
        task);
    return task;
}
