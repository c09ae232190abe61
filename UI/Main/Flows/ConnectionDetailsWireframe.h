// The wireframe of the "ConnectionDetails" storyboard (the connection-details page of the advanced window): its
// scenes, which StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class ConnectionDetailsWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "ConnectionDetails";

    ConnectionDetailsWireframe();
};
