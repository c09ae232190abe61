/*
 * Builds a fixed answer from a JSON scenario once, in the constructor, and hands the same sections
 * and error to every load, whatever page is asked for. A recognised error wins over entries;
 * otherwise the readable entries are split into transfers and recent files and merged by the
 * recents files provider's own function.
 */
#include "Components/Recents/RecentsScenarioProvider.h"

#include "Common/Logger/Logger.h"
#include "Components/Recents/RecentsFilesProvider.h"
#include "Components/Recents/RecentsOperationErrorCode.h"

RecentsScenarioProvider::RecentsScenarioProvider(const nlohmann::json& recentsScenario)
    : m_notifier(RefreshNotifier::create()), m_sections{{}, {}}
{
    if (recentsScenario.is_object() && recentsScenario.contains("error") && recentsScenario["error"].is_number_integer()) {
        // An integer outside -3 to -1, such as 5, is no known error and falls through to the
        // entries.
        if (auto code = recentsOperationErrorCodeFromRawValue(recentsScenario["error"].get<int>())) {
            m_error = makeRecentsError(*code);
            m_sections = {{}};
            return;
        }
    }
    std::vector<RecentsEntry> transfers, recent;
    if (recentsScenario.is_object() && recentsScenario.contains("entries") && recentsScenario["entries"].is_array()) {
        for (const auto& json : recentsScenario["entries"]) {
            auto entry = RecentsEntry::decodeFrom(json);
            if (!entry) {
                Logger::sharedLogger()->error("recents scenario: entry left out: " + entry.error().description());
                continue;
            }
            (entry->isTransfering() ? transfers : recent).push_back(std::move(*entry));
        }
    }
    m_sections = RecentsFilesProvider::merge(std::move(transfers), std::move(recent), {}, 20);
}

void RecentsScenarioProvider::load(const ResultsPage&, Completion completion)
{
    // Runs before load() returns, so a caller must not hold a lock that its completion takes.
    completion(m_sections, m_error);
}
