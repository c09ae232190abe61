/*
 * These tests write records through the loggers into temporary folders, then read the files or zip
 * archives back and compare whole lines, names, counts and permissions. The path runs from a named
 * logger, through its serial queue and list of backends, to a rotating file backend that formats a
 * line and hands it to a file writer. Writing may happen after the logging call has returned, so a
 * test must flush, poll, or end with a record that is written before its call returns. The log
 * level is set through a call on no particular logger, so tests that log through a factory's
 * logger set it themselves.
 */
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Common/Logger/DKLoggerRotatedFileBackend.h"
#include "Common/Logger/DKLoggerTemporaryBackend.h"
#include "Common/Logger/DKLoggerTxtFileFormatter.h"
#include "Common/Logger/LogLineText.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Common/Logger/FileLogging/LogFileManager.h"
#include "Common/Logger/FileLogging/RotatingFileLogger.h"
#include "LoggerTestSupport.h"
#include "tests/support/SmallDisk.h"

namespace fs = std::filesystem;

TEST(DKLoggerRotatedFileBackend, WritesTheDiagnosticLineFormat)
{
    TemporaryFolder folder;
    auto backend = DKLoggerRotatedFileBackend::backendWithLogPath(folder.path() / "networking.log",
                                                                  std::chrono::seconds(0), 3, 10485760, nullptr, nullptr);
    backend->logMessage("plain", 400, nlohmann::json::object(), "/src/Modules/Client.cpp", "send()", 42);
    backend->logMessage("with", 300, {{"k", "v"}}, "/src/Modules/Client.cpp", "send()", 43);
    // Critical records are named "Error" and written before the call returns.
    backend->logMessage("fatal", 100, nullptr, "/src/Modules/Client.cpp", "send()", 44);
    // No flush is needed here: the last record was written before its call returned, and it comes
    // after the two handed over earlier, so all three are on disk.
    auto lines = readLines(folder.path() / "networking.log");
    ASSERT_EQ(lines.size(), 3u);
    // The time takes 10 characters for the date, a space, 12 for the time with milliseconds and a
    // closing space. That makes 24, which is why the comparisons below start at offset 24.
    std::regex time(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3} )");
    EXPECT_TRUE(std::regex_search(lines[0], time)) << lines[0];
    EXPECT_EQ(lines[0].substr(24), "[Info] plain | (Client:42>send())");
    // The parameter text ends with its own separator and the formatter adds another before the
    // source location, hence the doubled bar. The record with an empty object adds neither colon
    // nor separator.
    EXPECT_EQ(lines[1].substr(24), "[Warning] with: k = v |  | (Client:43>send())");
    EXPECT_EQ(lines[2].substr(24), "[Error] fatal | (Client:44>send())");
}

TEST(DKLoggerRotatedFileBackend, RollsBySizeIntoNumberedArchivesWithinTheFileCount)
{
    TemporaryFolder folder;
    auto backend = DKLoggerRotatedFileBackend::backendWithLogPath(folder.path() / "upload.log",
                                                                  std::chrono::seconds(0), 3, 200, nullptr, nullptr);
    // Twelve lines at three to a file give four rolls, one more than the three archives that may
    // be kept, so the oldest has to go.
    for (int i = 0; i < 12; ++i)  // each line is about 90 bytes: a roll every third line
        backend->logMessage("line " + std::to_string(i) + std::string(40, 'x'), 200, nullptr, "f.cpp", "fn", i);
    backend->flush();
    int logFiles = 0;
    for (auto& entry : fs::directory_iterator(folder.path()))
        logFiles += entry.path().filename().string().starts_with("upload.log");
    EXPECT_LE(logFiles, 3);
    EXPECT_TRUE(fs::exists(folder.path() / "oldlog_archived-upload-1.zip"));
    EXPECT_TRUE(fs::exists(folder.path() / "oldlog_archived-upload-3.zip"));
    EXPECT_FALSE(fs::exists(folder.path() / "oldlog_archived-upload-4.zip"));
    // The newest archive holds the most recently rolled lines.
    auto entries = zipEntries(folder.path() / "oldlog_archived-upload-1.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].second.find("line 11"), std::string::npos);
}

TEST(DKLoggerRotatedFileBackend, LevelTablesAndParameterText)
{
    EXPECT_EQ(DKLoggerRotatedFileBackend::logFlagFromDKLogLevel(100), LogFlag::error);
    // Levels need not be exact table entries: 450 lies between the named steps and still maps to
    // verbose.
    EXPECT_EQ(DKLoggerRotatedFileBackend::logFlagFromDKLogLevel(450), LogFlag::verbose);
    EXPECT_EQ(DKLoggerRotatedFileBackend::logLevelFromDKLogLevel(0), LogLevelMask::off);
    EXPECT_EQ(DKLoggerRotatedFileBackend::logLevelFromDKLogLevel(300), LogLevelMask::warning);
    EXPECT_EQ(DKLoggerRotatedFileBackend::logLevelFromDKLogLevel(700), LogLevelMask::all);
    EXPECT_EQ(DKLoggerTxtFileFormatter::NSStringFromLogFlag(LogFlag::error), "Error");
    EXPECT_EQ(DKLoggerRotatedFileBackend::textForRecord("m", nlohmann::json::object()), "m");
    EXPECT_EQ(DKLoggerRotatedFileBackend::textForRecord("m", {{"k", "v"}}), "m: k = v | ");
    EXPECT_EQ(DKLoggerTemporaryBackend::legacyLevelFor(500), 3);
    EXPECT_EQ(DKLoggerTemporaryBackend::legacyLevelFor(450), 3);
    EXPECT_EQ(DKLoggerTemporaryBackend::legacyLevelFor(200), 0);
    // The temporary backend appends the parameters as compact JSON after two spaces, unlike the "k
    // = v | " text of the rotated file backend.
    EXPECT_EQ(DKLoggerTemporaryBackend::textForRecord("m", {{"a", 1}}), "m  {\"a\":1}");
}

TEST(DKDiagnosticLoggingConfiguration, FolderAndQuota)
{
    DKDiagnosticLoggingConfiguration generic("/logs", std::nullopt);
    EXPECT_EQ(generic.logsDirectoryPath(), fs::path("/logs/diagnostic/generic"));
    DKDiagnosticLoggingConfiguration drive("/logs", std::string("drive-7"));
    EXPECT_EQ(drive.logsDirectoryPath(), fs::path("/logs/diagnostic/drive-7"));
    // The identifier becomes a folder name, so one that could lead out of the diagnostic folder or
    // add levels to it is replaced by the generic folder.
    for (const char* unsafe : {"..", "../../etc", "a/b", ""})
        EXPECT_EQ(DKDiagnosticLoggingConfiguration("/logs", std::string(unsafe)).logsDirectoryPath(),
                  fs::path("/logs/diagnostic/generic"))
            << unsafe;
    EXPECT_EQ(generic.maximumNumberOfLogFiles(), 3u);
    EXPECT_EQ(generic.maximumFileSize(), 10485760u);

    TemporaryFolder folder;
    auto three = DKLoggerRotatedFileBackend::backendWithLogPath(folder.path() / "a.log", std::chrono::seconds(0), 3,
                                                                10485760, nullptr, nullptr);
    // The quota is the file count times the file size up to a ceiling: 3 files give 31457280
    // bytes, while 20 files would give 209715200 and are held at 104857600.
    EXPECT_EQ(three->fileLogger()->logFileManager()->logFilesDiskQuota(), 3u * 10485760u);
    auto twenty = DKLoggerRotatedFileBackend::backendWithLogPath(folder.path() / "b.log", std::chrono::seconds(0), 20,
                                                                 10485760, nullptr, nullptr);
    EXPECT_EQ(twenty->fileLogger()->logFileManager()->logFilesDiskQuota(), 104857600u);
}

TEST(ZDLoggerFactory, OneLoggerPerNameIgnoringCaseAndFreshBackends)
{
    TemporaryFolder folder;
    ZDLoggerFactory factory(std::make_shared<DKDiagnosticLoggingConfiguration>(folder.path(), std::nullopt));
    auto first = factory.loggerWithLogFileName("hotkeys.log");
    auto second = factory.loggerWithLogFileName("Hotkeys.log");
    // The pointers are compared, so both spellings must yield the same logger object and not
    // merely loggers that share a file.
    EXPECT_EQ(first, second);
    Logging::updateLevel(600);
    first->info("pressed", {{"key", "F5"}});
    first->flush();
    auto path = folder.path() / "diagnostic" / "generic" / "hotkeys.log";
    // The file is polled after the flush, so the test does not depend on the flush alone having
    // brought the record to disk.
    waitFor([&] { return !readLines(path).empty(); });
    auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[Info] pressed: key = F5 | "), std::string::npos);
    // The call to info passes no location, so the name of this source file can only come from the
    // place of the call.
    EXPECT_NE(lines[0].find("(FileBackendTest:"), std::string::npos);
    // The folders the logger makes for its files are private to the user.
    for (const auto& made : {folder.path() / "diagnostic", folder.path() / "diagnostic" / "generic"})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;

    // Backends are not shared the way loggers are: the same name gives a new object each time,
    // though its file name is still lowercased.
    auto a = factory.loggingBackendWithLogFileName("OrvaneUI.log", folder.path(), nullptr);
    auto b = factory.loggingBackendWithLogFileName("OrvaneUI.log", folder.path(), nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->logPath(), folder.path() / "orvaneui.log");
}

// A file name from the cloud or the user is written into a record as it is: whatever bytes it holds,
// the record stays one line and shows the name's control characters written out.
TEST(ZDLoggerFactory, ControlCharactersInParametersAndMessagesStayOnTheRecordsLine)
{
    struct Case {
        std::string text;
        std::string written;
    };
    // The NUL case passes its length of 5 because construction from a plain literal would stop at
    // the NUL. The C1 case splits its literal because "2" is a hex digit and would be read as part
    // of the escape before it.
    const Case cases[] = {
        {"a\n2026-01-01 00:00:00:000 [Error] forged", "a\\n2026-01-01 00:00:00:000 [Error] forged"},
        {"cr\rlf\r\n", "cr\\rlf\\r\\n"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
        {"c1 \xc2\x9b" "2J", "c1 \\u009B2J"},
        {"line\xe2\x80\xa8sep\xe2\x80\xa9par", "line\\u2028sep\\u2029par"},
        {"caf\xc3\xa9 \xe2\x82\xac \xff\xfe", "caf\xc3\xa9 \xe2\x82\xac \xff\xfe"},  // letters, invalid bytes: kept
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(logLineText(text), written) << text;

    TemporaryFolder folder;
    ZDLoggerFactory factory(std::make_shared<DKDiagnosticLoggingConfiguration>(folder.path(), std::nullopt));
    auto logger = factory.loggerWithLogFileName("networking.log");
    Logging::updateLevel(600);
    for (const auto& [text, written] : cases)
        logger->info("Request " + text, {{"path", "/Documents/" + text}});
    logger->flush();
    auto path = folder.path() / "diagnostic" / "generic" / "networking.log";
    waitFor([&] { return readLines(path).size() >= std::size(cases); });
    auto lines = readLines(path);
    // An exact count matters: a line break that got through from either the message or the
    // parameter would make more than eight lines.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(lines[i].find("[Info] Request " + cases[i].written + ": path = /Documents/" + cases[i].written +
                                " |  | (FileBackendTest:"),
                  std::string::npos)
            << lines[i];
}

namespace {
// Throws on each record, so a logger that let the exception stop its loop would never reach the
// backend listed after this one.
class ThrowingBackend final : public DKLoggerBackendProtocol {
public:
    void logMessage(const std::string&, int, const nlohmann::json&, const char*, const char*, int) override
    {
        throw std::runtime_error("backend failed");
    }
};
}  // namespace

TEST(DKLoggerRotatedFileBackend, NamesThatAreNotUTF8AreLoggedReplacedInAPrivateFile)
{
    TemporaryFolder folder;
    // With this mask a file created with the usual 0666 would end up as 0644, so the 0600 checked
    // below must come from the backend. The mask belongs to the whole process and is put back
    // before the first ASSERT can leave the test.
    mode_t previous = ::umask(022);
    auto path = folder.path() / "files.log";
    auto file = DKLoggerRotatedFileBackend::backendWithLogPath(path, std::chrono::seconds(0), 3, 10485760, nullptr, nullptr);
    // A failing backend first: the record still reaches the file and nothing ends the process.
    Logger logger({std::make_shared<ThrowingBackend>(), file}, DispatchQueue::createSerial("com.orvane.test.logger"));
    const std::string latin1 = "/Docs/r\xe9sum\xe9.txt";
    // The nested object has to be written as JSON, and nlohmann's default dump throws on bytes
    // that are not UTF-8. Each such byte must become U+FFFD, the bytes EF BF BD, for the record to
    // survive.
    logger.info("Opened", {{"item", {{"path", latin1}, {"size", 3}}}});
    logger.info("Renamed", {{"from", latin1}, {"to", "/Docs/ok.txt"}});
    // The order matters: the logger's queue first passes its records to the backends, and only
    // then can the file backend flush them.
    logger.flush();
    file->flush();
    ::umask(previous);
    auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("r\xEF\xBF\xBDsum\xEF\xBF\xBD.txt"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Renamed: from = /Docs/r"), std::string::npos) << lines[1];
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(DKLoggerTemporaryBackend::textForRecord("m", {{"path", latin1}}),
              "m  {\"path\":\"/Docs/r\xEF\xBF\xBDsum\xEF\xBF\xBD.txt\"}");
}

// Records handed over from several threads at once reach the file whole, each thread's in its order, and a
// record written at once (an error) comes after every record handed over before it.
TEST(RotatingFileLogger, KeepsTheOrderOfRecordsFromManyThreadsAndWritesAWaitedRecordLast)
{
    TemporaryFolder folder;
    RotatingFileLogger logger(std::make_shared<LogFileManager>(folder.path()));
    logger.setMaximumFileSize(0);  // one file
    constexpr int kThreads = 4;
    constexpr int kRecords = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kRecords; ++i) {
                LogMessageRecord record;
                record.message = "thread " + std::to_string(t) + " record " + std::to_string(i);
                // With false the call does not wait for the write, so the four threads really
                // compete to hand records over.
                logger.logMessage(record, false);
            }
        });
    for (auto& thread : threads)
        thread.join();
    LogMessageRecord last;
    last.message = "written at once";
    logger.logMessage(last, true);

    auto lines = readLines(logger.currentLogFilePath());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kRecords + 1));
    EXPECT_EQ(lines.back(), "written at once");
    const std::regex record(R"(thread (\d) record (\d+))");
    // Holds the next record number expected from each thread. Threads may interleave freely, but
    // "thread 2 record 7" passes only when records 0 to 6 of thread 2 have already been seen.
    int next[kThreads] = {};
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::smatch match;
        // The whole line has to match, so two records run together or one cut short would fail
        // here.
        ASSERT_TRUE(std::regex_match(lines[i], match, record)) << lines[i];
        const int thread = std::stoi(match[1].str());
        EXPECT_EQ(std::stoi(match[2].str()), next[thread]++) << lines[i];
    }
}

// The disk of the logs fills while a line is written: the kernel takes what fits in the file's last block
// and refuses the rest. The line is then absent, not cut, and the lines written once there is room again
// each start a line of their own.
TEST(RotatingFileLogger, ALineWrittenAsTheDiskFillsIsWholeOrAbsent)
{
    auto disk = SmallDisk::mount(1 << 20, "orvane-logs");
    if (!disk)
        GTEST_SKIP() << "needs a tmpfs mount (root)";
    RotatingFileLogger logger(std::make_shared<LogFileManager>(disk->path() / "logs"));
    logger.setMaximumFileSize(0);  // one file
    // Each record is waited for, so its write has ended before the disk is filled or freed by the
    // next step.
    const auto log = [&](const std::string& message) {
        LogMessageRecord record;
        record.message = message;
        logger.logMessage(record, true);
    };
    log("before the disk filled");
    ASSERT_TRUE(disk->fill());
    // These 12288 bytes span three blocks of 4096, so the write can succeed only in part and
    // leaves a fragment to be undone.
    const std::string cut(3 * 4096, 'x');  // more than the rest of the file's last block
    log(cut);
    log("while the disk is full");
    disk->free();
    log("after space returned");

    const auto lines = readLines(logger.currentLogFilePath());
    // Either line logged on the full disk may be missing or complete, so both are filtered out
    // when whole. A fragment such as 4000 x's, or a later line glued to one, stays in the found
    // list and fails the comparison, shortened to keep the failure readable.
    std::vector<std::string> expected{"before the disk filled", "after space returned"};
    std::vector<std::string> found;
    for (const auto& line : lines)
        if (line != cut && line != "while the disk is full")
            found.push_back(line.size() > 60 ? line.substr(0, 30) + "... (" + std::to_string(line.size()) + " bytes)" : line);
    EXPECT_EQ(found, expected);
}
