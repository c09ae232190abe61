// The settings pages' in-window alerts: a coloured line at the top of the page that hides itself after
// the alert's timeout (a timer of the main queue; nothing waits on it).
#pragma once

#include <QPointer>

#include "Components/UIKit/Main/AlertCenter.h"

class QLabel;
class QTimer;

// Main queue only. The label belongs to the page (its parent); an alert before attach(), or after the
// label went, is dropped.
class BannerAlertCenter final : public AlertCenter {
public:
    explicit BannerAlertCenter(QLabel* banner = nullptr);
    // Shows the alerts in this page's label from now on.
    void attach(QLabel* banner);
    void show(const Alert& alert) override;

private:
    // Main queue only.
    QPointer<QLabel> m_banner;
    QPointer<QTimer> m_timer;
};
