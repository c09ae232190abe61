// The main tab bar's drives in test mode: the configured drives of the harness's drives world (the
// scenario's "drivesScenario" "drives", as the Drives page lists and changes them), by name with their
// mount state; a change after every change of that world (a connect, disconnect or removal on the page).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Components/DrivesSettings/DrivesListItem.h"
#include "Components/UIKit/Main/MainTabBarDrivesSource.h"

class Drive;
class DrivesSettingsHarness;
class RefreshToken;

// Main queue only (the harness's world is).
class ScenarioDrivesSource final : public MainTabBarDrivesSource {
public:
    explicit ScenarioDrivesSource(std::shared_ptr<DrivesSettingsHarness> harness);
    ~ScenarioDrivesSource() override;

    std::vector<MainTabBarDrive> configuredDrives() const override;
    // The drives now (or only the mounted ones): the world's own objects, the same from call to call (the
    // search window's locations are told apart by their drive objects).
    std::vector<std::shared_ptr<Drive>> drives(bool mountedOnly) const;
    std::vector<std::shared_ptr<Drive>> mountedDrives() const { return drives(true); }
    void setOnChange(std::function<void()> onChange) override;

private:
    std::vector<DrivesListItem> listed() const;

    // Set once in the constructor.
    const std::shared_ptr<DrivesSettingsHarness> m_harness;
    std::unique_ptr<RefreshToken> m_token;
    std::shared_ptr<std::function<void()>> m_onChange;  // the token's block reads it
};
