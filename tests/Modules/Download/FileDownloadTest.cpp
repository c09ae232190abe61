#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "Modules/Download/Internal/Coordinators/FileDownloadCoordinator.h"

using namespace download;
using namespace download::testing;

namespace {

class FileDownloadTest : public ::testing::Test {
protected:
    struct Outcome {
        std::vector<std::uint64_t> progress;
        std::optional<Expected<DownloadInfoPtr>> result;
    };

    std::string start(const std::string& path, const std::string& entryId, Outcome& outcome)
    {
        return coordinator->download(
            path, std::nullopt, entryId, Attributes(15, {}), [&outcome](std::uint64_t bytes) { outcome.progress.push_back(bytes); },
            [&outcome](Expected<DownloadInfoPtr> result) { outcome.result = std::move(result); });
    }

    std::shared_ptr<ManualFileDownloader> downloader = std::make_shared<ManualFileDownloader>();
    std::shared_ptr<MemoryFileStorage> storage = std::make_shared<MemoryFileStorage>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingMetrics> metrics = std::make_shared<RecordingMetrics>();
    std::shared_ptr<FileDownloadCoordinator> coordinator =
        FileDownloadCoordinator::create(downloader, storage, logger, metrics);
};

}  // namespace

TEST_F(FileDownloadTest, OneDownloadPerVersionWithRunningProgressAndRangeReads)
{
    Outcome first, duplicate, otherVersion;
    auto key = start("/Docs/A.txt", "e1", first);
    EXPECT_EQ(start("/docs/a.TXT", "e1", duplicate), key);
    start("/Docs/A.txt", "e2", otherVersion);
    ASSERT_EQ(downloader->transfers.size(), 2u);
    EXPECT_EQ(logger->lines("Download task already running, cancelling.").size(), 1u);
    // The repeated request is answered at once, with an error its caller sees.
    ASSERT_TRUE(duplicate.result.has_value());
    ASSERT_FALSE(duplicate.result->has_value());
    EXPECT_EQ(duplicate.result->error().domain, FileDownloadError::kDomain);
    EXPECT_EQ(duplicate.result->error().code, FileDownloadError::alreadyDownloading);

    downloader->transfers[0].data("0123456789");
    EXPECT_EQ(coordinator->read("/docs/a.txt", "e1", 2, 3), "234");
    EXPECT_EQ(coordinator->read("/docs/a.txt", "e1", 8, 5), std::nullopt);  // not arrived yet
    downloader->transfers[0].data("abcde");
    EXPECT_EQ(first.progress, (std::vector<std::uint64_t>{10, 15}));
    EXPECT_TRUE(coordinator->isDownloadInProgress("/DOCS/A.TXT", "e1"));
    EXPECT_TRUE(coordinator->isDownloadInProgressInDirectory("/docs"));

    downloader->transfers[0].completion({});
    ASSERT_TRUE(first.result && first.result->has_value());
    EXPECT_TRUE((**first.result)->status().isSucceeded());
    EXPECT_EQ(storage->files[key], "0123456789abcde");
    EXPECT_FALSE(coordinator->isDownloadInProgress("/Docs/A.txt", "e1"));
    EXPECT_TRUE(coordinator->isDownloadInProgress("/Docs/A.txt", std::nullopt));  // e2 still runs
    EXPECT_EQ(metrics->count(DownloadEvent::Kind::downloadStorageHit), 1);
    EXPECT_EQ(metrics->count(DownloadEvent::Kind::downloadStorageMiss), 1);
}

// A read of a running download is served only from bytes the storage already holds: a piece counts as
// downloaded once it is stored, so a reader never gets a short answer for bytes still being written.
TEST_F(FileDownloadTest, APieceCountsForReadsOnceItIsStored)
{
    storage->trustCount = true;
    Outcome outcome;
    start("/Docs/A.txt", "e1", outcome);
    ASSERT_EQ(downloader->transfers.size(), 1u);
    downloader->transfers[0].data("0123456789");
    std::optional<std::string> whileStoring = "not asked";
    storage->beforeSave = [&] { whileStoring = coordinator->read("/Docs/A.txt", "e1", 0, 12); };
    downloader->transfers[0].data("abcde");
    EXPECT_EQ(whileStoring, std::nullopt) << "bytes counted before they were stored: " << whileStoring->size();
    EXPECT_EQ(coordinator->read("/Docs/A.txt", "e1", 0, 12), "0123456789ab");
    EXPECT_EQ(outcome.progress, (std::vector<std::uint64_t>{10, 15}));
}

TEST_F(FileDownloadTest, FailedPreparationCompletesAtOnceAndFailedSaveCancelsTheTransfer)
{
    storage->failPrepare = true;
    Outcome refused;
    start("/a", "e", refused);
    ASSERT_TRUE(refused.result.has_value());
    EXPECT_EQ(refused.result->error().message, "no space");
    EXPECT_TRUE(downloader->transfers.empty());

    storage->failPrepare = false;
    storage->failSave = true;
    Outcome saved;
    start("/a", "e", saved);  // accepted again
    ASSERT_EQ(downloader->transfers.size(), 1u);
    downloader->transfers[0].data("xyz");
    ASSERT_TRUE(saved.result.has_value());
    EXPECT_EQ(saved.result->error().message, "write failed");
    EXPECT_TRUE(downloader->transfers[0].task->cancelled);
    EXPECT_EQ(storage->finals, (std::vector<bool>{false}));

    downloader->transfers[0].completion(makeUnexpected(Error::make("net", -999, "cancelled")));
    EXPECT_EQ(logger->lines("Missing download info.").size(), 1u);
}

// A transfer whose save failed (a full disk) ends late, after the version was asked for again: its late
// pieces and its end belong to it alone, and the new download of the version keeps its record, its
// bytes and its one completion.
TEST_F(FileDownloadTest, ALateEndOfAFailedTransferLeavesTheNextDownloadOfTheVersionAlone)
{
    storage->failSave = true;
    Outcome failed;
    start("/a", "e", failed);
    downloader->transfers[0].data("old-");
    ASSERT_TRUE(failed.result.has_value());
    EXPECT_FALSE(failed.result->has_value());

    storage->failSave = false;
    Outcome next;
    start("/a", "e", next);  // the version again: a new transfer from the start
    ASSERT_EQ(downloader->transfers.size(), 2u);
    downloader->transfers[1].data("abc");
    // The cancelled transfer's last piece and its end arrive now.
    downloader->transfers[0].data("stale");
    downloader->transfers[0].completion(makeUnexpected(Error::make("net", -999, "cancelled")));
    EXPECT_FALSE(next.result.has_value()) << "the next download was ended by the old transfer";
    EXPECT_TRUE(coordinator->isDownloadInProgress("/a", std::string("e")));
    EXPECT_EQ(coordinator->read("/a", "e", 0, 3), std::optional<std::string>("abc"));

    downloader->transfers[1].data("def");
    downloader->transfers[1].completion({});
    ASSERT_TRUE(next.result.has_value());
    ASSERT_TRUE(next.result->has_value());
    EXPECT_EQ(storage->files[FileDownloadCoordinator::taskKey("/a", "e")], "abcdef");
    EXPECT_EQ(storage->finals, (std::vector<bool>{false, true}));
}

TEST_F(FileDownloadTest, CancelReachesEveryVersionAndMoveRewritesPaths)
{
    Outcome a, b, c;
    start("/Team/Plans/x.doc", "1", a);
    start("/team/plans/X.DOC", "2", b);
    start("/Team/Other.doc", "1", c);
    coordinator->cancel("/TEAM/PLANS/x.doc", std::nullopt);
    EXPECT_TRUE(downloader->transfers[0].task->cancelled);
    EXPECT_TRUE(downloader->transfers[1].task->cancelled);
    EXPECT_FALSE(downloader->transfers[2].task->cancelled);
    EXPECT_TRUE(coordinator->isDownloadInProgress("/team/plans/x.doc", "1"));  // stays until the downloader ends it

    coordinator->moveDownload("/Team/Plans", "/Archive/2026");
    EXPECT_TRUE(coordinator->isDownloadInProgressInDirectory("/archive/2026"));
    EXPECT_FALSE(coordinator->isDownloadInProgressInDirectory("/Team/Plans"));
    EXPECT_FALSE(coordinator->isDownloadInProgress("/Archive/2026/x.doc", "1"));  // keys keep the old path
    EXPECT_TRUE(coordinator->isDownloadInProgress("/Archive/2026/x.doc", std::nullopt));
    // A folder named in another letter case and with a trailing slash moves the same records, whole
    // components below it kept as they were.
    coordinator->moveDownload("/archive/2026/", "/Old/");
    EXPECT_TRUE(coordinator->isDownloadInProgress("/Old/x.doc", std::nullopt));
    EXPECT_TRUE(coordinator->isDownloadInProgressInDirectory("/old"));
    EXPECT_FALSE(coordinator->isDownloadInProgressInDirectory("/Archive"));

    downloader->transfers[0].completion(makeUnexpected(Error::make("net", -999, "cancelled")));
    ASSERT_TRUE(a.result.has_value());
    EXPECT_EQ(a.result->error().code, -999);
    EXPECT_EQ(metrics->count(DownloadEvent::Kind::downloadFailed), 1);
}

TEST(FileDownload, PathInsideDirectoryComparesWholeComponents)
{
    struct Case {
        const char* path;
        const char* directory;
        bool inside;
    };
    for (const auto& c : {Case{"/a/b", "/a/b", true}, Case{"/A/b/C/d.txt", "/a/B", true},
                          Case{"/a/bc", "/a/b", false}, Case{"/a", "/a/b", false}, Case{"/x", "", true}}) {
        EXPECT_EQ(isPathInside(c.path, c.directory), c.inside) << c.path << " in " << c.directory;
    }
}
