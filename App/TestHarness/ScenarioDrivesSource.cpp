/*
 * Reads the drives from the harness on every call, keeping no copy, and relays its refreshes to
 * one replaceable callback. Without a harness the lists are empty.
 */
#include "App/TestHarness/ScenarioDrivesSource.h"

#include "Components/DrivesSettings/DrivesSettingsHarness.h"
#include "Components/UIKit/DataSource/RefreshNotifier.h"

ScenarioDrivesSource::ScenarioDrivesSource(std::shared_ptr<DrivesSettingsHarness> harness)
    : m_harness(std::move(harness)), m_onChange(std::make_shared<std::function<void()>>())
{
    if (!m_harness)
        return;
    // The block captures the shared holder and not this object, so it never touches a destroyed
    // source and sees callbacks set after registration.
    m_token = m_harness->drivesProvider()->refreshNotifier()->registerBlock([onChange = m_onChange] {
        if (*onChange)
            (*onChange)();
    });
}

// Defined here because the header only forward-declares RefreshToken, which unique_ptr needs
// complete to delete.
ScenarioDrivesSource::~ScenarioDrivesSource() = default;

std::vector<DrivesListItem> ScenarioDrivesSource::listed() const
{
    return m_harness ? m_harness->listedDrives() : std::vector<DrivesListItem>{};
}

std::vector<MainTabBarDrive> ScenarioDrivesSource::configuredDrives() const
{
    std::vector<MainTabBarDrive> drives;
    for (const auto& item : listed())
        drives.push_back({item.drive->driveName, item.mounted});
    return drives;
}

std::vector<std::shared_ptr<Drive>> ScenarioDrivesSource::drives(bool mountedOnly) const
{
    std::vector<std::shared_ptr<Drive>> drives;
    for (const auto& item : listed())
        if (item.mounted || !mountedOnly)
            drives.push_back(item.drive);
    return drives;
}

void ScenarioDrivesSource::setOnChange(std::function<void()> onChange) { *m_onChange = std::move(onChange); }
