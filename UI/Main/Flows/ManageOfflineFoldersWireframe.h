// The wireframe of the "ManageOfflineFolders" storyboard (the offline-folders page): its scenes, which
// StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class ManageOfflineFoldersWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "ManageOfflineFolders";

    ManageOfflineFoldersWireframe();
};
