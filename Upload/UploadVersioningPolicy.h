// Keeps the versions of every cloud path in order: one version of a path is validated and uploaded at a
// time, oldest first; newer versions make failed and delayed ones pointless; a finished upload hands
// its cloud entry to the versions after it; removals, moves, migrations, cancels and retries keep the
// lists consistent. A version's busy mark is cleared when the version leaves its list, so a path never
// stays blocked, and only the finish of the in-flight version starts the next one, so two uploads of one
// path are never in flight at once.
//
// A preparation can miss its file: a file renamed or moved at once after its close is gone from its old
// name before the preparation reads it. Such a preparation is kept, and when the move of its file comes
// (always after the failure) the file is prepared again under its new name, once. A file that moves on
// while that second preparation runs is followed: its outcome is moved after it.
//
// A preparation can also find no room in the upload cache. It is kept the same way, and when the room
// comes back for it (UploadCacheRoomEvent) the file is prepared again, once, under its current name and
// for its current cloud entry, unless it was cancelled, moved, removed or prepared anew meanwhile.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CQRS/Saga.h"
#include "Upload/UploadRecords.h"

namespace upload {

inline constexpr const char* kUploadVersioningPolicyErrorDomain = "upload.UploadVersioningPolicyError";
inline constexpr int kNoVersionToRetryFound = 0;
inline constexpr int kNoPreparedVersionFound = 1;

// A dictionary keyed by a path without regard to letter case; keeps the key's form of the last write.
template <class V>
class CaseInsensitivePathMap {
public:
    V* find(const std::string& path);
    void set(const std::string& path, V value);
    void erase(const std::string& path);
    // The stored key forms, in no particular order.
    std::vector<std::string> keys() const;
    std::vector<V*> values();

private:
    std::map<std::string, std::pair<std::string, V>> m_entries;  // lower-cased -> (stored form, value)
};

// Queue: "com.orvane.uploadVersioningQueue"; run() only there.
class UploadVersioningPolicy final : public cqrs::Saga {
public:
    Expected<std::vector<cqrs::CommandPtr>> run(const cqrs::EventPtr& event) override;

    // Read by tests.
    std::vector<PreparedUpload> versions(const std::string& cloudPath);
    std::optional<PreparedUpload> uploadingVersion(const std::string& cloudPath);

private:
    using List = std::vector<cqrs::CommandPtr>;
    PreparedUpload* findVersion(const std::string& id, std::string* cloudPath = nullptr);
    List dropByStatus(const std::string& path, PreparedUploadStatus status);
    std::optional<cqrs::CommandPtr> startFirstReady(const std::string& path, bool keepBusyMark);
    cqrs::CommandPtr start(const PreparedUpload& version, bool isRetried);
    // Clears the path's busy mark when its version is no longer listed.
    void releaseBusyMarkIfGone(const std::string& path);
    List moveVersions(const std::string& source, const std::string& target);
    // A preparation that failed (its file gone, or no room for its copy), kept until the file moves or the
    // room it lacked comes back (it is then prepared again), is removed or cancelled, or a newer
    // preparation of the path takes its place.
    struct UnpreparedUpload {
        std::string id;
        std::optional<std::string> groupId;
        std::optional<std::string> entryId;
    };
    // A preparation made again here: the path it reads, where its file is now, and whether the file has
    // gone meanwhile.
    struct Repreparation {
        std::string preparedPath;
        std::string currentPath;
        bool gone = false;
    };
    cqrs::CommandPtr prepareAgain(const UnpreparedUpload& unprepared, const std::string& path);
    // The moves of a path (or, for a folder, of everything below it) reach the preparations in flight
    // and prepare again what could not be prepared under the old name.
    List followMove(const std::string& source, const std::string& target, bool folder);
    // The path (or everything below it) is gone: nothing waits to be prepared again there.
    void forgetPreparations(const std::string& path, bool folder);
    // What a preparation made again answers once its file has moved or gone since it began.
    List settleRepreparation(const std::string& id, const std::string& preparedPath, bool prepared);

    std::map<std::string, std::string> m_cloudPathMap;  // version id -> the path it is listed under
    CaseInsensitivePathMap<std::vector<PreparedUpload>> m_uploadVersions;
    CaseInsensitivePathMap<PreparedUpload> m_uploadingVersions;
    CaseInsensitivePathMap<UnpreparedUpload> m_unpreparedUploads;  // by the path the preparation read
    std::map<std::string, Repreparation> m_repreparations;         // by the new preparation's entity id
};

}  // namespace upload
