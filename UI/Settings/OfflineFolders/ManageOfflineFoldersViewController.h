// The settings window's Offline folders page, a generic list screen: every folder made available offline
// on a mounted drive, each row with a check box, the folder (name, parent folder and a picture of its sync
// state) and its size on disk or a status in its place, made through their cell descriptors and styled by
// the theme (the row under the pointer highlighted, a selected row in the selected style). The header
// check box selects all or none; "Remove Selected" takes the selected folders out of offline use; a click
// on a row (outside the check box and the left margin) or on its path shows the folder in the file
// manager; the row menu opens or removes one folder. With no offline folder the page shows the folders
// placeholder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/OfflineFoldersEntry.h"
#include "Components/DrivesSettings/ManageOfflineFoldersViewModel.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "UI/Kit/Tables/CellColumnRegistry.h"
#include "UI/Kit/Tables/GenericViewController.h"

class QCheckBox;
class QLabel;
class QMenu;
class RefreshToken;
template <typename Entry>
class GenericDataSourceModel;

// Main queue only. Constructible alone with its provider and view model (the window's tab bar adds it as
// a page); holds both for its life.
class ManageOfflineFoldersViewController : public GenericViewController, public GenericTableViewContextMenuDelegate {
public:
    static constexpr const char* kOwner = "OfflineFoldersView";
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ManageOfflineFoldersViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<Provider<OfflineFoldersEntry>>,
                                                                   std::shared_ptr<ManageOfflineFoldersViewModel>, QWidget*)>;
    static constexpr int kRowHeight = 49;
    enum Column : int { leftMarginColumn = 0, checkColumn, pathColumn, sizeColumn, rightMarginColumn, columnCount };

    ManageOfflineFoldersViewController(std::shared_ptr<Provider<OfflineFoldersEntry>> offlineFoldersProvider,
                                       std::shared_ptr<ManageOfflineFoldersViewModel> viewModel, QWidget* parent = nullptr);
    ~ManageOfflineFoldersViewController() override;

    static std::string tabTitle();
    bool hasUnsavedChanges() const { return false; }
    void confirmLeaving(std::function<void(bool leave)> completion) { completion(true); }

    void refresh();
    // The line the page's in-window alerts show in (BannerAlertCenter::attach).
    QLabel* alertBanner() const { return m_banner; }
    // The row's menu; null for a row that holds no entry.
    QMenu* contextMenu(int row);
    // A click on a cell (the table's action).
    void didClickRow(int row, int column);
    const std::vector<OfflineFoldersEntry>& entries() const { return m_entries; }
    GenericTableView& tableView() const { return *GenericViewController::tableView(); }

    // The generic screen's hooks.
    void configureTableView() override;
    void setTexts() override;
    void setAccessibilityIdentifiers() override;
    void applyTheme(const Theme& theme) override;
    void actionButtonClicked() override;
    void highlightRow(const IndexPath& indexPath) override;
    void removeHighlight() override;
    void didClickCell(const IndexPath& indexPath, int column) override;
    std::unique_ptr<QMenu> menuForRow(GenericTableView& tableView, const IndexPath& indexPath) override;

private:
    void applyChanges();
    void reloadTable();
    void placeCells();
    void placeColumnCheckBox();
    void updateSelectionControls();
    void toggleRow(int row);
    std::optional<OfflineFoldersEntry> entryAt(int row) const;
    std::unique_ptr<QMenu> makeMenu(int row);

    // Set once in the constructor.
    const std::shared_ptr<Provider<OfflineFoldersEntry>> m_provider;
    const std::shared_ptr<ManageOfflineFoldersViewModel> m_viewModel;
    const std::shared_ptr<GenericDataSource<OfflineFoldersEntry>> m_dataSource;
    GenericDataSourceModel<OfflineFoldersEntry>* m_model;
    CellColumnRegistry<OfflineFoldersEntry> m_cells;
    QCheckBox* m_columnCheckBox;
    QLabel* m_banner;
    QWidget* m_placeholder;
    QWidget* m_headerSeparator;
    // Main queue only.
    std::unique_ptr<RefreshToken> m_refreshToken;
    std::vector<OfflineFoldersEntry> m_entries;
    QMenu* m_menu = nullptr;
};
