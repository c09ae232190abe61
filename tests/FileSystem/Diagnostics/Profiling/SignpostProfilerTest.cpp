// The signpost download profiler on a real trace-marker file: each action is an interval on its log with
// the action's name and values, each event a mark with its name and, for failures, the error; a path
// cannot break a mark into two lines; with no marker nothing is written; and the daemon's profiling marks
// the download engine's steps beside its sampling report.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "FileSystem/Diagnostics/Profiling/DaemonProfiling.h"
#include "FileSystem/Diagnostics/Profiling/InstrumentsBasedDownloadProfiler.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using ActionKind = download::DownloadAction::Kind;
using EventKind = download::DownloadEvent::Kind;

// An ordinary file in a temporary folder takes the place of the kernel's trace marker, so what a
// profiler wrote can be read back line by line.
class SignpostProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file is created empty before it is opened as a marker, so the lines read later are
        // those of the test alone.
        std::ofstream(markerPath).flush();
        marker = TraceMarkerFile::open(markerPath);
        ASSERT_TRUE(marker);
    }
    // Reads the file from its start at each call, so the result is what has been written up to
    // that moment.
    std::vector<std::string> lines() const
    {
        std::ifstream in(markerPath);
        std::vector<std::string> read;
        for (std::string line; std::getline(in, line);)
            read.push_back(line);
        return read;
    }
    // Each mark carries the process id between its first two bars.
    std::string pid = std::to_string(::getpid());
    TemporaryFolder folder;
    // Built from folder, which must therefore stay declared above it: members are initialised in
    // the order of their declaration.
    std::filesystem::path markerPath = folder.path() / "trace_marker";
    std::shared_ptr<TraceMarkerFile> marker;
};

// Id, path, offset and size are the same for each kind, so a difference between two marks comes
// from the kind alone.
download::DownloadAction action(ActionKind kind)
{
    download::DownloadAction made(kind, "E-1", "/Team/a.txt");
    made.offset = 4096;
    made.size = 512;
    return made;
}

}  // namespace

TEST_F(SignpostProfilerTest, EachActionIsAnIntervalOnItsLogWithItsValues)
{
    struct Case {
        ActionKind kind;
        const char* text;
    };
    // The word before the first colon is the log's name: steps on the whole file go to Download,
    // steps on chunks to ChunkDownload. Only the read shows its offset and size, and it leaves out
    // the id.
    const Case cases[] = {
        {ActionKind::prepare, "Download: Prepare download: id: E-1, path: /Team/a.txt"},
        {ActionKind::finalize, "Download: Finalize download: id: E-1, path: /Team/a.txt"},
        {ActionKind::store, "Download: Store downloading chunk: id: E-1, path: /Team/a.txt"},
        {ActionKind::read, "Download: Read downloading file: path: /Team/a.txt, offset: 4096, size: 512"},
        {ActionKind::readChunkCache, "ChunkDownload: Read chunk cache: id: E-1, path: /Team/a.txt"},
        {ActionKind::detectMissingChunks, "ChunkDownload: Detect missing chunks: id: E-1, path: /Team/a.txt"},
        {ActionKind::downloadMissingChunks, "ChunkDownload: Download missing chunks: id: E-1, path: /Team/a.txt"},
        {ActionKind::downloadChunk, "ChunkDownload: Download chunk: id: E-1, path: /Team/a.txt"},
        {ActionKind::storeDownloadedChunks, "ChunkDownload: Store downloaded chunks: id: E-1, path: /Team/a.txt"},
        {ActionKind::mergeChunks, "ChunkDownload: Merge chunks: id: E-1, path: /Team/a.txt"},
    };
    auto profiler = InstrumentsBasedDownloadProfiler::create(marker);
    for (const auto& testCase : cases) {
        // Two overlapping intervals of one kind: each end names its own begin.
        auto first = profiler->startAction(action(testCase.kind));
        auto second = profiler->startAction(action(testCase.kind));
        // The first interval ends while the second is still open. One fails and the other
        // succeeds, yet the expected end lines have the same form: the outcome is not part of the
        // mark.
        first.onCollect(download::ActionStatus::failure());
        second.onCollect(download::ActionStatus::success());
        auto written = lines();
        // Two begins and two ends, in the order of the calls. The file is read at once, so a mark
        // has to be written by the time its call returns.
        ASSERT_EQ(written.size(), 4u) << testCase.text;
        auto begin = "S|" + pid + "|" + testCase.text + "|";
        auto end = "F|" + pid + "|" + testCase.text + "|";
        ASSERT_TRUE(written[0].starts_with(begin)) << written[0];
        ASSERT_TRUE(written[1].starts_with(begin)) << written[1];
        // What follows the last bar is the interval's own id. Text and process are equal for both
        // intervals, so this id alone tells which begin an end belongs to.
        auto firstID = written[0].substr(begin.size());
        auto secondID = written[1].substr(begin.size());
        EXPECT_NE(firstID, secondID);
        EXPECT_EQ(written[2], end + firstID);
        EXPECT_EQ(written[3], end + secondID);
        // Emptied so that positions 0 to 3 hold again for the next kind. The same marker goes on
        // writing, and its next line must land at the new start of the file.
        std::ofstream(markerPath, std::ios::trunc).flush();
    }
}

TEST_F(SignpostProfilerTest, EachEventIsOneMarkAndFailuresCarryTheirError)
{
    // Built here from its two logs directly, the one for whole downloads first and the one for
    // chunks second.
    InstrumentsBasedDownloadProfiler profiler(std::make_shared<SignpostLog>("Download", marker),
                                              std::make_shared<SignpostLog>("ChunkDownload", marker));
    auto failure = Error::make("com.orvane.test", 5, "connection reset");
    profiler.report({EventKind::downloadFailed, failure});
    profiler.report({EventKind::chunkDownloadFailed, failure});
    profiler.report({EventKind::downloadStorageHit, std::nullopt});
    profiler.report({EventKind::downloadStorageMiss, std::nullopt});
    profiler.report({EventKind::chunkCacheHit, std::nullopt});
    profiler.report({EventKind::chunkCacheMiss, std::nullopt});
    // An event is a single "I" line that ends with its text; it has no interval id, since nothing
    // has to be paired with it.
    auto mark = [&](const std::string& text) { return "I|" + pid + "|" + text; };
    // Comparing the whole list also proves the order and that no event wrote more than one line.
    EXPECT_EQ(lines(), (std::vector<std::string>{mark("Download: Download failed: Error: connection reset"),
                                                 mark("ChunkDownload: Chunk download failed: Error: connection reset"),
                                                 mark("Download: Download storage hit"), mark("Download: Download storage miss"),
                                                 mark("ChunkDownload: Chunk cache hit"), mark("ChunkDownload: Chunk cache miss")}));
}

TEST_F(SignpostProfilerTest, APathCannotSplitOrForgeAMark)
{
    auto profiler = InstrumentsBasedDownloadProfiler::create(marker);
    // Written as it stands, this path would add a line that looks like the end of an interval. The
    // bars and the newline are expected as spaces, so "a|b", newline, "F|1|forged|7" becomes "a b
    // F 1 forged 7".
    download::DownloadAction read(ActionKind::read, "", "/Team/a|b\nF|1|forged|7");
    profiler->startAction(read).onCollect(download::ActionStatus::success());
    auto written = lines();
    // One begin and one end; a newline let through from the path would raise the count.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0].starts_with("S|" + pid + "|Download: Read downloading file: path: /Team/a b F 1 forged 7, offset: 0"))
        << written[0];
}

TEST_F(SignpostProfilerTest, WithoutAMarkerEveryCallIsTakenAndNothingIsWritten)
{
    auto profiler = InstrumentsBasedDownloadProfiler::create(nullptr);
    auto marked = profiler->startAction(action(ActionKind::downloadChunk));
    // The handle must still carry a callback, because whoever ends an action calls it without
    // asking whether marks are on.
    ASSERT_TRUE(marked.onCollect);
    marked.onCollect(download::ActionStatus::success());
    profiler->report({EventKind::chunkCacheMiss, std::nullopt});
    // SetUp created the file, so having no lines means that nothing was written, not that the file
    // is missing.
    EXPECT_TRUE(lines().empty());
}

TEST_F(SignpostProfilerTest, TheDaemonsProfilingMarksDownloadsBesideItsReport)
{
    {
        // With a marker given, the same download profiler has to feed both the marks and the
        // sampling report.
        auto profiling = DaemonProfiling::create(folder.path(), std::chrono::seconds(3600), marker);
        profiling->downloadProfiler()->startAction(action(ActionKind::read)).onCollect(download::ActionStatus::success());
        profiling->downloadProfiler()->report({EventKind::chunkCacheHit, std::nullopt});
    }
    auto written = lines();
    // Begin, end and event. The list is read after the profiling has ended, so this also shows
    // that writing the reports adds no mark.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_TRUE(written[0].starts_with("S|" + pid + "|Download: Read downloading file")) << written[0];
    EXPECT_TRUE(written[1].starts_with("F|" + pid + "|Download: Read downloading file")) << written[1];
    EXPECT_EQ(written[2], "I|" + pid + "|ChunkDownload: Chunk cache hit");
    std::ifstream report(folder.path() / DaemonProfiling::kDownloadReportName);
    std::stringstream text;
    text << report.rdbuf();
    EXPECT_NE(text.str().find("      read\n        count: 1\n"), std::string::npos) << text.str();
}
