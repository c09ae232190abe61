/*
 * Checks that a notification is meant for this drive, then turns its name into calls on the upload
 * gateway, its commander and the downloaded-files store. Malformed parameters and unknown names
 * end without a call, not in an exception.
 */
#include "FileSystem/Transfers/Upload/DKUploadGatewayNotificationHandler.h"

namespace {
std::vector<std::string> pathsOf(const nlohmann::json& params)
{
    std::vector<std::string> paths;
    auto found = params.find("paths");
    // A missing or non-array list counts as empty, and entries that are not strings are skipped,
    // so the valid paths still go through.
    if (found == params.end() || !found->is_array())
        return paths;
    for (const auto& path : *found)
        if (path.is_string())
            paths.push_back(path.get<std::string>());
    return paths;
}
}  // namespace

void DKUploadGatewayNotificationHandler::handleNotification(const std::string& name, const nlohmann::json& params)
{
    if (!params.is_object())
        return;
    auto driveId = params.find("driveId");
    if (driveId == params.end() || !driveId->is_string() || driveId->get<std::string>() != m_driveId)
        return;
    if (name == kFetchInitialState) {
        m_uploadGateway.synchronizeInitialState();
    } else if (name == kRetryUpload) {
        for (const auto& path : pathsOf(params))
            m_uploadGateway.commander().retryUpload(path);
    } else if (name == kMigratedFiles) {
        for (const auto& path : pathsOf(params)) {
            m_uploadGateway.commander().migrateFile(path);
            if (m_downloadedFiles)
                m_downloadedFiles->removeDownloadedFileWithPath(path);
        }
    }
}
