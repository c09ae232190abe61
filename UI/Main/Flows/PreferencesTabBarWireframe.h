// The wireframe of the "PreferencesTabBar" storyboard (the tab bar of the settings tab and of the advanced
// windows): its scenes, which StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class PreferencesTabBarWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "PreferencesTabBar";

    PreferencesTabBarWireframe();
};
