// Co-editing must be on for the drive and not "never" for the document's application; adds the drive's
// settings to the record.
#pragma once

#include <memory>

#include "Components/OpenFileManager/CollaborationSettingsStore.h"
#include "Components/OpenFileManager/Steps/OpenFileRecords.h"
#include "Components/SupportLogs/Steps/Step.h"

// Completes inside perform() on the caller's thread.
class CollaborationSettingsStep final : public WeaklyPerformedStep<CollaborationSettingsStep, OpenFileRecordC, OpenFileRecordD> {
public:
    explicit CollaborationSettingsStep(std::shared_ptr<CollaborationSettingsStore> preferencesUpdater);
    // Fails with collaborationDisabled.
    void run(OpenFileRecordC input, Completion completion);

private:
    // Set once in the constructor.
    const std::shared_ptr<CollaborationSettingsStore> m_preferencesUpdater;
};
