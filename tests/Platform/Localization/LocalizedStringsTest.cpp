#include <gtest/gtest.h>

#include "Platform/Localization/LocalizedStrings.h"

TEST(LocalizedStrings, AnswersTheEnglishDefaultUnlessATranslationIsInstalled)
{
    LocalizedStrings strings;
    EXPECT_EQ(strings.string("Localizable", "quit", "Quit Orvane"), "Quit Orvane");
    ASSERT_TRUE(strings.installTable("Localizable", {{"quit", "Orvane beenden"}}));
    EXPECT_EQ(strings.string("Localizable", "quit", "Quit Orvane"), "Orvane beenden");
    // Other keys and other tables keep their English defaults.
    EXPECT_EQ(strings.string("Localizable", "open", "Open"), "Open");
    EXPECT_EQ(strings.string("Uninstaller", "quit", "Quit"), "Quit");
    // A table with a non-text value is refused whole; the installed one stays.
    EXPECT_FALSE(strings.installTable("Localizable", {{"quit", 1}}));
    EXPECT_EQ(strings.string("Localizable", "quit", "Quit Orvane"), "Orvane beenden");
    strings.removeTable("Localizable");
    EXPECT_EQ(strings.string("Localizable", "quit", "Quit Orvane"), "Quit Orvane");
    // The process catalogue starts without tables.
    EXPECT_EQ(localizedString("Localizable", "quit", "Quit Orvane"), "Quit Orvane");
}
