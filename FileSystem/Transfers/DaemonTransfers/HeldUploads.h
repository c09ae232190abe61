// Which of the uploads an earlier run left the cloud holds already, decided at the start before they are
// resumed. The answer of an upload may be lost with the end of the daemon while the cloud stored its
// file; sent again, it would replace the cloud's file with itself, or name an entry the cloud no longer
// has. A version counts as held only on what is known of it: its request was sent (the hand-off
// journal's record, from before the request left) and the cloud's file at its path came after that send,
// as another entry than the one it replaced, of the size and modification second the request named. A
// likeness of size and time alone never drops an upload: a resumed duplicate costs bytes, a dropped one
// the user's edit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Common/Models/FileSystemItem.h"
#include "FileSystem/Transfers/DaemonTransfers/UploadHandOffJournal.h"

// Stateless: thread-safe.
class HeldUploads {
public:
    // One version left to resume: a prepared upload or a file handed over and not prepared.
    struct Version {
        std::string id;  // the engine's upload id
        std::string cloudPath;
        std::optional<std::string> replacedEntryId;
        std::int64_t fileSize = 0;
        double modifiedSeconds = 0;  // seconds since 1970
    };
    // The cloud's entry a later version of a path is to replace instead of the one it named.
    struct Entry {
        std::string entryId;
        std::optional<std::string> groupId;
        bool operator==(const Entry&) const = default;
    };
    struct Decision {
        std::set<std::string> dropped;               // ids the cloud holds, or older than one it holds
        std::map<std::string, Entry> replacedEntries;  // id -> the cloud's entry, for the versions after those
        bool operator==(const Decision&) const = default;
    };
    // The cloud's file at a path now (a listing of its folder, or the stored item), none when it has none.
    using CloudFile = std::function<std::optional<FileSystemItem>(const std::string& cloudPath)>;

    // `versions`: each path's versions, oldest first as far as their times tell. The engine sends a
    // path's versions one at a time, in their order: the versions sent came before every version never
    // sent (whatever its time), in the order of their sends. The newest version the cloud holds is
    // dropped with the versions of its path sent before it; the others are resumed, over the cloud's
    // entry. A version never sent is never dropped, nor one for an older one.
    static Decision decide(const std::vector<Version>& versions, const std::map<std::string, UploadHandOffJournal::Send>& sends,
                           const CloudFile& cloudFile);
    // Whether the cloud's file is the one the version's recorded send made.
    static bool holds(const FileSystemItem& cloud, const Version& version, const UploadHandOffJournal::Send& send);
};
