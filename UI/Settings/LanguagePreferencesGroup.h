// The language row of the Preferences page: a title and a dropdown of the six interface languages by
// their own names. Choosing only marks the page changed; Save applies it and offers the restart. The row
// shows only while the cloud configuration allows choosing the language.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "UI/Settings/PreferencesGroup.h"

template <typename Item>
class Dropdown;

// Main queue only.
class LanguagePreferencesGroup final : public PreferencesGroup {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "LanguagePreferencesGroup"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<PreferencesViewModel>, PreferencesGroupsContainer&, QWidget*)>;
    LanguagePreferencesGroup(std::shared_ptr<PreferencesViewModel> viewModel, PreferencesGroupsContainer& container, QWidget* parent);
    // Shows or hides the row; a hidden row drops an unsaved choice; the dropdown shows the language in force.
    void update() override;
    // The dropdown takes no part in the page's key-view loop.
    std::vector<QWidget*> keyViews() const override { return {}; }
    Dropdown<Language>& dropdown() const { return *m_dropdown; }

private:
    Dropdown<Language>* makeDropdown();
    void languageChosen(const Language& language);

    // Set once in the constructor.
    Dropdown<Language>* m_dropdown;  // a child
};
