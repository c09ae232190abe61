// The harness tests' scenarios: the default test scenario with some of its sub-scenarios replaced.
#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Components/UIKit/TestHarness/OVTestScenario.h"

// The default scenario with the given sub-scenarios (a failed decode fails the test and answers the
// default scenario).
inline std::shared_ptr<const OVTestScenario> scenarioWith(const nlohmann::json& subScenarios)
{
    nlohmann::json document = OVTestScenario::defaultScenario()->encode();
    for (const auto& [key, value] : subScenarios.items())
        document[key] = value;
    auto scenario = OVTestScenario::decode(document.dump());
    EXPECT_TRUE(scenario) << scenario.error().description();
    return scenario ? *scenario : OVTestScenario::defaultScenario();
}
