// The method, regular-upload and local-file-status sagas.
#include "Upload/UploadPolicies.h"

#include "Upload/UploadCommands.h"
#include "Upload/UploadEvents.h"

namespace upload {

// The fallback stands in for a missing key, for a configuration that is no object and for values
// such as 1.5 or "100". Zero and negative integers are returned as they are, so callers must cope
// with them.
std::int64_t configurationInteger(const nlohmann::json& configuration, const char* key, std::int64_t fallback)
{
    if (!configuration.is_object())
        return fallback;
    auto found = configuration.find(key);
    if (found == configuration.end() || !found->is_number_integer())
        return fallback;
    return found->get<std::int64_t>();
}

std::int64_t numberOfChunks(std::int64_t fileSize, std::int64_t chunkSize)
{
    // Guards the division below against a configured chunk size of zero. The 0 returned also makes
    // UploadMethodPolicy choose the regular upload.
    if (chunkSize <= 0 || fileSize <= 0)
        return 0;
    // 10 bytes in chunks of 4 give 2 + 1 = 3, and 8 bytes give 2. Adding the remainder's chunk
    // separately avoids the overflow that size + chunkSize - 1 could run into.
    return fileSize / chunkSize + (fileSize % chunkSize != 0 ? 1 : 0);
}

Expected<std::vector<cqrs::CommandPtr>> UploadMethodPolicy::run(const cqrs::EventPtr& event)
{
    auto e = event->as<UploadStartedEvent>();
    if (!e)
        return makeUnexpected(unhandledEventError(*event));
    // Read anew for each started upload, so a changed configuration applies from the next start
    // on.
    auto configuration = m_cloudConfigurationProvider->cloudConfiguration();
    auto threshold = configurationInteger(configuration, "RecommendedChunkUploadFileSize", kDefaultChunkingThreshold);
    auto chunkSize = configurationInteger(configuration, "RecommendedChunkSize", kDefaultChunkSize);
    auto size = e->attributes.fileSize;
    // With the defaults, a file of 134217728 bytes is not above the threshold and goes whole, and
    // one byte more makes 2 chunks. With a threshold of 10 and chunks of 100, a 50-byte file
    // passes the first test but makes one chunk, so it goes whole too.
    if (size > threshold && numberOfChunks(size, chunkSize) > 1 && !m_connectionStateMonitor->isConnectedToVortiq()) {
        StartChunkedUploadCommand c;
        c.id = e->id, c.cloudPath = e->cloudPath, c.versionPath = e->versionPath, c.entryId = e->entryId;
        c.attributes = e->attributes, c.attempt = e->attempt;
        return std::vector<cqrs::CommandPtr>{command(std::move(c))};
    }
    StartRegularUploadCommand c;
    c.id = e->id, c.cloudPath = e->cloudPath, c.versionPath = e->versionPath, c.groupId = e->groupId;
    c.entryId = e->entryId, c.attributes = e->attributes, c.attempt = e->attempt;
    return std::vector<cqrs::CommandPtr>{command(std::move(c))};
}

// Each event becomes exactly one command with the same upload id. The first three turn results of
// the regular upload into reports; the abort runs the other way and becomes an order to stop it.
Expected<std::vector<cqrs::CommandPtr>> RegularUploadPolicy::run(const cqrs::EventPtr& event)
{
    if (auto e = event->as<RegularUploadSuceededEvent>()) {
        ReportUploadSuceededCommand c;
        c.id = e->id, c.cloudPath = e->cloudPath, c.versionPath = e->versionPath, c.payload = e->payload;
        // The attempt number goes along with the success, failure and progress reports, so that
        // their receiver can tell which try of the upload they belong to.
        c.attempt = e->attempt;
        return std::vector<cqrs::CommandPtr>{command(std::move(c))};
    }
    if (auto e = event->as<RegularUploadFailedEvent>()) {
        ReportUploadFailedCommand c;
        c.id = e->id, c.cloudPath = e->cloudPath, c.versionPath = e->versionPath, c.reason = e->reason;
        c.attempt = e->attempt;
        return std::vector<cqrs::CommandPtr>{command(std::move(c))};
    }
    if (auto e = event->as<RegularUploadProgressChangedEvent>()) {
        ReportUploadProgressCommand c;
        c.id = e->id, c.cloudPath = e->cloudPath, c.bytesToSend = e->bytesToSend, c.bytesSent = e->bytesSent;
        c.attempt = e->attempt;
        return std::vector<cqrs::CommandPtr>{command(std::move(c))};
    }
    if (auto e = event->as<UploadAbortedEvent>()) {
        AbortRegularUploadCommand c;
        // An abort that doesn't say whether it is due to a removal is passed on as one that isn't.
        c.id = e->id, c.removal = e->removal.value_or(false);
        return std::vector<cqrs::CommandPtr>{command(std::move(c))};
    }
    return makeUnexpected(unhandledEventError(*event));
}

namespace {

// Builds the report for states that are not failures, aborted included; the path is the key, as no
// upload id is carried.
cqrs::CommandPtr progress(const std::string& path, UploadProgress value, std::int64_t bytesToSend)
{
    ReportFileUploadProgressCommand c;
    c.path = path, c.progress = std::move(value), c.bytesToSend = bytesToSend;
    return command(std::move(c));
}

// The counterpart for failures, which carries no byte count.
cqrs::CommandPtr failure(const std::string& path, FileUploadFailure value)
{
    ReportFileUploadFailureCommand c;
    c.path = path, c.failure = std::move(value);
    return command(std::move(c));
}

}  // namespace

Expected<std::vector<cqrs::CommandPtr>> LocalFileStatusPolicy::run(const cqrs::EventPtr& event)
{
    using List = std::vector<cqrs::CommandPtr>;
    // Validated and prepared uploads both show as waiting, so the visible state first changes when
    // the upload starts.
    if (auto e = event->as<UploadValidatedEvent>())
        return List{progress(e->cloudPath, UploadProgress::waiting(), e->attributes.fileSize)};
    if (auto e = event->as<UploadPreparedEvent>())
        return List{progress(e->cloudPath, UploadProgress::waiting(), e->attributes.fileSize)};
    if (auto e = event->as<UploadStartedEvent>())
        return List{progress(e->cloudPath, UploadProgress::started(), e->attributes.fileSize)};
    // Here the total comes from the event itself, where the other states use the file size from
    // the attributes.
    if (auto e = event->as<UploadProgressChangedEvent>())
        return List{progress(e->cloudPath, UploadProgress::uploading(e->bytesSent), e->bytesToSend)};
    if (auto e = event->as<UploadFinishedEvent>()) {
        // Each listed result returns from inside the switch. A value outside them would fall
        // through the tests below and end as an unhandled event.
        switch (e->result.base) {
        case UploadResult::Case::succeeded:
            return List{progress(e->cloudPath, UploadProgress::uploaded(e->result.payload->entryId), e->attributes.fileSize)};
        case UploadResult::Case::failed:
            // FileUploadFailure is filled by position: after the case come the preparation,
            // validation and upload reasons, and just the one that fits the case is set. The
            // upload reason goes last, the validation reason third and the preparation reason
            // second; reordering the fields would break all three calls.
            return List{failure(e->cloudPath, FileUploadFailure{FileUploadFailure::Case::upload, {}, {}, e->result.reason})};
        case UploadResult::Case::aborted:
            // An abort is reported as a progress state and not as a failure, so the file's status
            // carries no failure reason.
            return List{progress(e->cloudPath, UploadProgress::aborted(), e->attributes.fileSize)};
        }
    }
    if (auto e = event->as<UploadInvalidatedEvent>())
        return List{failure(e->cloudPath, FileUploadFailure{FileUploadFailure::Case::validation, {}, e->reason, {}})};
    if (auto e = event->as<UploadPreparationFailedEvent>())
        return List{failure(e->cloudPath, FileUploadFailure{FileUploadFailure::Case::preparation, e->reason, {}, {}})};
    // Event types without a branch are refused, so each type routed to this policy needs one
    // above.
    return makeUnexpected(unhandledEventError(*event));
}

}  // namespace upload
