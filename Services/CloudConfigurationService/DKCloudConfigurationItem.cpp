/*
 * Keeps the value of one configuration key, replaced as a whole on each update and read back as a
 * copy, both under the same mutex.
 */
#include "Services/CloudConfigurationService/DKCloudConfigurationItem.h"

std::shared_ptr<DKCloudConfigurationItem> DKCloudConfigurationItem::cloudConfigurationItemWithName(std::string name,
                                                                                                 bool required)
{
    return std::make_shared<DKCloudConfigurationItem>(std::move(name), required);
}

DKCloudConfigurationItem::DKCloudConfigurationItem(std::string name, bool required)
    : m_name(std::move(name)), m_required(required)
{
}

void DKCloudConfigurationItem::updateValueWithConfiguration(const nlohmann::json& configuration)
{
    std::optional<nlohmann::json> value;
    if (configuration.is_object())
        if (auto found = configuration.find(m_name); found != configuration.end())
            value = *found;
    // The lookup ran before the lock, which now covers just the swap. A key absent from the new
    // dictionary, or a non-object, clears the earlier value.
    MutexLock lock(m_mutex);
    m_value = std::move(value);
}

std::optional<nlohmann::json> DKCloudConfigurationItem::value() const
{
    MutexLock lock(m_mutex);
    return m_value;
}
