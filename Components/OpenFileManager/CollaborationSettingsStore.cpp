/*
 * Adapts the preferences updater to typed settings: reads decode its stored form, writes encode
 * into it, and the other calls pass straight through.
 */
#include "Components/OpenFileManager/CollaborationSettingsStore.h"

#include "Components/UserPreferences/OVUIPreferencesUpdater.h"

PreferencesCollaborationSettingsStore::PreferencesCollaborationSettingsStore(std::shared_ptr<OVUIPreferencesUpdater> updater)
    : m_updater(std::move(updater))
{
}

CollaborationSettings PreferencesCollaborationSettingsStore::collaborationSettingsForDrive(const Drive& drive) const
{
    // Decoding yields nothing for a form it cannot read; replacing that with the defaults here
    // spares callers a failure path.
    auto decoded = CollaborationSettings::decode(m_updater->collaborationSettingsForDrive(drive));
    return decoded ? *decoded : CollaborationSettings::defaultSettings();
}

void PreferencesCollaborationSettingsStore::updateCollaborationSettings(const CollaborationSettings& settings, const Drive& drive)
{
    m_updater->updateCollaborationSettings(settings.encode(), drive);
}

void PreferencesCollaborationSettingsStore::updatePreferences() { m_updater->updatePreferences(); }

bool PreferencesCollaborationSettingsStore::isDoubleClickCollaborationEnabled() const
{
    return m_updater->isDoubleClickCollaborationEnabled();
}
