// Carries out what the user starts from the drives page: connect, disconnect, remove and configure a
// drive, with the confirmation each needs first, the forced eject offered when a drive cannot be
// unmounted, and the migration of a drive's waiting uploads before it is removed. It records which drives
// are connecting or disconnecting, so the status column can show it, and keeps the flow in step when the
// list of drives changes (advanced windows of drives that went or unmounted close, their login sessions
// too). It holds no list of drives: the page hands it the drive an operation runs on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Components/Alerts/AlertDisplay.h"
#include "Components/UIKit/Main/AlertCenter.h"
#include "Components/UIKit/Main/DialogCenter.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/DrivesSettings/DriveConnecting.h"
#include "Components/DrivesSettings/DriveFolderOpening.h"
#include "Components/DrivesSettings/DriveRemoving.h"
#include "Components/DrivesSettings/DrivesFlowControllerProtocol.h"
#include "Components/DrivesSettings/DrivesListItem.h"
#include "Components/DrivesSettings/UnsyncedFilesCounting.h"
#include "Components/DrivesSettings/UploadingFilesMigrating.h"
#include "Platform/Dispatch/DispatchQueue.h"

class OVConnectionMonitorProtocol;

// The operations that may need a confirmation.
enum class DriveOperation : int { remove = 0, disconnect = 1, configure = 2 };

// Owner: the drives page (one per window). Queue: main (every method, every callback it makes). Holds its
// collaborators strongly and the flow weakly; every completion it hands out holds it weakly.
class DrivesViewModel : public std::enable_shared_from_this<DrivesViewModel> {
public:
    enum class OperationProgress : int { connecting = 0, disconnecting = 1 };

    struct Collaborators {
        std::shared_ptr<DriveConnecting> drivesConnector;
        std::shared_ptr<DriveRemoving> drivesRemover;
        std::shared_ptr<UnsyncedFilesCounting> unsyncedFilesCountProvider;
        std::shared_ptr<UploadingFilesMigrating> uploadingFilesMigrator;
        std::shared_ptr<DriveFolderOpening> fileSystemInteractor;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        std::shared_ptr<DialogCenter> dialogCenter;
        std::shared_ptr<AlertCenter> alertCenter;
        std::shared_ptr<AlertDisplay> systemAlerts;  // the forced-eject alert
        bool uiTestsMode = false;                     // "ui_tests" = "enabled"
        DispatchQueuePtr mainQueue;                   // none: the main queue
    };

    static std::shared_ptr<DrivesViewModel> create(Collaborators collaborators,
                                                   std::weak_ptr<DrivesFlowControllerProtocol> flowDelegate);

    void connect(const std::shared_ptr<Drive>& drive);
    void disconnect(const std::shared_ptr<Drive>& drive);
    void remove(const std::shared_ptr<Drive>& drive);
    void configure(const std::shared_ptr<Drive>& drive);
    // The first difference of a page load of the list.
    void drivesDidChange(const DrivesDiff& diff);
    // The completion of opening a drive's folder: an opened folder closes the main window.
    void handleDriveOpened(bool opened);
    // Unmounts (offering the forced eject when that fails), then runs `then` only when the drive is
    // unmounted.
    void unmount(const std::shared_ptr<Drive>& drive, std::function<void()> then);

    bool isUITestsMode() const { return m_collaborators.uiTestsMode; }

    // The onboarding tips of the main window (may be none).
    void setOnboardingTipsCenter(std::shared_ptr<OnboardingTipsCenter> center) { m_onboardingTipsCenter = std::move(center); }
    const std::shared_ptr<OnboardingTipsCenter>& onboardingTipsCenter() const { return m_onboardingTipsCenter; }
    // When the page appears: the co-editing configuration tip at the first row's more button. Without a
    // row (`firstRow` none) the tip is obsolete and recorded done. The tip comes from `makeTip` with the
    // action: dismissed, the main tab bar's co-editing tip is done too; taken, the first row's drive is
    // configured.
    void offerConfigurationTip(const std::function<OnboardingTip(OnboardingTip::Action)>& makeTip,
                               std::shared_ptr<OnboardingTipAnchor> firstRowMoreButton, const std::optional<DrivesListItem>& firstRow);
    // Title and message, or none when the operation asks nothing first.
    std::optional<std::pair<std::string, std::string>> confirmationTexts(const Drive& drive, DriveOperation operation) const;
    std::optional<OperationProgress> progress(const std::string& driveID) const;
    const std::shared_ptr<DriveFolderOpening>& fileSystemInteractor() const { return m_collaborators.fileSystemInteractor; }
    const std::shared_ptr<DriveRemoving>& drivesRemover() const { return m_collaborators.drivesRemover; }
    std::shared_ptr<DrivesFlowControllerProtocol> flowDelegate() const { return m_flowDelegate.lock(); }

    // Called with the drive after every change of the progress (the page reloads its table).
    void setOnStatusChanged(std::function<void(const Drive&)> onStatusChanged);

private:
    DrivesViewModel(Collaborators collaborators, std::weak_ptr<DrivesFlowControllerProtocol> flowDelegate);
    bool isMounted(const Drive& drive) const;
    void setProgress(const std::shared_ptr<Drive>& drive, std::optional<OperationProgress> progress);
    // Clears the progress on the next turn of the main queue.
    void clearProgressLater(const std::shared_ptr<Drive>& drive);
    void offerForcedEject(const std::shared_ptr<Drive>& drive, std::function<void()> then);
    void migrateAndRemove(const std::shared_ptr<Drive>& drive);
    void confirm(const Drive& drive, DriveOperation operation, const std::string& confirmTitle, std::function<void()> action);
    // Wraps work on the view model so it does nothing once the view model is gone.
    std::function<void()> weakly(std::function<void(DrivesViewModel&)> work);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    std::shared_ptr<OnboardingTipsCenter> m_onboardingTipsCenter;
    const std::weak_ptr<DrivesFlowControllerProtocol> m_flowDelegate;
    const DispatchQueuePtr m_mainQueue;
    // Main queue only.
    std::map<std::string, OperationProgress> m_progress;
    std::function<void(const Drive&)> m_onStatusChanged;
};
