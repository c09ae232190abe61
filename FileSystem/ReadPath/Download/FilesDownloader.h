// The download engine's whole-file downloader over a backend: one streamed download of the file's
// content request, its pieces handed on in order.
#pragma once

#include <memory>

#include "Modules/Download/Public/DownloadInterfaces.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Thread-safe: holds only the backend. Pieces and the completion run on the backend's queues.
class FilesDownloader final : public download::FileDownloader {
public:
    explicit FilesDownloader(std::shared_ptr<OVBackendService> backend) : m_backend(std::move(backend)) {}

    std::shared_ptr<download::TransferTask> download(const std::string& path, const std::string& entryId,
                                                     std::function<void(const std::string&)> dataHandler,
                                                     std::function<void(Status)> completion) override;

private:
    const std::shared_ptr<OVBackendService> m_backend;
};
