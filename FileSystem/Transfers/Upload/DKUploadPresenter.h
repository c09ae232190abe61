// Tells the user how an upload ended badly: a user notification titled "Unable to upload." with the
// reason as body, or an alert for a version conflict and for a file written directly in "/Shared" or
// "/Private". The daemon has no windows of its own: the notification and the alert go to sinks that the
// mount code connects to the application.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Upload/UploadHostInterfaces.h"

// Thread-safe: stateless besides its sinks.
class DKUploadPresenter {
public:
    using NotificationPoster = std::function<void(const std::string& title, const std::string& body)>;
    using AlertPresenter = std::function<void(const std::string& messageText, const std::string& informativeText)>;

    // Either sink may be empty (then nothing is shown).
    DKUploadPresenter(NotificationPoster notificationPoster, AlertPresenter alertPresenter)
        : m_notificationPoster(std::move(notificationPoster)), m_alertPresenter(std::move(alertPresenter))
    {
    }

    void showUploadFailedNotificationWithReason(const std::string& reason);
    // The first path is not used: the alert names the file the changes were saved to.
    void showUploadConflictAlertWithPath(const std::string& path, const std::string& conflictPath);
    void showInvalidParentAlertWithPath(const std::string& path);

    // The default text with its first "X" replaced by the value (the texts' one placeholder).
    static std::string formatted(std::string text, const std::string& value);

private:
    // Set once in the constructor.
    const NotificationPoster m_notificationPoster;
    const AlertPresenter m_alertPresenter;
};

// The engine's status presenter: one call of the daemon's presenter per status.
class UploadStatusPresenterProxy final : public upload::UploadStatusPresenter {
public:
    explicit UploadStatusPresenterProxy(std::shared_ptr<DKUploadPresenter> uploadPresenter)
        : m_uploadPresenter(std::move(uploadPresenter))
    {
    }
    void present(const upload::UploadStatus& status) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKUploadPresenter> m_uploadPresenter;
};
