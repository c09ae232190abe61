// The main tab bar's drives from the drives service: the loaded drives by name, and a change after every
// drive event the service fires (added, removed, updated, mounted, unmounted).
#pragma once

#include <memory>
#include <mutex>

#include "Components/UIKit/Main/MainTabBarDrivesSource.h"

class DKDrivesService;
class OVListenersDispatcher;

// Thread-safe: all methods (the change callback is guarded by m_mutex and called outside it).
class AppDrivesSource final : public MainTabBarDrivesSource, public std::enable_shared_from_this<AppDrivesSource> {
public:
    // Registers for the drives service's events on `dispatcher`; the service must outlive the source.
    static std::shared_ptr<AppDrivesSource> create(std::shared_ptr<DKDrivesService> drivesService,
                                                   const std::shared_ptr<OVListenersDispatcher>& dispatcher);

    std::vector<MainTabBarDrive> configuredDrives() const override;
    void setOnChange(std::function<void()> onChange) override;
    void drivesChanged();

private:
    explicit AppDrivesSource(std::shared_ptr<DKDrivesService> drivesService);

    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    std::shared_ptr<void> m_listener;  // keeps the event registration alive
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::function<void()> m_onChange;
};
