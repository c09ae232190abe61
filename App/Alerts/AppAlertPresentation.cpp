#include "App/Alerts/AppAlertPresentation.h"

#include "Components/Alerts/HeadlessAlertDisplay.h"

AppAlertPresentation::AppAlertPresentation(std::shared_ptr<AlertDisplay> display)
    : m_display(display ? std::move(display) : std::make_shared<HeadlessAlertDisplay>()),
      m_presentationHandler(std::make_shared<PresentationHandler>(ViewPresenter::makeAlertPresenterWithThrottleTimeInterval(
          PresentationHandler::kDefaultThrottleTimeInterval, m_display)))
{
}

const std::shared_ptr<AlertDisplay>& AppAlertPresentation::display() const { return m_display; }

const std::shared_ptr<PresentationHandler>& AppAlertPresentation::presentationHandler() const
{
    return m_presentationHandler;
}

int AppAlertPresentation::presentFileSystemAlert(const std::string& messageText, const std::string& informativeText,
                                                 const std::vector<std::string>& buttons) const
{
    MessageProvider message;
    message.messageText = messageText;
    message.informativeText = informativeText;
    for (const auto& title : buttons)
        message.addButtonWithTitle(title);
    m_presentationHandler->runWithMessageProvider(message);
    return MessageProvider::kFirstButtonResponse;
}
