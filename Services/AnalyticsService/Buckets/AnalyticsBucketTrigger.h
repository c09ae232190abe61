// What a trigger hands its pipeline when it fires: the scope of buckets to send, and a completion the
// pipeline calls once that send has ended (a trigger that paces itself waits for it).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Services/AnalyticsService/Buckets/AnalyticsBucket.h"

// Value type.
struct AnalyticsBucketTriggerScope {
    std::function<bool(const AnalyticsBucket&)> scope;

    static AnalyticsBucketTriggerScope allBuckets()
    {
        return {[](const AnalyticsBucket&) { return true; }};
    }
    static AnalyticsBucketTriggerScope bucket(BucketId id)
    {
        return {[id = std::move(id)](const AnalyticsBucket& bucket) { return bucket.bucketId() == id; }};
    }
    // The accepted buckets, in list order.
    std::vector<std::shared_ptr<AnalyticsBucket>> filter(const std::vector<std::shared_ptr<AnalyticsBucket>>& buckets) const
    {
        std::vector<std::shared_ptr<AnalyticsBucket>> accepted;
        for (const auto& bucket : buckets)
            if (scope(*bucket))
                accepted.push_back(bucket);
        return accepted;
    }
};

// Implemented by the three triggers. Thread-safe: all methods.
class AnalyticsBucketTrigger {
public:
    using Completion = std::function<void()>;
    using Action = std::function<void(const AnalyticsBucketTriggerScope& scope, Completion completion)>;

    virtual ~AnalyticsBucketTrigger() = default;
    // Stores the action (replacing an earlier one) and starts the trigger's work.
    virtual void setAction(Action action) = 0;
};
