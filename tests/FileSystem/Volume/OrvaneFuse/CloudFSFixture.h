// The cloud file system over the fake cloud: a metadata database and a cache folder in a temporary
// folder, the real providers, read path and file-system manager, and a recording upload engine.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <set>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "Common/FileManager/DKFileManager.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/ReadPath/Cache/ListingChangesDelegate.h"
#include "FileSystem/ReadPath/Download/DownloadChunkSizeSpecifier.h"
#include "FileSystem/ReadPath/Download/OVDownloadGatewayBuilder.h"
#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"
#include "FileSystem/Volume/OrvaneFuse/DKCloudVFS.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"

// Records every hand-over; a handed-over path counts as uploading until the test finishes it.
class RecordingUploading final : public OrvaneFuseUploading {
public:
    struct Upload {
        std::string path;
        std::string contents;
        std::optional<std::string> replacedEntryId;
        std::filesystem::path localPath;  // the copy the engine prepares the upload from
    };
    void uploadFileAtPath(const std::string& path, const std::filesystem::path& localPath,
                          const std::optional<std::string>& replacedEntryId) override
    {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(m_mutex);
            hook = m_beforeUpload;
        }
        if (hook)
            hook(path);
        std::ifstream file(localPath, std::ios::binary);
        std::string contents{std::istreambuf_iterator<char>(file), {}};
        std::lock_guard lock(m_mutex);
        m_uploads.push_back({path, contents, replacedEntryId, localPath});
        m_inProgress.insert(Unicode::lowercased(path));
        m_steps.push_back("upload " + path);
    }
    bool isUploadInProgressAtPath(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        return m_inProgress.contains(Unicode::lowercased(path));
    }
    // The notes a restart would hand over (written files whose release has not come).
    Status keepWrittenFileAtPath(const std::string& path, const std::optional<std::string>&) override
    {
        std::lock_guard lock(m_mutex);
        m_notes.insert(path);
        return {};
    }
    // A note begun ahead is kept only once someone waits for it: what must wait for it shows.
    KeptNote beginKeepingWrittenFileAtPath(const std::string& path, const std::optional<std::string>&) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_begun.push_back(path);
        }
        return [this, path, kept = std::make_shared<std::once_flag>()] {
            std::call_once(*kept, [&] {
                std::lock_guard lock(m_mutex);
                m_notes.insert(path);
                m_steps.push_back("kept " + path);
            });
        };
    }
    std::vector<std::string> begun()
    {
        std::lock_guard lock(m_mutex);
        return m_begun;
    }
    // The notes kept and the hand-overs, in their order.
    std::vector<std::string> steps()
    {
        std::lock_guard lock(m_mutex);
        return m_steps;
    }
    void forgetWrittenFileAtPath(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        m_notes.erase(path);
    }
    std::set<std::string> notes()
    {
        std::lock_guard lock(m_mutex);
        return m_notes;
    }
    bool isUploadInProgressAtOrBelowPath(const std::string& path) override
    {
        auto folder = Unicode::lowercased(path) + "/";
        std::lock_guard lock(m_mutex);
        for (const auto& key : m_inProgress)
            if (key + "/" == folder || key.starts_with(folder))
                return true;
        return false;
    }
    void cancelUploadWithPath(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        m_cancelled.push_back(path);
        m_inProgress.erase(Unicode::lowercased(path));
    }
    void moveUpload(const std::string& source, const std::string& destination, FileSystemItemType) override
    {
        std::lock_guard lock(m_mutex);
        m_moved.emplace_back(source, destination);
        if (m_inProgress.erase(Unicode::lowercased(source)))
            m_inProgress.insert(Unicode::lowercased(destination));
    }
    void noteLocalRename(const std::string& source, const std::string& destination) override
    {
        std::function<void(const std::string&, const std::string&)> hook;
        {
            std::lock_guard lock(m_mutex);
            m_steps.push_back("renamed locally " + source + " " + destination);
            hook = m_onLocalRename;
        }
        if (hook)
            hook(source, destination);
    }
    // Runs on the renaming thread as a local rename is noted.
    void setOnLocalRename(std::function<void(const std::string& source, const std::string& destination)> hook)
    {
        std::lock_guard lock(m_mutex);
        m_onLocalRename = std::move(hook);
    }
    void pauseUploads() override { ++m_pauses; }
    void resumeUploads() override { ++m_resumes; }

    std::vector<Upload> uploads()
    {
        std::lock_guard lock(m_mutex);
        return m_uploads;
    }
    std::vector<std::string> cancelled()
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }
    void finish(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        m_inProgress.erase(Unicode::lowercased(path));
    }
    // Runs on the releasing thread as a hand-over reaches the engine, before the engine knows the upload
    // (a test may hold the release there).
    void setBeforeUpload(std::function<void(const std::string& path)> hook)
    {
        std::lock_guard lock(m_mutex);
        m_beforeUpload = std::move(hook);
    }
    std::atomic<int> m_pauses{0};
    std::atomic<int> m_resumes{0};

private:
    std::mutex m_mutex;
    std::vector<Upload> m_uploads;
    std::set<std::string> m_inProgress;
    std::set<std::string> m_notes;
    std::vector<std::string> m_begun;
    std::vector<std::string> m_steps;
    std::vector<std::string> m_cancelled;
    std::vector<std::pair<std::string, std::string>> m_moved;
    std::function<void(const std::string&)> m_beforeUpload;
    std::function<void(const std::string&, const std::string&)> m_onLocalRename;
};

class CloudFSFixture : public CloudFixture {
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_cachePath = m_dir / ".Cache";
        std::filesystem::create_directories(m_dir / "root/Private");
        writeCloudFile("Docs/Sub/deep.txt", "deep");
        m_cloud->rescan();
        // As the daemon composes them: the listing leaves open files alone and hands lost and changed
        // files to the change delegate and the metadata refresher, which ask the cloud file system whether
        // a local copy is in use.
        auto inUse = [this](const std::string& path) {
            auto fuse = m_fuseForCache.load();
            return fuse && fuse->isCacheCopyInUse(path);
        };
        m_localCache = DKLocalCacheFolderManager::localCacheFolderManager(m_cachePath, {}, std::make_shared<DKFileManager>(),
                                                                          nullptr, nullptr);
        m_refresher = std::make_shared<DKMetadataRefresher>(DKMetadataRefresher::Collaborators{
            m_storage.get(), m_handles, inUse, m_localCache, m_syncTimes, m_downloadedShared});
        m_listingChanges = std::make_unique<ListingChangesDelegate>(ListingChangesDelegate::Collaborators{
            nullptr, m_storage.get(), m_downloadedShared, m_refresher, m_localCache, inUse,
            [this](const std::string& folder) {
                auto fuse = m_fuseForCache.load();
                return fuse && fuse->isCacheCopyInUseAtOrBelow(folder);
            },
            nullptr, m_syncTimes});
        m_listing = std::make_unique<DKListingDataProvider>(DKListingDataProvider::Dependencies{
            *m_api, *m_storage, "owner", "/", m_listingChanges.get(), &m_container, m_handles.get(), {}});
        m_attributes = std::make_unique<DKAttributesDataProvider>(
            *m_storage, m_cachePath,
            DKAttributesDataProvider::Hooks{[this](const std::string& path) {
                                                std::optional<Error> error;
                                                auto slash = path.find_last_of('/');
                                                return m_listing->contentsOfDirectoryAtPath(slash == 0 ? "/" : path.substr(0, slash), error).has_value();
                                            },
                                            nullptr});
        auto readPath = OVDownloadGatewayBuilder::downloadGateway(DownloadChunkSizeSpecifier::kChunkSize, std::make_shared<DownloadChunkSizeSpecifier>(), m_cachePath, m_backend, *m_storage, m_downloaded, [this](const std::string& path) {
            auto fuse = m_fuseForCache.load();
            return fuse && fuse->isCacheCopyInUse(path);
        });
        ASSERT_TRUE(readPath) << readPath.error().message;
        m_readPath = std::move(*readPath);
        m_readPath.readManager->setListingDataProvider(m_listing.get());
        m_manager = std::make_unique<OrvaneFSManager>(*m_api, *m_storage, m_downloaded, m_readPath.readManager, m_cachePath);
        m_uploading = std::make_shared<RecordingUploading>();
        OrvaneFuse::Collaborators collaborators{
            *m_listing, *m_attributes, *m_storage, *m_manager, m_downloaded, m_cachePath, "owner", "/", &m_container,
            nullptr, m_uploading, nullptr, nullptr,
            [this](OrvaneFuse::Alert alert, const std::string& path, const std::string&) {
                std::lock_guard lock(m_alertsMutex);
                m_alerts.emplace_back(alert, path);
            },
            nullptr, nullptr, nullptr, {}, nullptr, nullptr, {}, m_handles, m_syncTimes, m_refresher};
        if (m_missingNameLifetime)
            collaborators.missingNameLifetime = *m_missingNameLifetime;
        m_sampleAttributeFiles = std::make_shared<DKSampleAttributeFiles>(m_dir / "Samples");
        collaborators.sampleAttributeFiles = m_sampleAttributeFiles;
        collaborators.subscribedPaths = m_subscribedPaths;
        collaborators.refreshFolder = [this](const std::string& folder, std::chrono::milliseconds delay) {
            std::lock_guard lock(m_alertsMutex);
            m_refreshedFolders.emplace_back(folder, delay);
        };
        // As the daemon has it, with retries a few milliseconds apart.
        if (m_checkVersionsOnOpen)
            collaborators.requesterFactory = std::make_shared<OVRequesterFactory>(m_backend, std::chrono::milliseconds(5));
        m_fuse = std::make_shared<OrvaneFuse>(std::move(collaborators));
        m_fuseForCache = m_fuse.get();
        m_readPath.chunkCacheSpace->setGiveUpCopy([this](const std::string& path, const std::function<bool()>& remove) {
            auto fuse = m_fuseForCache.load();
            return fuse && fuse->giveUpCacheCopy(path, remove);
        });
        m_readPath.downloadedFilesStorage->setReplaceCopy([this](const std::string& path, const std::function<bool()>& replace) {
            auto fuse = m_fuseForCache.load();
            return fuse ? fuse->replaceUnusedCacheCopy(path, replace) : replace();
        });
    }
    void TearDown() override
    {
        m_fuseForCache = nullptr;
        m_fuse.reset();
        m_manager.reset();
        m_readPath = {};
        m_attributes.reset();
        m_listing.reset();
        m_listingChanges.reset();
        m_refresher.reset();
        CloudFixture::TearDown();
    }
    std::string cloudFile(const std::string& relative)
    {
        std::ifstream file(m_dir / "root" / relative, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(file), {}};
    }
    std::string localFile(const std::string& relative)
    {
        std::ifstream file(m_cachePath / relative, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(file), {}};
    }
    static mode_t modeOf(const std::filesystem::path& path)
    {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }

    std::filesystem::path m_cachePath;
    DKHierarchyPathDeleteContainer m_container;
    // Shared with the metadata refresher and the change delegate, which hold it as the daemon's do.
    std::shared_ptr<InMemoryDownloadedFilesDataProvider> m_downloadedShared = std::make_shared<InMemoryDownloadedFilesDataProvider>();
    InMemoryDownloadedFilesDataProvider& m_downloaded = *m_downloadedShared;
    std::shared_ptr<FileHandleProvider> m_handles = std::make_shared<FileHandleProvider>(FileHandleProvider::make());
    // The clock of the files' last opens and releases, which a test may move forward.
    std::atomic<long> m_syncClockSkewSeconds{0};
    std::shared_ptr<DKFileSynchronizationTimeProvider> m_syncTimes = std::make_shared<DKFileSynchronizationTimeProvider>(
        [this] { return std::chrono::system_clock::now() + std::chrono::seconds(m_syncClockSkewSeconds.load()); });
    std::shared_ptr<DKLocalCacheFolderManager> m_localCache;
    std::shared_ptr<DKMetadataRefresher> m_refresher;
    std::unique_ptr<ListingChangesDelegate> m_listingChanges;
    std::unique_ptr<DKListingDataProvider> m_listing;
    std::unique_ptr<DKAttributesDataProvider> m_attributes;
    ReadPath m_readPath;
    std::unique_ptr<OrvaneFSManager> m_manager;
    std::shared_ptr<RecordingUploading> m_uploading;
    // How long the file system remembers a name found missing; none: its own default.
    std::optional<std::chrono::milliseconds> m_missingNameLifetime;
    // Kept in the test's folder, beside the cache folder, as the daemon keeps them on the local copies' disk.
    std::shared_ptr<DKSampleAttributeFiles> m_sampleAttributeFiles;
    // Whether the first open of a file closed for a while asks the cloud for its version (set by a derived
    // fixture's constructor).
    bool m_checkVersionsOnOpen = false;
    std::shared_ptr<OrvaneFuse> m_fuse;
    std::atomic<OrvaneFuse*> m_fuseForCache{nullptr};
    std::mutex m_alertsMutex;
    std::vector<std::pair<OrvaneFuse::Alert, std::string>> m_alerts;
    // The drive's offline folders (none until a test updates them) and the folders the file system asked
    // to refresh, with the delay (under m_alertsMutex).
    std::shared_ptr<DKSubscribedPaths> m_subscribedPaths = std::make_shared<DKSubscribedPaths>();
    std::vector<std::pair<std::string, std::chrono::milliseconds>> m_refreshedFolders;
};
