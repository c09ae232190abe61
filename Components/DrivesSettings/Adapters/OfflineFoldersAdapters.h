// The offline-folders page's ports over the offline service: the list of every mounted drive's offline
// folders (notified after subscription-status, subscription and drive events of the event bus) and the
// removal of folders from offline use.
#pragma once

#include <memory>

#include "Common/Models/OfflineFoldersEntry.h"
#include "Components/DrivesSettings/OfflineFoldersManaging.h"
#include "Components/UIKit/DataSource/Provider.h"

class DKOfflineFoldersProvider;
class DKOfflineService;
class OVListenersDispatcher;

// Thread-safe: all methods; the page loads measure sizes on the caller's thread.
class OfflineFoldersListProvider final : public Provider<OfflineFoldersEntry> {
public:
    static std::shared_ptr<OfflineFoldersListProvider> create(std::shared_ptr<DKOfflineFoldersProvider> folders,
                                                              const std::shared_ptr<OVListenersDispatcher>& dispatcher);
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage& page, Completion completion) override;

private:
    explicit OfflineFoldersListProvider(std::shared_ptr<DKOfflineFoldersProvider> folders);

    // Set once in the constructor (and create()).
    const std::shared_ptr<DKOfflineFoldersProvider> m_folders;
    const std::shared_ptr<RefreshNotifier> m_notifier;
    std::shared_ptr<void> m_listener;
};

// Thread-safe: all methods.
class OfflineServiceFoldersManager final : public OfflineFoldersManaging {
public:
    explicit OfflineServiceFoldersManager(std::shared_ptr<DKOfflineService> offlineService);
    void unsubscribe(const std::vector<std::string>& cloudPaths, const Drive& drive) override;

private:
    const std::shared_ptr<DKOfflineService> m_offlineService;
};
