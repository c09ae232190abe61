/*
 * Puts a table through a screen's life. The first non-spontaneous show loads the view once, which
 * styles the table and connects its clicks; that and later shows then clear the row highlight and
 * switch hover tracking to match m_enableHighlighting, and hiding switches it off. While tracking
 * is on, an event filter on the table's viewport turns pointer moves into a row and column and
 * passes them to the highlight and hover operations. Clicks take a separate path through
 * handleClick(). The table pointer is shared by nearly all of this, so it has to be set before
 * loading, tracking or hiding.
 */
#include "UI/Kit/Tables/TableViewController.h"

#include <cstdio>
#include <cstdlib>

#include <QHeaderView>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

[[noreturn]] void fatal(const char* message)
{
    std::fprintf(stderr, "Fatal error: %s\n", message);
    std::abort();
}

// The light look of the lists in every desktop appearance.
QPalette lightPalette(QPalette palette)
{
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Window, Qt::white);
        palette.setColor(group, QPalette::Text, QColor(0x33, 0x33, 0x33));
        palette.setColor(group, QPalette::WindowText, QColor(0x33, 0x33, 0x33));
    }
    return palette;
}

}  // namespace

TableViewController::TableViewController(QWidget* parent) : BaseViewController(parent) {}

TableViewController::~TableViewController()
{
    // The table goes after this part of the screen: its viewport must not reach the filter meanwhile.
    if (m_highlightTracking && m_tableView)
        m_tableView->viewport()->removeEventFilter(this);
    // A placeholder only kept (never shown) has no parent: it is ours.
    if (m_placeholderView && !m_placeholderInstalled && !m_placeholderView->parent())
        delete m_placeholderView.data();
}

void TableViewController::setEnableHighlighting(bool enabled)
{
    m_enableHighlighting = enabled;
    setHighlightTracking(enabled);
}

void TableViewController::setHidesPlaceholder(bool hides)
{
    m_hidesPlaceholder = hides;
    if (m_placeholderContainerView)
        m_placeholderContainerView->setVisible(!hides);
}

void TableViewController::setPlaceholderView(QWidget* view)
{
    // The old view and its state are saved before the members are overwritten, because the cleanup
    // below still needs both.
    QPointer<QWidget> old = m_placeholderView;
    bool oldInstalled = m_placeholderInstalled;
    m_placeholderView = view;
    m_placeholderInstalled = false;
    // Passing the current view again skips the removal, so a view kept without a container can be
    // installed by a second call once the container is set.
    if (old && old != view) {
        if (oldInstalled && !old->parentWidget())
            fatal("No superview found. Add the view to some view hierarchy first");
        if (auto* container = old->parentWidget(); container && container->layout())
            container->layout()->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        // Deletion waits for the event loop, so the old placeholder may be replaced from within
        // one of its own event handlers.
        old->deleteLater();
    }
    if (!view)
        return;
    if (m_placeholderContainerView) {
        auto* layout = m_placeholderContainerView->layout();
        if (!layout) {
            layout = new QVBoxLayout(m_placeholderContainerView);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(view);
        view->show();
        m_placeholderInstalled = true;
    } else {
        // With no parent the view belongs to this object, and the destructor deletes it. Setting a
        // container later does not install it by itself.
        view->setParent(nullptr);
        view->hide();
    }
}

std::vector<QWidget*> TableViewController::controllableElements() const { return m_elements; }

void TableViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before viewDidLoad(), so a nested call to loadViewIfNeeded() from an override returns at
    // once instead of loading twice.
    m_viewLoaded = true;
    viewDidLoad();
}

void TableViewController::viewDidLoad()
{
    if (!m_tableView)
        fatal("The table view of a table view controller is not connected");
    configureTableView();
}

void TableViewController::configureTableView()
{
    auto& table = *m_tableView;
    table.horizontalHeader()->setStretchLastSection(true);
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.horizontalHeader()->setSectionsMovable(false);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(kRowHeight);
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.setSelectionMode(QAbstractItemView::NoSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setPalette(lightPalette(table.palette()));
    table.horizontalHeader()->setPalette(lightPalette(table.horizontalHeader()->palette()));
    // Configuring may run more than once; a second connection would dispatch every click twice.
    if (!m_clickConnected) {
        m_clickConnected = true;
        connect(&table, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { handleClick(index.row(), index.column()); });
    }
}

void TableViewController::setHighlightTracking(bool enabled)
{
    // Checked before the enabled flag is looked at, so switching tracking off, and therefore
    // hiding the screen, also needs a live table.
    if (!m_tableView)
        fatal("The table view of a table view controller is not connected");
    auto* viewport = m_tableView->viewport();
    if (!enabled) {
        if (m_highlightTracking) {
            viewport->removeEventFilter(this);
            viewport->setMouseTracking(m_viewportTrackedBefore);
            m_highlightTracking = false;
        }
        return;
    }
    // Without this return a second switch-on would save the tracking set here as the viewport's
    // own, and switching off would then leave it on.
    if (m_highlightTracking)
        return;
    m_viewportTrackedBefore = viewport->hasMouseTracking();
    viewport->setMouseTracking(true);
    viewport->installEventFilter(this);
    m_highlightTracking = true;
}

bool TableViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the result comes from the base class, so the viewport still
    // handles its moves and leaves.
    if (m_highlightTracking && m_tableView && watched == m_tableView->viewport()) {
        if (event->type() == QEvent::MouseMove)
            pointerMoved(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::Leave)
            pointerExited();
    }
    return BaseViewController::eventFilter(watched, event);
}

void TableViewController::pointerMoved(QMouseEvent* event)
{
    // The position is relative to the viewport, as rowAt() and columnAt() expect; they give -1
    // where there is no row or column.
    auto point = event->position().toPoint();
    int row = m_tableView->rowAt(point.y());
    int column = m_tableView->columnAt(point.x());
    updateHighlight(row);
    updateHoveredCell(event, row, column);
}

void TableViewController::pointerExited()
{
    if (m_enableHighlighting)
        removeHighlight();
}

void TableViewController::updateHighlight(int row)
{
    // Tracking can be switched on directly while highlighting is off; moves then still reach the
    // hover operations but mark no row.
    if (!m_enableHighlighting)
        return;
    // The pointer is beside the rows, for example below the last one, so no row may stay
    // highlighted.
    if (row < 0) {
        removeHighlight();
        return;
    }
    if (auto indexPath = m_tableView->indexPathForRow(row))
        highlightRow(*indexPath);
}

void TableViewController::updateHoveredCell(QMouseEvent* event, int row, int column)
{
    // A table without a model counts as having 0 rows, so every position ends in
    // mouseMovedOverNoCell().
    int rows = m_tableView->model() ? m_tableView->model()->rowCount() : 0;
    if (row < 0 || row >= rows) {
        mouseMovedOverNoCell();
        return;
    }
    // viewAt() takes the column first, the reverse of this method's own parameter order.
    auto* cell = m_tableView->viewAt(column, row);
    auto indexPath = m_tableView->indexPathForRow(row);
    if (!cell || !indexPath) {
        mouseMovedOverNoCell();
        return;
    }
    mouseMoved(event, cell, *indexPath);
}

void TableViewController::handleClick(int clickedRow, int clickedColumn)
{
    if (clickedColumn < 0 && clickedRow < 0)
        return;
    if (clickedRow < 0)
        return;  // the header: nothing
    auto indexPath = m_tableView->indexPathForRow(clickedRow);
    if (!indexPath)
        return;
    if (clickedColumn >= 0)
        didClickCell(*indexPath, clickedColumn);
    // The same index path serves both calls, looked up before the first. A click at row 3, column
    // 1 on an item calls didClickCell() and then didSelectRow(); on a section header row only
    // didClickCell() runs; with column -1 on an item only didSelectRow() does.
    if (indexPath->kind == IndexPath::Kind::item)
        didSelectRow(*indexPath);
}

void TableViewController::viewWillAppear() { removeHighlight(); }
void TableViewController::viewDidAppear() { setHighlightTracking(m_enableHighlighting); }
void TableViewController::viewWillDisappear() { setHighlightTracking(false); }
void TableViewController::viewDidDisappear() {}

void TableViewController::showEvent(QShowEvent* event)
{
    BaseViewController::showEvent(event);
    // A spontaneous show comes from the window system, such as a minimized window being restored;
    // the screen did not disappear before it, so the appearance steps are not repeated.
    if (event->spontaneous())
        return;
    loadViewIfNeeded();
    viewWillAppear();
    viewDidAppear();
}

void TableViewController::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) {
        viewWillDisappear();
        viewDidDisappear();
    }
    BaseViewController::hideEvent(event);
}

void TableViewController::repaintRow(int row)
{
    auto* table = tableView();
    if (!table || !table->model() || row < 0 || row >= table->model()->rowCount())
        return;
    QRect rect;
    // The cells' rectangles are united, so a single update covers the whole width of the row.
    for (int column = 0; column < table->model()->columnCount(); ++column)
        rect |= table->visualRect(table->model()->index(row, column));
    // One extra pixel above and below: a row covering y 98 to 146 is redrawn from 97 to 147.
    table->viewport()->update(rect.adjusted(0, -1, 0, 1));
}

GenericTableView* TableViewController::installTableView(const char* owner, QAbstractItemModel* model, std::function<void()> placeCells)
{
    auto* table = new GenericTableView(this);
    AccessibilityIdentifier::set(*table, AccessibilityIdentifier::make(owner, "Table"));
    table->setModel(model);
    // The hook gets a copy here because the connection below moves placeCells away; swapping the
    // two would hand the table an empty function.
    table->setReloadHook(placeCells);
    connect(model, &QAbstractItemModel::modelReset, this, std::move(placeCells));
    setTableView(table);
    return table;
}
