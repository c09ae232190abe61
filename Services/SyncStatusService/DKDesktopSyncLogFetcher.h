// Reads two lists of one drive from the external sync engine, through the sync-engine manager: what it
// uploaded lately ("get_recent_paths") and what it skipped ("get_skipped_paths"). Both come back as upload
// results of the engine's origin, so that the sync-status service treats them like the daemons' reports;
// skipped entries whose engine code is never listed are left out, the others get an upload reason code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <optional>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"
#include "Services/UploadService/DKUploadResult.h"

class DKDesktopSyncManager;
class Logger;

// Owner: the sync-status service. Thread-safe: no state beyond its manager. Completions run on the
// thread on which the manager delivers its reply or failure.
class DKDesktopSyncLogFetcher : public std::enable_shared_from_this<DKDesktopSyncLogFetcher> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.error.ds";
    static constexpr const char* kIncorrectResponseMessage = "Incorrect response";
    static constexpr uint64_t kRecentPathsOperationType = 17;
    static constexpr uint64_t kSkippedPathsCategory = 0;

    using Completion = std::function<void(Expected<std::vector<DKUploadResult>>)>;

    static std::shared_ptr<DKDesktopSyncLogFetcher> create(std::shared_ptr<DKDesktopSyncManager> desktopSyncManager,
                                                           std::shared_ptr<Logger> logger = nullptr);

    // The drive's recent uploads (successful results, origin 1), in the reply's order.
    void fetchRecentlyUploadedForDriveId(const std::string& driveId, int64_t limit, Completion completion);
    // The drive's skipped files (failed results, origin 1) whose code is listed, in the reply's order.
    void fetchSyncFailuresForDriveId(const std::string& driveId, int64_t limit, Completion completion);

    // Whether a skipped entry with this engine code is listed (50000 to 59999, 10002 and 10100 are not).
    static bool shouldIncludeSkipCode(int64_t code);
    // The upload reason code of an engine skip code (op_info counts for 30005 only).
    static int64_t reasonForCode(int64_t code, int64_t opInfo);

    // The results of one reply: "Incorrect response" unless it holds an array under the drive id.
    static Expected<std::vector<DKUploadResult>> recentlyUploadedFromReply(const std::string& driveId,
                                                                           const std::optional<nlohmann::json>& reply);
    Expected<std::vector<DKUploadResult>> syncFailuresFromReply(const std::string& driveId,
                                                                const std::optional<nlohmann::json>& reply) const;

private:
    DKDesktopSyncLogFetcher(std::shared_ptr<DKDesktopSyncManager> desktopSyncManager, std::shared_ptr<Logger> logger);
    std::shared_ptr<Logger> logger() const;

    // Set once in the constructor.
    const std::shared_ptr<DKDesktopSyncManager> m_desktopSyncManager;
    const std::shared_ptr<Logger> m_logger;
};
