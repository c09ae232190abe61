// The settings window's Preferences page: the title, the language, bandwidth and proxy groups and the
// co-editing notice over one view model, and "Save Changes", enabled while the fields differ from what
// is stored. Leaving the page with unsaved edits asks first; "Continue" restores the stored values.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "Components/UIKit/Main/PreferencesTabBarItem.h"
#include "Components/UserPreferences/OVUIPreferencesUpdater.h"
#include "UI/Settings/PreferencesGroup.h"

class QPushButton;

// Main queue only. Owns its groups (Qt children); shares the view model with them.
class PreferencesViewController final : public QWidget, public PreferencesTabBarItem, public PreferencesGroupsContainer {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "PreferencesViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<PreferencesViewModel>, QWidget*)>;
    explicit PreferencesViewController(std::shared_ptr<PreferencesViewModel> viewModel, QWidget* parent = nullptr);
    ~PreferencesViewController() override;

    // Every group from the model, then Save's state.
    void updateView();
    // Ends editing and saves; false (nothing changes on screen) on a validation error.
    bool saveChanges();

    std::string tabTitle() const override;
    bool hasUnsavedChanges() const override { return m_viewModel->hasChanges(); }
    void confirmLeaving(std::function<void()> completion) override;
    void groupDidEdit() override;

    const std::shared_ptr<PreferencesViewModel>& viewModel() const { return m_viewModel; }
    // The groups' controls in Tab order.
    std::vector<QWidget*> keyViews() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateSaveButton();

    // Set once in the constructor.
    const std::shared_ptr<PreferencesViewModel> m_viewModel;
    std::vector<PreferencesGroup*> m_groups;
    QPushButton* m_saveButton;
    // Main queue only.
    OVUIPreferencesUpdater::ObserverToken m_refreshToken = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
