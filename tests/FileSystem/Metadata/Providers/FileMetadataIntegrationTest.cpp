// A file's metadata fetched from the fake cloud: a 200 JSON object becomes a record with its path composed
// and the time in seconds; other statuses, no body or a body that is not an object give nothing.
#include "FileSystem/Metadata/Providers/OVFileMetadata.h"
#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

TEST_F(CloudFixture, FileMetadataFromTheService)
{
    OVFileMetadata metadata(m_backend);
    m_cloud->addFault({.method = "", .path = "/rest/public/1.0/fsi", .status = 200, .times = 1,
                       .body = R"({"id":"G1","entryId":"E9","size":11,"lastModifiedTimestamp":1700000000500})",
                       .headers = {{"Content-Type", "application/json"}}});
    auto file = metadata.fileFromMetadataForPath("/Docs/a.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->m_groupID, "G1");
    EXPECT_EQ(file->m_entryID, "E9");
    EXPECT_EQ(file->m_size, 11);
    EXPECT_DOUBLE_EQ(*file->m_modifiedDate, 1700000000.5);
    EXPECT_EQ(file->m_path, "/Docs/a.txt");

    m_cloud->addFault({.method = "", .path = "/rest/public/1.0/fsi", .status = 404, .times = 1});
    EXPECT_FALSE(metadata.fileFromMetadataForPath("/Docs/a.txt"));

    EXPECT_FALSE(OVFileMetadata::serverResponseMetadataCallbackForFile("/x", ""));
    EXPECT_FALSE(OVFileMetadata::serverResponseMetadataCallbackForFile("/x", "[1,2]"));
    EXPECT_FALSE(OVFileMetadata::serverResponseMetadataCallbackForFile("/x", "not json"));
    EXPECT_EQ(OVFileMetadata::serverResponseMetadataCallbackForFile("/Cafe\xCC\x81", "{}")->m_path, "/Caf\xC3\xA9");
}
