// The lock notifications' texts: their defaults byte for byte, and a translation table's placeholders
// filled in the order file name, first name, last name (or the default when the entry does not fit).
#include <gtest/gtest.h>

#include "Components/Locking/LockingStrings.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

// Installs a "Locking" table for the test's length.
struct InstalledTable {
    explicit InstalledTable(const nlohmann::json& translations)
    {
        EXPECT_TRUE(LocalizedStrings::main().installTable(LockingStrings::kTable, translations));
    }
    ~InstalledTable() { LocalizedStrings::main().removeTable(LockingStrings::kTable); }
};

constexpr const char* kLockedByDefault =
    "X is currently locked for editing by 'Y Z'. Any changes made must be saved to a different location.";

}  // namespace

TEST(LockingStrings, WithoutATableEveryTextIsItsDefaultWhateverTheArguments)
{
    EXPECT_EQ(LockingStrings::lockExpiredTitle(), "Lock expired");
    EXPECT_EQ(LockingStrings::alreadyLockedTitle(), "File is locked");
    struct Row {
        std::string text;
        const char* expected;
    } rows[] = {
        {LockingStrings::expiredMessage("Plan.docx"), "Your lock on X was released due to a loss in connection to the cloud."},
        {LockingStrings::lockedMessage("Plan.docx"),
         "X is currently locked for editing. Any changes made must be saved to a different location."},
        {LockingStrings::alreadyLockedByMessage("Plan.docx", "Ann", "Archer"), kLockedByDefault},
        {LockingStrings::alreadyLockedByMessage("%1$@ 100%.docx", "", "%@"), kLockedByDefault},
        {OVLocalizedLockingStrings::alreadyLockedByMessageWithFilename("Plan.docx", "Ann", "Archer"), kLockedByDefault},
        {OVLocalizedLockingStrings::lockExpiredMessageWithFilename("a"), "Your lock on X was released due to a loss in connection to the cloud."},
        {OVLocalizedLockingStrings::alreadyLockedMessageWithFilename("a"),
         "X is currently locked for editing. Any changes made must be saved to a different location."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, row.expected);
}

TEST(LockingStrings, ATablePlacesTheArgumentsAndAnEntryThatDoesNotFitGivesTheDefault)
{
    {
        InstalledTable table({{"com.orvane.locking.notification.message.lockedBy", "%3$@, %2$@: « %1$@ » est verrouillé."},
                              {"com.orvane.locking.notification.message.expired", "Verrou de %@ perdu."},
                              {"com.orvane.locking.notification.message.locked", "%1$@ ist gesperrt (%2$@)."}});
        EXPECT_EQ(LockingStrings::alreadyLockedByMessage("Plan.docx", "Ann", "Archer"), "Archer, Ann: « Plan.docx » est verrouillé.");
        EXPECT_EQ(OVLocalizedLockingStrings::alreadyLockedByMessageWithFilename("Plan.docx", "Ann", "Archer"),
                  LockingStrings::alreadyLockedByMessage("Plan.docx", "Ann", "Archer"));
        // A file name with placeholders of its own is placed as it is.
        EXPECT_EQ(LockingStrings::expiredMessage("%2$@ 50%.docx"), "Verrou de %2$@ 50%.docx perdu.");
        // The entry places an argument the text does not have: the default instead of a guess.
        EXPECT_EQ(LockingStrings::lockedMessage("Plan.docx"),
                  "X is currently locked for editing. Any changes made must be saved to a different location.");
    }
    EXPECT_EQ(LockingStrings::alreadyLockedByMessage("Plan.docx", "Ann", "Archer"), kLockedByDefault) << "the table is gone again";
}

// The daemon's notifications: without a table the English entry places the names; a table still takes over.
TEST(LockingStrings, ThePlacedEnglishFallbackNamesTheFileAndTheOwnerUnlessATableTakesOver)
{
    constexpr auto placed = LockingStrings::Fallback::placedEnglish;
    EXPECT_EQ(LockingStrings::expiredMessage("report.docx", placed),
              "Your lock on report.docx was released due to a loss in connection to the cloud.");
    EXPECT_EQ(LockingStrings::lockedMessage("%1$@.xlsx", placed),
              "%1$@.xlsx is currently locked for editing. Any changes made must be saved to a different location.")
        << "a file name with placeholders of its own is placed as it is";
    EXPECT_EQ(LockingStrings::alreadyLockedByMessage("plan.xlsx", "Ada", "Byron", placed),
              "plan.xlsx is currently locked for editing by 'Ada Byron'. Any changes made must be saved to a different location.");
    InstalledTable table(nlohmann::json{{"com.orvane.locking.notification.message.expired", "Verrou de %@ perdu."}});
    EXPECT_EQ(LockingStrings::expiredMessage("report.docx", placed), "Verrou de report.docx perdu.");
}
