// Which columns a list shows and how each shows an entry: registered columns with their cell contents,
// margin columns (always empty), and an optional section header made from a section's entries.
#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Components/UIKit/DataSource/IndexPath.h"

// The contents a cell shows: its text, an optional tooltip, and the accessibility identifier of the
// cell's main element ("ChooseDomainCell-Domain").
struct CellContents {
    std::string text;
    std::optional<std::string> tooltip;
    std::string accessibilityIdentifier;
};

// Main queue only.
template <typename Entry>
class ColumnRegistry {
public:
    using Descriptor = std::function<CellContents(const Entry& entry, const IndexPath& indexPath)>;
    using HeaderDescriptor = std::function<CellContents(int section, const std::vector<Entry>& entries)>;

    void registerColumn(std::string identifier, Descriptor descriptor)
    {
        m_columns.push_back({std::move(identifier), std::move(descriptor), false});
    }
    void registerMarginColumn(std::string identifier) { m_columns.push_back({std::move(identifier), nullptr, true}); }
    void registerSectionHeader(HeaderDescriptor descriptor) { m_header = std::move(descriptor); }

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const std::string& columnIdentifier(int column) const { return m_columns.at(column).identifier; }
    bool isMarginColumn(int column) const { return m_columns.at(column).margin; }
    // None for a margin column; the descriptor's contents for a registered one.
    std::optional<CellContents> contents(int column, const Entry& entry, const IndexPath& indexPath) const
    {
        const auto& registered = m_columns.at(column);
        if (registered.margin)
            return std::nullopt;
        return registered.descriptor(entry, indexPath);
    }
    std::optional<CellContents> header(int section, const std::vector<Entry>& entries) const
    {
        if (!m_header)
            return std::nullopt;
        return m_header(section, entries);
    }

private:
    struct Column {
        std::string identifier;
        Descriptor descriptor;
        bool margin = false;
    };
    std::vector<Column> m_columns;
    HeaderDescriptor m_header;
};
