// The positional formatter refuses every table text that does not fit its arguments (its lenient form
// fills what fits), and the tables answer their English texts with every argument placed, or a
// translation that places them; fixed texts are read once, again after a translation is installed.
#include <gtest/gtest.h>

#include "Components/Strings/CreateStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/Strings/KernelExtensionStrings.h"
#include "Components/Strings/ListingStrings.h"
#include "Components/Strings/MoveAlertStrings.h"
#include "Components/Strings/PermissionStrings.h"
#include "Components/Strings/PositionalFormatter.h"
#include "Components/Strings/SavingStrings.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

using Code = PositionalFormatter::Code;

struct FormatCase {
    const char* name;
    std::string format;
    std::vector<FormatArgument> arguments;
    std::optional<std::string> expected;  // none: refused with `code`
    Code code = Code::unknownConversion;
};

class PositionalFormatterCases : public testing::TestWithParam<FormatCase> {};

TEST_P(PositionalFormatterCases, FormatsOrRefuses)
{
    const auto& c = GetParam();
    auto result = PositionalFormatter::format(c.format, c.arguments);
    if (c.expected) {
        ASSERT_TRUE(result) << result.error().description();
        EXPECT_EQ(*result, *c.expected);
    } else {
        ASSERT_FALSE(result) << *result;
        EXPECT_EQ(result.error().domain, PositionalFormatter::kErrorDomain);
        EXPECT_EQ(result.error().code, static_cast<int>(c.code));
    }
}

const std::string kName = "a.txt";

INSTANTIATE_TEST_SUITE_P(
    Table, PositionalFormatterCases,
    testing::Values(
        FormatCase{"Sequential", "Unable to create '%@' in '%@'.", {kName, std::string("Docs")}, "Unable to create 'a.txt' in 'Docs'."},
        FormatCase{"PositionalReordered", "'%2$@' <- '%1$@'", {kName, std::string("Docs")}, "'Docs' <- 'a.txt'"},
        FormatCase{"PositionalTwice", "%1$@/%1$@", {kName}, "a.txt/a.txt"},
        FormatCase{"Integers", "%1$d folders, %2$d files", {std::int64_t{2}, std::int64_t{-1}}, "2 folders, -1 files"},
        FormatCase{"PercentSign", "100%% of %@", {kName}, "100% of a.txt"},
        FormatCase{"NoArguments", "Plain text.", {}, "Plain text."},
        // An argument holding placeholders is copied as it stands, never formatted again.
        FormatCase{"ArgumentNotReformatted", "'%@'", {std::string("%s%n%1$@")}, "'%s%n%1$@'"},
        FormatCase{"PrintfConversion", "Cannot %s file", {kName}, std::nullopt, Code::unknownConversion},
        FormatCase{"WriteConversion", "%n%@", {kName}, std::nullopt, Code::unknownConversion},
        FormatCase{"Tokens", "'Cannot %action% file %filename%.", {std::string("rename"), kName}, std::nullopt,
                   Code::unknownConversion},
        FormatCase{"TrailingPercent", "%@ %", {kName}, std::nullopt, Code::unknownConversion},
        FormatCase{"PositionZero", "%0$@", {kName}, std::nullopt, Code::unknownConversion},
        FormatCase{"PositionBeyond", "%1$@ %3$@", {kName, kName}, std::nullopt, Code::missingArgument},
        FormatCase{"TooFewSequential", "%@ %@", {kName}, std::nullopt, Code::missingArgument},
        FormatCase{"TextForInteger", "%d files", {kName}, std::nullopt, Code::wrongType},
        FormatCase{"IntegerForText", "'%@'", {std::int64_t{3}}, std::nullopt, Code::wrongType},
        FormatCase{"ArgumentNotPlaced", "Unable to create 'X'.", {kName}, std::nullopt, Code::unusedArgument}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Installs a translation table for one test and removes it again.
class ScopedTable {
public:
    ScopedTable(std::string table, const nlohmann::json& entries) : m_table(std::move(table))
    {
        EXPECT_TRUE(LocalizedStrings::main().installTable(m_table, entries));
    }
    ~ScopedTable() { LocalizedStrings::main().removeTable(m_table); }

private:
    std::string m_table;
};

TEST(StringTables, EnglishEntriesPlaceEveryArgument)
{
    using Action = PermissionStrings::Action;
    EXPECT_EQ(PermissionStrings::fileLockedWithFilename(std::string("a.txt"), Action::rename), "Cannot rename file 'a.txt'.");
    EXPECT_EQ(PermissionStrings::fileLockedWithFilename(std::nullopt, Action::edit), "File is locked by another user.");
    EXPECT_EQ(PermissionStrings::fileLockedByFilename("a.txt", "Ann", "Lee"), "'a.txt' is locked by 'Ann Lee'.");
    EXPECT_EQ(PermissionStrings::fileLockedByUserFirstName("Ann", "Lee", Action::remove),
              "File is locked by Ann Lee. If you want to delete it please contact user who locked the file, folder owner "
              "or an administrator.");
    EXPECT_EQ(PermissionStrings::fileLockedSelfColabByAction(Action::move),
              "You have already started co-editing this file. You will be unable to move it for up to 5 minutes before "
              "the co-editing session has ended.");
    EXPECT_EQ(CreateStrings::itemUnableToCreateWithItemName("a.txt", "Docs"), "Unable to create 'a.txt' in 'Docs'.");
    EXPECT_EQ(SavingStrings::saveFailedForFilename("a.txt"), "Unable to save 'a.txt'.");
    EXPECT_EQ(ListingStrings::unableToListDirectoryWithFolderName("Docs"), "Unable to list contents in 'Docs'.");
    EXPECT_EQ(PermissionStrings::itemNameCannotContain().size(), 124u);
    EXPECT_EQ(GenericStrings::dontCancel(), "Don\u2019t cancel");
    EXPECT_FALSE(PermissionStrings::actionFromRawValue(6));
    EXPECT_EQ(PermissionStrings::actionFromRawValue(3), Action::remove);
}

TEST(OVLocalizedKernelExtensionStrings, EnglishDefaults)
{
    EXPECT_EQ(OVLocalizedKernelExtensionStrings::failureDescription(), "Unable to update kernel extension.");
    EXPECT_EQ(OVLocalizedKernelExtensionStrings::failureReason(),
              "Orvane Desktop App requires system reboot to update kext.");
    EXPECT_EQ(OVLocalizedKernelExtensionStrings::recoverySuggestion(),
              "Reboot computer and contact support if problem persists.");
}

TEST(StringTables, TranslationPlacesArgumentsAndABrokenOneFallsBackToEnglish)
{
    {
        ScopedTable create("Create", {{"com.orvane.create.alert.item.inPath.failed", "In '%2$@' no '%1$@'."}});
        EXPECT_EQ(CreateStrings::itemUnableToCreateWithItemName("a.txt", "Docs"), "In 'Docs' no 'a.txt'.");
    }
    // A translation that is a printf format, or drops an argument, never reaches the screen.
    for (const char* broken : {"Impossible %s", "Impossible", "%1$@ %2$@ %3$@", "%d"}) {
        ScopedTable create("Create", {{"com.orvane.create.alert.item.inPath.failed", broken}});
        EXPECT_EQ(CreateStrings::itemUnableToCreateWithItemName("a.txt", "Docs"), "Unable to create 'a.txt' in 'Docs'.")
            << broken;
    }
}

TEST(StringTables, FixedTextIsLookedUpOnce)
{
    // The first read of "remove" happens here (no other test reads it), under the translation.
    {
        ScopedTable generic("Generic", {{"com.orvane.generic.buttons.remove", "Entfernen"}});
        EXPECT_EQ(GenericStrings::remove(), "Entfernen");
    }
    EXPECT_EQ(GenericStrings::remove(), "Entfernen");
}

TEST(StringTables, InstallingATranslationMakesFixedTextsReadAgain)
{
    // "Keep Both" is read first here (no other test reads it).
    const std::string& english = GenericStrings::keepBoth();
    EXPECT_EQ(english, "Keep Both");
    {
        ScopedTable generic("Generic", {{"com.orvane.generic.buttons.keepBoth", "Beide behalten"}});
        EXPECT_EQ(GenericStrings::keepBoth(), "Beide behalten");
    }
    // Removing the table keeps the text read, and the reference answered before stays valid.
    EXPECT_EQ(GenericStrings::keepBoth(), "Beide behalten");
    EXPECT_EQ(english, "Keep Both");
}

TEST(StringTables, RemovalTextsTakeTheirCountsAsIntegers)
{
    EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(0, 0), "Unable to delete.");
    EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(0, 3), "Unable to delete 3 files.");
    EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(2, 0), "Unable to delete 2 folders.");
    EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(2, 3), "Unable to delete 3 files and 2 folders.");
    EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(3, 1), "Unable to delete 1 file and 3 folders.");
    EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(1, 0), "Unable to delete 1 folder.");
    EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(-1, -4), "Unable to delete.");
    EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(2, -4), "Unable to delete 2 folders.");
    EXPECT_EQ(RemovalAlertStrings::itemDeleteFailedWithName("a.txt"), "Unable to delete 'a.txt'.");
    EXPECT_EQ(MoveAlertStrings::itemMoveFailedForFilename(std::string("a.txt")), "Cannot move file 'a.txt'.");
    EXPECT_EQ(MoveAlertStrings::itemMoveFailedForFilename(std::nullopt), "Cannot move file.");
    EXPECT_EQ(RenameAlertStrings::itemRenameFailedForFilename(std::string("a.txt")), "Cannot rename file 'a.txt'.");
    EXPECT_EQ(RenameAlertStrings::itemRenameFailedForFilename(std::nullopt), "Cannot rename file.");
    {
        // Translations written for counts ("%d") fit; one that takes a count as a text falls back to English.
        ScopedTable removal("Removal", {{"com.orvane.removal.alert.items.delete.unable", "%d files and %d folders failed."},
                                        {"com.orvane.removal.alert.folder.delete.unable", "%d folders failed."},
                                        {"com.orvane.removal.alert.file.delete.unable", "%@ files failed."}});
        EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(2, 3), "3 files and 2 folders failed.");
        EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(2, 0), "2 folders failed.");
        EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(0, 3), "Unable to delete 3 files.");
        EXPECT_EQ(RemovalAlertStrings::itemsUnableToDelete(0, 1), "Unable to delete 1 file.");
    }
}

TEST(StringTables, TheLenientFillShowsWhatItCannotPlace)
{
    struct Case {
        std::string format;
        std::vector<FormatArgument> arguments;
        std::string expected;
    };
    for (const auto& [format, arguments, expected] : std::vector<Case>{
             {"%1$d of %2$@", {std::int64_t{3}, std::string("x")}, "3 of x"},
             {"%d and %@", {std::string("x")}, "%d and x"},
             {"Cannot %s file", {kName}, "Cannot %s file"},
             {"%0$@ %100$@", {kName}, "%0$@ %100$@"},
             {"'Cannot %action% file %filename%.", {kName}, "'Cannot %action% file %filename%."},
         })
        EXPECT_EQ(PositionalFormatter::fill(format, arguments), expected) << format;
}

}  // namespace
