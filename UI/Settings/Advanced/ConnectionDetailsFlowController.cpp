/*
 * Turns a host entry into a popover tooltip beside a view and closes it again, both through the
 * tooltip center handed in at construction. Without a center both calls do nothing, and a host for
 * which HostRowModels yields no tooltip leaves the popover untouched.
 */
#include "UI/Settings/Advanced/ConnectionDetailsFlowController.h"

#include "Components/AdvancedSettings/HostRowModels.h"
#include "UI/Kit/Tooltips/PopoverTooltipCenter.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Main/Flows/TooltipsWireframe.h"

ConnectionDetailsFlowController::ConnectionDetailsFlowController(std::shared_ptr<PopoverTooltipCenter> popoverTooltipCenter)
    : m_popoverTooltipCenter(std::move(popoverTooltipCenter))
{
}

ConnectionDetailsFlowController::~ConnectionDetailsFlowController() = default;

void ConnectionDetailsFlowController::showTooltip(const HostEntry& host, QWidget& view)
{
    auto tooltip = HostRowModels::tooltip(host);
    if (!tooltip || !m_popoverTooltipCenter)
        return;
    PopoverTooltipProperties properties;
    // An empty title leaves the property at its default, so the popover gets the message alone.
    if (!tooltip->title.empty())
        properties.title = tooltip->title;
    properties.message = tooltip->message;
    // The popover takes the tooltip over; it keeps one at a time.
    m_popoverTooltipCenter->showTooltip(TooltipsWireframe().instantiator().instantiate<PopoverTooltipViewController>().release(), view, std::nullopt, properties);
}

void ConnectionDetailsFlowController::hideTooltip()
{
    if (m_popoverTooltipCenter)
        m_popoverTooltipCenter->close();
}
