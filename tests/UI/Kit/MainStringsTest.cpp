// The main window's counted texts of the "Widget" table: the skipped-files button's title in English for
// each form, and a translation of its key with the count written in.
#include <gtest/gtest.h>

#include "Components/UIKit/Main/MainStrings.h"
#include "Platform/Localization/EnglishCountedTexts.h"
#include "Platform/Localization/LocalizedStrings.h"

TEST(MainStrings, TheSkippedFilesTitleHasTheCountsFormOrTheTranslations)
{
    LocalizedStrings::main().removeTable("Widget");
    const struct {
        std::int64_t count;
        const char* english;
    } rows[] = {{0, "0 items skipped"}, {1, "1 item skipped"}, {2, "2 items skipped"}, {27, "27 items skipped"}};
    for (const auto& row : rows)
        EXPECT_EQ(MainStrings::skipped(row.count), row.english) << row.count;
    // The English entry of the table is the key's, looked up in the "Widget" table only.
    const std::int64_t one[] = {1};
    EXPECT_EQ(EnglishCountedTexts::text("Widget", "com.orvane.widget.status.skipped", one), "%ld item skipped");
    EXPECT_FALSE(EnglishCountedTexts::text("Recents", "com.orvane.widget.status.skipped", one));
    EXPECT_EQ(LocalizedStrings::main().string("Widget", "com.orvane.widget.status.skipped", "X items / item skipped"),
              "X items / item skipped")
        << "the default offers both forms";

    for (const char* translated : {"%ld éléments ignorés", "%d éléments ignorés", "X éléments ignorés"}) {
        ASSERT_TRUE(LocalizedStrings::main().installTable("Widget", {{"com.orvane.widget.status.skipped", translated}}));
        EXPECT_EQ(MainStrings::skipped(4), "4 éléments ignorés") << translated;
    }
    LocalizedStrings::main().removeTable("Widget");
    EXPECT_EQ(MainStrings::skipped(1), "1 item skipped");
}
