/*
 * Ties cell widgets, index paths and context menus to a table's rows. Cells are made by identifier
 * in makeView() and put over a model index by placeView(), after which viewAt() finds them. A
 * right click goes from contextMenuEvent() through menuForEvent() and indexPathForRow() to the
 * delegate. reloadData() clears the view and leaves placing the cells to the hook.
 */
#include "UI/Kit/Tables/GenericTableView.h"

#include <QContextMenuEvent>
#include <QMenu>

GenericTableView::GenericTableView(QWidget* parent) : QTableView(parent) {}

void GenericTableView::registerNib(CellFactory factory, const std::string& identifier)
{
    ++m_nibRegistrations;
    if (factory)
        m_nibs[identifier] = std::move(factory);
    else
        m_nibs.erase(identifier);
}

QWidget* GenericTableView::makeView(const std::string& identifier) const
{
    auto found = m_nibs.find(identifier);
    if (found == m_nibs.end())
        return nullptr;
    return found->second();
}

QWidget* GenericTableView::viewAt(int column, int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount() || column < 0 || column >= model()->columnCount())
        return nullptr;
    return indexWidget(model()->index(row, column));
}

void GenericTableView::placeView(QWidget* cell, int column, int row)
{
    if (!model())
        return;
    setIndexWidget(model()->index(row, column), cell);
}

std::optional<IndexPath> GenericTableView::indexPathForRow(int row) const
{
    // The view's own model must implement SectionedTableModel; a proxy around one gets flat paths,
    // where row 5 becomes item 5 of section 0.
    if (const auto* sectioned = dynamic_cast<const SectionedTableModel*>(model()))
        return sectioned->sectionedDataSource().indexPathForRow(row);
    return IndexPath{row, 0, row, IndexPath::Kind::item};
}

std::unique_ptr<QMenu> GenericTableView::menuForEvent(const QPoint& viewportPosition, bool rightMouse)
{
    // rowAt() takes viewport coordinates and gives -1 where there is no row.
    int row = rowAt(viewportPosition.y());
    if (row < 0 || !rightMouse)
        return nullptr;
    auto indexPath = indexPathForRow(row);
    if (!indexPath || !m_contextMenuDelegate)
        return nullptr;
    return m_contextMenuDelegate->menuForRow(*this, *indexPath);
}

void GenericTableView::contextMenuEvent(QContextMenuEvent* event)
{
    auto menu = menuForEvent(event->pos(), event->reason() == QContextMenuEvent::Mouse);
    if (!menu) {
        QTableView::contextMenuEvent(event);
        return;
    }
    // Shown without waiting for a choice; the menu deletes itself when it closes.
    auto* shown = menu.release();
    // The flags are passed along because setParent() with a parent alone clears them, and the menu
    // would become a plain child instead of a popup.
    shown->setParent(this, shown->windowFlags());
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
    event->accept();
}

void GenericTableView::reloadData()
{
    ++m_reloadCount;
    // Must come before the hook: reset() drops the widgets set on the indexes, so cells placed
    // earlier would be lost.
    reset();
    if (m_reloadHook)
        m_reloadHook();
    viewport()->update();
}
