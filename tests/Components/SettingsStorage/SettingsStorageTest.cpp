/*
 * Checks the JSON-backed settings and the named stores of ids against real files in a folder made
 * for each test. Values are written through one object and mostly read back through a newly made
 * one, because an object that has already loaded answers from memory. The fixture sends log
 * messages to a recording backend, so tests compare the exact messages as well as the file
 * contents. Later tests move ids from an earlier suite into a store, and let threads and child
 * processes write at the same time.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "Common/Logger/DKLogger.h"
#include "Components/SettingsStorage/OVSettings.h"
#include "Components/SettingsStorage/OVUserDefaults.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/RecordingLogBackend.h"

namespace {
// The process id and a random number keep runs that share the system's temporary folder apart.
// Removal sits in the destructor, so it also happens when an assertion ends a test early.
struct TemporaryFolder {
    TemporaryFolder()
    {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / ("settings-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        // One test takes write permission away from the data folder, and without it the entries
        // inside could not be deleted. The error code forms keep the destructor from throwing,
        // also when there is no data folder.
        std::filesystem::permissions(path / "data", std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// A file that is missing or cannot be opened reads as empty text, so a comparison with expected
// content fails instead of throwing.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log level is global to the process, so it is saved here and put back in TearDown().
        // Otherwise the verbose level would leak into other tests.
        m_level = DKLogger::globalLogLevel();
        DKLogger::setGlobalLogLevel(DKLoggerLevelVerbose);
        DKLogger::sharedInstance()->addBackend(m_log);
        std::filesystem::create_directories(m_data);
    }
    void TearDown() override { DKLogger::setGlobalLogLevel(m_level); }
    std::vector<std::string> messages()
    {
        // Messages pass through a logging thread, so they are flushed before being collected.
        // Taking them also empties the recorder: each call returns what was logged since the
        // previous one.
        DKLogger::sharedInstance()->flush();
        return m_log->takeMessages();
    }

    // The order of these members matters: initializers run in declaration order, and m_data is
    // built from m_folder, then m_file from m_data.
    TemporaryFolder m_folder;
    std::filesystem::path m_data = m_folder.path / "data";
    std::filesystem::path m_file = m_data / "app_settings.json";
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    int m_level = 0;
};
}  // namespace

TEST_F(SettingsStorageTest, ApplicationSettingsRoundTrip)
{
    OVSettingsStorage storage(m_file);
    // A missing file is the normal first start: the settings come back without a version, no file
    // is created and nothing is logged.
    auto settings = storage.load();
    EXPECT_EQ(settings->previousApplicationVersion(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(m_file));
    // The setter saves by itself; no separate store() call is needed for the file to appear.
    settings->setPreviousApplicationVersion("2.4.1_812");
    EXPECT_EQ(fileText(m_file), R"({"previousApplicationVersion":"2.4.1_812"})");
    EXPECT_EQ(storage.load(), settings);  // the very object stored, without reading the file

    // This storage has loaded nothing yet, so the version can only come from the file.
    OVSettingsStorage another(m_file);
    EXPECT_EQ(another.load()->previousApplicationVersion(), "2.4.1_812");
    { std::ofstream(m_file) << R"({"other": 1})"; }
    // Valid JSON without the expected key counts as unset rather than damaged, so it logs nothing.
    EXPECT_EQ(OVSettingsStorage(m_file).load()->previousApplicationVersion(), std::nullopt);
    OVSettings empty(&storage);
    // An unset version is left out of the object, not written as null. The save also drops the
    // foreign key that was in the file.
    empty.store();
    EXPECT_EQ(fileText(m_file), "{}");
    EXPECT_TRUE(messages().empty());
}

TEST_F(SettingsStorageTest, TornOrHostileSettingsAreLoggedUntilASaveReplacesThem)
{
    // The inputs are a text cut off in the middle, bytes that are not UTF-8, a number where a text
    // belongs, an array instead of an object, and nesting 100000 levels deep, which a parser must
    // refuse without exhausting the stack.
    for (std::string bytes : {std::string(R"({"previousApplicationVersion":"2.4)"), std::string("\xff\xfe"),
                              std::string(R"({"previousApplicationVersion": 7})"), std::string("[1,2]"),
                              std::string(100000, '[')}) {
        { std::ofstream(m_file, std::ios::binary | std::ios::trunc) << bytes; }
        OVSettingsStorage storage(m_file);
        EXPECT_EQ(storage.load()->previousApplicationVersion(), std::nullopt);
        // The second load logs again, so a failed decode is not remembered as a loaded result.
        EXPECT_EQ(storage.load()->previousApplicationVersion(), std::nullopt);
        EXPECT_EQ(messages(), (std::vector<std::string>{"Cannot decode application settings", "Cannot decode application settings"}));
        // Loading never repairs the file: the damaged bytes stay until something is saved.
        EXPECT_EQ(fileText(m_file), bytes);
        storage.load()->setPreviousApplicationVersion("3.0");  // this load still logs; the save replaces the file
        EXPECT_EQ(OVSettingsStorage(m_file).load()->previousApplicationVersion(), "3.0");
        // The one message belongs to the load before the setter; reading the replaced file adds
        // none.
        EXPECT_EQ(messages(), std::vector<std::string>{"Cannot decode application settings"});
    }
}

TEST_F(SettingsStorageTest, ReadOnlyFolderKeepsTheValueInMemory)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    OVSettingsStorage storage(m_file);
    // Read and execute still allow the folder to be listed and entered, but no file can be created
    // in it, so the save has to fail.
    std::filesystem::permissions(m_data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    auto settings = storage.load();
    settings->setPreviousApplicationVersion("1.0");
    // One message covers the load and the failed save together, and the setter neither throws nor
    // takes the new value back.
    EXPECT_EQ(messages(), std::vector<std::string>{"Cannot read application settings"});
    EXPECT_EQ(settings->previousApplicationVersion(), "1.0");
}

TEST_F(SettingsStorageTest, NamedStoresRoundTripAndTheLastWriterWins)
{
    // Both stores load before any file exists, so each starts with its own empty map.
    auto first = OVFavouriteItemsIds::userDefaults(m_data);
    auto second = OVFavouriteItemsIds::userDefaults(m_data);
    first->setWithObject("17", "/home/jo/Orvane/Work");
    EXPECT_EQ(second->objectForKey("/home/jo/Orvane/Work"), std::nullopt);
    EXPECT_EQ(OVFavouriteItemsIds::userDefaults(m_data)->objectForKey("/home/jo/Orvane/Work"), "17");
    // A store saves its whole map. The second one never saw id 17, so its file holds only Other
    // with 18 and the Work entry is lost.
    second->setWithObject("18", "/home/jo/Orvane/Other");
    auto file = m_data / "com.orvane.favourite.items.id.json";
    EXPECT_EQ(nlohmann::json::parse(fileText(file)), (nlohmann::json{{"/home/jo/Orvane/Other", "18"}}));
    // Removing a key the store does not have leaves the file's content as it was.
    second->removeObjectForKey("absent");
    EXPECT_EQ(nlohmann::json::parse(fileText(file)), (nlohmann::json{{"/home/jo/Orvane/Other", "18"}}));

    // A store file that is not a map of texts starts the store empty.
    { std::ofstream(file, std::ios::trunc) << R"({"a": 1})"; }
    EXPECT_EQ(OVFavouriteItemsIds::userDefaults(m_data)->objectForKey("a"), std::nullopt);
    EXPECT_EQ(messages(), std::vector<std::string>{"Cannot decode application settings"});
}

TEST_F(SettingsStorageTest, IdsOfTheEarlierSuiteAreCarriedOverOnceAndTheStoresOwnWin)
{
    const std::filesystem::path defaults = m_folder.path / "defaults";
    // Opens the suite anew on each call, so the checks do not lean on an object that took part in
    // the move.
    auto earlier = [&] { return *UserDefaults::create(OVFavouriteItemsIds::kEarlierSuiteName, defaults); };
    auto storeFile = m_data / "com.orvane.favourite.items.id.json";
    struct Case {
        const char* name;
        nlohmann::json suite;     // what the earlier suite holds
        nlohmann::json store;     // what the store's file holds before (null: no file)
        nlohmann::json expected;  // the store's file afterwards
        nlohmann::json left;      // what stays in the suite
    };
    // In the second case Work is 11 in the suite and 21 in the store: 21 stays, Team joins with 12
    // and Solo keeps 23. The suite still ends up empty, so an id that lost is removed as well. In
    // the third case the number 5 is no text and therefore stays behind.
    const Case cases[] = {
        {"only the suite", {{"/h/Orvane/Work", "11"}, {"/h/Orvane/Team", "12"}}, nullptr,
         {{"/h/Orvane/Work", "11"}, {"/h/Orvane/Team", "12"}}, nlohmann::json::object()},
        {"both: the store's id wins, the others join it", {{"/h/Orvane/Work", "11"}, {"/h/Orvane/Team", "12"}},
         {{"/h/Orvane/Work", "21"}, {"/h/Orvane/Solo", "23"}},
         {{"/h/Orvane/Work", "21"}, {"/h/Orvane/Team", "12"}, {"/h/Orvane/Solo", "23"}}, nlohmann::json::object()},
        {"an entry that is no id stays where it is", {{"/h/Orvane/Work", "11"}, {"/h/Orvane/Odd", 5}}, nullptr,
         {{"/h/Orvane/Work", "11"}}, {{"/h/Orvane/Odd", 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both places are cleared for every case, since ids left by the previous one would change
        // the outcome.
        std::filesystem::remove_all(defaults);
        std::filesystem::remove(storeFile);
        for (const auto& [key, value] : c.suite.items())
            ASSERT_TRUE(earlier()->setObject(key, value));
        if (!c.store.is_null())
            std::ofstream(storeFile, std::ios::trunc) << c.store.dump();
        // The store reads its file when it is made, so this has to come after the file is written.
        // The temporary stream above is closed by the end of its statement.
        auto store = OVFavouriteItemsIds::userDefaults(m_data);
        OVFavouriteItemsIds::moveIdsFromSuite(*earlier(), *store);
        EXPECT_EQ(nlohmann::json::parse(fileText(storeFile)), c.expected);
        EXPECT_EQ(earlier()->dictionaryRepresentation(), c.left);
        // Once over, a later launch finds nothing more to carry: a shortcut removed since stays removed.
        store->removeObjectForKey("/h/Orvane/Work");
        // Had Work stayed in the suite, this second move would bring back the entry just removed.
        OVFavouriteItemsIds::moveIdsFromSuite(*earlier(), *OVFavouriteItemsIds::userDefaults(m_data));
        EXPECT_EQ(OVFavouriteItemsIds::userDefaults(m_data)->objectForKey("/h/Orvane/Work"), std::nullopt);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(SettingsStorageTest, IdsStayInTheEarlierSuiteUntilTheStoreHoldsThem)
{
    auto suite = *UserDefaults::create(OVFavouriteItemsIds::kEarlierSuiteName, m_folder.path / "defaults");
    ASSERT_TRUE(suite->setObject("/h/Orvane/Work", "11"));
    // A folder where the store's file should be: no write can land (whoever runs the test).
    auto storeFile = m_data / "com.orvane.favourite.items.id.json";
    // The inner folder keeps the obstacle from being empty, so a plain remove cannot clear it
    // either. Unlike a permission change this also stops root, so the test needs no skip.
    std::filesystem::create_directories(storeFile / "in-the-way");
    OVFavouriteItemsIds::moveIdsFromSuite(*suite, *OVFavouriteItemsIds::userDefaults(m_data));
    EXPECT_EQ(messages(), std::vector<std::string>{"Cannot read application settings"});
    // An id leaves the suite only once the store has saved it; removing it first would lose it
    // here.
    EXPECT_EQ(suite->stringForKey("/h/Orvane/Work"), "11");

    // With the way clear, a repeated move completes, because the failed attempt left the id in the
    // suite.
    std::filesystem::remove_all(storeFile);
    OVFavouriteItemsIds::moveIdsFromSuite(*suite, *OVFavouriteItemsIds::userDefaults(m_data));
    EXPECT_EQ(OVFavouriteItemsIds::userDefaults(m_data)->objectForKey("/h/Orvane/Work"), "11");
    EXPECT_EQ(suite->objectForKey("/h/Orvane/Work"), nullptr);
}

TEST_F(SettingsStorageTest, WritersInTwoThreadsAndTwoProcessesLeaveWholeFiles)
{
    constexpr int kRounds = 50;
    auto store = OVFavouriteItemsIds::userDefaults(m_data);
    // The threads share one store but write separate keys, a0 to a49 and b0 to b49. Fewer than 100
    // entries at the end would mean that one thread's change overwrote the other's.
    std::thread a([&] { for (int i = 0; i < kRounds; ++i) store->setWithObject(std::to_string(i), "a" + std::to_string(i)); });
    std::thread b([&] { for (int i = 0; i < kRounds; ++i) store->setWithObject(std::to_string(i), "b" + std::to_string(i)); });
    a.join();
    b.join();
    EXPECT_EQ(OVFavouriteItemsIds::userDefaults(m_data)->objectForKey("a49"), "49");
    EXPECT_EQ(nlohmann::json::parse(fileText(m_data / "com.orvane.favourite.items.id.json")).size(), 2u * kRounds);

    // Here each process has its own storage over the same file, so saves replace one another and
    // nothing is merged.
    EXPECT_TRUE(runInChildProcesses(2, [&](int process) {
        DKLogger::setGlobalLogLevel(0);  // the parent's logging thread does not exist here
        OVSettingsStorage storage(m_file);
        for (int i = 0; i < kRounds; ++i)
            storage.load()->setPreviousApplicationVersion(std::to_string(process) + "." + std::to_string(i));
        return 0;
    }));
    auto version = OVSettingsStorage(m_file).load()->previousApplicationVersion();
    // Each process ends with round 49, so whichever save lands last the version is 0.49 or 1.49.
    // No version at all would point to a torn file.
    EXPECT_TRUE(version == "0.49" || version == "1.49") << version.value_or("<none>");
    EXPECT_TRUE(messages().empty());
    // A helper file left behind by a save would show up here by its extension.
    for (const auto& entry : std::filesystem::directory_iterator(m_data))
        EXPECT_EQ(entry.path().extension(), ".json") << entry.path();
}
