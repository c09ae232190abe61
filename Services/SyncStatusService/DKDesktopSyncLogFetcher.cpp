#include "Services/SyncStatusService/DKDesktopSyncLogFetcher.h"

#include "Common/Logger/Logger.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/UploadService/DKUploadReasonCodes.h"

namespace {

Error incorrectResponse()
{
    return Error::make(DKDesktopSyncLogFetcher::kErrorDomain, -1, DKDesktopSyncLogFetcher::kIncorrectResponseMessage);
}

// The drive's array in a reply, or none.
const nlohmann::json* entriesOf(const std::string& driveId, const std::optional<nlohmann::json>& reply)
{
    if (!reply || !reply->is_object())
        return nullptr;
    auto found = reply->find(driveId);
    if (found == reply->end() || !found->is_array())
        return nullptr;
    return &*found;
}

// A number under the key, or the fallback when it is absent or not a number.
int64_t integerOf(const nlohmann::json& entry, const char* key, int64_t fallback)
{
    auto found = entry.find(key);
    if (found == entry.end() || !found->is_number())
        return fallback;
    return found->is_number_float() ? static_cast<int64_t>(found->get<double>()) : found->get<int64_t>();
}

std::string stringOf(const nlohmann::json& entry, const char* key)
{
    auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Seconds after 1970; an absent time, or 0, is now.
DKUploadResult::Clock::time_point timeOf(const nlohmann::json& entry, const char* key)
{
    auto seconds = integerOf(entry, key, 0);
    if (seconds == 0)
        return DKUploadResult::Clock::now();
    return DKUploadResult::Clock::time_point(std::chrono::seconds(seconds));
}

}  // namespace

std::shared_ptr<DKDesktopSyncLogFetcher> DKDesktopSyncLogFetcher::create(std::shared_ptr<DKDesktopSyncManager> desktopSyncManager,
                                                                         std::shared_ptr<Logger> logger)
{
    return std::shared_ptr<DKDesktopSyncLogFetcher>(new DKDesktopSyncLogFetcher(std::move(desktopSyncManager), std::move(logger)));
}

DKDesktopSyncLogFetcher::DKDesktopSyncLogFetcher(std::shared_ptr<DKDesktopSyncManager> desktopSyncManager,
                                                 std::shared_ptr<Logger> logger)
    : m_desktopSyncManager(std::move(desktopSyncManager)), m_logger(std::move(logger))
{
}

std::shared_ptr<Logger> DKDesktopSyncLogFetcher::logger() const
{
    return m_logger ? m_logger : Logger::sharedLogger();
}

bool DKDesktopSyncLogFetcher::shouldIncludeSkipCode(int64_t code)
{
    return DKUploadReasonCodes::shouldIncludeEngineSkipCode(code);
}

int64_t DKDesktopSyncLogFetcher::reasonForCode(int64_t code, int64_t opInfo)
{
    return DKUploadReasonCodes::codeForEngineSkipCode(code, opInfo);
}

Expected<std::vector<DKUploadResult>> DKDesktopSyncLogFetcher::recentlyUploadedFromReply(
    const std::string& driveId, const std::optional<nlohmann::json>& reply)
{
    const auto* entries = entriesOf(driveId, reply);
    if (!entries)
        return makeUnexpected(incorrectResponse());
    std::vector<DKUploadResult> results;
    for (const auto& entry : *entries) {
        if (!entry.is_object())
            continue;  // nothing to read a file from
        results.push_back(DKUploadResult::successWithPath(stringOf(entry, "path"), timeOf(entry, "synctime"), std::nullopt,
                                                          DKUploadResult::kOriginOffline, integerOf(entry, "location_id", 0)));
    }
    return results;
}

Expected<std::vector<DKUploadResult>> DKDesktopSyncLogFetcher::syncFailuresFromReply(
    const std::string& driveId, const std::optional<nlohmann::json>& reply) const
{
    const auto* entries = entriesOf(driveId, reply);
    if (!entries)
        return makeUnexpected(incorrectResponse());
    std::vector<DKUploadResult> results;
    for (const auto& entry : *entries) {
        if (!entry.is_object())
            continue;
        logger()->debug("Received skipped file", entry);
        auto path = stringOf(entry, "path");
        auto code = integerOf(entry, "skip_code", 0);
        auto opInfo = integerOf(entry, "op_info", 0);
        if (!shouldIncludeSkipCode(code))
            continue;
        auto reason = reasonForCode(code, opInfo);
        results.push_back(DKUploadResult::failureWithPath(path, timeOf(entry, "skip_time"), std::nullopt,
                                                          DKUploadResult::kOriginOffline, integerOf(entry, "location_id", 0),
                                                          reason));
        if (reason == DKUploadReasonCodes::kUnknown)
            logger()->info("[SKIPPED FILE] The file was skipped",
                           {{"drive", driveId}, {"skip_code", code}, {"op_info", opInfo}, {"path", path}, {"origin", "offline"}});
    }
    return results;
}

void DKDesktopSyncLogFetcher::fetchRecentlyUploadedForDriveId(const std::string& driveId, int64_t limit, Completion completion)
{
    logger()->debug("Fetching recently uploaded files from DS");
    // The reply is read without the fetcher: it may be gone by then.
    auto shared = std::make_shared<Completion>(std::move(completion));
    m_desktopSyncManager->fetchSyncFilesForDriveId(
        driveId, kRecentPathsOperationType, limit,
        [driveId, shared](const std::optional<nlohmann::json>& reply) {
            if (*shared)
                (*shared)(recentlyUploadedFromReply(driveId, reply));
        },
        [shared](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            if (*shared)
                (*shared)(makeUnexpected(error.value_or(incorrectResponse())));
        });
}

void DKDesktopSyncLogFetcher::fetchSyncFailuresForDriveId(const std::string& driveId, int64_t limit, Completion completion)
{
    logger()->debug("Fetching skipped files from DS");
    // The reply handler keeps the fetcher until it has run.
    auto self = shared_from_this();
    auto shared = std::make_shared<Completion>(std::move(completion));
    m_desktopSyncManager->fetchSkippedFilesForDriveId(
        driveId, kSkippedPathsCategory, limit,
        [self, driveId, shared](const std::optional<nlohmann::json>& reply) {
            if (*shared)
                (*shared)(self->syncFailuresFromReply(driveId, reply));
        },
        [shared](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            if (*shared)
                (*shared)(makeUnexpected(error.value_or(incorrectResponse())));
        });
}
