#include "Components/Locking/LockPayloads.h"

#include "Components/Locking/CollaborationBridge.h"
#include "Locking/LockingJsonReader.h"

namespace LockPayloads {

namespace {

using locking::LockingDecodingError;
using locking::LockingJsonReader;

Error mismatch(const char* key)
{
    return LockingDecodingError::make(LockingDecodingError::typeMismatch, key);
}

// The optional text member; absent or null is none.
Expected<std::optional<std::string>> optionalText(const nlohmann::json& object, const char* key)
{
    auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return std::optional<std::string>();
    if (!member->is_string())
        return makeUnexpected(mismatch(key));
    return std::optional<std::string>(member->get<std::string>());
}

Expected<std::optional<locking::Collaboration>> optionalCollaboration(const nlohmann::json& object)
{
    auto text = TRY(optionalText(object, "collaboration"));
    if (!text)
        return std::optional<locking::Collaboration>();
    auto bridge = TRY(CollaborationBridge::decodeFromBase64(*text));
    return std::optional<locking::Collaboration>(bridge.toEngine());
}

}  // namespace

Expected<locking::FileLockOwner> decodeOwner(const nlohmann::json& record, const char* key)
{
    if (!record.is_object())
        return makeUnexpected(mismatch(key));
    locking::FileLockOwner owner;
    owner.firstName = TRY(LockingJsonReader::text(record, "firstName"));
    owner.lastName = TRY(LockingJsonReader::text(record, "lastName"));
    owner.email = TRY(optionalText(record, "email"));
    const nlohmann::json* id = TRY(LockingJsonReader::member(record, "id"));
    if (id->is_number_unsigned())
        owner.id = std::to_string(id->get<std::uint64_t>());
    else if (id->is_number_integer())
        owner.id = std::to_string(id->get<std::int64_t>());
    else
        return makeUnexpected(mismatch("id"));
    return owner;
}

Expected<LockFilePayload> LockFilePayload::decode(const nlohmann::json& body)
{
    LockFilePayload payload;
    payload.lockToken = TRY(LockingJsonReader::text(body, "lock_token"));
    payload.timeout = TRY(LockingJsonReader::number(body, "timeout"));
    return payload;
}

Expected<FileAlreadyLockedPayload> FileAlreadyLockedPayload::decode(const nlohmann::json& body)
{
    const nlohmann::json* owner = TRY(LockingJsonReader::object(body, "lock_owner"));
    return FileAlreadyLockedPayload{TRY(decodeOwner(*owner, "lock_owner"))};
}

Expected<LockForFilePayload> LockForFilePayload::decode(const nlohmann::json& body)
{
    const nlohmann::json* lock = TRY(LockingJsonReader::object(body, "lock"));
    LockForFilePayload payload;
    const nlohmann::json* isLocked = TRY(LockingJsonReader::member(*lock, "isLocked"));
    if (!isLocked->is_boolean())
        return makeUnexpected(mismatch("isLocked"));
    payload.isLocked = isLocked->get<bool>();
    if (auto owner = lock->find("owner"); owner != lock->end() && !owner->is_null())
        payload.owner = TRY(decodeOwner(*owner, "owner"));
    payload.collaboration = TRY(optionalCollaboration(*lock));
    return payload;
}

Expected<LocksInDirectoryPayload> LocksInDirectoryPayload::decode(const nlohmann::json& body)
{
    const nlohmann::json* locks = TRY(LockingJsonReader::member(body, "locks"));
    if (!locks->is_array())
        return makeUnexpected(mismatch("locks"));
    LocksInDirectoryPayload payload;
    for (const auto& entry : *locks) {
        if (!entry.is_object())
            return makeUnexpected(mismatch("locks"));
        FilePayload file;
        file.fileName = TRY(LockingJsonReader::text(entry, "fileName"));
        const nlohmann::json* owner = TRY(LockingJsonReader::object(entry, "lockOwner"));
        file.lockOwner = TRY(decodeOwner(*owner, "lockOwner"));
        file.collaboration = TRY(optionalCollaboration(entry));
        payload.locks.push_back(std::move(file));
    }
    return payload;
}

}  // namespace LockPayloads
