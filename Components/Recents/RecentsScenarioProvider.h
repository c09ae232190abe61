// The recents list of a user-interface test run: the entries of the scenario's "recentsScenario" object
// ({"entries": [entry JSON, ...]} in the entries' own JSON form, or {"error": -1|-2|-3} for a failed load),
// split and ordered as the recents files provider does. An empty object is an empty list.
#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Components/Recents/RecentsEntry.h"
#include "Components/UIKit/DataSource/Provider.h"

// Immutable once built. Thread-safe: all methods; answers at once on the caller's thread.
class RecentsScenarioProvider final : public Provider<RecentsEntry> {
public:
    // Entries that cannot be read are left out (and logged).
    explicit RecentsScenarioProvider(const nlohmann::json& recentsScenario);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage& page, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<RefreshNotifier> m_notifier;
    Sections m_sections;
    std::optional<Error> m_error;
};
