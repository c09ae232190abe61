#include "Components/UIKit/ConfigureDrive/ConfigureDriveViewModel.h"

#include "Components/Strings/SavingStrings.h"
#include "Platform/Localization/LocalizedStrings.h"

std::shared_ptr<ConfigureDriveViewModel> ConfigureDriveViewModel::create(std::string driveName, std::string username,
                                                                         std::string cloudStartPath,
                                                                         std::shared_ptr<DriveConfiguring> configurer,
                                                                         DispatchQueuePtr workQueue, DispatchQueuePtr mainQueue)
{
    return std::shared_ptr<ConfigureDriveViewModel>(new ConfigureDriveViewModel(
        std::move(driveName), std::move(username), std::move(cloudStartPath), std::move(configurer), std::move(workQueue),
        std::move(mainQueue)));
}

ConfigureDriveViewModel::ConfigureDriveViewModel(std::string driveName, std::string username, std::string cloudStartPath,
                                                 std::shared_ptr<DriveConfiguring> configurer, DispatchQueuePtr workQueue,
                                                 DispatchQueuePtr mainQueue)
    : m_originalLabel(driveName),
      m_username(std::move(username)),
      m_originalCloudStartPath(cloudStartPath),
      m_configurer(std::move(configurer)),
      m_workQueue(std::move(workQueue)),
      m_mainQueue(std::move(mainQueue)),
      m_label(std::move(driveName)),
      m_cloudStartPath(std::move(cloudStartPath))
{
}

ConfigureDriveValidationState ConfigureDriveViewModel::validateLabel() const
{
    return configureDriveValidationStateFromLabelStatus(m_configurer->validateLabel(m_label));
}

bool ConfigureDriveViewModel::hasUnsavedChanges() const
{
    return m_label != m_originalLabel || m_cloudStartPath != m_originalCloudStartPath;
}

bool ConfigureDriveViewModel::canSave() const
{
    return !m_saving && hasUnsavedChanges() && validateLabel() == ConfigureDriveValidationState::valid;
}

void ConfigureDriveViewModel::save(SaveCallbacks callbacks)
{
    auto shared = std::make_shared<SaveCallbacks>(std::move(callbacks));
    if (m_saving)
        return;
    if (auto state = validateLabel(); state != ConfigureDriveValidationState::valid) {
        if (shared->invalid)
            shared->invalid(state);
        return;
    }
    m_saving = true;
    auto self = shared_from_this();
    m_workQueue->async([self, shared, label = m_label, path = m_cloudStartPath] {
        auto spelled = self->m_configurer->validateCloudStartPath(path);
        self->m_mainQueue->async([self, shared, label, spelled] {
            if (!spelled) {
                self->m_saving = false;
                if (shared->invalid)
                    shared->invalid(ConfigureDriveValidationState::invalidCloudStartPath);
                return;
            }
            self->m_cloudStartPath = *spelled;
            self->m_configurer->save(label, *spelled, [self, shared, label](Status status) {
                self->m_mainQueue->async([self, shared, label, status] {
                    self->m_saving = false;
                    if (status) {
                        if (shared->saved)
                            shared->saved(savedNotice());
                    } else if (shared->failed) {
                        shared->failed(SavingStrings::saveFailedForFilename(label), status.error().localizedDescription());
                    }
                });
            });
        });
    });
}

std::string ConfigureDriveViewModel::titleText()
{
    return localizedString("ConfigureDrive", "com.orvane.configureDrive.labels.title", "Configure your drive");
}

std::string ConfigureDriveViewModel::savedNotice()
{
    return localizedString("ConfigureDrive", "com.orvane.configureDrive.labels.saved", "Your drive configuration has been saved");
}
