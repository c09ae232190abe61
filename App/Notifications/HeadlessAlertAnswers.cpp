// Default answers of alerts without windows.
#include "App/Notifications/HeadlessAlertAnswers.h"

#include "Components/Alerts/HeadlessAlertDisplay.h"

std::size_t HeadlessAlertAnswers::answer(const std::string& title, const std::string& information,
                                          const std::vector<std::string>& buttons)
{
    auto code = HeadlessAlertDisplay::runModal(title, information, buttons);
    return static_cast<std::size_t>(code - MessageProvider::kFirstButtonResponse);
}
