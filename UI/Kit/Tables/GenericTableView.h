// The table view of every list screen: a QTableView that keeps a factory per reuse identifier (what a
// cell descriptor registers; the registry registers each identifier once), gives the cell widget shown
// at a column and row without making one (none beyond the last row), turns rows into index paths through
// its model's sectioned data source (flat paths otherwise), and asks a context-menu delegate for a row's
// menu on a right click.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QTableView>

#include "Components/UIKit/DataSource/IndexPath.h"

class QMenu;
class GenericTableView;

// A table model that shows a sectioned data source (GenericDataSourceModel).
class SectionedTableModel {
public:
    virtual ~SectionedTableModel() = default;
    virtual const SectionedTableViewDataSource& sectionedDataSource() const = 0;
};

class GenericTableViewContextMenuDelegate {
public:
    virtual ~GenericTableViewContextMenuDelegate() = default;
    // The row's menu (owned by the caller), or null for the platform's.
    virtual std::unique_ptr<QMenu> menuForRow(GenericTableView& tableView, const IndexPath& indexPath) = 0;
};

// Main queue only.
class GenericTableView : public QTableView {
public:
    using CellFactory = std::function<QWidget*()>;

    explicit GenericTableView(QWidget* parent = nullptr);

    // The delegate is not owned; it clears itself (sets null) before it goes.
    void setContextMenuDelegate(GenericTableViewContextMenuDelegate* delegate) { m_contextMenuDelegate = delegate; }
    GenericTableViewContextMenuDelegate* contextMenuDelegate() const { return m_contextMenuDelegate; }

    // Registers (or replaces) the factory of a reuse identifier; a null factory removes it.
    void registerNib(CellFactory factory, const std::string& identifier);
    // How many times a factory was registered (each registry registers an identifier once).
    int nibRegistrations() const { return m_nibRegistrations; }
    // A new cell of the identifier's factory (the view owns it once placed), or null when none is
    // registered.
    QWidget* makeView(const std::string& identifier) const;
    // The cell widget shown at the column and row; null beyond the last row or where none is placed.
    QWidget* viewAt(int column, int row) const;
    // Shows the cell over the model's index (the view owns it; an earlier cell there is deleted).
    void placeView(QWidget* cell, int column, int row);

    // The row's index path through the model's sectioned data source; flat (section 0, item) for other
    // models; none for a row beyond the sectioned data source's last.
    std::optional<IndexPath> indexPathForRow(int row) const;
    // The menu of a context-menu request at a point of the viewport: null (the platform's) below the last
    // row, for a request that is no right click, and without a delegate or its menu.
    std::unique_ptr<QMenu> menuForEvent(const QPoint& viewportPosition, bool rightMouse);

    // Reads the rows again (a theme change, an appearance): the view resets and the reload hook (which
    // places the cells again) runs.
    void reloadData();
    void setReloadHook(std::function<void()> hook) { m_reloadHook = std::move(hook); }
    int reloadCount() const { return m_reloadCount; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    GenericTableViewContextMenuDelegate* m_contextMenuDelegate = nullptr;
    std::map<std::string, CellFactory> m_nibs;
    int m_nibRegistrations = 0;
    std::function<void()> m_reloadHook;
    int m_reloadCount = 0;
};
