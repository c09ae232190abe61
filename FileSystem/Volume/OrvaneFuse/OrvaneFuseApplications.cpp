// What the calling program changes in the cloud file system's opens, reads and releases: the open
// strategies (thumbnail makers), the locked-file alert on a read, and which created or written files of
// the office programs and AutoCAD are not uploaded (their own backup, temporary and save files).
#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <regex>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "FileSystem/Volume/Applications/ApplicationChecker.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePaths.h"
#include "Platform/FUSE/GMUserFileSystem.h"

using namespace orvanefuse;

namespace {

// Excel saves through a temporary file named with eight hexadecimal capitals.
bool isExcelTemporaryName(const std::string& path)
{
    static const std::regex kPattern("[0-9A-F]{8}$");
    return std::regex_search(CloudPath::lastComponent(path), kPattern);
}

}  // namespace

std::optional<DKApplicationInformation> OrvaneFuse::releasingCaller(const DKVFSUserData& record)
{
    if (auto caller = callerInformationOf(record))
        return caller;
    return record.applicationInformation();
}

bool OrvaneFuse::shouldUploadReleasedFile(const std::string& path, const std::optional<DKApplicationInformation>& caller)
{
    const ApplicationChecker checker;
    const std::string extension = CloudPath::pathExtension(path);
    // AutoCAD's backups stay local.
    bool upload = !checker.isApplication(caller, extension, ApplicationType::autoCAD);
    if (checker.isApplication(caller, ApplicationType::excel) &&
        (extension.empty() || checker.isExtension(extension, static_cast<int>(ApplicationType::excel)))) {
        if (isExcelTemporaryName(path)) {
            upload = false;
        } else if (auto item = m_c.metadataDb.itemAtPath(path, MetadataUsageContext::releasing);
                   item && item->modificationDate()) {
            // Excel rewrites a workbook it only opened: the same modification time is the same content.
            // The service keeps times in milliseconds, so they are compared in milliseconds.
            struct stat status {};
            auto local = localCacheFolderPathFor(path);
            if (local && ::stat(local->c_str(), &status) == 0) {
                const long long modified = static_cast<long long>(status.st_mtim.tv_sec) * 1000 +
                                           status.st_mtim.tv_nsec / 1000000;
                upload = modified != std::llround(*item->modificationDate() * 1000);
            }
        }
    } else if (checker.isApplication(caller, ApplicationType::word) &&
               checker.isExtension(extension, static_cast<int>(ApplicationType::temporary))) {
        upload = false;
    }
    if (!upload)
        DKLogDebug("Not uploading the application's own file",
                   (nlohmann::json{{"path", path}, {"application", caller ? caller->applicationPath : ""}}));
    return upload;
}

void OrvaneFuse::lockOnRead(DKVFSUserData& record, const std::optional<DKApplicationInformation>& caller)
{
    const std::string filePath = record.filePath();
    if (!record.entryId() || record.entryId()->empty() || isUnwantedItem(filePath) || isRejectedToLock(caller))
        return;
    // This open holds the lock and nothing is left to tell: the reads of a locked file ask nothing more.
    if (record.lockFileName() && (!m_c.lockingAlertsManager || !m_c.lockingAlertsManager->isAlertEnabled(filePath)))
        return;
    // The state the engine has answers at once, on this thread. One it does not know yet is asked of the
    // service: the read waits for it no longer than its time for the service, and shows nothing when it
    // did not come. The service did not answer a read of the file a moment ago: the kernel's read that
    // follows asks nothing.
    auto state = m_locking->knownLockStateWithPath(filePath);
    if (!state) {
        if (StorageCallDeadline::isInCall() && m_c.filesystemManager.isReadStalled(filePath, *record.entryId()))
            return;
        state = askLockingWithinCall<OrvaneFuseLockState>(filePath, [filePath](OrvaneFuseLocking& locking) {
            return OrvaneFuseLockState{locking.remoteFileLockOwnerWithPath(filePath),
                                       locking.isFileCollaborationActiveWithPath(filePath)};
        });
    }
    if (!state)
        return;
    auto owner = std::move(state->owner);
    const bool collaborationActive = state->collaborationActive;
    if ((owner && m_locking->isLockingEnabledForPath(filePath)) || collaborationActive) {
        if (!m_c.lockingAlertsManager)
            return;
        if (m_c.applicationPolicies && m_c.applicationPolicies->shouldApplicationShowReadOnlyWindow(caller))
            m_c.lockingAlertsManager->showOpenFileAlertForLockedFileAtPath(filePath, owner, collaborationActive);
        else
            m_c.lockingAlertsManager->disableAlert(filePath);
        return;
    }
    if (record.lockFileName() || !m_locking->isLockingEnabledForPath(filePath))
        return;  // this open holds the lock already, or nothing is locked
    lockForOpen(record, caller);
    if (record.lockFileName() && m_c.fileHandleProvider)
        // The open now counts as a locking program's.
        m_c.fileHandleProvider->addFileHandleWithPath(filePath, record.handleId(), callerName(), true,
                                                      record.entryId().value_or(""));
}

std::shared_ptr<DKOpenFileStrategyProtocol> OrvaneFuse::openStrategyFor(const std::string& path, int mode,
                                                                        const std::optional<DKApplicationInformation>& caller)
{
    // Only reads are served: a strategy's bytes are not the file's, and nothing may be written into them.
    if (!m_c.openFileStrategyDispatcher || (mode & O_ACCMODE) != O_RDONLY)
        return nullptr;
    pid_t pid = m_c.currentProcess ? m_c.currentProcess() : GMUserFileSystem::currentContext().processID;
    return m_c.openFileStrategyDispatcher->openStrategyForFileAtPath(path, caller, mode, pid);
}

void OrvaneFuse::prefetchThumbnails(const MetadataItemSet& items)
{
    if (!m_c.thumbnailsLoader || !ApplicationChecker().isApplication(callerInformation(), ApplicationType::finder))
        return;
    for (const auto& item : items)
        if (item.type() == FileSystemItemType::file)
            m_c.thumbnailsLoader->scheduleThumbnailDownload(item, nullptr);
}
