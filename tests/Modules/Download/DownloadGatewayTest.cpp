/*
 * Runs one gateway through a range read, a chunked read, a cancel and a rejected read over the
 * same 200,000 byte file. The whole-file transfer started first stays open until the cancel, and
 * the bytes it has handed over decide which path serves a range. The steps share the fakes' state,
 * so their order matters.
 */
#include <gtest/gtest.h>

#include "DownloadTestSupport.h"

using namespace download;
using namespace download::testing;

TEST(DownloadGateway, RangeReadPrefersTheWholeFileCopyAndFallsBackToChunks)
{
    auto file = makeFileBytes(200'000);
    auto chunkDownloader = std::make_shared<FakeChunkDownloader>(file);
    auto fileDownloader = std::make_shared<ManualFileDownloader>();
    auto fileStorage = std::make_shared<MemoryFileStorage>();
    auto logger = std::make_shared<RecordingLogger>();
    DownloadGateway gateway(65536, std::make_shared<FixedChunkSize>(65536),
                            [](const ChunkedDownloadInfo&) { return std::make_shared<NoChunkStorage>(); }, chunkDownloader,
                            fileStorage, nullptr, fileDownloader, logger);
    Attributes attributes(static_cast<std::int64_t>(file.size()), {});

    gateway.download("/f.bin", std::nullopt, "e", attributes, [](std::uint64_t) {}, [](DownloadInfoPtr, std::optional<Error>) {});
    fileDownloader->transfers[0].data(file.substr(0, 1000));
    bool synchronous = false;
    // The flag is checked right after the call, so the answer must come before download() returns.
    gateway.download("/f.bin", "e", 10, 20, attributes, [&](std::optional<std::string> data, std::optional<Error> error) {
        synchronous = true;
        EXPECT_EQ(data, file.substr(10, 20));
        EXPECT_FALSE(error);
    });
    EXPECT_TRUE(synchronous);
    EXPECT_TRUE(chunkDownloader->takeRequests().empty());
    EXPECT_FALSE(gateway.isDownloadInProgress("/g.bin", std::nullopt));

    // Bytes the copy does not hold yet go through chunks.
    Waiter<std::optional<std::string>> chunked;
    // Only 1,000 bytes of the copy have arrived. With chunks of 65,536 bytes, 150,000 to 150,099
    // lies wholly in chunk 2 (131,072 to 196,607), hence one request.
    gateway.download("/f.bin", "e", 150'000, 100, attributes,
                     [&](std::optional<std::string> data, std::optional<Error>) { chunked.set(std::move(data)); });
    auto data = chunked.wait();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(**data, file.substr(150'000, 100));
    EXPECT_EQ(chunkDownloader->takeRequests().size(), 1u);

    // Another letter case and no entry id still reach the transfer started for "e".
    gateway.cancelDownload("/F.BIN", std::nullopt);
    EXPECT_TRUE(fileDownloader->transfers[0].task->cancelled);
    ASSERT_FALSE(logger->lines("Cancelled download.").empty());
    EXPECT_EQ(logger->lines("Cancelled download.")[0].params["entryId"], "nil");

    Waiter<std::optional<Error>> rejected;
    // The last byte is at 199,999, so this range starts past the end.
    gateway.download("/f.bin", "e", 200'000, 1, attributes,
                     [&](std::optional<std::string>, std::optional<Error> error) { rejected.set(error); });
    auto error = rejected.wait();
    ASSERT_TRUE(error && *error);
    EXPECT_EQ((*error)->code, 0);
}
