#include "Components/Locking/FileLockOwnerBridge.h"

FileLockOwnerBridge FileLockOwnerBridge::fromEngine(const locking::FileLockOwner& owner)
{
    return {owner.id, owner.firstName, owner.lastName, owner.email};
}

Expected<FileLockOwnerBridge> FileLockOwnerBridge::decodeFrom(const nlohmann::json& dictionary)
{
    // The engine's owner has the same JSON form and reads it strictly.
    auto owner = locking::FileLockOwner::fromJson(dictionary);
    if (!owner)
        return makeUnexpected(owner.error());
    return fromEngine(*owner);
}

Expected<nlohmann::json> FileLockOwnerBridge::encode() const
{
    nlohmann::json json{{"id", id}, {"firstName", firstName}, {"lastName", lastName}};
    if (email)
        json["email"] = *email;
    return json;
}
