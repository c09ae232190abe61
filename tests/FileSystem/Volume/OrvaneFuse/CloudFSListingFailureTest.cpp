// A folder whose listing fails while nothing of it is stored answers the failure through the cloud file
// system, also when the cache holds a local folder of that name (an empty folder would be a wrong answer).
#include <cerrno>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"
#include "tests/support/WaitFor.h"

namespace {

class CloudFSListingFailureTest : public CloudFSFixture {};

}  // namespace

TEST_F(CloudFSListingFailureTest, AFailedListingOfAFolderNeverStoredIsAnError)
{
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/"));
    std::filesystem::create_directories(m_cachePath / "Docs");
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 500});
    auto names = m_fuse->contentsOfDirectoryAtPath("/Docs");
    ASSERT_FALSE(names) << names->size() << " names answered";
    // Its contents are not known: an input/output error, never an empty folder.
    EXPECT_EQ(names.error().domain, "NSPOSIXErrorDomain");
    EXPECT_EQ(names.error().code, EIO) << names.error().message;

    // Once the cloud answers again, so does the folder (a failure is answered again, without asking, for
    // a moment: the look-ups of one call wait for the service once).
    m_cloud->clearFaults();
    Expected<std::vector<std::string>> listed = names;
    EXPECT_TRUE(waitFor([&] {
        listed = m_fuse->contentsOfDirectoryAtPath("/Docs");
        return listed.has_value();
    }, DKListingDataProvider::kFailedListingLifetime + std::chrono::seconds(3)));
    ASSERT_TRUE(listed);
    EXPECT_EQ(std::set<std::string>(listed->begin(), listed->end()), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
}

// A folder on the way to an offline folder keeps the listing's own error: the offline filter then lists
// the offline folders in it (without an error when the service cannot be reached), not an I/O error.
TEST_F(CloudFSListingFailureTest, AFailedListingOfAFolderOnTheWayToAnOfflineFolderKeepsItsError)
{
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/"));
    m_subscribedPaths->updateSubscribedPaths({"/Docs/Sub"}, {});
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 500});
    auto names = m_fuse->contentsOfDirectoryAtPath("/Docs");
    ASSERT_FALSE(names) << names->size() << " names answered";
    EXPECT_NE(names.error().domain, "NSPOSIXErrorDomain") << names.error().message;
}
