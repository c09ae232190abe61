/*
 * Puts up to four questions to the lock queries and stops at the first that refuses, raising one
 * alert and filling the error. Both public tests go through isLockableFile, which keeps folders,
 * unknown items and paths the file-system validator turns down away from those queries.
 */
#include "FileSystem/Volume/Validation/DKMoveItemModifyAccessValidator.h"

#include "FileSystem/Volume/Validation/DKMoveOperationType.h"
#include "FileSystem/Volume/Validation/MoveValidationPaths.h"

using namespace movevalidation;

DKMoveItemModifyAccessValidator::DKMoveItemModifyAccessValidator(DKMoveValidationContext& context, DKMoveAlerts& alerts,
                                                                 DKMoveLockQueries& locks,
                                                                 std::shared_ptr<DKFileSystemItemValidator> fileSystemValidator)
    : m_context(context), m_alerts(alerts), m_locks(locks), m_fileSystemValidator(std::move(fileSystemValidator))
{
}

bool DKMoveItemModifyAccessValidator::isLockableFile(const std::string& path, const std::optional<std::string>& bundleId)
{
    // An unknown item has no type, which does not equal 0, so it fails here just as a folder does.
    return m_context.itemType(path) == 0 && m_fileSystemValidator->validatePath(path, bundleId);
}

bool DKMoveItemModifyAccessValidator::isFileLockedForPath(const std::string& path, const std::optional<std::string>& bundleID)
{
    // The lock query can block the rename's thread, so it comes last, after the tests that may
    // make it needless.
    return isLockableFile(path, bundleID) && m_context.isLockingEnabled(path) && m_locks.isLockedByOtherUser(path);
}

bool DKMoveItemModifyAccessValidator::isFileCollaborationActiveWithPath(const std::string& path,
                                                                        const std::optional<std::string>& bundleID)
{
    return isLockableFile(path, bundleID) && m_locks.isCollaborationActive(path);
}

bool DKMoveItemModifyAccessValidator::validate(const std::string& source, const std::string& destination, Error* error,
                                               const DKApplicationInformation& application)
{
    const auto& bundleId = application.bundleId;
    // The path is a reference to an argument of validate, so a Check must not outlive the call.
    struct Check {
        const std::string& path;
        bool collaboration;
    };
    // The order decides what the user is told: with the source locked and the destination
    // co-edited, the second entry refuses and the source's lock is never asked for.
    for (const Check& check : {Check{source, true}, Check{destination, true}, Check{source, false}, Check{destination, false}}) {
        bool refuses = check.collaboration ? isFileCollaborationActiveWithPath(check.path, bundleId)
                                           : isFileLockedForPath(check.path, bundleId);
        if (!refuses)
            continue;
        // Both marks go, whichever path is locked; a co-editing refusal leaves them in place.
        if (!check.collaboration) {
            m_context.withdrawPendingDeletion(destination);
            m_context.withdrawPendingDeletion(source);
        }
        m_alerts.fileLocked(check.path, DKMoveOperationType{source, destination}.isRename(), m_locks.remoteLockOwner(check.path),
                            check.collaboration);
        fill(error);
        return false;
    }
    return true;
}
