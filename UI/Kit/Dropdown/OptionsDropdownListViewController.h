// The list of the options dropdowns: a one-column table of the options over a generic data source, at
// least as wide as the face, as high as its rows up to a limit; the row under the pointer is
// highlighted, an option's explanation shows in a popover tooltip beside its row (a disabled option's
// too), and a disabled option can be neither highlighted nor picked. The lists of options with an image
// (OptionsWithImageDropdownListViewController.h) are these lists with another cell.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "UI/Kit/Dropdown/DropdownFace.h"
#include "UI/Kit/Dropdown/DropdownOption.h"

class QIcon;
class QTableView;
class PopoverTooltipCenter;
template <typename Entry>
class GenericDataSource;
template <typename Model>
class Provider;

// Value type: how a list shows an option in its row: the cell's identifier (the rows' accessibility text
// unless the list names its entries), and the image shown before the title (empty: none).
struct OptionsDropdownCell {
    static constexpr const char* kIdentifier = "OptionsDropdownCell";
    std::string identifier = kIdentifier;
    std::function<QIcon(const DropdownOption&)> image;
};

// Main queue only.
class OptionsDropdownListViewController : public QWidget, public DropdownList<DropdownOptionItem> {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "OptionsDropdownListViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::vector<DropdownOptionItem> options)>;
    static constexpr const char* kColumnIdentifier = "dropdownListColumn";
    static constexpr int kDefaultRowHeight = 28;
    static constexpr int kDefaultVisibleRowsLimit = 6;

    OptionsDropdownListViewController(std::vector<DropdownOptionItem> options, QWidget* parent = nullptr);
    ~OptionsDropdownListViewController() override;

    // The face whose width is the list's least width.
    void setFace(QWidget* face) { m_face = face; }
    void setRowHeight(int height);
    void setVisibleRowsLimit(int limit) { m_visibleRowsLimit = limit; }
    // The vertical scroll bar's strength: 0 hides it (the list still scrolls); any other value shows it
    // when the rows do not fit.
    void setScrollAlpha(double alpha);
    // Shows the options' explanations; none: no tooltips.
    void setPopoverCenter(std::shared_ptr<PopoverTooltipCenter> center) { m_popoverCenter = std::move(center); }
    const std::shared_ptr<PopoverTooltipCenter>& popoverCenter() const { return m_popoverCenter; }
    // Names each option's row "<prefix><index of the option>" for accessibility; empty (at first): the
    // cell's identifier.
    void setEntryAccessibilityPrefix(std::string prefix) { m_entryAccessibilityPrefix = std::move(prefix); }

    void setItemChooser(ItemChooser chooser) override { m_itemChooser = std::move(chooser); }
    void update(const DropdownOptionItem& option) override;
    void setAccessibility(const std::string& identifier) override;

    QTableView& tableView() const { return *m_table; }
    // The option of a row; none for a row that shows none.
    DropdownOptionItem optionAt(int row) const;
    // Picks the option of a row as a click would (nothing for a disabled option).
    void pickRow(int row);
    // As high as the visible rows, and two thirds of a row more when the list scrolls; at least as wide
    // as the face and the longest title.
    QSize sizeHint() const override;

protected:
    // The lists of other cells: the options come from the provider.
    OptionsDropdownListViewController(std::shared_ptr<Provider<DropdownOptionItem>> provider, OptionsDropdownCell cell, QWidget* parent);

    void hideEvent(QHideEvent* event) override;

    void rowEntered(int row);
    // Closes the explanation's popover, when one shows.
    void closePopover();

private:
    // Set once in the constructor.
    const std::shared_ptr<GenericDataSource<DropdownOptionItem>> m_dataSource;
    QTableView* m_table;  // a child
    // Main queue only.
    QPointer<QWidget> m_face;
    int m_rowHeight = kDefaultRowHeight;
    int m_visibleRowsLimit = kDefaultVisibleRowsLimit;
    std::shared_ptr<PopoverTooltipCenter> m_popoverCenter;
    ItemChooser m_itemChooser;
    DropdownOptionItem m_chosen;
    std::string m_entryAccessibilityPrefix;
};
