/*
 * Supplies the texts of the file-manager actions from one translation table, with the English
 * wording kept beside each key as the default. Texts without arguments are generated by a macro
 * and go through lookUp once, after which the stored string is returned. Texts with arguments go
 * through formatted at each call, since their content changes. The expiry sentences are made first
 * and then passed as an argument to the access sentences, so a full notification takes two calls.
 */
#include "Services/UIActionService/Strings/FinderExtensionStrings.h"

#include <ctime>
#include <vector>

#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

// Callers pass the key without its common prefix: "submenu.item.title.share" is looked up as
// "com.orvane.finderExtension.submenu.item.title.share".
std::string lookUp(std::string_view key, std::string_view englishDefault)
{
    return localizedString(FinderExtensionStrings::kTable, std::string(FinderExtensionStrings::kKeyPrefix) + std::string(key),
                           englishDefault);
}

// The table's text filled with the arguments; the English text, filled, when the table has no entry or
// its entry does not fit them.
std::string formatted(std::string_view key, std::string_view englishEntry, const std::vector<FormatArgument>& arguments)
{
    return PositionalFormatter::localized(FinderExtensionStrings::kTable,
                                          std::string(FinderExtensionStrings::kKeyPrefix) + std::string(key), englishEntry,
                                          arguments);
}

}  // namespace

// Defines one accessor declared in the header. The function-local static is initialised on the
// first call, and the language guarantees that this happens once even when threads race. The
// returned reference therefore stays valid while the program runs, but the text also stays as
// first looked up: a later change of language does not reach it.
#define ORVANE_FINDER_TEXT(member, key, english)                  \
    const std::string& FinderExtensionStrings::member()           \
    {                                                             \
        static const std::string text = lookUp(key, english);     \
        return text;                                              \
    }

// Keys must match the table exactly and cannot be derived from the member name:
// statusPartiallySync reads "badge.label.status.partiallySynced". A mistyped key still compiles
// and shows the English default.
ORVANE_FINDER_TEXT(parentFolderExcludedFromSync, "menu.item.title.parentFolderExcludedFromSync", "Parent folder excluded from sync")
ORVANE_FINDER_TEXT(parentFolderConnected, "menu.item.title.parentFolderConnected", "Parent folder already connected to Orvane")
ORVANE_FINDER_TEXT(childFolderConnected, "menu.item.title.childFolderConnected", "Child folder already connected to Orvane")
ORVANE_FINDER_TEXT(subscribePath, "menu.item.title.subscribePath", "Sync for offline access")
ORVANE_FINDER_TEXT(syncInProgress, "menu.item.title.syncInProgress", "Syncing for offline access")
ORVANE_FINDER_TEXT(copyLink, "menu.item.title.copyLink", "Copy link (default options)")
ORVANE_FINDER_TEXT(copyDirectLink, "menu.item.title.copyDirectLink", "Copy direct link")
ORVANE_FINDER_TEXT(viewInCloud, "menu.item.title.viewInCloud", "View in cloud")
ORVANE_FINDER_TEXT(viewLinkOptions, "menu.item.title.viewLinkOptions", "View link options")
ORVANE_FINDER_TEXT(fileExcluded, "menu.item.title.fileExcluded", "File excluded from sync by your administrator")
ORVANE_FINDER_TEXT(manageOfflineFolders, "menu.item.title.manageOfflineFolders", "Manage offline folders")
ORVANE_FINDER_TEXT(connectFolder, "menu.item.title.connectFolder", "Connect to Orvane...")
ORVANE_FINDER_TEXT(disconnectFolder, "menu.item.title.disconnectFolder", "Disconnect from Orvane")
ORVANE_FINDER_TEXT(searchInFolder, "menu.item.title.searchInFolder", "Search in this folder...")
ORVANE_FINDER_TEXT(share, "submenu.item.title.share", "Share")
ORVANE_FINDER_TEXT(openWith, "submenu.item.title.openWith", "Open with")
ORVANE_FINDER_TEXT(statusUpload, "badge.label.status.upload", "Status upload")
ORVANE_FINDER_TEXT(statusSync, "badge.label.status.sync", "Sync in progress")
ORVANE_FINDER_TEXT(statusPartiallySync, "badge.label.status.partiallySynced", "Partially synced for offline access")
ORVANE_FINDER_TEXT(statusCheck, "badge.label.status.check", "Synced for offline access")
ORVANE_FINDER_TEXT(statusError, "badge.label.status.error", "Skipped")
ORVANE_FINDER_TEXT(statusVortiqSync, "badge.label.status.vortiqSync", "Stored in Vortiq")
ORVANE_FINDER_TEXT(statusConnectedFolder, "badge.label.status.connectedFolder", "Connected folder")
ORVANE_FINDER_TEXT(unableToCreateLink, "userNotification.error.title.createLink", "Unable to create link.")
ORVANE_FINDER_TEXT(unableToCreateDirectLink, "userNotification.error.title.createDirectLink", "Unable to create direct link.")
ORVANE_FINDER_TEXT(goOnlineTitle, "userNotification.error.title.goOnlineTitle", "You are currently offline.")
ORVANE_FINDER_TEXT(goOnlineMessage, "userNotification.error.message.goOnlineMessage", "Go online in order to share content.")
ORVANE_FINDER_TEXT(copiedToClipboardLinkAndPassword, "userNotification.message.copiedToClipboard.linkAndPassword", "Copied to clipboard.")
ORVANE_FINDER_TEXT(copiedToClipboardLink, "userNotification.message.copiedToClipboard.link", "Link copied to clipboard.")
ORVANE_FINDER_TEXT(accessForOrvaneUsers, "userNotification.information.access.orvaneUsers", "Orvane users with permissions will have access.")
ORVANE_FINDER_TEXT(failedToGeneratePreview, "alert.preview.generate.failed", "Unable to view in cloud.")
ORVANE_FINDER_TEXT(failedToOpenViaPartnerApp, "alert.partnerApplication.open.failed", "Partner application failed to open files.")
ORVANE_FINDER_TEXT(failedToViewLinkOptions, "alert.linkOptions.view.failed", "Unable to share.")

#undef ORVANE_FINDER_TEXT

std::string FinderExtensionStrings::accessWithPassword(const std::string& expiration)
{
    // The expiry sentence fills the one placeholder. With the text for 5 clicks the English result
    // is "Anyone with this password will have access. The link will expire after 5 clicks."
    return formatted("userNotification.information.access.password", "Anyone with this password will have access. %1$@",
                     {expiration});
}

std::string FinderExtensionStrings::accessWithLink(const std::string& expiration)
{
    return formatted("userNotification.information.access.link", "Anyone will have access. %1$@", {expiration});
}

std::string FinderExtensionStrings::accessForServerUsers(const std::string& domain, const std::string& expiration)
{
    // The argument order is fixed by the numbers in the placeholders: the domain is 1 and the
    // expiry sentence is 2. A translation may place them in another order, but swapping them here
    // would break each table entry.
    return formatted("userNotification.information.access.serverUsers", "%1$@ users will have access. %2$@", {domain, expiration});
}

std::string FinderExtensionStrings::accessExpiresAfterClicks(std::int64_t clicks)
{
    // The number is passed as plain decimal text, without digit grouping: 1500 appears as "1500".
    return formatted("userNotification.information.access.clicks", "The link will expire after %1$@ clicks.",
                     {std::to_string(clicks)});
}

std::string FinderExtensionStrings::accessExpiresOnDate(std::chrono::system_clock::time_point date)
{
    std::time_t time = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    // localtime_r fills the caller's own struct, whereas localtime may share one between threads.
    // The time zone decides the day, so one instant can give different days on two machines.
    localtime_r(&time, &local);
    // Two digits for the month, two for the day, four for the year and two slashes make 10
    // characters, 11 with the terminator, so 16 bytes hold the day. The order is the same in each
    // language.
    char day[16] = {};
    std::strftime(day, sizeof day, "%m/%d/%Y", &local);
    return formatted("userNotification.information.access.date", "The link will expire on %1$@.", {std::string(day)});
}
