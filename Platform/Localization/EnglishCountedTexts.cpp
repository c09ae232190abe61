/*
 * Holds the English wording of counted texts and picks the singular or plural form for each count.
 * text finds the entry by table and key in a constant array and passes it to choose, which
 * replaces every "{N:one|other}" and copies the rest unchanged. Placeholders such as "%1$d" or "X"
 * therefore survive for the caller to fill afterwards. Both functions keep no state and report
 * failure as an empty optional.
 */
#include "Platform/Localization/EnglishCountedTexts.h"

#include <array>

namespace {

// The number in a choice is a position in `counts`, not a placeholder number, so an entry can
// choose a form without showing the count. With "{1:Folder|X folders}" and a count of 1, no "X" is
// left to fill.
struct Entry {
    std::string_view table;
    std::string_view key;
    std::string_view text;
};

// Each entry keeps the placeholders of its caller: "%1$d" / "%d" / "%@" where the text goes through the
// positional formatter, "%ld" where its caller fills printf-like conversions, and "X" / "Y" where the caller
// fills letters.
constexpr std::array kEntries{
    Entry{"Removal", "com.orvane.removal.alert.file.delete.unable", "Unable to delete %1$d {1:file|files}."},
    Entry{"Removal", "com.orvane.removal.alert.folder.delete.unable", "Unable to delete %1$d {1:folder|folders}."},
    Entry{"Removal", "com.orvane.removal.alert.items.delete.unable",
          "Unable to delete %1$d {1:file|files} and %2$d {2:folder|folders}."},
    Entry{"Drives", "com.orvane.drives.confirmation.removeUploads.message",
          "You have %1$d {1:file|files} pending upload that will be moved to desktop if you remove '%2$@'."},
    Entry{"Drives", "com.orvane.drives.confirmation.disconnect.message",
          "If you disconnect, %1$d {1:file|files} will resume syncing when you reconnect '%2$@'."},
    Entry{"SkippedFiles", "com.orvane.skippedFiles.labels.ignored", "%d {1:file has|files have} been moved to desktop."},
    Entry{"Widget", "com.orvane.widget.alerts.quit.pendingUploads",
          "If you disconnect 'X', Y {1:file|files} will resume syncing the next time you connect."},
    Entry{"Widget", "com.orvane.widget.alerts.quit.multiDriveUploads",
          "If you quit, X {1:file|files} will resume syncing the next time you connect."},
    Entry{"Widget", "com.orvane.widget.status.updatingItems", "%ld {1:file|files} syncing (%.1f %@)"},
    Entry{"Widget", "com.orvane.widget.status.skipped", "%ld {1:item|items} skipped"},
    Entry{"Widget", "com.orvane.widget.timestamp.minutes", "%ld {1:minute|minutes} ago"},
    Entry{"Widget", "com.orvane.widget.timestamp.hours", "%ld {1:hour|hours} ago"},
    Entry{"Widget", "com.orvane.widget.timestamp.days", "%ld {1:day|days} ago"},
    Entry{"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.information.unsyncedContentMoved",
          "Skipped files from the unsynced {1:folder|folders} were moved to desktop."},
    Entry{"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.title.folderWillBeOffline",
          "{1:Folder|X folders} will be accessible offline."},
    Entry{"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.title.folderAccessibleOnline",
          "{1:Folder is|X folders are} accessible online."},
    Entry{"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.information.folderAccessibleOnline",
          "Files in {1:this folder|those folders} will no longer occupy disk space on your computer."},
    Entry{"OfflineFolders", "com.orvane.offlineFolders.userNotification.info.title.folderWillBeNoLongerSynced",
          "{1:Folder|X folders} will be no longer synced for offline."},
};

}  // namespace

namespace EnglishCountedTexts {

// Example: "%ld {1:day|days} ago" with count 3 has its brace at 4, colon at 6, bar at 10 and
// closing brace at 15. It copies "%ld ", takes "days" from 11 to 14, goes on at 16 and gives "%ld
// days ago".
std::optional<std::string> choose(std::string_view entry, std::span<const std::int64_t> counts)
{
    std::string result;
    std::size_t position = 0;
    while (position < entry.size()) {
        auto open = entry.find('{', position);
        if (open == std::string_view::npos) {
            result += entry.substr(position);
            break;
        }
        result += entry.substr(position, open - position);
        // All three searches start at the opening brace and may run into later text. The order
        // test below catches that: in "{1:a} {1:b|c}" the first bar lies behind the first closing
        // brace, so the entry is refused. It also demands at least one character before the colon,
        // while a form may be empty.
        auto colon = entry.find(':', open);
        auto bar = entry.find('|', open);
        auto close = entry.find('}', open);
        if (colon == std::string_view::npos || bar == std::string_view::npos || close == std::string_view::npos ||
            !(open + 1 < colon && colon < bar && bar < close))
            return std::nullopt;
        std::size_t index = 0;
        for (auto digit : entry.substr(open + 1, colon - open - 1)) {
            if (digit < '0' || digit > '9')
                return std::nullopt;
            index = index * 10 + static_cast<std::size_t>(digit - '0');
        }
        // Counts are numbered from 1, so 0 is refused along with numbers beyond those given. This
        // check must come before counts[index - 1].
        if (index < 1 || index > counts.size())
            return std::nullopt;
        // English has two forms: one for exactly one, the other for every other count (none included).
        result += counts[index - 1] == 1 ? entry.substr(colon + 1, bar - colon - 1) : entry.substr(bar + 1, close - bar - 1);
        position = close + 1;
    }
    return result;
}

// Searches linearly, and both table and key must match. An unknown key and a failed choice give
// the same empty result: the "Removal" text for files and folders needs two counts and yields
// nothing when only one is given.
std::optional<std::string> text(std::string_view table, std::string_view key, std::span<const std::int64_t> counts)
{
    for (const auto& entry : kEntries) {
        if (entry.table == table && entry.key == key)
            return choose(entry.text, counts);
    }
    return std::nullopt;
}

}  // namespace EnglishCountedTexts
