// The wireframe of the "Tooltips" storyboard (the hover and popover tooltips): its scenes, which StoryboardWireframe loads on
// first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class TooltipsWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Tooltips";

    TooltipsWireframe();
};
