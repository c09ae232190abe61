// The list of the options dropdowns: a one-column table of the options over a generic data source, at
// least as wide as the face, as high as its rows up to a limit; the row under the pointer is
// highlighted, an option's explanation shows in a popover tooltip beside its row, and a disabled
// option can be neither highlighted nor picked. Options with an image show it before their title.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "UI/Kit/Dropdown/DropdownFace.h"
#include "UI/Kit/Dropdown/DropdownOption.h"

class QTableView;
class PopoverTooltipCenter;
template <typename Entry>
class GenericDataSource;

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
    // Shows the options' explanations; none: no tooltips.
    void setPopoverCenter(std::shared_ptr<PopoverTooltipCenter> center) { m_popoverCenter = std::move(center); }

    void setItemChooser(ItemChooser chooser) override { m_itemChooser = std::move(chooser); }
    void update(const DropdownOptionItem& option) override;
    void setAccessibility(const std::string& identifier) override;

    QTableView& tableView() const { return *m_table; }
    // The option of a row; none for a row that shows none.
    DropdownOptionItem optionAt(int row) const;
    // Picks the option of a row as a click would (nothing for a disabled option).
    void pickRow(int row);
    QSize sizeHint() const override;

protected:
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
};

// The list of options with an image: a fixed width (none: as wide as the plain list would be), titles in
// regular 13 (screen points), and the explanation's popover closes as soon as the pointer leaves the list.
class OptionsWithImageDropdownListViewController final : public OptionsDropdownListViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "OptionsWithImageDropdownListViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::vector<DropdownOptionItem> options)>;
    static constexpr int kImageSize = 16;

    explicit OptionsWithImageDropdownListViewController(std::vector<DropdownOptionItem> options, QWidget* parent = nullptr);
    void setListWidth(std::optional<int> width);
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<int> m_width;
};
