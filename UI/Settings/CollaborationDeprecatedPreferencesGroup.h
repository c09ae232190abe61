// The notice on the Preferences page that the co-editing options moved to each drive's configure-drive
// dialog, with a link that shows the Drives tab.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "UI/Settings/PreferencesGroup.h"

class LinkTextField;
class QLabel;

// Main queue only.
class CollaborationDeprecatedPreferencesGroup final : public PreferencesGroup {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "CollaborationDeprecatedPreferencesGroup"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<PreferencesViewModel>, PreferencesGroupsContainer&, QWidget*)>;
    CollaborationDeprecatedPreferencesGroup(std::shared_ptr<PreferencesViewModel> viewModel, PreferencesGroupsContainer& container,
                                            QWidget* parent);
    void update() override {}
    std::vector<QWidget*> keyViews() const override;

private:
    // Set once in the constructor.
    QLabel* m_title;
    LinkTextField* m_description;
};
