/*
 * Turns the FUSE check's texts into a critical alert and shows it later on a dispatch queue.
 * presenter() returns a callable that builds the alert through message(), queues it and returns at
 * once, so the check does not learn which button the user presses.
 */
#include "App/System/AppFuseAlert.h"

#include "App/Alerts/AppAlertPresentation.h"
#include "Common/Logger/Logger.h"

MessageProvider AppFuseAlert::message(const std::string& messageText, const std::string& informativeText,
                                      const std::vector<std::string>& buttons)
{
    MessageProvider message;
    message.messageText = messageText;
    message.informativeText = informativeText;
    message.alertStyle = MessageProvider::AlertStyle::critical;
    for (const auto& title : buttons)
        message.addButtonWithTitle(title);
    return message;
}

OVFuseKextVerifier::AlertPresenter AppFuseAlert::presenter(DispatchQueuePtr queue, PresentationSource presentation)
{
    // A null queue is replaced by the main queue once, when the presenter is made.
    return [queue = queue ? std::move(queue) : DispatchQueue::main(), presentation = std::move(presentation)](
               const std::string& messageText, const std::string& informativeText, const std::vector<std::string>& buttons) {
        // The alert is built before queueing and captured by value, because the referenced strings
        // may be gone when the task runs.
        queue->async([presentation, alert = message(messageText, informativeText, buttons)] {
            // Asked when the task runs, so a presentation created after the check still counts.
            auto shown = presentation ? presentation() : nullptr;
            if (!shown) {
                Logger::sharedLogger()->warning("FUSE alert not shown: no alert presentation", {{"message", alert.messageText}});
                return;
            }
            (void)shown->presentationHandler()->runWithMessageProvider(alert);
        });
        return MessageProvider::kFirstButtonResponse;
    };
}
