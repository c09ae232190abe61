// The test harness's contact-support provider, driven by the scenario's help part: every message ends
// 5 seconds later, on the main queue, with an error ("com.tests.orvane", -1) when the scenario says
// sending fails, else with success. Nothing leaves the machine.
#pragma once

#include <chrono>

#include <nlohmann/json.hpp>

#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderProtocol.h"

// Thread-safe: all methods.
class HelpScenarioSupportLogsProvider final : public OVSupportLogsProviderProtocol {
public:
    static constexpr auto kSendDuration = std::chrono::seconds(5);

    // helpScenario: {"logsEnabled": bool, "shouldContactSupportFail": bool}, each false when missing.
    explicit HelpScenarioSupportLogsProvider(const nlohmann::json& helpScenario);
    void sendWithMessage(const std::string& message, const std::string& contact, Completion completion) override;

    static bool logsEnabled(const nlohmann::json& helpScenario);

private:
    // Set once in the constructor.
    const bool m_fails;
};
