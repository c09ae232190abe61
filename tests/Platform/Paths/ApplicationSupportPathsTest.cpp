// The application-support rule every library shares: which environment value wins, where the support
// folder is while only the older folder exists, and that created folders are private to the user.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Platform/Paths/ApplicationSupportPaths.h"
#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {
// Sets (or unsets, with nullopt) environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    void set(const char* name, std::optional<std::string> value)
    {
        if (m_saved.find(name) == m_saved.end()) {
            const char* previous = std::getenv(name);
            m_saved[name] = previous ? std::optional<std::string>(previous) : std::nullopt;
        }
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

struct RuleCase {
    const char* name;
    std::optional<std::string> override;
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::optional<std::string> expected;
};
}

TEST(ApplicationSupportPaths, EnvironmentRule)
{
    const RuleCase cases[] = {
        {"override wins", "/o/", "/d", "/h", "/o"},
        {"relative override is ignored", "rel", "/d", "/h", "/d/Orvane"},
        {"empty override is ignored", "", "/d", "/h", "/d/Orvane"},
        {"data home", std::nullopt, "/d/", "/h", "/d/Orvane"},
        {"relative data home is ignored", std::nullopt, "d", "/h", "/h/.local/share/Orvane"},
        {"home", std::nullopt, std::nullopt, "/h", "/h/.local/share/Orvane"},
    };
    for (const auto& rule : cases) {
        ScopedEnvironment environment;
        environment.set(ApplicationSupportPaths::kOverrideVariable, rule.override);
        environment.set("XDG_DATA_HOME", rule.dataHome);
        environment.set("HOME", rule.home);
        auto answered = ApplicationSupportPaths::path();
        EXPECT_EQ(answered ? std::optional<std::string>(answered->string()) : std::nullopt, rule.expected) << rule.name;
    }
    // Without HOME the account's own home folder is used: still an absolute path ending in the name.
    ScopedEnvironment environment;
    environment.set(ApplicationSupportPaths::kOverrideVariable, std::nullopt);
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("HOME", std::nullopt);
    auto answered = ApplicationSupportPaths::path();
    ASSERT_TRUE(answered.has_value());
    EXPECT_TRUE(answered->is_absolute());
    EXPECT_EQ(answered->filename(), "Orvane");
}

TEST(ApplicationSupportPaths, SupportFolderKeepsTheOlderNameOnlyWhileItIsTheOnlyFolder)
{
    TemporaryFolder folder;
    ScopedEnvironment environment;
    fs::path support = folder.path() / "support";
    environment.set(ApplicationSupportPaths::kOverrideVariable, support.string());

    EXPECT_EQ(ApplicationSupportPaths::createdPath(), support);
    EXPECT_EQ(modeOf(support), 0700u);
    EXPECT_EQ(ApplicationSupportPaths::supportFolder(), support / "OrvaneConnect");  // nothing there yet
    fs::create_directory(support / "Orvane Drive");
    EXPECT_EQ(ApplicationSupportPaths::supportFolder(), support / "Orvane Drive");
    fs::create_directory(support / "OrvaneConnect");
    EXPECT_EQ(ApplicationSupportPaths::supportFolder(), support / "OrvaneConnect");
    EXPECT_FALSE(fs::exists(support / "OrvaneConnect" / "Logs"));  // answering creates nothing
}

TEST(ApplicationSupportPaths, CreatesPrivateFoldersAndRefusesPlainFilesOnTheWay)
{
    TemporaryFolder folder;
    fs::path deep = folder.path() / "a" / "b" / "c";
    ASSERT_TRUE(ApplicationSupportPaths::createDirectories(deep));
    for (const auto& created : {folder.path() / "a", folder.path() / "a" / "b", deep})
        EXPECT_EQ(modeOf(created), 0700u) << created;
    EXPECT_TRUE(ApplicationSupportPaths::createDirectories(deep));  // existing: success

    std::FILE* file = std::fopen((folder.path() / "plain").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    auto refused = ApplicationSupportPaths::createDirectories(folder.path() / "plain" / "x");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().domain, ApplicationSupportPaths::kErrorDomain);
    EXPECT_EQ(refused.error().code, ENOTDIR);
    EXPECT_FALSE(ApplicationSupportPaths::createDirectories(""));

    fs::create_symlink(folder.path() / "missing", folder.path() / "dangling");
    EXPECT_TRUE(ApplicationSupportPaths::itemExists(folder.path() / "dangling"));
    EXPECT_FALSE(ApplicationSupportPaths::folderExists(folder.path() / "dangling"));
    EXPECT_TRUE(ApplicationSupportPaths::folderExists(deep));
}

TEST(ApplicationSupportPaths, PlainComponents)
{
    for (std::string_view accepted : {"Work", "jo@acme", ".Cache", "a b", "..."})
        EXPECT_TRUE(ApplicationSupportPaths::isPlainComponent(accepted)) << accepted;
    for (std::string_view refused : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                     std::string_view("a/b"), std::string_view("/"), std::string_view("a\0b", 3)})
        EXPECT_FALSE(ApplicationSupportPaths::isPlainComponent(refused));
}
