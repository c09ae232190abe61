// Decides when a queued upload is sent: at most four run at once, the others wait in arrival order,
// nothing new starts while uploads are paused, an attempt that failed for a passing reason of the
// service (429 or a server error) is started again after an exponential back-off with jitter, up to the
// fifth attempt, and every upload that ends is reported finished and gives its slot to the oldest
// waiting upload. A version removed from its path's list (cancelled or replaced) is taken out of the
// queue, or stopped when it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CQRS/Saga.h"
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
    };
    // Arranges for retryDue(id, attempt) to run on the policy's queue after the delay.
    using RetryScheduler = std::function<void(std::chrono::milliseconds delay, const std::string& id, std::int64_t attempt)>;
    // A number in [0, 1) for the jitter.
    using RandomSource = std::function<double()>;

    static constexpr std::int64_t kConcurrentUploadsLimit = 4;
    static constexpr std::int64_t kAllowedFailedAttempts = 5;
    static constexpr std::chrono::milliseconds kFirstRetryDelay{1000};  // doubled per attempt
    static constexpr std::chrono::milliseconds kMaximumRetryDelay{60000};  // a busy service is not hammered

    // Without a scheduler a retried attempt starts at once.
    explicit UploadSchedulingPolicy(RetryScheduler retryScheduler = nullptr, RandomSource random = nullptr);

    Expected<std::vector<cqrs::CommandPtr>> run(const cqrs::EventPtr& event) override;
    // The start of a retried attempt whose back-off has passed, when the upload still waits for it.
    std::vector<cqrs::CommandPtr> retryDue(const std::string& id, std::int64_t attempt);

    // Back-off before the attempt after `failedAttempt`: 1 s doubled per failed attempt, capped at 60 s,
    // times a jitter factor in [0.5, 1).
    static std::chrono::milliseconds retryDelay(std::int64_t failedAttempt, double random);

    const std::vector<Upload>& pending() const { return m_pending; }
    std::size_t uploadingCount() const { return m_uploading.size(); }
    bool uploadsPaused() const { return m_uploadsPaused; }

private:
    std::optional<cqrs::CommandPtr> takeNext();
    template <class E>
    Expected<std::vector<cqrs::CommandPtr>> end(const E& event, const struct UploadResultHolder& result);

    RetryScheduler m_retryScheduler;
    RandomSource m_random;
    std::vector<Upload> m_pending;
    std::map<std::string, Upload> m_uploading;
    std::map<std::string, std::int64_t> m_awaitingRetry;  // id -> the attempt that failed
    bool m_uploadsPaused = false;
};

inline constexpr const char* kUploadSchedulingPolicyErrorDomain = "upload.UploadSchedulingPolicyError";

}  // namespace upload
