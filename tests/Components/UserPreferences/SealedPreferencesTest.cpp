#include <cstdlib>
#include <vector>

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "Common/Logger/DKLogger.h"
#include "Common/UserInfo/DKUserPreferences.h"
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Common/UserInfo/DKUserPreferencesKeyArchiveStorage.h"
#include "Components/Authentication/Keychain/FileKeychain.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/RecordingLogBackend.h"

namespace {
constexpr const char* kPassword = "pr0xy-Pa55-\xC3\xA9t\xC3\xA9";
constexpr const char* kConfiguredSecret = "0123456789abcdef0123456789abcdef01234567";

std::shared_ptr<OVSimpleDataCipher> makeCipher(const std::filesystem::path& folder)
{
    return std::make_shared<OVSimpleDataCipher>(std::make_shared<FileKeychain>(folder / "Keychain"), folder);
}

// Runs this test program again as the other process (a fork of a process with running threads could
// inherit a lock held by one of them). The child reads the archive and the message and writes both
// passwords, "|"-separated, to the answer file.
int runOtherProcess(const std::filesystem::path& folder, const std::string& broadcast)
{
    std::ofstream(folder / "broadcast.json", std::ios::binary) << broadcast;
    ChildProcess child;
    if (!startThisTestProgram(child, "SealedPreferencesChild.Run",
                              environmentWith({"ORVANE_SEALED_PREFERENCES_CHILD_FOLDER=" + folder.string()}),
                              folder / "child.out"))
        return -1;
    return child.waitForExit(std::chrono::seconds(60)).value_or(-1);
}
}

// The other process of the test below: only runs when that test starts it.
TEST(SealedPreferencesChild, Run)
{
    const char* folderText = std::getenv("ORVANE_SEALED_PREFERENCES_CHILD_FOLDER");
    if (!folderText)
        GTEST_SKIP() << "runs only as the child of SealedPreferences tests";
    std::filesystem::path folder = folderText;
    std::ifstream in(folder / "broadcast.json", std::ios::binary);
    std::string broadcast(std::istreambuf_iterator<char>(in), {});
    DKUserPreferences fromFile(std::make_shared<DKUserPreferencesKeyArchiveStorage>(folder / "preferences.plist"), makeCipher(folder),
                               kConfiguredSecret);
    DKUserPreferences fromMessage(std::make_shared<DKUserPreferencesInMemoryStorage>(nlohmann::json::parse(broadcast)),
                                  makeCipher(folder), kConfiguredSecret);
    std::string answer = fromFile.proxySettings().password() + "|" + fromMessage.proxy().value().password().value_or("");
    std::ofstream(folder / "answer.txt", std::ios::binary) << answer;
}

// The application seals the proxy password into its archive and into what it sends; another process
// with the same keychain opens both, and nothing in clear reaches the file, the message or a log line.
TEST(SealedPreferences, PasswordSealedByTheApplicationOpensInAnotherProcess)
{
    std::random_device random;
    auto folder = std::filesystem::temp_directory_path() / ("sealed-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    struct Cleanup {
        std::filesystem::path path;
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup{folder};
    auto log = std::make_shared<RecordingLogBackend>();
    DKLogger::sharedInstance()->addBackend(log);
    int level = DKLogger::globalLogLevel();
    DKLogger::setGlobalLogLevel(DKLoggerLevelVerbose);

    auto file = folder / "preferences.plist";
    DKUserPreferences application(std::make_shared<DKUserPreferencesKeyArchiveStorage>(file), makeCipher(folder), kConfiguredSecret);
    application.updateProxySettings(OVProxySettings(true, "proxy.example", "3128", true, "jo", kPassword));
    std::string broadcast = application.broadcastRepresentation().dump();

    ASSERT_EQ(runOtherProcess(folder, broadcast), 0);
    std::ifstream answerFile(folder / "answer.txt", std::ios::binary);
    std::string answer(std::istreambuf_iterator<char>(answerFile), {});
    EXPECT_EQ(answer, std::string(kPassword) + "|" + kPassword);

    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.find("pr0xy"), std::string::npos);
    EXPECT_EQ(broadcast.find("pr0xy"), std::string::npos);
    DKLogger::sharedInstance()->flush();
    EXPECT_EQ(log->text().find("pr0xy"), std::string::npos);
    DKLogger::setGlobalLogLevel(level);
}
