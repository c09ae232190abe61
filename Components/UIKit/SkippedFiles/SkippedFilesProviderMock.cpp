#include "Components/UIKit/SkippedFiles/SkippedFilesProviderMock.h"

#include <algorithm>

namespace {

std::vector<SkippedFilesEntry> decodeList(const nlohmann::json& scenario, const char* key)
{
    std::vector<SkippedFilesEntry> entries;
    if (!scenario.is_object() || !scenario.contains(key) || !scenario[key].is_array())
        return entries;
    for (const auto& item : scenario[key])
        if (auto entry = SkippedFilesEntry::decode(item))
            entries.push_back(std::move(*entry));
    return entries;
}

}  // namespace

SkippedFilesProviderMock::SkippedFilesProviderMock(const nlohmann::json& statusScenario, const nlohmann::json& skippedScenario)
    : m_notifier(RefreshNotifier::create()),
      m_ignoreShouldFail(skippedScenario.is_object() && skippedScenario.value("ignoreShouldFail", false)),
      m_newSkips(decodeList(statusScenario, "newSkippedFiles")),
      m_seenSkips(decodeList(statusScenario, "seenSkippedFiles"))
{
}

void SkippedFilesProviderMock::load(const ResultsPage&, Completion completion)
{
    Sections sections;
    {
        MutexLock lock(m_mutex);
        sections = {m_newSkips, m_seenSkips};
    }
    completion(std::move(sections), std::nullopt);
}

void SkippedFilesProviderMock::removeLocked(const std::vector<SkippedFilesEntry>& entries)
{
    auto listed = [&entries](const SkippedFilesEntry& entry) {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    };
    std::erase_if(m_newSkips, listed);
    std::erase_if(m_seenSkips, listed);
}

void SkippedFilesProviderMock::retryUploads(const std::vector<SkippedFilesEntry>& entries)
{
    {
        MutexLock lock(m_mutex);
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
