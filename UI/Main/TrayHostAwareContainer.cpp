/*
 * Passes each call on to the wrapped container, except that close first asks the callback.
 */
#include "UI/Main/TrayHostAwareContainer.h"

#include "Common/Logger/Logger.h"

TrayHostAwareContainer::TrayHostAwareContainer(QtRootUIContainer& container, std::function<bool()> trayHostAvailable)
    : m_container(container), m_trayHostAvailable(std::move(trayHostAvailable))
{
}

bool TrayHostAwareContainer::isShown() const { return m_container.isShown(); }

void TrayHostAwareContainer::show(const std::optional<ScreenRect>& anchor) { m_container.show(anchor); }

void TrayHostAwareContainer::close()
{
    // An empty callback counts as a running tray host: the close goes through, and the empty
    // function is not called, which would throw.
    if (!m_trayHostAvailable || m_trayHostAvailable())
        return m_container.close();
    // A container already closed logs nothing.
    if (m_container.isShown())
        Logger::sharedLogger()->info("No tray host; the main window stays open");
}

QWidget* TrayHostAwareContainer::window() const { return m_container.window(); }

QWidget* TrayHostAwareContainer::contentViewController() const { return m_container.contentViewController(); }
