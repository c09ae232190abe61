#include "Components/Alerts/HeadlessAlertDisplay.h"

#include "Common/Logger/Logger.h"

void HeadlessAlertDisplay::present(const MessageProvider& message, Completion completion)
{
    Logger::sharedLogger()->info("Alert answered with its default button",
                                 {{"message", message.messageText},
                                  {"information", message.informativeText},
                                  {"button", message.effectiveButtons().front().title}});
    if (completion)
        completion(MessageProvider::kFirstButtonResponse);
}
