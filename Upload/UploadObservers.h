// The observers that tell the host: the data-provider observer (the host's record of uploads) and the
// upload-finished observer (the host's finished handler, then removal of the uploaded version copy).
#pragma once

#include <memory>
#include <string>

#include "CQRS/EventObserver.h"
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

}  // namespace upload
