// Moves files freshly uploaded through the volume from the drive's cloud cache into the desktop-sync
// (offline) tree, so an offline folder shows what was just uploaded. Every file error is ignored: an item
// that cannot be moved stays in the cache, and its record is dropped all the same.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The recorded uploads of a folder (the listing data provider keeps them under its own lock).
class DKUploadedPathsProviding {
public:
    virtual ~DKUploadedPathsProviding() = default;
    // The item paths recorded as uploaded in the folder (relative to both roots), in order.
    virtual std::vector<std::string> uploadPathsForPath(const std::string& folderPath) = 0;
    virtual void removeUploadForPath(const std::string& path) = 0;
};

// Runs on the thread of the listing that calls it. Two listings of one folder at once are harmless: the
// second finds no source.
class DKDesktopSyncVFSFileUpdater {
public:
    DKDesktopSyncVFSFileUpdater(std::filesystem::path cloudCachePath, std::filesystem::path desktopSyncCachePath,
                                std::shared_ptr<DKUploadedPathsProviding> listingDataProvider);

    // Each recorded upload of the folder: updateFileForPath, then the record is removed.
    void updateFilesForPath(const std::string& folderPath);
    // Replaces the offline copy with the cache copy when the cache copy exists.
    void updateFileForPath(const std::string& path);

private:
    std::filesystem::path joined(const std::filesystem::path& root, const std::string& path) const;

    // Set once in the constructor.
    std::filesystem::path m_cloudCachePath;
    std::filesystem::path m_desktopSyncCachePath;
    std::shared_ptr<DKUploadedPathsProviding> m_listingDataProvider;
};
