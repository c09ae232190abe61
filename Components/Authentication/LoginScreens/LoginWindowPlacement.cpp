/*
 * Picks a new window's origin from the parity of the open count and the outermost frame.
 */
#include "Components/Authentication/LoginScreens/LoginWindowPlacement.h"

std::optional<LoginWindowOrigin> LoginWindowPlacement::originFor(const std::vector<LoginWindowFrame>& open)
{
    if (open.empty())
        return std::nullopt;
    const LoginWindowFrame* chosen = &open.front();
    if (open.size() % 2 == 1) {
        for (const auto& frame : open)
            if (frame.x < chosen->x)
                chosen = &frame;
        // Steps left by the open window's own width: x 500, width 400 gives 100.
        return LoginWindowOrigin{chosen->x - chosen->width, chosen->y};
    }
    for (const auto& frame : open)
        if (frame.x + frame.width > chosen->x + chosen->width)
            chosen = &frame;
    return LoginWindowOrigin{chosen->x + chosen->width, chosen->y};
}
