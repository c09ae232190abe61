// The keychain layer: the enciphered file backend (modes, round trips, tampering), the store of older
// per-drive items, and the Secret Service backend where a session offers one.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>

#include <gtest/gtest.h>

#include "Components/Authentication/Keychain/FileKeychain.h"
#include "Components/Authentication/Keychain/KeychainStore.h"
#include "Components/Authentication/Keychain/SecretServiceKeychain.h"
#include "tests/support/ChildProcesses.h"

namespace {
// The fixture clears its folder but does not create it, so the keychain has to make the "private"
// folder itself when it first stores something.
class KeychainTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("orvane-keychain-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        m_keychain = std::make_shared<FileKeychain>(m_folder / "private");
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Keeps only the permission bits: a regular file's 0100600 becomes 0600. If stat fails, the
    // zeroed struct gives 0, which also fails the caller's comparison.
    static unsigned mode(const std::filesystem::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }
    // Returns the raw file as it lies on disk, or an empty string if it cannot be opened.
    std::string itemsText() const
    {
        std::ifstream file(m_folder / "private" / FileKeychain::kItemsFileName);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    std::filesystem::path m_folder;
    std::shared_ptr<FileKeychain> m_keychain;
};
}  // namespace

TEST_F(KeychainTest, ProcessesStoringAtOnceShareOneKeyAndLoseNoItem)
{
    // Each process starts on an empty folder: exactly one of them may make the key.
    constexpr int kProcesses = 4, kItems = 10;
    // A GoogleTest failure recorded in a child process does not reach the parent, so each child
    // reports through its return value, 0 for success.
    ASSERT_TRUE(runInChildProcesses(kProcesses, [&](int index) {
        // Opened inside the child, so that each process goes through the making or finding of the
        // key on its own.
        FileKeychain keychain(m_folder / "private");
        for (int item = 0; item < kItems; ++item) {
            auto account = "p" + std::to_string(index) + "-" + std::to_string(item);
            if (!keychain.store("acme", account, "secret of " + account))
                return 1;
        }
        return 0;
    }));
    // A fresh instance knows only what is on disk. All 40 items must be there: a write lost to
    // another process shows as a missing account, and a second key as a value that cannot be
    // deciphered.
    FileKeychain reader(m_folder / "private");
    for (int index = 0; index < kProcesses; ++index) {
        for (int item = 0; item < kItems; ++item) {
            auto account = "p" + std::to_string(index) + "-" + std::to_string(item);
            auto loaded = reader.load("acme", account);
            ASSERT_TRUE(loaded.has_value()) << account << ": " << loaded.error().message;
            // The outer result says whether reading worked, the inner optional whether the item
            // exists.
            ASSERT_TRUE(loaded->has_value()) << account;
            EXPECT_EQ(**loaded, "secret of " + account);
        }
    }
    EXPECT_EQ(mode(m_folder / "private" / FileKeychain::kItemsFileName), 0600u);
    EXPECT_EQ(mode(m_folder / "private" / FileKeychain::kKeyFileName), 0600u);
}

TEST_F(KeychainTest, FileItemsRoundTripEncipheredInPrivateFiles)
{
    // A missing item is a successful load with nothing in it, not an error.
    EXPECT_FALSE(m_keychain->load("acme", "jo@acme")->has_value());
    // The length is given because the text holds a NUL; without it the string would end after the
    // 12 characters of "s3cr3t-value" and the test would no longer cover binary values.
    std::string secret = std::string("s3cr3t-value\0with-nul", 21);
    ASSERT_TRUE(m_keychain->store("acme", "jo@acme", secret));
    ASSERT_TRUE(m_keychain->store("acme", "ann@acme", "other"));
    EXPECT_EQ(**m_keychain->load("acme", "jo@acme"), secret);
    EXPECT_EQ(mode(m_folder / "private" / FileKeychain::kItemsFileName), 0600u);
    EXPECT_EQ(mode(m_folder / "private" / FileKeychain::kKeyFileName), 0600u);
    EXPECT_EQ(itemsText().find("s3cr3t"), std::string::npos);

    // A second instance (another process) reads with the key kept on disk.
    FileKeychain again(m_folder / "private");
    EXPECT_EQ(**again.load("acme", "ann@acme"), "other");
    ASSERT_TRUE(again.store("acme", "jo@acme", "replaced"));
    // The first instance must see what the second one wrote, so it may not answer from values it
    // remembers.
    EXPECT_EQ(**m_keychain->load("acme", "jo@acme"), "replaced");
    ASSERT_TRUE(m_keychain->remove("acme", "jo@acme"));
    // Removing an item that is already gone counts as success.
    ASSERT_TRUE(m_keychain->remove("acme", "jo@acme"));
    EXPECT_FALSE(m_keychain->load("acme", "jo@acme")->has_value());
    EXPECT_EQ(**m_keychain->load("acme", "ann@acme"), "other");
}

// Edits the items file by hand and expects an error on load, not an empty result or a wrong value.
TEST_F(KeychainTest, TamperedOrMovedValuesAreRefused)
{
    ASSERT_TRUE(m_keychain->store("acme", "jo@acme", "value"));
    auto items = nlohmann::json::parse(itemsText());
    // Move jo's value to ann's item: the authenticated service and account no longer match.
    std::string joKey = nlohmann::json::array({"acme", "jo@acme"}).dump();
    // Items are keyed by the JSON text of the service and account pair, here ["acme","ann@acme"].
    std::string annKey = nlohmann::json::array({"acme", "ann@acme"}).dump();
    // Copied before the damage below, so ann's entry is intact and can be refused only for being
    // in the wrong place.
    items[annKey] = items[joKey];
    std::string data = items[joKey]["data"];
    // Picks a character that is sure to differ: '0' becomes '1', anything else becomes '0'.
    data[0] = data[0] == '0' ? '1' : '0';
    items[joKey]["data"] = data;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // loads read it.
    std::ofstream(m_folder / "private" / FileKeychain::kItemsFileName) << items.dump();
    EXPECT_FALSE(m_keychain->load("acme", "ann@acme"));
    EXPECT_FALSE(m_keychain->load("acme", "jo@acme"));
}

// The service is the part between the first and second at signs, while the account is the whole
// key. A key without an at sign has no service and therefore no value.
TEST_F(KeychainTest, StoreSplitsKeysAtAtSigns)
{
    EXPECT_EQ(KeychainStore::serviceForKey("jo@acme"), "acme");
    EXPECT_EQ(KeychainStore::serviceForKey("jo@acme@extra"), "acme");
    EXPECT_FALSE(KeychainStore::serviceForKey("nobody"));

    ASSERT_TRUE(m_keychain->store("acme", "jö@acme@extra", "{\"a\":1}"));
    ASSERT_TRUE(m_keychain->store("acme", "empty@acme", ""));
    EXPECT_EQ(KeychainStore::loadValueForKey(*m_keychain, "jö@acme@extra"), "{\"a\":1}");
    // A stored empty value is told apart from a missing one.
    EXPECT_EQ(KeychainStore::loadValueForKey(*m_keychain, "empty@acme"), "");
    EXPECT_FALSE(KeychainStore::loadValueForKey(*m_keychain, "noat"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "other"));
    KeychainStore::deleteValueForKey(*m_keychain, "jö@acme@extra");
    // Deleting a key that was never stored must pass quietly.
    KeychainStore::deleteValueForKey(*m_keychain, "missing@acme");
    EXPECT_FALSE(KeychainStore::loadValueForKey(*m_keychain, "jö@acme@extra"));
}

// scripts/test.sh starts a private Secret Service and says so through ORVANE_TEST_SECRET_SERVICE=required:
// then a missing service fails here; elsewhere (a developer's plain ctest) the test is skipped.
static bool secretServiceRequired()
{
    // The variable may be unset, and a string_view must not be built from a null pointer, hence
    // the check before the comparison.
    const char* value = std::getenv("ORVANE_TEST_SECRET_SERVICE");
    return value && std::string_view(value) == "required";
}

TEST(SecretServiceKeychain, RoundTripWhereAvailable)
{
    if (!SecretServiceKeychain::isAvailable()) {
        if (secretServiceRequired())
            FAIL() << "the test session's Secret Service is not reachable";
        GTEST_SKIP() << "no Secret Service in this session";
    }
    std::cout << "Keychain backend: " << KeychainBackend::makeDefault("/nonexistent")->name() << std::endl;
    SecretServiceKeychain keychain;
    // The service may be the developer's own keyring, so the account carries the process id to
    // avoid clashes and is removed again below.
    std::string account = "test-" + std::to_string(::getpid()) + "@orvane.test";
    ASSERT_TRUE(keychain.store("orvane.test", account, "value-1"));
    EXPECT_EQ(**keychain.load("orvane.test", account), "value-1");
    ASSERT_TRUE(keychain.remove("orvane.test", account));
    EXPECT_FALSE(keychain.load("orvane.test", account)->has_value());
    EXPECT_EQ(KeychainBackend::makeDefault("/nonexistent")->name(), "secret-service");
}

// The counterpart of the round trip test: depending on the session, one of the two is skipped.
TEST(KeychainBackend, FallsBackToTheFileWithoutASessionBus)
{
    if (SecretServiceKeychain::isAvailable())
        GTEST_SKIP() << "a Secret Service runs in this session";
    // Where the service is required, its absence must fail here and not pass as a working
    // fallback.
    ASSERT_FALSE(secretServiceRequired()) << "the test session's Secret Service is not reachable";
    EXPECT_EQ(KeychainBackend::makeDefault("/tmp/unused")->name(), "file");
}
