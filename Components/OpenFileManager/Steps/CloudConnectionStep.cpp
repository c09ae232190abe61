#include "Components/OpenFileManager/Steps/CloudConnectionStep.h"

#include "Components/OpenFileManager/FileValidationFailureReason.h"

CloudConnectionStep::CloudConnectionStep(std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
    : m_connectionMonitor(std::move(connectionMonitor))
{
}

void CloudConnectionStep::run(OpenFileRecordD input, Completion completion)
{
    if (m_connectionMonitor->hasInternetConnection() && m_connectionMonitor->hasConnectionForDriveId(input.drive->driveUUID)) {
        completion(std::move(input), std::nullopt);
        return;
    }
    completion(std::nullopt, FileValidationFailureReason{FileValidationFailureReason::NoCloudConnection{input.localPath}}.error());
}
