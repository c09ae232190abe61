// The test harness's uploading-files migrator: moving a drive's pending uploads or skipped files always
// succeeds and moves nothing, for windows that reconfigure or remove a drive in test mode without the
// skipped-files provider mock (which is the migrator of the test-mode wiring).
#pragma once

#include "Components/DrivesSettings/UploadingFilesMigrating.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"

class Scenario;

// Thread-safe: no state. Completions run at once, on the caller's thread, before the call returns.
class UploadingFilesMigratorMock final : public UploadingFilesMigrator, public UploadingFilesMigrating {
public:
    // The scenario is not looked at: nothing it holds changes the answers.
    explicit UploadingFilesMigratorMock(const Scenario&) {}

    // No failure.
    void migrateUploadingFiles(const std::shared_ptr<Drive>&, UploadingFilesMigrating::Completion completion) override
    {
        if (completion)
            completion(std::nullopt);
    }
    // No failure: an empty table.
    void migrateSkippedFiles(const std::vector<SkippedFilesEntry>&, std::function<void(std::optional<Failures> failures)> completion) override
    {
        if (completion)
            completion(Failures{});
    }
};
