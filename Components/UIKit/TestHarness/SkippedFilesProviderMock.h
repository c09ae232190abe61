// The test harness's stand-in for the skipped-files provider, manager and migrator: serves the status
// scenario's new and seen skips, takes retried and ignored ones out of both lists (announcing the
// change), and fails the ignore when the skipped scenario says "ignoreShouldFail". As the drives tab's
// uploading-files migrator it moves nothing and reports no failure.
#pragma once

#include <memory>
#include <vector>

#include "Components/DrivesSettings/UploadingFilesMigrating.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"
#include "Platform/Dispatch/Mutex.h"

class Scenario;

// Thread-safe: all methods; the completions and the notifier run on the caller's thread.
class SkippedFilesProviderMock final : public Provider<SkippedFilesEntry>,
                                       public SkippedFilesManager,
                                       public UploadingFilesMigrator,
                                       public UploadingFilesMigrating {
public:
    using Completion = Provider<SkippedFilesEntry>::Completion;

    // The status scenario's new and seen skipped files; the skipped scenario's "ignoreShouldFail".
    explicit SkippedFilesProviderMock(const Scenario& scenario);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    // Always [new, seen], no error; the page is ignored.
    void load(const ResultsPage& page, Completion completion) override;
    void markOpened(const std::vector<SkippedFilesEntry>&) override {}
    void markViewed(const std::vector<SkippedFilesEntry>&) override {}
    void retryUploads(const std::vector<SkippedFilesEntry>& entries) override;
    // Removes the entries even when the scenario makes it fail ({"drive": {"some/file": "mocked error"}}).
    void migrateSkippedFiles(const std::vector<SkippedFilesEntry>& entries,
                             std::function<void(std::optional<Failures>)> completion) override;
    // The drives tab's migrator: nothing moves; the completion gets no failure at once.
    void migrateUploadingFiles(const std::shared_ptr<Drive>&, UploadingFilesMigrating::Completion completion) override
    {
        if (completion)
            completion(std::nullopt);
    }

private:
    void removeLocked(const std::vector<SkippedFilesEntry>& entries) REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::shared_ptr<RefreshNotifier> m_notifier;
    bool m_ignoreShouldFail = false;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::vector<SkippedFilesEntry> m_newSkips GUARDED_BY(m_mutex);
    std::vector<SkippedFilesEntry> m_seenSkips GUARDED_BY(m_mutex);
};
