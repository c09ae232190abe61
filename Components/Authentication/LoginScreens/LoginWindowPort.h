// What the login renderer needs of its window: show it, bring it forward, put a page in it (with a
// transition or at once) and close it. The window reports its closing back to the renderer.
#pragma once

#include <optional>

#include "Components/Authentication/LoginScreens/LoginScreen.h"

// Owned by the renderer. Queue: main.
class LoginWindowPort {
public:
    virtual ~LoginWindowPort() = default;
    // Shows the window where the open login windows leave room (LoginWindowPlacement), in front.
    virtual void showWindow() = 0;
    virtual void bringToFront() = 0;
    // No transition: the page replaces the shown one at once.
    virtual void place(const LoginScreen& screen, std::optional<LoginTransitionStyle> transition) = 0;
    // Closes the window as its close button does; the renderer then hears windowWillClose().
    virtual void closeWindow() = 0;
};
