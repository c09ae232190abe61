// The one data source behind every list: entries in sections, flat table rows mapped to index paths
// (an optional header row per section, then the item rows), row heights through optional closures, and
// the provider's pages replacing the entries on the main queue. The replacement is announced before and
// after it happens, so a table model resets around it and never meets a stale row.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Components/UIKit/DataSource/ColumnRegistry.h"
#include "Components/UIKit/DataSource/IndexPath.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Platform/Dispatch/DispatchQueue.h"

[[noreturn]] inline void genericDataSourceFatal(const char* message)
{
    std::fprintf(stderr, "Fatal error: %s\n", message);
    std::abort();
}

// Owner: its screen. Queue: main (queries, the replacement); the provider may answer on any queue.
template <typename Entry>
class GenericDataSource : public SectionedTableViewDataSource,
                          public std::enable_shared_from_this<GenericDataSource<Entry>> {
public:
    using Sections = std::vector<std::vector<Entry>>;
    using HeightSpecifier = std::function<double(int section, const std::vector<Entry>& entries)>;
    using RowHeightSpecifier = std::function<double(const IndexPath& indexPath)>;
    // Called on the main queue right before and right after the entries are replaced.
    struct ReplacementObserver {
        std::function<void()> willReplace;
        std::function<void()> didReplace;
    };

    GenericDataSource(std::shared_ptr<Provider<Entry>> provider, ResultsPage page)
        : m_provider(std::move(provider)), m_page(page)
    {
    }

    ColumnRegistry<Entry>& columnRegistry() { return m_columnRegistry; }
    const ColumnRegistry<Entry>& columnRegistry() const { return m_columnRegistry; }
    const std::shared_ptr<Provider<Entry>>& provider() const { return m_provider; }
    void setHeightSpecifier(HeightSpecifier specifier) { m_heightSpecifier = std::move(specifier); }
    void setRowHeightSpecifier(RowHeightSpecifier specifier) { m_rowHeightSpecifier = std::move(specifier); }
    void setReplacementObserver(ReplacementObserver observer) { m_replacementObserver = std::move(observer); }

    int numberOfSections() const { return static_cast<int>(m_items.size()); }
    const std::vector<Entry>& items(int section) const
    {
        if (section < 0 || section >= numberOfSections())
            genericDataSourceFatal("Incorrect section was supplied.");
        return m_items[section];
    }
    const Entry& item(const IndexPath& indexPath) const
    {
        if (indexPath.kind != IndexPath::Kind::item)
            genericDataSourceFatal("IndexPath should be of item kind.");
        const auto& section = items(indexPath.section);
        if (indexPath.row < 0 || indexPath.row >= static_cast<int>(section.size()))
            genericDataSourceFatal("Incorrect row was supplied.");
        return section[indexPath.row];
    }
    bool hasHeaderRow(int section) const
    {
        return m_heightSpecifier && m_heightSpecifier(section, m_items[section]) > 0;
    }
    int rowCount(int section) const { return static_cast<int>(m_items[section].size()) + (hasHeaderRow(section) ? 1 : 0); }
    int numberOfRows() const
    {
        int rows = 0;
        for (int section = 0; section < numberOfSections(); ++section)
            rows += rowCount(section);
        return rows;
    }
    std::optional<IndexPath> indexPathForRow(int row) const override
    {
        if (row < 0)
            return std::nullopt;
        int first = 0;
        for (int section = 0; section < numberOfSections(); ++section) {
            int count = rowCount(section);
            if (row < first + count) {
                int offset = row - first;
                int header = hasHeaderRow(section) ? 1 : 0;
                auto kind = header == 1 && offset == 0 ? IndexPath::Kind::header : IndexPath::Kind::item;
                return IndexPath{std::max(offset - header, 0), section, row, kind};
            }
            first += count;
        }
        return std::nullopt;
    }
    // The item row's height, or the header's; the table's own height when no closure is set.
    double heightOfRow(int row, double tableRowHeight) const
    {
        auto path = indexPathForRow(row);
        if (!path)
            genericDataSourceFatal("Unable to determine index path for this row. Probably it's out of bounds.");
        if (path->kind == IndexPath::Kind::header)
            return m_heightSpecifier ? m_heightSpecifier(path->section, m_items[path->section]) : tableRowHeight;
        return m_rowHeightSpecifier ? m_rowHeightSpecifier(*path) : tableRowHeight;
    }

    // Asks the provider for the first page; the result replaces the entries on the main queue, then the
    // completion runs there with the load's error (also when the data source is gone).
    void reload(std::function<void(std::optional<Error>)> completion)
    {
        std::weak_ptr<GenericDataSource> weakSelf = this->weak_from_this();
        m_provider->load(m_page.first(), [weakSelf, completion = std::move(completion)](Sections sections,
                                                                                        std::optional<Error> error) {
            handleLoadedItems(weakSelf, std::move(sections), std::move(error), completion);
        });
    }

private:
    static void handleLoadedItems(const std::weak_ptr<GenericDataSource>& weakSelf, Sections sections,
                                  std::optional<Error> error, std::function<void(std::optional<Error>)> completion)
    {
        DispatchQueue::main()->async([weakSelf, sections = std::move(sections), error = std::move(error),
                                      completion = std::move(completion)]() mutable {
            if (auto self = weakSelf.lock()) {
                if (self->m_replacementObserver.willReplace)
                    self->m_replacementObserver.willReplace();
                self->m_items = std::move(sections);
                if (self->m_replacementObserver.didReplace)
                    self->m_replacementObserver.didReplace();
            }
            if (completion)
                completion(error);
        });
    }

    // Set once in the constructor.
    const std::shared_ptr<Provider<Entry>> m_provider;
    const ResultsPage m_page;
    // Main queue only.
    ColumnRegistry<Entry> m_columnRegistry;
    Sections m_items;
    HeightSpecifier m_heightSpecifier;
    RowHeightSpecifier m_rowHeightSpecifier;
    ReplacementObserver m_replacementObserver;
};
