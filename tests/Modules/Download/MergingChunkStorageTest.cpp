#include <gtest/gtest.h>

#include <future>

#include "DownloadTestSupport.h"
#include "tests/support/WaitFor.h"

using namespace download;
using namespace download::testing;

namespace {

constexpr std::int64_t kUnit = 4;

FileChunk chunkOf(std::int64_t lower, std::int64_t upper)
{
    std::string data;
    for (auto unit = lower; unit <= upper; ++unit)
        data += std::string(kUnit, static_cast<char>('a' + unit % 26));
    return {{lower, upper}, data};
}

class MergingChunkStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("orvane-merging-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        engine = std::make_shared<FileChunkEngine>(folder);
        queue = DispatchQueue::createSerial("com.orvane.test.merging");
        storage = std::make_shared<MergingChunkStorage>(engine, queue, std::make_shared<DownloadLoggerMock>());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void store(std::vector<FileChunk> chunks) { storage->store(chunks, info); }

    ChunkedDownloadInfo info{"record", "entry", "/f", kUnit, Attributes(1000, {})};
    std::filesystem::path folder;
    std::shared_ptr<FileChunkEngine> engine;
    DispatchQueuePtr queue;
    std::shared_ptr<MergingChunkStorage> storage;
};

using Ranges = std::vector<ChunkRange>;

}  // namespace

TEST_F(MergingChunkStorageTest, StoresCreateAppendAndJoinRuns)
{
    store({chunkOf(0, 4), chunkOf(13, 20)});
    EXPECT_EQ(storage->storedChunks(), (Ranges{{0, 4}, {13, 20}}));
    store({chunkOf(10, 12)});
    EXPECT_EQ(storage->storedChunks(), (Ranges{{0, 4}, {10, 20}}));
    store({chunkOf(5, 9)});
    EXPECT_EQ(storage->storedChunks(), (Ranges{{0, 20}}));

    auto all = storage->read({0, 20}, info);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(*all[0].data, *chunkOf(0, 20).data);

    int before = engine->calls;
    store({chunkOf(3, 7)});  // everything already held: no engine call
    EXPECT_EQ(storage->storedChunks(), (Ranges{{0, 20}}));
    EXPECT_EQ(engine->calls, before);
}

TEST_F(MergingChunkStorageTest, StoreSkipsHeldUnitsInsideAChunk)
{
    store({chunkOf(5, 5)});
    store({chunkOf(3, 7)});
    EXPECT_EQ(storage->storedChunks(), (Ranges{{3, 7}}));
    auto read = storage->read({3, 7}, info);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(*read[0].data, *chunkOf(3, 7).data);
}

TEST_F(MergingChunkStorageTest, ReadsClipToTheRequestAndDropRunsTheEngineLost)
{
    store({chunkOf(0, 4), chunkOf(10, 20)});
    auto parts = storage->read({3, 12}, info);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].range, (ChunkRange{3, 4}));
    EXPECT_EQ(*parts[0].data, *chunkOf(3, 4).data);
    EXPECT_EQ(parts[1].range, (ChunkRange{10, 12}));
    EXPECT_TRUE(storage->read({21, 30}, info).empty());

    engine->lose.insert(0);
    auto afterLoss = storage->read({0, 20}, info);
    ASSERT_EQ(afterLoss.size(), 1u);
    EXPECT_EQ(afterLoss[0].range, (ChunkRange{10, 20}));
    EXPECT_EQ(storage->storedChunks(), (Ranges{{10, 20}}));
}

TEST_F(MergingChunkStorageTest, InvalidatedStorageKeepsNothingAndFailedCreateIsNotRetried)
{
    engine->failCreate = true;
    store({chunkOf(0, 1)});
    storage->storedChunks();  // stores are queued: let this one run before the engine recovers
    engine->failCreate = false;
    store({chunkOf(0, 1)});  // its units were taken on: skipped
    EXPECT_EQ(storage->storedChunks(), (Ranges{{0, 1}}));
    EXPECT_TRUE(storage->read({0, 1}, info).empty());  // the engine never had it: dropped on read
    EXPECT_TRUE(storage->storedChunks().empty());

    store({chunkOf(5, 6)});
    storage->invalidate(info);
    store({chunkOf(8, 9)});
    EXPECT_TRUE(storage->storedChunks().empty());
    EXPECT_TRUE(storage->read({0, 20}, info).empty());
}

TEST_F(MergingChunkStorageTest, QueuedStoreKeepsTheSharedBytesAndOnlyOverlappingReadsWaitForIt)
{
    // Hold the queue so that the store below stays queued.
    std::promise<void> release;
    auto held = release.get_future().share();
    queue->async([held] { held.wait(); });

    // The caller answers from the same buffer and drops its chunk: the queued store still has the bytes.
    std::string answer;
    {
        FileChunk fetched = chunkOf(2, 3);
        storage->store({fetched}, info);
        answer = fetched.takeData();  // shared with the queued store: copied, not taken
        EXPECT_EQ(answer, *chunkOf(2, 3).data);
        EXPECT_EQ(*fetched.data, answer);
    }

    // Units neither held nor queued: answered at once, while the queue is still held.
    auto elsewhere = std::async(std::launch::async, [&] { return storage->read({5, 9}, info); });
    ASSERT_EQ(elsewhere.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(elsewhere.get().empty());

    // A read overlapping the queued store waits for it and gets its bytes intact.
    auto overlapping = std::async(std::launch::async, [&] { return storage->read({0, 3}, info); });
    EXPECT_EQ(overlapping.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    auto parts = overlapping.get();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].range, (ChunkRange{2, 3}));
    EXPECT_EQ(*parts[0].data, answer);

    // A chunk nobody else shares is taken over whole, not copied.
    FileChunk alone = chunkOf(7, 7);
    const std::string* bytes = alone.data.get();
    auto taken = alone.takeData();
    EXPECT_EQ(taken, *chunkOf(7, 7).data);
    EXPECT_TRUE(bytes->empty());
}

// Stores queue their bytes up to a limit; beyond it a store waits until queued stores have run, so reads
// faster than the disk do not gather downloaded bytes in memory. One store over the limit alone still goes.
TEST_F(MergingChunkStorageTest, StoresWaitWhileTheQueuedBytesAreAtTheLimit)
{
    storage = std::make_shared<MergingChunkStorage>(engine, queue, std::make_shared<DownloadLoggerMock>(), 3 * kUnit);
    std::promise<void> release;
    auto held = release.get_future().share();
    queue->async([held] { held.wait(); });

    store({chunkOf(0, 3)});  // larger than the limit, but nothing else is queued
    auto second = std::async(std::launch::async, [&] { store({chunkOf(5, 5)}); });
    ASSERT_TRUE(waitFor([&] { return storage->waitingStores() == 1; }));
    release.set_value();
    ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    second.get();
    EXPECT_EQ(storage->storedChunks(), (Ranges{{0, 3}, {5, 5}}));
    EXPECT_EQ(storage->waitingStores(), 0u);
    auto parts = storage->read({5, 5}, info);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(*parts[0].data, *chunkOf(5, 5).data);
}

// Stores are held back and handed to the queue together: one left alone reaches the engine by itself,
// work asked for later (here an update) runs after the stores made before it, and a storage let go with
// stores held writes them before it is gone (nothing is written after its owner let go).
TEST_F(MergingChunkStorageTest, HeldStoresReachTheEngineByThemselvesAndBeforeLaterWork)
{
    store({chunkOf(0, 1)});
    ASSERT_TRUE(waitFor([&] { return engine->calls.load() == 1; }));

    store({chunkOf(5, 5)});
    ChunkedDownloadInfo renamed = info;
    renamed.id = "renamed";
    storage->update(info, renamed);
    EXPECT_EQ(storage->storedChunks(), (Ranges{{0, 1}, {5, 5}}));
    EXPECT_EQ(engine->operations, (std::vector<std::string>{"create 0", "create 5", "update to renamed"}));

    auto last = std::make_shared<MergingChunkStorage>(engine, queue, std::make_shared<DownloadLoggerMock>());
    last->store({chunkOf(9, 9)}, renamed);
    last.reset();
    EXPECT_EQ(engine->operations.back(), "create 9");
}

TEST(FileChunk, SubchunkCutsByUnitsAndNeverReadsPastTheData)
{
    FileChunk chunk = chunkOf(1, 4);
    auto middle = chunk.subchunk({2, 3}, kUnit);
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->range, (ChunkRange{2, 3}));
    EXPECT_EQ(*middle->data, *chunkOf(2, 3).data);
    auto tail = chunk.subchunk({3, 6}, kUnit);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->range, (ChunkRange{3, 6}));
    EXPECT_EQ(*tail->data, *chunkOf(3, 4).data);
    FileChunk shortChunk{{0, 3}, std::string(5, 'x')};  // the file ends inside unit 1
    EXPECT_FALSE(shortChunk.subchunk({2, 3}, kUnit).has_value());
}
