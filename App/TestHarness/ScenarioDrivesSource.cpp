#include "App/TestHarness/ScenarioDrivesSource.h"

#include "Components/DrivesSettings/DrivesSettingsHarness.h"
#include "Components/UIKit/DataSource/RefreshNotifier.h"

ScenarioDrivesSource::ScenarioDrivesSource(std::shared_ptr<DrivesSettingsHarness> harness)
    : m_harness(std::move(harness)), m_onChange(std::make_shared<std::function<void()>>())
{
    if (!m_harness)
        return;
    m_token = m_harness->drivesProvider()->refreshNotifier()->registerBlock([onChange = m_onChange] {
        if (*onChange)
            (*onChange)();
    });
}

ScenarioDrivesSource::~ScenarioDrivesSource() = default;

std::vector<DrivesListItem> ScenarioDrivesSource::items() const
{
    std::vector<DrivesListItem> items;
    if (!m_harness)
        return items;
    // The harness answers at once.
    m_harness->drivesProvider()->load({100, 0}, [&items](const auto& sections, const auto&) {
        for (const auto& section : sections)
            for (const auto& item : section)
                if (item.drive)
                    items.push_back(item);
    });
    return items;
}

std::vector<MainTabBarDrive> ScenarioDrivesSource::configuredDrives() const
{
    std::vector<MainTabBarDrive> drives;
    for (const auto& item : items())
        drives.push_back({item.drive->driveName, item.mounted});
    return drives;
}

std::vector<std::shared_ptr<Drive>> ScenarioDrivesSource::drives(bool mountedOnly) const
{
    std::vector<std::shared_ptr<Drive>> drives;
    for (const auto& item : items())
        if (item.mounted || !mountedOnly)
            drives.push_back(item.drive);
    return drives;
}

void ScenarioDrivesSource::setOnChange(std::function<void()> onChange) { *m_onChange = std::move(onChange); }
