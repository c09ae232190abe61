// The wireframe of the "Search" storyboard (the home tab; the home tab's storyboard is the search's): its
// scenes, which StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class HomeWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Search";

    HomeWireframe();
};
