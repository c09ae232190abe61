// Collects every change of the skipped, recently uploaded and uploading lists since the last report and
// hands them to the host's progress-reporter engine when it asks; sends the full recent and skipped
// lists once as the initial progress.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "CQRS/ObservableRepository.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Upload/UploadHostInterfaces.h"

namespace upload {

// Queue: the change records are touched only on the notifier queue ("com.orvane.uploadProgressReporter").
class UploadsProgressReporter : public std::enable_shared_from_this<UploadsProgressReporter> {
public:
    using SkippedRepository = cqrs::ObservableRepository<cqrs::AnyRepository<SkippedFile>>;
    using RecentRepository = cqrs::ObservableRepository<cqrs::AnyRepository<RecentUpload>>;
    using UploadingRepository = cqrs::ObservableRepository<cqrs::AnyRepository<UploadingFile>>;

    static std::shared_ptr<UploadsProgressReporter> create(std::shared_ptr<OVUploadsProgressReporterEngine> engine,
                                                           std::shared_ptr<SkippedRepository> skipped,
                                                           std::shared_ptr<RecentRepository> recent,
                                                           std::shared_ptr<UploadingRepository> uploading,
                                                           DispatchQueuePtr notifierQueue);
    void reportInitialProgress();
    // The changes since the previous call; on the notifier queue.
    nlohmann::json makePayload();

    // Row changes, from the projectors' queues.
    template <class Row>
    void saved(const Row& row);
    template <class Row>
    void removed(const Row& row);

private:
    UploadsProgressReporter() = default;

    // Set once in create().
    std::shared_ptr<OVUploadsProgressReporterEngine> m_engine;
    std::shared_ptr<SkippedRepository> m_skipped;
    std::shared_ptr<RecentRepository> m_recent;
    DispatchQueuePtr m_notifierQueue;
    // On m_notifierQueue only; keyed by the lower-cased path.
    std::map<std::string, SkippedFile> m_updatedSkipped;
    std::map<std::string, RecentUpload> m_updatedRecent;
    std::map<std::string, UploadingFile> m_updatedUploading;
    std::map<std::string, std::string> m_removedSkipped;
    std::map<std::string, std::string> m_removedRecent;
    std::map<std::string, std::string> m_removedUploading;
};

}  // namespace upload
