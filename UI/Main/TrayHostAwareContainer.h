// The main user interface's container as the main tab bar's flow closes it (for its own flows, and for the
// settings pages and the home tab, which close the main user interface through that flow): the container
// itself, except that a close leaves the main window on screen while no tray host runs. Without one there
// is no tray icon to open it again, so a close before the about window or after a helpdesk page would
// leave the user with no window of the running application.
#pragma once

#include <functional>

#include "UI/Kit/Presentation/QtRootUIContainer.h"

// Main queue only. Owner: the main tab bar's flow; the container it stands for must outlive it.
class TrayHostAwareContainer final : public QtRootUIContainer {
public:
    // Asked at each close whether a tray host runs now (the tray icon then opens the container again).
    TrayHostAwareContainer(QtRootUIContainer& container, std::function<bool()> trayHostAvailable);

    bool isShown() const override;
    void show(const std::optional<ScreenRect>& anchor) override;
    // Closes the container while a tray host runs; otherwise leaves it as it is.
    void close() override;

    QWidget* window() const override;
    QWidget* contentViewController() const override;
    // The container this one stands for.
    QtRootUIContainer& container() const { return m_container; }

private:
    // Set once in the constructor.
    QtRootUIContainer& m_container;
    const std::function<bool()> m_trayHostAvailable;
};
