// One key of an account's cloud configuration: its name, whether a reply must carry it, and the value
// the last accepted reply gave it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (the value is read from the service's queues and the main queue).
class DKCloudConfigurationItem {
public:
    static std::shared_ptr<DKCloudConfigurationItem> cloudConfigurationItemWithName(std::string name, bool required);
    DKCloudConfigurationItem(std::string name, bool required);

    // Takes the dictionary's entry under the item's name (a JSON null counts as a value); no value when
    // the dictionary has none.
    void updateValueWithConfiguration(const nlohmann::json& configuration);

    const std::string& name() const { return m_name; }
    bool required() const { return m_required; }
    std::optional<nlohmann::json> value() const;

private:
    // Set once in the constructor.
    const std::string m_name;
    const bool m_required;
    mutable Mutex m_mutex;
    std::optional<nlohmann::json> m_value GUARDED_BY(m_mutex);
};
