// The entry point through which services run the message providers of the alerts factory: it hands each
// one to its view presenter (throttled, replacing the alert on screen). The application's handler shows
// dialogs; the daemon's forwards each message it lets through to the application, which shows it.
#pragma once

#include <memory>

#include "Components/Alerts/ViewPresenter.h"

// Thread-safe: all methods (as ViewPresenter::show).
class PresentationHandler {
public:
    // The interval between two alerts of the application's services and of each daemon: one alert per
    // burst of refusals (a file manager retrying, a folder copied file by file).
    static constexpr std::chrono::seconds kDefaultThrottleTimeInterval{5};

    explicit PresentationHandler(std::shared_ptr<ViewPresenter> viewPresenter) : m_viewPresenter(std::move(viewPresenter)) {}

    // Without windows: each message the policy lets through goes to `forward` on `queue` at once (there
    // is no alert on screen to end first). `forward` must not block the queue for long. `clock` defaults
    // to the steady clock (tests pass their own).
    static std::shared_ptr<PresentationHandler> makeForwarding(ViewPresenter::Present forward,
                                                               std::chrono::steady_clock::duration throttleTimeInterval,
                                                               DispatchQueuePtr queue, ViewPresenter::Clock clock = {})
    {
        ViewPresenter::Parts parts;
        parts.present = std::move(forward);
        parts.throttleTimeInterval = throttleTimeInterval;
        parts.queue = std::move(queue);
        parts.clock = std::move(clock);
        parts.presentationDelay = std::chrono::steady_clock::duration::zero();
        return std::make_shared<PresentationHandler>(ViewPresenter::make(std::move(parts)));
    }

    // Answers whether the message passed the policy (it is shown, or forwarded, shortly after).
    bool runWithMessageProvider(const MessageProvider& message) { return m_viewPresenter->show(message); }

private:
    // Set once in the constructor.
    const std::shared_ptr<ViewPresenter> m_viewPresenter;
};
