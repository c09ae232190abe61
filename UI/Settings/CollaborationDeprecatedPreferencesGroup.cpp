#include "UI/Settings/CollaborationDeprecatedPreferencesGroup.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Components/Preferences/PreferencesStrings.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/SettingsStyle.h"

CollaborationDeprecatedPreferencesGroup::CollaborationDeprecatedPreferencesGroup(std::shared_ptr<PreferencesViewModel> model,
                                                                                 PreferencesGroupsContainer& container, QWidget* parent)
    : PreferencesGroup(std::move(model), container, parent),
      m_title(new QLabel(QString::fromStdString(PreferencesStrings::collaborationLabel()), this)),
      m_description(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AccessibilityIdentifier::set(*m_title, "PreferencesView-CollaborationTitle");
    m_title->setStyleSheet(SettingsStyle::kSubtitle);
    layout->addWidget(m_title);
    AccessibilityIdentifier::set(*m_description, "PreferencesView-CollaborationDescription");
    // The message's "Drives" becomes the link to the Drives tab; the rest stays plain text.
    const auto message = QString::fromStdString(PreferencesStrings::collabSettingsMoved()).toHtmlEscaped();
    const auto drives = QString::fromStdString(localizedString("Drives", "com.orvane.drives.labels.navigationTitle", "Drives")).toHtmlEscaped();
    auto html = message;
    if (auto at = message.indexOf(drives); at >= 0)
        html = message.left(at) + "<a href=\"drives\" style=\"color:#0a6ed1;\">" + drives + "</a>" + message.mid(at + drives.size());
    m_description->setTextFormat(Qt::RichText);
    m_description->setText(html);
    m_description->setWordWrap(true);
    m_description->setStyleSheet(SettingsStyle::kLabel);
    m_description->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_description, &QLabel::linkActivated, this, [this](const QString&) {
        if (viewModel().showDrivesTab)
            viewModel().showDrivesTab();
    });
    layout->addWidget(m_description);
}

std::vector<QWidget*> CollaborationDeprecatedPreferencesGroup::keyViews() const { return {m_title, m_description}; }
