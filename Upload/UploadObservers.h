// The observers that tell the host: the data-provider observer (the host's record of uploads), the
// upload-finished observer (the host's finished handler, then removal of the uploaded version copy) and
// the presenter observer (what the user is shown about an outcome).
#pragma once

#include <memory>
#include <set>
#include <string>

#include "CQRS/EventObserver.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Upload/UploadHostInterfaces.h"

namespace upload {

// Queue: "com.orvane.uploadDataProvider".
class UploadDataProviderObserver final : public cqrs::EventObserver {
public:
    explicit UploadDataProviderObserver(std::shared_ptr<OVUploadDataProvider> dataProvider) : m_dataProvider(std::move(dataProvider)) {}
    Status handle(const cqrs::EventPtr& event) override;

private:
    std::shared_ptr<OVUploadDataProvider> m_dataProvider;
};

// Queue: "com.orvane.uploadFinishedObserverQueue". A version copy is removed with its per-upload folder
// only when that folder is named by the upload's entity id and lies inside the upload cache; otherwise
// the file alone goes.
class UploadFinishedObserver final : public cqrs::EventObserver {
public:
    UploadFinishedObserver(std::shared_ptr<ZDUploadFinishedHandler> finishedHandler,
                           std::shared_ptr<OVUploadFileManagerProtocol> fileManager, std::string uploadCachePath)
        : m_finishedHandler(std::move(finishedHandler)), m_fileManager(std::move(fileManager)),
          m_uploadCachePath(std::move(uploadCachePath)) {}
    Status handle(const cqrs::EventPtr& event) override;

    // What to remove for the version copy of the upload: its folder or the file alone.
    static std::string removalPath(const std::string& uploadCachePath, const std::string& entityId, const std::string& versionPath);

private:
    void removeVersion(const std::string& entityId, const std::string& versionPath);

    std::shared_ptr<ZDUploadFinishedHandler> m_finishedHandler;
    std::shared_ptr<OVUploadFileManagerProtocol> m_fileManager;
    std::string m_uploadCachePath;
};

// Turns finished uploads and rejected uploads into the UploadStatus the host presents; events arrive
// on the main queue (or the queue the gateway was given). A throttled extension's notice is shown once
// per path (compared without regard to case) until an upload of that path succeeds; the paths shown
// live on "com.orvane.notification-throttling" only.
class UploadPresenterObserver final : public cqrs::EventObserver {
public:
    UploadPresenterObserver(std::shared_ptr<UploadStatusPresenter> presenter,
                            std::shared_ptr<OVCloudConfigurationProvider> cloudConfigurationProvider);
    Status handle(const cqrs::EventPtr& event) override;

    // The status shown for a failed upload of the cloud path.
    static UploadStatus statusFor(UploadFailureReason reason, const std::string& cloudPath);

private:
    std::shared_ptr<UploadStatusPresenter> m_presenter;
    std::shared_ptr<OVCloudConfigurationProvider> m_cloudConfigurationProvider;
    DispatchQueuePtr m_throttlingQueue;
    // Lower case; touched on m_throttlingQueue only (shared with its queued blocks).
    std::shared_ptr<std::set<std::string>> m_throttledPaths = std::make_shared<std::set<std::string>>();
};

}  // namespace upload
