// Holds lock and unlock tasks back for a while, so that a newer task for the same path can replace one
// that has not been released yet.
#pragma once

#include <functional>
#include <string>

#include "Locking/FileLockTask.h"

namespace locking {

class FileLockTaskDebouncing {
public:
    using Handler = std::function<void(FileLockTask)>;

    virtual ~FileLockTaskDebouncing() = default;
    // Holds the task back and later hands it to the handler, unless a newer task for the same path (any
    // letter case, any kind) arrives first; the older task's completion then gets `taskCancelled(debounced)`.
    // Returns at once.
    virtual void debounce(FileLockTask task, Handler handler) = 0;
    // Whether a task of this kind for the path is being held back now (not once it was released).
    virtual bool isScheduled(const std::string& path, const FileLockTaskKind& kind) const = 0;
};

}  // namespace locking
