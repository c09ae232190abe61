// Every log keeps one record on one line, whatever text a record carries: a file name made to look like a
// record of its own ("evil\n2026-12-28 23:59:59:000 [Error] FORGED-LINE.txt") is written out in the
// record's line, in each logger's file or stream, never as a line that starts with the forged time.
#include <functional>

#include <gtest/gtest.h>

#include "Common/Logger/DKLoggerConsoleBackend.h"
#include "Common/Logger/DKLoggerRotatedFileBackend.h"
#include "Common/Logger/FileLogging/LogFileManager.h"
#include "Common/Logger/FileLogging/RotatingFileLogger.h"
#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/OrvaneLogFormatter.h"
#include "LoggerTestSupport.h"

namespace {

const std::string kForgedName = "evil\n2026-12-28 23:59:59:000 [Error] FORGED-LINE.txt";
const std::string kWrittenName = "evil\\n2026-12-28 23:59:59:000 [Error] FORGED-LINE.txt";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A logger under test: writes one record about `name` (in its message and, where the logger takes them,
// in its parameters) and answers everything it wrote.
struct LoggerCase {
    const char* logger;
    std::function<std::string(const std::filesystem::path& folder, const std::string& name)> write;
};

const LoggerCase kLoggers[] = {
    {"diagnostic file backend",
     [](const std::filesystem::path& folder, const std::string& name) {
         auto path = folder / "files.log";
         auto backend = DKLoggerRotatedFileBackend::backendWithLogPath(path, std::chrono::seconds(0), 3, 10485760, nullptr, nullptr);
         backend->logMessage("Opened " + name, 400, {{"path", "/Docs/" + name}}, __FILE__, "open()", __LINE__);
         backend->flush();
         return readText(path);
     }},
    {"legacy rotating file log",
     [](const std::filesystem::path& folder, const std::string& name) {
         // The file logger as the legacy logger builds it, in a folder of this test's own.
         RotatingFileLogger logger(std::make_shared<LogFileManager>(folder));
         logger.setLogFormatter(std::make_shared<OrvaneLogFormatter>());
         LogMessageRecord record;
         record.message = "Opened " + name;
         logger.logMessage(record, false);
         logger.flush();
         return readText(logger.currentLogFilePath());
     }},
    {"general-actions log",
     [](const std::filesystem::path& folder, const std::string& name) {
         GeneralActionsLogger logger(folder, GeneralActionsLogger::kLogFileName, GeneralActionsLogger::kMaximumLogfileSize,
                                     [](const std::string&, const nlohmann::json&) {});
         logger.updateDiskName("Disk " + name);
         logger.log("Open file /Docs/" + name, MessageType::system);
         logger.flush();
         return readText(logger.logFilePath());
     }},
    {"console backend",
     [](const std::filesystem::path&, const std::string& name) {
         ::testing::internal::CaptureStderr();
         DKLoggerConsoleBackend().logMessage("Opened " + name, 400, {{"path", "/Docs/" + name}}, __FILE__, "open()", __LINE__);
         return ::testing::internal::GetCapturedStderr();
     }},
};

}  // namespace

TEST(LogLines, AForgedRecordInANameStaysInsideItsRecordInEveryLog)
{
    for (const auto& test : kLoggers) {
        SCOPED_TRACE(test.logger);
        TemporaryFolder folder;
        const auto lines = linesOf(test.write(folder.path(), kForgedName));
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        if (lines.empty())
            continue;
        EXPECT_FALSE(lines[0].starts_with("2026-12-28 23:59:59")) << lines[0];
        EXPECT_NE(lines[0].find(kWrittenName), std::string::npos) << lines[0];
    }
}
