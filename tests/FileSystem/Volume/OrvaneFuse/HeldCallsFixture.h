// The cloud file system as the daemon builds it, over the fake cloud, for a service that stalls: the
// file-system calls wait kRequestTimeout for the service, removals go to the batched deletes (a short
// wait), and the user's rights and the version of a file opened again are asked of the service. The fake cloud holds chosen requests for
// kHeldFor, longer than any call may wait.
#pragma once

#include <atomic>
#include <chrono>
#include <future>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"
#include "tests/support/WaitFor.h"

#include "FileSystem/Volume/Deletes/DKOrvaneDeleteManager.h"
#include "FileSystem/Metadata/Providers/DKPermissionDataProviderFactory.h"

namespace heldcalls {

// Long enough that one and two time-outs differ by far more than a machine kept busy at twice its
// processors adds to a call (seconds, with the sanitizers).
constexpr auto kRequestTimeout = std::chrono::seconds(8);
constexpr auto kHeldFor = std::chrono::seconds(20);
// What a call may take beyond the time-out of the request it waits for (sanitizer builds on a busy machine
// are slow); a call that waited two time-outs is still seconds above.
constexpr auto kSlack = std::chrono::seconds(4);
static_assert(kRequestTimeout + kSlack + std::chrono::seconds(3) < 2 * kRequestTimeout &&
              kRequestTimeout + kSlack + std::chrono::seconds(3) < kHeldFor);
// A call that waits for nothing the service holds: a call held behind the service would wait at least
// its request's whole time-out, so it answers well within half of it, also on a loaded machine.
constexpr auto kAtOnce = std::chrono::duration_cast<std::chrono::milliseconds>(kRequestTimeout) / 2;
constexpr auto kDeleteWait = std::chrono::milliseconds(100);

// The milliseconds the call took.
// Records the items the batched deletes deleted in the cloud and the refusals.
class RecordingDeletes final : public DKOrvaneDeleteManagerDelegate {
public:
    void updateFinderAtPath(const std::string&) override {}
    void presentUnableToDeleteFolder(const std::string& path, const std::string&) override { record("refused " + path); }
    void presentUnableToDeleteFile(const std::string& path, const std::string&) override { record("refused " + path); }
    void presentUnableToDeleteFolders(int, int) override {}
    void removeUploadWithPath(const std::string&) override {}
    void triggerSync(std::function<void(std::optional<Error>)> completion) override { completion(std::nullopt); }
    void itemDeletedInCloud(const FileSystemItem& item) override { record("deleted " + item.path()); }

    std::vector<std::string> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void record(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

class HeldCallsFixture : public CloudFixture {
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        if (HasFatalFailure())
            return;
        writeCloudFile("Docs/Sub/deep.txt", "deep");
        m_cloud->rescan();
        m_api = std::make_unique<CFSWebAPI>(m_backend, nullptr, kRequestTimeout);
        m_cachePath = m_dir / ".Cache";
        m_listing = std::make_unique<DKListingDataProvider>(DKListingDataProvider::Dependencies{
            *m_api, *m_storage, "owner", "/", nullptr, m_container.get(), nullptr, [this] { return agedNow(); }});
        m_attributes = std::make_unique<DKAttributesDataProvider>(
            *m_storage, m_cachePath,
            DKAttributesDataProvider::Hooks{[this](const std::string& path) {
                                                auto slash = path.find_last_of('/');
                                                return m_listing->listFolderIfNeeded(slash == 0 ? "/" : path.substr(0, slash));
                                            },
                                            nullptr});
        auto readPath = OVDownloadGatewayBuilder::downloadGateway(DownloadChunkSizeSpecifier::kChunkSize, std::make_shared<DownloadChunkSizeSpecifier>(), m_cachePath, m_backend, *m_storage, *m_downloaded,
                                               [](const std::string&) { return false; });
        ASSERT_TRUE(readPath) << readPath.error().message;
        m_readPath = std::move(*readPath);
        m_readPath.readManager->setRequestTimeout(kRequestTimeout);
        m_manager = std::make_unique<OrvaneFSManager>(*m_api, *m_storage, *m_downloaded, m_readPath.readManager, m_cachePath);
        m_permissions = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api, [this] { return agedNow(); });
        m_deletes = std::make_unique<DKOrvaneDeleteManager>(
            DKOrvaneDeleteManager::Collaborators{
                .cachePath = m_cachePath,
                .webAPI = std::shared_ptr<StorageWebAPI>(m_api.get(), [](StorageWebAPI*) {}),
                .pathDeleteContainer = m_container,
                .downloadedFilesDataProvider = m_downloaded,
                .delegate = m_deleted,
            },
            deleteWait());
        OrvaneFuse::Collaborators collaborators{*m_listing, *m_attributes, *m_storage, *m_manager, *m_downloaded,
                                                m_cachePath, "owner", "/", m_container.get(), m_permissions.get(),
                                                m_uploading};
        collaborators.scheduleDelete = [this](const FileSystemItem& item) { return m_deletes->scheduleDeleteFileSystemItem(item); };
        collaborators.requesterFactory = std::make_shared<OVRequesterFactory>(m_backend);
        m_fuse = std::make_shared<OrvaneFuse>(std::move(collaborators));
        // The drive in use: the folder was listed and its items are known.
        ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/"));
        ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    }
    void TearDown() override
    {
        // The service answers again: whatever still waits for it ends.
        if (m_cloud) {
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
        }
        m_fuse.reset();
        m_deletes.reset();
        m_permissions.reset();
        m_manager.reset();
        m_readPath = {};
        m_attributes.reset();
        m_listing.reset();
        CloudFixture::TearDown();
    }

    // The listings' and rights' clock: what they keep ages by `age` at once (the user comes back later).
    void letTimePass(std::chrono::seconds age) { m_age = m_age.load() + age; }
    std::chrono::steady_clock::time_point agedNow() const { return std::chrono::steady_clock::now() + m_age.load(); }

    // How long the batched deletes wait for more before a run.
    virtual std::chrono::milliseconds deleteWait() const { return kDeleteWait; }
    // The service holds every request of the method to the path (the first one only when `once`).
    void hold(const std::string& method, const std::string& path, bool once)
    {
        m_cloud->addFault({.method = method, .path = path, .times = once ? 1 : -1, .holdFor = kHeldFor});
    }
    // The service answers again, also the requests it holds now.
    void serviceReturns()
    {
        m_cloud->clearFaults();
        m_cloud->releaseHeldRequests();
    }

    std::atomic<std::chrono::seconds> m_age{std::chrono::seconds(0)};
    std::filesystem::path m_cachePath;
    std::shared_ptr<DKHierarchyPathDeleteContainer> m_container = std::make_shared<DKHierarchyPathDeleteContainer>();
    std::shared_ptr<InMemoryDownloadedFilesDataProvider> m_downloaded = std::make_shared<InMemoryDownloadedFilesDataProvider>();
    std::unique_ptr<DKListingDataProvider> m_listing;
    std::unique_ptr<DKAttributesDataProvider> m_attributes;
    ReadPath m_readPath;
    std::unique_ptr<OrvaneFSManager> m_manager;
    std::unique_ptr<DKPermissionDataProvider> m_permissions;
    std::shared_ptr<RecordingDeletes> m_deleted = std::make_shared<RecordingDeletes>();
    std::unique_ptr<DKOrvaneDeleteManager> m_deletes;
    std::shared_ptr<RecordingUploading> m_uploading = std::make_shared<RecordingUploading>();
    std::shared_ptr<OrvaneFuse> m_fuse;
};

}  // namespace heldcalls
