// The wireframe of the "ConnectedFolders" storyboard (the connected-folders page of the advanced window): its
// scenes, which StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class ConnectedFoldersWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "ConnectedFolders";

    ConnectedFoldersWireframe();
};
