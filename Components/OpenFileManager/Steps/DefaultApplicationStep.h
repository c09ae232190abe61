// Whether the document's default application is an office program, and which co-editing application the
// document then belongs to. An office program is a desktop entry of the "Office" category that declares
// the document's MIME type; the co-editing application follows the document's kind.
#pragma once

#include "Components/OpenFileManager/Steps/OpenFileRecords.h"
#include "Components/SupportLogs/Steps/Step.h"

// Completes inside perform() on the caller's thread.
class DefaultApplicationStep final : public WeaklyPerformedStep<DefaultApplicationStep, OpenFileRecordA, OpenFileRecordB> {
public:
    // Fails with unsupportedDefaultApplication naming the entry (its desktop ID, else its path).
    void run(OpenFileRecordA input, Completion completion);
    static CollaborativeApplication applicationOf(FileExtension kind);
};
