// How a child flow asks its parent to switch the main window's content.
#pragma once

// Main queue only.
class NavigationFlowControllerDelegate {
public:
    virtual ~NavigationFlowControllerDelegate() = default;
    // Shows the drives tab.
    virtual void showDrives() = 0;
    // Shows the skipped-files screen.
    virtual void showSkippedFiles() = 0;
};
