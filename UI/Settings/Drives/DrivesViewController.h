// The settings window's Drives page: "Manage Drives" with the "Add Drive" button and one row per drive
// and pending drive, each with the icon of its connection state, its name and domain, its status (or the
// operation in progress) and a more button that opens the row's menu (also the row's context menu). A
// click on a mounted drive's row opens its folder. The page carries out no drive operation itself: it
// hands the row's drive to the view model, the flow or, for pending drives, the remover. It refreshes
// from the provider on every notification.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "Components/DrivesSettings/DriveRowMenu.h"
#include "Components/DrivesSettings/DrivesListItem.h"
#include "Components/DrivesSettings/DrivesViewModel.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"

class QLabel;
class QMenu;
class QTableWidget;
class GenericActionButton;
class RefreshToken;

// Main queue only. Constructible alone with its provider and view model (the window's tab bar adds it as
// a page); holds both for its life.
class DrivesViewController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "DrivesViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<Provider<DrivesListItem>>, std::shared_ptr<DrivesViewModel>, QWidget*)>;
    static constexpr const char* kOwner = "DrivesView";
    static constexpr int kRowHeight = 52;
    static constexpr int kStatusColumnWidth = 150;

    DrivesViewController(std::shared_ptr<Provider<DrivesListItem>> drivesProvider, std::shared_ptr<DrivesViewModel> viewModel,
                         QWidget* parent = nullptr);
    ~DrivesViewController() override;

    // The tab bar's questions.
    static std::string tabTitle();
    bool hasUnsavedChanges() const { return false; }
    // Answers at once, unless `confirmOpenConfigureDrive` is set (the flow sets it while a configure-drive
    // dialog is open), which then decides.
    void confirmLeaving(std::function<void(bool leave)> completion);
    void setConfirmOpenConfigureDrive(std::function<void(std::function<void(bool)>)> confirm);

    // Reloads the list from the provider.
    void refresh();
    // The line the page's in-window alerts show in (BannerAlertCenter::attach).
    QLabel* alertBanner() const { return m_banner; }
    // The row's menu (null for a row that holds no item); its actions carry out the menu's operations.
    QMenu* contextMenu(int row);
    // The items shown now (tests).
    const std::vector<DrivesListItem>& items() const { return m_items; }
    const std::shared_ptr<DrivesViewModel>& viewModel() const { return m_viewModel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void offerConfigurationTip();
    void applyChanges(const std::vector<DrivesListItem>& previous);
    void reloadTable();
    void didClickRow(int row);
    void performMenuAction(DriveRowMenuItem::Action action, const DrivesListItem& item);
    std::optional<DrivesListItem> itemAt(int row) const;

    // Set once in the constructor.
    const std::shared_ptr<Provider<DrivesListItem>> m_drivesProvider;
    const std::shared_ptr<DrivesViewModel> m_viewModel;
    const std::shared_ptr<GenericDataSource<DrivesListItem>> m_dataSource;
    QLabel* m_titleLabel;
    GenericActionButton* m_actionButton;
    QLabel* m_banner;
    QTableWidget* m_table;
    QWidget* m_placeholder;
    // Main queue only.
    std::unique_ptr<RefreshToken> m_refreshToken;
    std::vector<DrivesListItem> m_items;
    QMenu* m_menu = nullptr;
    std::function<void(std::function<void(bool)>)> m_confirmOpenConfigureDrive;
    bool m_loaded = false;           // the first load of the list ended
    bool m_tipOfferPending = false;  // shown before that: the tip waits for the list
};
