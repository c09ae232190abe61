// Decides when a queued upload is sent: at most four run at once, the others wait in arrival order,
// nothing new starts while uploads are paused, an attempt that failed for a passing reason of the
// service (429 or a server error) is started again after an exponential back-off with jitter, up to the
// fifth attempt, and every upload that ends is reported finished and gives its slot to the oldest
// waiting upload. A version removed from its path's list (cancelled or replaced) is taken out of the
// queue, or stopped when it runs.
//
// A file (or its folder) moved while its request runs: the request still goes to the old path, and
// the service may carry it out there after the move took the previous version to the new name. When
// such a request ends, the upload is not finished: it is sent again under the new path, over the entry
// the move took there. When the first request succeeded, the item it made under the old path is removed
// from the cloud once the upload has succeeded under the new one, and only while the cloud's item there
// is still that request's entry.
//
// The host may be moving the file (or its folder) in the cloud while the request runs, and the engine
// learns of that move only once the cloud has carried it out: a request answered meanwhile may have been
// carried out after the move, under the old path. Such an answer waits for the move's outcome (the
// engine told of the move, or the host no longer counting it as under way): moved, it is handled as
// above; not moved, it ends the upload. A version sent again under the new path whose service refuses
// it over the entry the move was thought to take there is sent once more over the entry the first
// request made: the move, carried out after that request, took that one.
//
// A file (or its folder) removed while its request runs: the request is stopped, and it is not retried.
// When a new file's request was too far to stop (it succeeded), the item it made is removed from the
// cloud in the same way and the upload ends as aborted, so that a removed new file does not stay in the
// cloud; a cloud file's update is left to the file's own delete. The same holds for an upload whose
// version the removal stops a moment later: one the versioning policy was starting as the removal came
// (its start reaches this policy after the removal, its version's removal after that). A file that only
// took a temporary name (never uploaded) is stopped alike, but what its request made stays: the copy
// under the temporary name may take the name back.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CQRS/Saga.h"
#include "Upload/UploadEvents.h"
#include "Upload/FileAttributes.h"

namespace upload {

// Queue: "com.orvane.uploadScheduling" (shared with the method policy); run() and retryDue() only there.
class UploadSchedulingPolicy final : public cqrs::Saga {
public:
    struct Upload {
        std::string id;
        std::string cloudPath;
        std::string versionPath;
        std::optional<std::string> groupId;
        std::optional<std::string> entryId;
        FileAttributes attributes;
        // Where the running request of the upload goes: its cloudPath when it was started.
        std::string sentPath;
    };
    // The item a request of this engine made under a path the file had left.
    struct StrayItem {
        std::string cloudPath;
        std::string entryId;
    };
    // Arranges for retryDue(id, attempt) to run on the policy's queue after the delay.
    using RetryScheduler = std::function<void(std::chrono::milliseconds delay, const std::string& id, std::int64_t attempt)>;
    // A number in [0, 1) for the jitter.
    using RandomSource = std::function<double()>;
    // Removes the item from the cloud when the cloud's item at its path is still that entry. Called on
    // the policy's queue; the removal itself must not block it.
    using StrayRemover = std::function<void(const StrayItem& item)>;
    // The host's moves in the cloud: whether one of the path (or of a folder above it) is under way and
    // not told to the engine yet, and the engine's note that it was told of a move of `source`. Called
    // on the policy's queue; neither may block it.
    struct MoveWatch {
        std::function<bool(const std::string& path)> underWay;
        std::function<void(const std::string& source)> reached;
    };
    // How often an answer waiting for a move asks whether the move is still under way.
    static constexpr std::chrono::milliseconds kMoveCheckInterval{50};

    static constexpr std::int64_t kConcurrentUploadsLimit = 4;
    static constexpr std::int64_t kAllowedFailedAttempts = 5;
    static constexpr std::chrono::milliseconds kFirstRetryDelay{1000};  // doubled per attempt
    static constexpr std::chrono::milliseconds kMaximumRetryDelay{60000};  // a busy service is not hammered

    // Without a scheduler a retried attempt starts at once; without a remover stray items stay.
    // Without a scheduler no answer waits for a move.
    explicit UploadSchedulingPolicy(RetryScheduler retryScheduler = nullptr, RandomSource random = nullptr,
                                    StrayRemover strayRemover = nullptr, MoveWatch moveWatch = {});

    Expected<std::vector<cqrs::CommandPtr>> run(const cqrs::EventPtr& event) override;
    // The start of a retried attempt whose back-off has passed, when the upload still waits for it; with
    // kMoveCheck, the check of an answer that waits for a move.
    std::vector<cqrs::CommandPtr> retryDue(const std::string& id, std::int64_t attempt);
    static constexpr std::int64_t kMoveCheck = -1;

    // Back-off before the attempt after `failedAttempt`: 1 s doubled per failed attempt, capped at 60 s,
    // times a jitter factor in [0.5, 1).
    static std::chrono::milliseconds retryDelay(std::int64_t failedAttempt, double random);

    const std::deque<Upload>& pending() const { return m_pending; }
    std::size_t uploadingCount() const { return m_uploading.size(); }
    bool uploadsPaused() const { return m_uploadsPaused; }

private:
    std::optional<cqrs::CommandPtr> takeNext();
    // Start(upload), noting where its request goes.
    cqrs::CommandPtr startUpload(Upload& upload);
    // Removes what the upload's requests left under paths its file had left.
    void removeStrayItems(const std::string& id);
    // Notes that this engine's upload of the path replaced the version `replaced` by `left`.
    void noteOwnVersion(const std::string& cloudPath, const std::string& replaced, const std::string& left);

    // Notes a removed file or folder (bounded), and whether a path was removed lately.
    void noteRemoval(const std::string& path, bool folder);
    // Marks the running upload removed and stops it.
    cqrs::CommandPtr stopRemoved(const Upload& upload);
    bool wasRemovedLately(const std::string& path) const;
    template <class E>
    Expected<std::vector<cqrs::CommandPtr>> end(const E& event, const struct UploadResultHolder& result);
    Expected<std::vector<cqrs::CommandPtr>> succeeded(const UploadSuceededEvent& event);
    // The answers waiting for a move whose upload's file has moved since, handled as moved ones.
    std::vector<cqrs::CommandPtr> answersAfterMoves();

    RetryScheduler m_retryScheduler;
    RandomSource m_random;
    StrayRemover m_strayRemover;
    MoveWatch m_moveWatch;
    // id -> the success answer that waits for a move of its file (or folder) under way in the cloud.
    std::map<std::string, std::shared_ptr<const UploadSuceededEvent>> m_awaitingMove;
    // Uploads sent again under a new path once more, over the entry their first request made.
    std::set<std::string> m_sentOverOwnEntry;
    std::deque<Upload> m_pending;  // in the order they start; taken from the front
    std::map<std::string, Upload> m_uploading;
    std::map<std::string, std::int64_t> m_awaitingRetry;  // id -> the attempt that failed
    // id -> the items its requests left under old paths, removed once the upload has succeeded under
    // its own path (or is given up: aborted). A final failure keeps them: the cloud's item under the old
    // path may be the only copy of the version there until the version is sent again.
    std::map<std::string, std::vector<StrayItem>> m_strayItems;
    // Running uploads whose file (or folder) was removed: their success is undone, they are not retried.
    std::set<std::string> m_removedWhileRunning;
    // Of those, the ones whose file took a temporary name: what their request made stays in the cloud.
    std::set<std::string> m_hiddenWhileRunning;
    // New files' uploads ended as aborted after their removal, by id, with the path their request went
    // to: a request the abort came too late for still answers a success, whose item is removed again.
    // The oldest are forgotten beyond kAbortedAfterRemovalKept (their requests have long answered).
    std::map<std::string, std::string> m_abortedAfterRemoval;
    std::deque<std::string> m_abortedAfterRemovalOrder;
    static constexpr std::size_t kAbortedAfterRemovalKept = 1024;
    // By lowercased path: the versions this engine's own uploads replaced and the one the last of them
    // left. A save opened before the answer of the upload before it names the version that upload
    // replaced: it is sent as replacing the cloud's version that upload left, which a change by someone
    // else since still conflicts with. The oldest paths are forgotten beyond kOwnVersionsKept.
    struct OwnVersions {
        std::set<std::string> replaced;
        std::string left;
    };
    std::map<std::string, OwnVersions> m_ownVersions;
    std::deque<std::string> m_ownVersionsOrder;
    static constexpr std::size_t kOwnVersionsKept = 1024;
    static constexpr std::size_t kReplacedVersionsKept = 16;

    // Files and folders removed lately (path, whether a folder), oldest first, at most
    // kAbortedAfterRemovalKept; a file's entry goes once an upload stopped by its removal was seen.
    std::deque<std::pair<std::string, bool>> m_removals;
    // Uploads enqueued after their path was removed: the removal stops them through their version's
    // removal, which then counts as a removal while running.
    std::set<std::string> m_enqueuedAfterRemoval;
    bool m_uploadsPaused = false;
};

inline constexpr const char* kUploadSchedulingPolicyErrorDomain = "upload.UploadSchedulingPolicyError";

}  // namespace upload
