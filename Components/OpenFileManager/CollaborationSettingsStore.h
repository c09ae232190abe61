// The co-editing settings as the open-file pipeline reads and changes them: typed, per user at domain,
// over the user preferences' dictionary form.
#pragma once

#include <memory>

#include "Common/Models/Drive.h"
#include "Components/UserPreferences/CollaborationSettings.h"

class OVUIPreferencesUpdater;

// Thread-safe: all methods.
class CollaborationSettingsStore {
public:
    virtual ~CollaborationSettingsStore() = default;
    // The drive's settings; the default settings when none are stored or they do not decode.
    virtual CollaborationSettings collaborationSettingsForDrive(const Drive& drive) const = 0;
    // Stores only; callers announce the change with updatePreferences().
    virtual void updateCollaborationSettings(const CollaborationSettings& settings, const Drive& drive) = 0;
    virtual void updatePreferences() = 0;
    virtual bool isDoubleClickCollaborationEnabled() const = 0;
};

// The store over the application's preferences updater.
class PreferencesCollaborationSettingsStore final : public CollaborationSettingsStore {
public:
    explicit PreferencesCollaborationSettingsStore(std::shared_ptr<OVUIPreferencesUpdater> updater);
    CollaborationSettings collaborationSettingsForDrive(const Drive& drive) const override;
    void updateCollaborationSettings(const CollaborationSettings& settings, const Drive& drive) override;
    void updatePreferences() override;
    bool isDoubleClickCollaborationEnabled() const override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVUIPreferencesUpdater> m_updater;
};
