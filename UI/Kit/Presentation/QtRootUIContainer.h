// The container of the main user interface as the widgets see it: besides showing and closing, it names
// its window and the screen it holds, which the flows ask to know whether their screen is on top.
#pragma once

#include "Components/UIKit/Main/RootUIContainer.h"

class QWidget;

// Main queue only.
class QtRootUIContainer : public RootUIContainer {
public:
    // The container's window; null when there is none.
    virtual QWidget* window() const = 0;
    // The screen the container holds; null when it holds none.
    virtual QWidget* contentViewController() const = 0;
};
