// Makes the main flow's container of a mode: the popover by the tray icon or the main window.
#pragma once

#include "Components/UIKit/Main/MainFlowController.h"

class QtRootUIContainerFactory {
public:
    static MainFlowController::ContainerFactory make();
};
