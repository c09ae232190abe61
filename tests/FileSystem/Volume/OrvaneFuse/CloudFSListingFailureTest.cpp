// A folder whose listing fails while nothing of it is stored answers the failure through the cloud file
// system, also when the cache holds a local folder of that name (an empty folder would be a wrong answer).
#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"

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
    EXPECT_NE(names.error().domain, "NSPOSIXErrorDomain");  // the host answers EIO

    // Once the cloud answers again, so does the folder.
    m_cloud->clearFaults();
    auto listed = m_fuse->contentsOfDirectoryAtPath("/Docs");
    ASSERT_TRUE(listed);
    EXPECT_EQ(std::set<std::string>(listed->begin(), listed->end()), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
}
