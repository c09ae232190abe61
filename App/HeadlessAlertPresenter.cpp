#include "App/HeadlessAlertPresenter.h"

#include "Common/Logger/Logger.h"

int HeadlessAlertPresenter::runModal(const std::string& messageText, const std::string& informativeText,
                                     const std::vector<std::string>& buttons)
{
    Logger::sharedLogger()->info("Alert answered with its default button",
                                 {{"message", messageText},
                                  {"information", informativeText},
                                  {"button", buttons.empty() ? std::string() : buttons.front()}});
    return kFirstButtonReturn;
}
