// The metadata refresher on a real metadata database and cache folder: a changed file is stored, and its
// stale copy dropped, only once it is not uploading, not open and released more than ten seconds ago;
// busy files are retried at the folder's next listing; unknown files need nothing.
#include <gtest/gtest.h>

#include "Common/FileManager/DKFileManager.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/ReadPath/Cache/DKMetadataRefresher.h"
#include "FileSystem/ReadPath/Cache/FileHandleProvider.h"
#include "tests/FileSystem/Metadata/MetadataTestSupport.h"

namespace {

class MetadataRefresherTest : public MetadataFolder {
protected:
    void SetUp() override
    {
        // The base class goes first, because the refresher below is given the storage and the root
        // folder it sets up.
        MetadataFolder::SetUp();
        openMigratedStorage();
        // The upload check reads m_uploading at each call, so a test starts or ends an upload by
        // assigning the path or clearing it.
        m_refresher = std::make_unique<DKMetadataRefresher>(DKMetadataRefresher::Collaborators{
            .metadataDb = m_storage.get(),
            .fileHandleProvider = m_handles,
            .isUploadInProgressAtPath = [this](const std::string& path) { return path == m_uploading; },
            .localCacheFolderManager = DKLocalCacheFolderManager::localCacheFolderManager(
                m_root / "cache", {}, std::make_shared<DKFileManager>(), nullptr, nullptr),
            .fileSynchronizationTimeProvider = m_times,
            .downloadedFilesDataProvider = m_downloaded,
        });
        // The starting state is version E1 in three places: the metadata, the cached copy and the
        // record of the downloaded file. A completed refresh updates the first and drops the other
        // two.
        ASSERT_TRUE(m_storage->insertItem(fileItem("/Docs/a.txt", "E1", "F1", 1), true));
        ASSERT_TRUE(CachePaths::ensureFolder(m_root / "cache", m_root / "cache/Docs"));
        ASSERT_TRUE(CachePaths::writeFile(m_root / "cache", m_root / "cache/Docs/a.txt", "old"));
        m_downloaded->setDownloadedFileWithFile({.entryId = "E1"}, "/Docs/a.txt");
    }
    void TearDown() override
    {
        // The refresher holds a plain pointer to the metadata storage, so it goes before the base
        // class tears down.
        m_refresher.reset();
        MetadataFolder::TearDown();
    }
    // Needs the item to be in the database; the result is dereferenced without a check.
    std::string storedEntryId() { return m_storage->itemAtPath("/Docs/a.txt")->entryID(); }

    // The time provider reads this value as its clock, so a test moves time forward by adding to
    // it and never sleeps.
    DKFileSynchronizationTimeProvider::Clock::time_point m_now{std::chrono::hours(500000)};
    std::shared_ptr<FileHandleProvider> m_handles = std::make_shared<FileHandleProvider>(FileHandleProvider::make());
    std::shared_ptr<DKFileSynchronizationTimeProvider> m_times =
        std::make_shared<DKFileSynchronizationTimeProvider>([this] { return m_now; });
    std::shared_ptr<InMemoryDownloadedFilesDataProvider> m_downloaded = std::make_shared<InMemoryDownloadedFilesDataProvider>();
    std::string m_uploading;
    std::unique_ptr<DKMetadataRefresher> m_refresher;
};

}  // namespace

TEST_F(MetadataRefresherTest, OpenFileKeepsItsMetadataUntilReleasedLongEnough)
{
    m_handles->addFileHandleWithPath("/Docs/a.txt", "h1", "editor", false, "E1");
    m_times->updateSynchronizationTimeForPath("/Docs/a.txt");
    // E2 cannot be stored while the file is open. The refresher keeps it for the folder, and the
    // later calls that name only "/Docs" take it from there.
    m_refresher->refreshItems({fileItem("/Docs/a.txt", "E2", "F1", 2)}, "/Docs");
    EXPECT_EQ(storedEntryId(), "E1");
    EXPECT_TRUE(std::filesystem::exists(m_root / "cache/Docs/a.txt"));

    // The path differs in case from the one the handle was added with. It must still match, or the
    // file would count as open and E2 would never be stored.
    m_handles->removeFileHandleWithPath("/docs/A.txt", "h1");
    // Stamps the release with the current fake time, so zero seconds have passed at the next
    // attempt.
    m_times->updateSynchronizationTimeForPath("/Docs/a.txt");
    m_refresher->refreshItemsAtPath("/Docs");
    EXPECT_EQ(storedEntryId(), "E1") << "released only just now";

    // Eleven seconds is just past the ten that must go by after a release.
    m_now += std::chrono::seconds(11);
    m_refresher->refreshItemsAtPath("/Docs");
    EXPECT_EQ(storedEntryId(), "E2");
    EXPECT_FALSE(std::filesystem::exists(m_root / "cache/Docs/a.txt"));
    EXPECT_FALSE(m_downloaded->downloadedFileAtPath("/Docs/a.txt"));
}

TEST_F(MetadataRefresherTest, UploadingFileIsRetriedUntilTheUploadEndsAndLostFoldersAreForgotten)
{
    m_uploading = "/Docs/a.txt";
    m_refresher->refreshItems({fileItem("/Docs/a.txt", "E2", "F1", 2)}, "/Docs");
    // A retry that finds the file still uploading must keep the item for the next one, or the last
    // call below would have nothing to store.
    m_refresher->refreshItemsAtPath("/Docs");
    EXPECT_EQ(storedEntryId(), "E1");
    m_uploading.clear();
    // No waiting time applies: this test recorded no synchronization time for the file, so the end
    // of the upload is enough.
    m_refresher->refreshItemsAtPath("/Docs");
    EXPECT_EQ(storedEntryId(), "E2");

    m_uploading = "/Docs/a.txt";
    m_refresher->refreshItems({fileItem("/Docs/a.txt", "E3", "F1", 3)}, "/Docs");
    // Dropping "/" also drops what is kept for "/Docs" below it, so E3 is forgotten although it
    // was never stored.
    m_refresher->removeItemsAtPath("/");
    m_uploading.clear();
    m_refresher->refreshItemsAtPath("/Docs");
    EXPECT_EQ(storedEntryId(), "E2") << "nothing kept after the folder was lost";
}

TEST_F(MetadataRefresherTest, UnknownFileIsDoneWithoutWriting)
{
    // True means there is nothing left to do, so an unknown file is neither inserted nor reported
    // as needing a retry.
    EXPECT_TRUE(m_refresher->refreshMetadataForItem(fileItem("/Docs/new.txt", "N1", "F1")));
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/new.txt"));
}
