// Makes the main flow's container of a mode: the popover by the tray icon or the main window.
#pragma once

#include "Components/UIKit/Main/MainFlowController.h"

class MainTabBarViewModel;

class QtRootUIContainerFactory {
public:
    // With a model the containers hold the main tab bar over it.
    static MainFlowController::ContainerFactory make(std::shared_ptr<MainTabBarViewModel> viewModel = nullptr);
};
