/*
 * Turns a transition style into its constant name.
 */
#include "Components/Authentication/LoginScreens/LoginScreen.h"

const char* toString(LoginTransitionStyle style)
{
    switch (style) {
    case LoginTransitionStyle::slideFromLeft: return "slideFromLeft";
    case LoginTransitionStyle::slideFromRight: return "slideFromRight";
    case LoginTransitionStyle::crossFade: return "crossFade";
    }
    // Reached only by a value outside the enumeration.
    return "crossFade";
}
