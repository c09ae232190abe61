// The error through which the host's request executor reports a failed lock request: the file is locked by
// someone (with the lock that stands in the way), the lock is not the current user's, or anything else
// (with the platform error, transport failures included, whose code the retry rule reads).
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "Locking/FileLock.h"
#include "Platform/Error.h"

namespace locking {

// The text of an error in log lines: the debug description in its user info when there is one, else its
// localized description.
std::string logDescription(const Error& error);

// Immutable value; thread-safe. Copies of an `unknown` error share one error object.
class FileLockingRequestError {
public:
    struct Locked {
        FileLock lock;
    };
    struct Unknown {
        std::shared_ptr<const Error> error;
    };
    struct InvalidOwner {};
    using Value = std::variant<Locked, Unknown, InvalidOwner>;

    static constexpr const char* kDomain = "com.orvane.locking.FileLockingRequestError";
    enum Code { lockedCode = 0, unknownCode = 1, invalidOwnerCode = 2 };

    static FileLockingRequestError locked(FileLock lock) { return FileLockingRequestError(Locked{std::move(lock)}); }
    static FileLockingRequestError unknown(Error error)
    {
        return FileLockingRequestError(Unknown{std::make_shared<const Error>(std::move(error))});
    }
    static FileLockingRequestError invalidOwner() { return FileLockingRequestError(InvalidOwner{}); }

    const Value& value() const { return m_value; }
    // The lock of `locked`; null otherwise.
    const FileLock* lockedBy() const;
    // The platform error of `unknown`; null otherwise.
    const Error* underlyingError() const;

    // "File is locked", "Lock is not owned by current user", or the underlying error's log description.
    std::string errorDescription() const;
    std::string logDescription() const { return errorDescription(); }
    // As one Error value (for metrics markers and hosts): code = the case, message = errorDescription().
    Error toError() const;

private:
    explicit FileLockingRequestError(Value value) : m_value(std::move(value)) {}
    Value m_value;
};

}  // namespace locking
