// The two onboarding tips that point the user to the co-editing settings once co-editing has switched
// them on: one at the main window's settings tab, one at the more button of the first drive in the
// drives list. Neither shows before it was enabled.
#pragma once

#include "Components/UIKit/Onboarding/OnboardingTips.h"

namespace collaborationtips {

constexpr const char* kOpenDrivesTip = "openDrivesCollaborationTip";
constexpr const char* kOpenDriveConfigurationTip = "openDriveConfigurationCollaborationTip";

OnboardingTip openDrivesCollaborationTip(OnboardingTip::Action action);
OnboardingTip openDriveConfigurationCollaborationTip(OnboardingTip::Action action);

}  // namespace collaborationtips
