/*
 * Takes one document from start() to its end, either through the integration's address or through
 * the progress window. start() registers the session, hops to the work queue for the file id and
 * the scheduled uploads, then comes back to the main queue, where decide() chooses between
 * launch() and showWindow(). The centre is held weakly and locked anew in each step, so a step
 * that finds it gone gives up or just lets the window close. A session ends by leaving the
 * centre's table, through closeWindow() or windowWillClose().
 */
#include "UI/Collaboration/CollaborationSession.h"
#include "UI/Collaboration/CollaborationWindows.h"

#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "UI/Collaboration/CollaborationNotificationCenter.h"

CollaborationSession::CollaborationSession(std::shared_ptr<const CollaborationItem> item, std::optional<DesktopApplication> defaultApplication,
                                           std::weak_ptr<CollaborationNotificationCenter> notificationCenter)
    : m_item(std::move(item)), m_defaultApplication(std::move(defaultApplication)), m_notificationCenter(std::move(notificationCenter))
{
}

// The weak references in the window's callbacks have expired by now, so this close asks for no
// confirmation and does not reach windowWillClose(), whose shared_from_this() would throw here.
CollaborationSession::~CollaborationSession()
{
    // A window still up (the centre went first) closes with its session.
    if (auto window = std::move(m_window))
        window->close();
}

void CollaborationSession::start()
{
    auto center = m_notificationCenter.lock();
    if (!center)
        return;
    // The file id may take a request: it is looked up off the main queue, and the session waits for it
    // in the centre's table.
    center->registerSession(m_item->localPath(), shared_from_this());
    const auto& parts = center->collaborators();
    // The closure copies the providers and the queue and holds the session itself, because the
    // centre may go away while the lookup runs.
    parts.workQueue->async([self = shared_from_this(), provider = parts.integrationsProvider, uploads = parts.uploadsProvider,
                            mainQueue = parts.mainQueue] {
        // Without a provider the file id is simply unknown, which later leads to the window. The
        // drive is dereferenced unchecked, so an item needs one before its session starts.
        auto fileId = provider ? provider->fileIdForPath(self->m_item->remotePath(), *self->m_item->drive()) : std::nullopt;
        // The first scheduled upload of the document decides.
        std::optional<CollaborationUpload> upload;
        if (uploads)
            for (auto& entry : uploads->scheduledUploads(self->m_item->drive()->driveUUID))
                if (entry.path == self->m_item->remotePath()) {
                    // The list is this loop's own copy, so the entry can be moved out; the loop
                    // ends before the emptied entry is looked at again.
                    upload = std::move(entry);
                    break;
                }
        // The results travel by value and m_fileId is written only after the hop, which keeps the
        // member on the main queue and free of a lock.
        mainQueue->async([self, fileId, upload] {
            self->m_fileId = fileId;
            self->decide(upload);
        });
    });
}

// For example, a document with a known id, a connected drive and a failed upload is launched at
// once; the same document gets the window while its upload is transferring, or when the drive is
// offline.
void CollaborationSession::decide(const std::optional<CollaborationUpload>& upload)
{
    auto center = m_notificationCenter.lock();
    if (!center)
        return;
    // A running upload always gets the window; a failed or finished one does not hold the launch back.
    if (upload && upload->state == CollaborationUpload::State::transfering) {
        showWindow();
        return;
    }
    const auto& monitor = center->collaborators().connectionMonitor;
    const auto& driveId = m_item->drive()->driveUUID;
    // All conditions must hold, and a missing monitor counts as no connection. The id is tested
    // last and dereferenced only when present.
    if (monitor && monitor->hasInternetConnection() && monitor->hasAnyConnectionForDriveId(driveId) && m_fileId) {
        launch(*m_fileId);
        return;
    }
    showWindow();
}

// Asks for the address and ends the session straight away; the answer is handled by a callback
// that does not need the session any more.
void CollaborationSession::launch(const std::string& fileId)
{
    auto center = m_notificationCenter.lock();
    if (!center)
        return;
    const auto& parts = center->collaborators();
    PartnerIntegrationInvocation invocation{m_item->integrationId(), m_item->appId(), m_item->drive(), {fileId}, {}};
    std::weak_ptr<CollaborationNotificationCenter> weakCenter = center;
    // The callback captures the item and the application instead of the session, since
    // closeWindow() below may release the session before the answer arrives. The centre is
    // captured weakly, and an answer that comes after it is gone is dropped.
    auto onAddress = [weakCenter, item = m_item, application = m_defaultApplication](std::optional<std::string> address, std::optional<Error>) {
        auto center = weakCenter.lock();
        if (!center)
            return;
        const auto& parts = center->collaborators();
        if (address) {
            parts.fileSystemInteractor->openURL(*address);
            return;
        }
        // The user learns that co-editing did not start, and a double-clicked document opens as usual.
        center->postNotification(CollaborationStrings::failedToLaunchCoEditingErrorTitle(), CollaborationStrings::generalErrorDescription());
        if (item->isOpenFileItem())
            parts.fileSystemInteractor->openFile(item->localPath(), application);
    };
    // Held until the request is on its way: closing the window releases the session.
    auto self = shared_from_this();
    // With nobody to ask, the callback runs at once without an address, so the user gets the same
    // error note and local opening as after a failed request.
    if (parts.uiActionsRequester)
        parts.uiActionsRequester->invokePartnerIntegration(invocation, onAddress);
    else
        onAddress(std::nullopt, std::nullopt);
    closeWindow();
}

// Builds a model from the centre's current collaborators and the file id known so far; null when
// the centre is gone, which callers have to expect.
std::shared_ptr<CollaborationSessionViewModel> CollaborationSession::makeViewModel()
{
    auto center = m_notificationCenter.lock();
    if (!center)
        return nullptr;
    const auto& parts = center->collaborators();
    CollaborationSessionViewModel::Collaborators models;
    models.integrationsProvider = parts.integrationsProvider;
    models.connectionMonitor = parts.connectionMonitor;
    models.uploadsProvider = parts.uploadsProvider;
    models.skippedFilesProvider = parts.skippedFilesProvider;
    models.skippedFilesManager = parts.skippedFilesManager;
    models.pausedDisplayDuration = parts.pausedDisplayDuration;
    auto mainQueue = parts.mainQueue;
    // The queue is captured by itself, so a delayed task can still be scheduled when the centre no
    // longer exists.
    models.schedule = [mainQueue](std::chrono::milliseconds delay, std::function<void()> task) { mainQueue->after(delay, std::move(task)); };
    // The session owns the view model, so it hands over only a weak reference to itself; a shared
    // one could keep both alive for good.
    return CollaborationSessionViewModel::create(m_item->remotePath(), m_item->drive(), m_fileId, std::move(models), weak_from_this());
}

void CollaborationSession::showWindow()
{
    auto center = m_notificationCenter.lock();
    if (!center)
        return;
    const auto& windows = center->collaborators().windows;
    if (!windows || !center->collaborators().integrationsProvider) {
        if (const auto& logger = center->collaborators().logger)
            logger->info("Co-editing session window answered without a window: open in the application", {{"path", m_item->localPath()}});
        // No view model exists yet, so isFailed() is false and cancel() opens a double-clicked
        // document locally before it ends the registration.
        cancel();
        return;
    }
    m_viewModel = makeViewModel();
    // The session holds the window, so the window's actions refer back weakly to avoid a cycle.
    std::weak_ptr<CollaborationSession> weakSelf = weak_from_this();
    CollaborationWindows::SessionWindowActions actions;
    actions.flow = weakSelf;
    actions.shouldClose = [weakSelf] {
        auto self = weakSelf.lock();
        return !self || self->windowShouldClose();
    };
    actions.willClose = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->windowWillClose();
    };
    m_window = windows->showSessionWindow(m_viewModel, std::move(actions));
    center->registerSession(m_item->localPath(), shared_from_this());
}

// Before a view model exists the session counts as not failed.
bool CollaborationSession::isFailed() const { return m_viewModel && m_viewModel->state().is(CollaborationStepState::Kind::failed); }

void CollaborationSession::cancel()
{
    // Opening comes before closing, because closeWindow() can drop the last reference to this
    // session.
    if (!isFailed() && m_item->isOpenFileItem())
        openLocally();
    closeWindow();
}

void CollaborationSession::restart()
{
    // The old model's id is taken over before the model is replaced, so that the new one starts
    // with it.
    if (m_viewModel)
        m_fileId = m_viewModel->fileId();
    m_viewModel = makeViewModel();
    if (m_window && m_viewModel)
        m_window->setViewModel(m_viewModel);
}

// The answer comes later through the callbacks, so the close box gets false for now and a
// confirmed cancel closes the window by itself.
bool CollaborationSession::windowShouldClose()
{
    if (isFailed())
        return true;
    auto center = m_notificationCenter.lock();
    if (!center)
        return true;
    if (m_window)
        m_window->setAcceptsMouseEvents(false);
    std::weak_ptr<CollaborationSession> weakSelf = weak_from_this();
    // The roles are swapped: the dialog's confirm button means "don't cancel" and only gives the
    // window its clicks back, while its cancel button ends co-editing.
    center->showConfirmation(
        CollaborationStrings::cancelCollaborationTitle() + "?", CollaborationStrings::cancelCollaborationDescription(),
        GenericStrings::dontCancel(), CollaborationStrings::cancelCollaborationTitle(),
        [weakSelf] {
            if (auto self = weakSelf.lock(); self && self->m_window)
                self->m_window->setAcceptsMouseEvents(true);
        },
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (self->m_item->isOpenFileItem())
                self->openLocally();
            self->closeWindow();
        });
    return false;
}

void CollaborationSession::windowWillClose()
{
    // The table's entry may hold the last reference: the session stays alive until this returns.
    auto self = shared_from_this();
    // Dropping the handle first means that a later closeWindow() finds no window to close.
    m_window.reset();
    if (auto center = m_notificationCenter.lock())
        center->removeSession(m_item->localPath());
}

void CollaborationSession::restoreWindow()
{
    if (m_window)
        m_window->restore();
}

void CollaborationSession::openLocally()
{
    if (auto center = m_notificationCenter.lock())
        center->collaborators().fileSystemInteractor->openFile(m_item->localPath(), m_defaultApplication);
}

void CollaborationSession::closeWindow()
{
    auto self = shared_from_this();
    // Moving the handle out empties m_window before close() runs, so a call that comes back
    // through windowWillClose() cannot close the window twice.
    if (auto window = std::move(m_window))
        window->close();  // reports windowWillClose, unless the window is gone already
    // A session without a window gets no windowWillClose(), so its entry is removed here as well.
    if (auto center = m_notificationCenter.lock())
        center->removeSession(m_item->localPath());
}
