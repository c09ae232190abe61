/*
 * Drives a file logger from start to finish: lines are logged, flushed, and then read back from
 * the log or from the zip archive the log is rotated into. Lines are submitted with log() and the
 * file is inspected only after flush(), an order the checks depend on. Failures of the logger do
 * not come back from log(); they reach a reporter callback, which the tests gather and compare.
 * The later tests run several loggers on one path, from threads and from separate processes, to
 * show that lines neither mix nor get lost.
 */
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Common/Logger/GeneralActionsLogger.h"
#include "LoggerTestSupport.h"
#include "tests/support/ChildProcesses.h"

namespace fs = std::filesystem;

namespace {
// Collects what a logger reports as failures. The callback holds a pointer to this object, so the
// object has to outlive each logger it is given to; the tests declare it before the logger, which
// is then destroyed first. The tests read messages without the lock, after flush().
struct Reports {
    std::mutex mutex;
    std::vector<std::string> messages;
    GeneralActionsLogger::FailureReporter reporter()
    {
        return [this](const std::string& message, const nlohmann::json&) {
            std::lock_guard lock(mutex);
            messages.push_back(message);
        };
    }
};

// The part of a line after its time stamp.
std::string afterTime(const std::string& line)
{
    // The stamp is fixed in width: 10 characters of date, a space, 12 of time with milliseconds
    // and a final space make the 24 that are cut off below.
    static const std::regex time(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )");
    EXPECT_TRUE(std::regex_search(line, time)) << line;
    // A line too short to hold a stamp comes back whole, so substr() cannot throw on it and the
    // caller's comparison prints the text.
    return line.size() > 24 ? line.substr(24) : line;
}
}

TEST(GeneralActionsLogger, LineCarriesCategoryDiskAndDeviceAndCutsLongMessages)
{
    TemporaryFolder folder;
    Reports reports;
    GeneralActionsLogger logger(folder.path() / "Logs", GeneralActionsLogger::kLogFileName,
                                GeneralActionsLogger::kMaximumLogfileSize, reports.reporter());
    logger.log("x", MessageType::user);
    logger.updateDeviceTypeName("SSD");  // without a disk name it is not written
    logger.log("only device", MessageType::system);
    logger.updateDiskName("D");
    logger.log("both", MessageType::app);
    // 4000 characters is the longest message kept as it is. With 4001 the text is cut to 3995 and
    // five dots are added, which makes 4000 again; the prefix does not count towards the limit.
    logger.log(std::string(4001, 'a'), MessageType::user);
    logger.log(std::string(4000, 'b'), MessageType::user);
    logger.log("sent Authorization: Bearer t0k3n", MessageType::app);
    logger.flush();

    auto lines = readLines(folder.path() / "Logs" / "general_actions.log");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(afterTime(lines[0]), "[USER]: x");
    EXPECT_EQ(afterTime(lines[1]), "[SYSTEM]: only device");
    EXPECT_EQ(afterTime(lines[2]), "[APP|D|SSD]: both");
    EXPECT_EQ(afterTime(lines[3]), "[USER|D|SSD]: " + std::string(3995, 'a') + ".....");
    EXPECT_EQ(afterTime(lines[4]), "[USER|D|SSD]: " + std::string(4000, 'b'));
    EXPECT_EQ(afterTime(lines[5]), "[APP|D|SSD]: sent Authorization: <redacted>");
    EXPECT_TRUE(reports.messages.empty());
    // An unknown raw value gives an empty optional and not some default type.
    EXPECT_FALSE(messageTypeFromRawValue(3).has_value());
}

TEST(GeneralActionsLogger, RotatesOnlyPastTheLimitIntoTheArchive)
{
    TemporaryFolder folder;
    Reports reports;
    GeneralActionsLogger logger(folder.path(), GeneralActionsLogger::kLogFileName,
                                GeneralActionsLogger::kMaximumLogfileSize, reports.reporter());
    // Formatted only to learn its length, line end included. The stamp has a fixed width, so the
    // entry logged below has the same size although its time differs.
    std::string line = logger.formatEntry("fill", MessageType::user, std::chrono::system_clock::now());
    fs::path log = logger.logFilePath();
    // Leaves room for exactly one more "fill" entry, so the next append brings the file to the
    // limit to the byte.
    writeText(log, std::string(GeneralActionsLogger::kMaximumLogfileSize - line.size(), 'z'));
    logger.log("fill", MessageType::user);  // exactly 10 MiB: stays
    logger.flush();
    EXPECT_EQ(fs::file_size(log), GeneralActionsLogger::kMaximumLogfileSize);
    EXPECT_FALSE(fs::exists(logger.archivePath()));

    logger.log("one more", MessageType::user);  // past the limit: rotated after this append
    logger.flush();
    // Rotation takes the whole file away and does not start an empty one; the log exists again
    // only once the next line is written.
    EXPECT_FALSE(fs::exists(log));
    EXPECT_FALSE(fs::exists(logger.temporaryPath()));
    auto entries = zipEntries(logger.archivePath());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "general_actions.archive.log");
    // The line that passed the limit belongs to the old file, so it is the last one in the
    // archive.
    EXPECT_TRUE(entries[0].second.ends_with("]: one more\n"));

    logger.log("next", MessageType::user);  // a new log begins
    logger.flush();
    EXPECT_EQ(readLines(log).size(), 1u);
    EXPECT_TRUE(reports.messages.empty());
}

TEST(GeneralActionsLogger, KeepsLinesWhenNoArchiveCanBeWritten)
{
    TemporaryFolder folder;
    Reports reports;
    // A limit of 10 bytes is less than the time stamp alone, so the very first line already asks
    // for a rotation.
    GeneralActionsLogger logger(folder.path(), GeneralActionsLogger::kLogFileName, 10, reports.reporter());
    fs::create_directories(logger.archivePath());  // a folder where the archive should go: zipping fails
    logger.log("first", MessageType::user);
    logger.flush();
    // A failed rotation must leave the line in the log under its usual name, with no temporary
    // file beside it, and be reported once.
    auto lines = readLines(logger.logFilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(afterTime(lines[0]), "[USER]: first");
    EXPECT_FALSE(fs::exists(logger.temporaryPath()));
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_EQ(reports.messages[0], "Failed rotating general_actions.log");
}

TEST(GeneralActionsLogger, ReportsEachActionThatCannotBeWritten)
{
    TemporaryFolder folder;
    Reports reports;
    {
        GeneralActionsLogger logger(folder.path(), GeneralActionsLogger::kLogFileName,
                                    GeneralActionsLogger::kMaximumLogfileSize, reports.reporter());
        // Done after the logger is constructed and before the first log(), so that the failure
        // comes from opening the file for an entry.
        fs::create_directories(logger.logFilePath());  // cannot be opened for writing
        logger.log("a", MessageType::user);
        logger.log("b", MessageType::user);
        logger.flush();
    }
    TemporaryFolder full;
    {
        GeneralActionsLogger logger(full.path(), GeneralActionsLogger::kLogFileName,
                                    GeneralActionsLogger::kMaximumLogfileSize, reports.reporter());
        // On Linux this device accepts being opened and refuses writes as if the disk were full,
        // which separates a write failure from an open failure.
        fs::create_symlink("/dev/full", logger.logFilePath());  // opens, but every write fails
        logger.log("c", MessageType::user);
        logger.flush();
    }
    // Both loggers share one collector, so the order shows too: "a" and "b" each give a report of
    // their own even though they fail for the same reason, then "c" gives the one for writing.
    EXPECT_EQ(reports.messages, (std::vector<std::string>{"Cannot create output stream for general_actions.log",
                                                          "Cannot create output stream for general_actions.log",
                                                          "Failed writing to output stream for general_actions.log"}));
}

TEST(GeneralActionsLogger, LoggersSharingTheFileKeepEveryLineWhole)
{
    TemporaryFolder folder;
    GeneralActionsLogger first(folder.path());
    GeneralActionsLogger second(folder.path());
    std::thread a([&] {
        for (int i = 0; i < 200; ++i)
            first.log("first " + std::to_string(i) + std::string(100, 'f'), MessageType::user);
    });
    std::thread b([&] {
        for (int i = 0; i < 200; ++i)
            second.log("second " + std::to_string(i) + std::string(100, 's'), MessageType::system);
    });
    a.join();
    b.join();
    // Flushing makes sense only after the joins, when all 400 lines have been submitted.
    first.flush();
    second.flush();
    auto lines = readLines(first.logFilePath());
    ASSERT_EQ(lines.size(), 400u);
    // The anchors and the exact count of 100 padding letters make a torn or mixed line fail: a
    // line that lost one "f", or took in an "s", matches neither alternative.
    std::regex whole(R"(^\S+ \S+ \[(USER\]: first \d+f{100}|SYSTEM\]: second \d+s{100})$)");
    for (auto& line : lines)
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

// Lines submitted together are written together, and still rotated after the one that took the file past
// the limit: the next line starts the new file.
TEST(GeneralActionsLogger, ABurstOfLinesIsRotatedAfterTheLineThatPassesTheLimit)
{
    TemporaryFolder folder;
    Reports reports;
    const std::size_t lineSize =
        GeneralActionsLogger(folder.path()).formatEntry("line 1", MessageType::user, std::chrono::system_clock::now()).size();
    // Room for two and a half lines. A line of 39 bytes gives 39 * 5 / 2 = 97: two lines (78) fit
    // and the third (117) goes past. The numbers 1 to 7 have one digit each, which keeps the lines
    // equal in size.
    GeneralActionsLogger logger(folder.path(), GeneralActionsLogger::kLogFileName, lineSize * 5 / 2, reports.reporter());
    for (int i = 1; i <= 7; ++i)
        logger.log("line " + std::to_string(i), MessageType::user);
    logger.flush();
    // Lines 1-3 were rotated after line 3, lines 4-6 after line 6 (replacing them in the archive).
    auto entries = zipEntries(logger.archivePath());
    ASSERT_EQ(entries.size(), 1u);
    std::istringstream archived(entries[0].second);
    std::vector<std::string> archivedLines;
    for (std::string line; std::getline(archived, line);)
        archivedLines.push_back(afterTime(line));
    EXPECT_EQ(archivedLines, (std::vector<std::string>{"[USER]: line 4", "[USER]: line 5", "[USER]: line 6"}));
    auto lines = readLines(logger.logFilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(afterTime(lines[0]), "[USER]: line 7");
    EXPECT_TRUE(reports.messages.empty());
}

// Two processes appending bursts to the same log: every line whole, none lost, each process's in order.
TEST(GeneralActionsLogger, ProcessesSharingTheFileKeepEveryLineWholeAndInOrder)
{
    TemporaryFolder folder;
    constexpr int kLines = 300;
    ASSERT_TRUE(runInChildProcesses(2, [&](int index) {
        // Each child process builds its own logger, so the processes have only the file in common.
        GeneralActionsLogger logger(folder.path());
        const std::string padding(200, index == 0 ? 'f' : 's');
        for (int i = 0; i < kLines; ++i)
            logger.log("process " + std::to_string(index) + " line " + std::to_string(i) + " " + padding,
                       index == 0 ? MessageType::user : MessageType::system);
        logger.flush();
        return 0;
    }));
    auto lines = readLines(folder.path() / GeneralActionsLogger::kLogFileName);
    ASSERT_EQ(lines.size(), 2u * kLines);
    // Group 2 holds the line number of process 0 and group 3 that of process 1; the one not taken
    // stays unmatched, which tells the processes apart below.
    const std::regex whole(R"(^\S+ \S+ \[(USER\]: process 0 line (\d+) f{200}|SYSTEM\]: process 1 line (\d+) s{200})$)");
    int next[2] = {0, 0};
    for (auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        const int process = match[2].matched ? 0 : 1;
        EXPECT_EQ(std::stoi(match[process == 0 ? 2 : 3].str()), next[process]++) << line;
    }
}
