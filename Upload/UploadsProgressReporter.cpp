// The host's upload-list progress.
#include "Upload/UploadsProgressReporter.h"

#include <algorithm>
#include <vector>

namespace upload {
namespace {

// Batches row changes and hands them over when the engine asks. A RowObserver on each of the three
// repositories passes a saved or removed row to saved() or removed(), which file it in the updated
// or removed map of its list on the notifier queue and then tell the engine there is progress.
// When the engine calls the payload consumer set in create(), makePayload() runs on that same
// queue, turns the maps into JSON and empties them. reportInitialProgress() goes another way: it
// reads two repositories directly and leaves the maps alone.
template <class Row>
class RowObserver {
public:
    using Repository = cqrs::AnyRepository<Row>;
    explicit RowObserver(std::weak_ptr<UploadsProgressReporter> reporter) : m_reporter(std::move(reporter)) {}
    void didSaveEntity(Repository&, const Row& row)
    {
        if (auto reporter = m_reporter.lock())
            reporter->saved(row);
    }
    void didRemoveEntity(Repository&, const Row& row)
    {
        if (auto reporter = m_reporter.lock())
            reporter->removed(row);
    }

private:
    std::weak_ptr<UploadsProgressReporter> m_reporter;
};

nlohmann::json recentJson(const RecentUpload& row)
{
    return {{"path", row.path}, {"timestamp", secondsSince1970(row.timestamp)}, {"entryId", row.entryId}};
}

nlohmann::json skippedJson(const SkippedFile& row)
{
    return {{"path", row.path}, {"skip_reason", toString(row.reason)}, {"timestamp", secondsSince1970(row.timestamp)}};
}

// Oldest first. Rows with equal timestamps keep the order they came in: in makePayload() that is
// the maps' key order, in reportInitialProgress() the order of findAll().
template <class Row>
std::vector<Row> byTimestamp(std::vector<Row> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.timestamp < b.timestamp; });
    return rows;
}

// The key only finds the entry; the host gets the path as the row spelled it. Starting from
// array() gives [] rather than null when nothing was removed.
template <class Map>
nlohmann::json removedList(const Map& removed)
{
    auto list = nlohmann::json::array();
    for (const auto& [key, path] : removed)
        list.push_back(path);
    return list;
}

}  // namespace

std::shared_ptr<UploadsProgressReporter> UploadsProgressReporter::create(std::shared_ptr<OVUploadsProgressReporterEngine> engine,
                                                                         std::shared_ptr<SkippedRepository> skipped,
                                                                         std::shared_ptr<RecentRepository> recent,
                                                                         std::shared_ptr<UploadingRepository> uploading,
                                                                         DispatchQueuePtr notifierQueue)
{
    // The constructor is private, so make_shared cannot call it. The shared_ptr must exist before
    // the first observer is registered, because saved() and removed() call shared_from_this().
    std::shared_ptr<UploadsProgressReporter> reporter(new UploadsProgressReporter());
    reporter->m_engine = std::move(engine);
    reporter->m_skipped = skipped;
    reporter->m_recent = recent;
    reporter->m_notifierQueue = std::move(notifierQueue);
    // The observers and the payload consumer hold the reporter weakly: it owns the engine and two
    // of the repositories, so a strong reference back would form a cycle.
    std::weak_ptr<UploadsProgressReporter> weak = reporter;
    skipped->registerObserver(std::make_shared<RowObserver<SkippedFile>>(weak));
    recent->registerObserver(std::make_shared<RowObserver<RecentUpload>>(weak));
    uploading->registerObserver(std::make_shared<RowObserver<UploadingFile>>(weak));
    reporter->m_engine->setPayloadConsumer([weak]() -> nlohmann::json {
        auto strong = weak.lock();
        if (!strong)
            return nlohmann::json::object();
        nlohmann::json payload;
        strong->m_notifierQueue->sync([&] { payload = strong->makePayload(); });
        return payload;
    });
    return reporter;
}

template <class Row>
void UploadsProgressReporter::saved(const Row& row)
{
    auto self = shared_from_this();
    // The block has its own copy of the row and a strong reference to the reporter, so it does not
    // depend on the caller's. A key is in at most one map of its list and the last change wins: a
    // file saved with 10 bytes sent, then with 50, is one entry with 50.
    m_notifierQueue->async([self, row] {
        auto key = row.id();
        if constexpr (std::is_same_v<Row, SkippedFile>) {
            self->m_removedSkipped.erase(key);
            self->m_updatedSkipped[key] = row;
        } else if constexpr (std::is_same_v<Row, RecentUpload>) {
            self->m_removedRecent.erase(key);
            self->m_updatedRecent[key] = row;
        } else {
            self->m_removedUploading.erase(key);
            self->m_updatedUploading[key] = row;
        }
    });
    // Comes after the async call, so that a payload request prompted by this report queues behind
    // the change.
    m_engine->reportProgress();
}

template <class Row>
void UploadsProgressReporter::removed(const Row& row)
{
    auto self = shared_from_this();
    m_notifierQueue->async([self, row] {
        auto key = row.id();
        if constexpr (std::is_same_v<Row, SkippedFile>) {
            // The pending update is dropped and only the path is kept. A row both saved and
            // removed between two reports is still listed as removed.
            self->m_updatedSkipped.erase(key);
            self->m_removedSkipped[key] = row.path;
        } else if constexpr (std::is_same_v<Row, RecentUpload>) {
            self->m_updatedRecent.erase(key);
            self->m_removedRecent[key] = row.path;
        } else {
            self->m_updatedUploading.erase(key);
            self->m_removedUploading[key] = row.path;
        }
    });
    m_engine->reportProgress();
}

// The template bodies are in this file, so other source files can link only to the row types
// instantiated here.
template void UploadsProgressReporter::saved<SkippedFile>(const SkippedFile&);
template void UploadsProgressReporter::saved<RecentUpload>(const RecentUpload&);
template void UploadsProgressReporter::saved<UploadingFile>(const UploadingFile&);
template void UploadsProgressReporter::removed<SkippedFile>(const SkippedFile&);
template void UploadsProgressReporter::removed<RecentUpload>(const RecentUpload&);
template void UploadsProgressReporter::removed<UploadingFile>(const UploadingFile&);

nlohmann::json UploadsProgressReporter::makePayload()
{
    std::vector<RecentUpload> recent;
    for (const auto& [key, row] : m_updatedRecent)
        recent.push_back(row);
    std::vector<SkippedFile> skipped;
    for (const auto& [key, row] : m_updatedSkipped)
        skipped.push_back(row);
    auto recentList = nlohmann::json::array();
    for (const auto& row : byTimestamp(std::move(recent)))
        recentList.push_back(recentJson(row));
    auto skippedList = nlohmann::json::array();
    for (const auto& row : byTimestamp(std::move(skipped)))
        skippedList.push_back(skippedJson(row));
    auto uploadingList = nlohmann::json::array();
    // Not sorted by time: uploads come in the key order of the map.
    for (const auto& [key, row] : m_updatedUploading)
        uploadingList.push_back({{"path", row.path}, {"status", toString(row.status)}, {"bytesToSend", row.bytesToSend},
                                 {"bytesSent", row.bytesSent}});
    nlohmann::json payload = {
        {"skippedFiles", {{"updated", skippedList}, {"removed", removedList(m_removedSkipped)}}},
        {"recentlyUploaded", {{"updated", recentList}, {"removed", removedList(m_removedRecent)}}},
        {"uploadingFiles", {{"updated", uploadingList}, {"removed", removedList(m_removedUploading)}}},
    };
    // Each change is handed out once: a second call with nothing in between gives the same three
    // sections with empty lists.
    m_updatedSkipped.clear(), m_updatedRecent.clear(), m_updatedUploading.clear();
    m_removedSkipped.clear(), m_removedRecent.clear(), m_removedUploading.clear();
    return payload;
}

void UploadsProgressReporter::reportInitialProgress()
{
    // A read without a result counts as an empty list, so the initial report is sent all the same.
    auto recentRows = m_recent->findAll().value_or(std::vector<RecentUpload>{});
    auto skippedRows = m_skipped->findAll().value_or(std::vector<SkippedFile>{});
    auto recentList = nlohmann::json::array();
    for (const auto& row : byTimestamp(std::move(recentRows)))
        recentList.push_back(recentJson(row));
    auto skippedList = nlohmann::json::array();
    for (const auto& row : byTimestamp(std::move(skippedRows)))
        skippedList.push_back(skippedJson(row));
    m_engine->reportInitialProgress({{"recentlyUploaded", recentList}, {"skippedFiles", skippedList}});
}

}  // namespace upload
