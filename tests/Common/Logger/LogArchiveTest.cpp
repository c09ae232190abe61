/*
 * Rolls log files into numbered zip archives in a temporary folder and checks which archives exist
 * afterwards and what they hold. A roll moves the older archives up by one number, puts the rolled
 * file under an intermediate name and zips that as number one. The last test calls the zip step
 * directly, for its error texts and for the way it stores folders.
 */
#include <gtest/gtest.h>

#include "Common/Logger/LogArchiveProvider.h"
#include "LoggerTestSupport.h"

namespace fs = std::filesystem;

namespace {
// One starting state and its outcome after a single roll. An archive n made beforehand holds the
// text "old" plus n, so the content shows where each one went.
struct ShiftCase {
    std::vector<int> present;
    std::vector<int> expectedAfter;  // archive indexes present after one roll
    std::map<int, std::string> expectedContent;
};

class LogArchiveShift : public ::testing::TestWithParam<ShiftCase> {};
}

TEST_P(LogArchiveShift, RollShiftsNumberedArchivesAndWritesArchiveOne)
{
    TemporaryFolder folder;
    // These are plain text files with zip names, enough to follow them through the renumbering.
    for (int index : GetParam().present)
        writeText(folder.path() / ("oldlog_archived-networking-" + std::to_string(index) + ".zip"),
                  "old" + std::to_string(index));
    fs::path rolled = folder.path() / "networking.log.rolled";
    writeText(rolled, "rolled lines\n");

    auto provider = LogArchiveProvider::makeLogArchiverWithRollingLimit(3, "oldlog_archived-networking", "-%ld");
    provider->archiveFiles(rolled);

    // Looks one past the limit of 3, so an archive pushed on to number 4 would be noticed.
    for (int index = 1; index <= 4; ++index) {
        bool expected = std::count(GetParam().expectedAfter.begin(), GetParam().expectedAfter.end(), index) > 0;
        EXPECT_EQ(fs::exists(folder.path() / ("oldlog_archived-networking-" + std::to_string(index) + ".zip")), expected)
            << "archive " << index;
    }
    for (auto& [index, content] : GetParam().expectedContent)
        EXPECT_EQ(readText(folder.path() / ("oldlog_archived-networking-" + std::to_string(index) + ".zip")), content);
    auto entries = zipEntries(folder.path() / "oldlog_archived-networking-1.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "oldlog_archived-networking.archive");
    EXPECT_EQ(entries[0].second, "rolled lines\n");
    // The intermediate file that gave the zip entry its name must be gone once the zip is written.
    EXPECT_FALSE(fs::exists(folder.path() / "oldlog_archived-networking.archive"));
    EXPECT_TRUE(fs::exists(rolled));  // copied, not moved
}

// With 1, 2 and 3 present, old3 drops out, old2 becomes 3, old1 becomes 2 and the new one takes 1.
// With only 2 present it still moves to 3, so a gap is left at 2 and not closed up.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogArchiveShift,
    ::testing::Values(ShiftCase{{1, 2, 3}, {1, 2, 3}, {{2, "old1"}, {3, "old2"}}},
                      ShiftCase{{2}, {1, 3}, {{3, "old2"}}}, ShiftCase{{}, {1}, {}}));

TEST(LogArchive, LimitZeroWritesNothingAndStaleCopyIsReplacedByTheRolledFile)
{
    TemporaryFolder folder;
    fs::path rolled = folder.path() / "app.log";
    writeText(rolled, "x\n");
    LogArchiveProvider::makeLogArchiverWithRollingLimit(0, "oldlog_archived", "-%ld")->archiveFiles(rolled);
    // Counts the folder's entries: with a limit of 0 only app.log is there, neither zipped nor
    // copied.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    writeText(folder.path() / "oldlog_archived.archive", "stale from an interrupted run");
    LogArchiveProvider::makeLogArchiverWithRollingLimit(10, "oldlog_archived", "-%ld")->archiveFiles(rolled);
    auto entries = zipEntries(folder.path() / "oldlog_archived-1.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, "x\n");
    EXPECT_FALSE(fs::exists(folder.path() / "oldlog_archived.archive"));
    EXPECT_FALSE(fs::exists(rolled));  // it was moved into the stale copy's place
}

TEST(ZipArchiver, FailuresCarryStatusAndTexts)
{
    ArchivingError bare{12, std::nullopt, std::nullopt};
    // Absent error and output texts are replaced by fixed wording, so the description stays
    // complete.
    EXPECT_EQ(bare.description(), "Archive failed - code: 12 err: unknown error out: no output");

    TemporaryFolder folder;
    // The input file does not exist. The failure comes back as a result with a code and a message,
    // which the test reads without catching anything.
    auto result = ZipArchiver{}.archive(folder.path() / "missing.log", folder.path() / "a.zip", {"-r", "-j"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ZipArchiver::kNothingToDo);
    EXPECT_TRUE(result.error().message.starts_with("Archive failed - code: 12 err: zip error: Nothing to do!"));

    // -r with -j stores a folder's files flat; an existing archive is updated.
    fs::create_directories(folder.path() / "logs" / "inner");
    writeText(folder.path() / "logs" / "a.log", "a");
    writeText(folder.path() / "logs" / "inner" / "b.log", "b");
    ASSERT_TRUE(ZipArchiver{}.archive(folder.path() / "logs", folder.path() / "out" / "pack.zip", {"-r", "-j"}));
    writeText(folder.path() / "logs" / "a.log", "a2");
    ASSERT_TRUE(ZipArchiver{}.archive(folder.path() / "logs", folder.path() / "pack.zip", {"-r", "-j"}));
    auto entries = zipEntries(folder.path() / "pack.zip");
    // Put into a map so that the comparison does not depend on the order of entries in the zip.
    std::map<std::string, std::string> byName(entries.begin(), entries.end());
    EXPECT_EQ(byName, (std::map<std::string, std::string>{{"a.log", "a2"}, {"b.log", "b"}}));
}
