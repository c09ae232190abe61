// The accepted cloud configurations of all accounts, one per (actual domain, user id), in memory and in
// "Cloud configurations.plist" (a data storage). The file's current form is keyed by domain and user id
// ("cloudConfigurations_v2"); the older form keyed by domain alone ("cloudConfigurations") is read once,
// converted for the loaded drives of that domain, and removed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Common/DataStorage/DKDataStorage.h"
#include "Services/CloudConfigurationService/DKCloudConfiguration.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationDrives.h"
#include "Platform/Dispatch/Mutex.h"

// Owned by the service. Thread-safe: all methods; m_mutex guards the in-memory dictionary and is held for
// each whole operation. The data storage serializes its own file access.
class DKCloudConfigurationStorage {
public:
    static constexpr const char* kFileName = "Cloud configurations.plist";
    static constexpr const char* kCurrentKey = "cloudConfigurations_v2";
    static constexpr const char* kOlderKey = "cloudConfigurations";

    DKCloudConfigurationStorage(std::shared_ptr<DKDataStorage> dataStorage, std::shared_ptr<DKCloudConfigurationDrives> drives);

    // True when at least one configuration is in memory afterwards; else the data storage's error.
    [[nodiscard]] Status loadConfiguration();
    [[nodiscard]] Status saveConfiguration();
    void addConfiguration(const std::shared_ptr<DKCloudConfiguration>& configuration);
    void removeConfiguration(const std::string& domain, std::int64_t userID);
    std::shared_ptr<DKCloudConfiguration> configuration(const std::string& domain, std::int64_t userID) const;
    // domain -> user id (decimal text) -> key -> value; {} when none.
    nlohmann::json cloudConfiguration() const;

private:
    std::optional<nlohmann::json> readOlderForm();

    // Set once in the constructor.
    const std::shared_ptr<DKDataStorage> m_dataStorage;
    const std::shared_ptr<DKCloudConfigurationDrives> m_drives;

    mutable Mutex m_mutex;
    std::map<std::string, std::map<std::int64_t, std::shared_ptr<DKCloudConfiguration>>> m_configuration GUARDED_BY(m_mutex);
};
