/*
 * Decodes and encodes the two onboarding lists of a test document and builds the in-memory stores
 * from them. Both decoders read their list through texts; tips stay plain text, while group names
 * are also converted to ids. The store factories take the decoded lists from the Scenario they are
 * given and return a new store on every call.
 */
#include "Components/UIKit/TestHarness/OnboardingScenarios.h"

#include <set>

#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/ScenarioDecoding.h"

using namespace scenariodecoding;

namespace {

// The texts of the list under `key`.
Expected<std::vector<std::string>> texts(const nlohmann::json& subScenario, const char* area, const char* key)
{
    // Checked here for both decoders, which therefore do not test the object themselves.
    TRY(requireObject(subScenario, area));
    std::vector<std::string> result;
    for (const auto& entry : *TRY(requireList(subScenario, area, key))) {
        // One entry of another type rejects the whole list: ["a", 1] gives an error, not a list
        // with "a" alone. An empty list is accepted.
        if (!entry.is_string())
            return makeUnexpected(error(badEntry, area, key, "holds an entry that is not a text"));
        result.push_back(entry.get<std::string>());
    }
    return result;
}

}  // namespace

Expected<OnboardingTipScenario> OnboardingTipScenario::decode(const nlohmann::json& json)
{
    OnboardingTipScenario scenario;
    scenario.enabledTips = TRY(texts(json, "onboardingTipScenario", "enabledTips"));
    return scenario;
}

nlohmann::ordered_json OnboardingTipScenario::encode() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["enabledTips"] = enabledTips;
    return json;
}

const std::shared_ptr<const OnboardingTipScenario>& OnboardingTipScenario::defaultScenario()
{
    static const std::shared_ptr<const OnboardingTipScenario> scenario = std::make_shared<const OnboardingTipScenario>();
    return scenario;
}

Expected<OnboardingScenario> OnboardingScenario::decode(const nlohmann::json& json)
{
    constexpr const char* kArea = "onboardingScenario";
    OnboardingScenario scenario;
    for (const auto& name : TRY(texts(json, kArea, "groups"))) {
        // The conversion yields nothing for an unknown name, so it must be tested before the id is
        // used. Order and duplicates are kept: a name listed twice gives two entries in groups.
        auto group = onboardingPageGroupIdFromString(name);
        if (!group)
            return makeUnexpected(error(badEntry, kArea, "groups", "holds \"" + name + "\", which is not an onboarding page group"));
        scenario.groups.push_back(*group);
    }
    return scenario;
}

nlohmann::ordered_json OnboardingScenario::encode() const
{
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    // Writes names rather than enum values, since decode accepts only texts.
    for (auto group : groups)
        names.push_back(toString(group));
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["groups"] = std::move(names);
    return json;
}

const std::shared_ptr<const OnboardingScenario>& OnboardingScenario::defaultScenario()
{
    static const std::shared_ptr<const OnboardingScenario> scenario = std::make_shared<const OnboardingScenario>();
    return scenario;
}

std::shared_ptr<InMemoryTipsStorage> OnboardingScenarios::makeTipsStorage(const Scenario& scenario)
{
    const auto& tips = scenario.onboardingTipScenario()->enabledTips;
    // The set drops repeats and the written order: "b", "a", "b" becomes "a", "b". The scenario's
    // own list is left as it is.
    return std::make_shared<InMemoryTipsStorage>(std::set<std::string>(tips.begin(), tips.end()));
}

std::shared_ptr<InMemoryOnboardingPagesStorage> OnboardingScenarios::makePagesStorage(const Scenario& scenario, std::string appVersion)
{
    // The groups are passed as decoded, in the document's order; the version is the caller's and
    // does not come from the scenario.
    return std::make_shared<InMemoryOnboardingPagesStorage>(scenario.onboardingScenario()->groups, std::move(appVersion));
}
