// A lock on one cloud path, who holds it, and the co-editing attached to a lock of another user: immutable
// values passed between every part of the locking engine and, in their JSON forms, between processes.
// The lock token is a secret of the process that took the lock: the JSON form meant for other processes
// leaves it out; only the in-process form carries it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

namespace locking {

using Seconds = std::chrono::duration<double>;
using TimePoint = std::chrono::system_clock::time_point;

// Whether a JSON form carries the lock token.
enum class TokenForm {
    withheld,  // for other processes (storage listener reports, inter-process messages)
    included,  // only within the process that holds the lock
};

// The user who holds a lock.
struct FileLockOwner {
    std::string id;
    std::string firstName;
    std::string lastName;
    std::optional<std::string> email;

    bool operator==(const FileLockOwner&) const = default;

    nlohmann::json toJson() const;
    static Expected<FileLockOwner> fromJson(const nlohmann::json& json);
};

// Co-editing in progress on a file locked by another user.
struct Collaboration {
    std::string appId;
    std::vector<std::string> integrationIds;

    bool operator==(const Collaboration&) const = default;

    nlohmann::json toJson() const;
    static Expected<Collaboration> fromJson(const nlohmann::json& json);
};

// Immutable value; thread-safe.
class FileLock {
public:
    // Held by the current user through this client.
    struct Local {
        std::string token;
        Seconds timeout{0};
        TimePoint lockedAt;
        bool operator==(const Local&) const = default;
    };
    // Held by someone else, as the service reports it.
    struct Remote {
        FileLockOwner owner;
        std::optional<Collaboration> collaboration;
        bool operator==(const Remote&) const = default;
    };
    using Origin = std::variant<Local, Remote>;

    // Decoding error of an unknown "origin".
    struct CodingError {
        static constexpr const char* kDomain = "com.orvane.locking.FileLock.CodingError";
        enum Code { unknownOrigin = 0 };
        static Error make(Code code);
    };

    FileLock(std::string path, std::string token, Seconds timeout, TimePoint lockedAt);
    FileLock(std::string path, FileLockOwner owner, std::optional<Collaboration> collaboration);

    const std::string& path() const { return m_path; }
    const Origin& origin() const { return m_origin; }
    bool isLocal() const { return std::holds_alternative<Local>(m_origin); }
    // Null for a remote lock.
    const Local* local() const { return std::get_if<Local>(&m_origin); }
    const Remote* remote() const { return std::get_if<Remote>(&m_origin); }
    // The granted lifetime of a local lock; the greatest finite value for a remote lock, so that a remote
    // lock is never found expired.
    Seconds timeout() const;

    // The path compares case-sensitively here, unlike in the engine's path-keyed tables.
    bool operator==(const FileLock&) const = default;

    nlohmann::json toJson(TokenForm form = TokenForm::withheld) const;
    // A local lock read from the withheld form has an empty token.
    static Expected<FileLock> fromJson(const nlohmann::json& json);

private:
    std::string m_path;
    Origin m_origin;
};

// Dates in the JSON forms: seconds with fraction since 2001-01-01 00:00:00 UTC.
double secondsSinceReferenceDate(TimePoint time);
TimePoint dateFromSecondsSinceReferenceDate(double seconds);

}  // namespace locking
