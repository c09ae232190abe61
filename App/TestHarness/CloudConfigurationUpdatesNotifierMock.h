// The test harness's cloud configuration: fixed answers, except the appliance availability, which
// follows the hosts of the test scenario's drives ("drivesScenario": "hosts", drive UUID to its hosts).
// The drives scenario's timed steps ("steps", each with "hosts") replace the hosts while the test runs,
// and every observer is told again.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/UIKit/TestHarness/ScenarioSteps.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesNotifierProtocol.h"

class Scenario;

// Thread-safe: all methods (m_mutex guards the hosts and the observers; never held while an observer runs).
class CloudConfigurationUpdatesNotifierMock final : public DKCloudConfigurationUpdatesNotifierProtocol,
                                                    public std::enable_shared_from_this<CloudConfigurationUpdatesNotifierMock> {
public:
    static std::shared_ptr<CloudConfigurationUpdatesNotifierMock> create(const Scenario& scenario);

    // A step's "hosts" replaces the hosts (an object; anything else changes nothing and answers false);
    // the observers are told.
    bool applyStep(const nlohmann::json& step);
    void scheduleSteps(const ScenarioScheduler& scheduler);

    void registerObserver(const std::weak_ptr<DKCloudConfigurationUpdatesObserver>& observer) override;
    bool isLocalizationEnabled() override { return true; }
    bool canMarkFoldersForOfflineAccess() override { return true; }
    bool canResetLocalization() override { return true; }
    // A non-empty list of hosts under the drive's UUID.
    bool isVortiqAvailableForDrive(const Drive& drive) override;
    bool isConnectedFoldersEnabledForDrive(const Drive&) override { return false; }
    Seconds localReadEventPeriodForDrive(const Drive&) override { return Seconds(600); }
    std::optional<double> syncSizeLimitForDrive(const Drive&) override { return 0.0; }
    DKCloudConfigurationSyncSizePolicy syncSizePolicyForDrive(const Drive&) override { return DKCloudConfigurationSyncSizePolicy::allow; }
    std::optional<std::string> connectivityCheckTroubleshootApiEndpointForDrive(const Drive&) override { return std::nullopt; }
    std::optional<std::string> connectivityCheckTroubleshootIPForDrive(const Drive&) override { return std::nullopt; }
    std::optional<std::string> connectivityCheckTroubleshootPublicDomainForDrive(const Drive&) override { return std::nullopt; }

private:
    CloudConfigurationUpdatesNotifierMock(nlohmann::json hosts, std::vector<ScenarioStep> steps);
    void notifyObservers();

    // Set once in the constructor.
    const std::vector<ScenarioStep> m_steps;
    // Guarded by m_mutex.
    std::mutex m_mutex;
    nlohmann::json m_hosts;
    std::vector<std::weak_ptr<DKCloudConfigurationUpdatesObserver>> m_observers;
};
