#include "Components/UIKit/TestHarness/OnboardingScenarios.h"

#include "Common/Logger/Logger.h"
#include "Components/UIKit/TestHarness/Scenario.h"

namespace {

enum DecodingError { missingKey = 1, notAList = 2, notAText = 3, unknownGroup = 4 };

// The texts of the list under `key`.
Expected<std::vector<std::string>> texts(const nlohmann::json& subScenario, const char* key)
{
    if (!subScenario.is_object() || !subScenario.contains(key))
        return makeUnexpected(Error::make(OnboardingScenarios::kErrorDomain, missingKey, std::string("Missing key \"") + key + "\""));
    const auto& list = subScenario[key];
    if (!list.is_array())
        return makeUnexpected(Error::make(OnboardingScenarios::kErrorDomain, notAList, std::string("\"") + key + "\" is not a list"));
    std::vector<std::string> result;
    for (const auto& entry : list) {
        if (!entry.is_string())
            return makeUnexpected(Error::make(OnboardingScenarios::kErrorDomain, notAText, std::string("An entry of \"") + key + "\" is not a text"));
        result.push_back(entry.get<std::string>());
    }
    return result;
}

bool isEmptyObject(const nlohmann::json& subScenario) { return subScenario.is_object() && subScenario.empty(); }

}  // namespace

Expected<std::set<std::string>> OnboardingScenarios::decodeTipScenario(const nlohmann::json& subScenario)
{
    auto list = texts(subScenario, "enabledTips");
    if (!list)
        return makeUnexpected(list.error());
    return std::set<std::string>(list->begin(), list->end());
}

Expected<std::vector<OnboardingPageGroupId>> OnboardingScenarios::decodeScenario(const nlohmann::json& subScenario)
{
    auto list = texts(subScenario, "groups");
    if (!list)
        return makeUnexpected(list.error());
    std::vector<OnboardingPageGroupId> groups;
    for (const auto& name : *list) {
        auto group = onboardingPageGroupIdFromString(name);
        if (!group)
            return makeUnexpected(Error::make(kErrorDomain, unknownGroup, "\"" + name + "\" is not an onboarding page group"));
        groups.push_back(*group);
    }
    return groups;
}

std::shared_ptr<InMemoryTipsStorage> OnboardingScenarios::makeTipsStorage(const Scenario& scenario)
{
    const auto& subScenario = scenario.subScenario("onboardingTipScenario");
    auto enabled = decodeTipScenario(subScenario);
    if (!enabled && !isEmptyObject(subScenario))
        Logger::sharedLogger()->error("Test scenario: onboarding tips not read; none is on", {{"error", enabled.error().description()}});
    return std::make_shared<InMemoryTipsStorage>(enabled ? *enabled : std::set<std::string>{});
}

std::shared_ptr<InMemoryOnboardingPagesStorage> OnboardingScenarios::makePagesStorage(const Scenario& scenario, std::string appVersion)
{
    const auto& subScenario = scenario.subScenario("onboardingScenario");
    auto groups = decodeScenario(subScenario);
    if (!groups && !isEmptyObject(subScenario))
        Logger::sharedLogger()->error("Test scenario: onboarding page groups not read; none is on", {{"error", groups.error().description()}});
    return std::make_shared<InMemoryOnboardingPagesStorage>(groups ? *groups : std::vector<OnboardingPageGroupId>{}, std::move(appVersion));
}
