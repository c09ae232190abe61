// The wireframe of the "Dropdown" storyboard (the dropdowns' option lists): its scenes, which StoryboardWireframe loads on
// first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class DropdownWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Dropdown";

    DropdownWireframe();
};
