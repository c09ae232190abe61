#include "FileSystem/Transfers/Upload/DKUploadPresenter.h"

#include "Common/CloudPath/CloudPath.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

constexpr const char* kUploads = "Uploads";

std::string lastComponent(const std::string& path)
{
    return CloudPath::lastComponent(path);
}

std::string parentOf(const std::string& path)
{
    return CloudPath::parent(path);
}

}  // namespace

std::string DKUploadPresenter::formatted(std::string text, const std::string& value)
{
    auto at = text.find('X');
    return at == std::string::npos ? text : text.replace(at, 1, value);
}

void DKUploadPresenter::showUploadFailedNotificationWithReason(const std::string& reason)
{
    if (m_notificationPoster)
        m_notificationPoster(localizedString(kUploads, "com.orvane.uploads.notification.title", "Unable to upload."), reason);
}

void DKUploadPresenter::showUploadConflictAlertWithPath(const std::string&, const std::string& conflictPath)
{
    if (!m_alertPresenter)
        return;
    m_alertPresenter(localizedString(kUploads, "com.orvane.uploads.alert.conflict.inCloud", "Version conflict detected."),
                     formatted(localizedString(kUploads, "com.orvane.uploads.alert.conflict.savedAs",
                                               "Your changes have been saved to 'X'."),
                               lastComponent(conflictPath)));
}

void DKUploadPresenter::showInvalidParentAlertWithPath(const std::string& path)
{
    if (!m_alertPresenter)
        return;
    auto parent = parentOf(path);
    std::string message;
    if (parent == "/Shared")
        message = localizedString("Create", "com.orvane.create.alert.file.inShared.failed",
                                  "Files can't be created directly in '/Shared'.");
    else if (parent == "/Private")
        message = localizedString("Create", "com.orvane.create.alert.file.inPrivate.failed",
                                  "Files can't be created directly in '/Private'.");
    m_alertPresenter(message, localizedString(kUploads, "com.orvane.uploads.alert.anotherLocation", "Please choose another location."));
}

void UploadStatusPresenterProxy::present(const upload::UploadStatus& status)
{
    using Case = upload::UploadStatus::Case;
    auto& presenter = *m_uploadPresenter;
    auto reason = [&](const char* key, const char* text) {
        presenter.showUploadFailedNotificationWithReason(localizedString(kUploads, key, text));
    };
    switch (status.base) {
    case Case::conflict:
        presenter.showUploadConflictAlertWithPath(status.path, status.conflictPath);
        return;
    case Case::uploadFailed:
        presenter.showUploadFailedNotificationWithReason(DKUploadPresenter::formatted(
            localizedString(kUploads, "com.orvane.uploads.alert.item.upload.withPath.failed", "Unable to upload 'X'."),
            status.filename));
        return;
    case Case::createFailed:
        presenter.showUploadFailedNotificationWithReason(DKUploadPresenter::formatted(
            localizedString("Create", "com.orvane.create.alert.withPath.unable", "Unable to create 'X'."), status.filename));
        return;
    case Case::outOfSizeLimit:
        presenter.showUploadFailedNotificationWithReason(DKUploadPresenter::formatted(
            localizedString(kUploads, "com.orvane.uploads.errors.sizeLimit", "File size can't exceed X MB."),
            std::to_string(status.size)));
        return;
    case Case::invalidParent:
        presenter.showInvalidParentAlertWithPath(status.path);
        return;
    case Case::cancelled:
        return reason("com.orvane.uploads.errors.uploadCancelled", "The upload was cancelled.");
    case Case::fileLocked:
        return reason("com.orvane.uploads.errors.fileLocked", "File locked by another user.");
    case Case::permissionDenied:
        return reason("com.orvane.uploads.errors.permissionDenied", "Contact admin or folder owner for permission.");
    case Case::outOfSpace:
        return reason("com.orvane.uploads.errors.outOfSpace", "Not enough cloud storage.");
    case Case::noConnection:
        return reason("com.orvane.uploads.errors.checkYourConnection", "Please check your connection.");
    case Case::excludedExtension:
        return reason("com.orvane.uploads.errors.excluded", "Restricted file type. Contact your admin.");
    case Case::activeDatabaseFile:
        return reason("com.orvane.uploads.errors.activeDatabaseFile", "Active database file");
    case Case::tooManyRequests:
        return reason("com.orvane.uploads.errors.serverTooBusy",
                      "There is an unusual amount of traffic in our servers. Please try again in few minutes.");
    case Case::unknown:
        return reason("com.orvane.uploads.errors.problemOccured", "Please check if file is locked by another user.");
    }
}
