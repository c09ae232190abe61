// The test scenario's onboarding: which tips ("onboardingTipScenario": "enabledTips", tip identifiers)
// and which page groups ("onboardingScenario": "groups", "collaboration" or "collaborationTutorial") are
// switched on, and the in-memory stores the harness answers the onboarding code from. Nothing is
// remembered between runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/UIKit/Onboarding/InMemoryOnboardingPagesStorage.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Platform/Error.h"

class Scenario;

// Immutable value; shared as std::shared_ptr<const OnboardingTipScenario>.
struct OnboardingTipScenario {
    std::vector<std::string> enabledTips;  // as written; any text is accepted, one naming no tip matches none

    // "enabledTips" required, a list of texts.
    static Expected<OnboardingTipScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // No tip on; one object for the process.
    static const std::shared_ptr<const OnboardingTipScenario>& defaultScenario();
};

// Immutable value; shared as std::shared_ptr<const OnboardingScenario>.
struct OnboardingScenario {
    std::vector<OnboardingPageGroupId> groups;

    // "groups" required, a list of the two group names; any other entry rejects it.
    static Expected<OnboardingScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // No group on; one object for the process.
    static const std::shared_ptr<const OnboardingScenario>& defaultScenario();
};

// Stateless. Thread-safe.
class OnboardingScenarios {
public:
    // The stores of the scenario's two onboarding sub-scenarios (duplicate tips collapse).
    static std::shared_ptr<InMemoryTipsStorage> makeTipsStorage(const Scenario& scenario);
    static std::shared_ptr<InMemoryOnboardingPagesStorage> makePagesStorage(const Scenario& scenario, std::string appVersion);
};
