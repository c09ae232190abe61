// How the application shows the outcome of a file-manager action: notifications through its notification
// centre, pages through the desktop's opener ("xdg-open"), failure alerts through its presentation handler.
#pragma once

#include <memory>

#include "Services/UIActionService/DKUIActionPresenting.h"

class UserNotificationCenter;
class AppAlertPresentation;
class DispatchQueue;

// Owner: AppDelegate, shared with the UI-action service. Thread-safe: all methods; each returns at once
// (the opener and the notification centre are called on a queue of the presenter's own).
class AppFinderActionsPresenter final : public DKUIActionPresenting {
public:
    // Both may be null (nothing is shown then, and it is logged).
    AppFinderActionsPresenter(std::shared_ptr<UserNotificationCenter> notificationCenter,
                              std::shared_ptr<AppAlertPresentation> alertPresentation);

    void postAccessWithSettings(const CopyLinkSettings& settings, const std::string& domainURLString) override;
    void postAccessWithLink() override;
    void postGoOnline() override;
    void postUnableToCreateLink(const Error& error) override;
    void postUnableToCreateDirectLink(const Error& error) override;
    void openAddress(const std::string& address) override;
    void showAlert(const std::string& messageText, const std::string& informativeText) override;

private:
    void post(std::string title, std::string body);

    // Set once in the constructor.
    const std::shared_ptr<UserNotificationCenter> m_notificationCenter;
    const std::shared_ptr<AppAlertPresentation> m_alertPresentation;
    const std::shared_ptr<DispatchQueue> m_queue;  // serial: notifications and pages in the order asked
};
