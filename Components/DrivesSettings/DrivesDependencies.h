// The drive services the settings tab's drives page and its flow work with, built once by the
// application (or over the test harness's drives world) and shared by every drives page: the drives
// list, the connector, remover and configurer of drives, the unsynced-files count and the uploading-files
// migrator that a removal asks, the preferences the configure-drive dialog's co-editing options keep, and
// the lazily set services.
#pragma once

#include <functional>
#include <memory>

#include "Common/Models/Drive.h"
#include "Components/DrivesSettings/DriveConnecting.h"
#include "Components/DrivesSettings/DriveRemoving.h"
#include "Components/DrivesSettings/DrivesListItem.h"
#include "Components/DrivesSettings/LazyUIDependencies.h"
#include "Components/DrivesSettings/UnsyncedFilesCounting.h"
#include "Components/DrivesSettings/UploadingFilesMigrating.h"
#include "Components/UIKit/ConfigureDrive/DriveConfiguring.h"
#include "Components/UIKit/DataSource/Provider.h"

class OVUIPreferencesUpdater;

// Immutable after construction; the references are shared with the services' owners.
class DrivesDependencies {
public:
    // The configurer of one drive's label and start folder (the configure-drive dialog's).
    using DriveConfigurer = std::function<std::shared_ptr<DriveConfiguring>(const std::shared_ptr<Drive>& drive)>;

    DrivesDependencies(std::shared_ptr<Provider<DrivesListItem>> drivesProvider,
                       std::shared_ptr<UnsyncedFilesCounting> unsyncedFilesCountProvider, std::shared_ptr<DriveConnecting> drivesConnector,
                       std::shared_ptr<DriveRemoving> drivesRemover, DriveConfigurer driveConfigurer,
                       std::shared_ptr<UploadingFilesMigrating> uploadingFilesMigrator,
                       std::shared_ptr<OVUIPreferencesUpdater> preferencesUpdater, std::shared_ptr<LazyUIDependencies> lazyUIDependencies)
        : m_drivesProvider(std::move(drivesProvider)),
          m_unsyncedFilesCountProvider(std::move(unsyncedFilesCountProvider)),
          m_drivesConnector(std::move(drivesConnector)),
          m_drivesRemover(std::move(drivesRemover)),
          m_drivesConfigurer(std::move(driveConfigurer)),
          m_uploadingFilesMigrator(std::move(uploadingFilesMigrator)),
          m_preferencesUpdater(std::move(preferencesUpdater)),
          m_lazyUIDependencies(std::move(lazyUIDependencies))
    {
    }

    // None: no drives page.
    const std::shared_ptr<Provider<DrivesListItem>>& drivesProvider() const { return m_drivesProvider; }
    // None: removals and disconnections never ask.
    const std::shared_ptr<UnsyncedFilesCounting>& unsyncedFilesCountProvider() const { return m_unsyncedFilesCountProvider; }
    const std::shared_ptr<DriveConnecting>& drivesConnector() const { return m_drivesConnector; }
    const std::shared_ptr<DriveRemoving>& drivesRemover() const { return m_drivesRemover; }
    const DriveConfigurer& drivesConfigurer() const { return m_drivesConfigurer; }
    // None: a removal cannot keep waiting uploads.
    const std::shared_ptr<UploadingFilesMigrating>& uploadingFilesMigrator() const { return m_uploadingFilesMigrator; }
    // None: the configure-drive dialog offers no co-editing options.
    const std::shared_ptr<OVUIPreferencesUpdater>& preferencesUpdater() const { return m_preferencesUpdater; }
    const std::shared_ptr<LazyUIDependencies>& lazyUIDependencies() const { return m_lazyUIDependencies; }

private:
    // Set once in the constructor.
    const std::shared_ptr<Provider<DrivesListItem>> m_drivesProvider;
    const std::shared_ptr<UnsyncedFilesCounting> m_unsyncedFilesCountProvider;
    const std::shared_ptr<DriveConnecting> m_drivesConnector;
    const std::shared_ptr<DriveRemoving> m_drivesRemover;
    const DriveConfigurer m_drivesConfigurer;
    const std::shared_ptr<UploadingFilesMigrating> m_uploadingFilesMigrator;
    const std::shared_ptr<OVUIPreferencesUpdater> m_preferencesUpdater;
    const std::shared_ptr<LazyUIDependencies> m_lazyUIDependencies;
};
