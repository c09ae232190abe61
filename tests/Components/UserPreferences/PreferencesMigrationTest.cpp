/*
 * Runs preference dictionaries through OVPreferencesMigrator and checks what its delegate
 * receives. One test uses the real migration catalogue to turn the single old set of co-editing
 * settings into one entry per account; the other uses small tagging migrations to pin down order,
 * selection and failure. The migrator itself returns just success or an error, and the migrated
 * dictionary comes out through the delegate, which the caller has to keep alive.
 */
#include <gtest/gtest.h>

#include "Common/Logger/DKLogger.h"
#include "Components/UserPreferences/Migration/OVPreferencesMigrator.h"
#include "tests/support/RecordingLogBackend.h"

namespace {
class RecordingDelegate : public OVPreferencesMigratorDelegate {
public:
    void migratorDidMigratePreferences(const OVPreferencesMigrator&, const nlohmann::json& migrated) override
    {
        received.push_back(migrated);
    }
    // Holds one entry per notification, so its size tells how often the delegate was told.
    std::vector<nlohmann::json> received;
};

Account account(std::optional<std::uint64_t> userId, const std::string& username)
{
    Account account;
    account.drive = Drive::make("W", "U-" + username, "/m", "", username, "acme.example.com", "acme.example.com", "d", "", userId);
    return account;
}

class FixedMigration : public PreferencesMigration {
public:
    FixedMigration(int version, std::string tag, bool fails = false) : m_version(version), m_tag(std::move(tag)), m_fails(fails) {}
    int version() const override { return m_version; }
    // Leaves its tag in "order", so the final array is a trace of which migrations ran and in what
    // sequence. Writing the new version is left to the migrator.
    Expected<nlohmann::json> migrate(nlohmann::json dictionary) const override
    {
        if (m_fails)
            return makeUnexpected(Error::make("test", 1, "encoding failed"));
        dictionary["order"].push_back(m_tag);
        return dictionary;
    }

private:
    int m_version;
    std::string m_tag;
    bool m_fails;
};

const nlohmann::json kOptions = {{"word", "alwaysAsk"}, {"excel", "never"}};
}  // namespace

TEST(OVPreferencesMigrator, CopiesTheOldCoEditingSettingsToEveryAccount)
{
    // Three outcomes lie close together: an empty old object drops the key silently, an
    // undecodable one drops it and logs, and valid settings without accounts leave an empty
    // object. With two accounts the old flag is false and the new ones are true, while the options
    // are taken over. Two accounts with the same key end as one entry.
    struct Case {
        const char* name;
        nlohmann::json dictionary;
        std::vector<Account> accounts;
        nlohmann::json expectedSettings;  // null: the key is removed
        bool logsDecodeFailure;
    } cases[] = {
        {"fresh installation", {{"collaborationSettings", nlohmann::json::object()}}, {account(1, "a")}, nullptr, false},
        {"two accounts, old flag off",
         {{"collaborationSettings", {{"collaborationEnabled", false}, {"collaborationOptions", kOptions}}}},
         {account(1, "a"), account(std::nullopt, "b")},
         {{"1@acme.example.com", {{"collaborationEnabled", true}, {"collaborationOptions", kOptions}}},
          {"b@acme.example.com", {{"collaborationEnabled", true}, {"collaborationOptions", kOptions}}}},
         false},
        {"undecodable old settings", {{"collaborationSettings", {{"collaborationOptions", kOptions}}}, {"version", 1}},
         {account(1, "a")}, nullptr, true},
        {"no accounts", {{"collaborationSettings", {{"collaborationEnabled", true}, {"collaborationOptions", kOptions}}}},
         {}, nlohmann::json::object(), false},
        {"version stored as text", {{"version", "1"}}, {}, nullptr, false},
        {"same user name twice",
         {{"collaborationSettings", {{"collaborationEnabled", true}, {"collaborationOptions", kOptions}}}},
         {account(std::nullopt, "c"), account(std::nullopt, "c")},
         {{"c@acme.example.com", {{"collaborationEnabled", true}, {"collaborationOptions", kOptions}}}},
         false},
    };
    auto log = std::make_shared<RecordingLogBackend>();
    DKLogger::sharedInstance()->addBackend(log);
    for (const auto& entry : cases) {
        auto delegate = std::make_shared<RecordingDelegate>();
        OVPreferencesMigrations catalogue(entry.accounts);
        OVPreferencesMigrator migrator(catalogue, delegate);
        ASSERT_TRUE(migrator.migrateFrom(entry.dictionary)) << entry.name;
        ASSERT_EQ(delegate->received.size(), 1u) << entry.name;
        const auto& migrated = delegate->received[0];
        EXPECT_EQ(migrated["version"], 2) << entry.name;
        if (entry.expectedSettings.is_null())
            EXPECT_FALSE(migrated.contains("collaborationSettings")) << entry.name;
        else
            EXPECT_EQ(migrated["collaborationSettings"], entry.expectedSettings) << entry.name;
        DKLogger::sharedInstance()->flush();
        // Taken in each round, so a failure logged for one case is not counted against the next;
        // the flush before it makes sure the message has arrived.
        auto messages = log->takeMessages();
        bool logged = std::find(messages.begin(), messages.end(), "Failed to decode legacy collaboration settings.") != messages.end();
        EXPECT_EQ(logged, entry.logsDecodeFailure) << entry.name;
    }
}

TEST(OVPreferencesMigrator, RunsOnlyNewerMigrationsInOrderAndStopsAtAFailure)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    // The list is unsorted and the dictionary starts at version 1: "one" is not above 1 and is
    // skipped, "two-a" raises the version to 2, and "three" ends the run at 3.
    std::vector<std::shared_ptr<const PreferencesMigration>> migrations = {
        std::make_shared<FixedMigration>(3, "three"), std::make_shared<FixedMigration>(2, "two-a"),
        std::make_shared<FixedMigration>(2, "two-b"), std::make_shared<FixedMigration>(1, "one")};
    OVPreferencesMigrator migrator(migrations, delegate);
    ASSERT_TRUE(migrator.migrateFrom({{"version", 1}, {"order", nlohmann::json::array()}}));
    ASSERT_EQ(delegate->received.size(), 1u);
    // Equal versions keep their listed order; the second version-2 migration is not above 2 any more.
    EXPECT_EQ(delegate->received[0]["order"], (nlohmann::json{"two-a", "three"}));
    EXPECT_EQ(delegate->received[0]["version"], 3);

    ASSERT_TRUE(migrator.migrateFrom({{"version", 3}}));
    EXPECT_EQ(delegate->received.size(), 1u);  // nothing ran, nobody told

    OVPreferencesMigrator failing({std::make_shared<FixedMigration>(1, "one"), std::make_shared<FixedMigration>(2, "x", true),
                                   std::make_shared<FixedMigration>(3, "three")},
                                  delegate);
    // The second migration fails, so its error ends the run and the half-migrated dictionary is
    // not handed over: the delegate's count is still 1 from the first run.
    auto result = failing.migrateFrom({});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "encoding failed");
    EXPECT_EQ(delegate->received.size(), 1u);

    // A delegate that is gone: the result is dropped without an error.
    std::weak_ptr<OVPreferencesMigratorDelegate> gone;
    {
        auto shortLived = std::make_shared<RecordingDelegate>();
        // The weak pointer expires at the end of this block, since shortLived holds the only
        // strong reference.
        gone = shortLived;
    }
    EXPECT_TRUE(OVPreferencesMigrator(OVPreferencesMigrations({}), gone).migrateFrom({}));
}
