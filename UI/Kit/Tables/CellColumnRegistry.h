// Which cell each column of a list shows: per column identifier a closure that turns an entry into its
// cell model paired with the column's cell descriptor, the margin columns (always empty) and the optional
// descriptor of a section's header cell. It registers each descriptor's factory with the table view the
// first time the descriptor is needed (once per reuse identifier), builds cells, and restyles the cells
// a row already shows. place() fills a table view's cells from a data source (after every reset).
#pragma once

#include <algorithm>
#include <any>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "UI/Kit/Tables/CellDescriptor.h"
#include "UI/Kit/Tables/GenericTableView.h"

// A section header cell's model: the section number and that section's entries.
template <typename Entry>
struct SectionHeaderModel {
    int section = 0;
    std::vector<Entry> items;
};

// Main queue only. Serves one table view; lives with its screen.
template <typename Entry>
class CellColumnRegistry {
public:
    using ColumnClosure = std::function<std::pair<std::any, AnyCellDescriptor>(const Entry&, const IndexPath&)>;

    void registerMargin(const std::string& column) { m_margins.insert(column); }
    // Registering an identifier again replaces the earlier column.
    template <typename CellModel>
    void registerColumn(const std::string& column, std::shared_ptr<CellDescriptor<CellModel>> descriptor,
                        std::function<CellModel(const Entry&, const IndexPath&)> model)
    {
        m_entries.insert_or_assign(column, [descriptor = std::move(descriptor), model = std::move(model)](
                                               const Entry& entry, const IndexPath& indexPath) {
            return std::pair<std::any, AnyCellDescriptor>(std::any(model(entry, indexPath)), AnyCellDescriptor(descriptor));
        });
        if (std::find(m_order.begin(), m_order.end(), column) == m_order.end())
            m_order.push_back(column);
    }
    void registerSection(std::shared_ptr<CellDescriptor<SectionHeaderModel<Entry>>> descriptor)
    {
        m_sectionDescriptor = std::move(descriptor);
    }

    // The cell of a column for an entry; none for a margin column (also one registered as a column too).
    // A column that is neither stops the process.
    QWidget* view(GenericTableView& tableView, const Entry& entry, const std::string& column, const IndexPath& indexPath)
    {
        if (m_margins.contains(column))
            return nullptr;
        auto found = m_entries.find(column);
        if (found == m_entries.end()) {
            auto message = "No column was registered for " + column + ". Ensure you have at least one registered column.";
            cellDescriptorFatal(message.c_str());
        }
        auto [model, descriptor] = found->second(entry, indexPath);
        registerNib(descriptor, tableView);
        return descriptor.cellBuilder(tableView, model, indexPath);
    }
    // The header cell of a section; none without a section descriptor.
    QWidget* headerView(GenericTableView& tableView, const IndexPath& indexPath, const std::vector<Entry>& items)
    {
        if (!m_sectionDescriptor)
            return nullptr;
        AnyCellDescriptor descriptor(m_sectionDescriptor);
        registerNib(descriptor, tableView);
        return descriptor.cellBuilder(tableView, std::any(SectionHeaderModel<Entry>{indexPath.section, items}), indexPath);
    }
    // Restyles the cells the item row shows now (columns without a shown cell are skipped); the models
    // are made afresh from the entry.
    void style(GenericTableView& tableView, const IndexPath& indexPath, const Entry& entry, const std::vector<std::string>& columns)
    {
        for (const auto& identifier : m_order) {
            auto index = std::find(columns.begin(), columns.end(), identifier);
            if (index == columns.end())
                continue;
            auto* view = tableView.viewAt(static_cast<int>(index - columns.begin()), indexPath.flatRow);
            if (!view)
                continue;
            auto [model, descriptor] = m_entries.at(identifier)(entry, indexPath);
            descriptor.cellStyler(view, model, indexPath);
        }
    }

    // Places every row's cells in the table view: header rows get the section's header cell in the first
    // column, item rows one cell per registered column (the column identifiers in table order), then each
    // item row is styled.
    void place(GenericTableView& tableView, const GenericDataSource<Entry>& source, const std::vector<std::string>& columns)
    {
        for (int row = 0; row < source.numberOfRows(); ++row) {
            auto indexPath = source.indexPathForRow(row);
            if (!indexPath)
                break;
            if (indexPath->kind == IndexPath::Kind::header) {
                if (auto* header = headerView(tableView, *indexPath, source.items(indexPath->section)))
                    tableView.placeView(header, 0, row);
                continue;
            }
            const auto& entry = source.item(*indexPath);
            for (int column = 0; column < static_cast<int>(columns.size()); ++column)
                if (auto* cell = view(tableView, entry, columns[column], *indexPath))
                    tableView.placeView(cell, column, row);
            style(tableView, *indexPath, entry, columns);
        }
    }

private:
    void registerNib(const AnyCellDescriptor& descriptor, GenericTableView& tableView)
    {
        if (!m_registeredIdentifiers.insert(descriptor.reuseIdentifier()).second)
            return;
        tableView.registerNib(descriptor.nib(), descriptor.reuseIdentifier());
    }

    std::shared_ptr<CellDescriptor<SectionHeaderModel<Entry>>> m_sectionDescriptor;
    std::map<std::string, ColumnClosure> m_entries;
    std::vector<std::string> m_order;  // registration order of the columns
    std::set<std::string> m_margins;
    std::set<std::string> m_registeredIdentifiers;
};
