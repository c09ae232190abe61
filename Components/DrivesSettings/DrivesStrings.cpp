/*
 * Looks up the drives page's wording by key, with the English text in the code as the fallback.
 * Fixed texts sit in function-local statics and go out by reference, so a caller can hold the
 * reference until static destruction at exit; texts that carry a host name, a drive name or a file
 * count are built anew and returned by value. Nothing here decides which text applies:
 * DrivesViewModel chooses among the confirmations from the mount state and the count of unsynced
 * files.
 */
#include "Components/DrivesSettings/DrivesStrings.h"

#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

// The English entries write the arguments as positional placeholders, so a missing table entry still
// shows the drive name and the count.

const std::string& DrivesStrings::title()
{
    // The first call settles the wording, so a language change while the process runs does not
    // reach a text already fetched. C++ initialises a function-local static once even when several
    // threads make the first call together, which is why no lock is needed.
    static const std::string text = localizedString(kTable, "com.orvane.drives.labels.title", "Manage Drives");
    return text;
}

const std::string& DrivesStrings::navigationTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.labels.navigationTitle", "Drives");
    return text;
}

const std::string& DrivesStrings::addDrive()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.buttons.addDrive", "Add Drive");
    return text;
}

const std::string& DrivesStrings::statusDisconnected()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.status.disconnected", "Disconnected");
    return text;
}

const std::string& DrivesStrings::statusConnected()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.status.connected", "Connected");
    return text;
}

// The key says vortiq while the English text says "Hybrid", so trace this status by its key rather
// than by the words on screen.
const std::string& DrivesStrings::statusVortiqConnected()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.status.vortiqConnected", "Hybrid Connected");
    return text;
}

const std::string& DrivesStrings::statusVortiqOffline()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.status.vortiqOffline", "Hybrid Offline");
    return text;
}

const std::string& DrivesStrings::statusConnecting()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.status.connecting", "Connecting...");
    return text;
}

const std::string& DrivesStrings::statusDisconnecting()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.status.disconnecting", "Disconnecting...");
    return text;
}

const std::string& DrivesStrings::contextMenuOpen()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.contextMenu.open", "Open Folder");
    return text;
}

const std::string& DrivesStrings::contextMenuConfigure()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.contextMenu.configure", "Configure");
    return text;
}

const std::string& DrivesStrings::contextMenuDisconnect()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.contextMenu.disconnect", "Disconnect");
    return text;
}

const std::string& DrivesStrings::contextMenuConnect()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.contextMenu.connect", "Connect");
    return text;
}

const std::string& DrivesStrings::contextMenuRemove()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.contextMenu.remove", "Remove");
    return text;
}

const std::string& DrivesStrings::contextMenuAdvanced()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.contextMenu.advanced", "Advanced...");
    return text;
}

// Shared by the three removal messages (not mounted, mounted with nothing pending, mounted with
// uploads pending), so the title has to stay true for each of them.
const std::string& DrivesStrings::removeTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.confirmation.remove.title", "Remove Drive");
    return text;
}

// Used when the drive is not mounted. Unsynced files are not counted in that case, so this text
// must not say anything about uploads.
const std::string& DrivesStrings::removeMessage()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.confirmation.remove.message", "You won't be able to access your files once your drive is removed.");
    return text;
}

// Shown only together with disconnectMessage and a count above zero, so it can state the pending
// files as a fact.
const std::string& DrivesStrings::disconnectTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.confirmation.disconnect.title", "Files still pending");
    return text;
}

const std::string& DrivesStrings::configureTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.confirmation.configure.title", "Configure Drive");
    return text;
}

// Asked only for a mounted drive, which is then unmounted before its configuration opens; that is
// the disconnection announced here.
const std::string& DrivesStrings::configureMessage()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.confirmation.configure.message", "Your drive will be disconnected while it's being configured.");
    return text;
}

// Quotes the caption that forceEjectButton supplies, so a change to either wording has to be
// matched in the other, in each language.
const std::string& DrivesStrings::forceEjectInfo()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.alert.force.info", "To eject the disk immediately, click the Force Eject button.");
    return text;
}

const std::string& DrivesStrings::forceEjectButton()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.alert.force.eject", "Force Eject...");
    return text;
}

const std::string& DrivesStrings::syncDisabledError()
{
    static const std::string text = localizedString(kTable, "com.orvane.drives.errors.syncDisabled", "Enable sync to remove a drive");
    return text;
}

std::string DrivesStrings::statusVortiqConnectedTooltip(const std::string& hostName)
{
    return PositionalFormatter::localized(kTable, "com.orvane.drives.status.vortiqConnected.tooltip",
        "Connected to %1$@", {hostName});
}

std::string DrivesStrings::statusVortiqOfflineTooltip(const std::string& hostName)
{
    return PositionalFormatter::localized(kTable, "com.orvane.drives.status.vortiqOffline.tooltip",
        "You are currently offline but might still be able to access content from %1$@", {hostName});
}

// The mounted case with a count below 1; from 1 upwards removeUploadsMessage takes its place.
std::string DrivesStrings::removeConnectedMessage(const std::string& driveName)
{
    return PositionalFormatter::localized(kTable, "com.orvane.drives.confirmation.removeConnected.message",
        "You will no longer be able to access '%1$@' once you remove this drive.", {driveName});
}

std::string DrivesStrings::removeUploadsMessage(std::int64_t unsyncedFiles, const std::string& driveName)
{
    // The position in the list binds each value: %1$d takes the integer and %2$@ the name, so 3
    // and "Work" give "You have 3 file / files pending upload that will be moved to desktop if you
    // remove 'Work'." A translation can put the name first, but swapping the list elements would
    // hand a string to %1$d.
    return PositionalFormatter::localized(kTable, "com.orvane.drives.confirmation.removeUploads.message",
        "You have %1$d file / files pending upload that will be moved to desktop if you remove '%2$@'.", {unsyncedFiles, driveName});
}

// The wording "file / files" covers a count of 1 as well as larger ones without a plural rule.
// Zero does not get here, because the drive is then disconnected without a question.
std::string DrivesStrings::disconnectMessage(std::int64_t unsyncedFiles, const std::string& driveName)
{
    return PositionalFormatter::localized(kTable, "com.orvane.drives.confirmation.disconnect.message",
        "If you disconnect, %1$d file / files will resume syncing when you reconnect '%2$@'.", {unsyncedFiles, driveName});
}

std::string DrivesStrings::forceEjectMessage(const std::string& driveName)
{
    return PositionalFormatter::localized(kTable, "com.orvane.drives.alert.force.message",
        "The disk %1$@ wasn't ejected because one or more programs may be using it.", {driveName});
}

const std::string& DrivesStrings::addDriveSyncDisabledError()
{
    // The table is spelled out because this key belongs to "Login"; with kTable it would be looked
    // up among the wrong entries.
    static const std::string text = localizedString("Login", "com.orvane.login.errors.syncDisabled", "Enable sync to add a drive");
    return text;
}

const std::string& DrivesStrings::noDrivesAdded()
{
    static const std::string text = localizedString("Widget", "com.orvane.widget.status.noDrivesAdded", "No drives added");
    return text;
}
