// One lock, unlock or renewal of one path, as the scheduler queues it: a fresh id, the path as the caller
// gave it, what to do, and the completion that hears the outcome once.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "Locking/FileLockingError.h"

namespace locking {

template <typename T>
using FileLockingResult = std::expected<T, FileLockingError>;

using FileLockTaskCompletion = std::function<void(FileLockingResult<void>)>;

// What a task does. Two kinds are equal when their cases are equal and, for `renew`, their tokens are.
struct FileLockTaskKind {
    enum class Case { renew, lock, unlock };
    Case kindCase = Case::lock;
    std::string token;  // `renew` only: the token of the lock to renew; never logged

    static FileLockTaskKind lock() { return {Case::lock, {}}; }
    static FileLockTaskKind unlock() { return {Case::unlock, {}}; }
    static FileLockTaskKind renew(std::string token) { return {Case::renew, std::move(token)}; }

    bool operator==(const FileLockTaskKind&) const = default;
    bool sameCase(const FileLockTaskKind& other) const { return kindCase == other.kindCase; }
    // "renew", "lock" or "unlock": the name used in log parameters.
    const char* name() const;
};

// Value; copied freely between queues.
struct FileLockTask {
    std::string id;
    std::string path;
    FileLockTaskKind kind;
    FileLockTaskCompletion completion;

    // A task with a fresh id: a random UUID in upper-case canonical text.
    static FileLockTask make(std::string path, FileLockTaskKind kind, FileLockTaskCompletion completion);
};


}  // namespace locking
