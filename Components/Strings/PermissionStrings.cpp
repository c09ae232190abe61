/*
 * Supplies the wording for refused operations in two ways. Texts without arguments sit in
 * function-local statics and are returned by reference, while texts that name a file, a person or
 * an action are built at each call by PositionalFormatter::localized and returned by value.
 * Sentences that mention the operation first get its word from actionWord(), a separate lookup in
 * the same table, and then place it like any other argument. A raw number from a caller should
 * pass through actionFromRawValue() before it is used as an Action.
 */
#include "Components/Strings/PermissionStrings.h"

#include "Components/Strings/PositionalFormatter.h"
#include "Components/Strings/FixedText.h"
#include "Platform/Localization/LocalizedStrings.h"

// The English entries place every argument; the table's defaults for the translators mark them with X
// or name them with tokens, which no formatter reads.

std::optional<PermissionStrings::Action> PermissionStrings::actionFromRawValue(int rawValue)
{
    // The bounds are the first and last enumerators of Action, which run from 0 to 5 without gaps.
    // A new action needs the upper bound raised as well, or its raw value is turned away here: 5
    // gives edit, 6 gives nullopt.
    if (rawValue < 0 || rawValue > 5)
        return std::nullopt;
    return static_cast<Action>(rawValue);
}

// The word is put into the middle of other sentences, so it is lower case and each translation has
// to fit every sentence that places it.
std::string PermissionStrings::actionWord(Action action)
{
    switch (action) {
    case Action::rename:
        return localizedString(kTable, "com.orvane.permission.alert.file.locked.rename", "rename");
    case Action::move:
        return localizedString(kTable, "com.orvane.permission.alert.file.locked.move", "move");
    case Action::open:
        return localizedString(kTable, "com.orvane.permission.alert.file.locked.open", "open");
    // The enumerator is called remove because "delete" is a reserved word in C++; the key and the
    // shown word are both "delete".
    case Action::remove:
        return localizedString(kTable, "com.orvane.permission.alert.file.locked.delete", "delete");
    case Action::create:
        return localizedString(kTable, "com.orvane.permission.alert.file.locked.create", "create");
    case Action::edit:
        return localizedString(kTable, "com.orvane.permission.alert.file.locked.edit", "edit");
    }
    // Reached only when the value is none of the enumerators, which a cast can produce. The empty
    // word still counts as a text argument, so the sentence around it is formatted with a gap and
    // no error.
    return {};
}

const std::string& PermissionStrings::unlockFile()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.file.unlock",
                                                    "You have locked this file. To perform this action first unlock it.");
    return text.value();
}

const std::string& PermissionStrings::fileOpenReadOnly()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.file.open.readOnly",
                                                    "It will open as read-only.");
    return text.value();
}

const std::string& PermissionStrings::itemNameCannotContain()
{
    // The backslash and the double quote are escaped for the compiler only; the text itself shows
    // each of them once. It also ends with a space after the last listed character.
    static const FixedText text(kTable, "com.orvane.permission.alert.item.name.cannotContain",
                                                    "Remove leading or trailing spaces, trailing periods, control characters, multibyte unicode characters, or * ? / \\ : < > \" | ");
    return text.value();
}

const std::string& PermissionStrings::lackPermission()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.lackPermission",
                                                    "Contact admin or folder owner for permission.");
    return text.value();
}

const std::string& PermissionStrings::cannotMoveFolder()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.move.folder.failed.message",
                                                    "You can't move this folder");
    return text.value();
}

const std::string& PermissionStrings::cannotMoveBetweenFolders()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.move.betweenFolders.failed.message",
                                                    "You can’t move content between these folders");
    return text.value();
}

// The longer explanation to the headline from cannotMoveBetweenFolders(): the two keys differ only
// in their last part, "message" and "description".
const std::string& PermissionStrings::cannotMoveBetweenFoldersDescription()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.move.betweenFolders.failed.description",
                                                    "Files can only be moved between folders synced for offline access and between online folders. Copy the files instead.");
    return text.value();
}

// A variant of the explanation above for a folder excluded from sync, with its own key because the
// advice differs: use the Web UI instead of copying.
const std::string& PermissionStrings::cannotMoveExcludedFolderBetweenFoldersDescription()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.move.excludedFolder.betweenFolders.failed.description",
                                                    "This folder can only be moved to an offline folder in the Desktop App because it was excluded from sync. Use the Web UI to move the folder instead.");
    return text.value();
}

const std::string& PermissionStrings::noAccessTokenFound()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.accessToken.notFound",
                                                    "No access token found in Keychain.");
    return text.value();
}

const std::string& PermissionStrings::itemIsNotYetAvailable()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.item.notAvailable",
                                                    "This file or folder isn't available yet.");
    return text.value();
}

const std::string& PermissionStrings::fileLinkSharingDisabled()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.file.sharing.disabled",
                                                    "File link sharing is disabled for this account.");
    return text.value();
}

const std::string& PermissionStrings::folderLinkSharingDisabled()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.folder.sharing.disabled",
                                                    "Folder link sharing is disabled for this account.");
    return text.value();
}

const std::string& PermissionStrings::fileLinkSharingMultipleRecipients()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.file.sharing.multipleRecipients",
                                                    "Your account requires file link to have specific recipients. Please use 'Share' to create links.");
    return text.value();
}

const std::string& PermissionStrings::folderLinkSharingMultipleRecipients()
{
    static const FixedText text(kTable, "com.orvane.permission.alert.folder.sharing.multipleRecipients",
                                                    "Your account requires folder link to have specific recipients. Please use 'Share' to create links.");
    return text.value();
}

std::string PermissionStrings::fileLockedWithFilename(const std::optional<std::string>& fileName, Action action)
{
    // Only a missing name takes this branch. An empty string is still a name and leads to the text
    // below with nothing between the quotes.
    if (!fileName)
        return localizedString(kTable, "com.orvane.permission.alert.file.locked", "File is locked by another user.");
    // The action comes first and the file name second, matching %1 and %2: rename with "a.txt"
    // gives "Cannot rename file 'a.txt'." A translation may swap the two places, but it has to use
    // both.
    return PositionalFormatter::localized(kTable, "com.orvane.permission.alert.file.withPath.locked",
                                          "Cannot %1$@ file '%2$@'.", {actionWord(action), *fileName});
}

std::string PermissionStrings::fileLockedByFilename(const std::string& fileName, const std::string& firstName,
                                                    const std::string& lastName)
{
    // First and last name are separate arguments, so a translation can put the last name first by
    // writing %3$@ before %2$@. No action is mentioned here, unlike in the other texts about a
    // lock holder.
    return PositionalFormatter::localized(kTable, "com.orvane.permission.alert.file.withPath.lockedByGeneric",
                                          "'%1$@' is locked by '%2$@ %3$@'.", {fileName, firstName, lastName});
}

std::string PermissionStrings::fileLockedByUserFirstName(const std::string& firstName, const std::string& lastName,
                                                         Action action)
{
    // The adjacent literals are joined into one string, so the space at the end of each line is
    // needed to keep the words apart. The list order fixes the numbers: first name 1, last name 2,
    // action word 3.
    return PositionalFormatter::localized(
        kTable, "com.orvane.permission.alert.file.withPath.lockedBy",
        "File is locked by %1$@ %2$@. If you want to %3$@ it please contact user who locked the file, folder owner or an "
        "administrator.",
        {firstName, lastName, actionWord(action)});
}

std::string PermissionStrings::fileLockedWithColaborationByUserFirstName(const std::string& firstName,
                                                                         const std::string& lastName, Action action)
{
    // Takes the same three arguments in the same order as the text above, under a key of its own.
    // The 5 minutes are part of the wording and not an argument, so another duration means
    // changing the default here, the one in fileLockedSelfColabByAction() and their translations.
    return PositionalFormatter::localized(
        kTable, "com.orvane.permission.alert.file.withPath.colabLockedBy",
        "File is being co-edited by %1$@ %2$@. You will be unable to %3$@ it for up to 5 minutes before the co-editing "
        "session has ended.",
        {firstName, lastName, actionWord(action)});
}

std::string PermissionStrings::fileLockedSelfColabByAction(Action action)
{
    // The user is the lock holder here, so no name is placed and the action word becomes argument
    // 1, not 3 as in the two texts above.
    return PositionalFormatter::localized(
        kTable, "com.orvane.permission.alert.file.withPath.lockedByYourself",
        "You have already started co-editing this file. You will be unable to %1$@ it for up to 5 minutes before the "
        "co-editing session has ended.",
        {actionWord(action)});
}

std::string PermissionStrings::folderExistsOnCloudForFilename(const std::string& folderName)
{
    // The key lies in the "file.withPath" group although the argument is a folder name;
    // translations are found by this exact key.
    return PositionalFormatter::localized(
        kTable, "com.orvane.permission.alert.file.withPath.existsOnCloud",
        "The Desktop App is currently offline. Folder '%1$@' already exists in the cloud. Please choose a different "
        "folder name.",
        {folderName});
}
