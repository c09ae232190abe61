/*
 * Picks the rights to ask for from two facts: whether the operation is a rename, and which of the
 * two paths the file-system validator wants for the application. When the rights fall short it
 * withdraws the deletion marks, fills the error, logs the message of the permission lookup and,
 * except for one save pattern, raises an alert.
 */
#include "FileSystem/Volume/Validation/DKMoveItemPermissionValidator.h"

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Volume/Validation/DKMoveOperationType.h"
#include "FileSystem/Volume/Validation/MoveValidationPaths.h"
#include "Platform/FUSE/FuseTypes.h"

using namespace movevalidation;

DKMoveItemPermissionValidator::DKMoveItemPermissionValidator(DKMoveValidationContext& context, DKMoveAlerts& alerts,
                                                             std::shared_ptr<DKFileSystemItemValidator> fileSystemValidator,
                                                             std::shared_ptr<Logger> logger)
    : m_context(context), m_alerts(alerts), m_fileSystemValidator(std::move(fileSystemValidator)), m_logger(std::move(logger))
{
}

bool DKMoveItemPermissionValidator::validate(const std::string& source, const std::string& destination, Error* error,
                                             const DKApplicationInformation& application)
{
    auto sourceType = m_context.itemType(source);
    bool sourceWanted = m_fileSystemValidator->validatePath(source, application.bundleId);
    bool destinationWanted = m_fileSystemValidator->validatePath(destination, application.bundleId);
    // With neither path wanted the operation passes without any permission lookup.
    if (!sourceWanted && !destinationWanted)
        return true;
    // A folder is judged by the rights on itself, a file or unknown item by those on its parent:
    // for "/a/b" that is "/a/b" as a folder and "/a" as a file.
    std::string folder = sourceType == 1 ? source : CloudPath::parent(source);
    std::string message;
    bool rename = DKMoveOperationType{source, destination}.isRename();
    bool allowed = false;
    if (rename) {
        allowed = m_context.hasPermission(folder, 2, message);
    } else if (sourceWanted && destinationWanted) {
        // A running upload makes up for a missing delete right on the source, but not for missing
        // rights on the destination's parent.
        allowed = (m_context.hasPermission(folder, 7, message) || m_context.isUploadInProgress(source)) &&
            m_context.hasPermission(CloudPath::parent(destination), 3, message);
    } else if (sourceWanted) {
        allowed = m_context.hasPermission(folder, 7, message) || m_context.isUploadInProgress(source);
    } else {
        // Only the destination is wanted here, so the rights at the source are not asked for.
        allowed = m_context.hasPermission(CloudPath::parent(destination), 3, message);
    }
    if (allowed)
        return true;
    m_context.withdrawPendingDeletion(destination);
    m_context.withdrawPendingDeletion(source);
    fill(error);
    if (m_logger)
        m_logger->info("Moving item at path with permission error",
                       {{"sourcePath", source}, {"destinationPath", destination}, {"error", message}});
    // This pattern silences the alert only; the move is still refused, with the error filled. All
    // three conditions must hold.
    bool officeSave = m_context.isMSApplication(application.bundleId) &&
        CloudPath::lastComponent(destination).starts_with(kFuseHiddenPrefix) &&
        CloudPath::lastComponent(source).starts_with(".DS_Store");
    if (!officeSave) {
        // Tests for presence, so a file (type 0) takes this branch too. For an unknown source the
        // alert names the destination and carries no rename flag.
        if (sourceType)
            m_alerts.lackOfPermission(source, rename);
        else
            m_alerts.lackOfPermission(destination, std::nullopt);
    }
    return false;
}
