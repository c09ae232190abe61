// The open list of a search filter dropdown: the values of one category in their groups (a 1-point line
// before every group after the first), rows of 32, the chosen value marked, the row under the pointer
// highlighted; at most five rows show, and two thirds of a sixth when the list scrolls.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Components/Search/SearchFilter.h"
#include "UI/Kit/Dropdown/DropdownFace.h"

class QTableView;
class RefreshToken;
class ThemeProvider;
template <typename Entry>
class GenericDataSource;
template <typename Entry>
class Provider;

// What the list shows beside its values: the row under the pointer and the chosen value.
struct SearchFilterDropdownListViewModel {
    int highlighted = -1;  // the table row, -1 when none
    SearchFilterPtr selected;
};

// Main queue only.
class SearchFilterDropdownListViewController final : public QWidget, public DropdownList<SearchFilterPtr> {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "SearchFilterDropdownListViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(QWidget* parent)>;
    static constexpr const char* kColumnIdentifier = "filterColumn";
    static constexpr int kRowHeight = 32;
    static constexpr int kVisibleRows = 5;

    explicit SearchFilterDropdownListViewController(QWidget* parent = nullptr);
    ~SearchFilterDropdownListViewController() override;

    // The category's values (every page answered whole), the list's model and the theme.
    void configure(std::shared_ptr<Provider<SearchFilterPtr>> provider, std::shared_ptr<SearchFilterDropdownListViewModel> viewModel,
                   std::shared_ptr<ThemeProvider> themeProvider);
    void loadFirstPage();
    // The face whose width is the list's least width.
    void setFace(QWidget* face) { m_face = face; }

    void setItemChooser(ItemChooser chooser) override { m_itemChooser = std::move(chooser); }
    // The newly chosen value becomes the marked one.
    void update(const SearchFilterPtr& selected) override;
    void setAccessibility(const std::string& identifier) override;

    QTableView& tableView() const { return *m_table; }
    const SearchFilterDropdownListViewModel& viewModel() const { return *m_viewModel; }
    // Table rows: values and group lines.
    int rowCount() const;
    // Whether a table row shows the mark of the chosen value.
    bool isMarked(int row) const;
    void highlight(int row);
    // Hands the row's value to the dropdown as a click would; a group line chooses nothing.
    void pickRow(int row);
    // The list's height for its rows.
    double listHeight() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateHeight();

    // Set once in the constructor.
    QTableView* m_table;  // a child
    const std::shared_ptr<QPointer<SearchFilterDropdownListViewController>> m_owner;
    // Main queue only.
    std::shared_ptr<Provider<SearchFilterPtr>> m_provider;
    std::shared_ptr<GenericDataSource<SearchFilterPtr>> m_dataSource;
    std::shared_ptr<SearchFilterDropdownListViewModel> m_viewModel = std::make_shared<SearchFilterDropdownListViewModel>();
    std::shared_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<RefreshToken> m_refreshToken;
    ItemChooser m_itemChooser;
    QPointer<QWidget> m_face;
};
