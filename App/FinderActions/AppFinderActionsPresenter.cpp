#include "App/FinderActions/AppFinderActionsPresenter.h"

#include "App/Alerts/AppAlertPresentation.h"
#include "App/Notifications/UserNotification.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "Common/Logger/Logger.h"
#include "Components/Alerts/MessageProvider.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"

AppFinderActionsPresenter::AppFinderActionsPresenter(std::shared_ptr<UserNotificationCenter> notificationCenter,
                                                     std::shared_ptr<AppAlertPresentation> alertPresentation)
    : m_notificationCenter(std::move(notificationCenter)), m_alertPresentation(std::move(alertPresentation)),
      m_queue(DispatchQueue::createSerial("com.orvane.app.finderActions"))
{
}

void AppFinderActionsPresenter::post(std::string title, std::string body)
{
    UserNotification notification{std::move(title), std::move(body), nlohmann::json::object()};
    Logger::sharedLogger()->info("File-manager action notification", {{"title", notification.title}, {"body", notification.body}});
    m_queue->async([center = m_notificationCenter, notification] {
        if (center)
            center->scheduleNotification(notification);
    });
}

void AppFinderActionsPresenter::postAccessWithSettings(const CopyLinkSettings& settings, const std::string& domainURLString)
{
    constexpr int kPasswordAccessibility = 1;
    auto notification = UserNotification::accessWithSettings(
        settings.accessibility() == CopyLinkAccessType::password ? kPasswordAccessibility : 0,
        settings.expirationMessage(domainURLString));
    post(notification.title, notification.body);
}

void AppFinderActionsPresenter::postAccessWithLink()
{
    auto notification = UserNotification::accessWithLink();
    post(notification.title, notification.body);
}

void AppFinderActionsPresenter::postGoOnline()
{
    auto notification = UserNotification::goOnline();
    post(notification.title, notification.body);
}

void AppFinderActionsPresenter::postUnableToCreateLink(const Error& error)
{
    auto notification = UserNotification::unableToCreateLinkWithError(error);
    post(notification.title, notification.body);
}

void AppFinderActionsPresenter::postUnableToCreateDirectLink(const Error& error)
{
    auto notification = UserNotification::unableToCreateDirectLinkWithError(error);
    post(notification.title, notification.body);
}

void AppFinderActionsPresenter::openAddress(const std::string& address)
{
    m_queue->async([address] {
        if (!OVURLOpener::openWithDesktop(address))
            Logger::sharedLogger()->error("Cannot open the page of a file-manager action in the browser");
    });
}

void AppFinderActionsPresenter::showAlert(const std::string& messageText, const std::string& informativeText)
{
    if (!m_alertPresentation) {
        Logger::sharedLogger()->error("No alert presentation for a failed file-manager action", {{"message", messageText}});
        return;
    }
    MessageProvider message;
    message.messageText = messageText;
    message.informativeText = informativeText;
    message.alertStyle = MessageProvider::AlertStyle::warning;
    m_alertPresentation->presentationHandler()->runWithMessageProvider(message);
}
