/*
 * Plays the cloud configuration from a JSON object that maps drive UUIDs to host lists. Timed
 * steps go through applyStep, which swaps the whole object under the lock and then tells the
 * observers. The object must be owned by a shared_ptr, as create makes it, because observers are
 * handed a shared pointer to it.
 */
#include "App/TestHarness/CloudConfigurationUpdatesNotifierMock.h"

#include "Common/Logger/Logger.h"
#include "Components/UIKit/TestHarness/Scenario.h"

std::shared_ptr<CloudConfigurationUpdatesNotifierMock> CloudConfigurationUpdatesNotifierMock::create(const Scenario& scenario)
{
    const auto& drives = *scenario.drivesScenario();
    return std::shared_ptr<CloudConfigurationUpdatesNotifierMock>(new CloudConfigurationUpdatesNotifierMock(drives.hosts, drives.steps));
}

CloudConfigurationUpdatesNotifierMock::CloudConfigurationUpdatesNotifierMock(nlohmann::json hosts, std::vector<ScenarioStep> steps)
    : m_steps(std::move(steps)), m_hosts(std::move(hosts))
{
}

bool CloudConfigurationUpdatesNotifierMock::applyStep(const nlohmann::json& step)
{
    if (!step.contains("hosts") || !step["hosts"].is_object()) {
        Logger::sharedLogger()->error("Test scenario: a drives step without hosts changes nothing", {{"step", step.dump()}});
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_hosts = step["hosts"];
    }
    // Called after the lock is released: an observer may ask isVortiqAvailableForDrive at once,
    // which takes the same non-recursive mutex.
    notifyObservers();
    return true;
}

void CloudConfigurationUpdatesNotifierMock::scheduleSteps(const ScenarioScheduler& scheduler)
{
    // Pending steps do not keep the notifier alive; a step that comes due after its release does
    // nothing.
    std::weak_ptr<CloudConfigurationUpdatesNotifierMock> weakSelf = weak_from_this();
    ScenarioSteps::schedule(m_steps, scheduler, [weakSelf](const nlohmann::json& step) {
        if (auto self = weakSelf.lock())
            self->applyStep(step);
    });
}

void CloudConfigurationUpdatesNotifierMock::registerObserver(const std::weak_ptr<DKCloudConfigurationUpdatesObserver>& observer)
{
    {
        std::lock_guard lock(m_mutex);
        m_observers.push_back(observer);
    }
    // A new observer is told the present state at once. It is added to the list first, so a step
    // that falls between the two is not missed.
    if (auto strong = observer.lock())
        strong->cloudConfigurationUpdated(shared_from_this());
}

bool CloudConfigurationUpdatesNotifierMock::isVortiqAvailableForDrive(const Drive& drive)
{
    std::lock_guard lock(m_mutex);
    auto found = m_hosts.find(drive.driveUUID);
    // With hosts {"d1": ["h"], "d2": []}, d1 is available, while d2 and an unlisted d3 are not.
    return found != m_hosts.end() && found->is_array() && !found->empty();
}

void CloudConfigurationUpdatesNotifierMock::notifyObservers()
{
    // Strong references are collected under the lock and called outside it, so an observer stays
    // alive during its call and may register another one.
    std::vector<std::shared_ptr<DKCloudConfigurationUpdatesObserver>> observers;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& observer : m_observers)
            if (auto strong = observer.lock())
                observers.push_back(strong);
    }
    auto self = shared_from_this();
    for (const auto& observer : observers)
        observer->cloudConfigurationUpdated(self);
}
