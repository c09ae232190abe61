// What the preferences tab bar asks of its flow: to list its pages once the tab bar is made. A
// refinement of the flows' protocol, so the tab bar's pages may also ask the flow to close the container.
#pragma once

#include "Components/UIKit/Main/FlowControllerProtocol.h"

class PreferencesTabBarViewController;

// Main queue only.
class PreferencesTabBarFlowControllerProtocol : public FlowControllerProtocol {
public:
    // The tab bar is made: the flow builds the pages it lacks and lists them in it.
    virtual void loadTabs(PreferencesTabBarViewController& tabBar) = 0;
};
