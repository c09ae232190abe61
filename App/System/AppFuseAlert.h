// The FUSE check's alert as the user sees it. The check runs early in the start-up, before the windows
// exist, so its alert waits on the main queue until the start-up has built the application's alert
// presentation and then opens through it: a dialog opened with open() (the main queue never waits on it),
// or the headless display's log line when there is no display.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/System/OVFuseKextVerifier.h"
#include "Components/Alerts/MessageProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"

class AppAlertPresentation;

// Stateless.
class AppFuseAlert {
public:
    // Answers the presentation to show the alert through; none when the application has none (yet).
    using PresentationSource = std::function<std::shared_ptr<AppAlertPresentation>()>;

    // A presenter for OVFuseKextVerifier: queues the alert on `queue` (the main queue) and answers the
    // first button at once. On the queue, `presentation` is asked; without one the alert is only logged.
    static OVFuseKextVerifier::AlertPresenter presenter(DispatchQueuePtr queue, PresentationSource presentation);
    // The alert: critical, with the check's texts and its buttons.
    static MessageProvider message(const std::string& messageText, const std::string& informativeText,
                                   const std::vector<std::string>& buttons);
};
