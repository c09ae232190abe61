/*
 * Runs the connect, disconnect, remove and configure operations of the drives page and records
 * which drive is busy. A request first passes through confirm, which asks only when there is
 * something to warn about; a mounted drive is then unmounted, by force if the user agrees, and the
 * rest of the operation travels along as a continuation that runs only after a successful unmount.
 * Callbacks hold the model weakly, so an operation stops at its next step once the model is gone.
 * Progress is cleared through the main queue, and each change is reported to the status handler.
 */
#include "Components/DrivesSettings/DrivesViewModel.h"

#include "Common/Logger/Logger.h"
#include "Components/DrivesSettings/DrivesStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

namespace {

std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

}  // namespace

std::shared_ptr<DrivesViewModel> DrivesViewModel::create(Collaborators collaborators,
                                                         std::weak_ptr<DrivesFlowControllerProtocol> flowDelegate)
{
    return std::shared_ptr<DrivesViewModel>(new DrivesViewModel(std::move(collaborators), std::move(flowDelegate)));
}

// The queue is read from m_collaborators because the parameter has already been moved from.
// Members initialise in declaration order, so m_collaborators has to stay declared before
// m_mainQueue.
DrivesViewModel::DrivesViewModel(Collaborators collaborators, std::weak_ptr<DrivesFlowControllerProtocol> flowDelegate)
    : m_collaborators(std::move(collaborators)),
      m_flowDelegate(std::move(flowDelegate)),
      m_mainQueue(m_collaborators.mainQueue ? m_collaborators.mainQueue : DispatchQueue::main())
{
}

// Holds a single handler: a second call replaces the first, and an empty function turns the
// reports off.
void DrivesViewModel::setOnStatusChanged(std::function<void(const Drive&)> onStatusChanged)
{
    m_onStatusChanged = std::move(onStatusChanged);
}

// An empty result means that no operation is running for this drive. There is one entry per drive
// ID, so a newer operation overwrites the state of an older one.
std::optional<DrivesViewModel::OperationProgress> DrivesViewModel::progress(const std::string& driveID) const
{
    auto found = m_progress.find(driveID);
    if (found == m_progress.end())
        return std::nullopt;
    return found->second;
}

bool DrivesViewModel::isMounted(const Drive& drive) const { return drive.mountStatus; }

// Wraps work so that it can outlive the model: the lock keeps the model alive while work runs, and
// a model already destroyed turns the call into a no-op. It needs an owning shared_ptr, so it is
// of no use inside the constructor, where weak_from_this is still empty.
std::function<void()> DrivesViewModel::weakly(std::function<void(DrivesViewModel&)> work)
{
    return [weakSelf = weak_from_this(), work = std::move(work)] {
        if (auto self = weakSelf.lock())
            work(*self);
    };
}

// An empty result means "go ahead without asking". With 3 unsynced files a mounted drive gets the
// uploads message on remove and the pending-files message on disconnect; with 0, remove still
// asks, but disconnect does not.
std::optional<std::pair<std::string, std::string>> DrivesViewModel::confirmationTexts(const Drive& drive,
                                                                                     DriveOperation operation) const
{
    // A lambda, so that the files are counted only in the branches that use the number. Without a
    // provider the count is 0, the same as nothing pending.
    auto unsynced = [&]() -> std::int64_t {
        return m_collaborators.unsyncedFilesCountProvider ? m_collaborators.unsyncedFilesCountProvider->numberOfUnsyncedFiles(drive) : 0;
    };
    bool mounted = isMounted(drive);
    switch (operation) {
    case DriveOperation::remove: {
        if (!mounted)
            return std::make_pair(DrivesStrings::removeTitle(), DrivesStrings::removeMessage());
        auto count = unsynced();
        if (count < 1)
            return std::make_pair(DrivesStrings::removeTitle(), DrivesStrings::removeConnectedMessage(drive.driveName));
        return std::make_pair(DrivesStrings::removeTitle(), DrivesStrings::removeUploadsMessage(count, drive.driveName));
    }
    case DriveOperation::disconnect: {
        auto count = unsynced();
        if (count <= 0)
            return std::nullopt;
        return std::make_pair(DrivesStrings::disconnectTitle(), DrivesStrings::disconnectMessage(count, drive.driveName));
    }
    case DriveOperation::configure:
        if (!mounted)
            return std::nullopt;
        return std::make_pair(DrivesStrings::configureTitle(), DrivesStrings::configureMessage());
    }
    return std::nullopt;
}

void DrivesViewModel::confirm(const Drive& drive, DriveOperation operation, const std::string& confirmTitle,
                              std::function<void()> action)
{
    auto texts = confirmationTexts(drive, operation);
    // Without texts or without a dialog center the action runs at once, inside this call, so
    // callers must not rely on it running later.
    if (!texts || !m_collaborators.dialogCenter) {
        action();
        return;
    }
    // The null last argument is the cancel handler: declining needs no cleanup, because no
    // progress has been set before the question.
    m_collaborators.dialogCenter->showConfirmation({texts->first, texts->second, confirmTitle, GenericStrings::cancel()},
                                                   std::move(action), nullptr);
}

void DrivesViewModel::setProgress(const std::shared_ptr<Drive>& drive, std::optional<OperationProgress> progress)
{
    if (progress)
        m_progress[drive->driveID()] = *progress;
    else
        m_progress.erase(drive->driveID());
    // Reported after the map has changed, so a handler that calls progress() reads the new state.
    // Clearing is reported too, which lets the row return to its plain status.
    if (m_onStatusChanged)
        m_onStatusChanged(*drive);
}

// Leaves the change to a block on the main queue instead of making it inside a collaborator's
// callback, since m_progress is not guarded by a lock.
void DrivesViewModel::clearProgressLater(const std::shared_ptr<Drive>& drive)
{
    m_mainQueue->async(weakly([drive](DrivesViewModel& self) { self.setProgress(drive, std::nullopt); }));
}

void DrivesViewModel::connect(const std::shared_ptr<Drive>& drive)
{
    if (!drive || !m_collaborators.drivesConnector)
        return;
    setProgress(drive, OperationProgress::connecting);
    std::weak_ptr<DrivesViewModel> weakSelf = weak_from_this();
    // Success and failure both end the progress; a failure is otherwise only logged. The callback
    // owns the drive, so the drive outlives the wait even if the list drops it.
    m_collaborators.drivesConnector->connect(drive, [weakSelf, drive](bool success, std::optional<Error> error) {
        if (!success)
            logger()->info("Drive connection failed", {{"drive", drive->driveID()}, {"error", error ? error->message : ""}});
        if (auto self = weakSelf.lock())
            self->clearProgressLater(drive);
    });
}

// Runs then only once the drive is really unmounted, whether plainly or by force; a failure, a
// cancelled alert or a lacking connector drops it. A null then means that nothing follows, as in
// disconnect.
void DrivesViewModel::unmount(const std::shared_ptr<Drive>& drive, std::function<void()> then)
{
    if (!drive || !m_collaborators.drivesConnector)
        return;
    setProgress(drive, OperationProgress::disconnecting);
    std::weak_ptr<DrivesViewModel> weakSelf = weak_from_this();
    // The callback is mutable so that it can move then onward. Just one of the two paths takes it,
    // because the success branch returns before the forced eject is offered.
    m_collaborators.drivesConnector->disconnect(
        drive, false, false, [weakSelf, drive, then = std::move(then)](bool success, std::optional<Error> error) mutable {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (success) {
                self->m_mainQueue->async(self->weakly([drive, then = std::move(then)](DrivesViewModel& model) {
                    // Cleared before then runs: in the other order, progress set by the
                    // continuation for the same drive would be erased straight away.
                    model.setProgress(drive, std::nullopt);
                    if (then)
                        then();
                }));
                return;
            }
            logger()->info("Drive could not be unmounted; offering the forced eject",
                           {{"drive", drive->driveID()}, {"error", error ? error->message : ""}});
            self->offerForcedEject(drive, std::move(then));
        });
}

void DrivesViewModel::offerForcedEject(const std::shared_ptr<Drive>& drive, std::function<void()> then)
{
    // With no way to ask, this counts as a refusal: the progress ends and the continuation is
    // dropped.
    if (!m_collaborators.systemAlerts) {
        clearProgressLater(drive);
        return;
    }
    MessageProvider alert;
    alert.messageText = DrivesStrings::forceEjectMessage(drive->driveName);
    alert.informativeText = DrivesStrings::forceEjectInfo();
    alert.alertStyle = MessageProvider::AlertStyle::warning;
    alert.accessibilityIdentifier = "DrivesView-ForceEjectAlert";
    // The order of the buttons matters. The answer is compared with kFirstButtonResponse, so
    // adding Cancel first would make Cancel force the eject.
    alert.addButtonWithTitle(DrivesStrings::forceEjectButton());
    alert.addButtonWithTitle(GenericStrings::cancel());
    std::weak_ptr<DrivesViewModel> weakSelf = weak_from_this();
    // Opens without blocking; the answer comes back on the main queue.
    m_collaborators.systemAlerts->present(alert, [weakSelf, drive, then = std::move(then)](int response) mutable {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (response != MessageProvider::kFirstButtonResponse) {
            self->clearProgressLater(drive);
            return;
        }
        // The connector needs no check here, because unmount returns early without one and is the
        // caller that leads to this alert. Until the answer arrives, the drive keeps its
        // disconnecting state.
        self->m_collaborators.drivesConnector->forceDisconnect(
            drive, [weakSelf, drive, then = std::move(then)](bool success, std::optional<Error> error) mutable {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                // A drive still mounted after the forced eject is not configured or removed: removing it
                // would delete its folders under a live mount.
                if (!success)
                    logger()->error("Forced disconnect failed; the operation stops",
                                    {{"drive", drive->driveID()}, {"error", error ? error->message : ""}});
                self->m_mainQueue->async(self->weakly([drive, success, then = std::move(then)](DrivesViewModel& model) {
                    model.setProgress(drive, std::nullopt);
                    if (success && then)
                        then();
                }));
            });
    });
}

void DrivesViewModel::disconnect(const std::shared_ptr<Drive>& drive)
{
    if (!drive)
        return;
    std::weak_ptr<DrivesViewModel> weakSelf = weak_from_this();
    confirm(*drive, DriveOperation::disconnect, GenericStrings::continueButton(), [weakSelf, drive] {
        if (auto self = weakSelf.lock())
            self->unmount(drive, nullptr);
    });
}

void DrivesViewModel::remove(const std::shared_ptr<Drive>& drive)
{
    if (!drive)
        return;
    // Checked before the confirmation, so the user is not asked about a removal that cannot start.
    // Without a monitor, sync counts as enabled.
    if (m_collaborators.connectionMonitor && !m_collaborators.connectionMonitor->isSyncEnabled()) {
        if (m_collaborators.alertCenter)
            m_collaborators.alertCenter->show({DrivesStrings::syncDisabledError(), Alert::Kind::warning, Alert::kDefaultTimeout});
        return;
    }
    std::weak_ptr<DrivesViewModel> weakSelf = weak_from_this();
    confirm(*drive, DriveOperation::remove, GenericStrings::remove(), [weakSelf, drive] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // The mount state is read after the user has answered, since the drive can be mounted or
        // unmounted while the dialog is open.
        if (self->isMounted(*drive))
            self->unmount(drive, self->weakly([drive](DrivesViewModel& model) { model.migrateAndRemove(drive); }));
        else
            self->migrateAndRemove(drive);
    });
}

// The last stage of a removal, reached with the drive unmounted: migrate the waiting files, close
// the advanced window, then remove. The steps after migration sit in a lambda because the migrator
// reports through a callback; without a migrator the lambda runs directly.
void DrivesViewModel::migrateAndRemove(const std::shared_ptr<Drive>& drive)
{
    auto removeDrive = [weakSelf = weak_from_this(), drive] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (auto flow = self->flowDelegate())
            flow->closeAdvancedWindow(*drive);
        if (!self->m_collaborators.drivesRemover)
            return;
        self->m_collaborators.drivesRemover->remove(drive, false, [drive](bool success, std::optional<Error> error) {
            if (!success)
                logger()->error("Drive removal failed", {{"drive", drive->driveID()}, {"error", error ? error->message : ""}});
        });
    };
    if (!m_collaborators.uploadingFilesMigrator) {
        removeDrive();
        return;
    }
    m_collaborators.uploadingFilesMigrator->migrateUploadingFiles(
        drive, [removeDrive = std::move(removeDrive)](std::optional<nlohmann::json> failure) {
            // Files still waiting for upload would be lost with the drive: it stays.
            if (failure) {
                logger()->error("Unable to migrate files before removing", *failure);
                return;
            }
            removeDrive();
        });
}

// The flag passed to the flow tells whether this call unmounted the drive first: false for a drive
// that was already unmounted, true after the confirmed unmount.
void DrivesViewModel::configure(const std::shared_ptr<Drive>& drive)
{
    if (!drive)
        return;
    if (!isMounted(*drive)) {
        if (auto flow = flowDelegate())
            flow->configure(drive, false);
        return;
    }
    std::weak_ptr<DrivesViewModel> weakSelf = weak_from_this();
    confirm(*drive, DriveOperation::configure, GenericStrings::continueButton(), [weakSelf, drive] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->unmount(drive, self->weakly([drive](DrivesViewModel& model) {
            if (auto flow = model.flowDelegate())
                flow->configure(drive, true);
        }));
    });
}

// Closes the surrounding UI only when the folder did open; after a failure the page stays where it
// is.
void DrivesViewModel::handleDriveOpened(bool opened)
{
    if (!opened)
        return;
    if (auto flow = flowDelegate())
        flow->closeRootUIContainer();
}

void DrivesViewModel::drivesDidChange(const DrivesDiff& diff)
{
    auto flow = flowDelegate();
    if (!flow)
        return;
    // An advanced window does not outlast its drive's mount, however the drive came to be
    // unmounted; such a change can arrive in any of the three lists. The null check comes first
    // because closing needs the drive itself.
    for (const auto* items : {&diff.added, &diff.removed, &diff.updated})
        for (const auto& item : *items)
            if (item.drive && !item.mounted && flow->hasAdvancedWindow(item.driveID()))
                flow->closeAdvancedWindow(*item.drive);
    // Login sessions go by ID alone, so they are closed even for a removed item that carries no
    // drive. An unmounted drive that stays listed keeps its session.
    for (const auto& item : diff.removed)
        flow->closeLoginSession(item.driveID());
}

void DrivesViewModel::offerConfigurationTip(const std::function<OnboardingTip(OnboardingTip::Action)>& makeTip,
                                            std::shared_ptr<OnboardingTipAnchor> firstRowMoreButton,
                                            const std::optional<DrivesListItem>& firstRow)
{
    constexpr const char* kConfigurationTip = "openDriveConfigurationCollaborationTip";
    constexpr const char* kDrivesTip = "openDrivesCollaborationTip";
    auto center = m_onboardingTipsCenter;
    if (!center)
        return;
    // The tip points at the first row's button, so with no row or no button there is nothing to
    // attach it to, and it is marked as done instead of shown.
    if (!firstRow || !firstRowMoreButton)
        return center->markTipAsDone(kConfigurationTip);
    std::weak_ptr<DrivesViewModel> weakSelf = weak_from_this();
    // The tip is handed to the center, so a strong capture in its action could keep the center
    // alive through its own tip.
    std::weak_ptr<OnboardingTipsCenter> weakCenter = center;
    auto drive = firstRow->drive;
    auto tip = makeTip([weakSelf, weakCenter, drive](OnboardingTip::ActionOrigin origin) {
        if (origin == OnboardingTip::ActionOrigin::dimissButton) {
            if (auto tips = weakCenter.lock())
                tips->markTipAsDone(kDrivesTip);
            return;
        }
        // Origins other than the dismiss button start configuring the drive that was first when
        // the tip was made, even if the rows have moved since. A mounted drive still gets the
        // usual confirmation.
        if (auto self = weakSelf.lock(); self && drive)
            self->configure(drive);
    });
    center->showTip(std::move(tip), std::move(firstRowMoreButton), *ThemeProvider::shared()->currentTheme().tipPopoverStyle("openConfigureDriveOnboardingTipStyle"));
}
