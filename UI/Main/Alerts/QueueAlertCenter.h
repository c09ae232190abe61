// The main window's in-window alerts (toasts): small coloured boxes near the bottom-left corner over the
// window's content, the newest lowest, each fading in, staying for its timeout and fading out. They sit
// in a click-through layer: only the boxes take the mouse, clicks elsewhere reach the content beneath,
// and they never take the keyboard focus.
#pragma once

#include <chrono>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Components/UIKit/Main/AlertCenter.h"

class QLabel;

// Main queue only. Owner: the window it covers (the layer is a child of `host`, which must outlive it).
class QueueAlertCenter final : public QObject, public AlertCenter {
public:
    static constexpr int kLeadingSpacing = 26;     // points from the host's left edge
    static constexpr int kBottomSpacing = 30;      // points from the host's bottom edge to the newest box
    static constexpr int kInterAlertSpacing = 10;  // points between two boxes
    static constexpr int kMaximalWidth = 300;      // a longer message wraps
    static constexpr auto kShowDuration = std::chrono::milliseconds(250);
    static constexpr auto kHideDuration = std::chrono::milliseconds(500);

    explicit QueueAlertCenter(QWidget* host);
    ~QueueAlertCenter() override;

    // Adds a box below the ones shown ("AlertView-Message-<index>", the index counting the boxes on
    // screen); it starts to fade after the alert's timeout (none when the timeout is zero or less).
    void show(const Alert& alert) override;
    // The boxes on screen, oldest first.
    std::vector<QLabel*> shownAlerts() const;
    // The click-through layer (tests check what takes the mouse).
    QWidget& layer() const { return *m_layer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hide(QLabel* box);
    void layOut();
    void updateMask();

    // Set once in the constructor.
    QWidget* const m_host;
    QWidget* const m_layer;  // child of m_host
    // Main queue only.
    std::vector<QPointer<QLabel>> m_boxes;  // oldest first; children of m_layer
};
