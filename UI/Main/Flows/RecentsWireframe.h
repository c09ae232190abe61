// The wireframe of the "Recents" storyboard (the home tab's recent-files list): its scenes, which
// StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class RecentsWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Recents";

    RecentsWireframe();
};
