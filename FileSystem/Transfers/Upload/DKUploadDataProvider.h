// The daemon's record of uploads in progress, kept from the upload engine's reports: one status item per
// uploading path (keys compare ignoring letter case), answers to the file system's questions (is an upload
// of this path or folder in progress, which files wait) and one event per change for the listing cache.
// Moves of folders re-key the items under them by path components, never by a character count.
//
// A path can have several uploads at once (a file saved again while its first save waits or runs): its
// item stays the first one's, and the newest later version is kept beside it, so that the end of one
// upload leaves the path in progress while another still waits. A path the file system removed is not
// put back by a late start or failure of an upload created before the removal: the engine reports those
// after it dropped the path (an upload that was starting when its file went). Nor is a path the file was
// renamed away from: such a report is the upload's under the file's new name.
//
// Wiring: the daemon hands the provider to the upload gateway as its OVUploadDataProvider and gives the
// same object to the cloud file system (isUploadInProgressAtPath before reading from the cloud, and to the
// move validation's context).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Common/Logger/Logger.h"
#include "FileSystem/Metadata/Providers/DKListing.h"
#include "Upload/UploadHostInterfaces.h"
#include "Platform/Dispatch/Mutex.h"

struct DKUploadDataProviderUploadStatusItem {
    enum Status : unsigned { created = 0, uploading = 1, done = 2, failed = 3 };
    upload::FileDTO file;
    Status status = created;
};

// Thread-safe: every operation on the items runs under m_mutex; events and log lines leave after it is
// released.
class DKUploadDataProvider final : public upload::OVUploadDataProvider {
public:
    // The statuses of OrvaneFileUploaderEvent: 0 created, 1 started, 2 failed, 4 done.
    enum class EventStatus : unsigned { created = 0, started = 1, failed = 2, done = 4 };
    using EventSink = std::function<void(const upload::FileDTO& file, EventStatus status)>;

    // events: the in-process event bus (may be empty); logger: may be null.
    DKUploadDataProvider(EventSink events, std::shared_ptr<Logger> logger);

    void fileUploadCreated(const upload::FileDTO& file) override;
    void fileUploadStarted(const upload::FileDTO& file) override;
    void fileUploadDone(const upload::FileDTO& file) override;
    void fileUploadFailed(const upload::FileDTO& file) override;
    void pathMoved(const std::string& source, const std::string& destination) override;
    void directoryMoved(const std::string& source, const std::string& destination) override;
    void pathRemoved(const std::string& path) override;
    void directoryRemoved(const std::string& path) override;
    bool isCloudMoveUnderWay(const std::string& path) override;
    void cloudMoveReached(const std::string& source) override;

    // The file system is about to send a move of the path (a file or a folder) to the cloud; the engine is
    // told of its outcome, and then reports cloudMoveReached, or the file system does when the move did
    // not happen. A move counts as under way for kCloudMoveBound at most.
    void cloudMoveBegun(const std::string& source);
    static constexpr std::chrono::seconds kCloudMoveBound{180};

    bool isUploadInProgressAtPath(const std::string& path) const;
    bool isUploadInProgressAtRootPath(const std::string& folder) const;
    std::vector<upload::FileDTO> filesToUpload() const;
    // The not-done uploads directly inside the folder.
    std::vector<upload::FileDTO> uploadsInFolder(const std::string& folder) const;
    // The same as the folder's listing of files uploaded by `userName`: each upload's path, group and
    // entry ids, modification date and size, no parent id. A failed upload is listed too: its file stays
    // in its folder until it is uploaded, moved or removed (also after a restart, when the engine hands
    // its stored skips back as failed uploads).
    DKListing uploadsListingForPath(const std::string& folder, const std::string& userName) const;

    // The file was renamed on this computer only: the cloud had no item of it when the rename was decided.
    // An upload of it answered a moment before may still be recorded under the old name: that item is the
    // renamed file's (landingOf). Renames one after the other lead to the last name. Kept until a file of
    // the old name is handed to upload again (a new file there) or the item is recorded; the oldest go
    // first beyond kLocalRenamesKept.
    void fileRenamedLocally(const std::string& source, const std::string& destination);
    // A file of the path was handed to upload by the file system: the answers to uploads of the path are
    // its own from now on. (Not the engine's report of the upload's creation, which may come after a
    // rename of a file handed over before it, at a start of the daemon.)
    void fileHandedOver(const std::string& path);
    // Where the item that an upload made under `landedPath` belongs: the file's new name when the file was
    // renamed on this computer only since (the caller moves the item there, under no lock of this
    // provider); none when it stays, in which case `recordHere` has run before a rename of the path can be
    // noted, so that the rename then finds the item recorded and moves it in the cloud itself.
    struct Landing {
        std::string path;
        bool inTheCloud = false;  // the cloud has the item there already: it is only recorded there
    };
    std::optional<Landing> landingOf(const std::string& landedPath, const std::function<void()>& recordHere);
    // The cloud has moved the file (or the folder, with everything below it): `moveRecords` moves what the
    // drive stores of it, under the same lock as landingOf's `recordHere`, so that an upload answered before
    // the move records its item either before the records move (which then takes it along) or under the
    // new name (landingOf, in the cloud already). Kept like a local rename's note; a folder's until a file
    // below its old path is handed over again.
    void movedInTheCloud(const std::string& source, const std::string& destination, bool folder,
                         const std::function<void()>& moveRecords);

    // Path helpers, by components and ignoring ASCII letter case.
    static bool hasPrefixPath(const std::string& path, const std::string& folder);
    // The path with the leading components of `folder` replaced by those of `destination` (always from the
    // root), the rest spelled as in `path`; `path` itself when it does not lie at or under `folder`.
    static std::string replacingPrefixPath(const std::string& path, const std::string& folder, const std::string& destination);

private:
    // A path's item and the newest version created after it, which waits for the item's upload to end.
    struct Record {
        DKUploadDataProviderUploadStatusItem item;
        std::optional<upload::FileDTO> next;
    };

    static std::string key(const std::string& path);
    // Whether two reports are of the same version (the same version file); unknown when either lacks it.
    static bool sameVersion(const upload::FileDTO& a, const upload::FileDTO& b);
    static bool namesNoVersion(const upload::FileDTO& file);
    // Stores the start or failure report, unless its path was removed after the upload was created; one for
    // a path renamed away since goes to the record that moved with the version, if any.
    // Answers the file as recorded, none when the report was dropped.
    std::optional<upload::FileDTO> putLocked(const upload::FileDTO& file, DKUploadDataProviderUploadStatusItem::Status status)
        REQUIRES(m_mutex);
    void fire(const upload::FileDTO& file, EventStatus status) const;
    struct Rename;
    void noteRenameLocked(Rename note) REQUIRES(m_landingMutex);

    // Set once in the constructor.
    const EventSink m_events;
    const std::shared_ptr<Logger> m_logger;

    mutable Mutex m_mutex;
    std::map<std::string, Record> m_items GUARDED_BY(m_mutex);  // lower-cased path -> record
    // Lower-cased paths removed or renamed away while an upload of them was known, until an upload of the
    // path is created again (or a file is moved to it): the starts and failures still to come of the
    // uploads removed with them are dropped, those of a renamed file's uploads go to its new name.
    std::set<std::string> m_removed GUARDED_BY(m_mutex);

    // Lower-cased paths of the moves under way in the cloud, each with when it was begun.
    std::multimap<std::string, std::chrono::steady_clock::time_point> m_cloudMoves GUARDED_BY(m_mutex);

    static constexpr std::size_t kLocalRenamesKept = 256;
    struct Rename {
        std::string from;  // lower-cased old name
        std::string to;    // the name the file (or folder) has now
        bool inTheCloud = false;
        bool folder = false;
    };
    // Taken before m_mutex when both are. Oldest first.
    Mutex m_landingMutex;
    std::vector<Rename> m_localRenames GUARDED_BY(m_landingMutex);
};
