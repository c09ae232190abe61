// What the main tab bar asks of its flow: a tab was pressed, the about window, the drives page, closing
// the main user interface.
#pragma once

#include "Components/UIKit/Main/FlowControllerProtocol.h"

// Main queue only.
class MainTabBarFlowControllerProtocol : public FlowControllerProtocol {
public:
    // The user pressed the tab of the index (also the one already selected).
    virtual void didSelectTab(int index) = 0;
    // Closes the main user interface and shows the about window.
    virtual void showAbout() = 0;
    // The settings tab with its drives page.
    virtual void showDrives() = 0;
};
