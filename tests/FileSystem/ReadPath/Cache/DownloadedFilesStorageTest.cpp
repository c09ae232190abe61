// The downloaded-files storage and its reading pool on real files and descriptors: reads of a running
// download go through at most ten kept descriptors (more readers get their own, closed after use), a pool
// closed while readers hold descriptors closes them when the last comes back, only what has arrived is
// served, and the end of a download leaves no descriptor open and no temporary file, replacing the cache
// copy only when it succeeded and the file is still known.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Cache/FileHandleReadingPool.h"
#include "FileSystem/ReadPath/Cache/FileSystemDownloadedFilesStorage.h"
#include "FileSystem/ReadPath/Cache/OrvaneFileReadManager.h"
#include "Platform/FileSystem/PositionalIO.h"
#include "tests/FileSystem/Metadata/MetadataTestSupport.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// How many of this process's descriptors are open on the file (by /proc/self/fd).
std::size_t descriptorsOpenOn(const std::filesystem::path& file)
{
    // Links under /proc/self/fd name files by resolved absolute path, so the asked path is
    // resolved before the comparison. The weak form also accepts a file that does not exist, which
    // lets callers ask about one already removed.
    const auto wanted = std::filesystem::weakly_canonical(file);
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        // A descriptor can close between the listing and the reading of its link. The error code
        // keeps that from throwing, and such an entry is skipped.
        std::error_code linkError;
        auto target = std::filesystem::read_symlink(entry.path(), linkError);
        // Two descriptors opened separately on one file are two entries here and count as two.
        if (!linkError && target == wanted)
            ++count;
    }
    return count;
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the data is readable on return and no descriptor is left to disturb the counts.
void writeFile(const std::filesystem::path& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

std::string contents(const std::filesystem::path& path)
{
    // A missing file reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string readAt(int descriptor, std::size_t size, off_t offset)
{
    std::string data(size, '\0');
    // The read names its offset, so it does not depend on where earlier reads ended. A failure
    // gives an empty string and a short read a shorter one, so a plain comparison with the
    // expected text catches both.
    auto got = readAllAt(descriptor, data.data(), size, offset);
    data.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return data;
}

class ReadingPoolTest : public ::testing::Test {
protected:
    // Twenty different bytes, so the text read back tells its offset: "abcd" can only come from
    // offset 10.
    void SetUp() override { writeFile(m_file, "0123456789abcdefghij"); }

    TemporaryFolder m_folder{"orvane-pool"};
    // Built from m_folder, so it must stay declared after it.
    std::filesystem::path m_file = m_folder / "download.part";
};

}  // namespace

TEST_F(ReadingPoolTest, ElevenReadersAtOnceUseTenKeptDescriptorsAndTheEleventhIsClosedWhenItComesBack)
{
    FileHandleReadingPool pool(m_file);
    // Nothing is released inside the loop, so all eleven descriptors are out at the same time.
    std::vector<int> held;
    for (int reader = 0; reader < 11; ++reader) {
        auto descriptor = pool.acquireHandle();
        ASSERT_TRUE(descriptor) << descriptor.error().message;
        held.push_back(*descriptor);
    }
    EXPECT_EQ(std::set<int>(held.begin(), held.end()).size(), 11u) << "no two readers share a descriptor";
    EXPECT_EQ(descriptorsOpenOn(m_file), 11u);
    // Each reader reads at its own offset: reader 0 gets "01", reader 10 gets "ab". This shows
    // that the eleventh descriptor works like the kept ones.
    for (std::size_t reader = 0; reader < held.size(); ++reader)
        EXPECT_EQ(readAt(held[reader], 2, static_cast<off_t>(reader)), std::string("0123456789abcdefghij").substr(reader, 2));
    for (int descriptor : held)
        pool.releaseHandle(descriptor);
    EXPECT_EQ(descriptorsOpenOn(m_file), 10u);
    EXPECT_EQ(pool.initialized(), 10u);
    // Used handles are those out with readers; the ten kept open but idle are not among them.
    EXPECT_EQ(pool.usedHandles(), 0u);

    // Kept descriptors are handed out again: no new one is opened.
    auto again = pool.acquireHandle();
    ASSERT_TRUE(again);
    EXPECT_TRUE(std::find(held.begin(), held.end(), *again) != held.end());
    EXPECT_EQ(descriptorsOpenOn(m_file), 10u);
    // Given back before the close, so no reader is left to wait for and the count falls to zero at
    // once.
    pool.releaseHandle(*again);
    pool.close();
    EXPECT_EQ(descriptorsOpenOn(m_file), 0u);
}

TEST_F(ReadingPoolTest, ClosedWhileReadersHoldDescriptorsItClosesThemWhenTheLastComesBackAndHandsOutNoMore)
{
    // Held by pointer so that the test can destroy the pool itself and count descriptors
    // afterwards.
    auto pool = std::make_unique<FileHandleReadingPool>(m_file);
    auto first = pool->acquireHandle();
    auto second = pool->acquireHandle();
    auto third = pool->acquireHandle();
    ASSERT_TRUE(first && second && third);
    // One descriptor is idle and two are out when the pool closes. The count of three after the
    // close shows that the idle one is not closed early either.
    pool->releaseHandle(*third);
    pool->close();
    EXPECT_EQ(descriptorsOpenOn(m_file), 3u);
    EXPECT_EQ(readAt(*first, 4, 10), "abcd") << "a reader's descriptor stays usable until it comes back";
    auto late = pool->acquireHandle();
    ASSERT_FALSE(late) << "a closed pool opens nothing more";
    // The same message as for a file that cannot be opened, so a caller cannot tell the two cases
    // apart by the text.
    EXPECT_EQ(late.error().message, "Unable to open handle for " + m_file.string());

    pool->releaseHandle(*first);
    EXPECT_EQ(descriptorsOpenOn(m_file), 3u) << "kept until the last comes back";
    pool->releaseHandle(*second);
    EXPECT_EQ(descriptorsOpenOn(m_file), 0u);
    EXPECT_EQ(pool->initialized(), 0u);
    // The descriptors are already closed here; destroying the drained pool must work and leave the
    // count at zero.
    pool.reset();
    EXPECT_EQ(descriptorsOpenOn(m_file), 0u);
}

TEST_F(ReadingPoolTest, AFileThatCannotBeOpenedFailsWithItsPathAndCountsNoReader)
{
    FileHandleReadingPool pool(m_folder / "missing");
    auto descriptor = pool.acquireHandle();
    ASSERT_FALSE(descriptor);
    EXPECT_EQ(descriptor.error().message, "Unable to open handle for " + (m_folder / "missing").string());
    // The failed attempt must not count as a reader: nobody would ever give that descriptor back,
    // and a pool that waits for its last reader would wait for good.
    EXPECT_EQ(pool.usedHandles(), 0u);
    EXPECT_EQ(pool.initialized(), 0u);
}

namespace {

using std::chrono::system_clock;

// A whole number of seconds, so it can be compared exactly with the st_mtime of the finished copy.
constexpr auto kCloudDate = system_clock::time_point(std::chrono::seconds(1'600'000'000));

// The downloaded argument is the caller's claim of how much has arrived, and reads are limited by
// it. The size in the attributes stays 11 even where a test saves 9 or 4096 bytes.
download::DownloadInfo running(std::uint64_t downloaded, const std::string& path = "/Docs/a.txt")
{
    return {"/docs/a.txt:E2", std::nullopt, "E2", path, download::Attributes(11, kCloudDate),
            download::DownloadStatus{download::DownloadStatus::InProgress{downloaded}}};
}

// Carries the same id as running(), which ties the end to the download that was prepared before.
download::DownloadInfo ended(bool succeeded)
{
    download::DownloadStatus status;
    if (succeeded)
        status.value = download::DownloadStatus::Succeeded{};
    else
        status.value = download::DownloadStatus::Failed{};
    return {"/docs/a.txt:E2", std::nullopt, "E2", "/Docs/a.txt", download::Attributes(11, kCloudDate), status};
}

class DownloadedFilesStorageTest : public MetadataFolder {
protected:
    void SetUp() override
    {
        // The base class goes first: the folder and the metadata storage used below come from it.
        MetadataFolder::SetUp();
        openMigratedStorage();
        // Makes the file known under E2, the version the download names, so that a successful end
        // may replace the copy.
        ASSERT_TRUE(m_storage->insertItem(fileItem("/Docs/a.txt", "E2", "F1", 11), true));
        std::filesystem::create_directories(m_root / "Cache/Docs");
        m_copy = m_root / "Cache/Docs/a.txt";
        writeFile(m_copy, "old copy");
        m_files = std::make_unique<FileSystemDownloadedFilesStorage>(m_root / "Cache", m_root / "Cache/.DownloadCache",
                                                                     *m_storage, nullptr);
    }
    void TearDown() override
    {
        // The storage was built on *m_storage, so it goes before the base class tears down.
        m_files.reset();
        MetadataFolder::TearDown();
    }
    // Built like the download id: the lower-cased cloud path, a colon and the version.
    std::filesystem::path temporary() const { return m_root / "Cache/.DownloadCache/docs/a.txt:E2"; }

    std::filesystem::path m_copy;  // the cache copy
    std::unique_ptr<FileSystemDownloadedFilesStorage> m_files;
};

}  // namespace

TEST_F(DownloadedFilesStorageTest, AReadOfARunningDownloadServesOnlyBytesThatHaveArrived)
{
    // Saving does not open the file itself; without prepareStorage first there is no handle for
    // the id and the bytes are refused.
    auto saved = m_files->save("x", running(1));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "Unable to find handle for id /docs/a.txt:E2");

    ASSERT_TRUE(m_files->prepareStorage(running(0)));
    EXPECT_FALSE(m_files->readData(running(0), 0, 1)) << "nothing arrived yet";
    // The count passed along already includes the bytes being saved: 5 after "hello", 11 after "
    // world".
    ASSERT_TRUE(m_files->save("hello", running(5)));
    ASSERT_TRUE(m_files->save(" world", running(11)));
    EXPECT_EQ(m_files->readData(running(11), 0, 5), "hello");
    // Ends at 6 + 4 = 10, below the 11 bytes that have arrived, so it is served. One byte more
    // reaches 11 and is refused below.
    EXPECT_EQ(m_files->readData(running(11), 6, 4), "worl");
    EXPECT_FALSE(m_files->readData(running(11), 6, 5)) << "a range that ends at the downloaded length is fetched elsewhere";
    // The file already holds 11 bytes, but the limit is the 5 in the info passed with this read,
    // and 4 + 3 = 7 exceeds it.
    EXPECT_FALSE(m_files->readData(running(5), 4, 3)) << "beyond what had arrived when the engine asked";
    EXPECT_EQ(descriptorsOpenOn(temporary()), 2u) << "the writer and one kept reader";
}

TEST_F(DownloadedFilesStorageTest, TheEndOfADownloadClosesEveryDescriptorAndLeavesNoTemporaryFile)
{
    struct Case {
        const char* name;
        bool succeeded;
        bool stillKnown;
        std::string copyAfter;
    };
    const Case cases[] = {
        {"succeeded", true, true, "new bytes"},
        {"failed: the old copy stays", false, true, "old copy"},
        {"deleted meanwhile: no copy is made", true, false, "old copy"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // An earlier round may have replaced the copy or deleted the item, so both are put back
        // for each case.
        writeFile(m_copy, "old copy");
        ASSERT_TRUE(m_storage->insertItem(fileItem("/Docs/a.txt", "E2", "F1", 11), true));
        // A second start of the same download begins its file anew.
        ASSERT_TRUE(m_files->prepareStorage(running(0)));
        // Bytes of an abandoned first start. Were they kept and the new ones appended, the file
        // would begin with "stale" and the read of three bytes below would give "sta".
        ASSERT_TRUE(m_files->save("stale", running(5)));
        ASSERT_TRUE(m_files->prepareStorage(running(0)));
        ASSERT_TRUE(m_files->save("new bytes", running(9)));
        // Besides checking the bytes, this read leaves a reader's descriptor open, so the end has
        // both a reader and the writer to close.
        ASSERT_EQ(m_files->readData(running(9), 0, 3), "new");
        if (!test.stillKnown) {
            ASSERT_TRUE(m_storage->deleteItemAtPath("/Docs/a.txt"));
        }
        auto finished = m_files->updateStorage(ended(test.succeeded));
        // A failed download also ends with success here: the result tells whether the storage
        // handled the end, not whether the bytes came through.
        if (test.stillKnown) {
            EXPECT_TRUE(finished) << finished.error().message;
        } else {
            // No success: the engine would record the version as downloaded to a copy that is not its own.
            ASSERT_FALSE(finished);
            EXPECT_TRUE(OrvaneFileReadManager::isKeptOutOfCache(finished.error())) << finished.error().message;
        }
        EXPECT_EQ(contents(m_copy), test.copyAfter);
        EXPECT_FALSE(std::filesystem::exists(temporary()));
        EXPECT_EQ(descriptorsOpenOn(temporary()) + descriptorsOpenOn(m_copy), 0u);
        EXPECT_FALSE(m_files->readData(running(9), 0, 3)) << "a finished download serves no reads";
        if (test.succeeded && test.stillKnown) {
            struct stat status {};
            ASSERT_EQ(::stat(m_copy.c_str(), &status), 0);
            // The copy takes the cloud date from the attributes, not the time at which it was
            // written.
            EXPECT_EQ(status.st_mtime, 1'600'000'000);
        }
    }
}

TEST_F(DownloadedFilesStorageTest, ConcurrentReadersOfARunningDownloadEachGetTheirBytesAndLeaveNoExtraDescriptorOpen)
{
    std::string data;
    // Neighbouring offsets hold different letters, so a read from the wrong place shows unless it
    // is off by a multiple of 26.
    for (int index = 0; index < 4096; ++index)
        data += static_cast<char>('a' + index % 26);
    ASSERT_TRUE(m_files->prepareStorage(running(0)));
    ASSERT_TRUE(m_files->save(data, running(data.size())));
    std::atomic<int> wrong{0};
    std::atomic<int> served{0};
    std::vector<std::thread> readers;
    // Sixteen readers exceed the kept descriptors, so some may need one of their own.
    for (int reader = 0; reader < 16; ++reader)
        readers.emplace_back([&, reader] {
            for (int round = 0; round < 200; ++round) {
                // The offset is at most 3999, so a range ends at 4063 or earlier, below the 4096
                // bytes saved. No read is refused for asking too far.
                const auto offset = static_cast<std::int64_t>((reader * 131 + round * 17) % 4000);
                auto bytes = m_files->readData(running(data.size()), offset, 64);
                if (!bytes)
                    continue;  // the engine then fetches the range itself
                ++served;
                if (*bytes != data.substr(static_cast<std::size_t>(offset), 64))
                    ++wrong;
            }
        });
    // Joined before anything is counted: by then each reader is done with its descriptor, and the
    // threads no longer use the locals they captured by reference.
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    // Refused reads are skipped above, so without this check a storage that served nothing would
    // pass.
    EXPECT_GT(served.load(), 0);
    EXPECT_LE(descriptorsOpenOn(temporary()), 1u + FileHandleReadingPool::kMaxSustainedHandles)
        << "the writer and at most the kept readers";
    ASSERT_TRUE(m_files->updateStorage(ended(true)));
    EXPECT_EQ(descriptorsOpenOn(temporary()) + descriptorsOpenOn(m_copy), 0u);
}
