// The flow of the skipped-files screen: what the screen's model asks of it (open a reason's article,
// close the main user interface). The main tab bar's flow builds the screen each time it is presented and
// hands this flow its container and the screen.
#pragma once

#include <memory>

#include "Components/UIKit/SkippedFiles/SkippedFilesViewModel.h"
#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/FlowController.h"

class OVURLOpener;

// Main queue only. Owner: the main tab bar's flow.
class SkippedFilesFlowController final : public FlowController<BaseViewController>,
                                         public std::enable_shared_from_this<SkippedFilesFlowController> {
public:
    explicit SkippedFilesFlowController(std::shared_ptr<OVURLOpener> urlOpener);

    // The screen model's flow: the links through the URL opener (answered on the main queue) and close();
    // the alerts are the caller's. Valid as long as the flow lives (then it does nothing).
    SkippedFilesViewModel::Flow flowDelegate();

private:
    // Set once in the constructor.
    const std::shared_ptr<OVURLOpener> m_urlOpener;
};
