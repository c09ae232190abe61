// The sampling profilers keep every action with its outcome and every event, from any number of threads.
#include <thread>

#include <gtest/gtest.h>

#include "FileSystem/Diagnostics/Profiling/SamplingProfilers.h"

namespace {

TEST(SamplingProfilers, ActionsKeepTheirOutcomeAndError)
{
    // One error serves both the metadata and the download action, so each profiler has to carry it
    // through to its sample.
    auto failure = Error::make("com.orvane.test", 7, "disk full");

    auto metadata = MetadataStorageProfilerBuilder::build();
    auto read = metadata->startAction({MetadataAction::Kind::item, std::nullopt, "/Team/a"});
    auto write = metadata->startAction({MetadataAction::Kind::insertItem, std::nullopt, "/Team/b"});
    // The metadata handles are dereferenced below, so an empty one has to end the test here. The
    // download and locking profilers return their handles as plain values.
    ASSERT_TRUE(read && write);
    // A metadata status made without an error reads as a success, and one made with an error as a
    // failure; no separate flag is given.
    read->onCollect(MetadataActionStatus{});
    write->onCollect(MetadataActionStatus{failure});
    // The samples are read by position: the read was both started and collected first, so it is
    // expected at index 0.
    auto metadataSamples = metadata->sampler()->actionSamples();
    ASSERT_EQ(metadataSamples.size(), 2u);
    EXPECT_EQ(metadataSamples[0].payload.value, "/Team/a");
    EXPECT_TRUE(metadataSamples[0].status.succeeded);
    EXPECT_EQ(metadataSamples[1].payload.kind, MetadataAction::Kind::insertItem);
    EXPECT_FALSE(metadataSamples[1].status.succeeded);
    ASSERT_TRUE(metadataSamples[1].status.error);
    EXPECT_EQ(metadataSamples[1].status.error->code, 7);

    auto downloads = SamplingBasedDownloadProfilerBuilder::build();
    auto chunk = downloads->startAction(download::DownloadAction(download::DownloadAction::Kind::downloadChunk, "e1", "/a"));
    chunk.onCollect(download::ActionStatus::failure(failure));
    auto downloadSamples = downloads->sampler()->actionSamples();
    ASSERT_EQ(downloadSamples.size(), 1u);
    EXPECT_EQ(downloadSamples[0].payload.id, "e1");
    EXPECT_EQ(downloadSamples[0].status.error->message, "disk full");

    auto locks = SamplingBasedFileLockingProfilerBuilder::build();
    auto lock = locks->startAction({locking::LockingAction::Kind::renew, "/a.docx"});
    lock.onCollect(locking::ActionStatus::success());
    auto lockSamples = locks->sampler()->actionSamples();
    ASSERT_EQ(lockSamples.size(), 1u);
    EXPECT_EQ(lockSamples[0].payload.kind, locking::LockingAction::Kind::renew);
    EXPECT_TRUE(lockSamples[0].status.succeeded);
}

TEST(SamplingProfilers, EventsFromManyThreadsAreAllKeptInEachThreadsOrder)
{
    auto profiler = MetadataStorageProfilerBuilder::build();
    constexpr int kThreads = 4;
    constexpr int kEvents = 250;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread's number is captured by value because the loop goes on changing it; the
        // profiler can be captured by reference because it outlives the joins below.
        threads.emplace_back([&profiler, thread] {
            for (int index = 0; index < kEvents; ++index)
                profiler->recordEvent({MetadataEvent::Kind::itemCacheHit, std::to_string(thread) + "/" + std::to_string(index)});
        });
    }
    // Joining first means that no event is still on its way when the samples are read, so the
    // count must be exactly 4 * 250 = 1000.
    for (auto& thread : threads)
        thread.join();
    auto events = profiler->sampler()->eventSamples();
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kEvents));
    // Holds for each thread the index its next event must have. The path "2/17" is event 17 of
    // thread 2 and is right only if next[2] is 17. Threads may interleave freely, but a lost,
    // repeated or swapped event breaks the sequence of its thread.
    std::vector<int> next(kThreads, 0);
    for (const auto& event : events) {
        auto slash = event.payload.path.find('/');
        int thread = std::stoi(event.payload.path.substr(0, slash));
        EXPECT_EQ(std::stoi(event.payload.path.substr(slash + 1)), next[thread]++);
    }

    // The sampler's analyser is a lambda that adds up what it is given: one event and no action
    // make 1. The counter is a plain int read right after analyse(), so the analyser has to run
    // within that call.
    int analysed = 0;
    MetadataSampler sampler("test.sampler", 60, {{[&](const auto& events, const auto& actions) {
                                analysed += static_cast<int>(events.size() + actions.size());
                            }}});
    sampler.appendEvent({std::chrono::system_clock::now(), {MetadataEvent::Kind::itemNotFound, "/x"}});
    sampler.analyse();
    EXPECT_EQ(analysed, 1);
}

}  // namespace
