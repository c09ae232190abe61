// The wireframe of the "Login" storyboard (the sign-in window and its pages): its scenes, which StoryboardWireframe loads on
// first use.
#pragma once

#include "UI/Kit/StoryboardWireframe.h"

// Main queue only.
class LoginWireframe final : public StoryboardWireframe {
public:
    static constexpr const char* kStoryboardName = "Login";

    LoginWireframe();
};
