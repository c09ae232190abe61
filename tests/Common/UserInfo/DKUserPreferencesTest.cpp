/*
 * Checks preference storage through three kinds of backing: a key archive on disk, an in-memory
 * dictionary and no cipher at all. Updates go through a preferences object that seals the
 * password, writes the archive and logs one line, and a second object opened on the same path then
 * shows what really reached the disk. The fixture records the shared logger, so exact log lines
 * serve as evidence of how often a save or a failed read took place. Later tests feed damaged
 * archives, run two threads against one object and two processes against one file, and end with
 * the JSON forms of the small settings models.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "Common/Logger/DKLogger.h"
#include "Common/UserInfo/DKUserPreferences.h"
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Common/UserInfo/DKUserPreferencesKeyArchiveStorage.h"
#include "Platform/KeyedArchive/KeyedArchiver.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"

namespace {
// Used as the proxy password wherever a test checks for leaks. TearDown looks for this exact text
// in the log, and single tests look for it in the file and in the broadcast.
constexpr const char* kSecret = "Sup3r-Secret-Proxy-Pw";

// A reversible stand-in for the cipher: "sealed:" + reversed text, under the key "k".
class ReversingCipher : public OVDataCipher {
public:
    std::optional<std::string> encryptString(const std::string& text, const std::string& key) const override
    {
        // A wrong key gives no value instead of wrong text, so preferences that pass on another
        // key cannot go unnoticed. With "k", "pw" becomes "sealed:wp".
        return key == "k" ? std::optional("sealed:" + std::string(text.rbegin(), text.rend())) : std::nullopt;
    }
    std::optional<std::string> decryptString(const std::string& text, const std::string& key) const override
    {
        // Text without the prefix counts as not sealed and does not open, even under the right
        // key.
        if (key != "k" || !text.starts_with("sealed:"))
            return std::nullopt;
        // Walks from the last character back to index 7, which undoes the reversal and leaves out
        // the seven characters of "sealed:". "sealed:wp" gives "pw".
        return std::string(text.rbegin(), text.rend() - 7);
    }
};

// Reads the raw bytes, without parsing the archive. A missing file gives an empty text, so a
// search for the password would pass on it; check that the file exists first.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The user id and the domain matter most here, because collaboration settings are stored under
// "id@domain". One domain text fills two arguments of the drive.
std::shared_ptr<Drive> drive(std::optional<std::uint64_t> userId, const std::string& username, const std::string& domain)
{
    return Drive::make("Work", "UUID-" + username, "/mnt/w", "", username, domain, domain, "dev", "", userId);
}

// Records every log line of the shared logger, at every level, for the test's life.
class DKUserPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The level is saved before it is raised, since the logger is shared by the whole process.
        // Verbose lets through lines that a higher threshold would hide from the password search.
        m_level = DKLogger::globalLogLevel();
        DKLogger::setGlobalLogLevel(DKLoggerLevelVerbose);
        DKLogger::sharedInstance()->addBackend(m_log);
    }
    void TearDown() override
    {
        // Lines are handed to the backend by a logging thread, so they must be flushed before the
        // text is searched.
        DKLogger::sharedInstance()->flush();
        // No line of any test may hold the clear password.
        EXPECT_EQ(m_log->text().find(kSecret), std::string::npos) << m_log->text();
        DKLogger::setGlobalLogLevel(m_level);
    }
    // Flushes first, then takes the recorded lines, so a test sees the lines logged since its
    // previous call. Calling it and ignoring the result clears the record before the step of
    // interest.
    std::vector<std::string> messages()
    {
        DKLogger::sharedInstance()->flush();
        return m_log->takeMessages();
    }
    // Builds a new object with its own storage on each call. Opening the same path twice therefore
    // compares memory with what was saved, not one object with itself.
    std::shared_ptr<DKUserPreferences> onFile(const std::filesystem::path& path)
    {
        return std::make_shared<DKUserPreferences>(std::make_shared<DKUserPreferencesKeyArchiveStorage>(path),
                                                   std::make_shared<ReversingCipher>(), "k");
    }

    TemporaryFolder m_folder;
    // Initialised from m_folder, so it has to stay declared below it: members are initialised in
    // declaration order.
    std::filesystem::path m_file = m_folder.path() / "preferences.plist";
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    int m_level = 0;
};
}  // namespace

TEST_F(DKUserPreferencesTest, FirstStartUsesDefaultsAndTheFirstChangeWritesThemAll)
{
    auto preferences = onFile(m_file);
    auto current = preferences->preferences();
    EXPECT_EQ(current, DKUserPreferences::defaultPreferences());
    EXPECT_EQ(current.size(), 13u);
    EXPECT_EQ(messages(), std::vector<std::string>{"Cannot read preferences, restoring default"});
    // Falling back to defaults is a read only; the file first appears with the first update.
    EXPECT_FALSE(std::filesystem::exists(m_file));

    preferences->updateProxySettings(OVProxySettings(true, "proxy.example", "8080", true, "jo", kSecret));
    preferences->updateAutoLaunch(false);
    // Two updates give two lines, so each update saves once and on its own.
    EXPECT_EQ(messages(), (std::vector<std::string>{"[PREFS] configuration saved", "[PREFS] configuration saved"}));
    ASSERT_TRUE(std::filesystem::exists(m_file));
    // Searches the raw bytes, which also covers places in the archive that a parsed read would not
    // show.
    EXPECT_EQ(fileText(m_file).find(kSecret), std::string::npos);

    // The archive is one array holding one dictionary, with the password sealed.
    auto stored = DKUserPreferencesKeyArchiveStorage(m_file).read();
    ASSERT_TRUE(stored) << stored.error().description();
    EXPECT_EQ(stored->size(), 13u);
    // The storage returns the sealed text as it stands. Opening it is left to the preferences
    // object above the storage.
    EXPECT_EQ((*stored)["ppassword"], ReversingCipher().encryptString(kSecret, "k"));
    // The port goes in as the text "8080" and is stored as a number.
    EXPECT_EQ((*stored)["serverport"], 8080);
    EXPECT_EQ((*stored)["pproxytype"], "HTTPS");
    EXPECT_EQ((*stored)["autoLaunch"], false);

    auto reopened = onFile(m_file);
    EXPECT_EQ(reopened->preferences(), preferences->preferences());
    // The clear password comes back only because the reopened object has the same cipher and key.
    EXPECT_EQ(reopened->proxy(), NetworkingProxy("proxy.example", 8080, NetworkingProxyType::https, "jo", kSecret));
    EXPECT_FALSE(reopened->isAutoLaunchEnabled());
}

TEST_F(DKUserPreferencesTest, UpdatesAndReaders)
{
    auto preferences = onFile(m_file);
    preferences->updateProxySettings(OVProxySettings(true, "h", "not a port", false, "", ""));
    // Text that is no number is stored as 0. Port 0 then reads back as an empty text, and proxy()
    // gives no value although the proxy is switched on.
    EXPECT_EQ(preferences->preferences()["serverport"], 0);
    EXPECT_EQ(preferences->proxySettings().port(), "");
    EXPECT_EQ(preferences->proxy(), std::nullopt);
    preferences->updateProxySettings(OVProxySettings(true, "h", "3128", false, "u", "p"));
    EXPECT_EQ(preferences->proxySettings(), OVProxySettings(true, "h", "3128", false, "u", "p"));
    // Without required authentication the user and password stay in the settings, as the line
    // above shows, but are left out of the proxy that connections would use.
    EXPECT_EQ(preferences->proxy(), NetworkingProxy("h", 3128, NetworkingProxyType::https, std::nullopt, std::nullopt));

    preferences->updateBandwidthThrottling(OVBandwidthThrottling(40, 50));
    // A limit of -1 means "leave as it is": after 40/50, the update -1/100 gives 40/100.
    preferences->updateBandwidthThrottling(OVBandwidthThrottling(-1, 100));
    EXPECT_EQ(preferences->bandwidthThrottling(), OVBandwidthThrottling(40, 100));
    // Zero is a real limit and is stored, unlike -1, so 40/100 becomes 0/100.
    preferences->updateBandwidthThrottling(OVBandwidthThrottling(0, -1));
    EXPECT_EQ(preferences->bandwidthThrottling(), OVBandwidthThrottling(0, 100));

    auto byId = drive(42, "jo", "acme.example.com");
    auto byName = drive(std::nullopt, "ann", "acme.example.com");
    nlohmann::json settings = {{"collaborationEnabled", true}, {"collaborationOptions", {{"word", "ask"}}}};
    preferences->updateCollaborationSettings(settings, *byId);
    // A value that is not a dictionary leaves no entry behind: the reader answers an empty object,
    // and the stored map still holds the first drive alone.
    preferences->updateCollaborationSettings("not a dictionary", *byName);
    EXPECT_EQ(preferences->collaborationSettingsForDrive(*byId), settings);
    EXPECT_EQ(preferences->collaborationSettingsForDrive(*byName), nlohmann::json::object());
    EXPECT_EQ(preferences->preferences()["collaborationSettings"], (nlohmann::json{{"42@acme.example.com", settings}}));
    // Drops the lines of the updates above, so that the next check sees the one line of the
    // removal.
    messages();
    preferences->removePreferencesForDrive(*byName);  // nothing to remove: written unchanged
    EXPECT_EQ(messages(), std::vector<std::string>{"[PREFS] configuration saved"});
    preferences->removePreferencesForDrive(*byId);
    EXPECT_EQ(preferences->collaborationSettingsForDrive(*byId), nlohmann::json::object());

    preferences->updateDebugLogs(true);
    EXPECT_EQ(preferences->logLevel(), DKLoggerLevelDebug);
    preferences->updateDebugLogs(false);
    EXPECT_EQ(preferences->logLevel(), DKLoggerLevelInfo);
    preferences->updateDoubleClickCollaboration(false);
    EXPECT_FALSE(preferences->isDoubleClickCollaborationEnabled());
    // After the whole sequence of updates and removals, a fresh read of the file must equal
    // memory.
    EXPECT_EQ(onFile(m_file)->preferences(), preferences->preferences());
}

TEST_F(DKUserPreferencesTest, RepresentationFillsAbsentKeysAndTheBroadcastCarriesThePasswordSealed)
{
    // Holds six keys on purpose; the others are absent, so the test can tell a filled-in value
    // from a stored one.
    nlohmann::json stored = {{"proxy", true}, {"serverip", "h"}, {"serverport", 8080}, {"pauthentication", true},
                             {"pusername", "u"}, {"ppassword", *ReversingCipher().encryptString(kSecret, "k")}};
    auto cipher = std::make_shared<ReversingCipher>();
    DKUserPreferences application(std::make_shared<DKUserPreferencesInMemoryStorage>(stored), cipher, "k");
    auto representation = application.dictionaryRepresentation();
    std::vector<std::string> keys;
    for (auto& [key, value] : representation.items())
        keys.push_back(key);
    // The 13 keys of the defaults plus "version", which the defaults do not contain.
    EXPECT_EQ(keys.size(), 14u);
    // An empty text stands for "not set". Readers resolve it by their own default: auto launch
    // reads as enabled and debug logging as disabled, as checked below.
    EXPECT_EQ(representation["autoLaunch"], "");
    EXPECT_EQ(representation["debuglogging"], "");
    EXPECT_EQ(representation["doubleClickCollaborationEnabled"], true);
    EXPECT_EQ(representation["maxUploadKBps"], 0);
    EXPECT_EQ(representation["version"], -1);
    EXPECT_EQ(representation["collaborationSettings"], nlohmann::json::object());
    // This representation carries the password in clear. Whatever is sent to another process has
    // to come from broadcastRepresentation() instead.
    EXPECT_EQ(representation["ppassword"], kSecret);
    EXPECT_TRUE(application.isAutoLaunchEnabled());
    EXPECT_FALSE(application.isDebugLoggingEnabled());

    auto broadcast = application.broadcastRepresentation();
    // Searching the dumped text covers every key, not just the password's own.
    EXPECT_EQ(broadcast.dump().find(kSecret), std::string::npos);
    // A daemon with the same cipher answers as the application does.
    DKUserPreferences daemon(std::make_shared<DKUserPreferencesInMemoryStorage>(broadcast), cipher, "k");
    // Equality includes the password, so the daemon must have opened the sealed text with the
    // shared cipher and key.
    EXPECT_EQ(daemon.proxy(), application.proxy());
    EXPECT_EQ(daemon.logLevel(), application.logLevel());
    // Without a cipher nothing of the password is sent.
    DKUserPreferences plain(std::make_shared<DKUserPreferencesInMemoryStorage>(stored), nullptr);
    EXPECT_EQ(plain.broadcastRepresentation()["ppassword"], "");
}

TEST_F(DKUserPreferencesTest, TornOrHostileFilesGiveDefaultsAndAreLeftAlone)
{
    // Turns a value into the bytes of an archive, so the cases can build well-formed archives
    // whose content has the wrong shape.
    auto archive = [](const KeyedArchiveValue& root) { return *KeyedArchiver::archivedData(root); };
    auto dictionary = KeyedArchiveValue::Dictionary{{"proxy", true}};
    // The accepted form, one dictionary inside an array. It is the base for the torn case and for
    // the class-name case at the end.
    std::string good = archive(KeyedArchiveValue::Array{dictionary});
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"torn", good.substr(0, good.size() / 2)},
        {"garbage", "\x01\x02 not an archive"},
        {"plain property list", *PropertyList::serialize(nlohmann::json::array({{{"proxy", true}}}), PropertyList::Format::xml)},
        {"root not an array", archive(dictionary)},
        {"empty array", archive(KeyedArchiveValue::Array{})},
        {"element not a dictionary", archive(KeyedArchiveValue::Array{"text"})},
        {"a date inside", archive(KeyedArchiveValue::Array{KeyedArchiveValue::Dictionary{
                              {"proxy", KeyedArchiveValue(std::chrono::system_clock::now())}}})},
        {"empty file", ""},
    };
    // The file is written in a block of its own, so the stream is closed and its bytes are on disk
    // before the preferences read them.
    for (const auto& entry : cases) {
        { std::ofstream(m_file, std::ios::binary | std::ios::trunc) << entry.bytes; }
        auto preferences = onFile(m_file);
        EXPECT_EQ(preferences->preferences(), DKUserPreferences::defaultPreferences()) << entry.name;
        // Exactly one line: the failed read is reported once and no save follows.
        EXPECT_EQ(messages(), std::vector<std::string>{"Cannot read preferences, restoring default"}) << entry.name;
        // The unreadable file keeps its bytes; writing the defaults over it would destroy whatever
        // could still be recovered.
        EXPECT_EQ(fileText(m_file), entry.bytes) << entry.name;
    }
    // An archive naming a model class is refused by the allow-list, not built.
    std::string withClass = good;
    auto at = withClass.find("NSDictionary");
    ASSERT_NE(at, std::string::npos);
    // Both names have 12 characters, so the archive keeps its length and offsets. The class name
    // is the one difference, and the refusal cannot come from a broken layout.
    withClass.replace(at, 12, "OVEvilObject");
    { std::ofstream(m_file, std::ios::binary | std::ios::trunc) << withClass; }
    EXPECT_EQ(onFile(m_file)->preferences(), DKUserPreferences::defaultPreferences());
}

TEST_F(DKUserPreferencesTest, ConcurrentUpdatesFromTwoThreadsLoseNothing)
{
    // Both threads share one object and change different keys. Each update reads, changes and
    // saves the whole set, so without a common lock one thread could write back an old copy and
    // drop the other's change.
    auto preferences = onFile(m_file);
    constexpr int kRounds = 40;
    std::thread first([&] {
        for (int i = 0; i < kRounds; ++i)
            preferences->updateCollaborationSettings({{"round", i}}, *drive(static_cast<std::uint64_t>(i), "a", "d"));
    });
    std::thread second([&] {
        for (int i = 0; i < kRounds; ++i)
            preferences->updateBandwidthThrottling(OVBandwidthThrottling(100 + i, 200 + i));
    });
    first.join();
    second.join();
    auto current = preferences->preferences();
    // User ids 0 to 39 give 40 separate keys, one for each round; a lost update would show as a
    // smaller count.
    EXPECT_EQ(current["collaborationSettings"].size(), static_cast<size_t>(kRounds));
    // The last round has i = 39, so the limits must end at 139 and 239.
    EXPECT_EQ(preferences->bandwidthThrottling(), OVBandwidthThrottling(100 + kRounds - 1, 200 + kRounds - 1));
    // The file holds what memory holds.
    EXPECT_EQ(onFile(m_file)->preferences(), current);
}

TEST_F(DKUserPreferencesTest, TwoProcessesWritingLeaveOneWholeArchive)
{
    constexpr int kRounds = 30;
    // Real processes share no lock in memory, so this tests the file writing itself. The process
    // number keeps the values apart: 0 to 29 for one, 1000 to 1029 for the other.
    EXPECT_TRUE(runInChildProcesses(2, [&](int process) {
        DKLogger::setGlobalLogLevel(0);  // the parent's logging thread does not exist here
        DKUserPreferences writer(std::make_shared<DKUserPreferencesKeyArchiveStorage>(m_file),
                                 std::make_shared<ReversingCipher>(), "k");
        for (int i = 0; i < kRounds; ++i)
            writer.write({{"maxUploadKBps", process * 1000 + i}, {"ppassword", kSecret}});
        return 0;
    }));
    auto stored = DKUserPreferencesKeyArchiveStorage(m_file).read();
    ASSERT_TRUE(stored) << stored.error().description();
    auto limit = (*stored)["maxUploadKBps"].get<int>();
    // Either process may finish last, but its final round must be what remains: 29 or 1029. Any
    // other number would mean that an older write replaced a newer one.
    EXPECT_TRUE(limit == kRounds - 1 || limit == 1000 + kRounds - 1) << limit;
    // The password still opens, so the archive is whole and not a mix of two writes.
    EXPECT_EQ(onFile(m_file)->proxySettings().password(), kSecret);
    std::vector<std::string> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
        leftovers.push_back(entry.path().filename().string());
    // A temporary file left behind by a write would show up here as a second name.
    EXPECT_EQ(leftovers, std::vector<std::string>{"preferences.plist"});
}

TEST(OVPreferencesModels, EqualityAndJsonForms)
{
    OVProxySettings proxy(true, "h", "8080", true, "u", "p");
    EXPECT_EQ(proxy, OVProxySettings(true, "h", "8080", true, "u", "p"));
    EXPECT_NE(proxy, OVProxySettings(true, "h", "8080", true, "u", "q"));
    // Compares the text, so the key order counts as well. Plain nlohmann::json sorts its keys and
    // would put "address" first; the round trips below parse the text again, and fromJson has to
    // accept that sorted form.
    EXPECT_EQ(proxy.toJson().dump(),
              R"({"proxyEnabled":true,"port":"8080","address":"h","requiresAuthentication":true,"username":"u","password":"p"})");
    EXPECT_EQ(*OVProxySettings::fromJson(nlohmann::json::parse(proxy.toJson().dump())), proxy);
    auto withoutPassword = nlohmann::json::parse(proxy.toJson().dump());
    withoutPassword.erase("password");
    // A missing key is refused instead of being read as an empty text.
    EXPECT_FALSE(OVProxySettings::fromJson(withoutPassword));
    auto wrongKind = nlohmann::json::parse(proxy.toJson().dump());
    // A numeric port is refused too: this model wants text, though the preferences store the same
    // port as a number.
    wrongKind["port"] = 8080;
    EXPECT_FALSE(OVProxySettings::fromJson(wrongKind));

    EXPECT_EQ(OVBandwidthThrottling(1, 2), OVBandwidthThrottling(1, 2));
    EXPECT_EQ(*OVBandwidthThrottling::fromJson({{"maxUploadKBps", 1}, {"maxDownloadKBps", 2}}), OVBandwidthThrottling(1, 2));
    // Both limits are required, and the next line shows that a number written as text is not
    // converted.
    EXPECT_FALSE(OVBandwidthThrottling::fromJson({{"maxUploadKBps", 1}}));
    EXPECT_FALSE(OVBandwidthThrottling::fromJson({{"maxUploadKBps", 1}, {"maxDownloadKBps", "2"}}));
}
