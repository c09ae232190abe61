// Delayed tooltips: any view shown in a frameless window a moment (one second) after it was asked for,
// 10 pixels right of and below a point of the owner's window, and hidden again. A new request always
// withdraws the pending or shown one first, so at most one tooltip is pending or shown. A tooltip is
// either handed over (deleted when it is taken away) or kept by the caller, who reuses it for every
// hover: a kept one is only taken out of the window.
#pragma once

#include <chrono>
#include <memory>

#include <QPoint>
#include <QPointer>

class QTimer;
class QWidget;

// Main queue only. One per main flow, handed to the screens. Owns the tooltip window and the handed-over
// tooltip pending or shown.
class TooltipCenter {
public:
    static constexpr const char* kWindowIdentifier = "Tooltips-Window";
    static constexpr auto kTooltipDelay = std::chrono::milliseconds(1000);

    explicit TooltipCenter(std::chrono::milliseconds delay = kTooltipDelay);
    ~TooltipCenter();
    TooltipCenter(const TooltipCenter&) = delete;
    TooltipCenter& operator=(const TooltipCenter&) = delete;

    // The window the points are in; held weakly: a tooltip pending when it goes never appears.
    void setWindow(QWidget* window);
    // Shows the tooltip after the delay at the point (in the window's coordinates), taking it over.
    void show(std::unique_ptr<QWidget> tooltip, QPoint point);
    // Shows a tooltip the caller keeps (it must outlive its showing, or be deleted, which takes it away):
    // after the delay at the point; taken away it is hidden and has no parent again.
    void show(QWidget& keptTooltip, QPoint point);
    // Withdraws the pending tooltip and takes the shown one away.
    void hide();

    bool isPending() const;
    bool isShown() const;
    // The tooltip window (made on first use), and the tooltip in it (null when none).
    QWidget& contentsWindow();
    QWidget* shownTooltip() const { return m_shown.data(); }

private:
    void showPending();
    // Takes the shown tooltip away: a kept one back to its caller, a handed-over one deleted.
    void takeAwayShown();

    // Set once in the constructor.
    const std::unique_ptr<QTimer> m_timer;
    // Main queue only.
    QPointer<QWidget> m_window;
    std::unique_ptr<QWidget> m_contentsWindow;
    std::unique_ptr<QWidget> m_pending;
    QPointer<QWidget> m_pendingKept;  // the caller's
    QPoint m_point;
    QPointer<QWidget> m_shown;  // a child of the contents window
    bool m_shownIsKept = false;
};
