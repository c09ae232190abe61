// The test harness's onboarding pages store, kept in memory: the groups it is made with may be offered,
// every other group may not, and nothing reaches the user's defaults.
#pragma once

#include <map>
#include <vector>

#include "Components/UIKit/Onboarding/OnboardingPagesStorage.h"

// Main queue only.
class InMemoryOnboardingPagesStorage final : public OnboardingPagesStorage {
public:
    // Each listed group gets a fresh record (enabled, made now, no attempt, no version); a group listed
    // twice keeps the later one. appVersion: the version a group without a record answers with.
    InMemoryOnboardingPagesStorage(const std::vector<OnboardingPageGroupId>& groups, std::string appVersion);

    // The very record held (a caller's change shows before `set`); for a group without one a new record
    // that is not enabled, made now, with the application's version, which is not kept.
    std::shared_ptr<OnboardingSettings> settingsFor(OnboardingPageGroupId group) override;
    void set(std::shared_ptr<OnboardingSettings> settings, OnboardingPageGroupId group) override;

private:
    // Set once in the constructor.
    const std::string m_appVersion;
    // Main queue only.
    std::map<std::string, std::shared_ptr<OnboardingSettings>> m_collection;
};
