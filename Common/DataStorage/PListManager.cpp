/*
 * Converts between JSON dictionaries and property-list files. Both writers go through
 * updateStoreFile, which hands the current bytes to a callback and takes the new ones from it;
 * plain reads bypass it.
 */
#include "Common/DataStorage/PListManager.h"

#include "Platform/FileSystem/LockedFileStore.h"
#include "Platform/PropertyList/FileContents.h"
#include "Platform/PropertyList/PropertyList.h"

namespace {
constexpr const char* kErrorDomain = "com.orvane.plist-manager";

// The optional matches the callback's result type; on success it always holds bytes.
Expected<std::optional<std::string>> serialized(const nlohmann::json& dictionary)
{
    if (!dictionary.is_object())
        return makeUnexpected(Error::make(kErrorDomain, 1, "The property list's root is not a dictionary"));
    auto bytes = PropertyList::serialize(dictionary, PropertyList::Format::xml);
    if (!bytes)
        return makeUnexpected(bytes.error());
    return std::optional<std::string>(std::move(*bytes));
}

nlohmann::json dictionaryFrom(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return nlohmann::json::object();
    auto value = PropertyList::parse(*bytes);
    // Missing or unusable content becomes an empty dictionary, so an update then starts from
    // nothing.
    if (!value || !value->is_object())
        return nlohmann::json::object();
    return *value;
}
}  // namespace

nlohmann::json PListManager::readPlistWithUrl(const std::filesystem::path& url)
{
    auto value = PropertyList::readFile(url);
    if (!value || !value->is_object())
        return nlohmann::json::object();
    return *value;
}

Status PListManager::savePListWithUrl(const std::filesystem::path& url, const nlohmann::json& dictionary)
{
    // Serialized before updateStoreFile is called, so an invalid dictionary fails without touching
    // the file.
    auto bytes = TRY(serialized(dictionary));
    return updateStoreFile(url, [&](const std::optional<std::string>&) -> Expected<std::optional<std::string>> {
        return bytes;
    });
}

Status PListManager::updatePListWithUrl(const std::filesystem::path& url, const std::function<void(nlohmann::json&)>& change)
{
    return updateStoreFile(url, [&](const std::optional<std::string>& current) -> Expected<std::optional<std::string>> {
        auto dictionary = dictionaryFrom(current);
        change(dictionary);
        // The root is checked after the edit, because `change` may have replaced it, for example
        // with an array, which is refused.
        return serialized(dictionary);
    });
}
