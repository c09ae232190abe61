#include "Components/UIKit/SkippedFiles/SkippedFilesStrings.h"

#include <array>

#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

std::string text(const char* key, const char* english) { return localizedString(SkippedFilesStrings::kTable, key, english); }

struct ReasonRow {
    const char* key;
    const char* english;
    const char* anchor;  // null: no article
};

// By the reasons' raw values, 0 to 17.
constexpr std::array<ReasonRow, 18> kReasons{{
    {"com.orvane.skippedFiles.reasons.unknown", "Error: Contact Support", "#ContactSupport"},
    {"com.orvane.skippedFiles.reasons.permissions", "Insufficient permissions", "#InsufficientPermissions"},
    {"com.orvane.skippedFiles.reasons.tooManyFiles", "Too many files in folder", "#TooManyFilesInFolder"},
    {"com.orvane.skippedFiles.reasons.tooLarge", "File too large", "#FileTooLarge"},
    {"com.orvane.skippedFiles.reasons.inUse", "File in use", "#FileInUse"},
    {"com.orvane.skippedFiles.reasons.excluded", "Excluded from upload", "#ExcludedFromUpload"},
    {"com.orvane.skippedFiles.reasons.malware", "Malware detected", "#MalwareDetected"},
    {"com.orvane.skippedFiles.reasons.invalid", "Unsupported characters", "#UnsupportedCharacters"},
    {"com.orvane.skippedFiles.reasons.offline", "No connection", nullptr},
    {"com.orvane.skippedFiles.reasons.nameTooLong", "Name too long", "#NameTooLong"},
    {"com.orvane.skippedFiles.reasons.pathTooLong", "Path too long", "#PathTooLong"},
    {"com.orvane.skippedFiles.reasons.downloadFailed", "Unable to update", "#UnableToUpdate"},
    {"com.orvane.skippedFiles.reasons.empty", "Empty File", "#ZeroKBFile"},
    {"com.orvane.skippedFiles.reasons.googleDoc", "Can't upload Google Docs", "#GoogleDocs"},
    {"com.orvane.skippedFiles.reasons.outOfSpace", "Out of space", "#OutOfSpace"},
    {"com.orvane.skippedFiles.reasons.activeDatabaseFile", "Active database file", "#ActiveDatabaseFile"},
    {"com.orvane.skippedFiles.reasons.lockedFile", "Locked File", "#LockedFile"},
    {"com.orvane.skippedFiles.reasons.serverTooBusy", "Server is too busy", "#TooManyRequests"},
}};

const ReasonRow& reasonRow(int reason)
{
    return reason >= 0 && reason < static_cast<int>(kReasons.size()) ? kReasons[static_cast<std::size_t>(reason)] : kReasons[0];
}

}  // namespace

std::string SkippedFilesStrings::title() { return text("com.orvane.skippedFiles.labels.title", "Skipped Files"); }
std::string SkippedFilesStrings::retryAll() { return text("com.orvane.skippedFiles.buttons.retryAll", "Retry All"); }
std::string SkippedFilesStrings::sectionNew() { return text("com.orvane.skippedFiles.sections.new", "New"); }
std::string SkippedFilesStrings::sectionEarlier() { return text("com.orvane.skippedFiles.sections.earlier", "Earlier"); }
std::string SkippedFilesStrings::columnFile() { return text("com.orvane.skippedFiles.columns.file", "File"); }
std::string SkippedFilesStrings::columnReason() { return text("com.orvane.skippedFiles.columns.reason", "Reason"); }
std::string SkippedFilesStrings::contextMenuOpen() { return text("com.orvane.skippedFiles.contextMenu.open", "Open File"); }
std::string SkippedFilesStrings::contextMenuOpenFolder()
{
    return text("com.orvane.skippedFiles.contextMenu.openFolder", "Open Folder");
}
std::string SkippedFilesStrings::contextMenuViewReason()
{
    return text("com.orvane.skippedFiles.contextMenu.viewReason", "View details");
}
std::string SkippedFilesStrings::contextMenuIgnore()
{
    return text("com.orvane.skippedFiles.contextMenu.ignore", "Cancel upload and move to desktop");
}
std::string SkippedFilesStrings::confirmationTitle()
{
    return text("com.orvane.skippedFiles.confirmation.title", "Cancel upload and move to desktop.");
}
std::string SkippedFilesStrings::confirmationMessage()
{
    return text("com.orvane.skippedFiles.confirmation.message",
                "Changes won\u2019t sync to the Cloud. Find your file on desktop in \u201cOrvane Cancelled Uploads\u201d folder.");
}
std::string SkippedFilesStrings::confirmationCheckbox()
{
    return text("com.orvane.skippedFiles.confirmation.checkbox", "Do this for all skipped files in the current list");
}
std::string SkippedFilesStrings::moveFailed() { return text("com.orvane.skippedFiles.errors.move", "Unable to move files."); }
std::string SkippedFilesStrings::ignored(std::int64_t count)
{
    return PositionalFormatter::localized(kTable, "com.orvane.skippedFiles.labels.ignored",
                                          "%d file / files have been moved to desktop.", {count});
}
std::string SkippedFilesStrings::syncDisabled()
{
    return text("com.orvane.skippedFiles.errors.syncDisabled", "Enable sync to retry all skips");
}
std::string SkippedFilesStrings::noInternetConnection()
{
    return text("com.orvane.skippedFiles.errors.noInternetConnection", "You need an internet connection to retry all skips");
}
std::string SkippedFilesStrings::unableToSyncTitle(std::int64_t count)
{
    if (count < 2)
        return text("com.orvane.skippedFiles.userNotification.error.title.unableToSyncFile", "Unable to sync file.");
    return PositionalFormatter::localized(kTable, "com.orvane.skippedFiles.userNotification.error.title.unableToSyncFiles",
                                          "Unable to sync %d files.", {count});
}
std::string SkippedFilesStrings::unableToSyncInformation()
{
    return text("com.orvane.skippedFiles.userNotification.error.information.unableToSync", "View skipped files for details.");
}

std::string SkippedFilesStrings::reasonText(int reason)
{
    const auto& row = reasonRow(reason);
    return text(row.key, row.english);
}

std::optional<std::string> SkippedFilesStrings::helpArticleAnchor(int reason)
{
    const auto& row = reasonRow(reason);
    return row.anchor ? std::optional<std::string>(row.anchor) : std::nullopt;
}

std::optional<std::string> SkippedFilesStrings::helpArticleAddress(int reason, const std::string& helpCentreBase)
{
    auto anchor = helpArticleAnchor(reason);
    if (!anchor)
        return std::nullopt;
    return helpCentreBase + "/hc/en-us/articles/115001903672" + *anchor;
}
