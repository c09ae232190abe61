// Where the main tab bar learns the configured drives: the drives service's adapter in the application,
// or a test's own list. Only names and whether each is mounted matter to the tab bar.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct MainTabBarDrive {
    std::string name;
    bool mounted = false;

    bool operator==(const MainTabBarDrive&) const = default;
};

// Thread-safe: configuredDrives may be called from any queue; onChange is called on any queue.
class MainTabBarDrivesSource {
public:
    virtual ~MainTabBarDrivesSource() = default;
    // The configured drives now, in a stable order.
    virtual std::vector<MainTabBarDrive> configuredDrives() const = 0;
    // Called after every change of the drives (added, removed, renamed, mounted, unmounted) until
    // replaced; empty to stop.
    virtual void setOnChange(std::function<void()> onChange) = 0;
};
