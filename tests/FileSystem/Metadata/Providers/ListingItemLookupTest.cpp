// The look-up of one item in a folder's listing: the same answer as the listing itself (paths without
// regard to case, upload placeholders over the cloud's items), from memory while the listing lives, and
// listed again, as a listing call would, once it expired, after a connection change and while offline.
#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"

namespace {

class ListingItemLookupTest : public ListingProviderFixture {
protected:
    // The look-up and the listing's own item agree on every field a caller reads.
    void expectSameAnswer(const std::string& path, const char* why)
    {
        SCOPED_TRACE(std::string(why) + ": " + path);
        std::optional<Error> listingError, lookupError;
        auto listing = m_provider->contentsOfDirectoryAtPath("/Docs", listingError);
        ASSERT_TRUE(listing);
        const FileSystemItem* listed = listing->itemForPath(path);
        auto found = m_provider->fileSystemItemAtPath(path, lookupError);
        EXPECT_EQ(lookupError.has_value(), listingError.has_value());
        ASSERT_EQ(found.has_value(), listed != nullptr);
        if (!listed)
            return;
        EXPECT_EQ(found->path(), listed->path());
        EXPECT_EQ(found->entryID(), listed->entryID());
        EXPECT_EQ(found->type(), listed->type());
        EXPECT_EQ(found->size(), listed->size());
        EXPECT_EQ(found->uploadedBy(), listed->uploadedBy());
    }
};

}  // namespace

TEST_F(ListingItemLookupTest, FindsItemsWithoutRegardToCaseAsTheListingDoes)
{
    std::optional<Error> error;
    ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/", error));
    ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/Docs", error));
    const auto requests = listingRequests("/Docs").size();

    auto upper = m_provider->fileSystemItemAtPath("/DOCS/A.TXT", error);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->path(), "/Docs/a.txt");
    EXPECT_EQ(upper->size(), 11u);
    EXPECT_FALSE(error);

    // A placeholder over a cloud file, and one of a file only being uploaded.
    FileSystemItem placeholder("/Docs/b.txt", std::nullopt, "upload-b", "", FileSystemItemType::file, "owner");
    placeholder.setSize(99);
    m_provider->insertUploadFileSystemItem(placeholder, "/Docs");
    m_provider->insertUploadFileSystemItem(
        FileSystemItem("/Docs/new.txt", std::nullopt, "", "", FileSystemItemType::file, "owner"), "/Docs");

    const struct {
        const char* path;
        const char* why;
    } cases[] = {
        {"/Docs/a.txt", "exact"},          {"/docs/A.Txt", "other case"},   {"/Docs/sub", "folder"},
        {"/Docs/b.txt", "placeholder wins"}, {"/Docs/NEW.txt", "placeholder only"}, {"/Docs/missing.txt", "absent"},
    };
    for (const auto& each : cases)
        expectSameAnswer(each.path, each.why);
    EXPECT_EQ(m_provider->fileSystemItemAtPath("/Docs/b.txt", error)->entryID(), "upload-b");
    EXPECT_EQ(listingRequests("/Docs").size(), requests) << "a live listing is served from memory";

    m_provider->removeUploadForPath("/Docs/b.txt");
    EXPECT_NE(m_provider->fileSystemItemAtPath("/Docs/b.txt", error)->entryID(), "upload-b");
}

TEST_F(ListingItemLookupTest, ListsTheFolderAgainWhenItsListingIsGoneOrOld)
{
    std::optional<Error> error;
    ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/", error));
    // Never listed: the look-up lists the folder (and the listing is kept).
    ASSERT_TRUE(m_provider->fileSystemItemAtPath("/Docs/a.txt", error));
    EXPECT_EQ(listingRequests("/Docs").size(), 1u);
    EXPECT_TRUE(m_provider->isPathListed("/Docs"));

    // A file the cloud gained is not seen while the listing lives, and is once it expired.
    writeCloudFile("Docs/c.txt", "third");
    m_cloud->rescan();
    m_now += std::chrono::seconds(9);
    EXPECT_FALSE(m_provider->fileSystemItemAtPath("/Docs/c.txt", error));
    EXPECT_EQ(listingRequests("/Docs").size(), 1u);
    m_now += std::chrono::seconds(2);
    EXPECT_TRUE(m_provider->fileSystemItemAtPath("/Docs/c.txt", error));
    EXPECT_EQ(listingRequests("/Docs").size(), 2u);
    EXPECT_FALSE(error);

    // A connection change empties the caches: the next look-up asks the cloud.
    m_provider->connectionStateChanged(true, false);
    EXPECT_TRUE(m_provider->fileSystemItemAtPath("/Docs/a.txt", error));
    EXPECT_EQ(listingRequests("/Docs").size(), 3u);

    // Offline: the database answers, with the unreachable error, as a listing does.
    m_provider->connectionStateChanged(false, false);
    error.reset();
    EXPECT_TRUE(m_provider->fileSystemItemAtPath("/Docs/c.txt", error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, DKListingDataProvider::kNetworkUnreachableCode);
    EXPECT_EQ(listingRequests("/Docs").size(), 3u);
}

TEST_F(ListingItemLookupTest, AFolderIsListedOnlyWhenItWasNeverListed)
{
    std::optional<Error> error;
    ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/", error));
    EXPECT_TRUE(m_provider->listFolderIfNeeded("/Docs"));
    EXPECT_EQ(listingRequests("/Docs").size(), 1u);
    EXPECT_TRUE(m_provider->listFolderIfNeeded("/Docs"));  // from memory
    EXPECT_EQ(listingRequests("/Docs").size(), 1u);
    m_now += std::chrono::seconds(11);
    EXPECT_FALSE(m_provider->listFolderIfNeeded("/Docs"));  // expired but listed before: the storage answers
    EXPECT_EQ(listingRequests("/Docs").size(), 1u);
    m_provider->clearCacheForPath("/Docs");  // its ETag goes too: never listed, as far as the drive knows
    EXPECT_TRUE(m_provider->listFolderIfNeeded("/Docs"));
    EXPECT_EQ(listingRequests("/Docs").size(), 2u);
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Refused", .status = 403, .times = 1});
    EXPECT_FALSE(m_provider->listFolderIfNeeded("/Refused"));
}

// For a name the storage does not hold, a folder counts as listed for it only when it was listed now: a
// folder whose listing is in memory, or that was listed before, has its items stored already.
TEST_F(ListingItemLookupTest, AFolderIsListedForAMissingNameOnlyWhenItWasNeverListed)
{
    std::optional<Error> error;
    ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/", error));
    EXPECT_TRUE(m_provider->listFolderForMissingName("/Docs"));
    EXPECT_EQ(listingRequests("/Docs").size(), 1u);
    EXPECT_FALSE(m_provider->listFolderForMissingName("/Docs"));  // in memory
    m_now += std::chrono::seconds(11);
    EXPECT_FALSE(m_provider->listFolderForMissingName("/Docs"));  // expired but listed before
    EXPECT_EQ(listingRequests("/Docs").size(), 1u);
    m_provider->clearCacheForPath("/Docs");
    EXPECT_TRUE(m_provider->listFolderForMissingName("/Docs"));
    EXPECT_EQ(listingRequests("/Docs").size(), 2u);
}
