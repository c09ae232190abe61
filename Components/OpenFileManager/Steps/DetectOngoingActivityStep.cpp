#include "Components/OpenFileManager/Steps/DetectOngoingActivityStep.h"

#include "Components/OpenFileManager/FileValidationFailureReason.h"

DetectOngoingActivityStep::DetectOngoingActivityStep(std::weak_ptr<CollaborationPresenting> notificationCenter, DispatchQueuePtr queue)
    : m_notificationCenter(std::move(notificationCenter)), m_queue(std::move(queue))
{
}

void DetectOngoingActivityStep::run(OpenFileRecordB input, Completion completion)
{
    m_queue->async([center = m_notificationCenter, input = std::move(input), completion]() mutable {
        auto presenter = center.lock();
        if (presenter && (presenter->restoreDialog(input.localPath) || presenter->restoreSession(input.localPath))) {
            completion(std::nullopt, FileValidationFailureReason{FileValidationFailureReason::Plain::ongoingActivityPresent}.error());
            return;
        }
        completion(std::move(input), std::nullopt);
    });
}
