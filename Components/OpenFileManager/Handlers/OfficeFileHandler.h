// The handler of the four Office kinds: decides, by a fixed chain of checks, whether a double-clicked
// document is co-edited in a partner integration or handed to its office program, reacts to the reason a
// check gave, asks with the co-editing dialog where the settings say so and stores the user's choice.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Common/Logger/Logger.h"
#include "Components/OpenFileManager/ApplicationsProvider.h"
#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"
#include "Components/OpenFileManager/CollaborationPresenting.h"
#include "Components/OpenFileManager/CollaborationSettingsStore.h"
#include "Components/OpenFileManager/FileHandler.h"
#include "Components/OpenFileManager/FileSystemInteractor.h"
#include "Components/OpenFileManager/OpenFileDrivesProvider.h"
#include "Components/Locking/OVLockStatusFetcher.h"
#include "Components/OpenFileManager/Steps/OpenFileRecords.h"
#include "Components/SupportLogs/Steps/AnyStep.h"
#include "Components/UIKit/Onboarding/OnboardingFlowController.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

// The onboarding tips' recorded states (0: nothing recorded).
class CollaborationTipsStorage {
public:
    virtual ~CollaborationTipsStorage() = default;
    virtual int tipState(const std::string& id) const = 0;
    virtual void enableTip(const std::string& id) = 0;
};

// Owner: the open-file manager. Main queue: handle(); the chain's steps complete on their own queues and
// the reactions hop to the main queue. Before co-editing goes on, the co-editing tutorial's onboarding
// flow runs (when due, its window shows and co-editing goes on once it has closed). Callbacks hold the
// handler weakly. No lock of its own.
class OfficeFileHandler final : public FileHandler, public std::enable_shared_from_this<OfficeFileHandler> {
public:
    struct Collaborators {
        std::shared_ptr<CollaborationIntegrationsProvider> integrationsProvider;
        std::shared_ptr<OpenFileDrivesProvider> drivesProvider;
        std::shared_ptr<OpenFileConnectedFoldersProvider> connectedFoldersProvider;  // may be null
        std::shared_ptr<OVLockStatusFetcher> lockStatusFetcher;
        std::shared_ptr<FileSystemInteractor> fileSystemInteractor;
        std::shared_ptr<ApplicationsProvider> applicationsProvider;
        std::shared_ptr<CollaborationSettingsStore> preferencesUpdater;
        std::shared_ptr<CollaborationPresenting> notificationCenter;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        std::shared_ptr<CollaborationTipsStorage> onboardingTipsStorage;  // may be null
        // The co-editing tutorial's record, and the parts of its flow (no windows: no tutorial).
        std::shared_ptr<OnboardingPagesStorage> onboardingPagesStorage;  // may be null: no tutorial
        OnboardingFlowController::Parts onboardingFlow;
        std::shared_ptr<Logger> logger;                                   // may be null
        DispatchQueuePtr mainQueue;                                       // default: the main queue
    };

    static std::shared_ptr<OfficeFileHandler> create(Collaborators collaborators);

    const std::vector<FileExtension>& extensions() const override { return fileextension::officeExtensions(); }
    void handle(const std::string& path, FileExtension fileExtension) override;

private:
    explicit OfficeFileHandler(Collaborators collaborators);
    void buildChain();
    void completed(const std::string& path, const DesktopApplication& application, std::optional<OpenFileRecordF> result,
                   std::optional<Error> error);
    // The tutorial's flow, then continueCollaboration once it has closed (at once when it is not due).
    void showTutorialThenContinue(OpenFileRecordF result, DesktopApplication application);
    void continueCollaboration(const OpenFileRecordF& result, const DesktopApplication& application);
    void startCollaboration(const OpenFileRecordF& result, const partnerkit::Integration& integration, const DesktopApplication& application);
    void updateCollaborationSettings(CollaborationOption option, std::optional<std::string> preferredIntegration,
                                     CollaborativeApplication application, const Drive& drive);
    void enableCollaborationTips();
    void openInDefaultApplication(const std::string& path, const DesktopApplication& application);

    // Set once in the constructor (the chain in create()).
    const Collaborators m_collaborators;
    std::optional<AnyStep<OpenFileRecordA, OpenFileRecordF>> m_chain;
    std::vector<std::shared_ptr<void>> m_steps;  // the chain holds its steps weakly
    // Main queue: the tutorial flows whose windows may be open, by their number.
    std::map<std::uint64_t, std::shared_ptr<OnboardingFlowController>> m_tutorials;
    std::uint64_t m_nextTutorial = 0;
};
