#include "Components/UIKit/Onboarding/InMemoryOnboardingPagesStorage.h"

std::string toString(OnboardingPageGroupId group)
{
    return group == OnboardingPageGroupId::collaborationTutorial ? "collaborationTutorial" : "collaboration";
}

std::optional<OnboardingPageGroupId> onboardingPageGroupIdFromString(const std::string& text)
{
    if (text == "collaboration")
        return OnboardingPageGroupId::collaboration;
    if (text == "collaborationTutorial")
        return OnboardingPageGroupId::collaborationTutorial;
    return std::nullopt;
}

InMemoryOnboardingPagesStorage::InMemoryOnboardingPagesStorage(const std::vector<OnboardingPageGroupId>& groups, std::string appVersion)
    : m_appVersion(std::move(appVersion))
{
    for (auto group : groups)
        m_collection[toString(group)] =
            std::make_shared<OnboardingSettings>(OnboardingSettings{true, std::chrono::system_clock::now(), 0, std::string()});
}

std::shared_ptr<OnboardingSettings> InMemoryOnboardingPagesStorage::settingsFor(OnboardingPageGroupId group)
{
    if (auto found = m_collection.find(toString(group)); found != m_collection.end() && found->second)
        return found->second;
    return std::make_shared<OnboardingSettings>(OnboardingSettings{false, std::chrono::system_clock::now(), 0, m_appVersion});
}

void InMemoryOnboardingPagesStorage::set(std::shared_ptr<OnboardingSettings> settings, OnboardingPageGroupId group)
{
    m_collection[toString(group)] = std::move(settings);
}
