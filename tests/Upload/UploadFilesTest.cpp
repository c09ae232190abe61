// Preparation, chunking, the commander's path checks and the removal of uploaded copies, over real
// files in a temporary folder.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <set>

#include <gtest/gtest.h>

#include "Upload/ChunkChecksums.h"
#include "Upload/ChunkingWorker.h"
#include "Upload/UploadObservers.h"
#include "Upload/UploadPreparationWorker.h"
#include "UploadTestSupport.h"
#include "Platform/FileSystem/PosixError.h"
#include "tests/support/FileBlocks.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/WaitFor.h"

namespace upload {
namespace {

using namespace upload::test;

// Collects the commands a worker publishes.
struct Recorder {
    std::mutex mutex;
    std::vector<cqrs::CommandPtr> commands;
    cqrs::Worker::Publisher publisher()
    {
        return [this](const cqrs::CommandPtr& c) -> Status {
            std::lock_guard lock(mutex);
            commands.push_back(c);
            return {};
        };
    }
    template <class C>
    const C* last()
    {
        std::lock_guard lock(mutex);
        for (auto it = commands.rbegin(); it != commands.rend(); ++it)
            if (auto found = (*it)->as<C>())
                return found;
        return nullptr;
    }
};

TEST(ChunkingWorker, CutsTheVersionFileIntoChunkFilesBesideIt)
{
    TemporaryFolder folder;
    auto version = folder.path() / "E1" / "big.bin";
    std::string contents = "0123456789abcdefghijKLMNO";  // 25 bytes
    writeFile(version, contents);
    auto fileManager = std::make_shared<RealFileManager>();
    ChunkingWorker worker(10, std::make_shared<DigestChecksumCalculator>(), fileManager);
    Recorder recorder;
    bool completed = false;
    auto completion = [&](cqrs::WorkerResult) { completed = true; };
    StartChunkedUploadCommand start;
    start.id = "E1", start.cloudPath = "/big.bin", start.versionPath = version.string(), start.attributes = FileAttributes{{}, 25, kFileTypeRegular};
    worker.handle(command(start), recorder.publisher(), completion);
    ASSERT_TRUE(recorder.last<ReportChunksMetadataCommand>());
    EXPECT_EQ(recorder.last<ReportChunksMetadataCommand>()->numberOfChunks, 3);
    std::string joined;
    for (std::int64_t number = 1; number <= 3; ++number) {
        PrepareChunkCommand prepare;
        prepare.id = "E1", prepare.number = number, prepare.versionPath = version.string();
        worker.handle(command(prepare), recorder.publisher(), completion);
        auto prepared = recorder.last<ReportChunkPreparedCommand>();
        ASSERT_TRUE(prepared);
        EXPECT_EQ(prepared->chunkPath, version.string() + "_" + std::to_string(number));
        auto chunk = readFile(prepared->chunkPath);
        EXPECT_EQ(chunk.size(), number < 3 ? 10u : 5u);
        EXPECT_EQ(prepared->checksum, digestOf(chunk));
        joined += chunk;
    }
    EXPECT_EQ(joined, contents);
    RemoveChunkCommand remove;
    remove.id = "E1", remove.versionPath = version.string(), remove.number = 2;
    worker.handle(command(remove), recorder.publisher(), completion);
    EXPECT_FALSE(fs::exists(version.string() + "_2"));
    EXPECT_FALSE(completed);
    FinishChunkedUploadCommand finish;
    finish.id = "E1";
    worker.handle(command(finish), recorder.publisher(), completion);
    EXPECT_TRUE(completed);
}

TEST(ChunkingWorker, AMissingVersionFileIsReportedWithItsPaths)
{
    TemporaryFolder folder;
    ChunkingWorker worker(10, std::make_shared<DigestChecksumCalculator>(), std::make_shared<RealFileManager>());
    Recorder recorder;
    cqrs::WorkerResult result;
    StartChunkedUploadCommand start;
    start.id = "E1", start.cloudPath = "/gone.bin", start.versionPath = (folder.path() / "gone.bin").string();
    worker.handle(command(start), recorder.publisher(), [](cqrs::WorkerResult) {});
    auto failure = recorder.last<ReportChunksMetadataPreparationFailureCommand>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->cloudPath, "/gone.bin");
    PrepareChunkCommand prepare;
    prepare.id = "E1";
    worker.handle(command(prepare), recorder.publisher(), [&](cqrs::WorkerResult r) { result = r; });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().localizedDescription(), "Unhandled command kind PrepareChunkCommand");
}

// The test digest fed piece by piece; counts what it was fed, so a chunk read twice would show.
class StreamingDigestCalculator final : public OVChecksumCalculator {
public:
    std::optional<std::string> checksumForFile(const std::string& path) override
    {
        ++filesRead;
        return digestOf(readFile(path));
    }
    std::unique_ptr<OVChecksumStream> checksumStream() override
    {
        class Stream final : public OVChecksumStream {
        public:
            explicit Stream(std::uint64_t& fed) : m_fed(fed) {}
            void update(const void* bytes, std::size_t size) override
            {
                m_bytes.append(static_cast<const char*>(bytes), size);
                m_fed += size;
            }
            std::optional<std::string> finish() override { return digestOf(m_bytes); }

        private:
            std::uint64_t& m_fed;
            std::string m_bytes;
        };
        return std::make_unique<Stream>(bytesFed);
    }
    int filesRead = 0;
    std::uint64_t bytesFed = 0;
};

// Chunks copied while their checksum is computed: each chunk's bytes and checksum are right whatever the
// chunk size (one the file systems can share blocks for, one they cannot, one larger than a copy step),
// every byte is fed to the checksum once and no chunk file is read back; an upload resumed after a chunk
// file was left half written gets the whole chunk again.
TEST(ChunkingWorker, CopiesEachChunkOnceWhileItsChecksumIsComputed)
{
    struct Case {
        std::int64_t chunkSize;
        std::size_t fileSize;
    };
    const Case cases[] = {{10, 25}, {4096, 3 * 4096 + 100}, {5 << 20, (5 << 20) * 2 + 7}, {1 << 20, 1 << 20}};
    for (const auto& test : cases) {
        SCOPED_TRACE("chunk size " + std::to_string(test.chunkSize) + ", file size " + std::to_string(test.fileSize));
        TemporaryFolder folder;
        auto version = folder.path() / "E1" / "big.bin";
        std::string contents(test.fileSize, '\0');
        for (std::size_t index = 0; index < contents.size(); ++index)
            contents[index] = static_cast<char>((index * 131 + index / 4096) % 251);
        writeFile(version, contents);
        auto calculator = std::make_shared<StreamingDigestCalculator>();
        ChunkingWorker worker(test.chunkSize, calculator, std::make_shared<RealFileManager>());
        Recorder recorder;
        StartChunkedUploadCommand start;
        start.id = "E1", start.cloudPath = "/big.bin", start.versionPath = version.string();
        start.attributes = FileAttributes{{}, static_cast<std::int64_t>(test.fileSize), kFileTypeRegular};
        worker.handle(command(start), recorder.publisher(), [](cqrs::WorkerResult) {});
        auto metadata = recorder.last<ReportChunksMetadataCommand>();
        ASSERT_TRUE(metadata);
        std::string joined;
        for (std::int64_t number = 1; number <= metadata->numberOfChunks; ++number) {
            // A chunk file left from an earlier try is replaced, not appended to.
            writeFile(ChunkingWorker::chunkPath(version.string(), number), "left over from before");
            PrepareChunkCommand prepare;
            prepare.id = "E1", prepare.number = number, prepare.versionPath = version.string();
            worker.handle(command(prepare), recorder.publisher(), [](cqrs::WorkerResult) {});
            auto prepared = recorder.last<ReportChunkPreparedCommand>();
            ASSERT_TRUE(prepared && prepared->number == number);
            auto chunk = readFile(prepared->chunkPath);
            EXPECT_EQ(chunk, contents.substr(static_cast<std::size_t>((number - 1) * test.chunkSize),
                                             static_cast<std::size_t>(test.chunkSize)));
            EXPECT_EQ(prepared->checksum, digestOf(chunk));
            EXPECT_TRUE(holdsOnlyItsBytes(prepared->chunkPath)) << "chunk " << number;
            EXPECT_NE(worker.lastCopyMethod(), ChunkingWorker::CopyMethod::none);
            joined += chunk;
        }
        EXPECT_EQ(joined, contents);
        EXPECT_EQ(calculator->bytesFed, test.fileSize);
        EXPECT_EQ(calculator->filesRead, 0);
    }
}

// A removed chunk file of a running upload is written over by a later chunk: every chunk still holds
// exactly its own bytes (the short last one too, cut from a longer file) and checksum, a removed chunk's
// path is gone, more removals than spares are deleted at once, and nothing but the version file is left
// once the upload finished.
TEST(ChunkingWorker, ChunkFilesOfDoneChunksAreWrittenOverByLaterOnesAndGoAtTheFinish)
{
    struct Case {
        std::int64_t chunkSize;
        std::size_t fileSize;
    };
    // Chunk sizes the kernel copies and whose checksum is read back in one step or several.
    const Case cases[] = {{10, 96}, {3 << 20, (3 << 20) * 9 + 4097}};
    for (const auto& test : cases) {
        SCOPED_TRACE("chunk size " + std::to_string(test.chunkSize));
        TemporaryFolder folder;
        auto version = folder.path() / "E1" / "big.bin";
        std::string contents(test.fileSize, '\0');
        for (std::size_t index = 0; index < contents.size(); ++index)
            contents[index] = static_cast<char>((index * 37 + index / 1000) % 253);
        writeFile(version, contents);
        ChunkingWorker worker(test.chunkSize, std::make_shared<StreamingDigestCalculator>(), std::make_shared<RealFileManager>());
        Recorder recorder;
        auto noCompletion = [](cqrs::WorkerResult) {};
        StartChunkedUploadCommand start;
        start.id = "E1", start.cloudPath = "/big.bin", start.versionPath = version.string();
        start.attributes = FileAttributes{{}, static_cast<std::int64_t>(test.fileSize), kFileTypeRegular};
        worker.handle(command(start), recorder.publisher(), noCompletion);
        ASSERT_EQ(recorder.last<ReportChunksMetadataCommand>()->numberOfChunks, 10);
        auto path = [&](std::int64_t number) { return ChunkingWorker::chunkPath(version.string(), number); };
        auto prepare = [&](std::int64_t number) {
            PrepareChunkCommand c;
            c.id = "E1", c.number = number, c.versionPath = version.string();
            worker.handle(command(c), recorder.publisher(), noCompletion);
            auto prepared = recorder.last<ReportChunkPreparedCommand>();
            ASSERT_TRUE(prepared && prepared->number == number);
            auto expected = contents.substr(static_cast<std::size_t>((number - 1) * test.chunkSize),
                                            static_cast<std::size_t>(test.chunkSize));
            EXPECT_EQ(readFile(path(number)), expected) << "chunk " << number;
            EXPECT_EQ(prepared->checksum, digestOf(expected)) << "chunk " << number;
        };
        auto remove = [&](std::int64_t number) {
            RemoveChunkCommand c;
            c.id = "E1", c.versionPath = version.string(), c.number = number;
            worker.handle(command(c), recorder.publisher(), noCompletion);
            EXPECT_FALSE(fs::exists(path(number))) << "chunk " << number;
        };
        // As the chunked-upload policy asks: chunk 1 alone, a window of four, one more per chunk done.
        prepare(1);
        for (std::int64_t number : {2, 3, 4, 5})
            prepare(number);
        remove(1);
        std::int64_t next = 6;
        for (std::int64_t done = 2; done <= 9; ++done) {
            remove(done);
            if (next <= 10 && (next < 10 || done == 9))
                prepare(next++);
        }
        remove(10);
        EXPECT_TRUE(fs::exists(path(10) + ChunkingWorker::kSpareSuffix));
        // Chunks cut again (over the spare) and six removed at once: more than the spares kept.
        for (std::int64_t number : {1, 2, 3, 4, 5, 6})
            prepare(number);
        for (std::int64_t number : {1, 2, 3, 4, 5, 6})
            remove(number);
        FinishChunkedUploadCommand finish;
        finish.id = "E1";
        worker.handle(command(finish), recorder.publisher(), noCompletion);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(version.parent_path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"big.bin"});
    }
}

// With a preparation queue the worker returns at once and the chunks are copied there: a chunk removed
// while its copy waits is deleted and never reported, the others are; a copy that ends after the upload
// finished is neither reported nor left on disk.
TEST(ChunkingWorker, ChunksCopiedOnItsQueueAreReportedUnlessRemovedOrFinishedMeanwhile)
{
    TemporaryFolder folder;
    auto version = folder.path() / "E1" / "big.bin";
    const std::string contents = "0123456789abcdefghijKLMNOPQRSTUVWXYZ";  // 36 bytes: chunks of 10
    writeFile(version, contents);
    auto queue = DispatchQueue::createSerial("com.orvane.test.chunkPreparation");
    ChunkingWorker worker(10, std::make_shared<DigestChecksumCalculator>(), std::make_shared<RealFileManager>(), nullptr, queue);
    Recorder recorder;
    auto noCompletion = [](cqrs::WorkerResult) {};
    StartChunkedUploadCommand start;
    start.id = "E1", start.cloudPath = "/big.bin", start.versionPath = version.string(), start.attributes = FileAttributes{{}, 36, kFileTypeRegular};
    worker.handle(command(start), recorder.publisher(), noCompletion);
    // Holds the queue: every copy asked for meanwhile waits behind this.
    auto hold = [&] {
        auto gate = std::make_shared<std::promise<void>>();
        queue->async([opened = gate->get_future().share()] { opened.wait(); });
        return gate;
    };
    auto prepareChunk = [&](std::int64_t number) {
        PrepareChunkCommand prepare;
        prepare.id = "E1", prepare.number = number, prepare.versionPath = version.string();
        worker.handle(command(prepare), recorder.publisher(), noCompletion);
    };
    auto reported = [&] {
        std::set<std::int64_t> numbers;
        std::lock_guard lock(recorder.mutex);
        for (const auto& c : recorder.commands)
            if (auto prepared = c->as<ReportChunkPreparedCommand>()) {
                numbers.insert(prepared->number);
                EXPECT_EQ(readFile(prepared->chunkPath), contents.substr(static_cast<std::size_t>((prepared->number - 1) * 10), 10));
                EXPECT_EQ(prepared->checksum, digestOf(readFile(prepared->chunkPath)));
            }
        return numbers;
    };

    // The queue runs dry: the copies asked for while chunk 1 was copied are queued once its copy ended.
    auto drain = [&] {
        queue->sync([] {});
        queue->sync([] {});
    };
    auto gate = hold();
    for (std::int64_t number : {1, 2, 3})
        prepareChunk(number);
    EXPECT_TRUE(reported().empty()) << "the copies wait on the queue";
    RemoveChunkCommand remove;
    remove.id = "E1", remove.versionPath = version.string(), remove.number = 2;
    worker.handle(command(remove), recorder.publisher(), noCompletion);
    gate->set_value();
    drain();
    EXPECT_EQ(reported(), (std::set<std::int64_t>{1, 3}));
    EXPECT_FALSE(fs::exists(ChunkingWorker::chunkPath(version.string(), 2)));

    gate = hold();
    prepareChunk(4);
    bool completed = false;
    FinishChunkedUploadCommand finish;
    finish.id = "E1";
    worker.handle(command(finish), recorder.publisher(), [&](cqrs::WorkerResult) { completed = true; });
    EXPECT_TRUE(completed);
    gate->set_value();
    drain();
    EXPECT_EQ(reported(), (std::set<std::int64_t>{1, 3}));
    EXPECT_FALSE(fs::exists(ChunkingWorker::chunkPath(version.string(), 4)));
}

// The first chunk of an attempt is copied alone: the chunks asked for while it is copied wait for its
// copy to end (on a queue that could copy them all at once), then go; every chunk is reported once.
TEST(ChunkingWorker, TheFirstChunkIsCopiedAloneAndTheOthersAfterIt)
{
    // Holds the first checksum stream in its first update until released.
    class HeldFirstCalculator final : public OVChecksumCalculator {
    public:
        std::optional<std::string> checksumForFile(const std::string& path) override { return digestOf(readFile(path)); }
        std::unique_ptr<OVChecksumStream> checksumStream() override
        {
            class Stream final : public OVChecksumStream {
            public:
                explicit Stream(std::shared_future<void> held) : m_held(std::move(held)) {}
                void update(const void* bytes, std::size_t size) override
                {
                    if (m_held.valid())
                        m_held.wait();
                    m_bytes.append(static_cast<const char*>(bytes), size);
                }
                std::optional<std::string> finish() override { return digestOf(m_bytes); }

            private:
                std::shared_future<void> m_held;
                std::string m_bytes;
            };
            return std::make_unique<Stream>(streams++ == 0 ? release.get_future().share() : std::shared_future<void>());
        }
        std::atomic<int> streams = 0;
        std::promise<void> release;
    };
    TemporaryFolder folder;
    auto version = folder.path() / "E1" / "big.bin";
    const std::string contents = "0123456789abcdefghijKLMNOPQRSTUVWXYZ";  // 36 bytes: chunks of 10
    writeFile(version, contents);
    auto calculator = std::make_shared<HeldFirstCalculator>();
    auto queue = DispatchQueue::createConcurrent("com.orvane.test.chunkPreparation", 4);
    ChunkingWorker worker(10, calculator, std::make_shared<RealFileManager>(), nullptr, queue);
    Recorder recorder;
    StartChunkedUploadCommand start;
    start.id = "E1", start.cloudPath = "/big.bin", start.versionPath = version.string(), start.attributes = FileAttributes{{}, 36, kFileTypeRegular};
    worker.handle(command(start), recorder.publisher(), [](cqrs::WorkerResult) {});
    auto prepareChunk = [&](std::int64_t number) {
        PrepareChunkCommand prepare;
        prepare.id = "E1", prepare.number = number, prepare.versionPath = version.string();
        worker.handle(command(prepare), recorder.publisher(), [](cqrs::WorkerResult) {});
    };
    auto reportedNumbers = [&] {
        std::vector<std::int64_t> numbers;
        std::lock_guard lock(recorder.mutex);
        for (const auto& c : recorder.commands)
            if (auto prepared = c->as<ReportChunkPreparedCommand>()) {
                numbers.push_back(prepared->number);
                EXPECT_EQ(prepared->checksum, digestOf(contents.substr(static_cast<std::size_t>((prepared->number - 1) * 10), 10)));
            }
        return numbers;
    };
    for (std::int64_t number : {1, 2, 3})
        prepareChunk(number);
    ASSERT_TRUE(waitFor([&] { return calculator->streams.load() >= 1; }));
    EXPECT_EQ(calculator->streams.load(), 1) << "chunks 2 and 3 wait for chunk 1's copy";
    EXPECT_FALSE(fs::exists(ChunkingWorker::chunkPath(version.string(), 2)));
    calculator->release.set_value();
    ASSERT_TRUE(waitFor([&] { return reportedNumbers().size() == 3; }));
    EXPECT_EQ(reportedNumbers().front(), 1);
    prepareChunk(4);  // after chunk 1's copy: goes at once
    ASSERT_TRUE(waitFor([&] { return reportedNumbers().size() == 4; }));
    auto numbers = reportedNumbers();
    EXPECT_EQ(std::set<std::int64_t>(numbers.begin(), numbers.end()), (std::set<std::int64_t>{1, 2, 3, 4}));
}

// The chunk checksums of a version file worked out ahead (as while its upload waits to be ready): each
// chunk is then only copied, with the checksum worked out of the bytes the file held. A version file
// copied anew (same size, other bytes) or written in place since gets the checksum of what it holds now,
// computed while copied; either way every chunk's checksum is that of its chunk file.
TEST(ChunkChecksums, AChunkIsOnlyCopiedWhenItsChecksumWasWorkedOutForTheFileAsItIs)
{
    enum class Change { none, copiedAnew, writtenInPlace };
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {{"unchanged", Change::none}, {"copied anew", Change::copiedAnew}, {"written in place", Change::writtenInPlace}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TemporaryFolder folder;
        auto version = folder.path() / "E1" / "big.bin";
        std::string contents(25, 'a');
        for (std::size_t index = 0; index < contents.size(); ++index)
            contents[index] = static_cast<char>('a' + index % 26);
        writeFile(version, contents);
        auto calculator = std::make_shared<StreamingDigestCalculator>();
        auto queue = DispatchQueue::createSerial("com.orvane.test.chunkChecksums");
        auto ahead = std::make_shared<ChunkChecksums>(calculator, queue);
        ahead->computeAhead(version.string(), 10);
        queue->sync([] {});
        EXPECT_EQ(calculator->bytesFed, contents.size()) << "every chunk worked out once";
        if (test.change == Change::copiedAnew) {
            fs::remove(version);
            std::reverse(contents.begin(), contents.end());
            writeFile(version, contents);
        } else if (test.change == Change::writtenInPlace) {
            contents[12] = '#';
            std::fstream file(version, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(12);
            file.put('#');
            file.close();
            // The identity of a file is read from its times, which a write moves on (here within the same
            // clock tick as the work ahead, so set apart as a later write would be).
            fs::last_write_time(version, fs::last_write_time(version) + std::chrono::seconds(1));
        }
        const std::uint64_t fedAhead = calculator->bytesFed;
        ChunkingWorker worker(10, calculator, std::make_shared<RealFileManager>(), nullptr, nullptr, ahead);
        Recorder recorder;
        StartChunkedUploadCommand start;
        start.id = "E1", start.cloudPath = "/big.bin", start.versionPath = version.string(), start.attributes = FileAttributes{{}, 25, kFileTypeRegular};
        worker.handle(command(start), recorder.publisher(), [](cqrs::WorkerResult) {});
        for (std::int64_t number = 1; number <= 3; ++number) {
            PrepareChunkCommand prepare;
            prepare.id = "E1", prepare.number = number, prepare.versionPath = version.string();
            worker.handle(command(prepare), recorder.publisher(), [](cqrs::WorkerResult) {});
            auto prepared = recorder.last<ReportChunkPreparedCommand>();
            ASSERT_TRUE(prepared && prepared->number == number);
            auto chunk = readFile(prepared->chunkPath);
            EXPECT_EQ(chunk, contents.substr(static_cast<std::size_t>((number - 1) * 10), 10));
            EXPECT_EQ(prepared->checksum, digestOf(chunk));
            EXPECT_EQ(worker.lastChecksumWasAhead(), test.change == Change::none);
        }
        EXPECT_EQ(calculator->bytesFed - fedAhead, test.change == Change::none ? 0u : contents.size());
        EXPECT_EQ(calculator->filesRead, 0);
        FinishChunkedUploadCommand finish;
        finish.id = "E1";
        worker.handle(command(finish), recorder.publisher(), [](cqrs::WorkerResult) {});
        EXPECT_EQ(ahead->fileCount(), 0u) << "nothing kept once the upload finished";
    }
}

// A chunk asked for before the work ahead reached it is computed while copied, and the work ahead then
// skips it; a file asked for again starts over, only the newest files are remembered, and only the first
// chunks of a file are worked out.
TEST(ChunkChecksums, AChunkAskedForBeforeItsTurnIsCalledOffAndOnlyTheNewestFilesAreKept)
{
    TemporaryFolder folder;
    auto version = folder.path() / "E1" / "big.bin";
    const std::string contents = "0123456789abcdefghijKLMNO";
    writeFile(version, contents);
    auto calculator = std::make_shared<StreamingDigestCalculator>();
    auto queue = DispatchQueue::createSerial("com.orvane.test.chunkChecksums");
    auto ahead = std::make_shared<ChunkChecksums>(calculator, queue, 2);
    auto gate = std::make_shared<std::promise<void>>();
    queue->async([opened = gate->get_future().share()] { opened.wait(); });
    ahead->computeAhead(version.string(), 10);
    ChunkingWorker worker(10, calculator, std::make_shared<RealFileManager>(), nullptr, nullptr, ahead);
    Recorder recorder;
    StartChunkedUploadCommand start;
    start.id = "E1", start.cloudPath = "/big.bin", start.versionPath = version.string(), start.attributes = FileAttributes{{}, 25, kFileTypeRegular};
    worker.handle(command(start), recorder.publisher(), [](cqrs::WorkerResult) {});
    PrepareChunkCommand prepare;
    prepare.id = "E1", prepare.number = 1, prepare.versionPath = version.string();
    worker.handle(command(prepare), recorder.publisher(), [](cqrs::WorkerResult) {});
    auto prepared = recorder.last<ReportChunkPreparedCommand>();
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->checksum, digestOf(contents.substr(0, 10)));
    EXPECT_FALSE(worker.lastChecksumWasAhead());
    gate->set_value();
    queue->sync([] {});
    EXPECT_EQ(calculator->bytesFed, 10u + 15u) << "chunk 1 once, while copied; chunks 2 and 3 ahead";

    // Asked for again: worked out anew. Two more files: the oldest is forgotten.
    ahead->computeAhead(version.string(), 10);
    for (const char* name : {"other1.bin", "other2.bin"}) {
        writeFile(folder.path() / name, contents);
        ahead->computeAhead((folder.path() / name).string(), 10);
    }
    queue->sync([] {});
    EXPECT_EQ(ahead->fileCount(), 2u);
    prepare.number = 2;
    worker.handle(command(prepare), recorder.publisher(), [](cqrs::WorkerResult) {});
    EXPECT_FALSE(worker.lastChecksumWasAhead()) << "the version file was forgotten";
    EXPECT_EQ(recorder.last<ReportChunkPreparedCommand>()->checksum, digestOf(contents.substr(10, 10)));

    // Only the first chunks are worked out ahead.
    auto firstOnly = std::make_shared<ChunkChecksums>(calculator, queue, 2, 1);
    const auto fed = calculator->bytesFed;
    firstOnly->computeAhead((folder.path() / "other1.bin").string(), 10);
    queue->sync([] {});
    EXPECT_EQ(calculator->bytesFed - fed, 10u);
}

// Counts the header checks it is asked for and refuses the headers of paths holding "BADHEADER".
class CountingHeaderValidation final : public OVFileHeaderValidation {
public:
    bool validateHeader(const std::string& path) override
    {
        ++asked;
        return path.find("BADHEADER") == std::string::npos;
    }
    std::atomic<int> asked{0};
};

// The preparation group (the service's own folders, then the contents) and the folder-length rule, by
// cloud path. Lengths count user-perceived characters of the folder holding the file, its name left out.
TEST(UploadValidators, ParentContentsAndFolderLengthRules)
{
    using R = UploadValidationFailureReason;
    const std::string combined = "e\xCC\x81";  // e and a combining acute accent: one character, three bytes
    const std::string folder899 = "/" + std::string(899, 'f');
    struct Case {
        std::string path;
        std::optional<R> preparation;
        bool headerAsked;
        std::optional<R> length;
    };
    const Case cases[] = {
        {"/Shared/a.txt", R::invalidParent, false, std::nullopt},
        {"/Private/a.txt", R::invalidParent, false, std::nullopt},
        {"/Private/BADHEADER.txt", R::invalidParent, false, std::nullopt},
        {"/shared/a.txt", std::nullopt, true, std::nullopt},
        {"/PRIVATE/a.txt", std::nullopt, true, std::nullopt},
        {"/Shared/x/a.txt", std::nullopt, true, std::nullopt},
        {"/Privately/a.txt", std::nullopt, true, std::nullopt},
        {"/a.txt", std::nullopt, true, std::nullopt},
        {"/Docs/BADHEADER.txt", R::invalidFileHeader, true, std::nullopt},
        {folder899 + "/" + std::string(200, 'n'), std::nullopt, true, std::nullopt},
        {folder899 + "x/a.txt", std::nullopt, true, R::pathTooLong},
        {"/" + [&] { std::string text; for (int i = 0; i < 899; ++i) text += combined; return text; }() + "/a.txt",
         std::nullopt, true, std::nullopt},
        {"/Docs/" + std::string(300, 'n'), std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases) {
        auto headers = std::make_shared<CountingHeaderValidation>();
        UploadValidatorGroup preparation({std::make_shared<ParentValidator>(), std::make_shared<ContentsValidator>(headers)});
        const auto shown = c.path.substr(0, 40);
        UploadInfo info;
        info.path = c.path;
        EXPECT_EQ(preparation.validate(info), c.preparation) << shown;
        EXPECT_EQ(headers->asked.load() > 0, c.headerAsked) << shown;
        EXPECT_EQ(PathValidator(900).validate(info), c.length) << shown;
    }
}

struct PreparationFixture {
    TemporaryFolder folder;
    fs::path cache = folder.path() / "Cache";
    fs::path uploadCache = folder.path() / "UploadCache";
    DispatchQueuePtr queue = DispatchQueue::createSerial("com.orvane.uploadPreparationQueue");
    std::shared_ptr<UploadValidatorGroup> prevalidator = std::make_shared<UploadValidatorGroup>(std::vector<UploadValidatorPtr>{
        std::make_shared<ParentValidator>(), std::make_shared<ContentsValidator>(std::make_shared<AcceptingValidation>())});
    std::shared_ptr<UploadThrottlerGroup> throttler =
        std::make_shared<UploadThrottlerGroup>(std::vector<UploadThrottlerPtr>{std::make_shared<FileSizeThrottler>()});
    UploadPreparationWorker worker{std::make_shared<RealFileManager>(), cache.string(), uploadCache.string(), prevalidator, throttler, queue,
                                   std::chrono::milliseconds(1)};
    Recorder recorder;

    void prepare(const std::string& id, const std::string& cloudPath)
    {
        PrepareUploadCommand c;
        c.id = id, c.cloudPath = cloudPath;
        worker.handle(command(c), recorder.publisher(), [](cqrs::WorkerResult) {});
        if (!recorder.last<ReportUploadPreparationSuccessCommand>() || recorder.last<ReportUploadPreparationSuccessCommand>()->id != id)
            return;
        // The readiness step is due 1 ms after the copy; wait for its report, bounded.
        for (int round = 0; round < 2000; ++round) {
            queue->sync([] {});
            if (auto ready = recorder.last<ReportUploadReadyCommand>(); ready && ready->id == id)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST(UploadPreparationWorker, CopiesIntoAFolderPerUploadAndReportsReady)
{
    PreparationFixture f;
    writeFile(f.cache / "Docs" / "report.docx", "hello");
    f.prepare("E1", "/Docs/report.docx");
    auto success = f.recorder.last<ReportUploadPreparationSuccessCommand>();
    ASSERT_TRUE(success);
    EXPECT_EQ(success->versionPath, (f.uploadCache / "Docs" / "E1" / "report.docx").string());
    EXPECT_EQ(readFile(success->versionPath), "hello");
    auto ready = f.recorder.last<ReportUploadReadyCommand>();
    ASSERT_TRUE(ready);
    EXPECT_FALSE(ready->delay);

    // An empty file is delayed; a file under the root gets a version folder of its own too.
    writeFile(f.cache / "empty.txt", "");
    f.prepare("E2", "/empty.txt");
    EXPECT_EQ(f.recorder.last<ReportUploadPreparationSuccessCommand>()->versionPath, (f.uploadCache / "E2" / "empty.txt").string());
    EXPECT_EQ(f.recorder.last<ReportUploadReadyCommand>()->delay, 30.0);
}

TEST(UploadPreparationWorker, RefusesSharedParentsAndReportsMissingSources)
{
    PreparationFixture f;
    for (auto path : {"/Shared/a.txt", "/Private/c.txt"}) {
        writeFile(f.cache / std::string(path).substr(1), "x");
        f.prepare("P", path);
        auto refused = f.recorder.last<ReportUploadPreinvalidatedCommand>();
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->reason, UploadValidationFailureReason::invalidParent) << path;
    }
    EXPECT_FALSE(fs::exists(f.uploadCache / "Shared"));
    // A folder named like them in another letter case is an ordinary folder.
    writeFile(f.cache / "shared" / "b.txt", "x");
    f.prepare("S", "/shared/b.txt");
    ASSERT_TRUE(f.recorder.last<ReportUploadPreparationSuccessCommand>());
    EXPECT_EQ(f.recorder.last<ReportUploadPreparationSuccessCommand>()->id, "S");
    f.prepare("M", "/Docs/missing.txt");
    auto failure = f.recorder.last<ReportUploadPreparationFailureCommand>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason.base, UploadPreparationFailureReason::Case::unableToFetchAttributes);
    EXPECT_EQ(failure->attributes.fileSize, 0);
    // Paths that would leave the caches are refused before any file step.
    f.prepare("X", "/../outside.txt");
    EXPECT_EQ(f.recorder.last<ReportUploadPreparationFailureCommand>()->cloudPath, "/../outside.txt");
    EXPECT_FALSE(uploadLocalPaths("/c", "/u", "../E", "/a.txt"));
}

// A lock file handed over after it was renamed over its target and made again empty (git's HEAD.lock):
// the file now at the path is not copied for the upload; the file handed over, still there, is.
TEST(UploadPreparationWorker, CopiesOnlyTheFileHandedOver)
{
    PreparationFixture f;
    const fs::path lock = f.cache / "clone" / ".git" / "HEAD.lock";
    writeFile(lock, "ref: refs/heads/main\n");
    const auto handedOver = localFileIdentity(lock.string());
    ASSERT_TRUE(handedOver);
    fs::rename(lock, f.cache / "clone" / ".git" / "HEAD");
    writeFile(lock, "");
    ASSERT_NE(localFileIdentity(lock.string()), handedOver);
    PrepareUploadCommand c;
    c.id = "L1", c.cloudPath = "/clone/.git/HEAD.lock", c.sourceFile = handedOver;
    f.worker.handle(command(c), f.recorder.publisher(), [](cqrs::WorkerResult) {});
    auto failure = f.recorder.last<ReportUploadPreparationFailureCommand>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->id, "L1");
    EXPECT_EQ(failure->reason.base, UploadPreparationFailureReason::Case::unableToFetchAttributes);
    EXPECT_FALSE(f.recorder.last<ReportUploadPreparationSuccessCommand>());
    EXPECT_FALSE(fs::exists(f.uploadCache / "clone" / ".git" / "L1"));

    // The file handed over is where it was: it is copied.
    c.id = "L2", c.sourceFile = localFileIdentity(lock.string());
    f.worker.handle(command(c), f.recorder.publisher(), [](cqrs::WorkerResult) {});
    auto success = f.recorder.last<ReportUploadPreparationSuccessCommand>();
    ASSERT_TRUE(success);
    EXPECT_EQ(success->id, "L2");
}

// The host's file manager, whose errors are the system's own (POSIX) errors, as the daemon's are.
class PosixFileManager final : public OVUploadFileManagerProtocol {
public:
    bool fileExists(const std::string& path) override { return m_files.fileExists(path); }
    Status createDirectory(const std::string& path) override { return posix(m_files.createDirectory(path)); }
    Status removeItem(const std::string& path) override { return posix(m_files.removeItem(path)); }
    Expected<FileItemAttributes> attributesOfItem(const std::string& path) override { return m_files.attributesOfItem(path); }
    Status copyItem(const std::string& source, const std::string& destination) override
    {
        if (refuseCopies)
            return makeUnexpected(Error::make(kPOSIXErrorDomain, EACCES, "refused"));
        return posix(m_files.copyItem(source, destination));
    }
    Status setAttributes(const FileItemAttributes& attributes, const std::string& path) override
    {
        return m_files.setAttributes(attributes, path);
    }
    bool refuseCopies = false;

private:
    static Status posix(Status status)
    {
        if (!status)
            return makeUnexpected(Error::make(kPOSIXErrorDomain, status.error().code, status.error().message));
        return status;
    }
    RealFileManager m_files;
};

// The upload cache on a disk that is full while the upload is prepared: a copy that found no room is
// reported, and so is the room once the disk has it again (the versioning policy decides what is prepared
// then); the worker itself never sends the old preparation again. A copy refused for another reason, or a
// source removed while the disk was full, has no room to wait for.
TEST(UploadPreparationWorker, ReportsTheRoomOnceTheDiskHasItAfterACopyFoundNone)
{
    struct Case {
        const char* name;
        bool refused;        // the copy fails for another reason than space
        bool removedSource;  // the source goes while the disk is full
        bool roomReported;
    };
    const std::vector<Case> cases{
        {"no room", false, false, true},
        {"refused", true, false, false},
        {"source removed", false, true, false},
    };
    for (const auto& c : cases) {
        auto disk = SmallDisk::mount(4 << 20, "orvane-upload-cache");  // room for the file and the room kept to spare
        if (!disk)
            GTEST_SKIP() << "needs a tmpfs mount (root)";
        TemporaryFolder folder;
        const auto source = folder.path() / "Cache" / "Docs" / "a.bin";
        writeFile(source, std::string(64 << 10, 'a'));
        auto files = std::make_shared<PosixFileManager>();
        files->refuseCopies = c.refused;
        auto queue = DispatchQueue::createSerial("com.orvane.uploadPreparationQueue");
        UploadPreparationWorker worker(files, (folder.path() / "Cache").string(), (disk->path() / "UploadCache").string(),
                                       std::make_shared<UploadValidatorGroup>(std::vector<UploadValidatorPtr>{}),
                                       std::make_shared<UploadThrottlerGroup>(std::vector<UploadThrottlerPtr>{}), queue,
                                       std::chrono::milliseconds(1), std::chrono::milliseconds(5));
        Recorder recorder;
        ASSERT_TRUE(fs::create_directories(disk->path() / "UploadCache" / "Docs")) << c.name;
        ASSERT_TRUE(disk->fill()) << c.name;
        PrepareUploadCommand prepare;
        prepare.id = "E1", prepare.cloudPath = "/Docs/a.bin", prepare.entryId = "entry";
        worker.handle(command(prepare), recorder.publisher(), [](cqrs::WorkerResult) {});
        auto failure = recorder.last<ReportUploadPreparationFailureCommand>();
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->reason.base, UploadPreparationFailureReason::Case::unableToCopyFile) << c.name;
        EXPECT_EQ(failure->reason.details.code, c.refused ? EACCES : ENOSPC) << c.name;
        // While the disk stays full, the room is looked at again and again, and none is reported.
        for (int round = 0; round < 10; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            queue->sync([] {});
        }
        EXPECT_FALSE(recorder.last<ReportUploadCacheRoomCommand>()) << c.name;
        if (c.removedSource)
            fs::remove(source);
        disk->free();
        const bool again = waitFor([&] { return recorder.last<ReportUploadCacheRoomCommand>() != nullptr; },
                                   std::chrono::seconds(c.roomReported ? 10 : 1));
        EXPECT_EQ(again, c.roomReported) << c.name;
        if (auto room = recorder.last<ReportUploadCacheRoomCommand>()) {
            EXPECT_EQ(room->id, "E1") << c.name;
            EXPECT_EQ(room->cloudPath, "/Docs/a.bin") << c.name;
        }
        queue->sync([] {});
        EXPECT_FALSE(recorder.last<PrepareUploadCommand>()) << c.name;
    }
}

TEST(UploadFinishedObserver, RemovesOnlyThePerUploadFolderInsideTheUploadCache)
{
    EXPECT_EQ(UploadFinishedObserver::removalPath("/u", "E1", "/u/Docs/E1/a.txt"), "/u/Docs/E1");
    EXPECT_EQ(UploadFinishedObserver::removalPath("/u", "E1", "/u/Docs/E2/a.txt"), "/u/Docs/E2/a.txt");
    EXPECT_EQ(UploadFinishedObserver::removalPath("/u", "u", "/u/a.txt"), "/u/a.txt");

    TemporaryFolder folder;
    auto uploadCache = folder.path() / "UploadCache";
    auto outside = folder.path() / "Keep" / "a.txt";
    writeFile(outside, "keep");
    writeFile(uploadCache / "E1" / "a.txt", "v");
    writeFile(uploadCache / "E1" / "other.txt", "v");
    auto host = std::make_shared<RecordingHost>();
    UploadFinishedObserver observer(host, std::make_shared<RealFileManager>(), uploadCache.string());
    UploadVersionRemovedEvent removed;
    removed.id = "E1", removed.versionPath = outside.string();
    ASSERT_TRUE(observer.handle(event(removed)));
    EXPECT_TRUE(fs::exists(outside));
    removed.versionPath = (uploadCache / "E1" / "a.txt").string();
    ASSERT_TRUE(observer.handle(event(removed)));
    EXPECT_FALSE(fs::exists(uploadCache / "E1"));
    EXPECT_TRUE(fs::exists(uploadCache));
}

TEST(UploadCommander, RefusesUnsafePathsAndLogsThem)
{
    TemporaryFolder folder;
    EngineFixture engine(folder.path());
    auto& commander = engine.gateway->commander();
    EXPECT_EQ(&commander, &engine.gateway->commander());
    for (const std::string& path : std::vector<std::string>{"relative.txt", "/a/../b.txt", "/./a.txt", std::string("/a\0b", 4)})
        EXPECT_FALSE(commander.upload(path, std::nullopt, std::nullopt));
    commander.moveFile("/a.txt", "/../b.txt");
    auto logs = engine.host->logs();
    ASSERT_EQ(logs.size(), 5u);
    EXPECT_EQ(logs[0].rfind("error: Unable to start upload: ", 0), 0u);
    EXPECT_EQ(logs[4].rfind("error: Unable to move file: ", 0), 0u);
}

}  // namespace
}  // namespace upload
