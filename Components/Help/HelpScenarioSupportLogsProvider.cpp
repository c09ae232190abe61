#include "Components/Help/HelpScenarioSupportLogsProvider.h"

#include "Platform/Dispatch/DispatchQueue.h"

namespace {

bool flag(const nlohmann::json& scenario, const char* key)
{
    auto found = scenario.is_object() ? scenario.find(key) : scenario.end();
    return scenario.is_object() && found != scenario.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

HelpScenarioSupportLogsProvider::HelpScenarioSupportLogsProvider(const nlohmann::json& helpScenario)
    : m_fails(flag(helpScenario, "shouldContactSupportFail"))
{
}

bool HelpScenarioSupportLogsProvider::logsEnabled(const nlohmann::json& helpScenario) { return flag(helpScenario, "logsEnabled"); }

void HelpScenarioSupportLogsProvider::sendWithMessage(const std::string&, const std::string&, Completion completion)
{
    const bool fails = m_fails;
    DispatchQueue::main()->after(kSendDuration, [completion = std::move(completion), fails] {
        completion(fails ? std::optional<Error>(Error::make("com.tests.orvane", -1, "the scenario's send fails")) : std::nullopt);
    });
}
