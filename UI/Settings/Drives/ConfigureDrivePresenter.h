// Opens the configure-drive dialog for a drive from the drives page's flow: one dialog at a time, shown
// without blocking, slid up from the bottom over the top-most screen of the host's window (a window of
// its own when there is no host); while it is open with unsaved changes, leaving the page asks first.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "Common/Models/Drive.h"
#include "Components/UIKit/ConfigureDrive/DriveConfiguring.h"

class AlertDisplay;
class CollaborationPreferencesViewModel;
class ConfigureDriveViewController;
class ConfigureDriveViewModel;
class QWidget;

// Main queue only. Owner: the settings window's flow.
class ConfigureDrivePresenter {
public:
    // The configurer of one drive (the application's adapter of the drive configurer).
    using ConfigurerFactory = std::function<std::shared_ptr<DriveConfiguring>(const std::shared_ptr<Drive>& drive)>;

    // The co-editing group's model of one drive; none: the dialog has no co-editing group.
    using CollaborationFactory = std::function<std::shared_ptr<CollaborationPreferencesViewModel>(const Drive& drive)>;

    ConfigureDrivePresenter(ConfigurerFactory configurers, std::shared_ptr<AlertDisplay> alerts);
    ~ConfigureDrivePresenter();

    // Every dialog opened afterwards holds the drive's co-editing group.
    void setCollaborationFactory(CollaborationFactory collaborations) { m_collaborations = std::move(collaborations); }

    // The widget whose window the dialog is presented in (the drives page), asked at each presentation.
    void setHost(std::function<QWidget*()> host) { m_host = std::move(host); }

    // The flow's presentConfigureDrive: a dialog already open is brought to the front instead.
    void present(const std::shared_ptr<Drive>& drive, bool previouslyConnected);
    bool isOpen() const;
    // The drives page's confirmLeaving: leaves at once (closing the dialog) without unsaved changes;
    // otherwise stays, with the dialog in front.
    void confirmClose(std::function<void(bool leave)> completion);
    ConfigureDriveViewController* currentDialog() const;

private:
    // Set once in the constructor.
    const ConfigurerFactory m_configurers;
    const std::shared_ptr<AlertDisplay> m_alerts;
    // Main queue only.
    CollaborationFactory m_collaborations;
    std::function<QWidget*()> m_host;
    QPointer<ConfigureDriveViewController> m_current;
    std::shared_ptr<ConfigureDriveViewModel> m_model;
};
