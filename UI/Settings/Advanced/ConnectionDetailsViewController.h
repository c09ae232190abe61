// The connection-details tab of a drive's advanced window, a generic list screen: its title bar holds the
// drive's name, "All active hosts for you", the status line of the last discovery and "Refresh All"; under
// it the table of the drive's hosts (host, status and response-time cells made through their
// descriptors and styled by the theme) with a menu per row ("Connect", "Copy host URL") from its more
// button or a secondary click, the row under the pointer highlighted. While a rediscovery runs a spinning
// placeholder replaces the table; without network the no-connection placeholder does. It reloads on each
// notification of the hosts provider.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "Components/AdvancedSettings/ConnectionDetailsViewModel.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "UI/Kit/Tables/CellColumnRegistry.h"
#include "UI/Kit/Tables/GenericViewController.h"

class ConnectionDetailsFlowController;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class RefreshToken;
template <typename Entry>
class GenericDataSourceModel;

// Main queue only. Holds its provider and view model for its life.
class ConnectionDetailsViewController : public GenericViewController, public GenericTableViewContextMenuDelegate {
public:
    static constexpr const char* kOwner = "HostView";
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ConnectionDetailsViewController"; }
    using StoryboardScene =
        std::function<std::unique_ptr<QWidget>(std::shared_ptr<Provider<HostEntry>>, std::shared_ptr<ConnectionDetailsViewModel>, QWidget*)>;
    enum Column : int { leftMarginColumn, hostnameColumn, statusColumn, latencyColumn, rightMarginColumn, columnCount };
    static constexpr int kRowHeight = 46;
    static constexpr auto kStatusLineRefresh = std::chrono::seconds(60);  // the relative "Updated" time

    ConnectionDetailsViewController(std::shared_ptr<Provider<HostEntry>> hostsProvider,
                                    std::shared_ptr<ConnectionDetailsViewModel> viewModel, QWidget* parent = nullptr);
    ~ConnectionDetailsViewController() override;

    static std::string tabTitle();
    // Asks the provider for the hosts again; the status line follows the view model once they are in.
    void reloadHosts();
    // The row's menu; null for -1 or a row past the end.
    QMenu* contextMenu(int row);
    const std::vector<HostEntry>& hosts() const { return m_hosts; }
    // The flow that shows a troubled host's status tooltip while the pointer rests on its info icon (held
    // weakly; none: the icon carries the text as a plain tooltip). Set before the rows are made.
    void setFlowDelegate(std::weak_ptr<ConnectionDetailsFlowController> flowDelegate) { m_flowDelegate = std::move(flowDelegate); }
    QLabel* alertBanner() const { return m_banner; }
    GenericTableView& tableView() const { return *GenericViewController::tableView(); }
    // The row under the pointer (highlighted), if any.
    std::optional<int> highlightedRow() const { return m_highlighted; }

    // The generic screen's hooks.
    int headerHeight() const override { return 70; }
    void configureTableView() override;
    void setTexts() override;
    void setAccessibilityIdentifiers() override;
    void applyTheme(const Theme& theme) override;
    void actionButtonClicked() override;
    void highlightRow(const IndexPath& indexPath) override;
    void removeHighlight() override;
    std::unique_ptr<QMenu> menuForRow(GenericTableView& tableView, const IndexPath& indexPath) override;

protected:
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void hostsDidLoad();
    void reloadTable();
    void placeCells();
    void updateUI();
    void connectRow(int row);
    void copyRow(int row);
    // The row's menu, made anew (its parent is this screen); null for a row that holds no entry.
    std::unique_ptr<QMenu> makeMenu(int row);

    // Set once in the constructor.
    const std::shared_ptr<Provider<HostEntry>> m_provider;
    const std::shared_ptr<ConnectionDetailsViewModel> m_viewModel;
    const std::shared_ptr<GenericDataSource<HostEntry>> m_dataSource;
    GenericDataSourceModel<HostEntry>* m_model;
    CellColumnRegistry<HostEntry> m_cells;
    QLabel* m_infoLabel;
    QLabel* m_refreshStatusLabel;
    QLabel* m_banner;
    QWidget* m_progressPlaceholder;
    QLabel* m_progressLabel;
    QProgressBar* m_progressIndicator;
    QWidget* m_noConnectionPlaceholder;
    QLabel* m_noConnectionLabel;
    QTimer* m_timer;
    // Main queue only.
    std::unique_ptr<RefreshToken> m_refreshToken;
    std::vector<HostEntry> m_hosts;
    std::weak_ptr<ConnectionDetailsFlowController> m_flowDelegate;
    std::optional<int> m_highlighted;
    QMenu* m_menu = nullptr;
};
