// The wireframe of the "Preferences" storyboard (the Preferences page and its groups): its scenes, which
// StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class PreferencesWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Preferences";

    PreferencesWireframe();
};
