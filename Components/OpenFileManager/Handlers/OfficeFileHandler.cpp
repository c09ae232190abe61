/*
 * Runs a document through a chain of steps and turns the outcome into a co-editing session, a
 * dialog or a plain open in the default application. handle() starts the chain and completed()
 * takes its record or its error. A record passes through the tutorial to continueCollaboration(),
 * which starts the session directly or asks first, and a remembered answer is written to the
 * drive's settings. The record, path and application travel inside the callbacks, so several
 * documents can be under way at once; the handler itself keeps only the open tutorial flows.
 */
#include "Components/OpenFileManager/Handlers/OfficeFileHandler.h"

#include "Components/OpenFileManager/FileValidationFailureReason.h"
#include "Components/OpenFileManager/Steps/CloudConnectionStep.h"
#include "Components/OpenFileManager/Steps/CollaborationSettingsStep.h"
#include "Components/OpenFileManager/Steps/DefaultApplicationStep.h"
#include "Components/OpenFileManager/Steps/DetectOngoingActivityStep.h"
#include "Components/OpenFileManager/Steps/FileLocationStep.h"
#include "Components/OpenFileManager/Steps/FileSizeLimitationStep.h"
#include "Components/OpenFileManager/Steps/IntegrationStep.h"
#include "Components/OpenFileManager/Steps/RemoteFileLockStep.h"
#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "Components/SupportLogs/Steps/CombineSteps.h"
#include "PartnerIntegrations/IntegrationIdentity.h"

namespace {

constexpr const char* kDrivesTip = "openDrivesCollaborationTip";
constexpr const char* kDriveConfigurationTip = "openDriveConfigurationCollaborationTip";

// Casts a step to its Step base, taking the input and output types from the concrete class, so
// that combine() can join neighbours by their record types. The wrapper does not keep the step
// alive; the caller must.
template <typename Concrete>
auto anyStep(const std::shared_ptr<Concrete>& step)
{
    using Base = Step<typename Concrete::InputType, typename Concrete::OutputType>;
    return AnyStep<typename Concrete::InputType, typename Concrete::OutputType>(std::static_pointer_cast<Base>(step));
}

}  // namespace

// The way to make a handler: handle() and the callbacks use weak_from_this(), which yields a
// usable pointer only when a shared_ptr owns the object. The constructor is private, so
// make_shared could not reach it.
std::shared_ptr<OfficeFileHandler> OfficeFileHandler::create(Collaborators collaborators)
{
    // Filled in before construction because the handler's copy of the collaborators is const.
    if (!collaborators.mainQueue)
        collaborators.mainQueue = DispatchQueue::main();
    auto handler = std::shared_ptr<OfficeFileHandler>(new OfficeFileHandler(std::move(collaborators)));
    handler->buildChain();
    return handler;
}

OfficeFileHandler::OfficeFileHandler(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

void OfficeFileHandler::buildChain()
{
    const auto& parts = m_collaborators;
    auto defaultApplication = std::make_shared<DefaultApplicationStep>();
    auto detectOngoingActivity = std::make_shared<DetectOngoingActivityStep>(parts.notificationCenter, parts.mainQueue);
    auto fileLocation = std::make_shared<FileLocationStep>(parts.connectedFoldersProvider, parts.drivesProvider);
    auto collaborationSettings = std::make_shared<CollaborationSettingsStep>(parts.preferencesUpdater);
    auto cloudConnection = std::make_shared<CloudConnectionStep>(parts.connectionMonitor);
    auto remoteFileLock = std::make_shared<RemoteFileLockStep>(parts.lockStatusFetcher);
    auto integration = std::make_shared<IntegrationStep>(parts.integrationsProvider);
    auto fileSizeLimitation = std::make_shared<FileSizeLimitationStep>();
    // The lasting owner of the steps: the local pointers go when this function returns, and
    // without this list the chain would be left with expired steps.
    m_steps = {defaultApplication, detectOngoingActivity, fileLocation, collaborationSettings,
               cloudConnection,    remoteFileLock,        integration,  fileSizeLimitation};

    // Each combine() feeds the output record of the chain so far into the next step, from
    // OpenFileRecordA to OpenFileRecordF. The order also decides which reason is reported: a
    // document that would fail two checks gets the earlier one's.
    auto ab = combine(anyStep(defaultApplication), anyStep(detectOngoingActivity));
    auto ac = combine(ab, anyStep(fileLocation));
    auto ad = combine(ac, anyStep(collaborationSettings));
    auto ad2 = combine(ad, anyStep(cloudConnection));
    auto ae = combine(ad2, anyStep(remoteFileLock));
    auto af = combine(ae, anyStep(integration));
    m_chain = combine(af, anyStep(fileSizeLimitation));
}

void OfficeFileHandler::handle(const std::string& path, FileExtension fileExtension)
{
    // Looked up once and carried through the callbacks, so whichever way the document ends up
    // being opened locally, it goes to the program found here. Without one, neither the chain nor
    // a fallback runs.
    auto application = m_collaborators.applicationsProvider->defaultApplication(fileExtension);
    if (!application)
        return;
    std::weak_ptr<OfficeFileHandler> weakSelf = weak_from_this();
    m_chain->perform()(OpenFileRecordA{path, *application, fileExtension},
                       [weakSelf, path, application = *application](std::optional<OpenFileRecordF> result, std::optional<Error> error) {
                           if (auto self = weakSelf.lock())
                               self->completed(path, application, std::move(result), std::move(error));
                       });
}

// Receives the end of the chain. A record means that the checks passed; otherwise the reason in
// the error decides whether the document opens locally at once, after a dialog, or not at all.
void OfficeFileHandler::completed(const std::string& path, const DesktopApplication& application, std::optional<OpenFileRecordF> result,
                                  std::optional<Error> error)
{
    std::weak_ptr<OfficeFileHandler> weakSelf = weak_from_this();
    if (result) {
        // The tutorial map belongs to the main queue, while the last step may complete on another
        // one, so the record is moved over before anything touches the map.
        m_collaborators.mainQueue->async([weakSelf, result = std::move(*result), application] {
            if (auto self = weakSelf.lock())
                self->showTutorialThenContinue(result, application);
        });
        return;
    }
    if (m_collaborators.logger)
        m_collaborators.logger->debug("Unable to co-edit the file", {{"path", path}, {"error", error ? error->localizedDescription() : ""}});
    // An error that carries no reason, or no error at all, still leads to a local open, so an
    // unexpected failure does not keep the user from the document.
    auto reason = error ? FileValidationFailureReason::from(*error) : std::nullopt;
    const auto& center = m_collaborators.notificationCenter;
    if (!reason) {
        openInDefaultApplication(path, application);
        return;
    }
    using Reason = FileValidationFailureReason;
    // The notification asks nothing, so the document opens right after it is posted.
    if (const auto* locked = std::get_if<Reason::FileLocked>(&reason->value)) {
        center->postNotification(CollaborationStrings::unableToCoEditTitle(locked->fileName),
                                 CollaborationStrings::fileLockedMessage(locked->lockOwner.firstName + " " + locked->lockOwner.lastName));
        openInDefaultApplication(path, application);
    } else if (const auto* tooBig = std::get_if<Reason::FileTooBig>(&reason->value)) {
        // Here the local open waits for the dialog's callback instead of following at once.
        center->showFileTooBigDialog(tooBig->localPath, tooBig->lockOwner, tooBig->userId, tooBig->collaborationProviderName, tooBig->size,
                                     false, [weakSelf, path, application] {
                                         if (auto self = weakSelf.lock())
                                             self->openInDefaultApplication(path, application);
                                     });
    } else if (const auto* offline = std::get_if<Reason::NoCloudConnection>(&reason->value)) {
        // The dialog's outcome is ignored: whatever value the callback brings, the document opens
        // locally.
        center->showDialog(offline->path, CollaborationStrings::noCloudConnectionTitle(), CollaborationStrings::noCloudConnectionDescription(),
                           CollaborationStrings::workOfflineButton(),
                           [weakSelf, path, application](CollaborationPresenting::Outcome) {
                               if (auto self = weakSelf.lock())
                                   self->openInDefaultApplication(path, application);
                           },
                           "", std::nullopt);
    } else if (std::get_if<Reason::Plain>(&reason->value) &&
               std::get<Reason::Plain>(reason->value) == Reason::Plain::ongoingActivityPresent) {
        // The open dialog or session has been brought forward.
    } else {
        // The remaining reasons, such as an unsupported default application or collaboration being
        // disabled, open the document without telling the user why; only the debug log has it.
        openInDefaultApplication(path, application);
    }
}

void OfficeFileHandler::showTutorialThenContinue(OpenFileRecordF result, DesktopApplication application)
{
    const auto& parts = m_collaborators;
    // Without the storage or the windows no flow can be made, so co-editing goes on directly.
    if (!parts.onboardingPagesStorage || !parts.onboardingFlow.windows) {
        continueCollaboration(result, application);
        return;
    }
    // Gives each flow its own key. If a second document arrives while tutorial 0 is open, it gets
    // 1, and closing either one erases only its own entry.
    const auto number = m_nextTutorial++;
    std::weak_ptr<OfficeFileHandler> weakSelf = weak_from_this();
    // Runs inside create() when the tutorial is not due; the flow is let go of afterwards, on the main queue.
    auto onClose = [weakSelf, number, result = std::move(result), application = std::move(application)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Erasing here directly would fail in two ways. When the callback runs inside create(),
        // entry 0 does not exist yet, so the erase would find nothing and the flow stored
        // afterwards would stay. When the window closes later, it could destroy the flow during
        // its own callback. The queued block runs after both.
        self->m_collaborators.mainQueue->async([weakSelf, number] {
            if (auto self = weakSelf.lock())
                self->m_tutorials.erase(number);
        });
        self->continueCollaboration(result, application);
    };
    // The map entry keeps the flow alive while its window is open; it is made only after create()
    // has returned.
    m_tutorials[number] = OnboardingFlowController::create(parts.onboardingFlow, OnboardingPageGroupId::collaborationTutorial,
                                                           parts.onboardingPagesStorage, std::move(onClose));
}

void OfficeFileHandler::continueCollaboration(const OpenFileRecordF& result, const DesktopApplication& application)
{
    // Both parts are needed to skip the dialog: with "always" stored but no integration in the
    // record, the user is still asked.
    if (result.settings.option(result.application) == CollaborationOption::always && result.integration) {
        startCollaboration(result, *result.integration, application);
        return;
    }
    CollaborationDialogViewModel viewModel;
    viewModel.localPath = result.localPath;
    viewModel.integrations = result.integrations;
    viewModel.integration = result.integration;
    // Stays unset when the record has no drive or the drive has no user id.
    if (result.drive && result.drive->userId)
        viewModel.userId = std::to_string(*result.drive->userId);
    if (result.lock)
        viewModel.lockOwner = result.lock->owner();
    viewModel.checkboxPrompt = application.displayName;
    std::weak_ptr<OfficeFileHandler> weakSelf = weak_from_this();
    // The first callback handles a choice to co-edit, the second a choice to open locally. Both
    // own copies of the record and the application, since the references passed in are gone by the
    // time the user answers.
    m_collaborators.notificationCenter->showCollaborationDialog(
        std::move(viewModel),
        [weakSelf, result, application](std::optional<partnerkit::Integration> selected, CollaborationPresenting::Outcome remember) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (!selected) {
                if (self->m_collaborators.logger)
                    self->m_collaborators.logger->error("Unable to start collaboration - no chosen item.");
                return;
            }
            // An outcome without a value counts as not remembered: the choice then holds for this
            // document only.
            if (remember.value_or(false)) {
                // Stores the integration picked in the dialog, which may differ from the one the
                // record proposed.
                self->updateCollaborationSettings(CollaborationOption::always, partnerkit::uniqueIdentifier(*selected), result.application,
                                                  *result.drive);
                self->enableCollaborationTips();
            }
            self->startCollaboration(result, *selected, application);
        },
        [weakSelf, result, application](CollaborationPresenting::Outcome remember) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (remember.value_or(false)) {
                // The settings are replaced as a whole, so the preferred integration already
                // stored is passed back; passing none would drop it.
                self->updateCollaborationSettings(CollaborationOption::never, result.settings.preferredIntegration(), result.application,
                                                  *result.drive);
                self->enableCollaborationTips();
            }
            self->openInDefaultApplication(result.localPath, application);
        });
}

void OfficeFileHandler::startCollaboration(const OpenFileRecordF& result, const partnerkit::Integration& integration,
                                           const DesktopApplication& application)
{
    auto item = std::make_shared<const OpenFileCollaborationItem>(result.localPath, result.remotePath, result.drive, integration,
                                                                  result.application, result.lock);
    // Captures the notification center and the item, not the handler, so a session already queued
    // still starts if the handler goes away first.
    m_collaborators.mainQueue->async([center = m_collaborators.notificationCenter, item, application] { center->startSession(item, application); });
}

void OfficeFileHandler::updateCollaborationSettings(CollaborationOption option, std::optional<std::string> preferredIntegration,
                                                    CollaborativeApplication application, const Drive& drive)
{
    auto& store = *m_collaborators.preferencesUpdater;
    // Starts from the drive's stored options and changes one entry. With two applications at
    // "never", setting one to "always" leaves the other at "never"; building a fresh map would
    // lose it.
    auto current = store.collaborationSettingsForDrive(drive);
    auto options = current.collaborationOptions();
    options[application] = option;
    store.updateCollaborationSettings(CollaborationSettings(true, std::move(preferredIntegration), std::move(options)), drive);
    // Comes last, once the store holds the new settings.
    store.updatePreferences();
}

void OfficeFileHandler::enableCollaborationTips()
{
    const auto& tips = m_collaborators.onboardingTipsStorage;
    // The tips are enabled as a pair or not at all: with states 0 and 1 neither is touched. This
    // lets the function be called after every remembered choice without enabling again a tip whose
    // state is recorded.
    if (!tips || tips->tipState(kDrivesTip) != 0 || tips->tipState(kDriveConfigurationTip) != 0)
        return;
    tips->enableTip(kDrivesTip);
    tips->enableTip(kDriveConfigurationTip);
}

void OfficeFileHandler::openInDefaultApplication(const std::string& path, const DesktopApplication& application)
{
    // The application is named explicitly because this program may be registered as the default
    // for the type, and leaving the choice to the desktop could bring the document back here.
    m_collaborators.fileSystemInteractor->openFile(path, std::optional<DesktopApplication>(application));
}
