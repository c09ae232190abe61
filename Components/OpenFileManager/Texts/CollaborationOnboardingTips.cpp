#include "Components/OpenFileManager/Texts/CollaborationOnboardingTips.h"

#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "Components/Strings/GenericStrings.h"

namespace collaborationtips {
namespace {

OnboardingTip tip(const char* id, const std::string& title, const std::string& description, OnboardingTip::Action action)
{
    OnboardingTip made;
    made.id = OnboardingTipId{id};
    made.title = title;
    made.description = description;
    made.button = GenericStrings::takeMeThere();
    made.dismissButton = GenericStrings::gotIt();
    made.accessory = "";
    made.edge = OnboardingTipEdge::minX;
    made.action = std::move(action);
    made.enabledByDefault = false;
    return made;
}

}  // namespace

OnboardingTip openDrivesCollaborationTip(OnboardingTip::Action action)
{
    return tip(kOpenDrivesTip, CollaborationStrings::coEditingAppSettingsTooltipTitle(), CollaborationStrings::youChangedCollabSettingsTooltip(),
               std::move(action));
}

OnboardingTip openDriveConfigurationCollaborationTip(OnboardingTip::Action action)
{
    return tip(kOpenDriveConfigurationTip, CollaborationStrings::changeCoEditingDefaultsTooltipTitle(),
               CollaborationStrings::changeCollabSettingsHereTooltip(), std::move(action));
}

}  // namespace collaborationtips
