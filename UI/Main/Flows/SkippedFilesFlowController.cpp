#include "UI/Main/Flows/SkippedFilesFlowController.h"

#include <QPoint>

#include "Components/UIKit/SkippedFiles/SkippedFilesStrings.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Tooltips/SimpleTooltipViewController.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "UI/Main/Flows/TooltipsWireframe.h"

SkippedFilesFlowController::SkippedFilesFlowController(std::shared_ptr<TooltipCenter> tooltipCenter,
                                                       std::shared_ptr<ThemeProvider> themeProvider)
    : m_tooltipCenter(std::move(tooltipCenter)), m_themeProvider(std::move(themeProvider))
{
}

SkippedFilesFlowController::~SkippedFilesFlowController() = default;

SkippedFilesViewModel::Flow SkippedFilesFlowController::flowDelegate()
{
    SkippedFilesViewModel::Flow flow;
    flow.flowDelegate = weak_from_this();
    return flow;
}

void SkippedFilesFlowController::showReasonTooltip(const SkippedFilesEntry& entry, Point point)
{
    if (!isRootViewControllerOnTop())
        return;
    auto* root = rootViewController();
    if (!root || !root->window())
        return;
    if (!m_reasonTooltipViewController) {
        m_reasonTooltipViewController = TooltipsWireframe().instantiator().instantiate<SimpleTooltipViewController>();
        m_reasonTooltipViewController->setThemeProvider(m_themeProvider);
    }
    m_reasonTooltipViewController->setText(SkippedFilesStrings::reasonText(entry.reason));
    m_tooltipCenter->setWindow(root->window());
    m_tooltipCenter->show(*m_reasonTooltipViewController, QPoint(point.x, point.y));
}

void SkippedFilesFlowController::hideTooltip()
{
    if (isRootViewControllerOnTop())
        m_tooltipCenter->hide();
}

void SkippedFilesFlowController::close()
{
    if (isRootViewControllerOnTop())
        m_tooltipCenter->hide();
    FlowController<BaseViewController>::close();
}
