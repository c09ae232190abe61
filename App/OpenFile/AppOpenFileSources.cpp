/*
 * Lets co-editing code hold one object for skipped files while the service that really answers
 * arrives later through setSources. Each query or retry takes the current source under the mutex,
 * releases the mutex and then forwards the call, so it ends quietly when there is no source.
 * AppOpenFileSources::create makes this holder, still without sources, beside the other parts.
 */
#include "App/OpenFile/AppOpenFileSources.h"

#include "Components/OpenFileManager/CollaborationSettingsStore.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Services/SyncStatusService/DKSkippedFilesProvider.h"

void AppCollaborationSkippedFiles::setSources(std::shared_ptr<DKSkippedFilesProvider> provider,
                                              std::weak_ptr<SkippedFilesManager> manager)
{
    MutexLock lock(m_mutex);
    m_provider = std::move(provider);
    m_manager = std::move(manager);
}

std::shared_ptr<SkippedFilesManager> AppCollaborationSkippedFiles::manager() const
{
    MutexLock lock(m_mutex);
    // Turns the weak pointer into an owning one, which keeps the manager alive for the caller's
    // whole call; null means it was never set or is already destroyed.
    return m_manager.lock();
}

std::vector<SkippedFilesEntry> AppCollaborationSkippedFiles::skippedFilesForDrive(const Drive& drive)
{
    // Copied under the mutex so that the query runs unlocked: a slow provider holds up no other
    // caller, and setSources may replace it meanwhile without destroying it mid-query.
    std::shared_ptr<DKSkippedFilesProvider> provider;
    {
        MutexLock lock(m_mutex);
        provider = m_provider;
    }
    return provider ? provider->skippedFilesForDrive(drive) : std::vector<SkippedFilesEntry>{};
}

void AppCollaborationSkippedFiles::markOpened(const std::vector<SkippedFilesEntry>& entries)
{
    if (auto target = manager())
        target->markOpened(entries);
}

void AppCollaborationSkippedFiles::markViewed(const std::vector<SkippedFilesEntry>& entries)
{
    if (auto target = manager())
        target->markViewed(entries);
}

void AppCollaborationSkippedFiles::retryUploads(const std::vector<SkippedFilesEntry>& entries)
{
    if (auto target = manager())
        target->retryUploads(entries);
}

std::shared_ptr<AppOpenFileSources> AppOpenFileSources::create(const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher,
                                                               const std::shared_ptr<OVPreferencesUpdater>& preferencesUpdater)
{
    auto sources = std::make_shared<AppOpenFileSources>();
    sources->integrations = std::make_shared<AppCollaborationIntegrations>();
    sources->uploads = AppCollaborationUploads::create(listenersDispatcher);
    sources->skippedFiles = std::make_shared<AppCollaborationSkippedFiles>();
    if (preferencesUpdater)
        sources->collaborationPreferencesUpdater = std::make_shared<CollaborationPreferencesUpdater>(
            std::make_shared<PreferencesCollaborationSettingsStore>(preferencesUpdater));
    return sources;
}
