#include "Services/CloudConfigurationService/Storage/DKCloudConfigurationStorage.h"

#include <charconv>

#include "Common/Logger/Logger.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

std::optional<std::int64_t> userIDFromText(const std::string& text)
{
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}
}  // namespace

DKCloudConfigurationStorage::DKCloudConfigurationStorage(std::shared_ptr<DKDataStorage> dataStorage,
                                                         std::shared_ptr<DKCloudConfigurationDrives> drives)
    : m_dataStorage(std::move(dataStorage)), m_drives(std::move(drives))
{
}

std::optional<nlohmann::json> DKCloudConfigurationStorage::readOlderForm()
{
    auto stored = m_dataStorage->loadObject(kOlderKey);
    if (!stored || !stored->dictionaryValue())
        return std::nullopt;
    auto older = stored->toJson();
    if (!older)
        return std::nullopt;
    logger()->debug("Cloud Configuration loaded", {{"cloud_configuration", *older}});
    (void)m_dataStorage->removeObjectForKey(kOlderKey);
    return *older;
}

Status DKCloudConfigurationStorage::loadConfiguration()
{
    std::optional<Error> error;
    if (auto older = readOlderForm()) {
        for (const auto& [domainURL, values] : older->items()) {
            for (const auto& drive : m_drives->loadedDrives()) {
                if (drive->domainUrl() != domainURL)
                    continue;
                auto configuration = std::make_shared<DKCloudConfiguration>(DKCloudConfiguration::domainForDrive(*drive),
                                                                            DKCloudConfiguration::userIDForDrive(*drive));
                if (configuration->parseConfiguration(values))
                    addConfiguration(configuration);
            }
        }
    } else if (auto current = m_dataStorage->loadObject(kCurrentKey); current && current->dictionaryValue()) {
        if (auto json = current->toJson()) {
            for (const auto& [domain, users] : json->items()) {
                if (!users.is_object())
                    continue;
                for (const auto& [userText, values] : users.items()) {
                    auto userID = userIDFromText(userText);
                    if (!userID)
                        continue;
                    auto configuration = std::make_shared<DKCloudConfiguration>(domain, *userID);
                    if (configuration->parseConfiguration(values))
                        addConfiguration(configuration);
                }
            }
        }
    } else if (!current) {
        error = current.error();
    }
    MutexLock lock(m_mutex);
    if (!m_configuration.empty())
        return {};
    return makeUnexpected(error ? *error : Error::make(DKDataStorage::kErrorDomain, -1, "Object don't exists in data store."));
}

Status DKCloudConfigurationStorage::saveConfiguration()
{
    auto value = KeyedArchiveValue::fromJson(cloudConfiguration());
    if (!value)
        return makeUnexpected(value.error());
    return m_dataStorage->saveObject(*value, kCurrentKey);
}

void DKCloudConfigurationStorage::addConfiguration(const std::shared_ptr<DKCloudConfiguration>& configuration)
{
    MutexLock lock(m_mutex);
    m_configuration[configuration->domain()][configuration->userID()] = configuration;
}

void DKCloudConfigurationStorage::removeConfiguration(const std::string& domain, std::int64_t userID)
{
    MutexLock lock(m_mutex);
    auto found = m_configuration.find(domain);
    if (found == m_configuration.end())
        return;
    found->second.erase(userID);
    if (found->second.empty())
        m_configuration.erase(found);
}

std::shared_ptr<DKCloudConfiguration> DKCloudConfigurationStorage::configuration(const std::string& domain,
                                                                                 std::int64_t userID) const
{
    MutexLock lock(m_mutex);
    auto found = m_configuration.find(domain);
    if (found == m_configuration.end())
        return nullptr;
    auto user = found->second.find(userID);
    return user == found->second.end() ? nullptr : user->second;
}

nlohmann::json DKCloudConfigurationStorage::cloudConfiguration() const
{
    MutexLock lock(m_mutex);
    nlohmann::json result = nlohmann::json::object();
    for (const auto& [domain, users] : m_configuration) {
        nlohmann::json inner = nlohmann::json::object();
        for (const auto& [userID, configuration] : users)
            inner[std::to_string(userID)] = configuration->cloudConfiguration();
        result[domain] = std::move(inner);
    }
    return result;
}
