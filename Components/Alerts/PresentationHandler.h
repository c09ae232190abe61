// The entry point through which services run the message providers of the alerts factory: it hands each
// one to its view presenter (throttled, replacing the alert on screen).
#pragma once

#include <memory>

#include "Components/Alerts/ViewPresenter.h"

// Thread-safe: all methods (as ViewPresenter::show).
class PresentationHandler {
public:
    // The application's interval between two alerts of its services and daemons.
    static constexpr std::chrono::seconds kDefaultThrottleTimeInterval{5};

    explicit PresentationHandler(std::shared_ptr<ViewPresenter> viewPresenter) : m_viewPresenter(std::move(viewPresenter)) {}

    void runWithMessageProvider(const MessageProvider& message) { m_viewPresenter->show(message); }

private:
    // Set once in the constructor.
    const std::shared_ptr<ViewPresenter> m_viewPresenter;
};
