// The configure-drive form's model: the label and cloud start path as typed, their validation state,
// and the save, which reports "saved" only when the configurer reports success. The start path check
// blocks on the network, so it runs on a work queue, never the main one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Components/UIKit/ConfigureDrive/ConfigureDriveValidationState.h"
#include "Components/UIKit/ConfigureDrive/DriveConfiguring.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Queue: main (the view's). The save's callbacks arrive on the main queue.
class ConfigureDriveViewModel : public std::enable_shared_from_this<ConfigureDriveViewModel> {
public:
    struct SaveCallbacks {
        std::function<void(const std::string& notice)> saved;            // the form closes
        std::function<void(ConfigureDriveValidationState state)> invalid;  // the error line shows it
        std::function<void(const std::string& message, const std::string& detail)> failed;  // an error alert; the form stays
    };

    static std::shared_ptr<ConfigureDriveViewModel> create(std::string driveName, std::string username,
                                                           std::string cloudStartPath,
                                                           std::shared_ptr<DriveConfiguring> configurer,
                                                           DispatchQueuePtr workQueue = DispatchQueue::global(),
                                                           DispatchQueuePtr mainQueue = DispatchQueue::main());

    void setLabel(std::string label) { m_label = std::move(label); }
    void setCloudStartPath(std::string path) { m_cloudStartPath = std::move(path); }
    const std::string& label() const { return m_label; }
    const std::string& cloudStartPath() const { return m_cloudStartPath; }
    const std::string& username() const { return m_username; }
    // The drive's name as it is stored (the label before any edit) and its domain (empty: not shown).
    const std::string& driveName() const { return m_originalLabel; }
    void setDriveDomain(std::string domain) { m_driveDomain = std::move(domain); }
    const std::string& driveDomain() const { return m_driveDomain; }

    // The label's state; asks the configurer every time.
    ConfigureDriveValidationState validateLabel() const;
    bool hasUnsavedChanges() const;
    // The save button: enabled while the label is valid and something changed, and no save runs.
    bool canSave() const;
    bool isSaving() const { return m_saving; }

    // Checks the start path on the work queue, then saves; exactly one callback runs, on the main queue.
    void save(SaveCallbacks callbacks);

    static std::string titleText();
    static std::string savedNotice();

private:
    ConfigureDriveViewModel(std::string driveName, std::string username, std::string cloudStartPath,
                            std::shared_ptr<DriveConfiguring> configurer, DispatchQueuePtr workQueue, DispatchQueuePtr mainQueue);

    // Set once in the constructor.
    const std::string m_originalLabel;
    const std::string m_username;
    const std::string m_originalCloudStartPath;
    const std::shared_ptr<DriveConfiguring> m_configurer;
    const DispatchQueuePtr m_workQueue;
    const DispatchQueuePtr m_mainQueue;
    // Main queue.
    std::string m_label;
    std::string m_cloudStartPath;
    bool m_saving = false;
    std::string m_driveDomain;
};
