// A view that swallows the pointer: presses and releases of the primary and secondary buttons, drags,
// movements and the wheel stop at it and reach nothing behind it. Keyboard input and the other buttons
// are not affected. Laid over a window's content while an overlay must not let the content be operated.
#pragma once

#include <QWidget>

// Main queue only.
class EventBlockingView : public QWidget {
public:
    explicit EventBlockingView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
