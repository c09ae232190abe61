// Copies the file the user wrote into the upload cache as a version file of its own
// ("<upload cache>/<cloud parent>/<entity id>/<name>"), after the parent and contents pre-checks, and
// reports the outcome; a while later it settles the modification date the upload carries, asks the
// throttlers for a delay and reports the upload ready. It also waits out the delays the versioning
// policy asks for. A copy that failed for lack of space is reported, and so is the room once the upload
// cache's disk has it again (ReportUploadCacheRoomCommand): the versioning policy, which knows what became
// of the upload meanwhile, prepares the file again.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "CQRS/Worker.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Upload/UploadHostInterfaces.h"
#include "Upload/UploadValidation.h"

namespace upload {

// The source and version paths of an upload; fails unless both stay under their roots.
struct UploadLocalPaths {
    std::string sourcePath;
    std::string versionPath;
};
Expected<UploadLocalPaths> uploadLocalPaths(const std::string& cachePath, const std::string& uploadCachePath,
                                            const std::string& entityId, const std::string& cloudPath);

// A worker lives for one command; its timed steps run on the shared preparation queue and hold their
// own references, not the worker.
class UploadPreparationWorker final : public cqrs::Worker {
public:
    static constexpr std::chrono::milliseconds kReadinessDelay{3000};  // lets a file settle after it was closed
    static constexpr std::chrono::milliseconds kRoomCheckInterval{5000};  // a full disk is looked at again this often
    static constexpr std::uint64_t kRoomToSpare = 1 << 20;  // bytes past the file's size: its folder, the engine's databases

    UploadPreparationWorker(std::shared_ptr<OVUploadFileManagerProtocol> fileManager, std::string cachePath,
                            std::string uploadCachePath, std::shared_ptr<UploadValidator> prevalidator,
                            std::shared_ptr<UploadThrottler> throttler, DispatchQueuePtr queue,
                            std::chrono::milliseconds readinessDelay = kReadinessDelay,
                            std::chrono::milliseconds roomCheckInterval = kRoomCheckInterval)
        : m_fileManager(std::move(fileManager)), m_cachePath(std::move(cachePath)), m_uploadCachePath(std::move(uploadCachePath)),
          m_prevalidator(std::move(prevalidator)), m_throttler(std::move(throttler)), m_queue(std::move(queue)),
          m_readinessDelay(readinessDelay), m_roomCheckInterval(roomCheckInterval) {}

    void handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion) override;

private:
    // Set once in the constructor.
    std::shared_ptr<OVUploadFileManagerProtocol> m_fileManager;
    std::string m_cachePath;
    std::string m_uploadCachePath;
    std::shared_ptr<UploadValidator> m_prevalidator;
    std::shared_ptr<UploadThrottler> m_throttler;
    DispatchQueuePtr m_queue;
    std::chrono::milliseconds m_readinessDelay;
    std::chrono::milliseconds m_roomCheckInterval;
};

}  // namespace upload
