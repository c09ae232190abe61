// Sampler reports: a recorded run rendered as plain text with its groups and figures, the report files
// (owner-only, bounded, rotated), and the daemon's profilers writing their reports where the drive's
// logs are.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "FileSystem/Diagnostics/Profiling/DaemonProfiling.h"
#include "FileSystem/Diagnostics/Profiling/FileAppendingSamplerReportStorage.h"
#include "FileSystem/Diagnostics/Profiling/PlainSamplerReportRenderer.h"
#include "FileSystem/Diagnostics/Profiling/ReportGeneratingSamplesAnalyser.h"
#include "FileSystem/Diagnostics/Profiling/SampleStatistics.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using Kind = locking::LockingAction::Kind;

// A file that cannot be opened reads as an empty string, so a missing report fails the comparison
// of its text instead of throwing.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Only the nine permission bits are kept, without the file type. A failed stat gives 0, which can
// never equal the 0600 the tests expect, so a missing file fails too.
mode_t modeOf(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Keeps the reports in the order they were stored, so a test can check both how many were written
// and their exact text.
struct RecordingStorage final : SamplerReportStorage {
    void store(const std::string& report) override { reports.push_back(report); }
    std::vector<std::string> reports;
};

// A run of the locking engine as its profiler recorded it: three locks (one failed), an unlock, two
// storage hits and an expired lock.
TEST(SamplerReport, ARecordedRunRendersItsGroupsAndFigures)
{
    // Durations are in nanoseconds and the report prints milliseconds. The three locks give 2 + 4
    // + 9 = 15.000 in total and 5.000 on average, and with so few samples the 95th percentile is
    // the largest, 9.000. The refused lock counts in the times as well as in the failures; the
    // unlock's 1.5 ms must stay out of the lock figures.
    std::vector<ActionSample<locking::LockingAction>> actions = {
        {2'000'000, {Kind::lock, "/a"}, SampledActionStatus::success()},
        {4'000'000, {Kind::lock, "/b"}, SampledActionStatus::failure(Error::make("com.orvane.test", 1, "refused"))},
        {9'000'000, {Kind::lock, "/c"}, SampledActionStatus::success()},
        {1'500'000, {Kind::unlock, "/a"}, SampledActionStatus::success()},
    };
    const auto now = std::chrono::system_clock::now();
    // The group's filter takes two of these three events; the expired lock belongs to no group and
    // so appears nowhere in the report.
    std::vector<EventSample<locking::LockingEvent>> events = {
        {now, {locking::LockingEvent::Kind::lockingStorageHit, "/a"}},
        {now, {locking::LockingEvent::Kind::lockExpired, "/b"}},
        {now, {locking::LockingEvent::Kind::lockingStorageHit, "/c"}},
    };
    using Analyser = ReportGeneratingSamplesAnalyser<locking::LockingEvent, locking::LockingAction>;
    // The kind is captured by value, because the predicate is kept in a group and called long
    // after byKind has returned.
    auto byKind = [](Kind kind) { return [kind](const ActionSample<locking::LockingAction>& s) { return s.payload.kind == kind; }; };
    // The first of these statistics is the count. The "all" and "refresh" groups take that one
    // alone, while "lock" takes the whole list and so prints its failures and times as well.
    auto statistics = samplestatistics::actionStatistics<locking::LockingAction>();
    auto storage = std::make_shared<RecordingStorage>();
    // A group is a name, a filter, its subgroups and its statistics. An empty filter lets each
    // sample through, so "all" counts 4.
    auto analyser = std::make_shared<const Analyser>(
        std::make_shared<PlainSamplerReportRenderer>("Locking profile", "  "),
        std::vector<std::shared_ptr<SamplerReportStorage>>{storage},
        std::vector<EventSampleGroup<locking::LockingEvent>>{
            {"storage hits",
             [](const auto& sample) { return sample.payload.kind == locking::LockingEvent::Kind::lockingStorageHit; },
             {},
             samplestatistics::eventStatistics<locking::LockingEvent>()}},
        std::vector<ActionSampleGroup<locking::LockingAction>>{
            {"all", {}, {{"lock", byKind(Kind::lock), {}, statistics}, {"refresh", byKind(Kind::refresh), {}, {statistics[0]}}},
             {statistics[0]}}});
    // Through a sampler, as the profiler's analysis runs it.
    FileLockingSampler sampler("test.sampler", 60, {FileLockingSampler::Analyser::erasing(analyser)});
    // Actions and events go in separately and come out in separate sections, whatever the order
    // they were appended in; the report puts the events first although they are added last.
    for (const auto& action : actions)
        sampler.appendAction(action);
    for (const auto& event : events)
        sampler.appendEvent(event);
    // The report is expected in the storage as soon as this call returns; nothing below waits for
    // it.
    sampler.analyse();

    ASSERT_EQ(storage->reports.size(), 1u);
    // The whole text is compared, so the indent of two spaces for each level counts too. The
    // refresh group matched no action and is still printed, with a count of 0.
    EXPECT_EQ(storage->reports[0],
              "Locking profile\n"
              "  Events\n"
              "    storage hits\n"
              "      count: 2\n"
              "  Actions\n"
              "    all\n"
              "      count: 4\n"
              "      lock\n"
              "        count: 3\n"
              "        failures: 1\n"
              "        total ms: 15.000\n"
              "        mean ms: 5.000\n"
              "        p95 ms: 9.000\n"
              "        max ms: 9.000\n"
              "      refresh\n"
              "        count: 0\n");
}

TEST(SamplerReport, TheReportFileIsTheOwnersOnlyAndStaysBounded)
{
    TemporaryFolder folder;
    const auto path = folder.path() / "logs" / "report.log";
    std::filesystem::create_directories(path.parent_path());
    // The file exists beforehand with text in it and is readable by others, so the storage has to
    // keep the old line and also narrow the mode of a file it did not create.
    std::ofstream(path) << "older\n";
    ::chmod(path.c_str(), 0644);
    // At most 64 bytes a file and three files in all: the current one, ".1" and ".2".
    FileAppendingSamplerReportStorage storage(path, 64, 3);
    storage.store("first report");
    EXPECT_EQ(modeOf(path), 0600u) << "a report file readable by others";
    EXPECT_EQ(readFile(path), "older\nfirst report\n");
    // Each report is 31 bytes with its newline. The file holds 19 bytes, so 'a' still fits (50)
    // and 'b' starts a new file; from there two reports fill a file (62 bytes) and the third moves
    // on. The pairs run from b and c to r and s, which leaves 't' alone in the current file.
    for (int index = 0; index < 20; ++index)
        storage.store(std::string(30, static_cast<char>('a' + index)));
    for (const auto& file : {path, std::filesystem::path(path.string() + ".1"), std::filesystem::path(path.string() + ".2")}) {
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_LE(std::filesystem::file_size(file), 64u) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".3")) << "more files than the bound";
    EXPECT_EQ(readFile(path), std::string(30, 't') + "\n") << "the newest report is in the current file";
    // A report larger than the bound keeps its start only.
    storage.store(std::string(200, 'z'));
    // The text is longer than a whole file, so rotation alone cannot make room for it; the new
    // file holds exactly the bound.
    EXPECT_EQ(std::filesystem::file_size(path), 64u);
}

TEST(DaemonProfiling, ProfilersWriteTheirReportsToTheDrivesLogFolder)
{
    TemporaryFolder folder;
    {
        // The interval is an hour, so no periodic report falls within the test and what is read
        // below comes from the end of the profiling.
        auto profiling = DaemonProfiling::create(folder.path(), std::chrono::seconds(3600));
        auto lock = profiling->lockingProfiler()->startAction({Kind::lock, "/a"});
        // A success without an error, which gives the "failures: 0" expected in the locking
        // report.
        lock.onCollect(locking::ActionStatus{true, std::nullopt});
        profiling->metadataProfiler()->recordEvent({MetadataEvent::Kind::itemCacheHit, "/a"});
        profiling->downloadProfiler()->report({download::DownloadEvent::Kind::chunkCacheMiss, std::nullopt});
    }  // the last reports are written when the profiling ends
    for (const char* name : {DaemonProfiling::kDownloadReportName, DaemonProfiling::kLockingReportName,
                             DaemonProfiling::kMetadataReportName}) {
        auto path = folder.path() / name;
        ASSERT_TRUE(std::filesystem::exists(path)) << name;
        EXPECT_EQ(modeOf(path), 0600u) << name;
    }
    auto locking = readFile(folder.path() / DaemonProfiling::kLockingReportName);
    // Only parts of the reports are compared here, since the measured durations differ from run to
    // run.
    EXPECT_NE(locking.find("Locking profile\n"), std::string::npos) << locking;
    EXPECT_NE(locking.find("      lock\n        count: 1\n        failures: 0\n"), std::string::npos) << locking;
    auto metadata = readFile(folder.path() / DaemonProfiling::kMetadataReportName);
    EXPECT_NE(metadata.find("      itemCacheHit\n        count: 1\n"), std::string::npos) << metadata;
    auto download = readFile(folder.path() / DaemonProfiling::kDownloadReportName);
    EXPECT_NE(download.find("      chunkCacheMiss\n        count: 1\n"), std::string::npos) << download;
}

}  // namespace
