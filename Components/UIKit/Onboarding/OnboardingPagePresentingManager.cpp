#include "Components/UIKit/Onboarding/OnboardingPagePresentingManager.h"

#include <cmath>

#include "Common/LaunchContext/OVLaunchContext.h"

OnboardingPagePresentingManager::OnboardingPagePresentingManager(OnboardingPageGroupId groupId,
                                                                 std::shared_ptr<OnboardingPagesStorage> storage)
    : OnboardingPagePresentingManager(groupId, std::move(storage), OVLaunchContext::currentContext()->tutorialNextPromptDuration())
{
}

OnboardingPagePresentingManager::OnboardingPagePresentingManager(OnboardingPageGroupId groupId,
                                                                 std::shared_ptr<OnboardingPagesStorage> storage,
                                                                 double timeIntervalForNextPrompt, Clock now)
    : m_groupId(groupId), m_storage(std::move(storage)), m_timeIntervalForNextPrompt(timeIntervalForNextPrompt), m_now(std::move(now))
{
}

bool OnboardingPagePresentingManager::shouldPresent()
{
    auto settings = m_storage->settingsFor(m_groupId);
    if (m_groupId == OnboardingPageGroupId::collaboration)
        return settings->enabled;
    if (!settings->enabled)
        return false;
    if (settings->attempts != 0) {
        // A record dated in the future counts by its distance too.
        const double elapsed = std::abs(std::chrono::duration<double>(m_now() - settings->lastPromptDate).count());
        if (!(elapsed >= m_timeIntervalForNextPrompt))
            return false;
    }
    auto counted = m_storage->settingsFor(m_groupId);
    counted->attempts += 1;
    m_storage->set(counted, m_groupId);
    return true;
}

void OnboardingPagePresentingManager::didClose(bool dontShowAgain, bool onLastPage)
{
    if (m_groupId == OnboardingPageGroupId::collaboration) {
        disable();
        return;
    }
    if (onLastPage) {
        if (dontShowAgain)
            disable();
        return;
    }
    if (m_storage->settingsFor(m_groupId)->attempts >= usesUntilPermanentlyClose)
        disable();
}

void OnboardingPagePresentingManager::disable()
{
    auto settings = m_storage->settingsFor(m_groupId);
    settings->enabled = false;
    m_storage->set(settings, m_groupId);
}
