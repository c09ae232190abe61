// The flow of the offline-folders page: the page's model uses it only to close the main user interface
// (after it opened a folder elsewhere). The settings tab's pages hand it the main container and the page.
#pragma once

#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/FlowController.h"

// Main queue only. Owner: the settings tab's pages, for as long as they live.
class ManageOfflineFoldersFlowController final : public FlowController<BaseViewController> {
public:
    ManageOfflineFoldersFlowController() = default;
};
