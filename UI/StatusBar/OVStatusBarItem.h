// The application's place in the desktop's tray: one QSystemTrayIcon whose image tells the sync state, a
// poor connection and an available update; its tooltip names the application, version and build type
// above the current status; a click (left or right, not Ctrl-left) runs the click block that opens or
// closes the main user interface. Its place on screen is the anchor of the popover (statusItemView).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QIcon>
#include <nlohmann/json.hpp>

#include "Components/UIKit/Main/AnchorView.h"
#include "Components/UIKit/StatusBar/OVStatusBarItemViewState.h"

class ConnectionObservationToken;
class OVConnectionMonitorProtocol;
class OVVersionUpdater;
class QSystemTrayIcon;
class SystemThemeObservationToken;
class SystemThemeObserver;

// Owner: the application's user interface (one). Queue: main; the version updater's and the connection
// monitor's notices only schedule a refresh there, holding the item weakly.
class OVStatusBarItem : public std::enable_shared_from_this<OVStatusBarItem> {
public:
    // Shows the tray icon in the idle state. bundleInfo gives the tooltip's version and build type.
    static std::shared_ptr<OVStatusBarItem> create(std::shared_ptr<OVVersionUpdater> versionUpdater,
                                                   std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                                   std::shared_ptr<SystemThemeObserver> themeObserver,
                                                   const nlohmann::json& bundleInfo);
    ~OVStatusBarItem();

    void setOnClickBlock(std::function<void()> block);
    // A different state is stored and its image shown; the same state again does nothing.
    void setItemViewState(OVStatusBarItemViewState state);
    // The tooltip becomes the base text, a line break and the text.
    void setTooltipInfoText(const std::string& text);
    // Marks the item while the popover shows (the tray has no pressed look: kept for the flow's callbacks).
    void highlight(bool flag);
    // Runs the click block, as a click on the icon does.
    void onStatusBarButtonClicked();

    std::shared_ptr<AnchorView> statusItemView() const;
    OVStatusBarItemViewState itemViewState() const;
    std::string tooltip() const;
    // The image shown now, by name; how many times an image was loaded (tests).
    std::optional<std::string> imageName() const;
    int imageLoads() const;
    bool isHighlighted() const;
    QSystemTrayIcon& trayIcon() const;
    // The image of a name from the application's resources.
    static QIcon imageNamed(const std::string& name);

    void updateStatusImage();

private:
    OVStatusBarItem(std::shared_ptr<OVVersionUpdater> versionUpdater,
                    std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor, const nlohmann::json& bundleInfo);
    void setup(const std::shared_ptr<SystemThemeObserver>& themeObserver);
    void setTooltip(const std::string& text);

    class UpdaterObserver;
    class TrayAnchor;
    // Set once in the constructor.
    const std::shared_ptr<OVVersionUpdater> m_versionUpdater;
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    const std::string m_tooltipBaseText;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::shared_ptr<TrayAnchor> m_anchor;
    // Main queue only.
    std::function<void()> m_onClickBlock;
    OVStatusBarItemViewState m_itemViewState = OVStatusBarItemViewState::idle;
    std::optional<std::string> m_imageName;
    int m_imageLoads = 0;
    bool m_highlighted = false;
    std::string m_tooltip;
    std::shared_ptr<UpdaterObserver> m_updaterObserver;
    std::shared_ptr<SystemThemeObservationToken> m_token;
    std::shared_ptr<ConnectionObservationToken> m_connectionQualityObservationToken;
};
