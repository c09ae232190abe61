// The co-editing group of the configure-drive dialog: the option of each office application (ask,
// always co-edit, never co-edit), the preferred integration, the banner saying who sets the integrations
// or that the settings are shared by the user's drives on the domain, and the reset button. Every change
// goes into the model's working copy; the dialog's Save stores it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QWidget>

#include "Components/Preferences/CollaborationPreferencesViewModel.h"

class QComboBox;
class QLabel;
class QPushButton;

// Main queue only. Shares its model with the dialog, which saves it.
class CollaborationPreferencesGroup final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "CollaborationPreferencesGroup"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<CollaborationPreferencesViewModel>, std::function<void()>, QWidget*)>;
    // changed: runs after every edit (the dialog re-validates, then calls updateView()).
    CollaborationPreferencesGroup(std::shared_ptr<CollaborationPreferencesViewModel> viewModel, std::function<void()> changed,
                                  QWidget* parent = nullptr);

    // Rows, boxes, banner and dropdown values from the working copy.
    void updateView();
    const std::shared_ptr<CollaborationPreferencesViewModel>& viewModel() const { return m_viewModel; }

private:
    void optionChosen(CollaborativeApplication application, int row);
    void integrationChosen(int row);
    void resetOptions();

    // Set once in the constructor.
    const std::shared_ptr<CollaborationPreferencesViewModel> m_viewModel;
    const std::function<void()> m_changed;
    QLabel* m_banner;
    QLabel* m_actionLabel;
    QWidget* m_preferredRow;
    QComboBox* m_preferredIntegration;
    QWidget* m_apps;
    std::map<CollaborativeApplication, QComboBox*> m_dropdowns;
    QPushButton* m_reset;
    QLabel* m_noApps;
};
