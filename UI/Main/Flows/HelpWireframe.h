// The wireframe of the "Help" storyboard (the Help page and its contact-support form): its scenes, which
// StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class HelpWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Help";

    HelpWireframe();
};
