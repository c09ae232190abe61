// The harness tests' scenarios: the default test scenario with some of its sub-scenarios replaced.
#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Components/UIKit/TestHarness/Scenario.h"

// The default scenario with the given sub-scenarios (a failed decode fails the test and answers the
// default scenario).
inline std::shared_ptr<const Scenario> scenarioWith(const nlohmann::json& subScenarios)
{
    nlohmann::json document = Scenario::defaultScenario()->encode();
    for (const auto& [key, value] : subScenarios.items())
        document[key] = value;
    auto scenario = Scenario::decode(document.dump());
    EXPECT_TRUE(scenario) << scenario.error().description();
    return scenario ? *scenario : Scenario::defaultScenario();
}
