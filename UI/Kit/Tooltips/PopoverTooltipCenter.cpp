/*
 * Places one reusable popover window beside an anchor and swaps the tooltip inside it. showTooltip
 * fills the tooltip first, then sizes and moves the window, shows it and runs the style. close
 * only hides the window, so the same tooltip can be shown again.
 */
#include "UI/Kit/Tooltips/PopoverTooltipCenter.h"

#include <QVBoxLayout>
#include <QWidget>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Tooltips/PopoverTooltipView.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

constexpr int kGap = 4;  // between the anchor and the popover

// QRect's bottom() and right() name the last pixel inside, hence the + 1. For an anchor with top
// 100 and height 20, bottom() is 119 and the popover starts at 124; above it, a popover 30 high
// starts at 100 - 30 - 4 = 66.
QPoint placeAtEdge(const QRect& anchor, const QSize& size, PopoverTooltipEdge edge)
{
    switch (edge) {
    case PopoverTooltipEdge::top:
        return {anchor.center().x() - size.width() / 2, anchor.top() - size.height() - kGap};
    case PopoverTooltipEdge::bottom:
        return {anchor.center().x() - size.width() / 2, anchor.bottom() + 1 + kGap};
    case PopoverTooltipEdge::left:
        return {anchor.left() - size.width() - kGap, anchor.center().y() - size.height() / 2};
    case PopoverTooltipEdge::right:
        return {anchor.right() + 1 + kGap, anchor.center().y() - size.height() / 2};
    }
    return anchor.topLeft();
}

}  // namespace

PopoverTooltipCenter::PopoverTooltipCenter(std::shared_ptr<ThemeProvider> themeProvider) : m_themeProvider(std::move(themeProvider)) {}

PopoverTooltipCenter::~PopoverTooltipCenter() = default;

QWidget& PopoverTooltipCenter::popover()
{
    if (!m_popover) {
        m_popover = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        AccessibilityIdentifier::set(*m_popover, kPopoverIdentifier);
        m_popover->setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(m_popover.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return *m_popover;
}

void PopoverTooltipCenter::showTooltip(PopoverTooltipViewController* tooltip, QWidget& anchor, std::optional<QRect> rect,
                                       const PopoverTooltipProperties& properties)
{
    if (!tooltip)
        return;
    auto& shown = popover();
    tooltip->apply(properties);
    if (m_tooltip != tooltip) {
        // The pointer turns null if the tooltip was destroyed elsewhere, and deleting null does
        // nothing. A tooltip that is shown again skips this block and is kept.
        delete m_tooltip.data();
        tooltip->setParent(&shown);
        shown.layout()->addWidget(tooltip);
        m_tooltip = tooltip;
    }
    // Measured after the properties are applied, so the size hint reflects the new texts.
    const QSize size = properties.contentSize.isEmpty() ? tooltip->sizeHint() : properties.contentSize;
    shown.resize(size);
    const QRect local = rect.value_or(properties.position.value_or(anchor.rect()));
    const QRect global(anchor.mapToGlobal(local.topLeft()), local.size());
    shown.move(placeAtEdge(global, size, properties.edge.value_or(PopoverTooltipEdge::top)));
    tooltip->show();
    shown.show();
    shown.raise();
    if (properties.style && m_themeProvider)
        properties.style(*m_themeProvider, *tooltip);
}

void PopoverTooltipCenter::close()
{
    if (m_popover)
        m_popover->hide();
}

bool PopoverTooltipCenter::isShown() const { return m_popover && m_popover->isVisible(); }
