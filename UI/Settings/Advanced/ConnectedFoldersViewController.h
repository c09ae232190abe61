// The connected-folders tab of a drive's advanced window: a table of the drive's connected folders (the
// local folder's name and parent, its size and a more button) with a menu per row (open the local folder,
// open the cloud folder, disconnect), the "No connected folders to show" placeholder, and "Connect", which
// asks for a local folder and then, in the connected-folder picker, for its place in the drive. It asks
// for the drive's connected folders again each time it appears, and reloads on every notification.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "Common/Models/ConnectedFoldersEntry.h"
#include "Components/AdvancedSettings/ConnectedFoldersViewModel.h"
#include "Components/UIKit/DataSource/Provider.h"

class ConnectedFolderPickerDialog;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class RefreshToken;

// Main queue only. Holds its provider, view model and picker for its life.
class ConnectedFoldersViewController : public QWidget {
public:
    static constexpr const char* kOwner = "ConnectedFoldersView";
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reloadTable();
    void perform(ConnectedFolderMenuItem::Action action, int row);

    // Set once in the constructor.
    const std::shared_ptr<Provider<ConnectedFoldersEntry>> m_provider;
    const std::shared_ptr<ConnectedFoldersViewModel> m_viewModel;
    const std::shared_ptr<ConnectedFolderPickerDialog> m_picker;
    QLabel* m_banner;
    QTableWidget* m_table;
    QWidget* m_placeholder;
    QPushButton* m_connectButton;
    // Main queue only.
    std::unique_ptr<RefreshToken> m_refreshToken;
    std::vector<ConnectedFoldersEntry> m_entries;
    QMenu* m_menu = nullptr;
    QWidget* m_localDialog = nullptr;
};
