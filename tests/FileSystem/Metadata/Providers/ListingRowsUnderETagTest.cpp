// A folder's ETag is remembered with the rows its listing stored: the cloud's 304 is answered from the
// storage only while those rows name what they named then; rows that lost or gained a name since have
// the folder listed in full, so a file the cloud still holds is never hidden for good.
#include <set>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

namespace {

// Lists /Docs through the provider while the cases alter the rows in m_storage directly, so the
// provider is not told of the change.
class ListingRowsUnderETagTest : public ListingProviderFixture {
protected:
    // A failed listing is reported here and yields an empty set, so the callers' comparisons with
    // the cloud's names fail too.
    std::set<std::string> listedNames()
    {
        std::optional<Error> error;
        auto listing = m_provider->contentsOfDirectoryAtPath("/Docs", error);
        EXPECT_TRUE(listing);
        EXPECT_FALSE(error);
        std::set<std::string> names;
        if (listing)
            for (const auto& name : listing->names())
                names.insert(name);
        return names;
    }
};

}  // namespace

TEST_F(ListingRowsUnderETagTest, RowsThatChangedUnderTheETagHaveTheFolderListedInFull)
{
    struct Case {
        const char* name;
        // An ASSERT inside one of these lambdas leaves only the lambda, which is why the loop
        // checks HasFatalFailure after calling it.
        std::function<void(MetadataStorage&)> change;
        bool listedInFull;
    };
    const std::vector<Case> cases = {
        {"rows untouched", [](MetadataStorage&) {}, false},
        {"a file's row gone", [](MetadataStorage& storage) { ASSERT_TRUE(storage.deleteItemAtPath("/Docs/a.txt")); }, true},
        {"a folder's row gone", [](MetadataStorage& storage) { ASSERT_TRUE(storage.deleteItemAtPath("/Docs/Sub")); }, true},
        {"a row the cloud does not have",
         [](MetadataStorage& storage) {
             auto folder = storage.itemAtPath("/Docs");
             ASSERT_TRUE(folder);
             ASSERT_TRUE(storage.insertItem(folder->childItemWithName("ghost.txt", std::nullopt, "G1", FileSystemItemType::file, "owner"), true));
         },
         true},
        {"a row's letter case changed",
         [](MetadataStorage& storage) {
             // The row goes back with the same IDs and only its name changed from b.txt to B.TXT.
             // Names are matched without regard to case, so this does not count as a lost or
             // gained name.
             auto item = storage.itemAtPath("/Docs/b.txt");
             ASSERT_TRUE(item);
             ASSERT_TRUE(storage.deleteItemAtPath("/Docs/b.txt"));
             auto folder = storage.itemAtPath("/Docs");
             ASSERT_TRUE(storage.insertItem(folder->childItemWithName("B.TXT", item->groupID(), item->entryID(), FileSystemItemType::file, "owner"), true));
         },
         false},
    };
    const std::set<std::string> cloud = {"Sub", "a.txt", "b.txt"};
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        // The test framework has already set up the fixture for the first case; later ones rebuild
        // it so that no rows or ETag carry over.
        if (index > 0) {
            TearDown();
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        // The root is not listed here, so the folder's own row is put in by hand; two of the
        // changes look it up to build a child item.
        ASSERT_TRUE(m_storage->insertItem(FileSystemItem("/Docs", std::nullopt, "F", "0", FileSystemItemType::folder, ""), true));
        ASSERT_EQ(listedNames(), cloud);
        cases[index].change(*m_storage);
        ASSERT_FALSE(HasFatalFailure());
        m_now += std::chrono::seconds(11);  // the listing in memory expires; its ETag stays
        // Drops the request of the first listing, so the counts below cover the second one alone.
        m_cloud->clearRequests();

        auto names = listedNames();
        auto requests = listingRequests("/Docs");
        ASSERT_FALSE(requests.empty());
        EXPECT_TRUE(requests.front().header("If-None-Match"));
        if (cases[index].listedInFull) {
            EXPECT_EQ(names, cloud);
            // The cloud has not changed, so the request with the ETag gets a 304 without items.
            // Only a second request without the ETag can bring back a.txt or Sub, or show that
            // ghost.txt is not there.
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_FALSE(requests.back().header("If-None-Match"));
            auto stored = m_storage->contentsOfDirectoryAtPath("/Docs");
            ASSERT_TRUE(stored);
            std::set<std::string> storedNames;
            for (const auto& item : *stored)
                storedNames.insert(item.name());
            EXPECT_EQ(storedNames, cloud) << "the full listing did not store the cloud's items again";
        } else {
            // The names are not compared here, since the letter case change may have them answered
            // with B.TXT.
            EXPECT_EQ(requests.size(), 1u) << "a 304 from unchanged rows was asked for again";
        }
    }
}
