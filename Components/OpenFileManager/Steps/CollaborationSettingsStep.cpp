#include "Components/OpenFileManager/Steps/CollaborationSettingsStep.h"

#include "Components/OpenFileManager/FileValidationFailureReason.h"

CollaborationSettingsStep::CollaborationSettingsStep(std::shared_ptr<CollaborationSettingsStore> preferencesUpdater)
    : m_preferencesUpdater(std::move(preferencesUpdater))
{
}

void CollaborationSettingsStep::run(OpenFileRecordC input, Completion completion)
{
    auto settings = m_preferencesUpdater->collaborationSettingsForDrive(*input.drive);
    if (settings.collaborationEnabled() && settings.option(input.application) != CollaborationOption::never) {
        OpenFileRecordD output;
        static_cast<OpenFileRecordC&>(output) = std::move(input);
        output.settings = std::move(settings);
        completion(std::move(output), std::nullopt);
        return;
    }
    completion(std::nullopt, FileValidationFailureReason{FileValidationFailureReason::Plain::collaborationDisabled}.error());
}
