#include "Components/OpenFileManager/Steps/FileSizeLimitationStep.h"

#include <algorithm>

#include "Components/OpenFileManager/FileValidationFailureReason.h"
#include "PartnerIntegrations/IntegrationIdentity.h"

std::optional<std::int64_t> FileSizeLimitationStep::limitOf(const OpenFileRecordF& record)
{
    if (record.integration)
        return partnerkit::fileSizeLimit(*record.integration);
    if (record.integrations.empty())
        return std::nullopt;
    std::int64_t largest = 0;
    for (const auto& wrapper : record.integrations) {
        auto limit = partnerkit::fileSizeLimit(wrapper.integration);
        if (!limit)
            return std::nullopt;
        largest = std::max(largest, *limit);
    }
    return largest;
}

void FileSizeLimitationStep::run(OpenFileRecordF input, Completion completion)
{
    auto limit = limitOf(input);
    if (!limit) {
        completion(std::move(input), std::nullopt);
        return;
    }
    FileValidationFailureReason::FileTooBig reason;
    if (input.integration) {
        reason.collaborationProviderName = input.integration->collaborationProviderName();
    } else {
        for (const auto& wrapper : input.integrations)
            if (partnerkit::fileSizeLimit(wrapper.integration) == limit) {
                reason.collaborationProviderName = wrapper.integration.collaborationProviderName();
                break;
            }
    }
    reason.localPath = input.localPath;
    if (input.lock)
        reason.lockOwner = input.lock->owner();
    if (input.drive && input.drive->userId)
        reason.userId = std::to_string(*input.drive->userId);
    reason.size = *limit * 1024;
    completion(std::nullopt, FileValidationFailureReason{std::move(reason)}.error());
}
