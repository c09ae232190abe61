// The wireframe of the "Confirmation" storyboard (the confirmation dialogs): its scenes, which StoryboardWireframe loads on
// first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class ConfirmationWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Confirmation";

    ConfirmationWireframe();
};
