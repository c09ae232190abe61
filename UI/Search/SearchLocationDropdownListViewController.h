// The open list of the search location dropdown: one row of 32 per configured drive (its name and its
// connection status), the row under the pointer highlighted; a picked row becomes the searched location.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Components/Search/SearchLocation.h"
#include "UI/Kit/Dropdown/DropdownFace.h"

class QTableView;
class RefreshToken;
class ThemeProvider;
template <typename Entry>
class GenericDataSource;
template <typename Entry>
class Provider;

// What the list shows beside its locations: the row under the pointer and the drives it is connecting.
struct SearchLocationDropdownListViewModel {
    int highlighted = -1;  // the table row, -1 when none
    std::set<std::string> connectingDrives;
};

// Main queue only.
class SearchLocationDropdownListViewController final : public QWidget, public DropdownList<SearchLocation> {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "SearchLocationDropdownListViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(QWidget* parent)>;
    static constexpr const char* kColumnIdentifier = "driveColumn";
    static constexpr int kRowHeight = 32;

    explicit SearchLocationDropdownListViewController(QWidget* parent = nullptr);
    ~SearchLocationDropdownListViewController() override;

    // The locations (one per configured drive), the list's model and the theme.
    void configure(std::shared_ptr<Provider<SearchLocation>> provider, std::shared_ptr<SearchLocationDropdownListViewModel> viewModel,
                   std::shared_ptr<ThemeProvider> themeProvider);
    void loadFirstPage();
    void setFace(QWidget* face) { m_face = face; }

    void setItemChooser(ItemChooser chooser) override { m_itemChooser = std::move(chooser); }
    // A newly chosen location marks no row.
    void update(const SearchLocation&) override {}
    void setAccessibility(const std::string& identifier) override;

    QTableView& tableView() const { return *m_table; }
    int rowCount() const;
    // The row's texts: the drive's name (a folder's name for a folder) and its status.
    std::string nameAt(int row) const;
    std::string statusAt(int row) const;
    void highlight(int row);
    void pickRow(int row);
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateHeight();

    // Set once in the constructor.
    QTableView* m_table;  // a child
    const std::shared_ptr<QPointer<SearchLocationDropdownListViewController>> m_owner;
    // Main queue only.
    std::shared_ptr<Provider<SearchLocation>> m_provider;
    std::shared_ptr<GenericDataSource<SearchLocation>> m_dataSource;
    std::shared_ptr<SearchLocationDropdownListViewModel> m_viewModel = std::make_shared<SearchLocationDropdownListViewModel>();
    std::shared_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<RefreshToken> m_refreshToken;
    ItemChooser m_itemChooser;
    QPointer<QWidget> m_face;
};
