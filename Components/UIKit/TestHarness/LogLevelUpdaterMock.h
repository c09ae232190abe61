// The test harness's debug-logging switch: the help tab shows debug logging as the test scenario's help
// tab says ("helpScenario" "logsEnabled"); switching it changes nothing that the mock reports, and the
// logs a support message needs are "prepared" at once, with success, without making an archive.
#pragma once

#include <atomic>
#include <memory>

#include "Components/UIKit/TestHarness/HelpScenario.h"
#include "Components/UserPreferences/OVUILogLevelUpdater.h"

class Scenario;

// Thread-safe: all methods; each answers at once on its caller's thread.
class LogLevelUpdaterMock final : public OVUILogLevelUpdater {
public:
    explicit LogLevelUpdaterMock(const Scenario& scenario);

    // The refresh notifier never fires: a registered block is never called.
    ObserverToken addRefreshObserver(RefreshObserver observer) override;
    void removeRefreshObserver(ObserverToken token) override;

    bool isDebugLogLevelEnabled() const override { return m_helpScenario->logsEnabled; }
    void updateDebugLogLevel(bool) override {}
    // Calls the completion before returning, with success and no error.
    void prepareLogs(std::function<void(bool success, std::optional<Error> error)> completion) override;

private:
    // Set once in the constructor: the scenario's own object, read at every call.
    const std::shared_ptr<const HelpScenario> m_helpScenario;
    std::atomic<ObserverToken> m_nextToken{1};
};
