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

std::vector<MainTabBarDrive> ScenarioDrivesSource::configuredDrives() const
{
    std::vector<MainTabBarDrive> drives;
    if (!m_harness)
        return drives;
    // The harness answers at once.
    m_harness->drivesProvider()->load({100, 0}, [&drives](const auto& sections, const auto&) {
        for (const auto& section : sections)
            for (const auto& item : section)
                if (item.drive)
                    drives.push_back({item.drive->driveName, item.mounted});
    });
    return drives;
}

std::vector<std::shared_ptr<Drive>> ScenarioDrivesSource::mountedDrives() const
{
    std::vector<std::shared_ptr<Drive>> drives;
    if (!m_harness)
        return drives;
    m_harness->drivesProvider()->load({100, 0}, [&drives](const auto& sections, const auto&) {
        for (const auto& section : sections)
            for (const auto& item : section)
                if (item.drive && item.mounted)
                    drives.push_back(item.drive);
    });
    return drives;
}

void ScenarioDrivesSource::setOnChange(std::function<void()> onChange) { *m_onChange = std::move(onChange); }
