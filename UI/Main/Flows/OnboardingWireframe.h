// The wireframe of the "Onboarding" storyboard (the onboarding pages and tips): its scenes, which
// StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class OnboardingWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Onboarding";

    OnboardingWireframe();
};
