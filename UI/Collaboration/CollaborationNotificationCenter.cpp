#include "UI/Collaboration/CollaborationNotificationCenter.h"

#include "Common/Unicode/Unicode.h"
#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "UI/Collaboration/CollaborationSession.h"

std::shared_ptr<CollaborationNotificationCenter> CollaborationNotificationCenter::create(Collaborators collaborators)
{
    if (!collaborators.mainQueue)
        collaborators.mainQueue = DispatchQueue::main();
    if (!collaborators.workQueue)
        collaborators.workQueue = DispatchQueue::global();
    return std::shared_ptr<CollaborationNotificationCenter>(new CollaborationNotificationCenter(std::move(collaborators)));
}

std::string CollaborationNotificationCenter::key(const std::string& path) { return Unicode::lowercased(path); }

bool CollaborationNotificationCenter::restoreDialog(const std::string& path)
{
    if (!m_dialogsInProgress.contains(key(path)))
        return false;
    if (m_collaborators.logger)
        m_collaborators.logger->debug("Detected an already open dialog for collaboration at '" + path + "', restoring");
    return true;
}

bool CollaborationNotificationCenter::restoreSession(const std::string& path)
{
    if (!m_sessions.contains(key(path)))
        return false;
    if (m_collaborators.logger)
        m_collaborators.logger->debug("Detected an already open session for collaboration at '" + path + "', restoring");
    return true;
}

void CollaborationNotificationCenter::showCollaborationDialog(CollaborationDialogViewModel viewModel, Confirm, Answer cancel)
{
    std::weak_ptr<CollaborationNotificationCenter> weakSelf = weak_from_this();
    m_collaborators.mainQueue->async([weakSelf, viewModel = std::move(viewModel), cancel] {
        auto self = weakSelf.lock();
        if (!self || self->restoreDialog(viewModel.localPath) || self->restoreSession(viewModel.localPath))
            return;
        auto dialogKey = key(viewModel.localPath);
        self->m_dialogsInProgress[dialogKey] = viewModel.localPath;
        if (self->m_collaborators.logger)
            self->m_collaborators.logger->info("Co-editing dialog answered without a window: open in the application",
                                               {{"path", viewModel.localPath}, {"integrations", viewModel.integrations.size()}});
        self->m_dialogsInProgress.erase(dialogKey);
        cancel(std::nullopt);
    });
}

void CollaborationNotificationCenter::showDialog(const std::string& path, const std::string& title, const std::string& body,
                                                 const std::string& confirmTitle, Answer confirm, const std::string&, std::optional<Answer>)
{
    std::weak_ptr<CollaborationNotificationCenter> weakSelf = weak_from_this();
    m_collaborators.mainQueue->async([weakSelf, path, title, body, confirmTitle, confirm] {
        auto self = weakSelf.lock();
        if (!self || self->restoreDialog(path) || self->restoreSession(path))
            return;
        if (self->m_collaborators.logger)
            self->m_collaborators.logger->info("Co-editing message answered without a window: open in the application",
                                               {{"path", path}, {"title", title}, {"body", body}, {"button", confirmTitle}});
        confirm(std::nullopt);
    });
}

void CollaborationNotificationCenter::showFileTooBigDialog(const std::string& localPath, const std::optional<OVFileLockOwner>& lockOwner,
                                                           const std::optional<std::string>& userId,
                                                           const std::optional<std::string>& collaborationProviderName, std::int64_t limit,
                                                           bool fromContextMenu, std::function<void()> completion)
{
    std::string body;
    std::string button;
    if (lockOwner && userId) {
        body = lockOwner->id == *userId
                   ? CollaborationStrings::fileTooBigLockOwner(collaborationProviderName, limit)
                   : CollaborationStrings::fileTooBigCollaborationLock(collaborationProviderName,
                                                                       lockOwner->firstName + " " + lockOwner->lastName, lockOwner->email, limit);
        button = fromContextMenu ? GenericStrings::close() : CollaborationStrings::readOnlyModeButton();
    } else {
        body = CollaborationStrings::fileTooBig(collaborationProviderName, limit);
        button = fromContextMenu ? GenericStrings::close() : CollaborationStrings::workOnYourOwnButton();
    }
    showDialog(localPath, CollaborationStrings::fileTooBigTitle(), body, button,
               [completion](Outcome) {
                   if (completion)
                       completion();
               },
               "", std::nullopt);
}

void CollaborationNotificationCenter::postNotification(const std::string& title, const std::string& body)
{
    if (m_collaborators.postNotification)
        m_collaborators.postNotification(title, body);
}

void CollaborationNotificationCenter::startSession(std::shared_ptr<const CollaborationItem> item,
                                                   std::optional<DesktopApplication> defaultApplication)
{
    std::make_shared<CollaborationSession>(std::move(item), std::move(defaultApplication), weak_from_this())->start();
}

void CollaborationNotificationCenter::registerSession(const std::string& localPath, std::shared_ptr<CollaborationSession> session)
{
    m_sessions[key(localPath)] = {localPath, std::move(session)};
}

void CollaborationNotificationCenter::removeSession(const std::string& localPath) { m_sessions.erase(key(localPath)); }
