// The document must be within the co-editing integrations' size limit, as the integrations script reports
// the limitations it hits for this document (the file itself is not measured).
#pragma once

#include "Components/OpenFileManager/Steps/OpenFileRecords.h"
#include "Components/SupportLogs/Steps/Step.h"

// Completes inside perform() on the caller's thread.
class FileSizeLimitationStep final : public WeaklyPerformedStep<FileSizeLimitationStep, OpenFileRecordF, OpenFileRecordF> {
public:
    // Fails with fileTooBig, the limit in bytes.
    void run(OpenFileRecordF input, Completion completion);
    // The limit in KiB: the proposed integration's, else the largest of all when every one has one.
    static std::optional<std::int64_t> limitOf(const OpenFileRecordF& record);
};
