// What the co-editing sessions (of the open-file manager and of the file manager's co-editing action)
// follow, made before the services behind them exist, as the open-file manager is built first: the
// partner integrations (the UI-action service and its requester), the uploads (the upload service, through
// its events) and the skipped files with their retry (the sync-status service). Each service is handed
// over once it is built; until then a query answers nothing and a retry does nothing. The co-editing
// preferences updater that the UI-action service tells of every drive's new integrations lives here too.
#pragma once

#include <memory>

#include "App/FinderActions/AppCollaborationIntegrations.h"
#include "App/OpenFile/AppCollaborationUploads.h"
#include "Components/Collaboration/CollaborationSkippedFilesProvider.h"
#include "Components/OpenFileManager/CollaborationPreferencesUpdater.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"
#include "Platform/Dispatch/Mutex.h"

class DKSkippedFilesProvider;
class OVListenersDispatcher;
class OVPreferencesUpdater;

// The skipped files of a drive and their retry, from the sync-status service once it is set.
// Thread-safe: all methods; m_mutex guards the two pointers only.
class AppCollaborationSkippedFiles final : public CollaborationSkippedFilesProvider, public SkippedFilesManager {
public:
    void setSources(std::shared_ptr<DKSkippedFilesProvider> provider, std::weak_ptr<SkippedFilesManager> manager);

    std::vector<SkippedFilesEntry> skippedFilesForDrive(const Drive& drive) override;
    void markOpened(const std::vector<SkippedFilesEntry>& entries) override;
    void markViewed(const std::vector<SkippedFilesEntry>& entries) override;
    void retryUploads(const std::vector<SkippedFilesEntry>& entries) override;

private:
    std::shared_ptr<SkippedFilesManager> manager() const;

    mutable Mutex m_mutex;
    std::shared_ptr<DKSkippedFilesProvider> m_provider GUARDED_BY(m_mutex);
    std::weak_ptr<SkippedFilesManager> m_manager GUARDED_BY(m_mutex);
};

// Value type holding shared parts; made once by the application.
struct AppOpenFileSources {
    std::shared_ptr<AppCollaborationIntegrations> integrations;
    std::shared_ptr<AppCollaborationUploads> uploads;
    std::shared_ptr<AppCollaborationSkippedFiles> skippedFiles;
    // None without a preferences updater.
    std::shared_ptr<CollaborationPreferencesUpdater> collaborationPreferencesUpdater;

    // The uploads follow the upload service's events on the bus; the preferences updater writes through
    // the application's preferences updater.
    static std::shared_ptr<AppOpenFileSources> create(const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher,
                                                      const std::shared_ptr<OVPreferencesUpdater>& preferencesUpdater);
};
