// The wireframe of the "About" storyboard (the about window and its content): its scenes, which
// StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class AboutWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "About";

    AboutWireframe();
};
