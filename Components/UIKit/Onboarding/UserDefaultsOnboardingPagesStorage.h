// The page groups' records in the user's defaults: under the group's text form ("collaboration",
// "collaborationTutorial"), a data value holding the record as JSON: {"enabled": bool, "lastPromptDate":
// seconds since 1 January 2001 UTC, "attempts": integer, "appVersion": text}.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Components/UIKit/Onboarding/OnboardingPagesStorage.h"

class UserDefaults;

// Main queue only (the defaults themselves are thread-safe).
class UserDefaultsOnboardingPagesStorage final : public OnboardingPagesStorage {
public:
    explicit UserDefaultsOnboardingPagesStorage(std::shared_ptr<UserDefaults> defaults);

    // The stored record (a new object on every call); without one that decodes, a fresh record (enabled,
    // made now, no attempt, no version), which is not stored.
    std::shared_ptr<OnboardingSettings> settingsFor(OnboardingPageGroupId group) override;
    // Stores the record as its JSON text; a record that cannot be encoded leaves the stored value.
    void set(std::shared_ptr<OnboardingSettings> settings, OnboardingPageGroupId group) override;

    // The JSON text of a record, and the record of a JSON text (none unless all four keys have their types).
    static std::optional<std::string> encode(const OnboardingSettings& settings);
    static std::optional<OnboardingSettings> decode(std::string_view json);

private:
    // Set once in the constructor.
    const std::shared_ptr<UserDefaults> m_defaults;
};
