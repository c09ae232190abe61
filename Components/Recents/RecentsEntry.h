// One row of the home tab's recent-files list: a file of one drive, a time, and where the row comes from
// (a transfer from this computer, pending, in transfer or done, or a cloud file the service lists as
// recently accessed). Entries are compared so that one file is listed once in a merged list: the same
// actual domain and the same path under one Unicode case fold, whatever the source or the time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Components/Recents/TransferOrigin.h"
#include "Platform/Error.h"

// The transfer state of a local entry (the names are the system's own, with one r).
struct RecentsEntryState {
    enum class Base : int { pending = 0, transfering = 1, transfered = 2 };
    Base base = Base::pending;
    std::int64_t bytesTransfered = 0;  // transfering only
    std::int64_t bytesToTransfer = 0;  // transfering only

    friend bool operator==(const RecentsEntryState&, const RecentsEntryState&) = default;
};

// "pending", "transfering", "transfered"
std::string toString(RecentsEntryState::Base base);

// Value type, immutable once built; the drive is shared with the drives service.
class RecentsEntry {
public:
    using Clock = std::chrono::system_clock;

    struct Source {
        enum class Base : int { cloud = 0, local = 1 };
        Base base = Base::cloud;
        TransferOrigin origin;     // local only
        RecentsEntryState state;   // local only
    };

    static RecentsEntry pendingFile(std::string path, std::optional<std::string> entryId, Clock::time_point modifiedAt,
                                    TransferOrigin origin, std::shared_ptr<const Drive> drive);
    static RecentsEntry transferingFile(std::string path, std::optional<std::string> entryId,
                                        Clock::time_point modifiedAt, TransferOrigin origin,
                                        std::int64_t bytesTransfered, std::int64_t bytesToTransfer,
                                        std::shared_ptr<const Drive> drive);
    static RecentsEntry transferedFile(std::string path, std::optional<std::string> entryId,
                                       Clock::time_point modifiedAt, TransferOrigin origin,
                                       std::shared_ptr<const Drive> drive);
    static RecentsEntry cloudFile(std::string path, std::optional<std::string> entryId, Clock::time_point modifiedAt,
                                  std::shared_ptr<const Drive> drive);

    // The JSON object; dates in seconds since 1970 (the coder's strategy of this system).
    nlohmann::json encode() const;
    // Fails on a missing required key, a value of the wrong kind or an unknown "base".
    static Expected<RecentsEntry> decodeFrom(const nlohmann::json& json);

    const std::string& path() const { return m_path; }
    Clock::time_point modifiedAt() const { return m_modifiedAt; }
    const std::shared_ptr<const Drive>& drive() const { return m_drive; }
    const std::optional<std::string>& entryId() const { return m_entryId; }
    const Source& source() const { return m_source; }

    bool isCloud() const { return m_source.base == Source::Base::cloud; }
    bool isOnline() const;
    bool isPending() const;
    // True for every local entry whose transfer has not completed, pending ones included.
    bool isTransfering() const;
    // transfered / total, not clamped; 0 for a total of 0; 1 for a cloud or transferred entry.
    double progress() const;
    // The path with the drive's cloud start path cut off its front (a plain text prefix test).
    std::string relativePath() const;

    // Same actual domain URL string (exactly) and the same path under the Unicode case fold.
    bool operator==(const RecentsEntry& other) const;
    std::size_t hash() const;

private:
    RecentsEntry(std::string path, std::optional<std::string> entryId, Clock::time_point modifiedAt, Source source,
                 std::shared_ptr<const Drive> drive);

    // Set once in the constructor.
    std::string m_path;
    Clock::time_point m_modifiedAt;
    std::shared_ptr<const Drive> m_drive;
    std::optional<std::string> m_entryId;
    Source m_source;
    std::string m_foldedPath;  // the path under ICU's default case fold: equality and hash
};

template <>
struct std::hash<RecentsEntry> {
    std::size_t operator()(const RecentsEntry& entry) const noexcept { return entry.hash(); }
};
