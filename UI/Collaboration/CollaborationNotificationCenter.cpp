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
    if (const auto& window = m_dialogsInProgress[key(path)].second)
        window->restore();
    return true;
}

bool CollaborationNotificationCenter::restoreSession(const std::string& path)
{
    if (!m_sessions.contains(key(path)))
        return false;
    if (m_collaborators.logger)
        m_collaborators.logger->debug("Detected an already open session for collaboration at '" + path + "', restoring");
    if (auto session = m_sessions[key(path)].second)
        session->restoreWindow();
    return true;
}

void CollaborationNotificationCenter::showCollaborationDialog(CollaborationDialogViewModel viewModel, Confirm confirm, Answer cancel)
{
    std::weak_ptr<CollaborationNotificationCenter> weakSelf = weak_from_this();
    m_collaborators.mainQueue->async([weakSelf, viewModel = std::move(viewModel), confirm, cancel] {
        auto self = weakSelf.lock();
        if (!self || self->restoreDialog(viewModel.localPath) || self->restoreSession(viewModel.localPath))
            return;
        auto dialogKey = key(viewModel.localPath);
        if (!self->m_collaborators.windows) {
            if (self->m_collaborators.logger)
                self->m_collaborators.logger->info("Co-editing dialog answered without a window: open in the application",
                                                   {{"path", viewModel.localPath}, {"integrations", viewModel.integrations.size()}});
            cancel(std::nullopt);
            return;
        }
        CollaborationWindows::DialogAnswers answers;
        answers.confirm = [viewModel, confirm](std::optional<std::size_t> chosen, Outcome outcome) {
            // The entry chosen in the dropdown, or the integration the dialog proposed.
            auto selected = viewModel.integration;
            if (chosen && *chosen < viewModel.integrations.size())
                selected = viewModel.integrations[*chosen].integration;
            confirm(selected, outcome);
        };
        answers.cancel = cancel;
        answers.closed = self->dialogClosedAction(dialogKey);
        // Registered before it is shown: the window may close (and report it) at once.
        self->m_dialogsInProgress[dialogKey] = {viewModel.localPath, nullptr};
        auto window = self->m_collaborators.windows->showDialog(CollaborationDialogPresentation::forViewModel(viewModel), std::move(answers));
        if (auto found = self->m_dialogsInProgress.find(dialogKey); found != self->m_dialogsInProgress.end())
            found->second.second = window;
    });
}

std::function<void()> CollaborationNotificationCenter::dialogClosedAction(const std::string& dialogKey)
{
    std::weak_ptr<CollaborationNotificationCenter> weakSelf = weak_from_this();
    return [weakSelf, dialogKey] {
        if (auto self = weakSelf.lock())
            self->m_dialogsInProgress.erase(dialogKey);
    };
}

void CollaborationNotificationCenter::showDialog(const std::string& path, const std::string& title, const std::string& body,
                                                 const std::string& confirmTitle, Answer confirm, const std::string& cancelTitle,
                                                 std::optional<Answer> cancel)
{
    std::weak_ptr<CollaborationNotificationCenter> weakSelf = weak_from_this();
    m_collaborators.mainQueue->async([weakSelf, path, title, body, confirmTitle, confirm, cancelTitle, cancel] {
        auto self = weakSelf.lock();
        if (!self || self->restoreDialog(path) || self->restoreSession(path))
            return;
        if (!self->m_collaborators.windows) {
            if (self->m_collaborators.logger)
                self->m_collaborators.logger->info("Co-editing message answered without a window: open in the application",
                                                   {{"path", path}, {"title", title}, {"body", body}, {"button", confirmTitle}});
            confirm(std::nullopt);
            return;
        }
        auto dialogKey = key(path);
        CollaborationWindows::DialogAnswers answers;
        answers.confirm = [confirm](std::optional<std::size_t>, Outcome outcome) { confirm(outcome); };
        if (cancel)
            answers.cancel = *cancel;
        answers.closed = self->dialogClosedAction(dialogKey);
        self->m_dialogsInProgress[dialogKey] = {path, nullptr};
        auto window = self->m_collaborators.windows->showDialog(
            CollaborationDialogPresentation::forMessage(path, title, body, confirmTitle, cancelTitle), std::move(answers));
        if (auto found = self->m_dialogsInProgress.find(dialogKey); found != self->m_dialogsInProgress.end())
            found->second.second = window;
    });
}

void CollaborationNotificationCenter::showConfirmation(const std::string& title, const std::string& body, const std::string& confirmTitle,
                                                       const std::string& cancelTitle, std::function<void()> confirm,
                                                       std::function<void()> cancel)
{
    if (!m_collaborators.windows) {
        if (confirm)
            confirm();
        return;
    }
    m_collaborators.windows->showConfirmation(title, body, confirmTitle, cancelTitle, std::move(confirm), std::move(cancel));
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
