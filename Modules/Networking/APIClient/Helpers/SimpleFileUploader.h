// Sends a request whose body is a file or a block of bytes, exactly as given, on the backend's upload
// session, and reports one success (with the response body) or one failure.
#pragma once

#include <filesystem>
#include <memory>
#include <set>

#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Modules/Networking/APIClient/Helpers/NetworkingContainer.h"
#include "Modules/Networking/APIClient/Helpers/ProgressHandler.h"

// Thread-safe: all methods. Success and failure run on the global queue; progress on the task's queue
// of the progress handler. Returned tasks are not started. An accepted answer without a body succeeds
// with empty bytes, for files and for bytes alike.
class SimpleFileUploader {
public:
    SimpleFileUploader(std::shared_ptr<NetworkingContainer> networking, std::shared_ptr<ProgressHandler> progressHandler,
                       std::set<int> acceptableStatusCodes);

    URLSessionTaskPtr upload(const URLRequest& request, const std::filesystem::path& file,
                             BackendCallbacks::UploadProgress progress, BackendCallbacks::MetadataSuccess success,
                             BackendCallbacks::Failure failure);
    URLSessionTaskPtr upload(const URLRequest& request, Bytes data, BackendCallbacks::UploadProgress progress,
                             BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure);

private:
    void registerTask(const URLSessionTaskPtr& task, BackendCallbacks::UploadProgress progress,
                      BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure);

    // Set once in the constructor.
    const std::shared_ptr<NetworkingContainer> m_networking;
    const std::shared_ptr<ProgressHandler> m_progressHandler;
    const std::set<int> m_acceptableStatusCodes;
};
