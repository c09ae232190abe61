/*
 * Turns the status of an upload into a single message for the user. The proxy's switch picks the
 * presenter call and the text, and the presenter hands both to one of its two sinks. A conflict
 * and an invalid parent go to the alert sink, and the other listed cases go to the notification
 * sink.
 */
#include "FileSystem/Transfers/Upload/DKUploadPresenter.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Uploads/UploadStrings.h"
#include "Platform/Localization/LocalizedStrings.h"

std::string DKUploadPresenter::formatted(std::string text, const std::string& value)
{
    return UploadStrings::formatted(std::move(text), value);
}

void DKUploadPresenter::showUploadFailedNotificationWithReason(const std::string& reason)
{
    // Calling an empty std::function throws, so an unconnected sink is tested for first and the
    // message is dropped.
    if (m_notificationPoster)
        m_notificationPoster(UploadStrings::notificationUploadFailed(), reason);
}

void DKUploadPresenter::showUploadConflictAlertWithPath(const std::string&, const std::string& conflictPath)
{
    if (!m_alertPresenter)
        return;
    m_alertPresenter(UploadStrings::conflictsInCloud(),
                     UploadStrings::conflictSavedAsFilename(CloudPath::lastComponent(conflictPath)));
}

void DKUploadPresenter::showInvalidParentAlertWithPath(const std::string& path)
{
    if (!m_alertPresenter)
        return;
    auto parent = CloudPath::parent(path);
    std::string message;
    if (parent == "/Shared")
        message = localizedString("Create", "com.orvane.create.alert.file.inShared.failed",
                                  "Files can't be created directly in '/Shared'.");
    else if (parent == "/Private")
        message = localizedString("Create", "com.orvane.create.alert.file.inPrivate.failed",
                                  "Files can't be created directly in '/Private'.");
    m_alertPresenter(message, UploadStrings::chooseAnotherLocation());
}

void UploadStatusPresenterProxy::present(const upload::UploadStatus& status)
{
    using Case = upload::UploadStatus::Case;
    // The pointer is dereferenced without a test, so the proxy must be built with a presenter.
    auto& presenter = *m_uploadPresenter;
    // Serves the cases whose text needs nothing from the status but its case.
    auto reason = [&](const std::string& text) { presenter.showUploadFailedNotificationWithReason(text); };
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // case added later; a value without a branch shows nothing.
    switch (status.base) {
    case Case::conflict:
        presenter.showUploadConflictAlertWithPath(status.path, status.conflictPath);
        return;
    case Case::uploadFailed:
        presenter.showUploadFailedNotificationWithReason(UploadStrings::itemUploadFailedForFilename(status.filename));
        return;
    case Case::createFailed:
        // The file name takes the place of the X: for "a.txt" the default text becomes "Unable to
        // create 'a.txt'."
        presenter.showUploadFailedNotificationWithReason(DKUploadPresenter::formatted(
            localizedString("Create", "com.orvane.create.alert.withPath.unable", "Unable to create 'X'."), status.filename));
        return;
    case Case::outOfSizeLimit:
        presenter.showUploadFailedNotificationWithReason(UploadStrings::sizeLimitWithSize(static_cast<int64_t>(status.size)));
        return;
    case Case::invalidParent:
        presenter.showInvalidParentAlertWithPath(status.path);
        return;
    case Case::cancelled:
        return reason(UploadStrings::uploadCancelled());
    case Case::fileLocked:
        return reason(UploadStrings::fileLocked());
    case Case::permissionDenied:
        return reason(UploadStrings::permissionDenied());
    case Case::outOfSpace:
        return reason(UploadStrings::outOfSpace());
    case Case::noConnection:
        return reason(UploadStrings::checkYourConnection());
    case Case::excludedExtension:
        return reason(UploadStrings::excluded());
    case Case::activeDatabaseFile:
        return reason(UploadStrings::activeDatabaseFile());
    case Case::tooManyRequests:
        return reason(UploadStrings::serverTooBusy());
    case Case::unknown:
        return reason(UploadStrings::problemOccured());
    }
}
