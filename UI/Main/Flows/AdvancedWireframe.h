// The wireframe of the "Advanced" storyboard (a drive's advanced window): its scenes, which StoryboardWireframe loads on
// first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class AdvancedWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Advanced";

    AdvancedWireframe();
};
