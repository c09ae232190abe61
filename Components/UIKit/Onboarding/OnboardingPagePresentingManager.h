// Whether a page group's onboarding window is due, and what its closing changes in the group's record.
// The what's-new pages are due until their window has been closed once. The tutorial is due while it is
// enabled and, after its first prompt, once the prompt interval has passed since its record was made;
// closing it anywhere but on the last page once it has been prompted twice ends it for good.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "Components/UIKit/Onboarding/OnboardingPagesStorage.h"

// Main queue only. Owner: the onboarding flow; the store is shared with its creator.
class OnboardingPagePresentingManager {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr std::int64_t usesUntilPermanentlyClose = 2;

    // The prompt interval from the launch context's "tutorialNextPromptDuration" (one day when absent).
    OnboardingPagePresentingManager(OnboardingPageGroupId groupId, std::shared_ptr<OnboardingPagesStorage> storage);
    // timeIntervalForNextPrompt in seconds; now: the current time (tests fix it).
    OnboardingPagePresentingManager(OnboardingPageGroupId groupId, std::shared_ptr<OnboardingPagesStorage> storage,
                                    double timeIntervalForNextPrompt, Clock now = std::chrono::system_clock::now);

    // Whether the group's pages are due; for the tutorial a due answer counts the prompt in the record.
    bool shouldPresent();
    // The window closed with the don't-show-again checkbox on or off, on the last page or another.
    void didClose(bool dontShowAgain, bool onLastPage);

    OnboardingPageGroupId groupId() const { return m_groupId; }
    double timeIntervalForNextPrompt() const { return m_timeIntervalForNextPrompt; }
    const std::shared_ptr<OnboardingPagesStorage>& onboardingPagesStorage() const { return m_storage; }

private:
    void disable();

    // Set once in the constructor.
    const OnboardingPageGroupId m_groupId;
    const std::shared_ptr<OnboardingPagesStorage> m_storage;
    const double m_timeIntervalForNextPrompt;
    const Clock m_now;
};
