// The main tab bar's sync switch over the sync-availability changer: "Go offline" and "Go online" ask the
// sync engine to stop or resume syncing, and the connection monitor then says whether sync is on.
#pragma once

#include <memory>

#include "Components/UIKit/Main/MainTabBarViewModel.h"

class DKSyncAvailabilityChanger;
struct SyncAvailabilityAnalyticsEvent;

// Thread-safe: all methods (the changer is).
class AppSyncSwitch final : public MainTabBarSyncSwitch {
public:
    explicit AppSyncSwitch(std::shared_ptr<DKSyncAvailabilityChanger> changer) : m_changer(std::move(changer)) {}

    bool isEnabled() const override;
    bool isEnabling() const override;
    void enable() override;
    void disable() override;

    // The usage event of a switch the user made: turning sync off is "airplane_mode_enabled", turning it
    // on "airplane_mode_disabled", with where the action came from (5 the more menu, 6 the status line;
    // an unknown source counts as the status line).
    static std::shared_ptr<SyncAvailabilityAnalyticsEvent> analyticsEvent(bool enabled, int source);

private:
    // Set once in the constructor.
    const std::shared_ptr<DKSyncAvailabilityChanger> m_changer;
};
