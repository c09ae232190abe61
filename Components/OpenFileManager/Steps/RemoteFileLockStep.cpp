#include "Components/OpenFileManager/Steps/RemoteFileLockStep.h"

#include "Common/CloudPath/CloudPath.h"
#include "Components/OpenFileManager/FileValidationFailureReason.h"

RemoteFileLockStep::RemoteFileLockStep(std::shared_ptr<OVLockStatusFetcher> lockStatusFetcher)
    : m_lockStatusFetcher(std::move(lockStatusFetcher))
{
}

void RemoteFileLockStep::run(OpenFileRecordD input, Completion completion)
{
    auto drive = input.drive;
    auto remotePath = input.remotePath;
    m_lockStatusFetcher->fetchFileLockFor(
        *drive, remotePath, [input = std::move(input), completion](std::optional<RemoteFileLock> lock, std::optional<Error> error) {
            if (error) {
                completion(std::nullopt, std::move(error));
                return;
            }
            OpenFileRecordE output;
            static_cast<OpenFileRecordD&>(output) = input;
            // A lock without an owner counts as no lock.
            if (lock && lock->owner()) {
                if (!lock->collaboration()) {
                    auto fileName = CloudPath::lastComponent(input.remotePath);
                    completion(std::nullopt,
                               FileValidationFailureReason{FileValidationFailureReason::FileLocked{fileName, *lock->owner()}}.error());
                    return;
                }
                output.lock = std::move(lock);
            }
            completion(std::move(output), std::nullopt);
        });
}
