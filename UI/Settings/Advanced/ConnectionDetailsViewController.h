// The connection-details tab of a drive's advanced window: the drive's name, "All active hosts for you",
// "Refresh All", the status line of the last discovery and the table of the drive's hosts (host, status,
// response time) with a menu per row ("Connect", "Copy host URL") from its more button or a secondary
// click. While a rediscovery runs a spinning placeholder replaces the table; without network the
// no-connection placeholder does. It reloads on each notification of the hosts provider.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "Components/AdvancedSettings/ConnectionDetailsViewModel.h"
#include "Components/UIKit/DataSource/Provider.h"

class GenericActionButton;
class QLabel;
class QMenu;
class QProgressBar;
class QTableWidget;
class QTimer;
class RefreshToken;

// Main queue only. Holds its provider and view model for its life.
class ConnectionDetailsViewController : public QWidget {
public:
    static constexpr const char* kOwner = "HostView";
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
    QLabel* alertBanner() const { return m_banner; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void hostsDidLoad(std::vector<HostEntry> hosts);
    void reloadTable();
    void updateUI();
    void connectRow(int row);
    void copyRow(int row);

    // Set once in the constructor.
    const std::shared_ptr<Provider<HostEntry>> m_provider;
    const std::shared_ptr<ConnectionDetailsViewModel> m_viewModel;
    QLabel* m_titleLabel;
    QLabel* m_infoLabel;
    GenericActionButton* m_actionButton;
    QLabel* m_refreshStatusLabel;
    QLabel* m_banner;
    QTableWidget* m_table;
    QWidget* m_progressPlaceholder;
    QProgressBar* m_progressIndicator;
    QWidget* m_noConnectionPlaceholder;
    QTimer* m_timer;
    // Main queue only.
    std::unique_ptr<RefreshToken> m_refreshToken;
    std::vector<HostEntry> m_hosts;
    QMenu* m_menu = nullptr;
};
