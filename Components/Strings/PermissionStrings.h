// The permission table ("Permission"): the texts of refused operations on locked files and of missing
// rights. Fixed texts are read once (FixedText); texts with arguments at every call, through the
// positional formatter, with English entries that place every argument.
#pragma once

#include <optional>
#include <string>

// Stateless. Thread-safe: all methods.
class PermissionStrings {
public:
    static constexpr const char* kTable = "Permission";

    // The operation a lock prevents (raw values as the callers pass them).
    enum class Action : int { rename = 0, move = 1, open = 2, remove = 3, create = 4, edit = 5 };
    // None outside 0 to 5.
    static std::optional<Action> actionFromRawValue(int rawValue);
    // The action's word ("rename", ... "delete" for remove), looked up at every use.
    static std::string actionWord(Action action);

    static const std::string& unlockFile();
    static const std::string& fileOpenReadOnly();
    static const std::string& itemNameCannotContain();
    static const std::string& lackPermission();
    static const std::string& cannotMoveFolder();
    static const std::string& cannotMoveBetweenFolders();
    static const std::string& cannotMoveBetweenFoldersDescription();
    static const std::string& cannotMoveExcludedFolderBetweenFoldersDescription();
    static const std::string& noAccessTokenFound();
    static const std::string& itemIsNotYetAvailable();
    static const std::string& fileLinkSharingDisabled();
    static const std::string& folderLinkSharingDisabled();
    static const std::string& fileLinkSharingMultipleRecipients();
    static const std::string& folderLinkSharingMultipleRecipients();

    // Without a file name the name-less "File is locked by another user.", whatever the action.
    static std::string fileLockedWithFilename(const std::optional<std::string>& fileName, Action action);
    static std::string fileLockedByFilename(const std::string& fileName, const std::string& firstName,
                                            const std::string& lastName);
    static std::string fileLockedByUserFirstName(const std::string& firstName, const std::string& lastName, Action action);
    static std::string fileLockedWithColaborationByUserFirstName(const std::string& firstName, const std::string& lastName,
                                                                 Action action);
    static std::string fileLockedSelfColabByAction(Action action);
    static std::string folderExistsOnCloudForFilename(const std::string& folderName);
};
