// The main user interface as a popover by the tray icon: a frameless window of the content size, placed
// below (or above) the icon and kept on screen, centred when the icon's place is unknown. It closes when
// the application loses activation (another window or application takes the focus); there is no global
// input grab.
#pragma once

#include <chrono>
#include <memory>

#include <QMetaObject>

#include "UI/Kit/Presentation/QtRootUIContainer.h"

class MainTabBarViewModel;

class QWidget;

// Owner: the main flow controller. Queue: main.
class PopoverContainer : public QtRootUIContainer {
public:
    static constexpr const char* kAccessibilityIdentifier = "MainTabBar-Popover";

    // delegate: the main flow controller, which owns this container.
    explicit PopoverContainer(RootUIContainerDelegate& delegate, std::shared_ptr<MainTabBarViewModel> viewModel = nullptr);
    ~PopoverContainer() override;

    bool isShown() const override;
    void show(const std::optional<ScreenRect>& anchor) override;
    void close() override;

    QWidget* window() const override;
    QWidget* contentViewController() const override;

private:
    void applicationStateChanged(bool active);

    // Set once in the constructor.
    RootUIContainerDelegate& m_delegate;
    std::unique_ptr<QWidget> m_window;
    QWidget* m_content = nullptr;  // owned by m_window
    QMetaObject::Connection m_stateConnection;
    // Main queue only.
    std::chrono::steady_clock::time_point m_closedByDeactivation{};
    // Whether the window has had the focus since it was last shown. The windowing system reports a loss of
    // activation a moment late: one that arrives before the new window got the focus belongs to the
    // previous opening and must not close this one.
    bool m_activatedSinceShown = false;
};
