#include "UI/Settings/LanguagePreferencesGroup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "Components/Preferences/LanguageSettingsProvider.h"
#include "Components/Preferences/PreferencesStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/SettingsStyle.h"

LanguagePreferencesGroup::LanguagePreferencesGroup(std::shared_ptr<PreferencesViewModel> model, PreferencesGroupsContainer& container,
                                                   QWidget* parent)
    : PreferencesGroup(std::move(model), container, parent),
      m_languages(LanguageSettingsProvider::sortedLanguages()),
      m_dropdown(new QComboBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QString::fromStdString(PreferencesStrings::language()), this);
    AccessibilityIdentifier::set(*label, "PreferencesView-Language");
    label->setStyleSheet(SettingsStyle::kSubtitle);
    layout->addWidget(label);
    layout->addStretch(1);
    AccessibilityIdentifier::set(*m_dropdown, "LanguageDropdown-Face");
    m_dropdown->view()->setObjectName("LanguageDropdown-List");
    m_dropdown->setFixedWidth(192);
    m_dropdown->setFocusPolicy(Qt::NoFocus);
    for (const auto& language : m_languages)
        m_dropdown->addItem(QString::fromStdString(LanguageSettingsProvider::ownName(language)));
    layout->addWidget(m_dropdown);
    connect(m_dropdown, &QComboBox::activated, this, [this](int row) { languageChosen(row); });
}

void LanguagePreferencesGroup::update()
{
    auto& model = viewModel();
    const auto inForce = model.languageSettings()->currentLanguage();
    if (!model.languageEnabled) {
        model.language = inForce;
        m_dropdown->hidePopup();
    }
    setVisible(model.languageEnabled);
    QSignalBlocker quiet(m_dropdown);
    for (std::size_t row = 0; row < m_languages.size(); ++row)
        if (m_languages[row] == inForce)
            m_dropdown->setCurrentIndex(static_cast<int>(row));
}

void LanguagePreferencesGroup::languageChosen(int row)
{
    if (row < 0 || row >= static_cast<int>(m_languages.size()))
        return;
    viewModel().language = m_languages[static_cast<std::size_t>(row)];
    didEdit();
}
