// Where the onboarding page groups keep their records: whether a group may still be offered, when its
// record was made, how often the tutorial was found due, and the application's version. A record is
// shared: a caller changes the record it was handed and stores it back.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Components/UIKit/Onboarding/OnboardingPagesModel.h"

// Value with reference semantics (held through std::shared_ptr); no thread affinity of its own.
struct OnboardingSettings {
    bool enabled = true;
    std::chrono::system_clock::time_point lastPromptDate;
    std::int64_t attempts = 0;
    std::string appVersion;
};

// "collaboration", "collaborationTutorial": the key a group's record is kept under.
std::string toString(OnboardingPageGroupId group);
std::optional<OnboardingPageGroupId> onboardingPageGroupIdFromString(const std::string& text);

// Main queue only.
class OnboardingPagesStorage {
public:
    virtual ~OnboardingPagesStorage() = default;
    // The group's record; never fails (a store without one answers its default record).
    virtual std::shared_ptr<OnboardingSettings> settingsFor(OnboardingPageGroupId group) = 0;
    virtual void set(std::shared_ptr<OnboardingSettings> settings, OnboardingPageGroupId group) = 0;
};
