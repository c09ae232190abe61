// The wireframe of the "Drives" storyboard (the drives page, the configure-drive dialog and its co-editing
// group): its scenes, which StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class DrivesWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Drives";

    DrivesWireframe();
};
