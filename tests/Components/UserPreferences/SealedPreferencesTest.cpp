#include <sys/wait.h>
#include <unistd.h>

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
#include "tests/support/RecordingLogBackend.h"

namespace {
constexpr const char* kPassword = "pr0xy-Pa55-\xC3\xA9t\xC3\xA9";
constexpr const char* kConfiguredSecret = "0123456789abcdef0123456789abcdef01234567";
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

    auto makeCipher = [&] { return std::make_shared<OVSimpleDataCipher>(std::make_shared<FileKeychain>(folder / "Keychain"), folder); };
    auto file = folder / "preferences.plist";
    DKUserPreferences application(std::make_shared<DKUserPreferencesKeyArchiveStorage>(file), makeCipher(), kConfiguredSecret);
    application.updateProxySettings(OVProxySettings(true, "proxy.example", "3128", true, "jo", kPassword));
    std::string broadcast = application.broadcastRepresentation().dump();

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        DKLogger::setGlobalLogLevel(0);  // the parent's logging thread does not exist here
        DKUserPreferences fromFile(std::make_shared<DKUserPreferencesKeyArchiveStorage>(file), makeCipher(), kConfiguredSecret);
        DKUserPreferences fromMessage(std::make_shared<DKUserPreferencesInMemoryStorage>(nlohmann::json::parse(broadcast)),
                                      makeCipher(), kConfiguredSecret);
        std::string answer = fromFile.proxySettings().password() + "|" + fromMessage.proxy().value().password().value_or("");
        ssize_t ignored = ::write(fds[1], answer.data(), answer.size());
        (void)ignored;
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(fds[1]);
    std::string answer;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(answer, std::string(kPassword) + "|" + kPassword);

    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.find("pr0xy"), std::string::npos);
    EXPECT_EQ(broadcast.find("pr0xy"), std::string::npos);
    DKLogger::sharedInstance()->flush();
    EXPECT_EQ(log->text().find("pr0xy"), std::string::npos);
    DKLogger::setGlobalLogLevel(level);
}
