// The recents list of a user-interface test run, from the scenario's "recentsScenario" object:
// {"entries": [entry JSON, ...], "requireDrives": bool} lists the entries in one section, in their order;
// with "requireDrives" true a load fails while the "drivesScenario" has no drives (code -2) or none of
// them is mounted (code -3), both of the domain "com.ui.tests". {"error": -1|-2|-3} is a failed load of
// the recents provider itself. An object without entries (the default scenario's) lists the sample data:
// one file of each of 52 extensions on an unmounted sample drive, built once per run.
#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Components/Recents/RecentsEntry.h"
#include "Components/UIKit/DataSource/Provider.h"

// Immutable once built. Thread-safe: all methods; answers at once on the caller's thread.
class RecentsFilesProviderMock final : public Provider<RecentsEntry> {
public:
    // The sample entries, "/mock/file.pdf" first, all on the sample drive "Drive 1".
    static const std::vector<RecentsEntry>& sampleEntries();

    // Entries that cannot be read are left out (and logged).
    RecentsFilesProviderMock(const nlohmann::json& recentsScenario, const nlohmann::json& drivesScenario);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage& page, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<RefreshNotifier> m_notifier;
    Sections m_sections;
    std::optional<Error> m_error;
};
