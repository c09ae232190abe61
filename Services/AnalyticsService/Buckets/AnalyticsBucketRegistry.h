// The buckets written to their archive files at the last shutdown, so that the next start loads exactly
// those again: a list of bucket ids in memory and in "registry.archive" (a binary property list, written
// atomically at shutdown, read and deleted at start-up).
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "Services/AnalyticsService/Buckets/BucketId.h"
#include "Platform/Dispatch/Mutex.h"

class AnalyticsEventRouter;
class AnalyticsEventCoder;
class Logger;

// Owner: the facade's set-up (std::shared_ptr), shared by the router and both pipelines. Thread-safe: all
// methods; m_mutex guards the list only, never file work.
class AnalyticsBucketRegistry {
public:
    explicit AnalyticsBucketRegistry(std::filesystem::path eventsFolder);

    // Replaces the list with the file's ids. No file: the list stays as it is. A file of the older form
    // (event types, with "general" entries) is converted and the general bucket's file deleted. Ids whose
    // drive id is not UUID-shaped are dropped (they never name a file).
    [[nodiscard]] Status load();
    // For every listed id: the router's bucket of that id, with its archive file loaded on its queue.
    void restoreBuckets(AnalyticsEventRouter& router, const AnalyticsEventCoder& coder, const std::shared_ptr<Logger>& logger);
    // Empties the list and deletes the file.
    [[nodiscard]] Status clear();
    // Appends the id unless it is listed already.
    void add(const BucketId& id);
    // Writes the list to the file (atomically); writes nothing when the list is empty.
    [[nodiscard]] Status save() const;

    std::size_t count() const;
    std::vector<BucketId> bucketsIds() const;
    const std::filesystem::path& eventsFolder() const { return m_eventsFolder; }

private:
    // Set once in the constructor.
    const std::filesystem::path m_eventsFolder;
    mutable Mutex m_mutex;
    std::vector<BucketId> m_bucketsIds GUARDED_BY(m_mutex);
};
