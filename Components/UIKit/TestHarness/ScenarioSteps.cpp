/*
 * Reads a sub-scenario's timed changes and hands them to a scheduler; malformed steps cost only
 * themselves, not the scenario.
 */
#include "Components/UIKit/TestHarness/ScenarioSteps.h"

#include "Common/Logger/Logger.h"

std::vector<ScenarioStep> ScenarioSteps::read(const nlohmann::json& subScenario, const char* area)
{
    std::vector<ScenarioStep> steps;
    if (!subScenario.is_object() || !subScenario.contains("steps"))
        return steps;
    const auto& list = subScenario["steps"];
    if (!list.is_array()) {
        Logger::sharedLogger()->error("Test scenario: steps are not a list; none run", {{"area", area}});
        return steps;
    }
    for (const auto& step : list) {
        // The order matters: the key must exist before it is read, and be a number before it is
        // converted. Delays of exactly 0 and 3600 are accepted.
        if (!step.is_object() || !step.contains("after") || !step["after"].is_number() || step["after"].get<double>() < 0 ||
            step["after"].get<double>() > kLongestDelaySeconds) {
            Logger::sharedLogger()->error("Test scenario: a step without a delay of 0 to 3600 s is left out",
                                          {{"area", area}, {"step", step.dump()}});
            continue;
        }
        // Fractions of a millisecond are cut off: 0.0015 s becomes 1 ms.
        steps.push_back({std::chrono::milliseconds(static_cast<long long>(step["after"].get<double>() * 1000)), step});
    }
    return steps;
}

void ScenarioSteps::schedule(const std::vector<ScenarioStep>& steps, const ScenarioScheduler& scheduler,
                             std::function<void(const nlohmann::json&)> apply)
{
    if (!scheduler || !apply)
        return;
    // Each closure owns a copy of the change, so the steps may be destroyed before it runs.
    for (const auto& step : steps)
        scheduler(step.after, [apply, change = step.change] { apply(change); });
}
