// What the help tab and the contact-support form need of debug logging: the switch's state, its change
// (announced through the refresh notifier) and the sync engine's log preparation before a support
// message. The application's preferences updater answers it; the test harness answers it from its scenario.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "Platform/Error.h"

// Every operation runs on its caller's thread; implementations say what they lock.
class OVUILogLevelUpdater {
public:
    using RefreshObserver = std::function<void()>;
    using ObserverToken = std::uint64_t;

    virtual ~OVUILogLevelUpdater() = default;

    // The refresh notifier: a block registered here runs after each announced change, on the announcing
    // thread, until its token is removed. Tokens are never 0.
    virtual ObserverToken addRefreshObserver(RefreshObserver observer) = 0;
    virtual void removeRefreshObserver(ObserverToken token) = 0;

    virtual bool isDebugLogLevelEnabled() const = 0;
    // Stores the choice, applies the log level and announces it.
    virtual void updateDebugLogLevel(bool enabled) = 0;
    // Has the sync engine prepare its logs; the completion runs once, with the outcome.
    virtual void prepareLogs(std::function<void(bool success, std::optional<Error> error)> completion) = 0;
};
