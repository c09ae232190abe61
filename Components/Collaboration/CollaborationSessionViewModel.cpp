/*
 * Works out the processing step's state from the document's latest upload, the drive's connection
 * and the paused timer, without ever storing the result. After create, observe subscribes to
 * uploads and connection changes; a handler first updates the upload or the timer and then calls
 * onChange, so a reader that calls state() in response sees the new value. The mutex guards the
 * upload and the timer, which observers may touch from other threads, and is released before a
 * callback runs. The file id stands outside it and belongs to the main queue.
 */
#include "Components/Collaboration/CollaborationSessionViewModel.h"

#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionStatus.h"
#include "Platform/Dispatch/DispatchQueue.h"

std::shared_ptr<CollaborationSessionViewModel> CollaborationSessionViewModel::create(
    std::string remotePath, std::shared_ptr<Drive> drive, std::optional<std::string> fileId, Collaborators collaborators,
    std::weak_ptr<CollaborationSessionFlowDelegate> flowDelegate)
{
    // Filled in before construction because the collaborators are const afterwards, and
    // startPausedTimer calls schedule without testing it.
    if (!collaborators.schedule)
        collaborators.schedule = [](std::chrono::milliseconds delay, std::function<void()> task) {
            DispatchQueue::main()->after(delay, std::move(task));
        };
    // The constructor is private, so std::make_shared cannot reach it. The object must be owned by
    // a shared_ptr, since observe and startPausedTimer rely on weak_from_this.
    return std::shared_ptr<CollaborationSessionViewModel>(new CollaborationSessionViewModel(
        std::move(remotePath), std::move(drive), std::move(fileId), std::move(collaborators), std::move(flowDelegate)));
}

CollaborationSessionViewModel::CollaborationSessionViewModel(std::string remotePath, std::shared_ptr<Drive> drive,
                                                             std::optional<std::string> fileId, Collaborators collaborators,
                                                             std::weak_ptr<CollaborationSessionFlowDelegate> flowDelegate)
    : m_remotePath(std::move(remotePath)), m_drive(std::move(drive)), m_collaborators(std::move(collaborators)),
      m_flowDelegate(std::move(flowDelegate)), m_fileId(std::move(fileId))
{
    if (!m_collaborators.uploadsProvider)
        return;
    // The first scheduled upload of the document decides until the observation brings another.
    for (auto& upload : m_collaborators.uploadsProvider->scheduledUploads(m_drive->driveUUID))
        if (upload.path == m_remotePath) {
            MutexLock lock(m_mutex);
            m_upload = std::move(upload);
            break;
        }
}

CollaborationStepState CollaborationSessionViewModel::state() const
{
    const auto& monitor = m_collaborators.connectionMonitor;
    // The connection is tested before the upload, so a lost connection hides even a finished
    // upload behind paused or the offline failure. A null monitor takes that path too.
    if (monitor && monitor->hasInternetConnection() && monitor->hasConnectionForDriveId(m_drive->driveUUID)) {
        std::optional<CollaborationUpload> upload;
        {
            // Copied under the lock so that the switch below reads one consistent upload while an
            // observer may be replacing it.
            MutexLock lock(m_mutex);
            upload = m_upload;
        }
        if (upload) {
            switch (upload->state) {
            case CollaborationUpload::State::transfering: return CollaborationStepState::working(upload->progress);
            case CollaborationUpload::State::failed: return CollaborationStepState::failed(upload->reason);
            case CollaborationUpload::State::transfered: return CollaborationStepState::ready();
            }
        }
        // The file id the session looked up off the main queue (or "Continue" asked again): the cloud's
        // answer may take a request, and the state is read on every refresh.
        return m_fileId ? CollaborationStepState::ready() : CollaborationStepState::failed(CollaborationFailureReason::fileRemoved);
    }
    MutexLock lock(m_mutex);
    // fired becomes true only if the timer ran out while still valid. No timer, or one still
    // pending, reads as paused.
    if (m_timer && m_timer->fired)
        return CollaborationStepState::failed(CollaborationFailureReason::noConnection);
    return CollaborationStepState::paused();
}

void CollaborationSessionViewModel::observe(std::function<void()> onChange)
{
    // The observers hold the view model weakly because it keeps their tokens; a strong capture
    // could form a cycle that keeps both alive.
    std::weak_ptr<CollaborationSessionViewModel> weakSelf = weak_from_this();
    if (m_collaborators.uploadsProvider)
        m_uploadsToken = m_collaborators.uploadsProvider->observe([weakSelf, onChange](const std::vector<CollaborationUpload>& uploads) {
            if (auto self = weakSelf.lock())
                self->uploadsDidChange(uploads, onChange);
        });
    if (m_collaborators.connectionMonitor)
        m_connectionToken = m_collaborators.connectionMonitor->observeAll([weakSelf, onChange](const ConnectionStatus& status) {
            if (auto self = weakSelf.lock())
                self->connectionDidChange(isDriveConnected(status, self->m_drive->driveUUID), onChange);
        });
}

void CollaborationSessionViewModel::uploadsDidChange(const std::vector<CollaborationUpload>& uploads, const std::function<void()>& onChange)
{
    // The list covers every drive, and the same path can exist on two of them, so both fields must
    // match. The first match wins. If the document is not listed, the last known upload stays and
    // onChange does not run.
    for (const auto& upload : uploads)
        if (upload.driveId == m_drive->driveUUID && upload.path == m_remotePath) {
            {
                MutexLock lock(m_mutex);
                m_upload = upload;
            }
            // Called after the lock is released, because a callback that reads state() takes the
            // same mutex.
            if (onChange)
                onChange();
            return;
        }
}

void CollaborationSessionViewModel::connectionDidChange(bool driveConnected, const std::function<void()>& onChange)
{
    if (driveConnected) {
        MutexLock lock(m_mutex);
        // The scheduled task is not cancelled: it still runs later, finds valid false and returns
        // without calling its callback.
        if (m_timer)
            m_timer->valid = false;
    } else {
        startPausedTimer(onChange);
    }
    if (onChange)
        onChange();
}

bool CollaborationSessionViewModel::isDriveConnected(const ConnectionStatus& status, const std::string& driveId)
{
    if (!status.interfaceEnabled() || !status.syncEnabled())
        return false;
    auto found = status.connectionStatePerDriveId().find(driveId);
    if (found == status.connectionStatePerDriveId().end())
        return true;
    // Limited access is treated like a full disconnect; any other recorded state counts as
    // connected.
    return found->second != ConnectionState::disconnected && found->second != ConnectionState::vortiqLimitedAccess;
}

void CollaborationSessionViewModel::startPausedTimer(std::function<void()> onFire)
{
    std::shared_ptr<PausedTimer> timer;
    {
        MutexLock lock(m_mutex);
        // A repeated report of the loss does not restart the countdown: with 30 seconds and a
        // second report after 10, it still ends 30 seconds after the first. A fired or invalidated
        // timer is no longer valid, so the next loss gets a new one and state() reads paused
        // again.
        if (m_timer && m_timer->valid)
            return;
        timer = std::make_shared<PausedTimer>();
        m_timer = timer;
    }
    std::weak_ptr<CollaborationSessionViewModel> weakSelf = weak_from_this();
    // The task holds its own timer and checks that one, not m_timer, which may be a newer timer if
    // the connection came back and dropped again. The view model is held weakly, so a pending task
    // does not keep it alive.
    m_collaborators.schedule(m_collaborators.pausedDisplayDuration, [weakSelf, timer, onFire = std::move(onFire)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        {
            MutexLock lock(self->m_mutex);
            // An invalidated timer (the connection came back) fires nothing.
            if (!timer->valid)
                return;
            timer->valid = false;
            timer->fired = true;
        }
        if (onFire)
            onFire();
    });
}

void CollaborationSessionViewModel::continueCollaboration()
{
    // The answer is stored even when no id is found. With a connection and no known upload,
    // state() then reports the file as removed, which is what a restarted window would read.
    m_fileId = m_collaborators.integrationsProvider->fileIdForPath(m_remotePath, *m_drive);
    auto delegate = m_flowDelegate.lock();
    if (!delegate)
        return;
    if (m_fileId)
        delegate->launch(*m_fileId);
    else
        delegate->restart();
}

void CollaborationSessionViewModel::tryAgain()
{
    if (!m_collaborators.skippedFilesProvider || !m_collaborators.skippedFilesManager)
        return;
    // Only the first entry with the document's path is retried; without a match nothing happens.
    for (const auto& entry : m_collaborators.skippedFilesProvider->skippedFilesForDrive(*m_drive))
        if (entry.path == m_remotePath) {
            m_collaborators.skippedFilesManager->retryUploads({entry});
            return;
        }
}
