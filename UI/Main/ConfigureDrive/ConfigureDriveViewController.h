// The configure-drive dialog: the user name, the label and cloud start path fields, the error line and
// the cancel and save buttons. The label is checked as the user types; a failed save shows an error
// alert and the dialog stays open; a successful one closes it with the saved notice.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "Components/Alerts/AlertDisplay.h"
#include "Components/UIKit/ConfigureDrive/ConfigureDriveViewModel.h"

class CollaborationPreferencesGroup;
class CollaborationPreferencesViewModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Main queue only. A window of its own without a parent; presented over a screen of the main window by
// ConfigureDrivePresenter. Owns its model. `alerts` must outlive the view.
class ConfigureDriveViewController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ConfigureDriveViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<ConfigureDriveViewModel>, AlertDisplay&, std::function<void(const std::string&)>, QWidget*)>;
    static constexpr const char* kOwner = "ConfigureDriveView";

    // saved: called with the notice once the configuration is stored (the view then closes).
    ConfigureDriveViewController(std::shared_ptr<ConfigureDriveViewModel> viewModel, AlertDisplay& alerts,
                                 std::function<void(const std::string& notice)> saved, QWidget* parent = nullptr);

    // Adds the co-editing group over the model (once); its changes alone enable Save, and Save stores them
    // before the label and cloud start path.
    void addCollaborationGroup(std::shared_ptr<CollaborationPreferencesViewModel> collaboration);
    CollaborationPreferencesGroup* collaborationGroup() const { return m_collaboration; }
    // How Cancel, the close button and a finished save take the dialog away (its presenter's dismissal);
    // none: the view closes.
    void setDismiss(std::function<void()> dismiss) { m_dismiss = std::move(dismiss); }
    // Takes the dialog away without saving.
    void dismiss();

private:
    void updateValidationState();
    void showState(ConfigureDriveValidationState state);
    void save();

    // Set once in the constructor.
    const std::shared_ptr<ConfigureDriveViewModel> m_viewModel;
    AlertDisplay& m_alerts;
    const std::function<void(const std::string&)> m_saved;
    QLineEdit* m_labelField;
    QLineEdit* m_pathField;
    QLabel* m_errorLabel;
    QPushButton* m_saveButton;
    QVBoxLayout* m_layout;
    CollaborationPreferencesGroup* m_collaboration = nullptr;  // a child, when added
    std::function<void()> m_dismiss;
};
