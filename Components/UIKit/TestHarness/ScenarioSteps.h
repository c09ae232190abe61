// The timed steps a test scenario may give a sub-scenario under "steps": a list of objects, each with
// "after" (seconds from the start of the test wiring, 0 to 3600) and what changes then. A step that is
// not such an object is logged and left out; the rest of the scenario runs as written.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

struct ScenarioStep {
    std::chrono::milliseconds after{0};
    nlohmann::json change;  // the step's object
};

// Runs the block after the delay on the main queue.
using ScenarioScheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

// Stateless. Thread-safe.
class ScenarioSteps {
public:
    static constexpr double kLongestDelaySeconds = 3600;
    // The sub-scenario's well-formed steps, in their order; `area` names the sub-scenario in the log.
    static std::vector<ScenarioStep> read(const nlohmann::json& subScenario, const char* area);
    // Each step's change handed to `apply` after its delay.
    static void schedule(const std::vector<ScenarioStep>& steps, const ScenarioScheduler& scheduler,
                         std::function<void(const nlohmann::json&)> apply);
};
