// The wireframe of the "Collaboration" storyboard (the co-editing dialog, the session window and the plain confirmation): its scenes, which StoryboardWireframe loads on
// first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class CollaborationWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Collaboration";

    CollaborationWireframe();
};
