// The actions on a recents row (open, show in the file manager, share), the connect-drive action of the
// empty list and the header's skipped-files button (which follows the sync status's count of skipped
// files). Each row action reports its selection, then checks the file through the mount and acts, off the
// main queue; alerts and the flow's finish come back on the main queue.
#pragma once

#include <memory>
#include <optional>

#include "Components/Recents/RecentsActions.h"
#include "Components/Recents/RecentsEntry.h"
#include "Components/UIKit/StatusBar/OVSyncStatusNotifierProtocol.h"
#include "Components/UIKit/DataSource/IndexPath.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Owner: the recents view. Queue: main (the calls and every flow callback); the file-system work runs on
// workQueue. Completions hold the view model weakly and do nothing once it is gone.
class RecentsViewModel : public std::enable_shared_from_this<RecentsViewModel> {
public:
    enum class ActionSource : int { folder = 2, item = 3, share = 4 };

    struct Collaborators {
        std::shared_ptr<RecentsFileSystemInteractor> fileSystemInteractor;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        std::shared_ptr<RecentsShareRequester> uiActionsRequester;  // none: sharing does nothing
        RecentsFlow flow;
        DispatchQueuePtr mainQueue;  // default: the main queue
        DispatchQueuePtr workQueue;  // default: the global queue
        std::shared_ptr<OVSyncStatusNotifierProtocol> syncStatusNotifier;  // none: no skipped-files button
    };

    static std::shared_ptr<RecentsViewModel> create(Collaborators collaborators);

    void open(const RecentsEntry& entry, int rank);
    void showInFinder(const RecentsEntry& entry, int rank);
    void share(const RecentsEntry& entry, int rank);
    void connectDrive();
    void startConnectingDrive();
    // The skipped-files button: presents the skipped-files screen.
    void showSkippedFiles();
    const std::shared_ptr<OVSyncStatusNotifierProtocol>& syncStatusNotifier() const { return m_collaborators.syncStatusNotifier; }

    // Set by the list: the row under the pointer and whether the last load succeeded.
    std::optional<IndexPath> highlighted;
    bool isDataLoaded = false;
    // Set by the list: its registration with the sync-status notifier (the skipped-files count).
    std::shared_ptr<OVSyncStatusToken> syncStatusToken;

    // Whether a share answer's address may be opened: https with a host.
    static bool isOpenableShareAddress(const std::string& url);

private:
    // On the work queue: checks that the item at checkedPath exists and that the service is reachable,
    // then runs the action; a missing item or a failed action shows missingText, a success finishes.
    using ItemAction = std::function<bool(RecentsFileSystemInteractor& interactor, const RecentsEntry& entry)>;
    void actOnExistingItem(const RecentsEntry& entry, std::string checkedPath, std::string missingText, ItemAction action);
    explicit RecentsViewModel(Collaborators collaborators);
    void track(ActionSource source, const RecentsEntry& entry, int rank) const;
    bool hasInternet() const;
    // On the main queue, when the view model still exists.
    void onMain(std::function<void(RecentsViewModel&)> task);

    // Set once in the constructor.
    const Collaborators m_collaborators;
};
