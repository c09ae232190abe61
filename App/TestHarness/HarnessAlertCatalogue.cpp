/*
 * Builds the list of alerts that the test harness can show, each as a group name, a label and a
 * ready message. The texts come from the application's own string functions and alert factories,
 * filled with fixed mock paths, owners and counts, so an entry follows a change made to those
 * texts. Small helpers in the unnamed namespace build the recurring kinds of alert, and alerts()
 * calls them group by group. groups() lists the group names separately, in the same order, so the
 * two have to be changed together.
 */
#include "App/TestHarness/HarnessAlertCatalogue.h"

#include <map>
#include <optional>

#include "Common/CloudPath/CloudPath.h"
#include "Common/FileManager/DKByteCountFormatter.h"
#include "Common/Uploads/UploadStrings.h"
#include "Components/Alerts/OVAlertsFactory.h"
#include "Components/DriveOperationCoordinators/DKApplicationLifecycleHandler.h"
#include "Components/OpenFileManager/Texts/ThirdPartyApplicationsStrings.h"
#include "Components/Strings/CreateStrings.h"
#include "Components/Strings/DownloadStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/Strings/KernelExtensionStrings.h"
#include "Components/Strings/ListingStrings.h"
#include "Components/Strings/MoveAlertStrings.h"
#include "Components/Strings/PermissionStrings.h"
#include "Components/Strings/SavingStrings.h"
#include "Modules/Networking/URLLoading/URLRequest.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "Services/UIActionService/Links/UIActionLocalizedErrorFactory.h"
#include "Services/UIActionService/Strings/FinderExtensionStrings.h"

namespace {

using Action = PermissionStrings::Action;

// The mock values every walk uses.
constexpr const char* kFolderPath = "some/mockedParentFolder/mockedFolderName";
constexpr const char* kFilePath = "some/mockedParentFolder/mockedFileName";
// Used by the two "Unable to move item" entries; the other entries about moving take kFilePath.
constexpr const char* kItemPath = "some/mockedParentFolder/mockedItemName";
// kFilePath with a leading slash, for the uploader and downloader entries.
constexpr const char* kAbsoluteFilePath = "/some/mockedParentFolder/mockedFileName";
// Takes the place of a specific error description as the second text of an alert, in the entries
// that show a failure with its own explanation.
constexpr const char* kMockDescription = "<mocked description>";
// Serves both as the URL of the mock response and as the URL argument of the localized errors
// built from it, so the two agree.
constexpr const char* kMockURL = "http://www.example.com";

// Only the two names an alert can show; lockedAlert turns them into the OVFileLockOwner that the
// alerts factory takes.
struct LockOwner {
    std::string firstName;
    std::string lastName;
};
const LockOwner kOwnerA{"Ann", "Lee"};
// Used by the "removing item" group alone; the other entries that name an owner take kOwnerA.
const LockOwner kOwnerB{"mockedName", "mockedSurname"};

// The first "X" of a default text filled with the value (the offline-folders texts mark their one
// argument so).
std::string fillX(std::string text, const std::string& value)
{
    // Only the first capital X is replaced, and the inserted value is not searched again, so a
    // value that itself holds an X is kept as it is. A text without an X comes back unchanged. For
    // example, "Would you like to remove X folder" with "mockedFolderName" becomes "Would you like
    // to remove mockedFolderName folder".
    if (auto at = text.find('X'); at != std::string::npos)
        text.replace(at, 1, value);
    return text;
}

// The base alert: the two texts and one "OK" button, informational.
MessageProvider alert(const std::string& message, const std::string& information)
{
    return OVAlertsFactory().alertWithMessage(message, information);
}

// Replaces the whole button list instead of adding to it, so the "OK" button that alert() gives is
// gone afterwards. The provider is taken by value and moved out again, which lets calls be nested
// around alert().
MessageProvider withButtons(MessageProvider provider, std::vector<AlertButton> buttons)
{
    provider.buttons = std::move(buttons);
    return provider;
}

// A locked file refused for the action, as the alerts factory builds it for the daemon's refusals.
MessageProvider lockedAlert(const std::string& path, const std::optional<LockOwner>& owner, bool collaborationActive, Action action)
{
    // Stays empty when no owner is given, so the factory can tell a lock without a known owner
    // from one whose owner has a name. Only the two names are filled from the mock owner.
    std::optional<OVFileLockOwner> lockOwner;
    if (owner)
        lockOwner = OVFileLockOwner{"", owner->firstName, owner->lastName, std::nullopt};
    const OVAlertsFactory factory;
    // Each action has its own factory method because the texts differ by what was refused.
    // Action::move has no case of its own and reaches the default branch, as would a new action:
    // one that needs another text has to get a case here first, or it silently shows the alert of
    // a move.
    switch (action) {
    case Action::create:
        return factory.createFileAlertForLockedFileAtPath(path, lockOwner, collaborationActive);
    case Action::rename:
        return factory.renameAlertFileLockedAtPath(path, lockOwner, collaborationActive);
    case Action::remove:
        return factory.removeItemAlertFileLockedAtPath(path, lockOwner, collaborationActive);
    case Action::open:
        return factory.openFileAlertForLockedFileAtPath(path, lockOwner, collaborationActive);
    default:  // the catalogue's other locked alerts are those of a move
        return factory.moveItemAlertFileLockedWithPath(path, false, lockOwner, collaborationActive);
    }
}

// Gives the title of a failed rename or move. Only the last component of the path goes into the
// text: for kFilePath that is "mockedFileName", not the folders before it.
std::string moveOrRename(const std::string& path, bool rename)
{
    return rename ? RenameAlertStrings::itemRenameFailedForFilename(CloudPath::lastComponent(path))
                  : MoveAlertStrings::itemMoveFailedForFilename(CloudPath::lastComponent(path));
}

// Takes the number of unsynced files by drive name and leaves the choice of the text to the
// application's lifecycle handler, so the harness shows the same alert as a real quit with these
// numbers.
MessageProvider quitAlert(const std::map<std::string, std::uint64_t>& unsyncedByDrive)
{
    return DKApplicationLifecycleHandler::quitAlert(unsyncedByDrive);
}

// The offline folders' alert texts (table "OfflineFolders").
std::string offlineText(const char* key, const char* english)
{
    // The callers pass the key without its common prefix: "alert.closeOpenedFiles" is looked up as
    // "com.orvane.offlineFolders.alert.closeOpenedFiles". The English text goes along as the
    // default for the lookup.
    return localizedString("OfflineFolders", std::string("com.orvane.offlineFolders.") + key, english);
}

// Both variants share the title and the three buttons; connected selects the second text and is
// also passed with the merge button.
MessageProvider folderClash(const std::string& folderName, bool connected)
{
    // The folder name fills the X of the chosen text. With "mockedFolderName" and connected false,
    // the default text begins "This destination already contains mockedFolderName folder." and
    // goes on to offer merging or keeping both; with connected true it says that the folders can
    // only be kept separately.
    auto provider = alert(offlineText("alert.title.folder.exists", "Folder already exists in Orvane"),
                          connected ? fillX(offlineText("alert.info.folder.connected",
                                                        "This destination already contains X folder that is connected to Orvane. You "
                                                        "still can only keep both folders separately."),
                                            folderName)
                                    : fillX(offlineText("alert.info.folder.exists",
                                                        "This destination already contains X folder. Do you want to merge the content "
                                                        "in one folder or keep both folders?"),
                                            folderName));
    // The order here is the order of the buttons in the provider: keep both, merge, cancel. Only
    // merge gets a second value, which is true exactly when the destination folder is already
    // connected, the case whose text rules out merging. The other two leave that field at its
    // default.
    return withButtons(std::move(provider),
                       {{GenericStrings::keepBoth()}, {GenericStrings::merge(), connected}, {GenericStrings::cancel()}});
}

// Shows a message of the offline service as the title. An empty message would leave the alert
// without a title, so the text for an unknown error takes its place.
MessageProvider offlineServiceAlert(const std::string& message)
{
    return alert(message.empty() ? offlineText("alert.unknownErrorOccurred", "Unknown error occurred.") : message, "");
}

// Starts from the common informational alert and then raises its style to critical and attaches an
// error, since alert() sets neither. It is the one entry of the catalogue whose helper does this.
MessageProvider kernelExtensionAlert()
{
    auto provider = alert(OVLocalizedKernelExtensionStrings::failureDescription(), OVLocalizedKernelExtensionStrings::recoverySuggestion());
    provider.alertStyle = MessageProvider::AlertStyle::critical;
    // The error repeats the texts of the alert under the keys of a Cocoa error: the description is
    // both the error's message and its localized description, and the recovery suggestion is the
    // same string as the alert's second text. The failure reason is found only here, not in the
    // two texts of the alert.
    provider.error = Error::make("NSOVDVersionMismatchErrorDomain", -57, OVLocalizedKernelExtensionStrings::failureDescription(),
                                 {{Error::kLocalizedDescriptionKey, OVLocalizedKernelExtensionStrings::failureDescription()},
                                  {"NSLocalizedFailureReason", OVLocalizedKernelExtensionStrings::failureReason()},
                                  {"NSLocalizedRecoverySuggestion", OVLocalizedKernelExtensionStrings::recoverySuggestion()}});
    return provider;
}

// A failed answer for the localized error factory, with status 400, the HTTP code for a bad
// request. Only the URL and the status are set; the remaining fields keep their defaults.
URLResponse mockResponse()
{
    URLResponse response;
    response.url = kMockURL;
    response.statusCode = 400;
    return response;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& HarnessAlertCatalogue::groups()
{
    // The names have to match, letter for letter, the values that alerts() assigns to its group
    // variable: an entry whose group is spelled differently would belong to no name in this list.
    // The order is that of the assignments in alerts().
    static const std::vector<std::string> kGroups = {
        "context menu",       "listing",       "creating directory", "creating file", "delete manager", "move item",
        "opening file",       "releasing file", "removing directory", "removing item", "renaming",       "fuse",
        "quit",               "uploader",      "downloader",         "mounting",      "offline",        "connected folders",
        "share",              "view in cloud", "partner integrations", "G Suite error"};
    return kGroups;
}

// Builds a new list on each call and hands it to the caller by value, unlike groups(). Entries
// keep the order in which they are added, so those of one group stand next to each other.
std::vector<HarnessAlert> HarnessAlertCatalogue::alerts()
{
    std::vector<HarnessAlert> all;
    // The group of the entries that follow. Every block below sets it before its first add; a
    // block that forgot to would put its entries into the group before it.
    std::string group;
    // Captures by reference, so it reads the value that group has at the moment of the call and
    // copies it into the entry; a later assignment does not touch the entries already added.
    auto add = [&](std::string label, MessageProvider message) { all.push_back({group, std::move(label), std::move(message)}); };
    // These texts are used all through the function. Binding them to const references works
    // whether the functions return a reference or a value, since a returned temporary then lives
    // as long as the reference.
    const auto& tryLater = GenericStrings::pleaseTryAgainLater();
    const auto& notYetAvailable = PermissionStrings::itemIsNotYetAvailable();
    const auto share = FinderExtensionStrings::failedToViewLinkOptions();
    const auto preview = FinderExtensionStrings::failedToGeneratePreview();
    const auto partner = FinderExtensionStrings::failedToOpenViaPartnerApp();
    // Stands for a lock whose owner is not known. Passed through the owner lambda below, it
    // becomes an empty optional.
    const LockOwner* none = nullptr;
    // Turns a pointer into the optional that lockedAlert takes: null gives an empty one, anything
    // else a copy of the owner. Entries with a known owner pass kOwnerA or kOwnerB directly, which
    // convert to the optional by themselves.
    auto owner = [](const LockOwner* who) { return who ? std::optional<LockOwner>(*who) : std::nullopt; };

    group = "context menu";
    add("Unable to share - please try again later", alert(share, tryLater));
    add("Unable to share - item isn't available yet", alert(share, notYetAvailable));
    add("Unable to view in cloud - please try again later", alert(preview, tryLater));
    add("Unable to view in cloud - item isn't available yet", alert(preview, notYetAvailable));
    add("Partner application failed to open files - please try again later", alert(partner, tryLater));

    group = "listing";
    add("Unable to list directory",
        alert(ListingStrings::unableToListDirectoryWithFolderName(CloudPath::lastComponent("Shared/mockedFolderName")),
              kMockDescription));

    group = "creating directory";
    add("Unable to create folder - invalid name",
        alert(CreateStrings::itemCreateFailedForFilename(CloudPath::lastComponent(kFolderPath)),
              PermissionStrings::itemNameCannotContain()));
    // This text names two things, the new item and the folder it was to be created in, so the path
    // is split twice: for kFolderPath the names are "mockedFolderName" and "mockedParentFolder".
    add("Unable to create folder - contact admin",
        alert(CreateStrings::itemUnableToCreateWithItemName(CloudPath::lastComponent(kFolderPath),
                                                            CloudPath::lastComponent(CloudPath::parent(kFolderPath))),
              PermissionStrings::lackPermission()));
    // Uses a path of its own directly under "/Private" instead of kFolderPath, because the name of
    // the parent folder appears in the title and has to fit the explanation about Private.
    add("Unable to create folder - can't create in private",
        alert(CreateStrings::itemUnableToCreateWithItemName(
                  "mockedFolderName", CloudPath::lastComponent(CloudPath::parent("/Private/mockedFolderName"))),
              CreateStrings::folderUnableToCreateInPrivate()));
    // The second text is put together from a full sentence and the advice to try again later, with
    // a space between them; the title alone does not name the parent folder.
    add("Unable to create folder - please try again later",
        alert(CreateStrings::itemCreateFailedForFilename(CloudPath::lastComponent(kFolderPath)),
              CreateStrings::itemUnableToCreateWithItemName(CloudPath::lastComponent(kFolderPath),
                                                            CloudPath::lastComponent(CloudPath::parent(kFolderPath))) +
                  " " + tryLater));
    add("Unable to create folder - specific description",
        alert(CreateStrings::itemCreateFailedForFilename(CloudPath::lastComponent(kFolderPath)), kMockDescription));

    group = "creating file";
    add("Unable to create file - invalid name",
        alert(CreateStrings::itemCreateFailedForFilename(CloudPath::lastComponent(kFilePath)),
              PermissionStrings::itemNameCannotContain()));
    add("Unable to create file - contact admin",
        alert(CreateStrings::itemUnableToCreateWithItemName(CloudPath::lastComponent(kFilePath),
                                                            CloudPath::lastComponent(CloudPath::parent(kFilePath))),
              PermissionStrings::lackPermission()));
    // The three locked variants recur in several groups: no owner and no collaboration, a named
    // owner, and no owner with collaboration active. The two arguments after the path select
    // between them, and the last one the refused action.
    add("File is locked - open in read-only", lockedAlert(kFilePath, owner(none), false, Action::create));
    add("File is locked by other user - open in read-only", lockedAlert(kFilePath, kOwnerA, false, Action::create));
    add("File is locked by the user - unlock file ", lockedAlert(kFilePath, owner(none), true, Action::create));

    group = "delete manager";
    add("Unable to delete folder",
        alert(RemovalAlertStrings::itemDeleteFailedWithName(CloudPath::lastComponent(kFolderPath)), kMockDescription));
    add("Unable to delete file",
        alert(RemovalAlertStrings::itemDeleteFailedWithName(CloudPath::lastComponent(kFilePath)), kMockDescription));
    // One row of the table below. The folders come before the files, as in the call of
    // itemsUnableToDelete, while the labels name the files first: "Unable to delete two files and
    // one folder" is the row 1, 2.
    struct Counted {
        const char* label;
        int folders;
        int files;
    };
    // The counts 1, 2, 3, 5 and 10 stand for the forms that the labels call one, two, few, many
    // and other number of. They are run for files alone, for folders alone, for files with one
    // folder and for one file with several folders. The last row has neither and shows the text
    // for two zero counts.
    for (const auto& counted : std::initializer_list<Counted>{
             {"Unable to delete one file", 0, 1},
             {"Unable to delete two files", 0, 2},
             {"Unable to delete few files", 0, 3},
             {"Unable to delete many files", 0, 5},
             {"Unable to delete other number of files", 0, 10},
             {"Unable to delete one folder", 1, 0},
             {"Unable to delete two folders", 2, 0},
             {"Unable to delete few folders", 3, 0},
             {"Unable to delete many folders", 5, 0},
             {"Unable to delete other number of folders", 10, 0},
             {"Unable to delete one file and one folder", 1, 1},
             {"Unable to delete two files and one folder", 1, 2},
             {"Unable to delete few files and one folder", 1, 3},
             {"Unable to delete many files and one folder", 1, 5},
             {"Unable to delete other number of files and one folder", 1, 10},
             {"Unable to delete one file and two folders", 2, 1},
             {"Unable to delete one file and few folders", 3, 1},
             {"Unable to delete one file and many folders", 5, 1},
             {"Unable to delete one file and other number of folders", 10, 1},
             {"Unable to delete", 0, 0},
         })
        add(counted.label, alert(RemovalAlertStrings::itemsUnableToDelete(counted.folders, counted.files), tryLater));

    // Some entries here have the same texts and differ only in their label, such as those for
    // saving a file and for uploading, which both use the upload title with the missing
    // permission.
    group = "move item";
    add("Unable to save file - contact admin",
        alert(UploadStrings::itemUploadFailedForFilename(CloudPath::lastComponent(kFilePath)),
              PermissionStrings::lackPermission()));
    // The flag of moveOrRename selects the title: true for a rename, false for a move. The second
    // text is chosen separately, so each title is shown with several explanations.
    add("Unable to rename item - please try again", alert(moveOrRename(kFilePath, true), tryLater));
    add("Unable to rename item - mocked description", alert(moveOrRename(kFilePath, true), kMockDescription));
    add("Unable to move item - please try again", alert(moveOrRename(kItemPath, false), tryLater));
    add("Unable to move item - mocked description", alert(moveOrRename(kItemPath, false), kMockDescription));
    add("Unable to upload - contact admin",
        alert(UploadStrings::itemUploadFailedForFilename(CloudPath::lastComponent(kFilePath)),
              PermissionStrings::lackPermission()));
    add("Unable to save - contact admin",
        alert(SavingStrings::saveFailedForFilename(CloudPath::lastComponent(kFilePath)),
              PermissionStrings::lackPermission()));
    add("Unable to rename - rename locked", lockedAlert(kFilePath, owner(none), false, Action::rename));
    add("Unable to rename - rename locked by other user", lockedAlert(kFilePath, kOwnerA, false, Action::rename));
    add("Unable to rename - rename locked by the user", lockedAlert(kFilePath, owner(none), true, Action::rename));
    add("Unable to rename - contact admin", alert(moveOrRename(kFilePath, true), PermissionStrings::lackPermission()));
    add("Unable to rename - invalid name", alert(moveOrRename(kFilePath, true), PermissionStrings::itemNameCannotContain()));
    add("Unable to move - move locked", lockedAlert(kFilePath, owner(none), false, Action::move));
    add("Unable to move - move locked by other user", lockedAlert(kFilePath, kOwnerA, false, Action::move));
    add("Unable to move - move locked by the user", lockedAlert(kFilePath, kOwnerA, true, Action::move));
    add("Unable to move - contact admin", alert(moveOrRename(kFilePath, false), PermissionStrings::lackPermission()));
    add("Unable to move - invalid name", alert(moveOrRename(kFilePath, false), PermissionStrings::itemNameCannotContain()));

    group = "opening file";
    add("File is locked by X - open in read-only", lockedAlert(kFilePath, owner(none), false, Action::open));
    add("File is locked by other user - open in read-only", lockedAlert(kFilePath, kOwnerA, false, Action::open));
    add("File is locked by the user - open in read-only", lockedAlert(kFilePath, owner(none), true, Action::open));

    group = "releasing file";
    // Both entries give the same advice and differ in the title, which names the place where a
    // file cannot be created.
    add("Files can't be created in Private - choose another location",
        alert(CreateStrings::fileUnableToCreateInPrivate(), UploadStrings::chooseAnotherLocation()));
    add("Files can't be created in Shared - choose another location",
        alert(CreateStrings::fileUnableToCreateInShared(), UploadStrings::chooseAnotherLocation()));

    group = "removing directory";
    // The path ends in a slash, unlike kFolderPath, so this entry also takes lastComponent through
    // a path of that form.
    add("Unable to delete folder - contact admin",
        alert(RemovalAlertStrings::itemDeleteFailedWithName(
                  CloudPath::lastComponent("some/mockedParentFolder/mockedFolderName/")),
              PermissionStrings::lackPermission()));

    group = "removing item";
    // Again a path with a slash at the end, shared by all entries of this group. The locked alerts
    // hand it whole to the factory, while the permission entry takes its last component first.
    const std::string removedFile = "some/mockedParentFolder/mockedFileName/";
    add("Unable to delete file - contact admin",
        alert(RemovalAlertStrings::itemDeleteFailedWithName(CloudPath::lastComponent(removedFile)),
              PermissionStrings::lackPermission()));
    add("Unable to delete file - file is locked by another user", lockedAlert(removedFile, owner(none), false, Action::remove));
    add("Unable to delete file - file is locked by X", lockedAlert(removedFile, kOwnerB, false, Action::remove));
    add("Unable to delete file - file  is locked by the user", lockedAlert(removedFile, owner(none), true, Action::remove));

    group = "renaming";
    // The same three alerts as the locked renames in the "move item" group; the group and the
    // label are what tell the entries apart.
    add("Unable to rename item - file is locked", lockedAlert(kFilePath, owner(none), false, Action::rename));
    add("Unable to rename item - file is locked by another user", lockedAlert(kFilePath, kOwnerA, false, Action::rename));
    add("Unable to rename item - file is locked by the user", lockedAlert(kFilePath, owner(none), true, Action::rename));

    group = "fuse";
    add("Unable to update kext", kernelExtensionAlert());

    group = "quit";
    // An empty map: no drive has anything left to upload, so the alert is only about
    // disconnecting.
    add("Quit - will disconnect all drives", quitAlert({}));
    // The same counts as in the delete table, one for each plural form. The word goes into the
    // label and the number into the alert.
    const std::pair<const char*, std::uint64_t> plurals[] = {{"one", 1}, {"two", 2}, {"few", 3}, {"many", 5}, {"other number of", 10}};
    for (const auto& [form, count] : plurals) {
        // Only the label needs this English plural: 1 gives "Quit - one upload in drives" and 2
        // gives "Quit - two uploads in drives". The alert's own wording comes from quitAlert.
        auto uploads = std::string(count == 1 ? " upload" : " uploads");
        // Across drives: the total of two drives, one of which has none left.
        add(std::string("Quit - ") + form + uploads + " in drives", quitAlert({{"mockedDriveName", count}, {"mockedOtherDriveName", 0}}));
    }
    // The same counts once more with a single drive in the map, since the loop above always passes
    // two. The labels end in "in drive" here, which keeps them distinct from those of the first
    // loop.
    for (const auto& [form, count] : plurals) {
        auto uploads = std::string(count == 1 ? " upload" : " uploads");
        add(std::string("Quit - ") + form + uploads + " in drive", quitAlert({{"mockedDriveName", count}}));
    }

    group = "uploader";
    add("Conflict detected - file saved as X",
        alert(UploadStrings::conflictsInCloud(),
              UploadStrings::conflictSavedAsFilename(CloudPath::lastComponent(kAbsoluteFilePath))));

    group = "downloader";
    add("Unable to download X",
        alert(DownloadStrings::fileDownloadFailedWithFilename(CloudPath::lastComponent(kAbsoluteFilePath)), ""));

    group = "mounting";
    // Looked up directly because this text belongs to the "Drives" table; offlineText reads only
    // "OfflineFolders" and would add the wrong prefix to the key.
    add("Unable to connect drive - please try again",
        alert(localizedString("Drives", "com.orvane.drives.alert.connection.failed", "Unable to connect drive."), tryLater));

    group = "offline";
    add("Save your changes - save and close all open files",
        alert(offlineText("alert.closeOpenedFiles", "Save your changes."),
              offlineText("alert.loseProgress", "Please save and close all open files before removing offline access.")));
    add("Files can only be moved between - can't move files between these folders.",
        alert(PermissionStrings::cannotMoveBetweenFolders(), PermissionStrings::cannotMoveBetweenFoldersDescription()));
    add("This folder can't be moved in the Desktop App. Move the folder in the WebUI instead.",
        alert(PermissionStrings::cannotMoveFolder(), PermissionStrings::cannotMoveExcludedFolderBetweenFoldersDescription()));
    // The title and the explanation get their names from two different paths, so that a mix-up of
    // the two arguments would be visible: the title shows "path" and the explanation "excluded".
    add("The Desktop App is currently offline. Folder already exists in the cloud. Please choose a different folder name.",
        alert(MoveAlertStrings::itemMoveFailedForFilename(CloudPath::lastComponent("/mocked/path")),
              PermissionStrings::folderExistsOnCloudForFilename(CloudPath::lastComponent("/mocked/excluded"))));
    // The X of the title is the folder and the X of the message is the size limit, so each text is
    // filled on its own before the alert is built. The default title becomes "Folder path is a
    // large size folder", and the limit is 1024 bytes as written by the application's byte
    // formatter. The question needs two answers, so sync and cancel replace the single button.
    add("Your organization doesn't recommend syncing folders over X. Would you still like to sync this folder?",
        withButtons(
            alert(
                fillX(offlineText("alert.title.folder.isLarge", "Folder X is a large size folder"),
                      CloudPath::lastComponent("/mocked/path")),
                fillX(offlineText("alert.message.folder.isLarge",
                                  "Your organization doesn't recommend syncing folders over X. Would you still like to "
                                  "sync this folder?"),
                      DKByteCountFormatter::memoryStringFromByteCount(1024))),
            {{GenericStrings::sync()}, {GenericStrings::cancel()}}));
    add("Unknown error occurred.", offlineServiceAlert(""));
    // A message that is not empty reaches the title unchanged, which lets this entry show how an
    // alert displays a character outside ASCII; the escapes keep the source itself plain ASCII.
    add("Multibyte unicode characters error occurred.",
        offlineServiceAlert("Invalid cloud path. Multibyte unicode characters: /mocked/path/\xF0\x9F\xA4\xAA"));

    group = "connected folders";
    // The default title has no X, so only the second text is filled. The three buttons keep the
    // folder in the cloud, remove it or cancel, in this order.
    add("Remove cloud folder - Would you like to remove X folder from Orvane cloud?",
        withButtons(alert(offlineText("alert.title.folder.remove", "Remove cloud folder?"),
                          fillX(offlineText("alert.info.folder.remove",
                                            "Would you like to remove X folder from Orvane cloud? All the content in the local "
                                            "folder will remain unchanged."),
                                "mockedFolderName")),
                    {{GenericStrings::keepInCloud()}, {GenericStrings::remove()}, {GenericStrings::cancel()}}));
    // The two entries differ only in the flag, which changes the second text and the value passed
    // with the merge button.
    add("Folder already exists in Orvane - This destination already contains X folder.", folderClash("mockedFolderName", false));
    add("Folder already exists in Orvane - This destination already contains X folder that is connected to Orvane.",
        folderClash("mockedFolderName", true));

    // Has to stay a local of this function, declared before the lambda below, which captures it by
    // reference and passes its address to the error factory.
    const auto response = mockResponse();
    // Returns the second text for the last groups: the localized description of an error made for
    // the domain from the mock response. With tryAgain true it is the error that asks to try
    // again, with false the one for an item that is not available.
    auto description = [&](const char* domain, bool tryAgain) {
        return tryAgain ? UIActionLocalizedErrorFactory::localizedErrorPleaseTryAgain(domain, &response, kMockURL).localizedDescription()
                        : UIActionLocalizedErrorFactory::localizedErrorItemNotAvailable(domain, &response, kMockURL).localizedDescription();
    };
    group = "share";
    add("Unable to share - please try again", alert(share, description(UIActionLocalizedErrorFactory::kShareDomain, true)));
    add("Unable to share - save and close all open files", alert(share, description(UIActionLocalizedErrorFactory::kShareDomain, false)));

    group = "view in cloud";
    // The share domain is used here as well; only the title differs from the "share" group, so the
    // second texts are the same in both.
    add("Unable to view in cloud - please try again", alert(preview, description(UIActionLocalizedErrorFactory::kShareDomain, true)));
    add("Unable to view in cloud - save and close all open files",
        alert(preview, description(UIActionLocalizedErrorFactory::kShareDomain, false)));

    group = "partner integrations";
    // The one entry with the partner integration domain, and only in the variant that asks to try
    // again.
    add("Partner application failed to open - please try again",
        alert(partner, description(UIActionLocalizedErrorFactory::kPartnerIntegrationDomain, true)));

    group = "G Suite error";
    add("GSuits file failed to open", alert(ThirdPartyApplicationsStrings::invalidGSuiteFile(), ""));
    return all;
}
