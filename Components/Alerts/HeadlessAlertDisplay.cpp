#include "Components/Alerts/HeadlessAlertDisplay.h"

#include "Common/Logger/Logger.h"

namespace {

void logDefaultAnswer(const MessageProvider& message)
{
    Logger::sharedLogger()->info("Alert answered with its default button",
                                 {{"message", message.messageText},
                                  {"information", message.informativeText},
                                  {"button", message.effectiveButtons().front().title}});
}

}  // namespace

void HeadlessAlertDisplay::present(const MessageProvider& message, Completion completion)
{
    logDefaultAnswer(message);
    if (completion)
        completion(MessageProvider::kFirstButtonResponse);
}

int HeadlessAlertDisplay::runModal(const std::string& messageText, const std::string& informativeText,
                                   const std::vector<std::string>& buttons)
{
    MessageProvider message;
    message.messageText = messageText;
    message.informativeText = informativeText;
    for (const auto& title : buttons)
        message.addButtonWithTitle(title);
    logDefaultAnswer(message);
    return MessageProvider::kFirstButtonResponse;
}
