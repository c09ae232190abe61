// The test scenario's onboarding: which tips ("onboardingTipScenario": "enabledTips", tip identifiers)
// and which page groups ("onboardingScenario": "groups", "collaboration" or "collaborationTutorial") are
// switched on, and the in-memory stores the harness answers the onboarding code from. Nothing is
// remembered between runs.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/UIKit/Onboarding/InMemoryOnboardingPagesStorage.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Platform/Error.h"

class Scenario;

// Stateless. Thread-safe.
class OnboardingScenarios {
public:
    static constexpr const char* kErrorDomain = "com.orvane.ui.tests.onboardingScenario";

    // "enabledTips" required, a list of texts (duplicates collapse); any text is accepted.
    static Expected<std::set<std::string>> decodeTipScenario(const nlohmann::json& subScenario);
    // "groups" required, a list of the two group names; any other entry is an error.
    static Expected<std::vector<OnboardingPageGroupId>> decodeScenario(const nlohmann::json& subScenario);

    // The stores of the scenario; a sub-scenario that does not decode is logged and switches nothing on
    // (the empty sub-scenario of the default scenario does so too).
    static std::shared_ptr<InMemoryTipsStorage> makeTipsStorage(const Scenario& scenario);
    static std::shared_ptr<InMemoryOnboardingPagesStorage> makePagesStorage(const Scenario& scenario, std::string appVersion);
};
