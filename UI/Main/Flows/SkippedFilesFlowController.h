// The flow of the skipped-files screen: the delegate of the screen's model. It shows the reason of an
// entry in its one reason tooltip (made on first use and reused for every hover) and hides it, both only
// while the screen is what the user sees, and closes the main user interface. The main tab bar's flow
// builds the screen each time it is presented and hands this flow its container and the screen.
#pragma once

#include <memory>

#include "Components/UIKit/SkippedFiles/SkippedFilesFlowControllerProtocol.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesViewModel.h"
#include "UI/Kit/FlowController.h"
#include "UI/Kit/Presentation/BaseViewController.h"

class SimpleTooltipViewController;
class ThemeProvider;
class TooltipCenter;

// Main queue only. Owner: the main tab bar's flow. Owns the reason tooltip; shares the tooltip centre.
class SkippedFilesFlowController final : public FlowController<BaseViewController>,
                                         public SkippedFilesFlowControllerProtocol,
                                         public std::enable_shared_from_this<SkippedFilesFlowController> {
public:
    // tooltipCenter: shows and hides the reason tooltip; themeProvider: the tooltip's theme.
    SkippedFilesFlowController(std::shared_ptr<TooltipCenter> tooltipCenter, std::shared_ptr<ThemeProvider> themeProvider);
    ~SkippedFilesFlowController() override;

    // The screen model's flow with this flow as its delegate (held weakly); the alerts, the links and the
    // confirmation are the caller's.
    SkippedFilesViewModel::Flow flowDelegate();

    // SkippedFilesFlowControllerProtocol.
    void showReasonTooltip(const SkippedFilesEntry& entry, Point point) override;
    void hideTooltip() override;
    // Hides the tooltip while the screen is on top, then closes the container.
    void close() override;

    TooltipCenter& tooltipCenter() const { return *m_tooltipCenter; }
    // The reason tooltip once it was first needed, else null.
    SimpleTooltipViewController* reasonTooltipViewController() const { return m_reasonTooltipViewController.get(); }

private:
    // Set once in the constructor.
    const std::shared_ptr<TooltipCenter> m_tooltipCenter;
    const std::shared_ptr<ThemeProvider> m_themeProvider;
    // Main queue only. Lent to the tooltip centre while shown (deleting it takes it away).
    std::unique_ptr<SimpleTooltipViewController> m_reasonTooltipViewController;
};
