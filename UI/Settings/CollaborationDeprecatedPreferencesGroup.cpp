/*
 * Shows a fixed title and a message whose linked word runs the model's showDrivesTab. The
 * constructor does all the work: the texts do not depend on the model's values, so there is
 * nothing to refresh later.
 */
#include "UI/Settings/CollaborationDeprecatedPreferencesGroup.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Components/Preferences/PreferencesStrings.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/TextFields/LinkTextField.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/SettingsStyle.h"

CollaborationDeprecatedPreferencesGroup::CollaborationDeprecatedPreferencesGroup(std::shared_ptr<PreferencesViewModel> model,
                                                                                 PreferencesGroupsContainer& container, QWidget* parent)
    : PreferencesGroup(std::move(model), container, parent),
      m_title(new QLabel(QString::fromStdString(PreferencesStrings::collaborationLabel()), this)),
      m_description(new LinkTextField(QString(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AccessibilityIdentifier::set(*m_title, "PreferencesView-CollaborationTitle");
    m_title->setStyleSheet(SettingsStyle::kSubtitle);
    layout->addWidget(m_title);
    AccessibilityIdentifier::set(*m_description, "PreferencesView-CollaborationDescription");
    // The message's "Drives" is the link to the Drives tab; the rest stays plain text.
    m_description->setText(QString::fromStdString(PreferencesStrings::collabSettingsMoved()));
    // The linked word has a key of its own, apart from the message's, so a translation of the
    // message has to contain the same word for the link to be found in it.
    m_description->setLinkText(QString::fromStdString(localizedString("Drives", "com.orvane.drives.labels.navigationTitle", "Drives")));
    m_description->setWordWrap(true);
    m_description->setColors(QColor(0x3c, 0x3c, 0x3c), QColor(0x21, 0x89, 0xd2));
    // The handler is looked up at the click, not here, so it may be set on the model after this
    // group is built; while it is empty a click does nothing.
    m_description->setAction([this] {
        if (viewModel().showDrivesTab)
            viewModel().showDrivesTab();
    });
    layout->addWidget(m_description);
}

std::vector<QWidget*> CollaborationDeprecatedPreferencesGroup::keyViews() const { return {m_title, m_description}; }
