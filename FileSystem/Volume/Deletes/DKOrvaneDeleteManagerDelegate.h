// What the delete manager needs from the rest of the daemon: Finder refreshes, the alerts of refused
// deletions, the upload engine's removal of a deleted file, the application's sync trigger, and the
// clean-up of what the daemon keeps of an item the cloud no longer has.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Common/Models/FileSystemItem.h"
#include "Platform/Error.h"

// Called on the delete manager's queues (its run queue, the queue of moving folders' removals) or the
// thread that calls flush or deleteFileSystemItem; implementations return quickly and never call back
// into the manager.
class DKOrvaneDeleteManagerDelegate {
public:
    virtual ~DKOrvaneDeleteManagerDelegate() = default;

    virtual void updateFinderAtPath(const std::string& path) = 0;
    // "Unable to delete 'X'." with the item's name, and the service's description.
    virtual void presentUnableToDeleteFolder(const std::string& path, const std::string& description) = 0;
    virtual void presentUnableToDeleteFile(const std::string& path, const std::string& description) = 0;
    // The summary after a run in which the cloud refused a deletion.
    virtual void presentUnableToDeleteFolders(int folders, int files) = 0;
    // The upload engine forgets the file (removeFileWithPath).
    virtual void removeUploadWithPath(const std::string& path) = 0;
    // "drives_trigger_sync" for the current drive; the completion gets the error of a failed call.
    virtual void triggerSync(std::function<void(std::optional<Error>)> completion) = 0;
    // The item is gone from the cloud (deleted by a run, or below a folder a run deleted): what the daemon
    // keeps of it (its stored item, the cached listing of its folder) goes too. Called with the item's
    // delete event.
    virtual void itemDeletedInCloud(const FileSystemItem& item) { (void)item; }
};
