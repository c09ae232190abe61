// The open list of the search location dropdown: one row of 32 per configured drive (its connection icon,
// its name and its connection status; on a disconnected drive's row under the pointer a "Connect" button in place of the
// status), then the "Pick another location..." row, which opens the folder picker on the mounted drives
// and turns grey under the pointer.
// A picked row or folder becomes the searched location. The list model lives as long as the search
// window, so a drive whose connection the list started reads "Connecting..." until the connector is done,
// also across closing and reopening the list.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Components/Search/SearchLocation.h"
#include "UI/Kit/Dropdown/DropdownFace.h"

class FolderPicker;
class GenericActionButton;
class HighlightableView;
class QLabel;
class QTableView;
class RefreshToken;
class Theme;
class ThemeProvider;
class ThemeToken;
template <typename Entry>
class GenericDataSource;
template <typename Entry>
class Provider;

// A row of the list: the drive's name, status and connection icon, or a folder's name and the folder icon;
// whether it offers "Connect". The image is a name of the application's images (":/images/<name>.svg").
struct SearchLocationDropdownCellViewModel {
    std::string name;
    std::string status;
    std::string image;
    bool showsConnectButton = false;

    bool operator==(const SearchLocationDropdownCellViewModel&) const = default;
};

// The list's model: the row under the pointer, the drives whose connection the list started, and what
// connects a drive and picks a folder. Main queue only (the connector may answer on any queue).
class SearchLocationDropdownListViewModel : public std::enable_shared_from_this<SearchLocationDropdownListViewModel> {
public:
    // Connects the drive; `finished` runs once, on any queue, when the connector is done (whatever the
    // outcome).
    using DrivesConnector = std::function<void(const std::shared_ptr<Drive>& drive, std::function<void()> finished)>;

    // drivesConnector: none, "Connect" does nothing but mark the drive; folderPicker: none, the pick row
    // does nothing.
    static std::shared_ptr<SearchLocationDropdownListViewModel> create(std::optional<int> highlighted, std::set<std::string> connectingDrives,
                                                                       DrivesConnector drivesConnector,
                                                                       std::shared_ptr<FolderPicker> folderPicker);

    // Marks the drive as connecting and asks the connector; once it is done the mark goes and the
    // completion runs, both on the main queue (the completion also when the model is gone).
    void connect(const std::shared_ptr<Drive>& drive, std::function<void()> completion);
    // The row of a location at a table row: a drive's start folder (in any letter case) is the drive's row.
    SearchLocationDropdownCellViewModel makeCellViewModel(const SearchLocation& location, int row) const;

    // The table row under the pointer, or none.
    std::optional<int> highlighted;
    // Driven by the model alone.
    const std::set<std::string>& connectingDrives() const { return m_connectingDrives; }
    const std::shared_ptr<FolderPicker>& folderPicker() const { return m_folderPicker; }

private:
    SearchLocationDropdownListViewModel(std::optional<int> highlighted, std::set<std::string> connectingDrives,
                                        DrivesConnector drivesConnector, std::shared_ptr<FolderPicker> folderPicker);

    // Set once in the constructor.
    const DrivesConnector m_drivesConnector;
    const std::shared_ptr<FolderPicker> m_folderPicker;
    // Main queue only.
    std::set<std::string> m_connectingDrives;  // drive ids
};

// One row of the list: the status icon, the name, the status, and the "Connect" button that takes the
// status's place. Main queue only.
class SearchLocationDropdownCell final : public QWidget {
public:
    explicit SearchLocationDropdownCell(QWidget* parent = nullptr);

    void configure(const SearchLocationDropdownCellViewModel& viewModel);

    QLabel* nameTextField() const { return m_nameTextField; }
    QLabel* statusImageView() const { return m_statusImageView; }
    QLabel* statusTextField() const { return m_statusTextField; }
    GenericActionButton* connectButton() const { return m_connectButton; }

private:
    // Set once in the constructor (children).
    QLabel* m_nameTextField;
    QLabel* m_statusImageView;
    QLabel* m_statusTextField;
    GenericActionButton* m_connectButton;
};

// Main queue only.
class SearchLocationDropdownListViewController final : public QWidget, public DropdownList<SearchLocation> {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "SearchLocationDropdownListViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(QWidget* parent)>;
    static constexpr const char* kColumnIdentifier = "driveColumn";
    static constexpr int kRowHeight = 32;
    static constexpr int kVisibleRows = 5;  // more drives scroll, a third of the next row showing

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
    // The cell of a row, or null.
    SearchLocationDropdownCell* cellAt(int row) const;
    QLabel& pickFolderLabel() const { return *m_pickFolderLabel; }
    HighlightableView& pickFolderView() const { return *m_pickFolderView; }
    const std::shared_ptr<SearchLocationDropdownListViewModel>& viewModel() const { return m_viewModel; }
    // The pointer came over a row (-1: off the rows).
    void highlight(int row);
    void pickRow(int row);
    // The row's "Connect": the drive connects, its row reads "Connecting..." until the connector is done.
    void connect(int row);
    // The pick row: the folder picker, whose chosen folder becomes the location.
    void pickFolder();
    // (min(rows, 5) + 1) rows of 32, and a third of a row more when more than five drives are listed.
    static int heightForRows(int rows);
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateHeight();
    // Makes each row's cell (after every reset of the table's model) and fills them from the model.
    void placeCells();
    // Fills the row's cell from the model (nothing for a row without a cell).
    void configureCell(int row);
    void configureCells();
    static void styleCell(SearchLocationDropdownCell& cell, const Theme& theme);
    std::optional<SearchLocation> locationAt(int row) const;
    void applyTheme(const Theme& theme);

    // Set once in the constructor.
    QTableView* m_table;       // a child
    HighlightableView* m_pickFolderView;  // a child
    QLabel* m_pickFolderLabel;  // in the pick-folder row
    const std::shared_ptr<QPointer<SearchLocationDropdownListViewController>> m_owner;
    // Main queue only.
    std::shared_ptr<Provider<SearchLocation>> m_provider;
    std::shared_ptr<GenericDataSource<SearchLocation>> m_dataSource;
    std::shared_ptr<SearchLocationDropdownListViewModel> m_viewModel =
        SearchLocationDropdownListViewModel::create(std::nullopt, {}, nullptr, nullptr);
    std::shared_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<ThemeToken> m_themeToken;
    std::unique_ptr<RefreshToken> m_refreshToken;
    std::vector<QPointer<SearchLocationDropdownCell>> m_cells;  // by row; children of the table
    ItemChooser m_itemChooser;
    QPointer<QWidget> m_face;
};
