/*
 * Shows a title and a language dropdown, and keeps two values apart: the language in force, which
 * the dropdown is set to on update, and the pending choice, which lives in the page's view model.
 * A choice in the dropdown is written to the model and reported as an edit. An update goes the
 * other way, from the model's settings to the row.
 */
#include "UI/Settings/LanguagePreferencesGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include "Components/Preferences/LanguageSettingsProvider.h"
#include "Components/Preferences/PreferencesStrings.h"
#include "Components/UIKit/DataSource/RefreshNotifier.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Kit/Dropdown/LanguageDropdownFace.h"
#include "UI/Kit/Dropdown/LanguageDropdownListViewController.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/DropdownWireframe.h"
#include "UI/Settings/SettingsStyle.h"

// The dropdown is made in the initialiser list, after the base is built, because it takes this
// widget as its parent.
LanguagePreferencesGroup::LanguagePreferencesGroup(std::shared_ptr<PreferencesViewModel> model, PreferencesGroupsContainer& container,
                                                   QWidget* parent)
    : PreferencesGroup(std::move(model), container, parent), m_dropdown(makeDropdown())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QString::fromStdString(PreferencesStrings::language()), this);
    AccessibilityIdentifier::set(*label, "PreferencesView-Language");
    label->setStyleSheet(SettingsStyle::kSubtitle);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(m_dropdown);
    // The weak pointer turns a choice reported after the row is gone into a no-op.
    m_dropdown->setOnChosenItem([guarded = QPointer<LanguagePreferencesGroup>(this)](const Language& language) {
        if (guarded)
            guarded->languageChosen(language);
    });
}

Dropdown<Language>* LanguagePreferencesGroup::makeDropdown()
{
    auto* face = new LanguageDropdownFace;
    // Made without a parent and released, since the list is handed to the dropdown below together
    // with the face.
    auto* list = DropdownWireframe().instantiator().instantiate<LanguageDropdownListViewController>(nullptr).release();
    list->configure(std::make_shared<LanguageSettingsProvider>(LanguageSettingsProvider::sortedLanguages(), RefreshNotifier::create()),
                    ThemeProvider::shared());
    auto* dropdown = new Dropdown<Language>(face, list, ThemeProvider::shared(), this);
    dropdown->setAnchor(DropdownAnchor::bottomLeft);
    dropdown->setDirection(DropdownDirection::down);
    return dropdown;
}

void LanguagePreferencesGroup::update()
{
    auto& model = viewModel();
    const auto inForce = model.languageSettings()->currentLanguage();
    // A pending choice must not survive in a row the user can no longer see. With English in force
    // and German pending, the model goes back to English here.
    if (!model.languageEnabled) {
        model.language = inForce;
        m_dropdown->collapse();
    }
    setVisible(model.languageEnabled);
    // The face shows the language in force, not a pending choice.
    m_dropdown->choose(inForce, Dropdown<Language>::Notify::no);
}

void LanguagePreferencesGroup::languageChosen(const Language& language)
{
    // The model is changed before the edit is reported, so whoever reacts to the report reads the
    // new choice.
    viewModel().language = language;
    didEdit();
}
