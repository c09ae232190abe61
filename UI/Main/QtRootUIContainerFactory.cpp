/*
 * Returns a function that builds a popover container for popover mode and a main window container
 * otherwise, with the captured model shared by the containers it makes.
 */
#include "UI/Main/QtRootUIContainerFactory.h"

#include "UI/Main/MainWindowContainer.h"
#include "UI/Main/PopoverContainer.h"

MainFlowController::ContainerFactory QtRootUIContainerFactory::make(std::shared_ptr<MainTabBarViewModel> viewModel)
{
    return [viewModel](MainUIMode mode, RootUIContainerDelegate& delegate) -> std::unique_ptr<RootUIContainer> {
        if (mode == MainUIMode::popover)
            return std::make_unique<PopoverContainer>(delegate, viewModel);
        return std::make_unique<MainWindowContainer>(viewModel);
    };
}
