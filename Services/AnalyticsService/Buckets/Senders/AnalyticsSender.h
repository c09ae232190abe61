// What a pipeline's sender reports for one bucket, and the sender interface.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Error.h"
#include "Services/AnalyticsService/Buckets/AnalyticsBucketStorage.h"

// Value type.
struct AnalyticsSendOutcome {
    enum class Kind { success, noConnection, driveNotFound, requestFailed };
    Kind kind = Kind::success;
    std::string driveId;         // noConnection, driveNotFound
    std::optional<Error> error;  // requestFailed: the failure recorded last

    static AnalyticsSendOutcome success() { return {}; }
};
std::string toString(AnalyticsSendOutcome::Kind kind);

// Thread-safe: all methods.
class AnalyticsSender {
public:
    using Completion = std::function<void(AnalyticsSendOutcome outcome)>;

    virtual ~AnalyticsSender() = default;
    // Sends the storage's non-empty sub-buckets, one request each, and clears each delivered one. Called on
    // the bucket's queue, which stays blocked until `completion` has run: at once on the calling thread for
    // driveNotFound and noConnection, else on the sender's queue once every request has ended.
    virtual void send(const BucketId& bucketId, AnalyticsBucketStorage& storage, Completion completion) = 0;
    // The application's end does not wait for a service that does not answer: every send in flight ends
    // now as requestFailed (its requests cancelled; an answer that still comes no longer touches the
    // storage, so what was not delivered stays in it, to be stored), and every later send ends so at once.
    virtual void cancelSends() = 0;
};
