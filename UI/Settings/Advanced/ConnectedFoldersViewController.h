// The connected-folders tab of a drive's advanced window, a generic list screen without its title bar:
// a table of the drive's connected folders (a file cell with the local folder's name and parent, and a
// size cell with its more button) with a menu per row (open the local folder, open the cloud folder,
// disconnect), the row under the pointer highlighted, the "No connected folders to show" placeholder,
// and "Connect", which asks for a local folder and then, in the connected-folder picker, for its place in
// the drive. It asks for the drive's connected folders again each time it appears, and reloads on every
// notification.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Common/Models/ConnectedFoldersEntry.h"
#include "Components/AdvancedSettings/ConnectedFoldersViewModel.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "UI/Kit/Tables/CellColumnRegistry.h"
#include "UI/Kit/Tables/GenericViewController.h"

class ConnectedFolderPickerDialog;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class RefreshToken;
template <typename Entry>
class GenericDataSourceModel;

// Main queue only. Holds its provider, view model and picker for its life.
class ConnectedFoldersViewController : public GenericViewController, public GenericTableViewContextMenuDelegate {
public:
    static constexpr const char* kOwner = "ConnectedFoldersView";
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ConnectedFoldersViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<Provider<ConnectedFoldersEntry>>, std::shared_ptr<ConnectedFoldersViewModel>,
                                                                   std::shared_ptr<ConnectedFolderPickerDialog>, QWidget*)>;
    enum Column : int { leftMarginColumn, pathColumn, sizeColumn, rightMarginColumn, columnCount };
    static constexpr int kRowHeight = 46;

    ConnectedFoldersViewController(std::shared_ptr<Provider<ConnectedFoldersEntry>> provider,
                                   std::shared_ptr<ConnectedFoldersViewModel> viewModel,
                                   std::shared_ptr<ConnectedFolderPickerDialog> picker, QWidget* parent = nullptr);
    ~ConnectedFoldersViewController() override;

    static std::string tabTitle();
    void reload();
    // The row's menu; null for -1 or a row past the end.
    QMenu* contextMenu(int row);
    // "Connect": the local folder's dialog (open() as well); its choice goes on to the picker.
    void startConnecting();
    // The second step, also for tests: the picker for the local folder's place in the drive.
    void pickCloudFolder(const std::string& localPath);
    const std::vector<ConnectedFoldersEntry>& entries() const { return m_entries; }
    QLabel* alertBanner() const { return m_banner; }
    QFileDialog* localFolderDialog() const;
    GenericTableView& tableView() const { return *GenericViewController::tableView(); }

    // The generic screen's hooks.
    void configureTableView() override;
    void applyTheme(const Theme& theme) override;
    void highlightRow(const IndexPath& indexPath) override;
    void removeHighlight() override;
    void didClickCell(const IndexPath& indexPath, int column) override;
    std::unique_ptr<QMenu> menuForRow(GenericTableView& tableView, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void reloadTable();
    // Row heights and every row's cells, after each reset of the table.
    void placeCells();
    void perform(ConnectedFolderMenuItem::Action action, int row);
    // The row's menu, made anew (its parent is this screen); null for a row that holds no entry.
    std::unique_ptr<QMenu> makeMenu(int row);

    // Set once in the constructor.
    const std::shared_ptr<Provider<ConnectedFoldersEntry>> m_provider;
    const std::shared_ptr<ConnectedFoldersViewModel> m_viewModel;
    const std::shared_ptr<ConnectedFolderPickerDialog> m_picker;
    const std::shared_ptr<GenericDataSource<ConnectedFoldersEntry>> m_dataSource;
    GenericDataSourceModel<ConnectedFoldersEntry>* m_model;
    CellColumnRegistry<ConnectedFoldersEntry> m_cells;
    QLabel* m_banner;
    QWidget* m_placeholder;
    QPushButton* m_connectButton;
    // Main queue only.
    std::unique_ptr<RefreshToken> m_refreshToken;
    std::vector<ConnectedFoldersEntry> m_entries;
    QMenu* m_menu = nullptr;
    QWidget* m_localDialog = nullptr;
};
