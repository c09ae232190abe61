/*
 * Loads recents through a provider and keeps the newest answer as sections, a state and a loaded
 * flag, which the row lookups read. Each reload takes a number, the provider's answer hops to the
 * main queue, and apply() compares numbers before it touches the fields. The change callback runs
 * last, when rows and state agree.
 */
#include "Components/Recents/RecentsListModel.h"

#include "Components/Recents/RecentsOperationErrorCode.h"

std::shared_ptr<RecentsListModel> RecentsListModel::create(std::shared_ptr<Provider<RecentsEntry>> provider,
                                                           DispatchQueuePtr mainQueue)
{
    // reload() relies on weak_from_this(), which yields a usable pointer only for a model held by
    // a shared_ptr.
    return std::shared_ptr<RecentsListModel>(
        new RecentsListModel(std::move(provider), mainQueue ? std::move(mainQueue) : DispatchQueue::main()));
}

RecentsListModel::RecentsListModel(std::shared_ptr<Provider<RecentsEntry>> provider, DispatchQueuePtr mainQueue)
    : m_provider(std::move(provider)), m_mainQueue(std::move(mainQueue))
{
}

void RecentsListModel::reload()
{
    if (!m_provider)
        return;
    const std::uint64_t generation = ++m_nextGeneration;
    std::weak_ptr<RecentsListModel> weakSelf = weak_from_this();
    auto mainQueue = m_mainQueue;
    // The completion may run on another queue, so it captures the main queue itself and touches
    // the model only after the hop; if the model is gone by then, the answer is dropped.
    m_provider->load(ResultsPage{10, 0}, [weakSelf, mainQueue, generation](Provider<RecentsEntry>::Sections sections,
                                                                           std::optional<Error> error) {
        mainQueue->async([weakSelf, generation, sections = std::move(sections), error = std::move(error)]() mutable {
            if (auto self = weakSelf.lock())
                self->apply(generation, std::move(sections), std::move(error));
        });
    });
}

void RecentsListModel::apply(std::uint64_t generation, std::vector<std::vector<RecentsEntry>> sections,
                             std::optional<Error> error)
{
    // With loads 1 and 2 running, answer 2 sets the shown number to 2 and a late answer 1 is
    // dropped; had 1 come first, both would be shown in turn.
    if (generation < m_shownGeneration)
        return;
    m_shownGeneration = generation;
    m_isDataLoaded = !error.has_value();
    if (!error) {
        m_sections = std::move(sections);
        // rowCount() reads m_sections, so the new sections must be in place first; two empty
        // sections count as no files.
        m_state = rowCount() > 0 ? State::entries : State::noFiles;
    } else if (auto code = recentsOperationErrorCode(*error)) {
        // The three load errors each have their placeholder; any other failure keeps what is shown.
        m_sections = std::move(sections);
        switch (*code) {
        case RecentsOperationErrorCode::applicationNotInitialized:
            m_state = State::loading;
            break;
        case RecentsOperationErrorCode::noDrivesAdded:
            m_state = State::noDrives;
            break;
        case RecentsOperationErrorCode::noDriveMounted:
            m_state = State::noDriveMounted;
            break;
        }
    }
    if (m_onChange)
        m_onChange();
}

int RecentsListModel::rowCount() const
{
    int rows = 0;
    for (const auto& section : m_sections)
        rows += static_cast<int>(section.size());
    return rows;
}

std::optional<IndexPath> RecentsListModel::indexPath(int row) const
{
    if (row < 0)
        return std::nullopt;
    // Row 3 over sections of 2 and 3 entries: section 0 ends at 2, so first becomes 2 and the
    // answer is row 1 of section 1. An empty section never matches and is stepped over.
    int first = 0;
    for (int section = 0; section < static_cast<int>(m_sections.size()); ++section) {
        int count = static_cast<int>(m_sections[section].size());
        if (row < first + count)
            return IndexPath{row - first, section, row, IndexPath::Kind::item};
        first += count;
    }
    return std::nullopt;
}

std::optional<RecentsEntry> RecentsListModel::entry(int row) const
{
    auto path = indexPath(row);
    if (!path)
        return std::nullopt;
    return m_sections[path->section][path->row];
}

std::optional<HomeFileCellViewModel> RecentsListModel::rowModel(int row, std::chrono::system_clock::time_point now) const
{
    auto found = entry(row);
    if (!found)
        return std::nullopt;
    return HomeFileCellViewModel::make(*found, now);
}
