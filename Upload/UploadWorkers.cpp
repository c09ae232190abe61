// The regular and chunk upload workers.
#include "Upload/UploadWorkers.h"

#include <array>
#include <ctime>
#include <mutex>
#include <regex>

#include "Upload/UploadCommands.h"
#include "Platform/Dispatch/Mutex.h"

namespace upload {

// Builds an HTTP-style date in GMT from fixed English name tables, so the process locale cannot
// change the text. The Unix epoch gives "Thu, 01 Jan 1970 00:00:00 GMT".
std::string uploadModificationText(Date date)
{
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Rounds down rather than toward zero, which matters before 1970: half a second before the
    // epoch becomes -1 and prints 23:59:59 of 31 Dec 1969, not 00:00:00 of the next day.
    auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // Fills the caller's own struct, so simultaneous calls share no buffer. tm_wday counts from
    // Sunday as 0 and tm_mon from January as 0, which fixes the order of both tables; tm_year
    // counts from 1900.
    gmtime_r(&time, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday], parts.tm_mday,
                  kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// The whole string must match: ten digits, a dot, then three runs of digits joined by hyphens. The
// runs may be empty, so "1234567890.--" matches, while "123456789.1-2-3" fails with only nine
// digits before the dot. Both workers withhold ids that match.
bool isVortiqEntryID(const std::string& entryId)
{
    // Compiled once, on the first call; the language makes that initialization thread-safe.
    static const std::regex kPattern("(^([0-9]{10}[.][0-9]*[-][0-9]*[-][0-9]*)$)");
    return std::regex_match(entryId, kPattern);
}

namespace {

// Progress is reported only when the fraction grew by more than kProgressAccuracy since the last report.
class ProgressGate {
public:
    // Compares with the last fraction let through, not the last one seen, so small steps add up.
    // If the accuracy were 0.01, 0.006 would be refused and 0.012 would then pass. A fraction that
    // falls back is refused as well.
    bool pass(double fraction)
    {
        // Held over both the comparison and the update, so two simultaneous callbacks cannot pass
        // on the same step.
        MutexLock lock(m_mutex);
        if (fraction - m_lastReported <= kProgressAccuracy)
            return false;
        m_lastReported = fraction;
        return true;
    }

private:
    Mutex m_mutex;
    double m_lastReported GUARDED_BY(m_mutex) = 0.0;
};

}  // namespace

void UploadWorker::handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion)
{
    if (auto start = command->as<StartRegularUploadCommand>()) {
        // The callbacks outlive this call, so they capture an owning pointer to the command
        // instead of the raw one.
        auto startCommand = std::static_pointer_cast<const StartRegularUploadCommand>(command);
        // Group and entry id go together: when the entry id is absent or has the withheld form,
        // the file carries no group and an empty entry id.
        bool sendsIds = start->entryId && !isVortiqEntryID(*start->entryId);
        auto file = FileDTO::make(sendsIds ? start->groupId : std::nullopt, sendsIds ? *start->entryId : std::string(),
                                  start->cloudPath, start->versionPath, start->attributes);
        // One gate per upload, shared by pointer because its mutex cannot be copied along with the
        // callback.
        auto gate = std::make_shared<ProgressGate>();
        auto task = m_uploader->upload(
            file, uploadModificationText(start->attributes.modifiedDate),
            [gate, publisher, startCommand](const RequestProgress& progress) {
                if (!gate->pass(progress.fractionCompleted))
                    return;
                ReportRegularUploadProgressCommand c;
                c.id = startCommand->id, c.cloudPath = startCommand->cloudPath, c.bytesToSend = progress.totalUnitCount;
                c.bytesSent = progress.completedUnitCount, c.attempt = startCommand->attempt;
                (void)publisher(upload::command(std::move(c)));
            },
            [publisher, completion, startCommand](const nlohmann::json& responseJSON, const std::optional<HttpResponse>& response) {
                // The outcome is published before the completion is called. The attempt number is
                // copied from the command, so the report names the attempt it belongs to.
                ReportRegularUploadSuceededCommand c;
                c.id = startCommand->id, c.cloudPath = startCommand->cloudPath, c.versionPath = startCommand->versionPath;
                c.responseJSON = responseJSON, c.response = response, c.attempt = startCommand->attempt;
                (void)publisher(upload::command(std::move(c)));
                completion({});
            },
            [publisher, completion, startCommand](const Error& error, const std::optional<HttpResponse>& response) {
                // A cancelled request publishes no failure, yet the completion below still runs,
                // so the start command ends either way.
                if (error.code != kCancelledRequestErrorCode) {
                    ReportRegularUploadFailedCommand c;
                    c.id = startCommand->id, c.cloudPath = startCommand->cloudPath, c.versionPath = startCommand->versionPath;
                    c.error = error, c.response = response, c.attempt = startCommand->attempt;
                    (void)publisher(upload::command(std::move(c)));
                }
                completion({});
            });
        m_task.attach(std::move(task));
        return;
    }
    // The abort does not call its own completion; the start command's is called by the upload's
    // callbacks.
    if (auto abort = command->as<AbortRegularUploadCommand>()) {
        if (abort->removal)
            m_task.cancel([](const UploadTaskPtr& task) { task->cancelAwaitingAnswer(); });
        else
            m_task.cancel();
        return;
    }
    completion(makeUnexpected(unhandledCommandError(*command)));
}

void ChunkedUploadWorker::handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion)
{
    if (auto upload = command->as<UploadChunkCommand>()) {
        auto chunkCommand = std::static_pointer_cast<const UploadChunkCommand>(command);
        // The fields depend on the chunk's place. Of three chunks, the first carries the file
        // size, the second nothing extra, the third the modification date and any entry id that
        // may be sent. A single chunk that is both number 1 and last carries them all.
        std::optional<std::string> entryId;
        if (upload->entryId && !isVortiqEntryID(*upload->entryId))
            entryId = upload->entryId;
        const auto& chunk = upload->chunk;
        std::optional<std::string> modification;
        if (chunk.isLast)
            modification = uploadModificationText(upload->attributes.modifiedDate);
        else
            entryId.reset();
        std::optional<std::int64_t> fileSize;
        if (chunk.number == 1)
            fileSize = upload->attributes.fileSize;
        // A new gate for each chunk, since the fraction starts again from zero with every request.
        auto gate = std::make_shared<ProgressGate>();
        auto task = m_uploader->upload(
            ChunkDTO::from(chunk), entryId, upload->cloudPath, modification, fileSize,
            [gate, publisher, chunkCommand](const RequestProgress& progress) {
                if (!gate->pass(progress.fractionCompleted))
                    return;
                ReportChunkUploadProgressCommand c;
                c.id = chunkCommand->uploadId, c.chunk = chunkCommand->chunk, c.bytesToSend = progress.totalUnitCount;
                c.bytesSent = progress.completedUnitCount, c.attempt = chunkCommand->attempt;
                (void)publisher(upload::command(std::move(c)));
            },
            [publisher, completion, chunkCommand](const nlohmann::json& responseJSON, const std::optional<HttpResponse>& response) {
                // The report's id is the upload's, shared by its chunks; the chunk itself tells
                // which part was answered.
                ReportChunkUploadSucceededCommand c;
                c.id = chunkCommand->uploadId, c.chunk = chunkCommand->chunk, c.cloudPath = chunkCommand->cloudPath;
                c.responseJSON = responseJSON, c.response = response, c.attempt = chunkCommand->attempt;
                (void)publisher(upload::command(std::move(c)));
                completion({});
            },
            [publisher, completion, chunkCommand](const Error& error, const std::optional<HttpResponse>& response) {
                // As with regular uploads, cancellation is not reported as a failure but still
                // completes the chunk command.
                if (error.code != kCancelledRequestErrorCode) {
                    ReportChunkUploadFailureCommand c;
                    c.id = chunkCommand->uploadId, c.chunk = chunkCommand->chunk, c.cloudPath = chunkCommand->cloudPath;
                    c.error = error, c.response = response, c.attempt = chunkCommand->attempt;
                    (void)publisher(upload::command(std::move(c)));
                }
                completion({});
            });
        m_task.attach(std::move(task));
        return;
    }
    if (auto abort = command->as<AbortChunkedUploadCommand>()) {
        // The worker leaves its pool now, not once the cancelled request has ended: the same chunk number
        // is sent again by the next attempt, or by this one once its expired session restarted, and that
        // send must reach a worker of its own instead of this cancelled one. A new file's removal lets a
        // request the service has whole answer (the last chunk's answer names the entry it deletes).
        if (abort->removal)
            m_task.cancel([](const UploadTaskPtr& task) { task->cancelAwaitingAnswer(); });
        else
            m_task.cancel();
        completion({});
        return;
    }
    // Reached only by a command that is neither a chunk to send nor an abort; it completes with an
    // error instead of leaving the caller waiting.
    completion(makeUnexpected(unhandledCommandError(*command)));
}

}  // namespace upload
