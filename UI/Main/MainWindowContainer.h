// The main user interface as an ordinary window "MainTabBar-Window": the test mode's container, and the
// one used when there is no tray host. At least the content size; centred when shown.
#pragma once

#include <memory>

#include "UI/Kit/Presentation/QtRootUIContainer.h"

class QWidget;
class MainTabBarViewModel;

// Owner: the main flow controller. Queue: main.
class MainWindowContainer : public QtRootUIContainer {
public:
    static constexpr const char* kAccessibilityIdentifier = "MainTabBar-Window";

    explicit MainWindowContainer(std::shared_ptr<MainTabBarViewModel> viewModel = nullptr);
    ~MainWindowContainer() override;

    bool isShown() const override;
    void show(const std::optional<ScreenRect>& anchor) override;
    void close() override;

    QWidget* window() const override;
    QWidget* contentViewController() const override;

private:
    // Set once in the constructor.
    std::unique_ptr<QWidget> m_window;
    QWidget* m_content = nullptr;  // owned by m_window
};
