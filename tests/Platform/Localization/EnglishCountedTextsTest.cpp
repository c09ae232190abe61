// The English entries of counted texts: every text whose default offers its forms as "A / B" reads with the
// form that fits its count, for the counts 1, 2, 3, 5 and 10, and a translation still wins over the entry.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Localization/EnglishCountedTexts.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

// Only 1 takes the singular form; the other counts must all read alike.
constexpr std::array<std::int64_t, 5> kCounts{1, 2, 3, 5, 10};

// One row is one lookup: table, key and default go in, and `one` or `other` must come out.
struct CountedText {
    const char* table;
    const char* key;
    const char* englishDefault;
    // The text for a count of 1, and for every other count.
    const char* one;
    const char* other;
};

// The expected texts keep their placeholders, since the lookup only picks the wording and leaves
// formatting to the caller. They can't be derived by splitting the default at " / ": some defaults
// put the plural first ("X items / item skipped"), some hold two choices for one count ("this /
// those folder / folders"), and some entries bring different placeholders, as where "X minute /
// minutes ago" becomes "%ld minute ago".
const CountedText kTexts[] = {
    {"Removal", "com.orvane.removal.alert.file.delete.unable", "Unable to delete %1$d file / files.",
     "Unable to delete %1$d file.", "Unable to delete %1$d files."},
    {"Removal", "com.orvane.removal.alert.folder.delete.unable", "Unable to delete %1$d folder / folders.",
     "Unable to delete %1$d folder.", "Unable to delete %1$d folders."},
    {"Drives", "com.orvane.drives.confirmation.removeUploads.message",
     "You have %1$d file / files pending upload that will be moved to desktop if you remove '%2$@'.",
     "You have %1$d file pending upload that will be moved to desktop if you remove '%2$@'.",
     "You have %1$d files pending upload that will be moved to desktop if you remove '%2$@'."},
    {"Drives", "com.orvane.drives.confirmation.disconnect.message",
     "If you disconnect, %1$d file / files will resume syncing when you reconnect '%2$@'.",
     "If you disconnect, %1$d file will resume syncing when you reconnect '%2$@'.",
     "If you disconnect, %1$d files will resume syncing when you reconnect '%2$@'."},
    {"SkippedFiles", "com.orvane.skippedFiles.labels.ignored", "%d file / files have been moved to desktop.",
     "%d file has been moved to desktop.", "%d files have been moved to desktop."},
    {"Widget", "com.orvane.widget.alerts.quit.pendingUploads",
     "If you disconnect 'X', Y file / files will resume syncing the next time you connect.",
     "If you disconnect 'X', Y file will resume syncing the next time you connect.",
     "If you disconnect 'X', Y files will resume syncing the next time you connect."},
    {"Widget", "com.orvane.widget.alerts.quit.multiDriveUploads",
     "If you quit, X file / files will resume syncing the next time you connect.",
     "If you quit, X file will resume syncing the next time you connect.",
     "If you quit, X files will resume syncing the next time you connect."},
    {"Widget", "com.orvane.widget.status.updatingItems", "X files / file syncing (Y Z)", "%ld file syncing (%.1f %@)",
     "%ld files syncing (%.1f %@)"},
    {"Widget", "com.orvane.widget.status.skipped", "X items / item skipped", "%ld item skipped", "%ld items skipped"},
    {"Widget", "com.orvane.widget.timestamp.minutes", "X minute / minutes ago", "%ld minute ago", "%ld minutes ago"},
    {"Widget", "com.orvane.widget.timestamp.hours", "X hour / hours ago", "%ld hour ago", "%ld hours ago"},
    {"Widget", "com.orvane.widget.timestamp.days", "X day / days ago", "%ld day ago", "%ld days ago"},
    {"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.information.unsyncedContentMoved",
     "Skipped files from the unsynced folder / folders were moved to desktop.",
     "Skipped files from the unsynced folder were moved to desktop.",
     "Skipped files from the unsynced folders were moved to desktop."},
    {"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.title.folderWillBeOffline",
     "Folder / X folders will be accessible offline.", "Folder will be accessible offline.",
     "X folders will be accessible offline."},
    {"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.title.folderAccessibleOnline",
     "Folder / X folders is / are accessible online.", "Folder is accessible online.", "X folders are accessible online."},
    {"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.information.folderAccessibleOnline",
     "Files in this / those folder / folders will no longer occupy disk space on your computer.",
     "Files in this folder will no longer occupy disk space on your computer.",
     "Files in those folders will no longer occupy disk space on your computer."},
    {"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.title.folderWillBeNoLongerSynced",
     "Folder / X folders will be no longer synced for offline.", "Folder will be no longer synced for offline.",
     "X folders will be no longer synced for offline."},
};

}  // namespace

TEST(EnglishCountedTexts, EveryCountedTextReadsWithTheFormItsCountTakes)
{
    // No table is installed at this point, so each lookup falls through to the English entry.
    LocalizedStrings strings;
    for (const auto& text : kTexts) {
        for (auto count : kCounts) {
            SCOPED_TRACE(std::string(text.key) + " with " + std::to_string(count));
            // The second count stays at 1 while the first varies. A text that chose by the wrong
            // one would read "file" for {2, 1} and fail.
            std::vector<std::int64_t> counts{count, 1};
            auto read = strings.string(text.table, text.key, text.englishDefault, counts);
            EXPECT_EQ(read, count == 1 ? text.one : text.other);
            // This also guards the rows above: an expected text that still contained both forms
            // could otherwise match an entry with the same slip.
            EXPECT_EQ(read.find(" / "), std::string::npos);
        }
    }

    // The text with two counts chooses each form by its own count (files first, then folders).
    const char* twoCounts = "com.orvane.removal.alert.items.delete.unable";
    const char* twoDefault = "Unable to delete %1$d file / files and %2$d folder / folders.";
    // All 25 pairs are tried, because equal counts alone would not show a mix-up. For 1 and 2 the
    // text must read "file and %2$d folders", and for 2 and 1 "files and %2$d folder".
    for (auto files : kCounts) {
        for (auto folders : kCounts) {
            std::vector<std::int64_t> counts{files, folders};
            EXPECT_EQ(strings.string("Removal", twoCounts, twoDefault, counts),
                      std::string("Unable to delete %1$d ") + (files == 1 ? "file" : "files") + " and %2$d " +
                          (folders == 1 ? "folder" : "folders") + ".")
                << files << " files, " << folders << " folders";
        }
    }

    // A translation of the key wins over the English entry; a count the text needs but was not given leaves
    // the default, and so does a key of another table.
    ASSERT_TRUE(strings.installTable("Removal", {{twoCounts, "%1$d Dateien und %2$d Ordner."}}));
    std::vector<std::int64_t> two{2, 3};
    EXPECT_EQ(strings.string("Removal", twoCounts, twoDefault, two), "%1$d Dateien und %2$d Ordner.");
    // Removing the translation lets the next lookups reach the English entry again; otherwise they
    // would return the German text and not test the fallback.
    strings.removeTable("Removal");
    // One count can settle "files" but not the folder choice. The whole default comes back,
    // slashes included, and not a text with just its first half chosen.
    std::vector<std::int64_t> one{2};
    EXPECT_EQ(strings.string("Removal", twoCounts, twoDefault, one), twoDefault);
    // Both counts are present here, so the table name alone makes the difference: an entry belongs
    // to its table and key together.
    EXPECT_EQ(strings.string("Drives", twoCounts, twoDefault, two), twoDefault);
}

// A choice is written {n:one|other}, where n is the position of its count, starting at 1. With
// counts {1}, "{1:file|files}" looks up the first count, finds 1 and gives "file".
TEST(EnglishCountedTexts, AMalformedChoiceIsRefused)
{
    std::vector<std::int64_t> counts{1};
    EXPECT_EQ(EnglishCountedTexts::choose("{1:file|files}", counts), "file");
    // Text without a choice comes back unchanged, so an empty result is kept for entries that
    // cannot be resolved.
    EXPECT_EQ(EnglishCountedTexts::choose("no choice", counts), "no choice");
    // In order: no second form, no position, a position that is not a number, position 0 although
    // counting starts at 1, position 2 with just one count given, and no closing brace. Each gives
    // no text at all, so a caller can fall back to the default instead of showing a fragment.
    for (const char* entry : {"{1:file}", "{:a|b}", "{x:a|b}", "{0:a|b}", "{2:a|b}", "{1:a|b"})
        EXPECT_EQ(EnglishCountedTexts::choose(entry, counts), std::nullopt) << entry;
}
