#include "Locking/FileLockTask.h"

#include "Platform/Identifiers/UUIDString.h"

namespace locking {

const char* FileLockTaskKind::name() const
{
    switch (kindCase) {
    case Case::renew:
        return "renew";
    case Case::lock:
        return "lock";
    case Case::unlock:
        return "unlock";
    }
    return "unknown";
}


FileLockTask FileLockTask::make(std::string path, FileLockTaskKind kind, FileLockTaskCompletion completion)
{
    return FileLockTask{makeUUIDString(), std::move(path), std::move(kind), std::move(completion)};
}

}  // namespace locking
