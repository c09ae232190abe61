// How the application shows system alerts: one display (dialogs when a display is present, else the
// headless answers) and one presentation handler with the 5-second throttle, through which the daemons'
// "filesystem_alert" requests and the services' ready-made alerts go.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Components/Alerts/AlertDisplay.h"
#include "Components/Alerts/PresentationHandler.h"

// Owner: AppDelegate. Thread-safe: all methods (the display itself is used on the main queue only).
class AppAlertPresentation {
public:
    // `display`: the windows' dialogs, or null for the headless display.
    explicit AppAlertPresentation(std::shared_ptr<AlertDisplay> display);

    // For callers that read the button (quit, connected folder, cloud-folder removal, ...): present on the
    // main queue with a completion.
    const std::shared_ptr<AlertDisplay>& display() const;
    const std::shared_ptr<PresentationHandler>& presentationHandler() const;

    // The daemons' alert: its texts and buttons become a message provider for the presentation handler
    // (throttled, never waited on); the answer is always the first button's, which nobody reads.
    int presentFileSystemAlert(const std::string& messageText, const std::string& informativeText,
                               const std::vector<std::string>& buttons) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<AlertDisplay> m_display;
    const std::shared_ptr<PresentationHandler> m_presentationHandler;
};
