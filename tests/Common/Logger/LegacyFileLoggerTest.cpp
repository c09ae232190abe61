/*
 * Writes through several entry points of a process-wide logger and checks that the lines all land
 * in the one file in the folder given first. The entry points are two logger instances and a
 * backend, which were given different folders. The queued lines are read after the shared
 * dispatcher is flushed. A second test checks how the names of such files are made up.
 */
#include <regex>

#include <gtest/gtest.h>

#include "Common/Logger/DKLoggerTemporaryBackend.h"
#include "Common/Logger/FileLogging/LogDispatcher.h"
#include "Common/Logger/OrvaneLogFileManager.h"
#include "Common/Logger/OrvaneLogger.h"
#include "LoggerTestSupport.h"

namespace fs = std::filesystem;

namespace {
// Uses the error-code overloads, so a folder that is missing or cannot be read gives an empty or
// partial list and no exception.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        files.push_back(it->path());
    return files;
}
}

// The legacy logger is process-wide (the first instance fixes the folder), so one test covers it.
TEST(OrvaneLogger, FirstInstanceFixesTheFolderAndLinesCarryLegacyTags)
{
    TemporaryFolder first;
    TemporaryFolder second;
    auto logger = OrvaneLogger::create(first.path());
    ASSERT_EQ(OrvaneLogger::sharedInstance(), logger);
    auto later = OrvaneLogger::create(second.path());
    // The later instance gets no file logger of its own, yet what it logs below still reaches the
    // first folder.
    EXPECT_EQ(later->fileLogger(), nullptr);

    logger->Log("an error", 0);  // written before Log returns
    auto files = filesIn(first.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readLines(files[0]).size(), 1u);

    later->verboseLog("from the second", 0);
    logger->Log("seven", 7);
    logger->Log("name\n[2026/01/01 00:00:00:000] [Error] forged", 2);  // one record, one line
    auto backend = DKLoggerTemporaryBackend::temporaryBackendWithPath(second.path());
    backend->logMessage("through backend", 450, {{"k", "v"}}, "f", "fn", 1);
    LogDispatcher::shared().flush();

    EXPECT_TRUE(filesIn(second.path()).empty());
    auto lines = readLines(files[0]);
    ASSERT_EQ(lines.size(), 5u);
    std::regex line(R"(^\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] (.*)$)");
    std::vector<std::string> rest;
    for (auto& text : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        rest.push_back(match[1]);
    }
    // The numeric levels show up as tags: 0 is Error, 2 is INFO, 7 is VERBOSE, and the backend's
    // 450 becomes DEBUG. The line break in the forged name is written as a backslash and an "n",
    // and parameters follow the message as JSON.
    EXPECT_EQ(rest, (std::vector<std::string>{"[Error] an error", "[VERBOSE] from the second", "[VERBOSE] seven",
                                              "[INFO] name\\n[2026/01/01 00:00:00:000] [Error] forged",
                                              "[DEBUG] through backend  {\"k\":\"v\"}"}));

    // "<application> yyyy-MM-dd HH-mm-ss.log" in GMT.
    std::string name = files[0].filename().string();
    EXPECT_TRUE(name.starts_with(OrvaneLogFileManager::applicationName() + " ")) << name;
    EXPECT_TRUE(std::regex_search(name, std::regex(R"( \d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}\.log$)"))) << name;
}

TEST(OrvaneLogFileManager, NamesFilesByApplicationAndGMTTime)
{
    // The first argument wins when it has text, the second is the fallback, and two empty ones
    // give an empty name.
    EXPECT_EQ(OrvaneLogFileManager::applicationNameFrom("", ""), "");
    EXPECT_EQ(OrvaneLogFileManager::applicationNameFrom("", "proc"), "proc");
    EXPECT_EQ(OrvaneLogFileManager::applicationNameFrom("com.orvane.app", "proc"), "com.orvane.app");
    // 14:05:09 GMT on 3 March 2024.
    auto time = std::chrono::system_clock::time_point(std::chrono::seconds(1709474709));
    EXPECT_EQ(OrvaneLogFileManager::logFileDate(time), "2024-03-03 14-05-09");
}
