// The base of every list screen: one table look (full-width rows 49 high, fixed and unmovable columns,
// the light look), a placeholder shown in its own container instead of or over the table while the list
// loads or is empty, hover highlighting of rows while the screen shows, and one click dispatch that turns
// clicks into index paths of the list's data source. Subclasses fill in behaviour by overriding the empty
// operations. The view "loads" once, on the first showing (or loadViewIfNeeded()): the table must be set
// by then.
#pragma once

#include <functional>
#include <vector>

#include <QPointer>

#include "Components/UIKit/DataSource/IndexPath.h"
#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/Presentation/ControllableViewController.h"
#include "UI/Kit/Tables/GenericTableView.h"

class QAbstractItemModel;
class QMouseEvent;

// Main queue only.
class TableViewController : public BaseViewController, public ControllableViewController {
public:
    static constexpr int kRowHeight = 49;

    explicit TableViewController(QWidget* parent = nullptr);
    ~TableViewController() override;

    // The list; set before the view loads (a child of the screen).
    GenericTableView* tableView() const { return m_tableView; }
    void setTableView(GenericTableView* tableView) { m_tableView = tableView; }
    // Makes the list and sets it: a GenericTableView named "<owner>-Table" over the model, with
    // `placeCells` run after every reload of the table and every reset of the model; for the layout.
    GenericTableView* installTableView(const char* owner, QAbstractItemModel* model, std::function<void()> placeCells);
    // The view the placeholder is shown in (usually laid over the table).
    QWidget* placeholderContainerView() const { return m_placeholderContainerView; }
    void setPlaceholderContainerView(QWidget* container) { m_placeholderContainerView = container; }

    bool enableHighlighting() const { return m_enableHighlighting; }
    // Also turns the hover tracking on or off.
    virtual void setEnableHighlighting(bool enabled);
    bool hidesPlaceholder() const { return m_hidesPlaceholder; }
    // Hides (true) or shows (false) the placeholder container, when there is one.
    void setHidesPlaceholder(bool hides);
    QWidget* placeholderView() const { return m_placeholderView; }
    // Replaces the placeholder: the old one is taken out of its container and deleted (one that someone
    // else took out of its container stops the process); the new one fills the container's four edges,
    // or without a container is only kept (not shown).
    void setPlaceholderView(QWidget* view);

    // The controls disabled while another screen is presented over this one.
    std::vector<QWidget*>& elements() { return m_elements; }
    std::vector<QWidget*> controllableElements() const override;

    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    // The extension points, in their calling order.
    virtual void configureTableView();
    virtual void setHighlightTracking(bool enabled);
    bool isHighlightTracking() const { return m_highlightTracking; }
    virtual void updateHighlight(int row);
    virtual void updateHoveredCell(QMouseEvent* event, int row, int column);
    virtual void highlightRow(const IndexPath&) {}
    virtual void removeHighlight() {}
    virtual void mouseMoved(QMouseEvent*, QWidget*, const IndexPath&) {}
    virtual void mouseMovedOverNoCell() {}
    // A click on an item row (never a section header row).
    virtual void didSelectRow(const IndexPath&) {}
    // A click on a cell of any row; comes before didSelectRow().
    virtual void didClickCell(const IndexPath&, int) {}
    // The click dispatch: -1 where the click hit no row or column; a header click (column, no row) does
    // nothing.
    virtual void handleClick(int clickedRow, int clickedColumn);

protected:
    // Redraws every cell of the row (a highlight moved onto or off it); a row the table does not hold is
    // left alone.
    void repaintRow(int row);
    virtual void viewDidLoad();
    virtual void viewWillAppear();
    virtual void viewDidAppear();
    virtual void viewWillDisappear();
    virtual void viewDidDisappear();
    // The pointer over the table (received through the tracking) and its leaving.
    virtual void pointerMoved(QMouseEvent* event);
    virtual void pointerExited();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<GenericTableView> m_tableView;
    QPointer<QWidget> m_placeholderContainerView;
    QPointer<QWidget> m_placeholderView;
    bool m_placeholderInstalled = false;  // false: only kept, owned here
    bool m_enableHighlighting = false;
    bool m_hidesPlaceholder = true;
    bool m_highlightTracking = false;
    bool m_viewportTrackedBefore = false;  // the viewport's own mouse tracking, restored when tracking ends
    bool m_viewLoaded = false;
    bool m_clickConnected = false;
    std::vector<QWidget*> m_elements;
};
