// A file's metadata fetched from the fake cloud through the retrying metadata requester: a 200 JSON object
// becomes a record with its path composed and the time in seconds; other statuses, no body or a body that
// is not an object give nothing; a transient failure is retried; a look-up with a time limit gives up on a
// stalled service within that limit, and one that does not wait is answered after its retries.
#include <atomic>
#include <chrono>
#include <future>

#include "FileSystem/Metadata/Providers/OVFileMetadata.h"
#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

TEST_F(CloudFixture, FileMetadataFromTheService)
{
    OVFileMetadata metadata(std::make_shared<OVRequesterFactory>(m_backend, std::chrono::milliseconds(5)));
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

    // A success with another status is passed on by the requester at once, and gives nothing.
    m_cloud->clearRequests();
    m_cloud->addFault({.method = "", .path = "/rest/public/1.0/fsi", .status = 207, .times = 1,
                       .body = R"({"id":"G1","entryId":"E9"})", .headers = {{"Content-Type", "application/json"}}});
    auto partial = metadata.fileFromMetadataForPath("/Docs/a.txt", std::chrono::seconds(30));
    EXPECT_TRUE(partial.answered);
    EXPECT_FALSE(partial.file);
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/1.0/fsi").size(), 1u);

    // A server error goes through the requester's retries: the third attempt answers.
    m_cloud->clearRequests();
    m_cloud->addFault({.method = "", .path = "/rest/public/1.0/fsi", .status = 500, .times = 2});
    auto retried = metadata.fileFromMetadataForPath("/Docs/a.txt", std::chrono::seconds(30));
    EXPECT_TRUE(retried.answered);
    ASSERT_TRUE(retried.file);
    EXPECT_EQ(retried.file->m_size, 11);
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/1.0/fsi").size(), 3u);

    EXPECT_FALSE(OVFileMetadata::serverResponseMetadataCallbackForFile("/x", ""));
    EXPECT_FALSE(OVFileMetadata::serverResponseMetadataCallbackForFile("/x", "[1,2]"));
    EXPECT_FALSE(OVFileMetadata::serverResponseMetadataCallbackForFile("/x", "not json"));
    EXPECT_EQ(OVFileMetadata::serverResponseMetadataCallbackForFile("/Cafe\xCC\x81", "{}")->m_path, "/Caf\xC3\xA9");
}

TEST_F(CloudFixture, AFileMetadataLookUpWithALimitGivesUpOnAStalledService)
{
    constexpr auto kHeld = std::chrono::seconds(6);
    constexpr auto kLimit = std::chrono::milliseconds(400);
    OVFileMetadata metadata(std::make_shared<OVRequesterFactory>(m_backend, std::chrono::milliseconds(5)));
    m_cloud->addFault({.method = "", .path = "/rest/public/1.0/fsi", .holdFor = kHeld});
    const auto start = std::chrono::steady_clock::now();
    auto lookup = metadata.fileFromMetadataForPath("/Docs/a.txt", kLimit);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(lookup.answered);
    EXPECT_FALSE(lookup.file);
    EXPECT_LT(waited, kHeld / 2);
    m_cloud->releaseHeldRequests();
}

// A look-up that does not wait: the caller goes on (and lets go of its reader) at once, and the answer still
// comes once, after the requester's retries, from a requester nobody else holds.
TEST_F(CloudFixture, AFileMetadataLookUpThatDoesNotWaitIsAnsweredAfterItsRetries)
{
    std::promise<OVFileMetadata::Lookup> answer;
    auto answered = answer.get_future();
    std::atomic<int> completions{0};
    m_cloud->addFault({.method = "", .path = "/rest/public/1.0/fsi", .status = 500, .times = 2});
    OVFileMetadata(std::make_shared<OVRequesterFactory>(m_backend, std::chrono::milliseconds(5)))
        .fileFromMetadataForPath("/Docs/a.txt", std::chrono::seconds(30), [&](const OVFileMetadata::Lookup& lookup) {
            if (completions.fetch_add(1) == 0)
                answer.set_value(lookup);
        });
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto lookup = answered.get();
    EXPECT_TRUE(lookup.answered);
    ASSERT_TRUE(lookup.file);
    EXPECT_EQ(lookup.file->m_size, 11);
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/1.0/fsi").size(), 3u);
    EXPECT_EQ(completions.load(), 1);
}
