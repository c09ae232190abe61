// The wireframe of the "SkippedFiles" storyboard (the skipped-files screen): its scenes, which
// StoryboardWireframe loads on first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class SkippedFilesWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "SkippedFiles";

    SkippedFilesWireframe();
};
