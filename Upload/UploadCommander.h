// The host's command facade: each operation puts its paths into precomposed form, checks them, builds
// one command and performs it on the caller's thread. Failures are logged, never thrown.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CQRS/CommandDispatcher.h"
#include "Upload/FileAttributes.h"
#include "Upload/UploadHostInterfaces.h"
#include "Upload/UploadResult.h"

namespace upload {

// Made by the gateway only. Thread-safe: all methods (commands run on the caller's thread).
class UploadCommander {
public:
    UploadCommander(cqrs::CommandDispatcherPtr commandDispatcher, std::shared_ptr<OVUploadLogger> logger)
        : m_commandDispatcher(std::move(commandDispatcher)), m_logger(std::move(logger)) {}

    // Starts the upload of the file written at the cloud path; answers the new upload's entity id, or
    // none when the path is refused or the command failed.
    // `sourceFile` is the local file handed over, when known: only that file is copied for the upload.
    std::optional<std::string> upload(const std::string& path, const std::optional<std::string>& groupId,
                                      const std::optional<std::string>& entryId,
                                      const std::optional<LocalFileIdentity>& sourceFile = std::nullopt);
    void retryUpload(const std::string& path);
    void cancelUpload(const std::string& path, CancelUploadOptions options);
    void pauseUploads();
    void resumeUploads();
    void removeFile(const std::string& path);
    // Like removeFile, for a file that took a temporary name: what its running request makes in the cloud
    // stays there (the temporary name's copy may take the name back).
    void hideFile(const std::string& path);
    void moveFile(const std::string& source, const std::string& destination);
    void moveDirectory(const std::string& source, const std::string& destination);
    void migrateFile(const std::string& path);

private:
    // The NFC form of a path that passes the checks, or none (logged with the operation's message).
    std::optional<std::string> checkedPath(const std::string& path, const char* message);
    bool perform(cqrs::CommandPtr command, const char* message);

    // Set once in the constructor.
    cqrs::CommandDispatcherPtr m_commandDispatcher;
    std::shared_ptr<OVUploadLogger> m_logger;
};

}  // namespace upload
