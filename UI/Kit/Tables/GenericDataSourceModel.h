// A Qt table model over a generic data source, so a QTableView shows a list's sections: header rows
// span the row with the section header's text, item rows show each column's cell contents (margin
// columns stay empty). The model resets around every replacement of the entries, so the view never
// asks for a row of the old list. Row heights come through the size hint.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QLocale>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "UI/Kit/Tables/GenericTableView.h"

// Main queue only. The data source outlives the model (the screen holds both).
template <typename Entry>
class GenericDataSourceModel : public QAbstractTableModel, public SectionedTableModel {
public:
    static constexpr int kHeaderRole = Qt::UserRole + 1;  // true on a section's header row

    GenericDataSourceModel(std::shared_ptr<GenericDataSource<Entry>> source, double rowHeight, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_source(std::move(source)), m_rowHeight(rowHeight)
    {
        m_source->setReplacementObserver({[this] { beginResetModel(); }, [this] { endResetModel(); }});
    }
    ~GenericDataSourceModel() override { m_source->setReplacementObserver({}); }

    const SectionedTableViewDataSource& sectionedDataSource() const override { return *m_source; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_source->numberOfRows();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_source->columnRegistry().columnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        auto path = m_source->indexPathForRow(index.row());
        if (!path)
            return {};
        if (role == kHeaderRole)
            return path->kind == IndexPath::Kind::header;
        if (path->kind == IndexPath::Kind::header && role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        if (path->kind == IndexPath::Kind::header && role == Qt::ForegroundRole)
            return QColor(0x8d, 0x8d, 0x8d);  // header cells: the secondary text colour
        if (role == Qt::SizeHintRole)
            return QSize(-1, static_cast<int>(m_source->heightOfRow(index.row(), m_rowHeight)));
        std::optional<CellContents> contents;
        if (path->kind == IndexPath::Kind::header) {
            if (index.column() != 0)
                return {};
            contents = m_source->columnRegistry().header(path->section, m_source->items(path->section));
        } else {
            contents = m_source->columnRegistry().contents(index.column(), m_source->item(*path), *path);
        }
        if (!contents)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(contents->text);
        case Qt::ToolTipRole:
            return contents->tooltip ? QVariant(QString::fromStdString(*contents->tooltip)) : QVariant();
        case Qt::AccessibleTextRole:
            return QString::fromStdString(contents->accessibilityIdentifier);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columnCount())
            return QString::fromStdString(m_source->columnRegistry().columnIdentifier(section));
        return {};
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<GenericDataSource<Entry>> m_source;
    const double m_rowHeight;
};

// The model of a list whose column header shows each column's title, upper-cased in the user's locale,
// in place of its identifier; a column without a title shows none.
template <typename Entry>
class TitledColumnsDataSourceModel final : public GenericDataSourceModel<Entry> {
public:
    // Column identifier -> its title, looked up at each ask (the language may change).
    using Titles = std::vector<std::pair<std::string, std::function<std::string()>>>;

    TitledColumnsDataSourceModel(std::shared_ptr<GenericDataSource<Entry>> source, double rowHeight, Titles titles,
                                 QObject* parent = nullptr)
        : GenericDataSourceModel<Entry>(std::move(source), rowHeight, parent), m_titles(std::move(titles))
    {
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return GenericDataSourceModel<Entry>::headerData(section, orientation, role);
        const auto identifier = GenericDataSourceModel<Entry>::headerData(section, orientation, role).toString().toStdString();
        for (const auto& [column, title] : m_titles)
            if (column == identifier)
                return QLocale().toUpper(QString::fromStdString(title()));
        return QString();
    }

private:
    // Set once in the constructor.
    const Titles m_titles;
};
