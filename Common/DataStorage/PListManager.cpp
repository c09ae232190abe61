#include "Common/DataStorage/PListManager.h"

#include "Platform/PropertyList/FileContents.h"
#include "Platform/PropertyList/PropertyList.h"

nlohmann::json PListManager::readPlistWithUrl(const std::filesystem::path& url)
{
    auto value = PropertyList::readFile(url);
    if (!value || !value->is_object())
        return nlohmann::json::object();
    return *value;
}

void PListManager::savePListWithUrl(const std::filesystem::path& url, const nlohmann::json& dictionary)
{
    if (!dictionary.is_object())
        return;
    auto bytes = PropertyList::serialize(dictionary, PropertyList::Format::xml);
    if (!bytes)
        return;
    [[maybe_unused]] auto written = FileContents::writeInPlace(url, *bytes);
}
