// The wireframe of the "MainTabBar" storyboard (the main tab bar): its scenes, which StoryboardWireframe loads
// on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class MainTabBarViewWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "MainTabBar";

    MainTabBarViewWireframe();
};
