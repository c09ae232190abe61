/*
 * Carries pending uploads from the old database into the new upload engine's form. Each record's
 * version file is located, copied into the local cache if absent there, and returned as a FileDTO.
 * Records are removed from the database's upload cache as they are handled, so the caller has to
 * keep the returned list.
 */
#include "FileSystem/Transfers/Upload/DKLegacyUploadDataProvider.h"

DKLegacyUploadDataProvider::DKLegacyUploadDataProvider(std::filesystem::path localCache, std::filesystem::path uploadCache,
                                                       std::optional<std::filesystem::path> deprecatedUploadCache,
                                                       std::shared_ptr<OrvaneDriveDb> orvaneDriveDb,
                                                       std::shared_ptr<Logger> logger)
    : m_localCache(std::move(localCache)), m_uploadCache(std::move(uploadCache)),
      m_deprecatedUploadCache(std::move(deprecatedUploadCache)), m_orvaneDriveDb(std::move(orvaneDriveDb)),
      m_logger(std::move(logger))
{
}

std::vector<upload::FileDTO> DKLegacyUploadDataProvider::fetchLegacyUploadData()
{
    std::vector<upload::FileDTO> result;
    if (!m_orvaneDriveDb)
        return result;
    auto records = m_orvaneDriveDb->getAllFilesToUpload();
    if (!records)
        return result;
    // Passing an error code keeps the file system calls from throwing on disk errors, so one bad
    // record does not stop the rest.
    std::error_code code;
    for (const auto& record : *records) {
        const std::string storedVersion = record.currentVersion().value_or("");
        std::string versionPath = storedVersion;
        if (m_deprecatedUploadCache && !m_deprecatedUploadCache->empty()) {
            const std::string deprecated = m_deprecatedUploadCache->string();
            // The path is rewritten only when the file is no longer at its old place.
            if (versionPath.starts_with(deprecated) && !std::filesystem::exists(versionPath, code)) {
                const std::string current = m_uploadCache.string();
                // The search resumes after the inserted text. With "/old" replaced by "/old/new",
                // it continues at position 8 and does not match its own replacement again.
                for (auto at = versionPath.find(deprecated); at != std::string::npos;
                     at = versionPath.find(deprecated, at + current.size()))
                    versionPath.replace(at, deprecated.size(), current);
            }
        }
        if (!versionPath.empty() && std::filesystem::is_regular_file(versionPath, code)) {
            const std::string cloudPath = record.m_path.value_or("");
            // relative_path drops the leading slash; joining with an absolute path would discard
            // m_localCache and yield the cloud path itself.
            auto cached = m_localCache / std::filesystem::path(cloudPath).relative_path();
            if (!cloudPath.empty() && !std::filesystem::exists(cached, code)) {
                std::filesystem::create_directories(cached.parent_path(), code);
                std::filesystem::copy_file(versionPath, cached, code);
            }
            upload::FileDTO file;
            file.groupId = record.m_groupID;
            file.entryId = record.m_entryID.value_or("");
            file.path = cloudPath;
            file.versionPath = versionPath;
            file.modificationDate = record.m_modifiedDate;
            file.size = record.m_size;
            result.push_back(std::move(file));
        } else if (m_logger) {
            m_logger->error("File for legacy upload not found", {{"path", versionPath}});
        }
        // Runs for missing files too, so they are logged once and not kept pending. It passes the
        // stored version, not the rewritten path.
        m_orvaneDriveDb->removeFileVersionFromUploadCache(record.m_currentVersion.value_or(""));
    }
    return result;
}
