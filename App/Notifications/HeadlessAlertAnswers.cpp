// Default answers of alerts without windows.
#include "App/Notifications/HeadlessAlertAnswers.h"

#include "App/HeadlessAlertPresenter.h"

std::size_t HeadlessAlertAnswers::answer(const std::string& title, const std::string& information,
                                          const std::vector<std::string>& buttons)
{
    auto code = HeadlessAlertPresenter::runModal(title, information, buttons);
    return static_cast<std::size_t>(code - HeadlessAlertPresenter::kFirstButtonReturn);
}
