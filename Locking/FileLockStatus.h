// The known lock state of one path: locked with a lock, or unlocked. Immutable value; its JSON form crosses
// from the file-system daemon to the application.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "Locking/FileLock.h"
#include "Platform/Error.h"

namespace locking {

// Immutable value; thread-safe.
class FileLockStatus {
public:
    // Decoding error of an unknown "kind".
    struct CodingError {
        static constexpr const char* kDomain = "com.orvane.locking.FileLockStatus.CodingError";
        enum Code { unknownKind = 0 };
        static Error make(Code code);
    };

    static FileLockStatus locked(FileLock lock) { return FileLockStatus(std::move(lock)); }
    static FileLockStatus unlocked() { return FileLockStatus(std::nullopt); }

    bool isLocked() const { return m_lock.has_value(); }
    // The lock of a `locked` status; null when unlocked.
    const FileLock* lock() const { return m_lock ? &*m_lock : nullptr; }

    bool operator==(const FileLockStatus&) const = default;

    // The token of a local lock is left out unless `form` is `included` (see TokenForm).
    nlohmann::json toJson(TokenForm form = TokenForm::withheld) const;
    static Expected<FileLockStatus> fromJson(const nlohmann::json& json);

private:
    explicit FileLockStatus(std::optional<FileLock> lock) : m_lock(std::move(lock)) {}
    std::optional<FileLock> m_lock;
};

}  // namespace locking
