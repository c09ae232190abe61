// The test harness's update engine: it never checks anything. Test mode reports the check as finished
// with the scenario's "updateAvailable" instead, so the new-version state stays what the scenario says.
#pragma once

#include <memory>

#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/Updates/OVVersionUpdaterEngine.h"

// Thread-safe: all methods.
class VersionUpdaterEngineMock final : public OVVersionUpdaterEngine {
public:
    explicit VersionUpdaterEngineMock(std::shared_ptr<const Scenario> scenario) : m_scenario(std::move(scenario)) {}
    // Does nothing: no check is ever reported by the engine itself.
    void checkUpdates() override {}

private:
    // Set once in the constructor; the run's scenario, kept for as long as the engine.
    const std::shared_ptr<const Scenario> m_scenario;
};
