// Listings that go wrong: a folder listed while the metadata database's disk is full is asked for in full
// once space is back (its ETag was not kept without its rows), and a failed cloud call answers its error
// unless the database holds the folder.
#include <set>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"
#include "tests/support/SmallDisk.h"

namespace {

std::set<std::string> names(const std::optional<DKListing>& listing)
{
    std::set<std::string> result;
    if (listing)
        for (const auto& name : listing->names())
            result.insert(name);
    return result;
}

class ListingFailuresTest : public ListingProviderFixture {};

// The metadata database on a small disk the test fills.
class FullDiskListingTest : public ListingProviderFixture {
protected:
    void SetUp() override
    {
        m_disk = SmallDisk::mount(2 << 20);
        if (!m_disk)
            GTEST_SKIP() << "needs a tmpfs mount (root)";
        ListingProviderFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_provider.reset();
        m_storage.reset();
        auto database = *m_disk / SQLitePureMetadataStorage::kDatabaseFileName;
        auto storage = SQLitePureMetadataStorage::create(database);
        ASSERT_TRUE(storage) << storage.error().message;
        m_storage = std::move(*storage);
        MetadataStorageMigrator migrator(std::move(*SQLiteDatabase::open(database.string())));
        ASSERT_TRUE(migrator.run());
        m_provider = std::make_unique<DKListingDataProvider>(DKListingDataProvider::Dependencies{
            .apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner", .now = [this] { return m_now; }});
    }
    void TearDown() override
    {
        if (!m_disk)
            return;  // skipped before the fixture was set up
        ListingProviderFixture::TearDown();
        m_disk.reset();
    }

    std::unique_ptr<SmallDisk> m_disk;
};

}  // namespace

TEST_F(FullDiskListingTest, AFolderListedWhileTheDiskIsFullShowsItsItemsOnceSpaceIsBack)
{
    // Many files, so that their rows cannot fit into what the database file already holds.
    for (int index = 0; index < 400; ++index)
        writeCloudFile("Docs/file-with-a-rather-long-name-" + std::to_string(index) + ".txt", "x");
    m_cloud->rescan();
    std::optional<Error> error;
    ASSERT_EQ(names(m_provider->contentsOfDirectoryAtPath("/", error)), (std::set<std::string>{"Docs"}));

    ASSERT_TRUE(m_disk->fill());
    // The cloud's listing is the answer, although the database could not take it.
    EXPECT_EQ(names(m_provider->contentsOfDirectoryAtPath("/Docs", error)).size(), 403u);
    ASSERT_TRUE(m_storage->contentsOfDirectoryAtPath("/Docs")->empty()) << "the disk was not full enough";
    EXPECT_FALSE(m_provider->isPathListed("/Docs"));

    m_disk->free();
    m_now += std::chrono::seconds(11);
    auto listed = m_provider->contentsOfDirectoryAtPath("/Docs", error);
    EXPECT_FALSE(error);
    EXPECT_EQ(names(listed).size(), 403u);
    auto requests = listingRequests("/Docs");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].header("If-None-Match"));  // asked for in full, not revalidated
    EXPECT_EQ(m_storage->contentsOfDirectoryAtPath("/Docs")->size(), 403u);
    EXPECT_TRUE(m_provider->isPathListed("/Docs"));

    // From now on the ETag works as usual: a 304 is answered from the database.
    m_now += std::chrono::seconds(11);
    EXPECT_EQ(names(m_provider->contentsOfDirectoryAtPath("/Docs", error)).size(), 403u);
    requests = listingRequests("/Docs");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[2].header("If-None-Match"));
}

TEST_F(ListingFailuresTest, AFailedCallAnswersItsErrorUnlessTheDatabaseHoldsTheFolder)
{
    struct Case {
        const char* name;
        fakecloud::Fault fault;
        std::string folder;
        bool listedBefore;
        std::set<std::string> served;  // with no error; none listed: the call's error and no listing
    };
    const std::vector<Case> cases{
        {"500, never listed", {.status = 500}, "/Docs", false, {}},
        {"broken connection, never listed", {.dropConnection = true}, "/Docs", false, {}},
        {"500, listed before", {.status = 500}, "/Docs", true, {"Sub", "a.txt", "b.txt"}},
        {"broken connection, listed before", {.dropConnection = true}, "/Docs", true, {"Sub", "a.txt", "b.txt"}},
        {"500, an empty folder listed before", {.status = 500}, "/Docs/Sub", true, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_cloud->clearFaults();
        m_provider = std::make_unique<DKListingDataProvider>(DKListingDataProvider::Dependencies{
            .apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner", .now = [this] { return m_now; }});
        std::optional<Error> error;
        ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/", error));
        if (test.listedBefore) {
            ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/Docs", error));
            ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath(test.folder, error));
        } else {
            // The folder's row is there (its parent was listed), its children never were.
            auto children = m_storage->contentsOfDirectoryAtPath(test.folder);
            ASSERT_TRUE(children);
            ASSERT_TRUE(m_storage->deleteItems(std::vector<FileSystemItem>(children->begin(), children->end())));
        }
        m_now += std::chrono::seconds(11);
        auto fault = test.fault;
        fault.method = "GET";
        fault.path = "/api/v1/fs" + test.folder;
        m_cloud->addFault(fault);

        error.reset();
        auto listing = m_provider->contentsOfDirectoryAtPath(test.folder, error);
        if (test.listedBefore) {
            EXPECT_FALSE(error);
            ASSERT_TRUE(listing);
            EXPECT_EQ(names(listing), test.served);
        } else {
            EXPECT_FALSE(listing) << "an empty folder was answered";
            ASSERT_TRUE(error);
            EXPECT_NE(error->code, DKListingDataProvider::kNetworkUnreachableCode);
        }
        m_now += std::chrono::seconds(11);
    }
}

TEST_F(ListingFailuresTest, ARenamedFolderAtTheRootIsStoredWithItsListing)
{
    // The root has no row of its own: the rename of its child cannot be carried out in the database, and
    // the rest of the listing goes in all the same.
    std::optional<Error> error;
    ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/", error));
    std::filesystem::rename(m_dir / "root/Docs", m_dir / "root/DOCS");
    writeCloudFile("new.txt", "new");
    m_cloud->rescan();
    m_now += std::chrono::seconds(11);
    EXPECT_EQ(names(m_provider->contentsOfDirectoryAtPath("/", error)), (std::set<std::string>{"DOCS", "new.txt"}));
    EXPECT_TRUE(m_storage->itemAtPath("/new.txt"));
    auto folder = m_storage->itemAtPath("/docs");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->path(), "/DOCS");
    EXPECT_TRUE(m_provider->isPathListed("/"));
}
