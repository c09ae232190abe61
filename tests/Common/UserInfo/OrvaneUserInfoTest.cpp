/*
 * Checks how a details reply turns into the account, the authentication text, the log level and
 * the proxy that the rest of the program asks the user info for. Replies are built as JSON and
 * passed to updateWithDictionary, while proxy cases swap in preferences backed by memory, so no
 * file is touched. Locking is decided from the cloud configuration together with the path.
 * Applying preferences changes log levels for the whole process, which is why the fixture saves
 * and restores them. The last tests cover the path comparison and the lenient value readers that
 * these answers rest on.
 */
#include <gtest/gtest.h>

#include "Common/FileManager/PathPredicates.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Common/UserInfo/OrvaneUserInfo.h"

namespace {
// A full reply with two deliberate traps: the drive name holds an accent as a separate combining
// character, and the token names another domain than the drive.
nlohmann::json detailsReply()
{
    return {
        {"drive",
         {{"driveName", "Cafe\xCC\x81"}, {"driveId", "U-1"}, {"username", "jo"}, {"domainURL", "acme.example.com"},
          {"actualDomainURL", "eu.example.com"}, {"userId", 42}, {"deviceId", "dev1"}, {"mountPoint", "/mnt/w"},
          {"offlinePath", "/off"}, {"cloudStartPath", ""}}},
        {"token",
         {{"uuid", "U-1"}, {"accessToken", "secret-a"}, {"domain", "ignored.example.com"}, {"refreshToken", "r"},
          {"userId", 42}, {"workgroupId", "wg"}}},
    };
}

// A reversible stand-in for the cipher: "enc:" + text, under the key "k".
class PrefixCipher : public OVDataCipher {
public:
    std::optional<std::string> encryptString(const std::string& text, const std::string& key) const override
    {
        // Another key gives no value. With "k", "pw" becomes "enc:pw".
        return key == "k" ? std::optional("enc:" + text) : std::nullopt;
    }
    std::optional<std::string> decryptString(const std::string& text, const std::string& key) const override
    {
        if (key != "k" || !text.starts_with("enc:"))
            return std::nullopt;
        // Drops the four characters of "enc:".
        return text.substr(4);
    }
};

// Restores the process-wide log levels the user info sets.
class OrvaneUserInfoTest : public ::testing::Test {
protected:
    void SetUp() override { m_level = DKLogger::globalLogLevel(); }
    void TearDown() override
    {
        DKLogger::setGlobalLogLevel(m_level);
        // Logging has a level of its own beside DKLogger's, so both are put back.
        Logging::updateLevel(m_level);
    }
    int m_level = 0;
};

// Without a cipher argument the stored password is used as it stands; with one it must open under
// "k".
std::shared_ptr<DKUserPreferences> preferencesWith(nlohmann::json values, std::shared_ptr<OVDataCipher> cipher = nullptr)
{
    return std::make_shared<DKUserPreferences>(std::make_shared<DKUserPreferencesInMemoryStorage>(std::move(values)),
                                               std::move(cipher), "k");
}
}

TEST_F(OrvaneUserInfoTest, DetailsReplyFillsAccountAndDefaultPreferences)
{
    OrvaneUserInfo info;
    // Before any reply the token is empty, but the text keeps its full form.
    EXPECT_EQ(info.authenticationToken(), "OAUTH oauth_token=,oauth_version=2.0");
    EXPECT_EQ(info.proxy(), std::nullopt);
    // Starts from a level that differs from the expected 400, so the check below proves that the
    // update set it.
    DKLogger::setGlobalLogLevel(600);
    info.updateWithDictionary(detailsReply());
    auto account = info.account();
    ASSERT_TRUE(account && account->drive && account->token);
    // The name is composed on the way in: "e" followed by the combining accent (CC 81) becomes the
    // single character C3 A9. Names that look alike then also compare alike.
    EXPECT_EQ(account->drive->driveName, "Caf\xC3\xA9");
    EXPECT_EQ(account->drive->driveUUID, "U-1");
    EXPECT_EQ(account->drive->domainURLString, "acme.example.com");
    EXPECT_EQ(account->drive->actualDomainURLString, "eu.example.com");
    EXPECT_EQ(account->drive->userId, 42u);
    // Taken from the drive's domainURL; the token's own "ignored.example.com" is not used.
    EXPECT_EQ(account->token->domain, "acme.example.com");
    EXPECT_EQ(account->token->workgroupID, "wg");
    EXPECT_EQ(info.authenticationToken(), "OAUTH oauth_token=secret-a,oauth_version=2.0");
    // No "preferences": defaults, whose level (info) is applied.
    ASSERT_NE(info.preferences(), nullptr);
    EXPECT_EQ(info.preferences()->logLevel(), 400);
    EXPECT_EQ(DKLogger::globalLogLevel(), 400);

    auto withDebug = detailsReply();
    withDebug["preferences"] = {{"debuglogging", true}};
    info.updateWithDictionary(withDebug);
    // The stored debug flag raises the level from 400 to 500 during the update itself, with no
    // further call.
    EXPECT_EQ(DKLogger::globalLogLevel(), 500);
}

TEST_F(OrvaneUserInfoTest, MissingValuesGiveEmptyTextsAndNoUserId)
{
    OrvaneUserInfo info;
    // The user id is text here and is not converted, so no id results. A null token still yields a
    // token object with empty fields, so the account's pointers can be followed.
    info.updateWithDictionary({{"drive", {{"userId", "12"}}}, {"token", nullptr}});
    auto account = info.account();
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->drive->driveName, "");
    EXPECT_EQ(account->drive->userId, std::nullopt);
    EXPECT_EQ(account->token->accessToken, "");
    EXPECT_EQ(account->token->userId, std::nullopt);
}

TEST_F(OrvaneUserInfoTest, UpdateTokenKeepsTheDrive)
{
    OrvaneUserInfo info;
    info.updateWithDictionary(detailsReply());
    auto drive = info.account()->drive;
    auto token = std::make_shared<Token>(Token{"U-1", "secret-b", "acme.example.com", "r2", 42, "wg"});
    info.updateToken(token);
    // Compares the shared pointers, so the drive must be the very same object and not an equal
    // copy.
    EXPECT_EQ(info.account()->drive, drive);
    EXPECT_EQ(info.account()->token, token);
    EXPECT_EQ(info.authenticationToken(), "OAUTH oauth_token=secret-b,oauth_version=2.0");
}

TEST_F(OrvaneUserInfoTest, LockingPerPath)
{
    OrvaneUserInfo info;
    // All of these name the top folder "Private": letter case, a missing leading slash, and
    // doubled or trailing slashes make no difference.
    const char* privatePaths[] = {"/Private/a.docx", "Private", "/private/x", "PRIVATE/", "//Private//y"};
    // None of these counts: "Private" is not the first component, "PrivateX" merely begins with
    // the same letters, and the last two have no component at all.
    const char* otherPaths[] = {"/Shared/Private/a.docx", "/PrivateX/a", "/", ""};
    // No configuration and an explicit false must behave alike; locking of the private folder goes
    // away only with an explicit true.
    for (auto configuration : {std::optional<nlohmann::json>(),
                               std::optional<nlohmann::json>({{"disablePrivateDirectoryLocking", false}})}) {
        info.setCloudConfiguration(configuration);
        for (auto path : privatePaths)
            EXPECT_TRUE(info.isLockingEnabledForPath(path)) << path;
    }
    info.updateCloudConfiguration({{"disablePrivateDirectoryLocking", true}});
    for (auto path : privatePaths)
        EXPECT_FALSE(info.isLockingEnabledForPath(path)) << path;
    for (auto path : otherPaths)
        EXPECT_TRUE(info.isLockingEnabledForPath(path)) << path;
}

TEST_F(OrvaneUserInfoTest, ProxyFromPreferences)
{
    OrvaneUserInfo info;
    // Authentication is off in the form of the number 0, so the user and password present here
    // must not reach the proxy.
    nlohmann::json base = {{"proxy", true},        {"serverip", "10.0.0.1"}, {"serverport", 8080},
                           {"pauthentication", 0}, {"pusername", "u"},       {"ppassword", "p"}};
    info.updatePreferences(preferencesWith(base));
    auto proxy = info.proxy();
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(*proxy, (NetworkingProxy{"10.0.0.1", 8080, NetworkingProxyType::https}));

    auto withAuth = base;
    // Flag and port come as texts this time and are read like the values 1 and 3128.
    withAuth["pauthentication"] = "1";
    withAuth["serverport"] = "3128";
    info.updatePreferences(preferencesWith(withAuth));
    EXPECT_EQ(info.proxy(), (NetworkingProxy{"10.0.0.1", 3128, NetworkingProxyType::https, "u", "p"}));

    // Each entry spoils one value of a working set, and one is enough to leave no proxy at all.
    // The port fails as text without digits, as 0 and when empty.
    for (auto [key, value] : {std::pair<const char*, nlohmann::json>{"proxy", false},
                              {"proxy", ""},
                              {"serverip", ""},
                              {"serverport", "abc"},
                              {"serverport", 0},
                              {"serverport", ""}}) {
        auto broken = base;
        broken[key] = value;
        info.updatePreferences(preferencesWith(broken));
        // The key and value are printed because all cases share this line.
        EXPECT_EQ(info.proxy(), std::nullopt) << key << "=" << value.dump();
    }
}

TEST_F(OrvaneUserInfoTest, EncipheredPasswordIsReadThroughTheCipher)
{
    auto cipher = std::make_shared<PrefixCipher>();
    nlohmann::json stored = {{"proxy", 1}, {"serverip", "h"}, {"serverport", 1}, {"pauthentication", true},
                             {"pusername", "u"}, {"ppassword", "enc:pw"}};
    EXPECT_EQ(preferencesWith(stored, cipher)->proxy()->password(), "pw");
    // A password that does not open is never used as it was received: it is dropped.
    stored["ppassword"] = "clear";
    EXPECT_EQ(preferencesWith(stored, cipher)->proxy()->password(), "");

    OrvaneUserInfo info;
    // The cipher is in place before the reply arrives, so that the sealed password in its
    // preferences can be opened.
    info.setDataCipher(cipher, "k");
    auto reply = detailsReply();
    reply["preferences"] = stored;
    reply["preferences"]["ppassword"] = "enc:pw2";
    info.updateWithDictionary(reply);
    EXPECT_EQ(info.proxy()->password(), "pw2");
}

// The private-folder check of the locking rules.
TEST(PathHasPrefixPath, ComponentWiseIgnoringCase)
{
    EXPECT_TRUE(hasPrefixPath("/Private/a/b", std::string("Private")));
    EXPECT_TRUE(hasPrefixPath("/Private/a/b", std::string("/private/")));
    EXPECT_TRUE(hasPrefixPath("/a/b", std::string("/a/b")));
    // The prefix is longer than the path, so it cannot match.
    EXPECT_FALSE(hasPrefixPath("/a", std::string("/a/b")));
    // "/a" is a textual prefix of "/ab/c" but not a whole component.
    EXPECT_FALSE(hasPrefixPath("/ab/c", std::string("/a")));
    // Case is ignored beyond ASCII as well: C3 84 and C3 A4 are the capital and small form of one
    // letter.
    EXPECT_TRUE(hasPrefixPath("/\xC3\x84rger/x", std::string("\xC3\xA4RGER")));
}

TEST(DKUserPreferences, ValueReadingAndDefaults)
{
    EXPECT_TRUE(DKUserPreferences::boolValue("YES"));
    EXPECT_TRUE(DKUserPreferences::boolValue("true"));
    // Leading zeros are skipped until a digit decides, so "007" is true while "0" is false.
    EXPECT_TRUE(DKUserPreferences::boolValue("007"));
    EXPECT_FALSE(DKUserPreferences::boolValue("0"));
    EXPECT_FALSE(DKUserPreferences::boolValue("no"));
    EXPECT_FALSE(DKUserPreferences::boolValue(nullptr));
    // Leading blanks are skipped and reading stops at the first character that is no digit;
    // without any digits the result is 0, as for "x".
    EXPECT_EQ(DKUserPreferences::integerValue(" 12abc"), 12);
    EXPECT_EQ(DKUserPreferences::integerValue("-3"), -3);
    EXPECT_EQ(DKUserPreferences::integerValue("x"), 0);
    EXPECT_EQ(DKUserPreferences::integerValue(8080.0), 8080);
    auto defaults = DKUserPreferences::defaultPreferences();
    EXPECT_EQ(defaults.size(), 13u);
    // "version" is added only by the dictionary representation, so it must not appear among the
    // defaults.
    EXPECT_FALSE(defaults.contains("version"));
    EXPECT_EQ(defaults["pproxytype"], "HTTP");
}
