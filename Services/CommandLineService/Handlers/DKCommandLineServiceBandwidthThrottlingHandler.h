// "cli_set_max_bandwidth" and "cli_show_max_bandwidth": the upload and download limits in kilobytes per
// second. A limit is 0 (none), -1 (the default, none chosen) or at least 25.
#pragma once

#include <cstdint>
#include <memory>

#include "Services/CommandLineService/CommandLinePreferences.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceBandwidthThrottlingHandler : public CommandLineCallHandler {
public:
    // OVBandwidthThrottlingValues.
    static constexpr std::int64_t kUnlimitedValue = 0;
    static constexpr std::int64_t kDefaultValue = -1;
    static constexpr std::int64_t kMinRateValue = 25;

    // preferences may be null: every call then answers {"error": "Preferences are not available"}.
    DKCommandLineServiceBandwidthThrottlingHandler(std::shared_ptr<DKCommandLineService> service,
                                                   std::shared_ptr<CommandLinePreferences> preferences);

    static bool isValidLimit(std::int64_t value);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLinePreferences> m_preferences;
};
