// The application-support rule every library shares: which environment value wins, where the support
// folder is while only the older folder exists, and that created folders are private to the user.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/Paths/HomeFolder.h"
#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {
// Sets (or unsets, with nullopt) environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    void set(const char* name, std::optional<std::string> value)
    {
        // Only the first call for a name saves the old value. Later calls would otherwise save a
        // value set by the test and restore that.
        if (m_saved.find(name) == m_saved.end()) {
            const char* previous = std::getenv(name);
            // Copied into a string at once, because setenv() may invalidate the pointer from
            // getenv().
            m_saved[name] = previous ? std::optional<std::string>(previous) : std::nullopt;
        }
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Runs on early returns from a failed assertion too, so no test leaves its variables to the
    // next.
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
    // An empty optional records that the variable was not set, which is different from being set
    // to an empty string.
    std::map<std::string, std::optional<std::string>> m_saved;
};

// The mask drops the file-type bits and keeps the permissions with setuid, setgid and sticky, so a
// plain private folder gives exactly 0700.
unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// For the inputs an empty optional means unset; an empty string means set but blank, and the rule
// has to treat that as no value.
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
    // The order is override, data home, home. The override is taken as the folder itself, so "/o/"
    // gives "/o", while "/d/" gives "/d/Orvane". A relative or empty value falls through to the
    // next source.
    const RuleCase cases[] = {
        {"override wins", "/o/", "/d", "/h", "/o"},
        {"relative override is ignored", "rel", "/d", "/h", "/d/Orvane"},
        {"empty override is ignored", "", "/d", "/h", "/d/Orvane"},
        {"data home", std::nullopt, "/d/", "/h", "/d/Orvane"},
        {"relative data home is ignored", std::nullopt, "d", "/h", "/h/.local/share/Orvane"},
        {"home", std::nullopt, std::nullopt, "/h", "/h/.local/share/Orvane"},
    };
    for (const auto& rule : cases) {
        // Created anew in each round, so the real values are back before the next case starts.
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
    // The account's folder differs between machines, so only the form of the answer is checked.
    ASSERT_TRUE(answered.has_value());
    EXPECT_TRUE(answered->is_absolute());
    EXPECT_EQ(answered->filename(), "Orvane");
}

TEST(HomeFolder, AnAbsoluteHomeWinsElseTheAccountsFolder)
{
    ScopedEnvironment environment;
    environment.set("HOME", "/h/");
    // HOME is answered as given, with its trailing slash.
    EXPECT_EQ(HomeFolder::path(), fs::path("/h/"));
    // A relative or missing HOME (a service started bare) gives the account's folder, never a relative one.
    for (std::optional<std::string> home : {std::optional<std::string>("relative"), std::optional<std::string>(""),
                                            std::optional<std::string>()}) {
        // Setting HOME again in each round still restores the original at the end, since only the
        // first value was saved.
        environment.set("HOME", home);
        auto answered = HomeFolder::path();
        EXPECT_TRUE(answered.is_absolute()) << answered;
        EXPECT_NE(answered, fs::path("relative"));
    }
}

TEST(ApplicationSupportPaths, SupportFolderKeepsTheOlderNameOnlyWhileItIsTheOnlyFolder)
{
    TemporaryFolder folder;
    ScopedEnvironment environment;
    fs::path support = folder.path() / "support";
    // The override places the whole rule inside the temporary folder, away from the user's real
    // data.
    environment.set(ApplicationSupportPaths::kOverrideVariable, support.string());

    // Unlike path(), this call also makes the folder, and with private permissions.
    EXPECT_EQ(ApplicationSupportPaths::createdPath(), support);
    EXPECT_EQ(modeOf(support), 0700u);
    EXPECT_EQ(ApplicationSupportPaths::supportFolder(), support / "OrvaneConnect");  // nothing there yet
    fs::create_directory(support / "Orvane Drive");
    // The older folder is now the only one, so existing data in it keeps being found.
    EXPECT_EQ(ApplicationSupportPaths::supportFolder(), support / "Orvane Drive");
    fs::create_directory(support / "OrvaneConnect");
    // With both present the newer name wins, even though the older folder is still there.
    EXPECT_EQ(ApplicationSupportPaths::supportFolder(), support / "OrvaneConnect");
    EXPECT_FALSE(fs::exists(support / "OrvaneConnect" / "Logs"));  // answering creates nothing
}

TEST(ApplicationSupportPaths, CreatesPrivateFoldersAndRefusesPlainFilesOnTheWay)
{
    TemporaryFolder folder;
    fs::path deep = folder.path() / "a" / "b" / "c";
    ASSERT_TRUE(ApplicationSupportPaths::createDirectories(deep));
    // Every level made on the way must be private, not just the last one.
    for (const auto& created : {folder.path() / "a", folder.path() / "a" / "b", deep})
        EXPECT_EQ(modeOf(created), 0700u) << created;
    EXPECT_TRUE(ApplicationSupportPaths::createDirectories(deep));  // existing: success

    std::FILE* file = std::fopen((folder.path() / "plain").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    auto refused = ApplicationSupportPaths::createDirectories(folder.path() / "plain" / "x");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().domain, ApplicationSupportPaths::kErrorDomain);
    // A plain file stands where a folder is needed, so the system's ENOTDIR is passed on as the
    // code.
    EXPECT_EQ(refused.error().code, ENOTDIR);
    EXPECT_FALSE(ApplicationSupportPaths::createDirectories(""));

    fs::create_symlink(folder.path() / "missing", folder.path() / "dangling");
    // A link to nothing still occupies its name, so itemExists() looks at the link itself, while
    // folderExists() asks about the target, which is missing.
    EXPECT_TRUE(ApplicationSupportPaths::itemExists(folder.path() / "dangling"));
    EXPECT_FALSE(ApplicationSupportPaths::folderExists(folder.path() / "dangling"));
    EXPECT_TRUE(ApplicationSupportPaths::folderExists(deep));
}

TEST(ApplicationSupportPaths, PlainComponents)
{
    // A leading dot or three dots make an ordinary name; only "." and ".." have a meaning of their
    // own in a path.
    for (std::string_view accepted : {"Work", "jo@acme", ".Cache", "a b", "..."})
        EXPECT_TRUE(ApplicationSupportPaths::isPlainComponent(accepted)) << accepted;
    // The last entry gives its length, 3, so that the zero byte is part of the text. Without the
    // length the view would end after "a", which is an acceptable name.
    for (std::string_view refused : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                     std::string_view("a/b"), std::string_view("/"), std::string_view("a\0b", 3)})
        EXPECT_FALSE(ApplicationSupportPaths::isPlainComponent(refused));
}

// An installation made while folders were 0755 and files 0644 becomes private: every folder 0700, every
// file without group and other bits (an executable keeps its owner's bits); the folders kept as they are
// become 0700 themselves, but what they hold keeps its modes; a symbolic link is not followed, so what it
// points to outside keeps its mode. A second pass finds nothing to change.
TEST(ApplicationSupportPaths, MendingMakesAnOlderInstallationPrivate)
{
    TemporaryFolder temporary("orvane-private-modes");
    const fs::path root = temporary.path() / "Orvane";
    const fs::path outside = temporary.path() / "outside.txt";
    // One entry of the tree with its mode before and after mending; equal modes mark an entry that
    // must be left alone.
    struct Item {
        const char* path;  // below root; a trailing "/" marks a folder
        mode_t before;
        mode_t after;
    };
    // Parents come before their children, since the loop below creates the entries in this order.
    // The empty path is the root itself. In the kept ".Sync" folder only the top entry changes.
    const Item items[] = {
        {"", 0755, 0700},
        {"OrvaneConnect/", 0755, 0700},
        {"OrvaneConnect/Drives.db", 0644, 0600},
        {"OrvaneConnect/Logs/", 0755, 0700},
        {"OrvaneConnect/Logs/OrvaneFS/", 0775, 0700},
        {"OrvaneConnect/Logs/OrvaneFS/drive.log", 0664, 0600},
        {"OrvaneConnect/data/", 0700, 0700},
        {"OrvaneConnect/data/metadata.db", 0644, 0600},
        {"OrvaneConnect/helper", 0755, 0700},
        {"OrvaneConnect/private.txt", 0600, 0600},
        {"OrvaneConnect/.Sync/", 0755, 0700},
        {"OrvaneConnect/.Sync/drive/", 0755, 0755},
        {"OrvaneConnect/.Sync/drive/report.txt", 0644, 0644},
    };
    for (const auto& item : items) {
        fs::path path = root / item.path;
        std::string text = item.path;
        if (text.empty() || text.ends_with("/"))
            fs::create_directories(path);
        else
            std::ofstream(path) << "x";
    }
    std::ofstream(outside) << "not ours";
    // Set explicitly, so the later check against 0644 does not depend on the umask.
    ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
    fs::create_symlink(outside, root / "OrvaneConnect/link");
    // Modes are set in a second pass because the umask affects those given at creation.
    for (const auto& item : items)
        ASSERT_EQ(::chmod((root / item.path).c_str(), item.before), 0) << item.path;

    // Counts the entries whose mode has to change: 9 of the 13 here. The link and its target are
    // not among them, so touching either would upset the total.
    std::size_t expected = 0;
    for (const auto& item : items)
        expected += item.before != item.after;
    EXPECT_EQ(ApplicationSupportPaths::mendPrivateModes(root, {root / "OrvaneConnect/.Sync"}), expected);
    for (const auto& item : items) {
        struct stat status {};
        // lstat() reads the entry itself and would not follow a link.
        ASSERT_EQ(::lstat((root / item.path).c_str(), &status), 0) << item.path;
        EXPECT_EQ(status.st_mode & 07777, item.after) << item.path;
    }
    struct stat status {};
    ASSERT_EQ(::stat(outside.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    // Nothing is left to change, so the call can be repeated at no cost to the modes.
    EXPECT_EQ(ApplicationSupportPaths::mendPrivateModes(root, {root / "OrvaneConnect/.Sync"}), 0u);
    // A root that does not exist counts as nothing to mend.
    EXPECT_EQ(ApplicationSupportPaths::mendPrivateModes(temporary.path() / "missing"), 0u);
}
