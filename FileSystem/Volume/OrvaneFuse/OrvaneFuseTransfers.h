// What the cloud file system needs of the daemon's transfer engines: handing a closed written file to
// upload, following and cancelling pending uploads, and locking files while applications have them open.
// The daemon fills them with its upload and locking gateways; the null versions do nothing.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Components/Locking/FileLockOwnerBridge.h"
#include "FileSystem/Metadata/Providers/DKListing.h"

// Thread-safe: all methods; called from the volume's request threads and never with a lock held.
class OrvaneFuseUploading {
public:
    virtual ~OrvaneFuseUploading() = default;

    // A file was written and closed (or created): upload the local copy at `localPath` to the cloud path.
    // `replacedEntryId`: the cloud version it replaces, none for a new file. The cloud item is replaced
    // only by the upload itself; nothing is deleted before it.
    virtual void uploadFileAtPath(const std::string& path, const std::filesystem::path& localPath,
                                  const std::optional<std::string>& replacedEntryId) = 0;
    // A file is being written through an open whose release (which hands it over) has not come yet: it
    // may come much later, or never when the daemon ends first. Keeps a durable note that the local copy
    // of the path is written by an open that did not end, so that a start that finds it never uploads that
    // copy over the cloud's version (it is kept aside for the user instead), unless a hand-over of the path
    // comes first; same arguments as uploadFileAtPath. Called at the open's first change and at each of
    // its closes: repeating it is cheap. Fails when the note could not be kept (ENOSPC: its disk is full):
    // the file's change would then not outlast the daemon's end, and a close answers so. The default keeps
    // nothing.
    virtual Status keepWrittenFileAtPath(const std::string& path, const std::optional<std::string>& replacedEntryId)
    {
        (void)path, (void)replacedEntryId;
        return {};
    }
    // What waits for a note begun with beginKeepingWrittenFileAtPath: returns once the note is kept (at
    // once when it is already). Thread-safe; may be called any number of times.
    using KeptNote = std::function<void()>;
    // keepWrittenFileAtPath begun now and finished in the background, for a file that is about to be
    // written (a file just created): its first change, its closes and its release wait for the answer,
    // by which time the note is mostly kept, so that none of them waits for it in full. The default keeps
    // the note at once.
    virtual KeptNote beginKeepingWrittenFileAtPath(const std::string& path, const std::optional<std::string>& replacedEntryId)
    {
        (void)keepWrittenFileAtPath(path, replacedEntryId);  // a failure shows again at the next close
        return [] {};
    }
    // The written file of the path is not to be uploaded after all (its release decided so): the note
    // keepWrittenFileAtPath made for it goes. The default keeps nothing.
    virtual void forgetWrittenFileAtPath(const std::string& path) { (void)path; }
    // The path names a file removed from the drive that nothing uploads (the kernel's hidden name of a new
    // file removed while open): every note of its closes and release goes. The default keeps nothing.
    virtual void forgetHandOffNotesAtPath(const std::string& path) { (void)path; }
    // The path (a folder: everything below it) was renamed locally: the durable notes kept for it follow,
    // so that a file renamed while open is handed over under its new name after a restart. The default
    // keeps nothing.
    virtual void moveHandOffs(const std::string& source, const std::string& destination)
    {
        (void)source, (void)destination;
    }
    // A cloud file removed while still open: its delete goes out at its last release. Keeps a durable note
    // of it, so that a start after a daemon that ended first still sends the delete; forgetRemoval when it
    // went out or is not to go any more; removals() lists the notes. The defaults keep nothing.
    virtual void keepRemoval(const std::string& cloudPath) { (void)cloudPath; }
    virtual void forgetRemoval(const std::string& cloudPath) { (void)cloudPath; }
    virtual std::vector<std::string> removals() { return {}; }
    // Whether an upload of the path is queued or running.
    virtual bool isUploadInProgressAtPath(const std::string& path) = 0;
    // The files directly inside the folder whose uploads are not done (waiting, running or failed), as
    // items of a listing of the folder uploaded by `userName`; none when nothing is known of uploads. The
    // default knows of none.
    virtual std::optional<DKListing> uploadsListingForPath(const std::string& folder, const std::string& userName)
    {
        (void)folder, (void)userName;
        return std::nullopt;
    }
    // Whether an upload of the path or of a file below it (a folder) is queued or running. The default
    // asks for the path only.
    virtual bool isUploadInProgressAtOrBelowPath(const std::string& path) { return isUploadInProgressAtPath(path); }
    // Drops the queued or running upload of the path (the file changes again and is handed over anew).
    virtual void cancelUploadWithPath(const std::string& path) = 0;
    // The file of the path was removed: its uploads go, and with them what the engine keeps of its failed
    // ones (the skipped file, the failed upload item), so that nothing retries a file that is gone. The
    // default cancels its uploads.
    virtual void removeUploadWithPath(const std::string& path) { cancelUploadWithPath(path); }
    // Like removeUploadWithPath, for a file that took a temporary name (never uploaded): what a request
    // already sent makes in the cloud stays there, for the temporary copy to take its name back.
    virtual void hideUploadWithPath(const std::string& path) { removeUploadWithPath(path); }
    // A new file removed at or below the folder while the service had its upload's request whole: the
    // service may still carry the request out, and the entry its answer names is deleted once it comes.
    // Waits at most `within` until no such upload is left there (answered, and what it made deleted);
    // true when none is left. Never waits when there is none. The default knows of none.
    virtual bool waitForRemovedUploadsAtOrBelowPath(const std::string& folder, std::chrono::duration<double> within)
    {
        (void)folder, (void)within;
        return true;
    }
    // Whether such an upload is left at or below the folder now. The default knows of none.
    virtual bool hasRemovedUploadsAtOrBelowPath(const std::string& folder)
    {
        (void)folder;
        return false;
    }
    // The file (or folder: everything below it) was moved: every upload the engine holds of it follows,
    // whether prepared, waiting, running or waiting for a retry. Not asked first: a version created a
    // moment ago may not be known as in progress yet.
    virtual void moveUpload(const std::string& source, const std::string& destination, FileSystemItemType type) = 0;
    // The file was renamed on this computer only (the cloud had no item of it): an item an upload of it
    // is still to record under the old name goes to the new one. The default keeps none.
    virtual void noteLocalRename(const std::string& source, const std::string& destination) { (void)source, (void)destination; }
    // A move of the file or folder is about to be sent to the cloud: until the engine is told of the move
    // (moveUpload) or that it did not happen (cloudMoveAbandoned), the answer to an upload of the path (or
    // below the folder) is not taken as the end of that upload, as the cloud may have carried the request
    // out after the move. The default holds none.
    virtual void beginCloudMove(const std::string& source) { (void)source; }
    virtual void cloudMoveAbandoned(const std::string& source) { (void)source; }
    // The cloud has moved the item: `moveRecords` moves what the drive stores of it, and an upload of it
    // answered before the move that is still to record its item under the old name (or below the old
    // folder) records it under the new one, where the move took it. The default only runs `moveRecords`.
    virtual void movedInTheCloud(const std::string& source, const std::string& destination, bool folder,
                                 const std::function<void()>& moveRecords)
    {
        (void)source, (void)destination, (void)folder;
        moveRecords();
    }
    // The drive went offline or came back.
    virtual void pauseUploads() = 0;
    virtual void resumeUploads() = 0;
};

// A file's lock as the locking engine has it: the other user who holds it (none: unlocked or held by this
// user) and whether the file is edited together in the cloud.
struct OrvaneFuseLockState {
    std::optional<OVFileLockOwner> owner;
    bool collaborationActive = false;
};

// Thread-safe: all methods.
class OrvaneFuseLocking {
public:
    virtual ~OrvaneFuseLocking() = default;

    // Whether locking applies to the path at all (the account's setting).
    virtual bool isLockingEnabledForPath(const std::string& path) = 0;
    // Whether another user holds the lock of the file (false when unknown).
    virtual bool isFileLockedByOtherUserWithPath(const std::string& path) = 0;
    // Asks for (or gives up) the lock of the file; the engine schedules, debounces and renews.
    virtual void lockFileWithPath(const std::string& path) = 0;
    virtual void unlockFileWithPath(const std::string& path) = 0;
    // The other user who holds the lock of the file: none when it is unlocked, locked by this user or its
    // state cannot be had. Asks the service when the state of the file is not known yet. The default
    // knows of no other user.
    virtual std::optional<OVFileLockOwner> remoteFileLockOwnerWithPath(const std::string& path)
    {
        (void)path;
        return std::nullopt;
    }
    // Whether the file is being edited together in the cloud (false when not known; nothing is asked).
    virtual bool isFileCollaborationActiveWithPath(const std::string& path)
    {
        (void)path;
        return false;
    }
    // Never asks the service nor waits for anything: what remoteFileLockOwnerWithPath (with
    // isFileLockedByOtherUserWithPath) and isFileCollaborationActiveWithPath would answer now, when the
    // engine has the file's state; none when they would have to ask the service. The default knows
    // nothing: the callers ask those queries.
    virtual std::optional<OrvaneFuseLockState> knownLockStateWithPath(const std::string& path)
    {
        (void)path;
        return std::nullopt;
    }
};

// Uploads that are never made and locks that are never taken (tests, drives without transfers).
class OrvaneFuseNullUploading final : public OrvaneFuseUploading {
public:
    void uploadFileAtPath(const std::string&, const std::filesystem::path&, const std::optional<std::string>&) override {}
    bool isUploadInProgressAtPath(const std::string&) override { return false; }
    void cancelUploadWithPath(const std::string&) override {}
    void moveUpload(const std::string&, const std::string&, FileSystemItemType) override {}
    void pauseUploads() override {}
    void resumeUploads() override {}
};

class OrvaneFuseNullLocking final : public OrvaneFuseLocking {
public:
    bool isLockingEnabledForPath(const std::string&) override { return false; }
    bool isFileLockedByOtherUserWithPath(const std::string&) override { return false; }
    void lockFileWithPath(const std::string&) override {}
    void unlockFileWithPath(const std::string&) override {}
    std::optional<OrvaneFuseLockState> knownLockStateWithPath(const std::string&) override { return OrvaneFuseLockState{}; }
};
