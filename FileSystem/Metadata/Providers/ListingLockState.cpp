#include "FileSystem/Metadata/Providers/ListingLockState.h"

#include "Common/Models/DictionaryDecoder.h"
#include "Locking/FileLock.h"

namespace {

std::string textOf(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    if (found->is_number_integer())
        return std::to_string(found->get<std::int64_t>());
    return {};
}

// The co-editing record: its JSON object, or that object's text in base64. None when absent or not
// decodable.
std::optional<ListingLockState::Collaboration> collaborationOf(const nlohmann::json& lockInfo)
{
    auto found = lockInfo.find("collaboration");
    if (found == lockInfo.end())
        return std::nullopt;
    nlohmann::json object = *found;
    if (found->is_string()) {
        auto bytes = DictionaryDecoder::bytesFromBase64(found->get<std::string>());
        if (!bytes)
            return std::nullopt;
        object = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    }
    if (!object.is_object())
        return std::nullopt;
    auto decoded = locking::Collaboration::fromJson(object);
    if (!decoded)
        return std::nullopt;
    return ListingLockState::Collaboration{decoded->appId, decoded->integrationIds};
}

}  // namespace

void ListingLockState::setHooks(Hooks hooks)
{
    auto shared = std::make_shared<const Hooks>(std::move(hooks));
    MutexLock lock(m_mutex);
    m_hooks = std::move(shared);
}

std::shared_ptr<const ListingLockState::Hooks> ListingLockState::hooks() const
{
    MutexLock lock(m_mutex);
    return m_hooks;
}

void ListingLockState::didDiscoverLockInfo(DKListingDataProvider&, const nlohmann::json& fileData, const std::string& path)
{
    const auto shared = this->hooks();
    if (!shared)
        return;
    const Hooks& hooks = *shared;
    if (!hooks.isLockingEnabledForPath || !hooks.isLockingEnabledForPath(path))
        return;
    auto locked = fileData.find("locked");
    if (locked == fileData.end() || !locked->is_boolean() || !locked->get<bool>()) {
        if (hooks.markUnlocked)
            hooks.markUnlocked(path);
        return;
    }
    auto info = fileData.find("lock_info");
    if (!hooks.markLocked || info == fileData.end() || !info->is_object())
        return;
    // A lock whose owner the listing does not name is left to the lock queries' own fallbacks: whether it
    // is this user's lock or another's decides whether the file can be written.
    Owner owner{textOf(*info, "owner_id"), textOf(*info, "first_name"), textOf(*info, "last_name"), textOf(*info, "email")};
    if (owner.id.empty())
        return;
    hooks.markLocked(path, owner, collaborationOf(*info));
}
