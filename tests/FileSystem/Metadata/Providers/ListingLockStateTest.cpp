// The lock states a folder's listing tells reach the locking engine's cache: a real listing of the fake
// cloud marks its unlocked files unlocked, and a table of listed file entries shows what each kind of lock
// information records (another user's lock with its owner and co-editing record, a lock the listing does
// not say whose, locking switched off for the path).
#include <map>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "Common/Models/DictionaryEncoder.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "FileSystem/Metadata/Providers/ListingLockState.h"

namespace {

// What the hooks were told, by path: "unlocked", or "locked by <id> <first> <last> <email>" with
// " co-edited in <app> <ids...>" when co-edited.
class ListingLockStateTest : public ListingProviderFixture {
protected:
    ListingLockStateTest()
    {
        m_lockState.setHooks(ListingLockState::Hooks{
            [this](const std::string& path) { return !path.starts_with("/NoLocking"); },
            [this](const std::string& path, const ListingLockState::Owner& owner,
                   const std::optional<ListingLockState::Collaboration>& collaboration) {
                std::string text = "locked by " + owner.id + " " + owner.firstName + " " + owner.lastName + " " + owner.email;
                if (collaboration) {
                    text += " co-edited in " + collaboration->appId;
                    for (const auto& id : collaboration->integrationIds)
                        text += " " + id;
                }
                std::lock_guard lock(m_mutex);
                m_told[path] = text;
            },
            [this](const std::string& path) {
                std::lock_guard lock(m_mutex);
                m_told[path] = "unlocked";
            }});
    }
    ListingDataProviderDelegate* delegate() override { return &m_lockState; }

    std::map<std::string, std::string> told()
    {
        std::lock_guard lock(m_mutex);
        return m_told;
    }

    ListingLockState m_lockState;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_told;
};

TEST_F(ListingLockStateTest, AListingMarksItsUnlockedFilesUnlocked)
{
    std::optional<Error> error;
    ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/Docs", error)) << (error ? error->message : "");
    EXPECT_EQ(told(), (std::map<std::string, std::string>{{"/Docs/a.txt", "unlocked"}, {"/Docs/b.txt", "unlocked"}}));
}

TEST_F(ListingLockStateTest, EachKindOfListedLockInformationRecordsItsState)
{
    const std::string collaborationText = R"({"appId":"office","integrationIds":["i-1","i-2"]})";
    const std::string collaborationBase64 =
        DictionaryEncoder::base64(std::vector<std::uint8_t>(collaborationText.begin(), collaborationText.end()));
    const nlohmann::json owner = {{"owner_id", 42}, {"first_name", "Ann"}, {"last_name", "Lee"}, {"email", "ann@example.com"}};
    auto with = [](nlohmann::json object, const char* key, nlohmann::json value) {
        object[key] = std::move(value);
        return object;
    };
    struct Case {
        const char* path;
        nlohmann::json entry;
        std::optional<std::string> expected;  // none: nothing recorded
    };
    const Case cases[] = {
        {"/D/unlocked.txt", {{"locked", false}}, "unlocked"},
        {"/D/not-boolean.txt", {{"locked", "yes"}}, "unlocked"},
        {"/D/other.txt", {{"locked", true}, {"lock_info", owner}}, "locked by 42 Ann Lee ann@example.com"},
        {"/D/text-id.txt", {{"locked", true}, {"lock_info", {{"owner_id", "7"}}}}, "locked by 7   "},
        {"/D/co-edited.txt",
         {{"locked", true}, {"lock_info", with(owner, "collaboration", nlohmann::json::parse(collaborationText))}},
         "locked by 42 Ann Lee ann@example.com co-edited in office i-1 i-2"},
        {"/D/co-edited-base64.txt", {{"locked", true}, {"lock_info", with(owner, "collaboration", collaborationBase64)}},
         "locked by 42 Ann Lee ann@example.com co-edited in office i-1 i-2"},
        {"/D/bad-collaboration.txt", {{"locked", true}, {"lock_info", with(owner, "collaboration", "%%not base64")}},
         "locked by 42 Ann Lee ann@example.com"},
        // Whose lock it is decides whether the file can be written: left to the lock queries.
        {"/D/no-owner.txt", {{"locked", true}}, std::nullopt},
        {"/D/empty-owner.txt", {{"locked", true}, {"lock_info", {{"first_name", "Ann"}}}}, std::nullopt},
        {"/NoLocking/a.txt", {{"locked", true}, {"lock_info", owner}}, std::nullopt},
        {"/NoLocking/b.txt", {{"locked", false}}, std::nullopt},
    };
    for (const auto& test : cases) {
        m_lockState.didDiscoverLockInfo(*m_provider, test.entry, test.path);
        auto recorded = told();
        auto found = recorded.find(test.path);
        if (test.expected)
            EXPECT_TRUE(found != recorded.end() && found->second == *test.expected)
                << test.path << ": " << (found == recorded.end() ? "nothing" : found->second);
        else
            EXPECT_TRUE(found == recorded.end()) << test.path << ": " << found->second;
    }
}

}  // namespace
