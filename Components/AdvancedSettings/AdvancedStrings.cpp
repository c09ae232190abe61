/*
 * Looks up the advanced window's texts in one localization table, passing the English text along
 * with each key. Plain texts come from functions stamped out by a macro; each keeps its text in a
 * function-local static, so its first call does the lookup and later calls hand back a reference
 * to the same string. Texts with arguments go through PositionalFormatter on each call and are
 * returned by value. A host's status number is mapped to one of six texts that are looked up
 * together.
 */
#include "Components/AdvancedSettings/AdvancedStrings.h"

#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

// Expands to one complete accessor. The static has to be local to the accessor: its initialization
// runs once even when several threads make the first call together, which is what lets the methods
// be called from any thread. Because the string has static storage, callers may keep the returned
// reference while the program runs. The price is that a text already read is not looked up again,
// so a language change in the running process would not reach it.
#define ORVANE_ADVANCED_TEXT(name, key, english)                                   \
    const std::string& AdvancedStrings::name()                                     \
    {                                                                              \
        static const std::string text = localizedString(kTable, key, english);     \
        return text;                                                               \
    }

// Each use needs a matching static declaration in the class, or the expansion does not compile. No
// semicolon follows, since the expansion is a whole function definition.
ORVANE_ADVANCED_TEXT(title, "com.orvane.advanced.label.title", "Advanced")
ORVANE_ADVANCED_TEXT(connectionDetails, "com.orvane.advanced.label.connectionDetails", "Connection Details")
ORVANE_ADVANCED_TEXT(connectedFolders, "com.orvane.advanced.label.connectedFolders", "Connected Folders")
ORVANE_ADVANCED_TEXT(info, "com.orvane.advanced.label.info", "All active hosts for you")
ORVANE_ADVANCED_TEXT(refreshAll, "com.orvane.advanced.buttons.refresh", "Refresh All")
ORVANE_ADVANCED_TEXT(updating, "com.orvane.advanced.label.updating", "Updating hosts...")
ORVANE_ADVANCED_TEXT(noNetwork, "com.orvane.advanced.label.noNetwork", "No network connection")
ORVANE_ADVANCED_TEXT(hostnameColumn, "com.orvane.advanced.column.hostname", "Hostname")
ORVANE_ADVANCED_TEXT(statusColumn, "com.orvane.advanced.column.status", "Status")
ORVANE_ADVANCED_TEXT(latencyColumn, "com.orvane.advanced.column.latency", "Response time")
ORVANE_ADVANCED_TEXT(notApplicable, "com.orvane.advanced.label.notAppliable", "N/A")
ORVANE_ADVANCED_TEXT(connecting, "com.orvane.advanced.status.connecting", "Connecting...")
ORVANE_ADVANCED_TEXT(connected, "com.orvane.advanced.status.connected", "Connected")
ORVANE_ADVANCED_TEXT(connectFailed, "com.orvane.advanced.status.failed", "Unable to connect to host")
ORVANE_ADVANCED_TEXT(noConnection, "com.orvane.advanced.status.noConnection", "No connection")
ORVANE_ADVANCED_TEXT(refreshFailed, "com.orvane.advanced.error.refresh", "Failed to refresh")
ORVANE_ADVANCED_TEXT(copied, "com.orvane.advanced.label.copied", "Host URL copied to clipboard")
ORVANE_ADVANCED_TEXT(unhealthyTooltip, "com.orvane.advanced.status.unhealthy.tooltip",
                     "This host is available but is not stable enough to connect")
ORVANE_ADVANCED_TEXT(unreachableTooltip, "com.orvane.advanced.status.unreachable.tooltip",
                     "You are not in the correct network to connect to this host")
ORVANE_ADVANCED_TEXT(unsupportedTooltipTitle, "com.orvane.advanced.status.unsupported.tooltip.title",
                     "Selected drive can not be connected to this Hybrid device")
ORVANE_ADVANCED_TEXT(connectAction, "com.orvane.advanced.contextMenu.connect", "Connect")
ORVANE_ADVANCED_TEXT(copyHostname, "com.orvane.advanced.contextMenu.copyHostname", "Copy host URL")
ORVANE_ADVANCED_TEXT(confirmConnectTitle, "com.orvane.advanced.confirmation.connect.title", "Connect to this host manually")
ORVANE_ADVANCED_TEXT(confirmConnectMessage, "com.orvane.advanced.confirmation.connect.message",
                     "You will stay connected to this host until you connect to another host, refresh the list, reconnect "
                     "the drive or your network status changes")
ORVANE_ADVANCED_TEXT(confirmConnectOption, "com.orvane.advanced.confirmation.connect.option", "Don\u2019t show this message again")
ORVANE_ADVANCED_TEXT(noConnectedFolders, "com.orvane.advanced.label.noConnectedFolders", "No connected folders to show")
ORVANE_ADVANCED_TEXT(openLocalFolder, "com.orvane.advanced.contextMenu.connectedFolders.openLocalFolder", "Open local folder")
ORVANE_ADVANCED_TEXT(openCloudFolder, "com.orvane.advanced.contextMenu.connectedFolders.openCloudFolder", "Open cloud folder")
ORVANE_ADVANCED_TEXT(disconnect, "com.orvane.advanced.contextMenu.connectedFolders.disconnect", "Disconnect")

ORVANE_ADVANCED_TEXT(chooseLocalFolder, "com.orvane.advanced.label.chooseLocalFolder", "Choose a local folder to connect")

#undef ORVANE_ADVANCED_TEXT


const std::string& AdvancedStrings::hostStatus(std::int64_t status)
{
    // The first call looks up all six texts, whichever status it was asked for. They must be
    // static because the method returns a reference, which would dangle if they were ordinary
    // locals.
    static const std::string available = localizedString(kTable, "com.orvane.advanced.status.available", "Available");
    static const std::string offline = localizedString(kTable, "com.orvane.advanced.status.offline", "Offline");
    static const std::string unreachable = localizedString(kTable, "com.orvane.advanced.status.unreachable", "Unreachable");
    static const std::string unhealthy = localizedString(kTable, "com.orvane.advanced.status.unhealthy", "Unhealthy");
    // This has a key of its own although its English text equals that of notApplicable(), so a
    // translation can word the two differently.
    static const std::string undetermined = localizedString(kTable, "com.orvane.advanced.status.undetermined", "N/A");
    static const std::string unsupported = localizedString(kTable, "com.orvane.advanced.status.unsupported", "Not Supported");
    // The status arrives as a plain integer, so values outside the listed cases are accepted and
    // need an answer.
    switch (status) {
    case 0: return available;
    case 1: return offline;
    case 2: return unreachable;
    case 3: return unhealthy;
    // The cases jump from 3 to 5: a status of 4 takes the default and reads "N/A", just as -1 or
    // 99 would.
    case 5: return unsupported;
    default: return undetermined;
    }
}

// The English entries place their arguments; a table's text that does not fit them falls back to these.
std::string AdvancedStrings::updated(const std::string& relativeTime)
{
    // The time is inserted as the caller worded it: "2 minutes ago" gives "Updated: 2 minutes ago"
    // in English. As the result is built anew each time, it can follow a time that keeps changing.
    return PositionalFormatter::localized(kTable, "com.orvane.advanced.label.updated", "Updated: %1$@", {relativeTime});
}

std::string AdvancedStrings::milliseconds(std::int64_t value)
{
    // The argument is passed as a number to match %d, unlike the text arguments that %1$@ takes in
    // the other formats. A value of 42 gives "42 ms"; no range is checked here.
    return PositionalFormatter::localized(kTable, "com.orvane.advanced.label.miliseconds", "%d ms", {value});
}

std::string AdvancedStrings::unsupportedTooltipDescription(const std::string& version)
{
    // The version is the lowest one named to the user and goes in unparsed, so "5.2" ends the
    // English sentence with "to 5.2 or newer".
    return PositionalFormatter::localized(kTable, "com.orvane.advanced.status.unsupported.tooltip.description",
                                          "In order to connect please upgrade your Hybrid device version to %1$@ or newer", {version});
}

std::string AdvancedStrings::connectionBetween(const std::string& localPath, const std::string& cloudPath)
{
    // The order of the list is fixed by the placeholders' numbers: the local path is argument 1
    // and the cloud path argument 2. A translation may name the cloud path first by putting %2$@
    // before %1$@, with no change here; swapping the list would swap the paths in every language.
    return PositionalFormatter::localized(kTable, "com.orvane.advanced.label.connectionBetween", "%1$@ (connected to %2$@)",
                                          {localPath, cloudPath});
}
