// How long a stored lock status may be believed: for a number of seconds after it was stored, always, or
// never. Immutable value with a JSON form that crosses processes beside the statuses it governs.
#pragma once

#include <nlohmann/json.hpp>

#include "Locking/FileLock.h"
#include "Platform/Error.h"

namespace locking {

// Immutable value; thread-safe.
class FileLocksStoragePolicy {
public:
    enum class Kind { expireAfter, accept, reject };

    // Decoding error of an unknown "kind".
    struct CodingError {
        static constexpr const char* kDomain = "com.orvane.locking.FileLocksStoragePolicy.CodingError";
        enum Code { unknownValue = 0 };
        static Error make(Code code);
    };

    static FileLocksStoragePolicy expireAfter(Seconds seconds) { return FileLocksStoragePolicy(Kind::expireAfter, seconds); }
    static FileLocksStoragePolicy accept() { return FileLocksStoragePolicy(Kind::accept, Seconds(0)); }
    static FileLocksStoragePolicy reject() { return FileLocksStoragePolicy(Kind::reject, Seconds(0)); }

    Kind kind() const { return m_kind; }
    // The lifetime of `expireAfter`; zero for the other kinds.
    Seconds seconds() const { return m_seconds; }
    // Whether an entry of this age may still be believed.
    bool isValid(Seconds elapsed) const;

    bool operator==(const FileLocksStoragePolicy&) const = default;

    nlohmann::json toJson() const;
    static Expected<FileLocksStoragePolicy> fromJson(const nlohmann::json& json);

private:
    FileLocksStoragePolicy(Kind kind, Seconds seconds) : m_kind(kind), m_seconds(seconds) {}
    Kind m_kind;
    Seconds m_seconds;
};

}  // namespace locking
