// The flow of the about window: opens the acknowledgments article, and closes the main user interface and
// the about window once it is open. The main tab bar's flow builds the window and hands this flow its
// container and the window's content.
#pragma once

#include <memory>

#include "Components/Help/HelpAddresses.h"
#include "Components/UIKit/About/AboutFlowControllerProtocol.h"
#include "UI/Kit/FlowController.h"
#include "UI/Main/About/AboutViewController.h"

class OVURLOpener;

// Main queue only. Owner: the main tab bar's flow.
class AboutFlowController final : public FlowController<AboutViewController>,
                                  public AboutFlowControllerProtocol,
                                  public std::enable_shared_from_this<AboutFlowController> {
public:
    AboutFlowController(std::shared_ptr<OVURLOpener> urlOpener, HelpAddresses helpAddresses);

    void openHelpArticle() override;
    // Closes the container, then the window of the about view.
    void close() override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVURLOpener> m_urlOpener;
    const HelpAddresses m_helpAddresses;
};
