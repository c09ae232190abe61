// Named text stores in the "data" folder.
#include "Components/SettingsStorage/OVUserDefaults.h"

#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace {
std::filesystem::path dataFolder(std::filesystem::path folder)
{
    // Without a support folder the value falls back to an empty path, so the result is the
    // relative path "data".
    if (folder.empty())
        folder = ApplicationSupportPaths::supportFolder().value_or(std::filesystem::path()) / "data";
    (void)ApplicationSupportPaths::createDirectories(folder);
    return folder;
}

bool isTextMap(const nlohmann::json& value)
{
    // An empty object passes, while a single non-text member refuses the whole file:
    // {"a":"1","b":2} is not taken in part, and the map then starts empty.
    if (!value.is_object())
        return false;
    for (const auto& [key, element] : value.items())
        if (!element.is_string())
            return false;
    return true;
}
}  // namespace

OVUserDefaults::OVUserDefaults(const std::string& name, std::filesystem::path folder)
    : m_suitename("com.orvane." + name), m_store(std::make_unique<OVStorage>(dataFolder(std::move(folder))))
{
    // isTextMap has already checked each member, so the conversion to a text map cannot meet a
    // value of another type. When nothing is loaded, the map stays empty.
    if (auto loaded = m_store->load(m_suitename, isTextMap))
        m_object = loaded->get<std::map<std::string, std::string>>();
}

std::optional<std::string> OVUserDefaults::objectForKey(const std::string& key) const
{
    MutexLock lock(m_mutex);
    auto found = m_object.find(key);
    return found != m_object.end() ? std::optional(found->second) : std::nullopt;
}

bool OVUserDefaults::setWithObject(const std::string& value, const std::string& key)
{
    MutexLock lock(m_mutex);
    m_object[key] = value;
    return m_store->save(m_object, m_suitename);
}

bool OVUserDefaults::removeObjectForKey(const std::string& key)
{
    MutexLock lock(m_mutex);
    m_object.erase(key);
    return m_store->save(m_object, m_suitename);
}

std::unique_ptr<OVUserDefaults> OVFavouriteItemsIds::userDefaults(std::filesystem::path folder)
{
    return std::make_unique<OVUserDefaults>("favourite.items.id", std::move(folder));
}

void OVFavouriteItemsIds::moveIdsFromSuite(UserDefaults& suite, OVUserDefaults& store)
{
    // The loop walks this local value, so removing entries from the suite inside it does not
    // disturb the iteration.
    auto entries = suite.dictionaryRepresentation();
    if (!entries.is_object())
        return;
    for (const auto& [mountPoint, id] : entries.items()) {
        if (!id.is_string())
            continue;
        // The order of the two operands matters: the write runs only when the store has no id for
        // this mount point, so an id already there is not overwritten by the suite's.
        bool kept = store.objectForKey(mountPoint).has_value() || store.setWithObject(id.get<std::string>(), mountPoint);
        if (kept)
            (void)suite.removeObject(mountPoint);  // a failure leaves an entry the next launch finds in the store
    }
}
