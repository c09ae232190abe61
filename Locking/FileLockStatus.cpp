#include "Locking/FileLockStatus.h"

#include "Locking/LockingJsonReader.h"

namespace locking {

Error FileLockStatus::CodingError::make(Code code)
{
    return Error::make(kDomain, code, "Unknown lock status kind");
}

nlohmann::json FileLockStatus::toJson(TokenForm form) const
{
    if (!m_lock)
        return {{"kind", "unlocked"}};
    return {{"kind", "locked"}, {"lock", m_lock->toJson(form)}};
}

Expected<FileLockStatus> FileLockStatus::fromJson(const nlohmann::json& json)
{
    auto kind = TRY(LockingJsonReader::text(json, "kind"));
    if (kind == "unlocked")
        return unlocked();
    if (kind == "locked") {
        auto lockJson = TRY(LockingJsonReader::object(json, "lock"));
        return locked(TRY(FileLock::fromJson(*lockJson)));
    }
    return makeUnexpected(CodingError::make(CodingError::unknownKind));
}

}  // namespace locking
