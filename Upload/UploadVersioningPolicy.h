// Keeps the versions of every cloud path in order: one version of a path is validated and uploaded at a
// time, oldest first; newer versions make failed and delayed ones pointless; a finished upload hands
// its cloud entry to the versions after it; removals, moves, migrations, cancels and retries keep the
// lists consistent. A version's busy mark is cleared when the version leaves its list, so a path never
// stays blocked, and only the finish of the in-flight version starts the next one, so two uploads of one
// path are never in flight at once.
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

    std::map<std::string, std::string> m_cloudPathMap;  // version id -> the path it is listed under
    CaseInsensitivePathMap<std::vector<PreparedUpload>> m_uploadVersions;
    CaseInsensitivePathMap<PreparedUpload> m_uploadingVersions;
};

}  // namespace upload
