// What the metadata storage reports when it is profiled: timed actions (with the usage context that a
// caller attached, or the path the SQL layer worked on), untimed events, the status that ends an action,
// the marker that collects it, and the aggregator that receives them. Without an aggregator nothing is
// reported and nothing else changes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "FileSystem/Metadata/MetadataUsageContext.h"
#include "Platform/Error.h"

struct MetadataAction {
    enum class Kind {
        read,
        write,
        update,
        contentsOfDirectoryAtPath,
        contentsOfDirectoryByEntryId,
        item,
        insertItem,
        deleteItem,
        moveFile,
        moveFolder,
    };
    Kind kind = Kind::read;
    std::optional<MetadataUsageContext> context;  // read, write, update
    std::string value;                            // the path or entry id of the other kinds
};

struct MetadataEvent {
    enum class Kind { itemNotFound, itemCacheHit, itemCacheMiss };
    Kind kind = Kind::itemNotFound;
    std::string path;
};

// Success when no error is given.
struct MetadataActionStatus {
    std::optional<Error> failure;
};

// Its collector is called exactly once, when the timed work has ended.
struct MetadataActionMarker {
    std::function<void(const MetadataActionStatus&)> onCollect;
};

// Thread-safe: all methods (reports arrive from every thread that uses the storage).
class MetadataMetricsAggregator {
public:
    virtual ~MetadataMetricsAggregator() = default;
    // None: the action is not timed.
    virtual std::optional<MetadataActionMarker> startAction(const MetadataAction& action) = 0;
    virtual void recordEvent(const MetadataEvent& event) = 0;
};

// The aggregator slot that a storage shares with its SQL readers, its SQL writer and its cacheable
// readers: replaced at any time, read by every report. Without an aggregator the work just runs.
// Thread-safe: all methods.
class MetadataMetricsReporter {
public:
    void setAggregator(std::shared_ptr<MetadataMetricsAggregator> aggregator) { m_aggregator.store(std::move(aggregator)); }

    // Runs `work` (answering an expected) as the timed action; the marker collects its failure or success.
    template <typename Work>
    auto timed(MetadataAction::Kind kind, const std::optional<MetadataUsageContext>& context, const std::string& value,
               const Work& work) const -> decltype(work())
    {
        auto aggregator = m_aggregator.load();
        if (!aggregator)
            return work();
        auto marker = aggregator->startAction(MetadataAction{kind, context, value});
        auto result = work();
        if (marker && marker->onCollect)
            marker->onCollect(result ? MetadataActionStatus{} : MetadataActionStatus{result.error()});
        return result;
    }
    void event(MetadataEvent::Kind kind, const std::string& path) const
    {
        if (auto aggregator = m_aggregator.load())
            aggregator->recordEvent(MetadataEvent{kind, path});
    }

private:
    std::atomic<std::shared_ptr<MetadataMetricsAggregator>> m_aggregator;
};
