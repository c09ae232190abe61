/*
 * Keeps two lists of skipped files in memory, copied from the scenario at construction, and serves
 * loads from them. Retrying and migrating both take the given entries out through removeLocked and
 * then notify, so a reload on that notification gets the shortened lists. The mutex covers just
 * the lists.
 */
#include "Components/UIKit/TestHarness/SkippedFilesProviderMock.h"

#include <algorithm>

#include "Components/UIKit/TestHarness/Scenario.h"

SkippedFilesProviderMock::SkippedFilesProviderMock(const Scenario& scenario)
    : m_notifier(RefreshNotifier::create()),
      m_ignoreShouldFail(scenario.skippedScenario()->ignoreShouldFail),
      m_newSkips(scenario.statusScenario()->newSkippedFiles),
      m_seenSkips(scenario.statusScenario()->seenSkippedFiles)
{
}

void SkippedFilesProviderMock::load(const ResultsPage&, Completion completion)
{
    Sections sections;
    {
        MutexLock lock(m_mutex);
        // Copied under the lock and handed over after it, so the completion may call back into
        // this object without deadlocking.
        sections = {m_newSkips, m_seenSkips};
    }
    completion(std::move(sections), std::nullopt);
}

void SkippedFilesProviderMock::removeLocked(const std::vector<SkippedFilesEntry>& entries)
{
    auto listed = [&entries](const SkippedFilesEntry& entry) {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    };
    // Entries are matched by equality; one found in neither list is ignored.
    std::erase_if(m_newSkips, listed);
    std::erase_if(m_seenSkips, listed);
}

void SkippedFilesProviderMock::retryUploads(const std::vector<SkippedFilesEntry>& entries)
{
    {
        MutexLock lock(m_mutex);
        // The inner block releases the mutex before notify, because an observer that loads at once
        // locks it again.
        removeLocked(entries);
    }
    m_notifier->notify();
}

void SkippedFilesProviderMock::migrateSkippedFiles(const std::vector<SkippedFilesEntry>& entries,
                                                   std::function<void(std::optional<Failures>)> completion)
{
    {
        MutexLock lock(m_mutex);
        removeLocked(entries);
    }
    m_notifier->notify();
    if (!completion)
        return;
    if (m_ignoreShouldFail)
        completion(Failures{{"drive", {{"some/file", "mocked error"}}}});
    else
        completion(std::nullopt);
}
