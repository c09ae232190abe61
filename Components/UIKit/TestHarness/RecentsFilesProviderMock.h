// The recents list of a user-interface test run, from the scenario's recent files (RecentsScenario),
// read at each load: the entries in one section, in their order; with "requireDrives" a load fails while
// the scenario's drives are none (code -2) or none of them is mounted (code -3), both of the domain
// "com.ui.tests". The scenario's own "error" is a failed load of the recents provider itself.
#pragma once

#include <memory>

#include "Components/Recents/RecentsEntry.h"
#include "Components/UIKit/DataSource/Provider.h"

class Scenario;

// Immutable once built. Thread-safe: all methods; answers at once on the caller's thread.
class RecentsFilesProviderMock final : public Provider<RecentsEntry> {
public:
    // The sample entries of the default scenario, "/mock/file.pdf" first, all on the sample drive "Drive 1".
    static const std::vector<RecentsEntry>& sampleEntries();

    // None is the default scenario.
    explicit RecentsFilesProviderMock(std::shared_ptr<const Scenario> scenario);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage& page, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<const Scenario> m_scenario;
    const std::shared_ptr<RefreshNotifier> m_notifier;
};
