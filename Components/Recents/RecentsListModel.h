// The recents list's state without any widget: it loads the provider's two sections (every load asks for
// the first page; the provider answers everything), keeps the newest load it has shown (loads may end in
// any order: one older than the shown one is dropped), picks the placeholder for a failed load, and maps
// table rows (transfers first, then recent files) to entries and row models. A failure other than the
// provider's three load errors leaves the rows and the state as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Components/Recents/HomeFileCellViewModel.h"
#include "Components/Recents/RecentsEntry.h"
#include "Components/UIKit/DataSource/IndexPath.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Owner: the recents view. Queue: main (every call and the change callback); loads complete on the
// provider's queue and hop to the main queue.
class RecentsListModel : public std::enable_shared_from_this<RecentsListModel> {
public:
    // What the list shows.
    enum class State : int { loading = 0, entries = 1, noFiles = 2, noDrives = 3, noDriveMounted = 4 };

    static std::shared_ptr<RecentsListModel> create(std::shared_ptr<Provider<RecentsEntry>> provider,
                                                    DispatchQueuePtr mainQueue = nullptr);

    // Called on the main queue after each applied load.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // Starts a load; its answer replaces the list unless a newer load was shown already.
    void reload();

    State state() const { return m_state; }
    // Whether the header (title and skipped-files button) shows: not for the two drive placeholders.
    bool headerVisible() const { return m_state != State::noDrives && m_state != State::noDriveMounted; }
    bool isDataLoaded() const { return m_isDataLoaded; }
    int rowCount() const;
    // None for a row of -1 or beyond the last.
    std::optional<IndexPath> indexPath(int row) const;
    std::optional<RecentsEntry> entry(int row) const;
    std::optional<HomeFileCellViewModel> rowModel(int row, std::chrono::system_clock::time_point now) const;
    const std::vector<std::vector<RecentsEntry>>& sections() const { return m_sections; }

private:
    RecentsListModel(std::shared_ptr<Provider<RecentsEntry>> provider, DispatchQueuePtr mainQueue);
    void apply(std::uint64_t generation, std::vector<std::vector<RecentsEntry>> sections, std::optional<Error> error);

    // Set once in the constructor.
    const std::shared_ptr<Provider<RecentsEntry>> m_provider;
    const DispatchQueuePtr m_mainQueue;
    // Main queue only.
    std::function<void()> m_onChange;
    std::uint64_t m_nextGeneration = 0;
    std::uint64_t m_shownGeneration = 0;  // 0: nothing shown yet
    State m_state = State::loading;
    bool m_isDataLoaded = false;
    std::vector<std::vector<RecentsEntry>> m_sections;
};
