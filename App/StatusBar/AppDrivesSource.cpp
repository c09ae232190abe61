#include "App/StatusBar/AppDrivesSource.h"

#include <algorithm>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesServiceEvents.h"

namespace {

class DrivesEventsListener final : public OVEventListener {
public:
    explicit DrivesEventsListener(std::weak_ptr<AppDrivesSource> source) : m_source(std::move(source)) {}
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>&) override
    {
        if (auto source = m_source.lock())
            source->drivesChanged();
    }

private:
    const std::weak_ptr<AppDrivesSource> m_source;
};

}  // namespace

std::shared_ptr<AppDrivesSource> AppDrivesSource::create(std::shared_ptr<DKDrivesService> drivesService,
                                                         const std::shared_ptr<OVListenersDispatcher>& dispatcher)
{
    auto source = std::shared_ptr<AppDrivesSource>(new AppDrivesSource(std::move(drivesService)));
    auto listener = std::make_shared<DrivesEventsListener>(source);
    if (dispatcher)
        dispatcher->addListener(listener, OVEventType::of<DrivesServiceEvent>());
    source->m_listener = listener;
    return source;
}

AppDrivesSource::AppDrivesSource(std::shared_ptr<DKDrivesService> drivesService) : m_drivesService(std::move(drivesService)) {}

std::vector<MainTabBarDrive> AppDrivesSource::configuredDrives() const
{
    std::vector<MainTabBarDrive> drives;
    if (!m_drivesService)
        return drives;
    for (const auto& [uuid, drive] : m_drivesService->loadedDrives())
        if (drive)
            drives.push_back({drive->driveName, m_drivesService->isDriveMounted(uuid)});
    std::sort(drives.begin(), drives.end(), [](const auto& left, const auto& right) { return left.name < right.name; });
    return drives;
}

void AppDrivesSource::setOnChange(std::function<void()> onChange)
{
    std::lock_guard lock(m_mutex);
    m_onChange = std::move(onChange);
}

void AppDrivesSource::drivesChanged()
{
    std::function<void()> onChange;
    {
        std::lock_guard lock(m_mutex);
        onChange = m_onChange;
    }
    if (onChange)
        onChange();
}
