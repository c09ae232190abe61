// The flow of an advanced window's connection-details page: the status tooltip of a troubled host, shown
// in the window's popover tooltip next to the status cell's info icon.
#pragma once

#include <memory>

#include <QPointer>

#include "Services/DrivesService/Hosts/HostEntry.h"
#include "UI/Kit/FlowController.h"

class PopoverTooltipCenter;
class PopoverTooltipViewController;
class QWidget;

// Main queue only. Owner: the advanced window's tab-bar flow.
class ConnectionDetailsFlowController final : public FlowController<BaseViewController> {
public:
    // popoverTooltipCenter: the window's.
    explicit ConnectionDetailsFlowController(std::shared_ptr<PopoverTooltipCenter> popoverTooltipCenter);
    ~ConnectionDetailsFlowController() override;

    // The host's status tooltip by the view (an unreachable, unhealthy or unsupported host); nothing for
    // any other status.
    void showTooltip(const HostEntry& host, QWidget& view);
    // Takes the tooltip away (the pointer left the view).
    void hideTooltip();

    const std::shared_ptr<PopoverTooltipCenter>& popoverTooltipCenter() const { return m_popoverTooltipCenter; }

private:
    // Set once in the constructor.
    const std::shared_ptr<PopoverTooltipCenter> m_popoverTooltipCenter;
};
