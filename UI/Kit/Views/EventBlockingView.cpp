#include "UI/Kit/Views/EventBlockingView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "UI/TestHarness/LayoutCheck.h"

EventBlockingView::EventBlockingView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setProperty(LayoutCheck::kOverlayProperty, true);  // laid over the controls it blocks
}

namespace {

// The primary and secondary buttons stop here; other buttons go on to the view behind.
void blockButtons(QMouseEvent* event)
{
    bool blocked = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    event->setAccepted(blocked);
}

}  // namespace

void EventBlockingView::mousePressEvent(QMouseEvent* event) { blockButtons(event); }
void EventBlockingView::mouseReleaseEvent(QMouseEvent* event) { blockButtons(event); }
void EventBlockingView::mouseDoubleClickEvent(QMouseEvent* event) { blockButtons(event); }
void EventBlockingView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void EventBlockingView::wheelEvent(QWheelEvent* event) { event->accept(); }
void EventBlockingView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
